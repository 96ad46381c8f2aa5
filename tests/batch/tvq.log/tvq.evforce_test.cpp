/* The force, chunk, data-stage and forward records: golden lines read
 * back, the version gates, the shapes by state, the slot shortcut and
 * the compressed forward list. */
#include "batch/tvq.log/tvq.evforce.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evfixture.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

// These fixtures are writable arrays rather than string literals because the record structs hold
// plain char pointers. The records only borrow them, and several tests share them, so a test must
// not change or release them.
char a[] = "a", b[] = "b", c[] = "c", data[] = "force=1", east[] = "east", west[] = "west",
     res[] = "select[x]";
// cc is as long as ab but holds other names, which lets the chunk test tell slots from execution
// hosts after a read. abb is one longer than ab and ends in a repeated name, which gives a run to
// compress.
char *ab[] = {a, b}, *cc[] = {c, c}, *abb[] = {a, b, b};
char c1[] = "c1", ctl[] = "x";
int64_t succ[] = {5};
// One successful job id, 5, and no failed ones, so the failure array may stay null. On the golden
// line this is the tail "c1" "x" 1 5 0, where the last 0 is the failure count.
struct rmtJobCtrlRecord rmt = {c1, ctl, 1, succ, 0, nullptr, nullptr};

// Each entry gives a fill function, the exact line expected from it and a check of the record read
// back from that line. A change in field order, quoting or defaults shows up as a different line.
TEST(ForceChunkStageForwardRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    evtest::expectGolden(
        {
            {"forced start", EVENT_JOB_FORCE,
             [](union eventLog *m) {
                 struct jobForceLog &l = m->jobForceLog;
                 // The assignments do not follow the order on the line. The writer puts jobId
                 // before userId, so 12 1001 3 4 2 stands for jobId, userId, idx, options and the
                 // host count.
                 l.userId = 1001, l.numExecHosts = 2, l.execHosts = ab, l.jobId = 12, l.idx = 3,
                 l.options = 4;
                 // userName is storage inside the record and has to be copied into, while the
                 // other texts are pointers to the fixtures.
                 strcpy(l.userName, "alice");
                 l.forceData = data, l.rmtJobCtrlStage = 1, l.numRmtCtrl = 1, l.rmtJobCtrl = &rmt;
             },
             "\"JOB_FORCE\" \"10.108\" 1700000000 12 1001 3 4 2 \"a\" \"b\" \"alice\" \"force=1\" 1 1 \"c1\" "
             "\"x\" 1 5 0\n",
             [](const union eventLog &m) {
                 const struct jobForceLog &l = m.jobForceLog;
                 EXPECT_EQ(l.options, 4);
                 // Fatal on purpose: a wrong count leaves the lambda here, before the code below
                 // indexes an array of that length. The same pattern guards the other array
                 // checks.
                 ASSERT_EQ(l.numExecHosts, 2);
                 EXPECT_STREQ(l.forceData, "force=1");
                 ASSERT_EQ(l.numRmtCtrl, 1);
                 EXPECT_EQ(l.rmtJobCtrl[0].succJobIdArray[0], 5);
             }},
            {"forward", EVENT_JOB_FORWARD,
             [](union eventLog *m) { m->jobForwardLog = {12, east, 2, ab, 3, 1, west, 7, 8, nullptr, 30}; },
             "\"JOB_FORWARD\" \"10.108\" 1700000000 12 2 \"east\" \"a\" \"b\" 3 1 \"west\" 7 8 \"\" 30\n",
             [](const union eventLog &m) {
                 // The host count is written before the cluster name but the hosts come after it,
                 // so the line has 12 2 "east" "a" "b" although the struct holds cluster, count,
                 // list.
                 const struct jobForwardLog &l = m.jobForwardLog;
                 EXPECT_STREQ(l.cluster, "east");
                 ASSERT_EQ(l.numReserHosts, 2);
                 EXPECT_STREQ(l.reserHosts[1], "b");
                 EXPECT_EQ(l.jobRmtAttr, 1);
                 EXPECT_EQ(l.dstJobId, 8);
                 // The record was filled with a null pointer here. The writer turns it into "" and
                 // the reader gives back an empty string, so null does not survive a round trip.
                 EXPECT_STREQ(l.effectiveResReq, "");
                 EXPECT_EQ(l.ineligiblePendingTime, 30);
             }},
        },
        evtest::Copied::Deep);
}

// The rows fix what a forced start holds by version: at 4.0 the name comes from the user id, at
// 4.1 from the line, and at 9.0 forceData is read too. Fields the version lacks get defaults.
TEST(ForceChunkStageForwardRecords, ForcedStartsOfOlderVersions) {
    // Must live as long as the reads below, because a 4.0 record has its user name looked up by
    // id. Id 1001 resolves to u1001, while 666 fails and makes the whole read fail with
    // TVQE_TQ_CALL.
    evtest::FakeUsers users;
    // The two sides of the length limit on forceData: 512 characters are accepted, 513 are a
    // format error.
    std::string long513(513, 'f'), long512(512, 'f');
    struct {
        std::string line;
        int rc;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"JOB_FORCE\" \"4.0\" 1 12 1001 3 4 1 \"a\" \"bob\"", 0,
         [](const union eventLog &m) {
             EXPECT_STREQ(m.jobForceLog.userName, "u1001") << "not the name on the line";
             EXPECT_EQ(m.jobForceLog.forceData, nullptr);
             // The default for a line without remote control data is -1, which keeps it apart from
             // a stage of 0 that was really written.
             EXPECT_EQ(m.jobForceLog.rmtJobCtrlStage, -1);
         }},
        {"\"JOB_FORCE\" \"4.1\" 1 12 1001 3 4 1 \"a\" \"bob\" \"x\"", 0,
         [](const union eventLog &m) {
             EXPECT_STREQ(m.jobForceLog.userName, "bob");
             // The line does carry an "x" after the name, but at version 4.1 it is not taken as
             // forceData.
             EXPECT_EQ(m.jobForceLog.forceData, nullptr);
         }},
        {"\"JOB_FORCE\" \"4.0\" 1 12 666 3 4 1 \"a\"", -1,
         [](const union eventLog &) { EXPECT_EQ(tvqerrno, TVQE_TQ_CALL); }},
        {"\"JOB_FORCE\" \"9.0\" 1 12 1001 3 4 1 \"a\" \"bob\" \"" + long512 + "\"", 0,
         [](const union eventLog &m) { EXPECT_EQ(strlen(m.jobForceLog.forceData), 512u); }},
        {"\"JOB_FORCE\" \"9.0\" 1 12 1001 3 4 1 \"a\" \"bob\" \"" + long513 + "\"", -1,
         [](const union eventLog &) {
             EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
             EXPECT_STREQ(tvqEventErrMsg, "JOB_FORCE 1") << "no detail of its own";
         }},
        {"\"JOB_FORCE\" \"10.108\" 1 12 1001", -1,
         [](const union eventLog &) {
             // The line ends after jobId 12 and userId 1001. The first five fields are reported as
             // one group, so the message names all five and not just the missing idx.
             EXPECT_NE(strstr(tvqEventErrMsg, "First 5 fields: jobId userId idx options numExecHosts"),
                       nullptr);
         }},
    };
    for (auto &cs : cases) {
        // Cut to 60 characters so that the rows with over 500 characters of forceData do not flood
        // the failure output.
        SCOPED_TRACE(cs.line.substr(0, 60));
        Read r(cs.line);
        ASSERT_EQ(r.rc, cs.rc) << tvqerrno << " " << tvqEventErrMsg;
        // Some checks look at tvqerrno and tvqEventErrMsg, which a later read may overwrite, so
        // the check has to run before the next line is read.
        cs.check(r.rec.eventLog);
    }
}

TEST(ForceChunkStageForwardRecords, AChunkWritesTheSlotShortcut) {
    // The second id is 2 * 4294967296 + 13, so a path that kept only 32 bits would turn it into
    // 13.
    int64_t ids[] = {12, 8589934605LL};
    struct logRec rec = record(EVENT_JOB_CHUNK);
    struct jobChunkLog &l = rec.eventLog.jobChunkLog;
    // Two slots and two execution hosts: the counts match, so the writer puts 0 in place of the
    // slot list. The names differ (c, c against a, b) and are lost, which shows that the count
    // decides and not the names.
    l = {2, ids, 2, ab, 9, 2, cc};
    int rc;
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(line, "\"JOB_CHUNK\" \"10.108\" 1700000000 2 12 8589934605 2 \"a\" \"b\" 9 0\n");
    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    const struct jobChunkLog &r = back.rec.eventLog.jobChunkLog;
    EXPECT_EQ(r.memJobId[1], 8589934605LL);
    ASSERT_EQ(r.numAllocSlots, 2);
    EXPECT_STREQ(r.allocSlots[0], "a") << "the shortcut stands for the execution hosts";

    // Three slots against two hosts rule the shortcut out, so the count 3 and the names are
    // written, with the repeated "b" in full.
    l.numAllocSlots = 3, l.allocSlots = abb;
    line = put(&rec, &rc);
    EXPECT_EQ(line,
              "\"JOB_CHUNK\" \"10.108\" 1700000000 2 12 8589934605 2 \"a\" \"b\" 9 3 \"a\" \"b\" \"b\"\n");

    // back.rec was read without error just above, so the refusal comes from the kind of event and
    // not from damaged data.
    struct logRec copy;
    memset(&copy, 0, sizeof copy);
    EXPECT_EQ(cpEventRecord(&copy, &back.rec), -1) << "not a job event";

    // The failing rows fix which field is blamed. With two members announced, a line that ends
    // after one id names memSize, while a bad token in the second place names memJobId[1]. The
    // pattern "] nextStatusNo" also pins that no colon follows the bracket for that field.
    struct {
        const char *line;
        int rc;
        std::function<void(const struct jobChunkLog &)> check;
    } cases[] = {
        {"\"JOB_CHUNK\" \"9.12\" 1 1 12 1 \"a\" 4", 0,
         [](const struct jobChunkLog &c) {
             // The line stops after the status number, so there is no slot count at all. The slots
             // are then filled from the execution hosts, just as for a written 0.
             EXPECT_EQ(c.nextStatusNo, 4);
             ASSERT_EQ(c.numAllocSlots, 1);
             EXPECT_STREQ(c.allocSlots[0], "a");
         }},
        {"\"JOB_CHUNK\" \"9.1\" 1 1 12 1 \"a\"", 0,
         [](const struct jobChunkLog &c) { EXPECT_EQ(c.nextStatusNo, -1); }},
        {"\"JOB_CHUNK\" \"10.108\" 1 2 12", -1,
         [](const struct jobChunkLog &) { EXPECT_NE(strstr(tvqEventErrMsg, "memSize"), nullptr); }},
        {"\"JOB_CHUNK\" \"10.108\" 1 2 12 x 1 \"a\"", -1,
         [](const struct jobChunkLog &) { EXPECT_NE(strstr(tvqEventErrMsg, "memJobId[1]"), nullptr); }},
        {"\"JOB_CHUNK\" \"10.108\" 1 1 12 1 \"a\" x", -1,
         [](const struct jobChunkLog &) { EXPECT_NE(strstr(tvqEventErrMsg, "] nextStatusNo"), nullptr); }},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.line);
        Read r(cs.line);
        ASSERT_EQ(r.rc, cs.rc) << tvqEventErrMsg;
        cs.check(r.rec.eventLog.jobChunkLog);
    }
}

TEST(ForceChunkStageForwardRecords, ACompressedSlotListReadsBackAsWritten) {
    /* With runs on, a slot list is written, read back and written again:
     * both lines are the same and the list read holds every slot.  Empty
     * names have no run form the reader takes back. */
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    // Two execution hosts, while the rows below have three to five slots. The counts never match,
    // so the shortcut cannot replace the list under test.
    char x[] = "x", p[] = "p";
    char *xp[] = {x, p};
    struct {
        std::vector<const char *> slots;
        // The leading number counts written entries, not slots: a, a, "", "", b is five slots but
        // four entries, since "2*a" is one entry and the empty names stay single.
        std::string written;
        // Kept apart from slots because compression can reorder. Equal names are gathered even
        // when they are not neighbours, so "", a, "", a, "" comes back as three empty names
        // followed by a, a.
        std::vector<std::string> readBack;
    } cases[] = {
        {{"b", "", "", ""}, "4 \"b\" \"\" \"\" \"\"", {"b", "", "", ""}},
        {{"", "", "", "b"}, "4 \"\" \"\" \"\" \"b\"", {"", "", "", "b"}},
        {{"b", "", "", "c"}, "4 \"b\" \"\" \"\" \"c\"", {"b", "", "", "c"}},
        {{"", "", "q"}, "3 \"\" \"\" \"q\"", {"", "", "q"}},
        {{"a", "a", "", "", "b"}, "4 \"2*a\" \"\" \"\" \"b\"", {"a", "a", "", "", "b"}},
        {{"", "a", "", "a", ""}, "4 \"\" \"\" \"\" \"2*a\"", {"", "", "", "a", "a"}},
        {{"a", "a", ""}, "2 \"2*a\" \"\"", {"a", "a", ""}},
        {{"a", "a", "a"}, "1 \"3*a\"", {"a", "a", "a"}},
    };
    const std::string head = "\"JOB_CHUNK\" \"10.108\" 1700000000 1 12 2 \"x\" \"p\" 3 ";
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.written);
        struct logRec rec = record(EVENT_JOB_CHUNK);
        int64_t ids[] = {12};
        // The record borrows everything from the test: ids and xp from the stack, the slot names
        // from the table row. The cast is needed because the field is not const.
        rec.eventLog.jobChunkLog = {
            1, ids, 2, xp, 3, (int)cs.slots.size(), const_cast<char **>(cs.slots.data())};
        int rc;
        std::string first = put(&rec, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(first, head + cs.written + "\n");
        Read back(first);
        ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
        const struct jobChunkLog &r = back.rec.eventLog.jobChunkLog;
        std::vector<std::string> got;
        // Building a std::string from a null pointer is undefined, so a missing slot becomes a
        // visible mismatch instead of a crash.
        for (int i = 0; i < r.numAllocSlots; i++)
            got.push_back(r.allocSlots[i] ? r.allocSlots[i] : "(null)");
        EXPECT_EQ(got, cs.readBack);
        // Holds for the reordered row as well: the second write starts from the gathered list and
        // has nothing left to move.
        EXPECT_EQ(put(&back.rec, &rc), first);
    }

    /* The line as it stood in a file: kept whole by a write of what was
     * read. */
    std::string line = "\"JOB_CHUNK\" \"10.108\" 5 1 12 2 \"x\" \"p\" 3 4 \"b\" \"\" \"\" \"\"";
    Read r(line);
    ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
    int rc;
    EXPECT_EQ(put(&r.rec, &rc), line + "\n");
    EXPECT_EQ(rc, 0);
}

// The common fields are followed by a part that depends on the state. State 1 has just the stage
// job id, a number and the exit status; state 2 puts hosts, user, sizes and commands before those
// three; state 3 puts a file count and the files after them.
TEST(ForceChunkStageForwardRecords, ADataStageChangesShapeByState) {
    char user[] = "alice", in[] = "cp in", out[] = "cp out", h[] = "h1", n[] = "/d/f", hash[] = "abc";
    char none[] = "";
    struct stinfile files[] = {{1, h, n, hash, 4096, 1700000000}};
    /* the shortest entry a line can hold, as the last of the line */
    struct stinfile bare[] = {{1, none, none, none, 0, 0}};
    struct {
        const char *what;
        std::function<void(struct jobDataStageLog *)> fill;
        std::string line;
        std::function<void(const struct jobDataStageLog &)> check;
    } cases[] = {
        {"state 1", [](struct jobDataStageLog *l) { l->state = 1, l->stageJobId = 77, l->exitStatus = 2; },
         "\"JOB_DATA_STAGE\" \"10.108\" 1700000000 12 3 5 0 1 77 0 2\n",
         [](const struct jobDataStageLog &l) {
             EXPECT_EQ(l.stageJobId, 77);
             // The state 1 line has no text fields, so the pointer stays null rather than becoming
             // an empty string.
             EXPECT_EQ(l.userName, nullptr);
             EXPECT_EQ(l.nStinFile, 0);
         }},
        {"state 2",
         [&](struct jobDataStageLog *l) {
             l->state = 2, l->nHosts = 2, l->hosts = ab, l->userName = user, l->minSize = 10;
             l->size = 5000000000L, l->stageInCmd = in, l->stageOutCmd = out, l->stageJobId = 77;
         },
         "\"JOB_DATA_STAGE\" \"10.108\" 1700000000 12 3 5 0 2 2 \"a\" \"b\" \"alice\" 10 5000000000 \"cp in\""
         " \"cp out\" 77 0 0\n",
         [](const struct jobDataStageLog &l) {
             ASSERT_EQ(l.nHosts, 2);
             // 5000000000 is above 4294967296, so it survives only if both writer and reader keep
             // the size in 64 bits.
             EXPECT_EQ(l.size, 5000000000L);
             EXPECT_STREQ(l.stageOutCmd, "cp out");
         }},
        {"state 3", [&](struct jobDataStageLog *l) { l->state = 3, l->nStinFile = 1, l->stinFile = files; },
         "\"JOB_DATA_STAGE\" \"10.108\" 1700000000 12 3 5 0 3 0 0 0 1 1 \"h1\" \"/d/f\" \"abc\" 4096 "
         "1700000000\n",
         [](const struct jobDataStageLog &l) {
             ASSERT_EQ(l.nStinFile, 1);
             EXPECT_STREQ(l.stinFile[0].hash, "abc");
             EXPECT_EQ(l.stinFile[0].size, 4096u);
             EXPECT_EQ(l.stinFile[0].modifyTime, 1700000000);
         }},
        {"state 3, the shortest file",
         [&](struct jobDataStageLog *l) { l->state = 3, l->nStinFile = 1, l->stinFile = bare; },
         "\"JOB_DATA_STAGE\" \"10.108\" 1700000000 12 3 5 0 3 0 0 0 1 1 \"\" \"\" \"\" 0 0\n",
         [](const struct jobDataStageLog &l) {
             ASSERT_EQ(l.nStinFile, 1);
             EXPECT_STREQ(l.stinFile[0].name, "");
             EXPECT_EQ(l.stinFile[0].size, 0u);
         }},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.what);
        struct logRec rec = record(EVENT_JOB_DATA_STAGE);
        // Set here for every row, so that a fill function holds only what its state adds. These
        // are the 12 3 5 that open each expected line.
        rec.eventLog.jobDataStageLog.jobId = 12, rec.eventLog.jobDataStageLog.idx = 3;
        rec.eventLog.jobDataStageLog.id = 5;
        cs.fill(&rec.eventLog.jobDataStageLog);
        int rc;
        std::string line = put(&rec, &rc);
        ASSERT_EQ(rc, 0) << tvqerrno;
        EXPECT_EQ(line, cs.line);
        Read back(line);
        ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
        cs.check(back.rec.eventLog.jobDataStageLog);
    }

    Read noCount("\"JOB_DATA_STAGE\" \"10.108\" 1 12 3 5 0 3 77 0 0");
    EXPECT_EQ(noCount.rc, 0) << "a missing file count is no files";
    EXPECT_EQ(noCount.rec.eventLog.jobDataStageLog.nStinFile, 0);

    // Two files are announced and the second has y as its size. Size and time are scanned as a
    // pair, so the message names both, and the count drops from 2 to 1 to cover just the complete
    // entry.
    Read broken("\"JOB_DATA_STAGE\" \"10.108\" 1 12 3 5 0 3 77 0 0 2 1 \"h\" \"n\" \"x\" 1 2 1 \"h\" \"n\" "
                "\"x\" y 2");
    EXPECT_EQ(broken.rc, -1);
    EXPECT_NE(strstr(tvqEventErrMsg, "stinFile[1].size stinFile[1].modifyTime"), nullptr) << tvqEventErrMsg;
    EXPECT_EQ(broken.rec.eventLog.jobDataStageLog.nStinFile, 1) << "the failed entry is given up";

    struct logRec missing = record(EVENT_JOB_DATA_STAGE);
    // No user name or commands are set. Unlike the null effectiveResReq of a forward, which is
    // written as "", these nulls make the write fail.
    missing.eventLog.jobDataStageLog.state = 2;
    int rc;
    put(&missing, &rc);
    EXPECT_EQ(rc, -1) << "a state 2 record needs its texts";
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
}

// Later versions append fields after the host list: idx and jobRmtAttr are there at 5.0, the
// source cluster, both job ids and effectiveResReq at 9.1. Missing texts read as empty strings and
// missing numbers as 0.
TEST(ForceChunkStageForwardRecords, ForwardsOfOlderVersionsAndOddCounts) {
    struct {
        const char *line;
        std::function<void(const struct jobForwardLog &)> check;
    } cases[] = {
        {"\"JOB_FORWARD\" \"3.0\" 1 12 1 \"east\" \"a\"",
         [](const struct jobForwardLog &l) {
             EXPECT_EQ(l.idx, 0) << "idx comes after 3.0";
             EXPECT_STREQ(l.srcCluster, "");
             EXPECT_STREQ(l.effectiveResReq, "");
         }},
        {"\"JOB_FORWARD\" \"5.0\" 1 12 1 \"east\" \"a\" 3 6",
         [](const struct jobForwardLog &l) {
             EXPECT_EQ(l.idx, 3);
             EXPECT_EQ(l.jobRmtAttr, 6);
         }},
        {"\"JOB_FORWARD\" \"9.0\" 1 12 0 \"east\" 3 6",
         [](const struct jobForwardLog &l) {
             ASSERT_NE(l.srcCluster, nullptr);
             EXPECT_STREQ(l.srcCluster, "");
             EXPECT_EQ(l.numReserHosts, 0);
         }},
        {"\"JOB_FORWARD\" \"9.1\" 1 12 -2 \"east\" 3 6 \"w\" 1 2 \"r\"",
         [](const struct jobForwardLog &l) {
             // The line says -2 hosts. The reader takes a negative count as none and goes straight
             // on with idx 3, so the later fields still line up.
             EXPECT_EQ(l.numReserHosts, 0);
             EXPECT_EQ(l.reserHosts, nullptr);
             EXPECT_STREQ(l.effectiveResReq, "r");
             EXPECT_EQ(l.ineligiblePendingTime, 0);
         }},
    };
    for (auto &cs : cases) {
        SCOPED_TRACE(cs.line);
        Read r(cs.line);
        ASSERT_EQ(r.rc, 0) << tvqEventErrMsg;
        cs.check(r.rec.eventLog.jobForwardLog);
    }

    Read bad("\"JOB_FORWARD\" \"10.108\" 1 12 0 \"east\" 3 6 \"w\" x");
    EXPECT_EQ(bad.rc, -1);
    // The 1 after the colon is the position within the scanned group: x stands where srcJobId, the
    // first value of its group, is expected.
    EXPECT_NE(strstr(tvqEventErrMsg, ":1] srcJobId"), nullptr) << tvqEventErrMsg;

    /* The option mask compresses the list; the count written is that of
     * the entries, and the reader expands them again. */
    struct logRec rec = record(EVENT_JOB_FORWARD);
    rec.eventLog.jobForwardLog = {12, east, 3, abb, 0, 0, west, 0, 0, res, 0};
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    int rc;
    std::string line = put(&rec, &rc);
    // The setting outlasts this call, so it is cleared before the first assertion that could leave
    // the test early.
    setTavHpcExtension(0);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(line, "\"JOB_FORWARD\" \"10.108\" 1700000000 12 2 \"east\" \"a\" \"2*b\" 0 0 \"west\" 0 0"
                    " \"select[x]\" 0\n");
    // Read with the option already off: expanding "2*b" into two hosts does not depend on the
    // setting, and the two entries give three hosts again.
    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    ASSERT_EQ(back.rec.eventLog.jobForwardLog.numReserHosts, 3);
    EXPECT_STREQ(back.rec.eventLog.jobForwardLog.reserHosts[2], "b");

    // Only effectiveResReq may be null in a forward that is written; a null source cluster is
    // refused.
    rec.eventLog.jobForwardLog.srcCluster = nullptr;
    put(&rec, &rc);
    EXPECT_EQ(rc, -1) << "srcCluster must be there";
}

} // namespace
