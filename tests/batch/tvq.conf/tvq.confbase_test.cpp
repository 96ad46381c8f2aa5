/* The horizontal section reader, the exempt keywords, the message file name
 * and the lookup tables of the configuration readers. */
#include "batch/tvq.conf/tvq.confbase.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

/* A handle over "Begin Parameters", the body lines and "End Parameters",
 * positioned on the first body line as a section reader leaves it. */
struct Section {
    // The temporary directory outlives the handle: the destructor body frees conf before dir, a
    // member, is destroyed.
    tqtest::TempDir dir;
    tqConf *conf = nullptr;
    char *first = nullptr;
    int line = 0;
    // Passing an empty end leaves the section unclosed, so that the file stops inside it. When the
    // handle cannot be opened, first stays null, and a test can check that before reading.
    explicit Section(const std::string &body, const std::string &end = "End Parameters\n") {
        std::string path = dir.write("tvq.params", "Begin Parameters\n" + body + end);
        conf = tq_getconf(path.c_str());
        if (!conf) return;
        getNextLineC_conf(conf, &line, 1); /* the Begin line */
        first = getNextLineC_conf(conf, &line, 1);
    }
    ~Section() { tq_freeconf(conf); }
    // Meant for one call per Section: the reader starts from first, which the handle has already
    // given out, and then moves the handle and line on to the End line. A second call would start
    // again from the old first line with the handle past the body.
    int read(keymap *keys, int requireAll = 0) {
        return readHvalues_conf(keys, first, conf, &line, requireAll, "Parameters");
    }
};

struct Keys {
    // The row with the null key ends the table. A val that is still null after a read means the
    // keyword stored nothing, which differs from the empty string that a lone "-" stores.
    keymap rows[5] = {{(char *)"JOB_ACCEPT_INTERVAL", nullptr, -1},
                      {(char *)"RES_REQ", nullptr, -1},
                      {(char *)"DEFAULT_QUEUE", nullptr, -1},
                      {(char *)"MBD_SLEEP_TIME", nullptr, -1},
                      {nullptr, nullptr, -1}};
    // Releases whatever values a read left, so a Keys must outlive every use of the pointers from
    // val().
    ~Keys() { freekeyval(rows); }
    const char *val(int i) const { return rows[i].val; }
};

struct ValueCase {
    const char *line;
    int row;             /* row of Keys that gets the value, -1 for none */
    const char *stored;  /* value stored, when row >= 0 */
    const char *message; /* piece of the logged line, or null when silent */
};

TEST(ReadHvalues, StoresValuesAndReportsBadLines) {
    // Among the good lines, "(a b = c)" loses its parentheses but keeps the second "=", an
    // unclosed "(" is dropped too, and "-" gives an empty value only when it stands alone: "-5"
    // stays as it is. Keywords match in any case.
    const ValueCase cases[] = {
        {"JOB_ACCEPT_INTERVAL=3", 0, "3", nullptr},
        {"JOB_ACCEPT_INTERVAL = 3", 0, "3", nullptr},
        {"JOB_ACCEPT_INTERVAL =   (a b = c)", 0, "a b = c", nullptr},
        {"JOB_ACCEPT_INTERVAL = (a b", 0, "a b", nullptr},
        {"DEFAULT_QUEUE = -", 2, "", nullptr},
        {"DEFAULT_QUEUE = -5", 2, "-5", nullptr},
        {"job_accept_interval = 7", 0, "7", nullptr},
        {"JOB_ACCEPT_INTERVAL =", -1, nullptr,
         "readHvalues_conf: %F(2): null value after keyword JOB_ACCEPT_INTERVAL, section Parameters ignoring "
         "the line"},
        {"JOB_ACCEPT_INTERVAL 3", -1, nullptr,
         "readHvalues_conf: %F(2): missing '=' after keyword JOB_ACCEPT_INTERVAL, section Parameters "
         "ignoring "
         "the line"},
        {"NO_SUCH_KEY = 1", -1, nullptr,
         "readHvalues_conf: %F(2): bad keyword NO_SUCH_KEY in section Parameters, ignoring the line"},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.line);
        // A new file and a new table for each case, so the line number in a message is 2
        // throughout and no value carries over.
        Section s(std::string(c.line) + "\n");
        ASSERT_NE(s.first, nullptr);
        Keys k;
        tqtest::LogCapture log;
        tvqerrno = 0;
        // A bad line is only skipped with a warning; the section as a whole still reads with 0.
        EXPECT_EQ(s.read(k.rows), 0);
        // All four rows are checked, not just the expected one, so a value stored under the wrong
        // keyword shows up as well.
        for (int i = 0; i < 4; i++) {
            if (i == c.row)
                EXPECT_STREQ(k.val(i), c.stored);
            else
                EXPECT_EQ(k.val(i), nullptr) << k.rows[i].key;
        }
        if (c.message) {
            std::string m = c.message;
            // The file lies in a temporary directory, so its name is known only at run time. Every
            // message in the table needs a "%F", since replace throws when find returns npos.
            m.replace(m.find("%F"), 2, curConfFile(s.conf));
            EXPECT_TRUE(log.has(m)) << log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << log.text();
        }
    }
}

TEST(ReadHvalues, LaterLineOfAKeywordWinsAndLinesAreCounted) {
    // The comment and the blank line store nothing but still count: Begin is 1, the body takes 2
    // to 6 and End is 7.
    Section s("JOB_ACCEPT_INTERVAL = 1\n# a comment\n\nJOB_ACCEPT_INTERVAL = 2\nMBD_SLEEP_TIME = 9\n");
    Keys k;
    EXPECT_EQ(s.read(k.rows), 0);
    EXPECT_STREQ(k.val(0), "2");
    EXPECT_STREQ(k.val(3), "9");
    EXPECT_EQ(s.line, 7); /* the End line */
}

TEST(ReadHvalues, LongRunsAreCutExceptInExemptKeywords) {
    // 5000 characters is over the limit of 4094 named in the warning, so an uncut value can only
    // come from the exemption.
    const std::string run(5000, 'x');
    {
        Section s("RES_REQ = " + run + "\n");
        Keys k;
        tqtest::LogCapture log;
        EXPECT_EQ(s.read(k.rows), 0);
        EXPECT_EQ(std::string(k.val(1)), run);
        EXPECT_FALSE(log.has("seriate")) << log.text();
    }
    /* Wherever the run stands, the value ends after its 4095th character. */
    const char *const forms[] = {"%R", "short %R", "a b %R c"};
    for (const char *form : forms) {
        SCOPED_TRACE(form);
        std::string value = form;
        size_t at = value.find("%R");
        // Taken before the replacement, while the offset still marks where the run starts. For "a
        // b %R c" the head is the 4 characters "a b ", so the expected value is 4 + 4095
        // characters long and the final " c" is lost with the rest of the run.
        std::string head = value.substr(0, at);
        value.replace(at, 2, run);
        Section s("DEFAULT_QUEUE = " + value + "\n");
        Keys k;
        tqtest::LogCapture log;
        tvqerrno = 0;
        EXPECT_EQ(s.read(k.rows), 0);
        // The cut leaves 4095 characters of the run, one more than the 4094 that the warning gives
        // as the limit.
        EXPECT_EQ(std::string(k.val(2)), head + std::string(4095, 'x'));
        EXPECT_TRUE(log.has("readHvalues_conf: " + std::string(curConfFile(s.conf)) +
                            "(2): the seriate characters of DEFAULT_QUEUE is too long, the number of seriate "
                            "characters must be less than or equal to 4094"))
            << log.text();
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
    /* A run of exactly the limit is kept. */
    Section s("DEFAULT_QUEUE = " + std::string(4094, 'y') + "\n");
    Keys k;
    EXPECT_EQ(s.read(k.rows), 0);
    EXPECT_EQ(strlen(k.val(2)), 4094u);
}

TEST(ReadHvalues, RequiredKeywordsMissingFreeEverything) {
    Section s("JOB_ACCEPT_INTERVAL = 1\nRES_REQ = select[mem>1]\n");
    Keys k;
    tqtest::LogCapture log;
    EXPECT_EQ(s.read(k.rows, 1), -1);
    // The two keywords that were present lose their values as well, and the pointers are set to
    // null, so the destructor of Keys has nothing left to free twice.
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(k.val(i), nullptr);
    const std::string f = curConfFile(s.conf);
    // The check comes at the End line, hence "(4)" after Begin and two body lines. Each missing
    // keyword gets a message of its own, not just the first.
    EXPECT_TRUE(
        log.has("readHvalues_conf: " + f +
                "(4): required keyword DEFAULT_QUEUE is missing in section Parameters, ignoring the section"))
        << log.text();
    EXPECT_TRUE(log.has("required keyword MBD_SLEEP_TIME is missing")) << log.text();
    EXPECT_FALSE(log.has("required keyword RES_REQ")) << log.text();

    Section full("JOB_ACCEPT_INTERVAL = 1\nRES_REQ = r\nDEFAULT_QUEUE = q\nMBD_SLEEP_TIME = 2\n");
    Keys k2;
    EXPECT_EQ(full.read(k2.rows, 1), 0);
    EXPECT_STREQ(k2.val(2), "q");
}

TEST(ReadHvalues, EndOfFileInsideTheSectionKeepsWhatWasRead) {
    Section s("JOB_ACCEPT_INTERVAL = 1\nDEFAULT_QUEUE = q\n", "");
    Keys k;
    tqtest::LogCapture log;
    // The result is -1 as for a missing required keyword, but here the values stay in the table
    // and the caller still has to free them.
    EXPECT_EQ(s.read(k.rows), -1);
    EXPECT_STREQ(k.val(0), "1");
    EXPECT_STREQ(k.val(2), "q");
    EXPECT_TRUE(log.has("readHvalues_conf: " + std::string(curConfFile(s.conf)) +
                        "(3): Premature EOF in section Parameters"))
        << log.text();
}

TEST(ReadHvalues, NullHandleOrLine) {
    Keys k;
    int line = 0;
    // A writable array, because the reader takes the line as a plain char pointer.
    char text[] = "A = 1";
    EXPECT_EQ(readHvalues_conf(k.rows, text, nullptr, &line, 0, "x"), -1);
    Section s("JOB_ACCEPT_INTERVAL = 1\n");
    EXPECT_EQ(readHvalues_conf(k.rows, nullptr, s.conf, &line, 0, "x"), -1);
}

TEST(ExemptKeywords, OnlyTheExactNames) {
    const char *const exempt[] = {"VAK_REQ",     "RES_REQ",   "RES_SELECT",          "NETWORK_REQ",
                                  "RESUME_COND", "STOP_COND", "DEFAULT_RESREQ_ORDER"};
    for (const char *k : exempt)
        EXPECT_EQ(ingoreCheckSpecKeyValueLen(k), 1) << k;
    // Lower case, a trailing blank, a mere prefix and the empty string all fail to match, so the
    // names are compared whole and with case.
    for (const char *k : {"res_req", "RES_REQ ", "RES", "HOSTS", ""})
        EXPECT_EQ(ingoreCheckSpecKeyValueLen(k), 0) << k;
    EXPECT_EQ(ingoreCheckSpecKeyValueLen(nullptr), 0);

    logclass = TVQ_CONF_LOGCLASS;
    tqtest::LogCapture log;
    ingoreCheckSpecKeyValueLen("STOP_COND");
    EXPECT_TRUE(log.has("ingoreCheckSpecKeyValueLen: ignore check <STOP_COND> value's size")) << log.text();
}

TEST(CurConfFile, BlockFileBeforeHandleFile) {
    Section s("A = 1\n");
    EXPECT_STREQ(curConfFile(s.conf), s.dir.file("tvq.params").c_str());
    // The name held by the current node wins over the path the handle was opened with. A null
    // handle gives an empty string, not a null pointer, so the result can go straight into a
    // message.
    char inc[] = "/etc/included.conf";
    s.conf->confhandle->curNode->fname = strdup(inc);
    EXPECT_STREQ(curConfFile(s.conf), inc);
    EXPECT_STREQ(curConfFile(nullptr), "");
}

TEST(LookupTables, SecondInitChangesNothing) {
    tvq_initUserHostTmpTbls(1);
    ASSERT_EQ(validUserHostCacheTab, 1);
    h_addEnt_(&hostNameTab, "hostA", nullptr)->hData = (int *)strdup("hostA");
    hEnt *e = h_addEnt_(&uGroupDataTab, "g1", nullptr);
    auto *u = (userInfoEnt *)calloc(1, sizeof(userInfoEnt));
    // The record and its name come from the heap because the table is later emptied through
    // freeUserInfo_.
    u->userName = strdup("g1");
    e->hData = (int *)u;

    // The flag 1 would drop the user group entry if the init ran, as the last init below shows;
    // that g1 survives proves the call returned early.
    tvq_initUserHostTmpTbls(1); /* already in use: nothing happens */
    EXPECT_NE(h_getEnt_(&hostNameTab, "hostA"), nullptr);
    EXPECT_NE(h_getEnt_(&uGroupDataTab, "g1"), nullptr);

    /* Freeing keeps the user group limits until an init with the flag. */
    tvq_freeUserHostTmpTbls();
    EXPECT_EQ(validUserHostCacheTab, 0);
    EXPECT_NE(h_getEnt_(&uGroupDataTab, "g1"), nullptr);
    tvq_initUserHostTmpTbls(0);
    EXPECT_NE(h_getEnt_(&uGroupDataTab, "g1"), nullptr);
    // The tables must be freed before the next init, which would otherwise find them in use and do
    // nothing.
    tvq_freeUserHostTmpTbls();
    tvq_initUserHostTmpTbls(1);
    EXPECT_EQ(h_getEnt_(&uGroupDataTab, "g1"), nullptr);
    tvq_freeUserHostTmpTbls();
    h_freeTab_(&uGroupDataTab, freeUserInfo_);
}

TEST(LookupTables, BatchHostsFoundByScanAreCached) {
    hostInfoEnt a{}, b{};
    a.hostName = strdup("hostA.example.com");
    b.hostName = strdup("hostB");
    hostInfoEnt *list[] = {&a, &b};
    // The globals point at locals of this test, so they have to be cleared before it returns.
    hosts = list;
    numofhosts = 2;

    // The short name finds the host whose full name begins with it. This look-up runs before the
    // init, so its result is not cached.
    EXPECT_STREQ(batchHostName("hostA"), "hostA.example.com"); /* flag 0: scan only */
    EXPECT_EQ(batchHostName("hostC"), nullptr);

    tvq_initUserHostTmpTbls(0);
    EXPECT_STREQ(batchHostName("HOSTB"), "hostB");
    /* Both spellings are entered, so the next look-ups hit without a scan. */
    hosts = nullptr;
    numofhosts = 0;
    EXPECT_STREQ(batchHostName("HOSTB"), "hostB");
    EXPECT_STREQ(batchHostName("hostB"), "hostB");
    // hostA was looked up only before the tables were in use, so with no list to scan it is now
    // unknown.
    EXPECT_EQ(isBatchHost("hostA"), 0);

    tvq_freeUserHostTmpTbls();
    // Freed separately, since tvq_freeUserHostTmpTbls leaves the user group table in place.
    h_freeTab_(&uGroupDataTab, freeUserInfo_);
    free(a.hostName);
    free(b.hostName);
}

TEST(QueueData, ExactName) {
    queueInfoEnt q1{}, q2{};
    char n1[] = "normal", n2[] = "night";
    q1.queueName = n1;
    q2.queueName = n2;
    queueInfoEnt *list[] = {&q1, &q2};
    queues = list;
    numofqueues = 2;
    // The wanted queue is second in the list, so the search has to go past "normal"; a different
    // case or a null name finds nothing.
    EXPECT_EQ(tvq_getQueueData("night"), &q2);
    EXPECT_EQ(tvq_getQueueData("Night"), nullptr);
    EXPECT_EQ(tvq_getQueueData(nullptr), nullptr);
    // The list and both queues are locals, so the globals must not keep pointing at them after the
    // test.
    queues = nullptr;
    numofqueues = 0;
}

} // namespace
