/* The provisioning records: golden lines, the live-migration host with
 * and without an embedded job start, the exported entry points, and the
 * statuses of provisioned hosts. */
#include "batch/tvq.log/tvq.evprov.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evfixture.h"

namespace {

using evtest::put;
using evtest::Read;
using evtest::record;

// File-level arrays that the records only borrow, so a record filled by hand from them must not be
// handed to a function that frees its fields. ab serves as the host list, and a count of 1 uses
// just its first entry, "a".
char req[] = "prov-1", live[] = "h9", a[] = "a", b[] = "b", empty[] = "";
char *ab[] = {a, b};

/* The smallest job start the start writer takes: one host, empty texts. */
void fillStart(struct jobStartLog *s) {
    s->jobId = 12;
    s->jobPid = 4001;
    s->numExHosts = 1;
    s->execHosts = ab;
    s->queuePreCmd = s->queuePostCmd = s->userGroup = s->srcCluster = s->dstCluster = empty;
    s->hostFactor = 1.0f;
}

TEST(ProvisioningRecords, WriteTheirGoldenLineAndReadBackTheSame) {
    evtest::expectGolden(
        {
            {"start with a live-migration host", EVENT_JOB_PROVISION_START,
             [](union eventLog *m) {
                 m->jobProvisionStartLog.jobId = 12, m->jobProvisionStartLog.idx = 3;
                 m->jobProvisionStartLog.provision_reqid = req;
                 // The flags are printed in decimal, so 0x81 becomes 129. Bit 0x80 announces the
                 // live-migration host, which is the last field of the line; the extra bit 0x1 has
                 // to survive next to it.
                 m->jobProvisionStartLog.provisionFlags = 0x81,
                 m->jobProvisionStartLog.liveMigrateHost = live;
             },
             "\"JOB_PROVISION_START\" \"10.108\" 1700000000 12 3 \"prov-1\" 129 0 \"h9\"\n",
             [](const union eventLog &m) {
                 EXPECT_STREQ(m.jobProvisionStartLog.provision_reqid, "prov-1");
                 EXPECT_STREQ(m.jobProvisionStartLog.liveMigrateHost, "h9");
             }},
            {"end with both host lists empty", EVENT_JOB_PROVISION_END,
             [](union eventLog *m) {
                 // Everything not set here stays zero, which gives idx 0, flags 0 and two host
                 // counts of 0 around the state 5.
                 m->jobProvisionEndLog.jobId = 12, m->jobProvisionEndLog.provision_reqid = req;
                 m->jobProvisionEndLog.state = 5;
             },
             "\"JOB_PROVISION_END\" \"10.108\" 1700000000 12 0 \"prov-1\" 0 5 0 0\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.jobProvisionEndLog.state, 5);
                 // A count of 0 leaves the list pointer null, not an empty array, so callers must
                 // go by the count before they touch the list. The live host is null too, as bit
                 // 0x80 is not set.
                 EXPECT_EQ(m.jobProvisionEndLog.execHosts, nullptr);
                 EXPECT_EQ(m.jobProvisionEndLog.hosts, nullptr);
                 EXPECT_EQ(m.jobProvisionEndLog.liveMigrateHost, nullptr);
             }},
            {"end with hosts and a live-migration host", EVENT_JOB_PROVISION_END,
             [](union eventLog *m) { m->jobProvisionEndLog = {12, 3, req, 0x80, 1, 2, ab, 1, ab, live}; },
             "\"JOB_PROVISION_END\" \"10.108\" 1700000000 12 3 \"prov-1\" 128 1 2 \"a\" \"b\" 1 \"a\" "
             "\"h9\"\n",
             [](const union eventLog &m) {
                 // The count is asserted before the list is indexed. Inside a lambda a failed
                 // ASSERT leaves only the lambda, not the test.
                 ASSERT_EQ(m.jobProvisionEndLog.numExecHosts, 2);
                 EXPECT_STREQ(m.jobProvisionEndLog.execHosts[1], "b");
                 EXPECT_STREQ(m.jobProvisionEndLog.liveMigrateHost, "h9");
             }},
            {"host states, none", EVENT_JOB_PROV_HOST,
             [](union eventLog *m) {
                 // The two zeros that end this line are the host count and the marker for an
                 // embedded job start.
                 m->jobProvHostLog.jobId = 12, m->jobProvHostLog.idx = 3, m->jobProvHostLog.status = 1;
             },
             "\"JOB_PROV_HOST\" \"10.108\" 1700000000 12 3 1 0 0\n",
             [](const union eventLog &m) {
                 EXPECT_EQ(m.jobProvHostLog.numHost, 0);
                 EXPECT_EQ(m.jobProvHostLog.hosts, nullptr);
             }},
            {"host states of two hosts", EVENT_JOB_PROV_HOST,
             [](union eventLog *m) {
                 // Static because the record keeps the pointer after this filler has returned, and
                 // the writer reads it only then. On the line all names come first and then all
                 // statuses: "a" "b" 5 6, not in pairs.
                 static int statuses[] = {5, 6};
                 m->jobProvHostLog.jobId = 12, m->jobProvHostLog.status = 1;
                 m->jobProvHostLog.numHost = 2, m->jobProvHostLog.hosts = ab,
                 m->jobProvHostLog.hostStatusList = statuses;
             },
             "\"JOB_PROV_HOST\" \"10.108\" 1700000000 12 0 1 2 \"a\" \"b\" 5 6 0\n",
             [](const union eventLog &m) {
                 ASSERT_EQ(m.jobProvHostLog.numHost, 2);
                 EXPECT_STREQ(m.jobProvHostLog.hosts[0], "a");
                 EXPECT_EQ(m.jobProvHostLog.hostStatusList[1], 6);
             }},
        },
        evtest::Copied::HeaderOnly);
}

TEST(ProvisioningRecords, AnEmbeddedJobStartKeepsTheLiveHostBehindIt) {
    struct logRec rec = record(EVENT_JOB_PROVISION_START);
    struct jobProvisionStartLog &l = rec.eventLog.jobProvisionStartLog;
    l.jobId = 12, l.provision_reqid = req, l.provisionFlags = 0x80, l.hasJobStartLog = 1,
    l.liveMigrateHost = live;
    fillStart(&l.jobStart);
    // The slot is deliberately "b" while the only execution host is "a". One slot for one host is
    // written as a bare 0, and the reader then fills the slots from the execution hosts, so "a"
    // comes back. A written slot would show up as "b" in the line.
    l.jobStart.numAllocSlots = 1, l.jobStart.allocSlots = &ab[1];
    int rc;
    std::string line = put(&rec, &rc);
    ASSERT_EQ(rc, 0) << tvqerrno;
    // The six characters are blank, quote, h, 9, quote and line end. Without this check a shorter
    // line would make the subtraction below wrap around.
    ASSERT_GE(line.size(), 6u);
    EXPECT_EQ(line.substr(line.size() - 6), " \"h9\"\n");
    EXPECT_EQ(line.find("\"b\""), std::string::npos) << "one slot for one host goes out as 0: " << line;
    Read back(line);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    const struct jobProvisionStartLog &r = back.rec.eventLog.jobProvisionStartLog;
    EXPECT_STREQ(r.liveMigrateHost, "h9");
    EXPECT_EQ(r.jobStart.jobPid, 4001);
    ASSERT_EQ(r.jobStart.numExHosts, 1);
    EXPECT_STREQ(r.jobStart.execHosts[0], "a");
    ASSERT_EQ(r.jobStart.numAllocSlots, 1);
    EXPECT_STREQ(r.jobStart.allocSlots[0], "a");

    /* Any marker but 0 carries the body, written as read. */
    for (int marker : {1, 2}) {
        SCOPED_TRACE(marker);
        // A fresh record for each marker, with no hosts, so the marker and the body follow
        // directly on the host count.
        struct logRec host = record(EVENT_JOB_PROV_HOST);
        host.eventLog.jobProvHostLog.hasJobStartLog = marker;
        fillStart(&host.eventLog.jobProvHostLog.jobStart);
        line = put(&host, &rc);
        ASSERT_EQ(rc, 0) << tvqerrno;
        Read hostBack(line);
        ASSERT_EQ(hostBack.rc, 0) << tvqEventErrMsg;
        EXPECT_EQ(hostBack.rec.eventLog.jobProvHostLog.hasJobStartLog, marker);
        EXPECT_EQ(hostBack.rec.eventLog.jobProvHostLog.jobStart.jobPid, 4001);
    }
}

TEST(ProvisioningRecords, TheLiveHostByVersionAndFlag) {
    struct {
        const char *line;
        int rc;
        // The start record has the live host from 9.1 on: at 9.0 the flag 128 without a host is
        // accepted and leaves null. The end record asks for it even at 8.0, so there the missing
        // host is an error.
        std::function<void(const union eventLog &)> check;
    } cases[] = {
        {"\"JOB_PROVISION_START\" \"9.1\" 1 12 3 \"r\" 128 0 \"h9\"", 0,
         [](const union eventLog &m) { EXPECT_STREQ(m.jobProvisionStartLog.liveMigrateHost, "h9"); }},
        {"\"JOB_PROVISION_START\" \"9.0\" 1 12 3 \"r\" 128 0", 0,
         [](const union eventLog &m) { EXPECT_EQ(m.jobProvisionStartLog.liveMigrateHost, nullptr); }},
        {"\"JOB_PROVISION_END\" \"8.0\" 1 12 3 \"r\" 128 1 0 0", -1,
         [](const union eventLog &) { EXPECT_NE(strstr(tvqEventErrMsg, "liveMigrateHost"), nullptr); }},
        {"\"JOB_PROVISION_END\" \"10.108\" 1 12 3 \"r\" 0 1 -1 0", 0,
         [](const union eventLog &m) {
             // A negative count acts like an empty list but is not set to 0, so code that uses it
             // must test for greater than zero.
             EXPECT_EQ(m.jobProvisionEndLog.numExecHosts, -1) << "kept as read";
             EXPECT_EQ(m.jobProvisionEndLog.execHosts, nullptr);
         }},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 12 3 1 -1 0", 0,
         [](const union eventLog &m) { EXPECT_EQ(m.jobProvHostLog.numHost, -1) << "kept as read"; }},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 12 3 1 0 1 x", -1,
         [](const union eventLog &) { EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT); }},
        {"\"JOB_PROV_HOST\" \"10.108\" 1 12 3 1 2 \"a\" \"b\" 5", -1,
         [](const union eventLog &) { EXPECT_NE(strstr(tvqEventErrMsg, "hostStatusList"), nullptr); }},
        {"\"JOB_PROVISION_START\" \"10.108\" 1 12", -1,
         [](const union eventLog &) { EXPECT_NE(strstr(tvqEventErrMsg, ":2]: jodId idx"), nullptr); }},
    };
    // The failing lines break at different depths: a marker of 1 with x in place of the body, two
    // hosts with a single status, and one leading number out of two. The spelling jodId is what
    // the message really contains and has to be matched as it is.
    for (auto &c : cases) {
        SCOPED_TRACE(c.line);
        Read r(c.line);
        ASSERT_EQ(r.rc, c.rc) << tvqerrno << " " << tvqEventErrMsg;
        c.check(r.rec.eventLog);
    }
}

TEST(ProvisioningRecords, TheExportedEntryPointsWorkOnBodiesAlone) {
    char *buf = nullptr;
    size_t len = 0;
    // The stream sets buf and len reliably only on a flush or close, so the text is taken after
    // fclose, and the buffer is then the caller's to free.
    FILE *fp = open_memstream(&buf, &len);
    struct jobProvisionEndLog end = {12, 3, req, 0, 1, 1, ab, 0, nullptr, nullptr};
    EXPECT_EQ(tvq_writeJobProvisionEnd(fp, &end), 0);
    struct jobProvisionStartLog start = {};
    start.jobId = 12, start.provision_reqid = req;
    EXPECT_EQ(tvq_writeJobProvisionStart(fp, &start), 0);
    fclose(fp);
    std::string text(buf, len);
    free(buf);
    // The entry points write the body alone, without event name, version or time. Each body starts
    // with a blank, ready to follow a header, and ends its own line.
    EXPECT_EQ(text, " 12 3 \"prov-1\" 0 1 1 \"a\" 0\n 12 0 \"prov-1\" 0 0\n");

    // A body alone has no header that could supply the version, so the global the readers consult
    // is set by hand. It stays set after this test.
    version = 10.108f;
    struct jobProvisionEndLog readEnd = {};
    EXPECT_EQ(tvq_readJobProvisionEnd("12 3 \"prov-1\" 0 1 1 \"a\" 0", &readEnd), 0);
    ASSERT_EQ(readEnd.numExecHosts, 1);
    EXPECT_STREQ(readEnd.execHosts[0], "a");
    // The reader allocates the request id and the host list, so each record read here needs its
    // matching free function. The hand-filled records above borrow their texts and get none.
    free_jobProvisionEndLog(&readEnd);
    struct jobProvisionStartLog readStart = {};
    EXPECT_EQ(tvq_readJobProvisionStart("12 0 \"prov-1\" 0 0", &readStart), 0);
    EXPECT_STREQ(readStart.provision_reqid, "prov-1");
    free_jobProvisionStartLog(&readStart);

    // Bit 0x80 promises a live host, but the pointer is null. The exported writer returns the
    // error code itself.
    struct jobProvisionEndLog noHost = {12, 3, req, 0x80, 1, 0, nullptr, 0, nullptr, nullptr};
    fp = open_memstream(&buf, &len);
    EXPECT_EQ(tvq_writeJobProvisionEnd(fp, &noHost), TVQE_SYS_CALL) << "the live host is missing";
    // Closing comes before the free even though the text is not looked at, because the stream owns
    // the buffer until then.
    fclose(fp);
    free(buf);
}

} // namespace
