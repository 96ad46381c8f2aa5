/* Text forms of job information, the array converters and the job size
 * list helpers. */
#include "batch/tvq.proto/tvq.textform.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

// Gives each test its own capture of the log, so warnings can be checked as text. A test that runs
// several cases has to clear it between them, or a warning from an earlier case could satisfy a
// later one.
class TextForm : public ::testing::Test {
  protected:
    tqtest::LogCapture log;
};

} // namespace

TEST_F(TextForm, ForwardingTextReadsBackWhatWasWritten) {
    // The writer wraps the pairs in a tag with brackets. The reader takes this form as well as the
    // bare pairs used in the next test.
    char *text = convert_fwdInfo2str(1700000000123LL, "c1");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "GB[time=1700000000123:cluster=c1]");
    int64_t when = 0;
    char *cluster = nullptr;
    convert_str2fwdInfo(text, &when, &cluster);
    EXPECT_EQ(when, 1700000000123LL);
    EXPECT_STREQ(cluster, "c1");
    // The cluster name is a copy that does not depend on the text, so each is freed on its own.
    free(cluster);
    free(text);
    // Without a cluster name nothing is written and the result is null.
    EXPECT_EQ(convert_fwdInfo2str(5, nullptr), nullptr);
}

TEST_F(TextForm, KeyValueReadersTakeKnownKeysOnly) {
    struct Case {
        const char *text;
        int64_t when;
        const char *name; /* null: left as the caller had it */
        const char *warned;
    } cases[] = {
        {"time=5:cluster=c1", 5, "c1", nullptr},
        {"oops:cluster=c2", -7, "c2", "unexpected format for forwarded job information string oops"},
        {"TIME=9:CLUSTER=c3", -7, nullptr, nullptr},
        {"cluster=a:cluster=b", -7, "b", nullptr},
    };
    // A pair without an equals sign is logged and skipped, and reading goes on with the next one.
    // Keys are matched with regard to case, so "TIME=9" changes nothing. Of two equal keys the
    // later wins, and the reader has to free the value it replaces, since the caller only sees the
    // last.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        log.clear();
        int64_t when = -7;
        // The name starts out pointing to a local array, so a reader that freed the caller's old
        // value would crash here.
        char keep[] = "caller's";
        char *cluster = keep;
        convert_str2fwdInfo(c.text, &when, &cluster);
        EXPECT_EQ(when, c.when);
        if (c.name == nullptr) {
            EXPECT_EQ(cluster, keep);
        } else {
            EXPECT_STREQ(cluster, c.name);
            free(cluster);
        }
        if (c.warned != nullptr) {
            EXPECT_NE(log.text().find(c.warned), std::string::npos);
        }
    }
    int64_t when = 3;
    // Unlike the forwarding reader, this one resets both outputs first: 3 becomes 0 and the
    // pointer becomes null. The address 1 is not valid memory, so it may be overwritten but never
    // read or freed.
    char *user = reinterpret_cast<char *>(1);
    convert_str2runJobInfo("", &when, &user);
    EXPECT_EQ(when, 0);
    EXPECT_EQ(user, nullptr);
    // The pairs may come in either order.
    convert_str2runJobInfo("user=bob:time=12", &when, &user);
    EXPECT_EQ(when, 12);
    EXPECT_STREQ(user, "bob");
    free(user);
}

TEST_F(TextForm, ProvisioningTextRoundTripsAndNeedsTheCountFirst) {
    char h1[] = "h1", h2[] = "h2", req[] = "r-77";
    char *hosts[] = {h1, h2};
    struct qgInfo qg = {3, 100, 200, req, 2, hosts, 0, nullptr};
    char *text = convert_qgjobinfo2str(&qg);
    ASSERT_NE(text, nullptr);
    // Every host name is followed by a blank, including the last, which explains the blank before
    // the closing bracket.
    EXPECT_STREQ(text, "QG[flag=3:provStartTime=100:provEndTime=200:reqId=r-77:numVmHosts=2:vmHosts=h1 h2 ]");
    struct qgInfo *back = convert_str2qgjobinfo(text);
    // The text is gone before the record is examined, so the record has to hold copies and not
    // pointers into the text.
    free(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->flag, 3);
    EXPECT_EQ(back->time1, 100);
    EXPECT_EQ(back->time2, 200);
    EXPECT_STREQ(back->requestId, "r-77");
    ASSERT_EQ(back->numHosts, 2);
    EXPECT_STREQ(back->hosts[0], "h1");
    EXPECT_STREQ(back->hosts[1], "h2");
    freeQgInfo(back);

    struct Case {
        const char *text;
        int hosts;
    } cases[] = {
        {"vmHosts=h1 h2:numVmHosts=2", 0},       /* hosts before their count are not kept */
        {"numVmHosts=1:vmHosts=h1 h2", 1},       /* no more than the count */
        {"numVmHosts=1000000000:vmHosts=h1", 1}, /* nor more than the text holds */
        {"numVmHosts=3", 0},
    };
    // The resulting count says how many hosts were stored, not how many were announced. An
    // announced 1000000000 with one name gives 1, so the number in the text must not decide the
    // size of the allocation on its own.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        struct qgInfo *q = convert_str2qgjobinfo(c.text);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->numHosts, c.hosts);
        freeQgInfo(q);
    }
    struct qgInfo none = {0, 0, 0, nullptr, 0, nullptr, 0, nullptr};
    // A record with no values set gives null instead of an empty tag.
    EXPECT_EQ(convert_qgjobinfo2str(&none), nullptr);
    EXPECT_EQ(convert_str2qgjobinfo(""), nullptr);
}

TEST_F(TextForm, NetworkAllocationText) {
    char n1[] = "net1", n2[] = "net2";
    struct networkAlloc two[] = {{n1, 4}, {n2, 8}};
    // The text starts with the number of entries, then each entry follows a colon as name and
    // window count. The result is never freed here: it stays with the function.
    EXPECT_STREQ(getNetworkAllocAsString(2, two), "2:net1,4:net2,8");
    // The count and not the array decides how much is written, so only the first of the two
    // entries appears.
    EXPECT_STREQ(getNetworkAllocAsString(1, two), "1:net1,4");
    EXPECT_STREQ(getNetworkAllocAsString(0, nullptr), "");
    EXPECT_EQ(getNetworkAllocAsString(1, nullptr), nullptr);

    char good[] = "2:net1,4:net2,8";
    int count = -1;
    struct networkAlloc *got = nullptr;
    ASSERT_EQ(getNetworkAllocFromString(good, &count, &got), 0);
    // The parser gets a writable buffer but must hand it back unchanged, even if it splits the
    // text while working.
    EXPECT_STREQ(good, "2:net1,4:net2,8");
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(got[0].networkID, "net1");
    EXPECT_EQ(got[0].num_window, 4);
    EXPECT_STREQ(got[1].networkID, "net2");
    EXPECT_EQ(got[1].num_window, 8);
    // Each name is an allocation of its own and has to be freed before the array that holds the
    // pointers.
    for (int i = 0; i < count; i++)
        free(got[i].networkID);
    free(got);

    // The announced number has to match the entries exactly: 3 with two entries fails, as do a
    // missing or zero count, a missing colon between entries and a number far beyond what the text
    // can hold.
    for (const char *bad : {"3:net1,4:net2,8", "net1,4", "0:net1,4", "2:net1,4net2,8", "2000000000:n,1"}) {
        SCOPED_TRACE(bad);
        std::string t = bad;
        count = -1;
        // Both outputs start with values that must not survive: a failure has to leave count 0 and
        // a null pointer, so that callers can clean up without checking further.
        got = reinterpret_cast<struct networkAlloc *>(1);
        EXPECT_EQ(getNetworkAllocFromString(t.data(), &count, &got), -1);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(got, nullptr);
    }
    char empty[] = "";
    EXPECT_EQ(getNetworkAllocFromString(empty, &count, &got), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(TextForm, NumberAndWordArrays) {
    std::string four = "  1   22 333  4444";
    int *ints = nullptr, n = 0;
    // The third argument is the number of values wanted. Runs of blanks count as one separator,
    // and the fourth number is left unread without an error.
    ASSERT_EQ(intStringToArray(&n, &ints, 3, four.data()), 0);
    EXPECT_EQ(std::vector<int>(ints, ints + n), (std::vector<int>{1, 22, 333}));
    free(ints);
    std::string two = "1 2";
    ints = nullptr;
    // Two numbers cannot satisfy a request for three, and the partly filled array must not reach
    // the caller.
    EXPECT_EQ(intStringToArray(&n, &ints, 3, two.data()), -1);
    EXPECT_EQ(ints, nullptr);
    ints = reinterpret_cast<int *>(1);
    // Asking for no values succeeds and sets the pointer to null without freeing what was there.
    EXPECT_EQ(intStringToArray(&n, &ints, 0, two.data()), 0);
    EXPECT_EQ(ints, nullptr);
    EXPECT_EQ(n, 0);

    std::string fl = "1.5 -2";
    float *floats = nullptr;
    // The place for the count may be null if the caller already knows the number.
    ASSERT_EQ(floatStringToArray(nullptr, &floats, 2, fl.data()), 0);
    EXPECT_FLOAT_EQ(floats[0], 1.5f);
    EXPECT_FLOAT_EQ(floats[1], -2.0f);
    free(floats);

    std::string w = "alpha beta gamma";
    char **words = nullptr;
    ASSERT_EQ(stringToArray(&n, &words, 2, w.data()), 0);
    EXPECT_STREQ(words[0], "alpha");
    EXPECT_STREQ(words[1], "beta");
    free(words[0]);
    free(words[1]);
    free(words);
}

TEST_F(TextForm, RecordLinesConvertOrFailWhole) {
    std::string pids = "10 1 10 7 \n11 10 10 7\n";
    struct pidInfo *p = nullptr;
    int n = 0;
    // Each record is one line with its numbers in fixed places; the job is the fourth. A blank
    // before the line end does no harm.
    ASSERT_EQ(pidInfoStringToArray(&n, &p, 2, pids.data()), 0);
    EXPECT_EQ(p[1].pid, 11);
    EXPECT_EQ(p[1].ppid, 10);
    EXPECT_EQ(p[1].jobid, 7);
    free(p);
    std::string three = "10 1 10\n";
    p = nullptr;
    // One number too few makes the whole call fail, and no array is returned for the lines read so
    // far.
    EXPECT_EQ(pidInfoStringToArray(&n, &p, 1, three.data()), -1);
    EXPECT_EQ(p, nullptr);

    std::string rq = "1 2 1 \n3 4 0\n";
    struct requeueExitValue *r = nullptr;
    // The columns are kind, value and the valid flag, so "3 4 0" is a record of kind 3 that is
    // marked as not valid.
    ASSERT_EQ(requeueValuesStringToArray(&n, &r, 2, rq.data()), 0);
    EXPECT_EQ(r[1].kind, 3);
    EXPECT_EQ(r[1].value, 4);
    EXPECT_EQ(r[1].valid, 0);
    free(r);

    std::string xf = "3 in.dat /spool/in.dat \n1 a b\n";
    struct xFile *x = nullptr;
    ASSERT_EQ(xfileStringToArray(&n, &x, 2, xf.data()), 0);
    EXPECT_EQ(x[0].options, 3);
    EXPECT_STREQ(x[0].subFn, "in.dat");
    EXPECT_STREQ(x[0].execFn, "/spool/in.dat");
    EXPECT_STREQ(x[1].execFn, "b");
    for (int i = 0; i < n; i++) {
        free(x[i].subFn);
        free(x[i].execFn);
    }
    free(x);
    std::string half = "3 onlyone\n";
    x = nullptr;
    // The first name has already been copied when the second turns out to be missing, so the
    // converter must free it before it fails.
    EXPECT_EQ(xfileStringToArray(&n, &x, 1, half.data()), -1);
    EXPECT_EQ(x, nullptr);

    std::string items = "2 1.5 2.5 9 slot items\n0 4 none\n";
    struct reserveItem *ri = nullptr;
    // The leading number says how many values follow, and only then come the option and the name,
    // which takes the rest of the line. With "0 4 none" there are no values, so 4 is already the
    // option.
    ASSERT_EQ(reserveItemStringToArray(&n, &ri, 2, items.data()), 0);
    EXPECT_STREQ(ri[0].name, "slot items");
    ASSERT_EQ(ri[0].numValues, 2);
    EXPECT_FLOAT_EQ(ri[0].values[1], 2.5f);
    EXPECT_EQ(ri[0].option, 9);
    EXPECT_EQ(ri[1].numValues, 0);
    EXPECT_EQ(ri[1].option, 4);
    for (int i = 0; i < n; i++) {
        free(ri[i].name);
        // An entry without values may hold a null pointer here, which free accepts.
        free(ri[i].values);
    }
    free(ri);
    std::string huge = "2000000000 1\n"; /* a count the line cannot hold */
    ri = nullptr;
    EXPECT_EQ(reserveItemStringToArray(&n, &ri, 1, huge.data()), -1);
}

TEST(TextFormArrays, JobMessageLines) {
    /* every entry gets the given job ID; the word after the numbers is one
     * field and the description the whole rest of the line, blanks kept */
    std::string lines = "1 500 2048 1700000000 2  bob progress at 50 %s\n\n2 0 0 0 0 alice \n";
    int n = -1;
    struct jobExternalMsgReply *m = nullptr;
    // The cast comes before the shift, so the id becomes 17179870418. A converter that passed it
    // through 32 bits would store 1234 instead.
    int64_t id = (int64_t)4 << 32 | 1234;
    // The empty line between the records is skipped and does not count as one of the two.
    ASSERT_EQ(extMsgStringToArray(id, &n, &m, 2, lines.data()), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(m[0].jobId, id);
    EXPECT_EQ(m[1].jobId, id);
    EXPECT_EQ(m[0].msg.msgIdx, 1);
    EXPECT_EQ(m[0].msg.userId, 500);
    EXPECT_EQ(m[0].msg.dataSize, 2048);
    EXPECT_EQ(m[0].msg.postTime, 1700000000);
    EXPECT_EQ(m[0].msg.dataStatus, 2);
    EXPECT_STREQ(m[0].msg.userName, "bob");
    // The percent sign has to come through literally, so the description must never be used as a
    // format string.
    EXPECT_STREQ(m[0].msg.desc, "progress at 50 %s");
    EXPECT_STREQ(m[1].msg.userName, "alice");
    // A missing description becomes an empty string and not null, so it can be printed and freed
    // like any other.
    EXPECT_STREQ(m[1].msg.desc, "");
    for (int i = 0; i < n; i++) {
        free(m[i].msg.userName);
        free(m[i].msg.desc);
    }
    free(m);

    /* four numbers, no word, or too few lines: nothing is kept (the
     * sanitizer build sees what the failed entries would leak) */
    const char *bad[] = {"1 2 3 4 bob rest\n", "1 2 3 4 5\n", "1 2 3 4 5 bob rest\n"};
    int want[] = {1, 1, 2};
    // In the first text "bob" stands where the fifth number belongs, and the second has no user
    // name. The third has one good line but two are wanted, so an entry that is already complete
    // must be freed as well.
    for (int k = 0; k < 3; k++) {
        std::string t = bad[k];
        m = nullptr;
        EXPECT_EQ(extMsgStringToArray(id, &n, &m, want[k], t.data()), -1) << bad[k];
        EXPECT_EQ(m, nullptr);
    }
    // With no entries wanted the text is not needed and may be null.
    EXPECT_EQ(extMsgStringToArray(id, &n, &m, 0, nullptr), 0);
    EXPECT_EQ(n, 0);
}

TEST_F(TextForm, BuiltInResourcesJoinTheTable) {
    struct tqInfo info;
    memset(&info, 0, sizeof info);
    info.nRes = 5;
    // The table must come from the heap because the call enlarges it from 5 to 7 entries. The
    // block may move, so it has to be reached through info.resTable afterwards.
    info.resTable = static_cast<struct resItem *>(calloc(5, sizeof(struct resItem)));
    addBatchBuiltInResource(&info);
    ASSERT_EQ(info.nRes, 7);
    // New entries go behind the existing ones, so indexes 0 to 4 keep their meaning.
    EXPECT_STREQ(info.resTable[5].name, "slots");
    EXPECT_STREQ(info.resTable[6].name, "maxslots");
    EXPECT_EQ(info.resTable[6].flags, 0x105);
    free(info.resTable);
    addBatchBuiltInResource(nullptr);
}

TEST_F(TextForm, HostNamesAndJobSizeLists) {
    // The cluster part counts only if both names have one: "hostA" equals "hostA@c1", while the
    // same host in c1 and c2 differs.
    EXPECT_EQ(cmpHost("hostA", "hostA@c1"), 0);
    EXPECT_NE(cmpHost("hostA@c1", "hostA@c2"), 0);
    EXPECT_EQ(cmpHost("hostA@c1", "hostA@c1"), 0);
    EXPECT_LT(cmpHost("hostA", "hostB@c1"), 0);

    int sizes[] = {4, 2, 4, 8, 2};
    int n = 5;
    // The first occurrence of each size stays in its place: 4 2 4 8 2 becomes 4 2 8 and the count
    // drops from 5 to 3. The result 1 means something was removed, 0 that the list was already
    // without duplicates.
    EXPECT_EQ(removeDuplicateJobSize(sizes, &n), 1);
    EXPECT_EQ(std::vector<int>(sizes, sizes + n), (std::vector<int>{4, 2, 8}));
    EXPECT_EQ(removeDuplicateJobSize(sizes, &n), 0);
    EXPECT_EQ(n, 3);

    int list[] = {2, 4, 8};
    struct Case {
        int min, max, ok;
    } cases[] = {{4, 4, 1}, {4, 8, 0}, {16, 16, 0}, {3, 3, 0}, {2, 2, 1}};
    // With a list in force, only a single size that appears in it is accepted. The range 4 to 8
    // fails although both ends are listed.
    for (const Case &c : cases)
        EXPECT_EQ(chkJobSizeList(c.min, c.max, 3, list), c.ok) << c.min << "-" << c.max;
    // Without a list there is nothing to restrict, so any range passes.
    EXPECT_EQ(chkJobSizeList(3, 9, 0, nullptr), 1);

    int a = 5, b = 3;
    // The result is 1 if the first number is larger and 0 otherwise, with no separate value for
    // smaller.
    EXPECT_EQ(cmp_params_key_jobSizeList(&a, &b), 1);
    EXPECT_EQ(cmp_params_key_jobSizeList(&b, &a), 0);
    EXPECT_EQ(cmp_params_key_jobSizeList(&a, &a), 0);
}

namespace {

TEST(TextFormArrays, QueueRecordConverters) {
    std::string accts = "3 0.5 1 2.5 4 5000000000 0.25 /grp/alice\n\n7 1 0 0 0 0 0 /grp/bob\n";
    shareAcctInfoEnt *a = nullptr;
    int n = -1;
    // Seven numbers come before the path. The run time of 5000000000 needs more than 32 bits, and
    // the empty line between the records is skipped.
    ASSERT_EQ(shareAcctInfoEntToArray(&n, &a, 2, accts.data()), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(a[0].shares, 3);
    EXPECT_EQ(a[0].runTime, 5000000000LL);
    // 0.25 and the 2.5 used further down are exact in binary, so plain equality is enough for
    // these floats.
    EXPECT_EQ(a[0].shareAdjustment, 0.25f);
    EXPECT_STREQ(a[0].shareAcctPath, "/grp/alice");
    EXPECT_STREQ(a[1].shareAcctPath, "/grp/bob");
    for (int i = 0; i < n; i++)
        free(a[i].shareAcctPath);
    free(a);
    std::string shortText = "3 0.5 1\n";
    EXPECT_EQ(shareAcctInfoEntToArray(&n, &a, 1, shortText.data()), -1);

    std::string factors = "1.5 2.5 60 fair share\n";
    apsFactorInfo *f = nullptr;
    // The name is whatever follows the three numbers, so "fair share" stays together with its
    // blank.
    ASSERT_EQ(apsFactorInfoToArray(&n, &f, 1, factors.data()), 0);
    EXPECT_EQ(f[0].limit, 2.5f);
    EXPECT_EQ(f[0].gracePeriod, 60);
    EXPECT_STREQ(f[0].name, "fair share");
    free(f[0].name);
    free(f);

    std::string maps = "fs fairshare weight\nrt run time\n";
    apsFactorMap *m = nullptr;
    // Only the first word is the factor and the rest of the line is the sub-factor: "rt run time"
    // splits into "rt" and "run time".
    ASSERT_EQ(apsFactorMapToArray(&n, &m, 2, maps.data()), 0);
    EXPECT_STREQ(m[0].factor, "fs");
    EXPECT_STREQ(m[0].subFactor, "fairshare weight");
    EXPECT_STREQ(m[1].subFactor, "run time");
    for (int i = 0; i < 2; i++) {
        free(m[i].factor);
        free(m[i].subFactor);
    }
    free(m);
    std::string oneLine = "a b\n";
    apsLongNameMap *l = nullptr;
    // The one line present is valid and converted first, so its strings have to be freed again
    // when the second line is missing.
    EXPECT_EQ(apsLongNameMapToArray(&n, &l, 2, oneLine.data()), -1); /* too few lines */
    EXPECT_EQ(l, nullptr);
    EXPECT_EQ(apsLongNameMapToArray(&n, &l, 0, oneLine.data()), 0);
    EXPECT_EQ(n, 0);
}

} // namespace
