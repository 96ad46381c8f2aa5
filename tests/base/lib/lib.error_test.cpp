/*
 * Checks the message texts that belong to tqerrno and the two helpers that print or embed them.
 * tq_sysmsg takes no arguments and reads tqerrno, and for system call errors also errno, so the
 * tests set these globals right before the call.
 */
#include "base/lib/keplib.h"

#include <errno.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

TEST(TqSysmsg, NumbersOutsideTheTableAreNamedByNumber) {
    // The table holds 152 rows, 0 to 151, so 152 is the first number past its end.
    for (int n : {152, -1, 100000}) {
        tqerrno = n;
        EXPECT_EQ(std::string(tq_sysmsg()), "Error " + std::to_string(n));
    }
}

TEST(TqSysmsg, SystemCallNumbersCarryTheSystemText) {
    tqerrno = TQE_CONN_SYS;
    errno = ECONNREFUSED;
    EXPECT_EQ(std::string(tq_sysmsg()), std::string("A connect sys call failed: ") + strerror(ECONNREFUSED));
    errno = 0;
    EXPECT_STREQ(tq_sysmsg(), "A connect sys call failed: unknown system error 0");
    tqerrno = TQE_BAD_ENV;
    // This error does not come from a system call, so errno must leave no trace in the text.
    errno = ENOENT;
    EXPECT_STREQ(tq_sysmsg(), "Bad configuration environment, something missing in tav.conf?");
}

TEST(TqSysmsg, MasterVukDownChangesTheVukDownText) {
    tqerrno = TQE_VUK_DOWN;
    EXPECT_STREQ(tq_sysmsg(), "VUK is down; try later");
    masterVukDown = 1;
    EXPECT_STREQ(tq_sysmsg(), "Master VUK is down; try later");
}

TEST(TqSysmsg, TableRowsKeepTheirExactTexts) {
    struct {
        int n;
        const char *text;
    } cases[] = {
        {0, "Error 0"},
        {24, "Unable to open file tav.conf"},
        {68, "Bad syntax in tav.conf"},
        {94, "tav.sudoers must only be readable by root"},
        {107,
         "The TAV file server cannot accept any new connections because there are no more CALs. We "
         "suggest that you license Windows NT Server on a \"per seat\" basis, instead of \"per server\""},
        {136, ""},
        {151, "Vuk failed to initialize cpu binding information"},
    };
    for (auto &c : cases) {
        tqerrno = c.n;
        EXPECT_STREQ(tq_sysmsg(), c.text) << c.n;
    }
    EXPECT_EQ(tq_nerr, 152);
}

TEST(TqPerror, PrefixesTheCallersText) {
    tqerrno = TQE_MALLOC;
    tqtest::FdCapture cap(2);
    tq_perror("initenv_");
    tq_perror(nullptr);
    EXPECT_EQ(cap.stop(), "initenv_: Memory allocation failed\nMemory allocation failed\n");
}

TEST(ErrStr, ExpandsOnlyTheFirstConversion) {
    char buf[512];
    tqerrno = TQE_MALLOC;
    // %M stands for the text of tqerrno and %m for that of the error number passed in. An unknown
    // letter such as %k is treated like %m.
    EXPECT_STREQ(err_str_(ENOENT, "f: %M and %m", buf), "f: Memory allocation failed and %m");
    EXPECT_EQ(std::string(err_str_(ENOENT, "a %m b %m", buf)),
              std::string("a ") + strerror(ENOENT) + " b %m");
    EXPECT_EQ(std::string(err_str_(EACCES, "x %k", buf)), std::string("x ") + strerror(EACCES));
    const char *plain = "nothing to expand %s";
    // Here the format pointer itself comes back and not buf, so a caller has to use the result and
    // not the buffer.
    EXPECT_EQ(err_str_(0, plain, buf), plain);
}
