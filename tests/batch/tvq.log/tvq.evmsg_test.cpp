/* The message and occupation records: golden lines read back, the
 * notification level of external messages, the occupation request queue
 * and the writer's count check. */
#include "batch/tvq.log/tvq.evmsg.h"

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

// These arrays are writable because the record fields that borrow them are plain char pointers,
// which a string literal does not convert to in C++. The quotes inside msg are there on purpose:
// the golden lines show each of them doubled, so say "hi" goes out as "say ""hi""".
char src[] = "alice@h1", dest[] = "job", msg[] = "say \"hi\"", desc[] = "progress", file[] = "/tmp/data";

/* A heap request for a queue that owns it. */
struct occupyReq *request(int64_t jobId, int64_t execJid, const char *cluster,
                          std::vector<const char *> hosts) {
    // The request comes from calloc and strdup, not new, because it ends up in occupyReqDestroy,
    // either through a queue or by a direct call. Zeroed memory also means that a request without
    // hosts keeps a null occupyHosts with a count of 0.
    auto *r = static_cast<struct occupyReq *>(calloc(1, sizeof(struct occupyReq)));
    r->jobId = jobId;
    r->execJid = execJid;
    r->execCluster = strdup(cluster);
    r->numOccupyHosts = (int)hosts.size();
    if (!hosts.empty()) r->occupyHosts = static_cast<char **>(calloc(hosts.size(), sizeof(char *)));
    for (size_t i = 0; i < hosts.size(); i++)
        r->occupyHosts[i] = strdup(hosts[i]);
    return r;
}

// Appends in the order of the vector, so the first request given is entry 0 of the queue and the
// first on the written line. The queue is set up with occupyReqDestroy, so the requests belong to
// it from here on, and the callers release everything through freeLogRec on the record.
tqQueue *queueOf(std::vector<struct occupyReq *> reqs) {
    tqQueue *q = nullptr;
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and does not compile
    // in a function that returns a pointer.
    EXPECT_EQ(tqQueueInit_(&q, occupyReqCompare, occupyReqDestroy), 0);
    for (struct occupyReq *r : reqs)
        EXPECT_EQ(tqQueueDataAppend_(r, q), 0);
    return q;
}

TEST(JobMessageRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    // Each row holds a name, the event type, a filler for the record, the expected line and the
    // checks on the record read back. No filler sets the version 10.108 or the time 1700000000, so
    // these come from the fixture.
    evtest::expectGolden(
        {
            {"message", EVENT_JOB_MSG,
             [](union eventLog *m) { m->jobMsgLog = {1001, 12, 4, 1, src, dest, msg, 3}; },
             "\"JOB_MSG\" \"10.108\" 1700000000 1001 12 4 1 \"alice@h1\" \"job\" \"say \"\"hi\"\"\" 3\n",
             [](const union eventLog &m) {
                 // The two message records put userId before jobId on the line (1001 12), while
                 // the external message and vacated records start with jobId.
                 EXPECT_EQ(m.jobMsgLog.userId, 1001);
                 EXPECT_EQ(m.jobMsgLog.msgId, 4);
                 EXPECT_STREQ(m.jobMsgLog.msg, "say \"hi\"");
                 EXPECT_EQ(m.jobMsgLog.idx, 3);
             }},
            {"acknowledgement", EVENT_JOB_MSG_ACK,
             [](union eventLog *m) { m->jobMsgAckLog = {1001, 12, 4, 2, src, dest, msg, 0}; },
             "\"JOB_MSG_ACK\" \"10.108\" 1700000000 1001 12 4 2 \"alice@h1\" \"job\" \"say \"\"hi\"\"\" 0\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.jobMsgAckLog.type, 2);
                 EXPECT_STREQ(m.jobMsgAckLog.dest, "job");
             }},
            {"external message without a notification level", EVENT_JOB_EXT_MSG,
             [](union eventLog *m) {
                 struct jobExternalMsgLog &l = m->jobExternalMsgLog;
                 // The data size is above the 32-bit range on purpose: cut to 32 bits, 5000000000
                 // would come back as 705032704. Options is 1, without the bit 0x4 that announces
                 // a notification level, so the 9 set below must not appear and the line ends in 1
                 // 7.
                 l.jobId = 12, l.idx = 3, l.msgIdx = 1, l.desc = desc, l.userId = 1001,
                 l.dataSize = 5000000000L;
                 l.postTime = 1700000100, l.dataStatus = 2, l.options = 1, l.nextStatusNo = 7,
                 l.notify_level = 9;
                 // userName is an array inside the record and has to be copied into, whereas desc
                 // is a pointer that only borrows its text.
                 strcpy(l.userName, "alice");
             },
             "\"JOB_EXT_MSG\" \"10.108\" 1700000000 12 3 1 1001 5000000000 1700000100 2 \"progress\" "
             "\"alice\" 1 "
             "7\n",
             [](const union eventLog &m) {
                 const struct jobExternalMsgLog &l = m.jobExternalMsgLog;
                 EXPECT_EQ(l.dataSize, 5000000000L);
                 EXPECT_EQ(l.postTime, 1700000100);
                 EXPECT_STREQ(l.desc, "progress");
                 EXPECT_STREQ(l.userName, "alice");
                 EXPECT_EQ(l.options, 1);
                 EXPECT_EQ(l.nextStatusNo, 7);
                 // Not the 9 that was set: without the bit the level is not on the line, and the
                 // reader leaves -1 to say there is none.
                 EXPECT_EQ(l.notify_level, -1);
             }},
            {"attached data", EVENT_JOB_ATTA_DATA,
             [](union eventLog *m) { m->jobAttaDataLog = {12, 3, 1, 4096, 1, file}; },
             "\"JOB_ATTA_DATA\" \"10.108\" 1700000000 12 3 1 4096 1 \"/tmp/data\"\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.jobAttaDataLog.dataSize, 4096);
                 EXPECT_STREQ(m.jobAttaDataLog.fileName, "/tmp/data");
             }},
            {"vacated", EVENT_JOB_VACATED,
             [](union eventLog *m) {
                 // The struct starts with userId, then jobId, but the line has jobId first, so
                 // {1001, 12, 3} is written as 12 1001 3. The name array starts empty here and is
                 // filled by the copy below.
                 m->jobVacatedLog = {1001, 12, 3, {}};
                 strcpy(m->jobVacatedLog.userName, "alice");
             },
             "\"JOB_VACATED\" \"10.108\" 1700000000 12 1001 3 \"alice\"\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.jobVacatedLog.userId, 1001);
                 EXPECT_STREQ(m.jobVacatedLog.userName, "alice");
             }},
        },
        evtest::Copied::Deep);
}

TEST(JobMessageRecords, TheNotificationLevelIsWrittenOnceAndClearedInTheMember) {
    struct logRec rec = record(EVENT_JOB_EXT_MSG);
    struct jobExternalMsgLog &l = rec.eventLog.jobExternalMsgLog;
    // Options 0x5 is the level bit 0x4 plus an ordinary bit 0x1. The line carries the full 5 and,
    // after nextStatusNo 7, the level 2.
    l.jobId = 12, l.desc = desc, l.options = 0x5, l.nextStatusNo = 7, l.notify_level = 2;
    strcpy(l.userName, "alice");
    int rc;
    std::string first = put(&rec, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(first, "\"JOB_EXT_MSG\" \"10.108\" 1700000000 12 0 0 0 0 0 0 \"progress\" \"alice\" 5 7 2\n");
    // The writer changes the caller's record: it takes 0x4 off after writing, so 5 becomes 1. A
    // second write of the same record therefore has options 1 and no level, although notify_level
    // still holds 2.
    EXPECT_EQ(l.options, 1);
    std::string second = put(&rec, &rc);
    EXPECT_EQ(second, "\"JOB_EXT_MSG\" \"10.108\" 1700000000 12 0 0 0 0 0 0 \"progress\" \"alice\" 1 7\n");

    Read back(first);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    // Reading takes the bit off as well, so a record read back says only through notify_level that
    // it has a level.
    EXPECT_EQ(back.rec.eventLog.jobExternalMsgLog.options, 1);
    EXPECT_EQ(back.rec.eventLog.jobExternalMsgLog.notify_level, 2);
}

TEST(JobMessageRecords, OlderExternalMessagesAndVacatedRecords) {
    // Needed by the lines too old to carry a user name: the reader then looks the name up by user
    // id. Here 1001 resolves to u1001, and 666 is the id whose lookup fails with TVQE_TQ_CALL.
    evtest::FakeUsers users;
    struct {
        const char *line;
        int rc;
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"JOB_EXT_MSG\" \"9.1\" 1 12 3 1 1001 10 5 2 \"d\" \"bob\" 4 2", 0,
         [](const union eventLog &m) {
             EXPECT_EQ(m.jobExternalMsgLog.options, 0) << "the bit is taken off";
             // A 9.1 line has no nextStatusNo, so in the tail 4 2 the 4 is the options and the 2
             // is already the level.
             EXPECT_EQ(m.jobExternalMsgLog.nextStatusNo, -1);
             EXPECT_EQ(m.jobExternalMsgLog.notify_level, 2);
         }},
        {"\"JOB_EXT_MSG\" \"4.0\" 1 12 3 1 1001 10 5 2 \"d\"", 0,
         [](const union eventLog &m) {
             EXPECT_STREQ(m.jobExternalMsgLog.userName, "u1001");
             EXPECT_EQ(m.jobExternalMsgLog.options, 0);
             EXPECT_EQ(m.jobExternalMsgLog.notify_level, -1);
         }},
        {"\"JOB_EXT_MSG\" \"4.0\" 1 12 3 1 666 10 5 2 \"d\"", -1,
         [](const union eventLog &) { EXPECT_EQ(tvqerrno, TVQE_TQ_CALL); }},
        {"\"JOB_EXT_MSG\" \"10.108\" 1 12 3 1 1001 10 5 2 \"d\" \"bob\" 4 2", -1,
         [](const union eventLog &) {
             // The same tail 4 2 under 10.108 reads as options 4 and nextStatusNo 2. The level
             // that bit 0x4 promises is then missing, which makes the line malformed.
             EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
             EXPECT_NE(strstr(tvqEventErrMsg, "notify_level"), nullptr) << tvqEventErrMsg;
         }},
        {"\"JOB_VACATED\" \"3.0\" 1 12 1001", 0,
         [](const union eventLog &m) {
             EXPECT_EQ(m.jobVacatedLog.idx, 0);
             EXPECT_STREQ(m.jobVacatedLog.userName, "u1001");
         }},
        {"\"JOB_MSG\" \"3.0\" 1 1001 12 4 1 \"a\" \"b\" \"c\"", 0,
         [](const union eventLog &m) { EXPECT_EQ(m.jobMsgLog.idx, 0); }},
        {"\"JOB_ATTA_DATA\" \"10.108\" 1 12 3 1 40", -1,
         [](const union eventLog &) {
             // Only four of the five leading numbers are present. They are read as one group, so
             // the message names the whole group and not just dataStatus.
             EXPECT_NE(strstr(tvqEventErrMsg, "First 5 fields: jobId idx msgIdx dataSize dataStatus"),
                       nullptr);
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        // A wrong result ends the whole test, so the check never looks at a record from a read
        // that went differently, and the cases after it do not run.
        ASSERT_EQ(r.rc, c.rc) << tvqerrno << " " << tvqEventErrMsg;
        c.check(r.rec.eventLog);
    }
}

TEST(JobOccupationRecords, RequestsGoOutInQueueOrderAndReadBackIntoAQueue) {
    struct logRec rec = record(EVENT_JOB_OCCUPY_REQ);
    struct jobOccupyReqLog &l = rec.eventLog.jobOccupyReqLog;
    // The count and the queue are set separately and have to agree, because the writer goes by the
    // count. The next test shows what happens when they differ.
    l.jobId = 12, l.userId = 1001, l.numOccupyRequests = 2, l.idx = 3;
    strcpy(l.userName, "alice");
    // The first execJid is 2 to the power 33 plus 1, which would shrink to 1 if any step kept only
    // 32 bits. The second request has no hosts, to cover an empty host list in the middle of the
    // line.
    l.occupyReqList = queueOf({request(12, 8589934593LL, "east", {"h1", "h2"}), request(12, 5, "west", {})});
    int rc;
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0) << tvqerrno;
    // Each request goes out as cluster, execJid, host count and hosts, without quotes: east
    // 8589934593 2 h1 h2, then west 5 0. The record's own idx and user name follow only after the
    // whole list.
    EXPECT_EQ(
        line,
        "\"JOB_OCCUPY_REQ\" \"10.108\" 1700000000 12 1001 2 east 8589934593 2 h1 h2 west 5 0 3 \"alice\"\n");
    freeLogRec(&rec);

    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    const struct jobOccupyReqLog &r = back.rec.eventLog.jobOccupyReqLog;
    EXPECT_EQ(r.idx, 3);
    EXPECT_STREQ(r.userName, "alice");
    auto *first = static_cast<struct occupyReq *>(tqQueueDataGet_(0, r.occupyReqList));
    auto *second = static_cast<struct occupyReq *>(tqQueueDataGet_(1, r.occupyReqList));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tqQueueDataGet_(2, r.occupyReqList), nullptr);
    // The requests on the line carry no job id of their own; the reader fills it in from the
    // record's leading 12.
    EXPECT_EQ(first->jobId, 12);
    EXPECT_EQ(first->execJid, 8589934593LL);
    ASSERT_EQ(first->numOccupyHosts, 2);
    EXPECT_STREQ(first->occupyHosts[1], "h2");
    EXPECT_STREQ(second->execCluster, "west");
    EXPECT_EQ(second->numOccupyHosts, 0);

    /* The queue's own search finds a request by either key. */
    int64_t jid = 5;
    // The first argument picks the key and with it the type behind the pointer: 0 takes an int64_t
    // to match against execJid, 1 takes a cluster name. So 5 finds the west request and "east" the
    // other one.
    tqQueueEntry *e = tqQueueSearch_(0, &jid, r.occupyReqList);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, second);
    char east[] = "east";
    e = tqQueueSearch_(1, east, r.occupyReqList);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->data, first);

    struct logRec copy;
    // A logRec on the stack starts with indeterminate contents. Zeroing it first makes sure that
    // freeLogRec below meets no stray pointer in a field the copy did not set.
    memset(&copy, 0, sizeof copy);
    ASSERT_EQ(cpEventRecord(&copy, &back.rec), 0);
    auto *copied =
        static_cast<struct occupyReq *>(tqQueueDataGet_(0, copy.eventLog.jobOccupyReqLog.occupyReqList));
    ASSERT_NE(copied, nullptr);
    // A different address shows that the copy has requests of its own and does not share those of
    // the source queue.
    EXPECT_NE(copied, first);
    EXPECT_STREQ(copied->occupyHosts[0], "h1");
    freeLogRec(&copy);
}

TEST(JobOccupationRecords, AQueueShorterThanItsCountIsWrittenAndRefused) {
    struct logRec rec = record(EVENT_JOB_OCCUPY_REQ);
    struct jobOccupyReqLog &l = rec.eventLog.jobOccupyReqLog;
    l.jobId = 12, l.numOccupyRequests = 2;
    l.occupyReqList = queueOf({request(12, 5, "east", {"h1"})});
    int rc;
    std::string line = put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, 50);
    // The writer finds the shortage only when it reaches the second request, so the text up to h1
    // is already out. What remains is a partial line without idx, user name or line end.
    EXPECT_EQ(line, "\"JOB_OCCUPY_REQ\" \"10.108\" 1700000000 12 0 2 east 5 1 h1");
    freeLogRec(&rec);

    /* A name with a blank would split on the line. */
    l.numOccupyRequests = 1;
    // l still refers to the member inside rec, so the same record is used again, with a fresh
    // queue in place of the one just released.
    l.occupyReqList = queueOf({request(12, 5, "two words", {})});
    put(&rec, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    freeLogRec(&rec);
}

TEST(JobOccupationRecords, AReaderThatFailsKeepsTheRequestsItRead) {
    Read r("\"JOB_OCCUPY_REQ\" \"10.108\" 1 12 1001 2 east 7 1 h1 west x");
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    EXPECT_NE(strstr(tvqEventErrMsg, "execCluster execJid numOccupyHosts"), nullptr) << tvqEventErrMsg;
    // The second request breaks off at x, where execJid should be a number. The first was complete
    // and already in the queue, so the record stays readable after the failure and holds exactly
    // that one request.
    const struct jobOccupyReqLog &l = r.rec.eventLog.jobOccupyReqLog;
    auto *first = static_cast<struct occupyReq *>(tqQueueDataGet_(0, l.occupyReqList));
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->occupyHosts[0], "h1");
    EXPECT_EQ(tqQueueDataGet_(1, l.occupyReqList), nullptr);
}

TEST(JobOccupationRecords, TheCompareFunctionByMode) {
    struct occupyReq *r = request(12, 99, "east", {});
    // Mode 0 compares execJid and mode 1 the cluster name, each giving 0 for a match. Any doubt
    // counts as no match: mode 2 gives 1 even though 99 is the right id, and so does a null
    // request.
    int64_t same = 99, other = 98;
    char east[] = "east", west[] = "west";
    EXPECT_EQ(occupyReqCompare(&same, r, 0), 0);
    EXPECT_EQ(occupyReqCompare(&other, r, 0), 1);
    EXPECT_EQ(occupyReqCompare(east, r, 1), 0);
    EXPECT_NE(occupyReqCompare(west, r, 1), 0);
    EXPECT_EQ(occupyReqCompare(&same, r, 2), 1);
    EXPECT_EQ(occupyReqCompare(&same, nullptr, 0), 1);
    // This request never entered a queue, so the test has to destroy it itself.
    occupyReqDestroy(r);
}

} // namespace
