/* The analytics service's energy and I/O requests, byte for byte, and the
 * reading of its answers. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.jsend/tvq.vistrel.h"
#include "batch/tvq.log/tvq.psqstream.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.seam.h"
#include "tests/cmd/jobfixture.h"
#include "tests/standins/standin_psq.h"
#include "tests/standins/testutil.h"

using jobfixture::JobBuilder;
using jobfixture::kSubmit;

namespace {

using tqtest::setParam;

// The array is static so that the returned pointer stays valid after the call.
char *clusterName() {
    static char name[] = "c1";
    return name;
}
char *noClusterName() {
    return nullptr;
}

// The lookup is a replaceable function pointer shared by the whole program. Setting it before
// every test also undoes the failing lookup that one of the tests installs.
struct Analytics : ::testing::Test {
    void SetUp() override { jlistOps.tq_getclustername = clusterName; }
};

// Builds the whole expected request. The content length is computed from the body, so a test has
// to spell out only the path and the JSON text.
std::string http(const char *path, const std::string &body) {
    return std::string("POST ") + path +
           " HTTP/1.1\r\nAccept: */*\r\nHost: psq1:8080\r\nUser-Agent: tav jlist <0.1>\r\n"
           "Content-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST_F(Analytics, EnergyRequestIsExactAndCutsHostNames) {
    JobBuilder b;
    // Host names are cut at the first dot or at sign, whichever comes first: "h3.x@y" becomes h3,
    // and "plain" has neither and stays whole.
    b.id(42).hosts({"h1.example.org", "h2@east", "h3.x@y", "plain"});
    b.e.startTime = 1000;
    // A finish time of 0 leaves end_time out of the request; the second half of the test sets 2000
    // and finds it there.
    b.e.finishTime = 0;
    // With an empty URL the request is complete HTTP text for a plain socket. With a URL, as
    // below, vistrelReq holds the JSON body alone and the address goes to vistrelUrl.
    ASSERT_EQ(0, createJEnergyJsonReq(&b.e, "psq1", 8080, ""));
    const std::string body = "{\n\t\"reqEnergy\":\t{\n\t\t\"cluster\":\t\"c1\",\n\t\t\"jobs\":\t[{\n"
                             "\t\t\t\t\"job_id\":\t\"42\",\n"
                             "\t\t\t\t\"host_name\":\t[\"h1\", \"h2\", \"h3\", \"plain\"],\n"
                             "\t\t\t\t\"start_time\":\t1000\n\t\t\t}]\n\t}\n}";
    EXPECT_EQ(http("/orvane/ws/vistrel/api/10.1/jlist", body), vistrelReq);

    b.e.finishTime = 2000;
    ASSERT_EQ(0, createJEnergyJsonReq(&b.e, "psq1", 8080, "https://psq1:8443"));
    EXPECT_NE(nullptr, strstr(vistrelReq, "\"end_time\":\t2000")) << vistrelReq;
    EXPECT_EQ(0, strncmp(vistrelReq, "{", 1));
    EXPECT_STREQ("https://psq1:8443/orvane/ws/vistrel/api/10.1/jlist", vistrelUrl);
}

TEST_F(Analytics, RequestsThatCannotBeMade) {
    JobBuilder pending;
    pending.status(0x1).hosts({});
    EXPECT_EQ(-1, createJEnergyJsonReq(&pending.e, "psq1", 8080, "")); /* never started */
    EXPECT_EQ(-1, createJEnergyJsonReq(nullptr, "psq1", 8080, ""));
    JobBuilder unsent;
    unsent.e.submitTime = 0;
    EXPECT_EQ(-1, createJIOJsonReq(&unsent.e, "psq1", 8080, ""));
    jlistOps.tq_getclustername = noClusterName;
    JobBuilder b;
    // With a start time set, the job itself is fit for an energy request, so the missing cluster
    // name is what makes both calls fail.
    b.e.startTime = 1000;
    EXPECT_EQ(-1, createJEnergyJsonReq(&b.e, "psq1", 8080, ""));
    EXPECT_EQ(-1, createJIOJsonReq(&b.e, "psq1", 8080, ""));
}

TEST_F(Analytics, IORequestAsksForTheMinuteOfSubmission) {
    JobBuilder b;
    b.id(7, 3);
    // The seconds are dropped, not rounded: 1797847237 - 37 = 1797847200, a multiple of 60.
    b.e.submitTime = 1797847237; /* 10:00:37 */
    ASSERT_EQ(0, createJIOJsonReq(&b.e, "psq1", 8080, ""));
    const std::string body = "{\n\t\"reqIO\":\t{\n\t\t\"cluster\":\t\"c1\",\n\t\t\"type\":\t[\"kirn\"],\n"
                             "\t\t\"jobs\":\t[{\n\t\t\t\t\"job_id\":\t\"7[3]\",\n"
                             "\t\t\t\t\"submit_time_utc\":\t1797847200\n\t\t\t}]\n\t}\n}";
    EXPECT_EQ(http("/orvane/ws/vistrel/api/10.1/jlist/io", body), vistrelIOReq);
}

TEST_F(Analytics, EnergyAnswers) {
    // The record flag tells whether a record is expected at all. Text that is not JSON gives none,
    // while valid JSON without the energy section still gives one, with an empty job ID and 0
    // joules.
    struct Case {
        const char *what, *body;
        bool record;
        const char *id;
        double joules;
    } cases[] = {
        {"not JSON", "<html>", false, "", 0},
        {"two elements, the second kept",
         R"({"respEnergy":{"jobs":[{"job_id":"1","total_energy":5},{"job_id":"1","total_energy":9.5}]}})",
         true, "1", 9.5},
        {"the last element is kept whatever job it names",
         R"({"respEnergy":{"jobs":[{"job_id":"1","total_energy":5},{"job_id":"2","total_energy":9}]}})", true,
         "2", 9},
        {"no jobs", R"({"other":1})", true, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        struct jobEnergy *e = jEnergyFromReply(c.body);
        ASSERT_EQ(c.record, e != nullptr);
        if (!e) continue;
        EXPECT_STREQ(c.id, e->jobId);
        EXPECT_DOUBLE_EQ(c.joules, e->totalEnergy);
        free(e);
    }
    // 200 digits are more than the job ID field takes: the copy is cut to 127 characters and still
    // terminated.
    const std::string longId(200, '9');
    std::string body = R"({"respEnergy":{"jobs":[{"job_id":")" + longId + R"("}]}})";
    struct jobEnergy *e = jEnergyFromReply(body.c_str());
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(std::string(127, '9'), e->jobId);
    free(e);
}

TEST_F(Analytics, IOAnswers) {
    // A valid answer without an I/O section gives an empty record, not a null pointer; the broken
    // text at the end of the test gives null.
    struct jobIO *none = jIOFromReply(R"({"x":{}})");
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->numPools);
    EXPECT_EQ(nullptr, none->pools);
    EXPECT_EQ(0, none->totalRead);
    freeupKIRNIO(none);

    const char *body = R"({"respIO":{"jobs":[
        {"kirn":[{"storage_pool":"a","total_read_bytes":100,"total_write_bytes":1}]},
        {"job_id":"2","kirn":[{"storage_pool":"z","total_read_bytes":1000}]},
        {"kirn":[{"storage_pool":"b","total_read_bytes":10,"total_write_bytes":2,"last_read_iops":3,
                  "last_write_tpo":4},{"storage_pool":"c"}]}]}})";
    // Reads add up to 100 + 1000 + 10 = 1110 and writes to 1 + 2 = 3, a missing counter adding
    // nothing. The pools are those of the last element only, b and c, so totals and pools do not
    // cover the same elements.
    struct jobIO *io = jIOFromReply(body);
    ASSERT_NE(nullptr, io);
    EXPECT_DOUBLE_EQ(1110, io->totalRead) << "the totals run over every element";
    EXPECT_DOUBLE_EQ(3, io->totalWritten);
    ASSERT_EQ(2, io->numPools);
    EXPECT_STREQ("b", io->pools[0].storage_pool);
    EXPECT_DOUBLE_EQ(3, io->pools[0].last_read_iops);
    EXPECT_DOUBLE_EQ(4, io->pools[0].last_write_tpo);
    EXPECT_DOUBLE_EQ(0, io->pools[1].total_read_bytes);
    freeupKIRNIO(io);
    freeupKIRNIO(nullptr);
    EXPECT_EQ(nullptr, jIOFromReply("{"));
}

} // namespace

/* The exchanges with a loopback stand-in of the service. */
struct Exchange : Analytics {
    // The descriptor is a global, so each test starts from the state of no connection.
    void SetUp() override {
        Analytics::SetUp();
        vistrelFd = -1;
    }
    // The records, the channel and the two parameters are all global and would otherwise carry
    // over into the next test.
    void TearDown() override {
        jlistFreeAnalytics();
        jlistCloseAnalytics();
        setParam(TVQP_TAV_QUERY_PSQ_FUNCTIONS, nullptr);
        setParam(TVQP_TAV_QUERY_PSQ_SERVERS, nullptr);
    }
    // A null function list leaves that parameter unset while the server is still configured.
    void configure(const char *functions, uint16_t port) {
        setParam(TVQP_TAV_QUERY_PSQ_FUNCTIONS, functions);
        setParam(TVQP_TAV_QUERY_PSQ_SERVERS, ("127.0.0.1:" + std::to_string(port)).c_str());
    }
};

// One text answers both kinds of request, because the energy reader and the I/O reader each take
// their own section and ignore the other.
const char kBoth[] =
    R"({"respEnergy":{"jobs":[{"job_id":"42","total_energy":7200}]},)"
    R"("respIO":{"jobs":[{"job_id":"42","kirn":[{"storage_pool":"p","total_read_bytes":5}]}]}})";

// Gives the job a start time and the option bit without which no energy is asked for, as the
// shared job below shows. The caller's object is changed and returned, so further settings can be
// chained.
JobBuilder &exclusiveRunning(JobBuilder &b) {
    b.id(42);
    b.e.startTime = kSubmit + 60;
    b.e.submit.options |= 0x40;
    return b;
}

TEST_F(Exchange, PlainChannelServesTheRunAndReconnectsAfter200Requests) {
    tqtest::StandinPsq psq(kBoth, true);
    configure("energy kirnio", psq.port());
    jlistConnectAnalytics();
    ASSERT_GE(vistrelFd, 0);
    EXPECT_EQ(PSQ_QUERY_ENERGY | PSQ_QUERY_IO, queryPSQFor);
    // An empty URL means the plain socket is in use rather than the HTTP client.
    EXPECT_STREQ("", tmpUrl);
    JobBuilder b;
    jlistFetchAnalytics(&exclusiveRunning(b).e, true, true);
    ASSERT_NE(nullptr, jEnergy);
    EXPECT_DOUBLE_EQ(7200, jEnergy->totalEnergy);
    ASSERT_NE(nullptr, jIO);
    EXPECT_DOUBLE_EQ(5, jIO->totalRead);
    ASSERT_EQ(2u, psq.requests().size());
    // A position of 0 demands that the request starts with this line, not merely that it contains
    // it.
    EXPECT_EQ(0u, psq.requests()[0].find("POST /orvane/ws/vistrel/api/10.1/jlist HTTP/1.1\r\n"));
    EXPECT_EQ(0u, psq.requests()[1].find("POST /orvane/ws/vistrel/api/10.1/jlist/io HTTP/1.1\r\n"));
    EXPECT_EQ(1, psq.connections());

    /* who is asked what */
    JobBuilder shared, pending;
    shared.id(42).e.startTime = kSubmit + 60;
    jlistFetchAnalytics(&shared.e, true, false);
    // jEnergy still held the first job's record before this call, so null also shows that a fetch
    // drops the old record when it asks nothing.
    EXPECT_EQ(nullptr, jEnergy); /* not alone on its hosts */
    exclusiveRunning(pending).status(JOB_STAT_PEND);
    jlistFetchAnalytics(&pending.e, false, true);
    EXPECT_EQ(nullptr, jIO); /* not running */
    EXPECT_EQ(2u, psq.requests().size());

    // The two requests above and these 200 all travel over the first connection. The next one, the
    // 203rd in all, opens the second. Every returned record belongs to the caller and is released
    // at once.
    for (int i = 0; i < 200; i++)
        freeupKIRNIO(getIOFromPSQ(&b.e, psqHost, &psqPort, tmpUrl));
    EXPECT_EQ(1, psq.connections());
    freeupKIRNIO(getIOFromPSQ(&b.e, psqHost, &psqPort, tmpUrl));
    EXPECT_EQ(2, psq.connections());
}

TEST_F(Exchange, HttpClientRoadKeepsTheEnergyRequest) {
    tqtest::StandinPsq psq(kBoth);
    std::string url = "http://127.0.0.1:" + std::to_string(psq.port());
    vistrelFd = PSQ_FD_HTTPS; /* the client road, here over plain http */
    JobBuilder b;
    // Host and port are left empty on this road; the address comes from the URL.
    struct jobEnergy *e = getEnergyFromPSQ(&exclusiveRunning(b).e, "", 0, url.c_str());
    ASSERT_NE(nullptr, e);
    EXPECT_DOUBLE_EQ(7200, e->totalEnergy);
    free(e);
    // The pointers are kept, not copies of the text, to show that the I/O request uses buffers of
    // its own and neither replaces nor moves those of the energy request.
    char *energyReq = vistrelReq, *energyUrl = vistrelUrl;
    struct jobIO *io = getIOFromPSQ(&b.e, "", nullptr, url.c_str());
    ASSERT_NE(nullptr, io);
    EXPECT_DOUBLE_EQ(5, io->totalRead);
    freeupKIRNIO(io);
    EXPECT_EQ(energyReq, vistrelReq);
    EXPECT_EQ(energyUrl, vistrelUrl);
    ASSERT_EQ(2u, psq.requests().size());
    EXPECT_NE(std::string::npos,
              psq.requests()[1].find("POST /orvane/ws/vistrel/api/10.1/jlist/io HTTP/1.1"));
    EXPECT_NE(std::string::npos, psq.requests()[1].find("Content-Type: application/json"));

    // Starts at -1 so that the 0 found afterwards must have been written by the failed call.
    int len = -1;
    psq.stop();
    EXPECT_EQ(nullptr, getBlockFromVistrel(&len, nullptr)); /* nobody answers */
    EXPECT_EQ(0, len);
    // Takes the marker value back before TearDown closes the channel, as no socket was opened
    // here.
    vistrelFd = -1;
}

TEST_F(Exchange, NoServiceNoQueries) {
    configure(nullptr, 1);
    jlistConnectAnalytics();
    EXPECT_EQ(0, queryPSQFor);
    EXPECT_LT(vistrelFd, 0);
    // This job and both flags would lead to requests if a service were in use, as the plain
    // channel test shows, so the null records come from the empty function list alone.
    JobBuilder b;
    jlistFetchAnalytics(&exclusiveRunning(b).e, true, true);
    EXPECT_EQ(nullptr, jEnergy);
    EXPECT_EQ(nullptr, jIO);
}
