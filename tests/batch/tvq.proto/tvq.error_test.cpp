/*
 * Checks the batch error texts and the functions that return or print them. The functions take
 * their input from globals: tvqerrno picks the text, and for two of its values errno or tqerrno
 * supplies the second half, so the tests set these just before the call. Printed output is caught
 * by capturing descriptor 2 and compared as a whole, line ends included. The wait messages depend
 * on tvqParams, which the last test changes and restores.
 */
#include "batch/tvq.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {
// The text expected for a number that has no message of its own.
std::string unknownText(int n) {
    return "Unknown batch system error number " + std::to_string(n);
}
} // namespace

// Each row is read in three ways that must agree: from the table, through tvqerrno, and by number.
// The empty texts of 432 and 806 are real entries and are returned as they are. Row 264 keeps both
// of its percent signs, since no formatting is applied.
TEST(TvqErrmsg, RowsKeepTheirExactTexts) {
    struct {
        int n;
        const char *text;
    } cases[] = {
        {0, "No error"},
        {5, "Error 5"},
        {35, "Bad argument"},
        {52, "Batch library internal error"},
        {57, "TVQ_SHAREDIR not defined"},
        {61, "XDR encode/decode error"},
        {172, "Host group with only \"all\" or \"allremote\" specified as first execution host"},
        {174, "\"others\" specified as first execution host"},
        {181,
         "Only the following parameters can be used to modify a running job: -c, -M, -W, -o, -e, -r, -We, "
         "-We+, -Wep, -rnc, -v, -oo, -eo, -Jd"},
        {264, "Current sampling period has already been set to %%s,seconds. Ignored..."},
        {359, "Error 343"},
        {432, ""},
        {473, "This command cannot be embedded within jsend."},
        {712, "Incorrect use of the job array index '%' character"},
        {806, ""},
        {869, "Cannot specify glink and nvlink together in the GPU requirement string"},
    };
    for (auto &c : cases) {
        EXPECT_STREQ(tvq_errmsg[c.n], c.text) << c.n;
        tvqerrno = c.n;
        EXPECT_STREQ(tvq_sysmsg(), c.text) << c.n;
        EXPECT_STREQ(tvq_errno2str(c.n), c.text) << c.n;
    }
    // The table ends with a null entry at TVQE_NERR, and no entry before it may be null. Message
    // IDs run parallel to it with an offset of 100, so error 35 has ID 135.
    EXPECT_EQ(tvq_errmsg[TVQE_NERR], nullptr);
    for (int n = 0; n < TVQE_NERR; n++) {
        ASSERT_NE(tvq_errmsg[n], nullptr) << n;
        EXPECT_EQ(tvq_errmsg_ID[n], 100 + n) << n;
    }
}

// The last two numbers lie outside the table and must not be used as an index.
TEST(TvqErrmsg, NumbersWithoutTextAndOutsideTheTableAreNamedByNumber) {
    for (int n : {73, 107, 244, 245, 284, 450, 843, 870, -1, 100000}) {
        tvqerrno = n;
        EXPECT_EQ(tvq_sysmsg(), unknownText(n)) << n;
        EXPECT_EQ(tvq_errno2str(n), unknownText(n)) << n;
    }
    /* A number the table does not fix still gets a text of its own. */
    EXPECT_STRNE(tvq_errmsg[417], "");
    EXPECT_EQ(std::string(tvq_errmsg[417]).find("Unknown"), std::string::npos);
}

TEST(TvqSysmsg, SystemCallFailureCarriesTheSystemText) {
    tvqerrno = TVQE_SYS_CALL;
    errno = ENOENT;
    EXPECT_EQ(std::string(tvq_sysmsg()), std::string("System call failed: ") + strerror(ENOENT));
    // Building the message must leave errno as it was, so a caller can still examine it.
    EXPECT_EQ(errno, ENOENT);
    // For numbers without a system text the message changes its form: no space follows the colon,
    // and the number is added.
    errno = 0;
    EXPECT_STREQ(tvq_sysmsg(), "System call failed:unknown system error 0");
    errno = 100000;
    EXPECT_STREQ(tvq_sysmsg(), "System call failed:unknown system error 100000");
}

TEST(TvqSysmsg, BaseLibraryFailureCarriesTheBaseText) {
    tvqerrno = TVQE_TQ_CALL;
    tqerrno = TQE_TIME_OUT;
    EXPECT_STREQ(tvq_sysmsg(), "Failed in an TAV library call: Communication time out");
    tqerrno = TQE_TAV_CONF;
    EXPECT_STREQ(tvq_sysmsg(), "Failed in an TAV library call: Unable to open file tav.conf");
}

// tvq_perror ends the line, while sub_perror leaves it open so that the caller can add to it.
// tvq_errorByCmd without a message prints just the prefix and a colon, also with the line left
// open.
TEST(TvqPrinters, PrefixAndLineEnd) {
    tvqerrno = TVQE_BAD_ARG;
    tqtest::FdCapture cap(2);
    tvq_perror("jsend");
    tvq_perror(nullptr);
    sub_perror("jsend");
    fputs(". Job not submitted.\n", stderr);
    sub_perror(nullptr);
    tvq_errorByCmd("jlist", "no job");
    tvq_errorByCmd(nullptr, "only the message");
    tvq_errorByCmd("only the prefix", nullptr);
    EXPECT_EQ(cap.stop(), "jsend: Bad argument\n"
                          "Bad argument\n"
                          "jsend: Bad argument. Job not submitted.\n"
                          "Bad argument"
                          "jlist: no job\n"
                          "only the message\n"
                          "only the prefix: ");
}

// Each call returns its own heap string, which the caller frees.
TEST(TvqPrinters, SperrorReturnsANewString) {
    tvqerrno = TVQE_NO_SHAREDIR;
    char *a = tvq_sperror("jlist");
    char *b = tvq_sperror(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a, "jlist: TVQ_SHAREDIR not defined");
    EXPECT_STREQ(b, "TVQ_SHAREDIR not defined");
    free(a);
    free(b);
    /* A daemon-supplied prefix is data, never a format. */
    char *c = tvq_sperror("%s%n");
    EXPECT_STREQ(c, "%s%n: TVQ_SHAREDIR not defined");
    free(c);
}

// A null parameter selects the built-in message, an empty one prints nothing, and any other text
// is printed literally with a line end added. The built-in retry message has no line end.
TEST(TvqWaitMsgs, DefaultEmptyAndConfigured) {
    struct {
        void (*print)(void);
        int row;
        const char *defaultOut;
    } cases[] = {
        {printHubDownMsg, TVQP_TVQ_HUB_DOWN_MSG, "TAV is down. Please wait ...\n"},
        {printHubBusyMsg, TVQP_TVQ_HUB_BUSY_MSG, "TAV is processing your request. Please wait ...\n"},
        {printHubConnectFailMsg, TVQP_TVQ_HUB_CONNECT_FAIL_MSG, "Cannot connect to TAV. Please wait ...\n"},
        {printHubRetryMsg, TVQP_TVQ_HUB_QUERY_RETRY_MSG, "Batch system concurrent query limit exceeded ... "},
    };
    for (auto &c : cases) {
        char empty[] = "";
        char site[] = "Hub %s busy, hold on";
        {
            tqtest::FdCapture cap(2);
            c.print();
            EXPECT_EQ(cap.stop(), c.defaultOut) << c.row;
        }
        tvqParams[c.row].paramValue = empty;
        {
            tqtest::FdCapture cap(2);
            c.print();
            EXPECT_EQ(cap.stop(), "") << c.row;
        }
        tvqParams[c.row].paramValue = site;
        {
            tqtest::FdCapture cap(2);
            c.print();
            EXPECT_EQ(cap.stop(), "Hub %s busy, hold on\n") << c.row;
        }
        // tvqParams is global and points at the local arrays of this round, so it must be set back
        // to null before they go out of scope.
        tvqParams[c.row].paramValue = nullptr;
    }
}
