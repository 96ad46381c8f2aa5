/* The not-found texts composed from a query's selection, the refusals
 * that name a selection item, and the JSON records of the listing. */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.queryerr.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The callback returns a non-const pointer, so the name is a static array that outlives the call.
char *localCluster() {
    static char name[] = "home";
    return name;
}
// Only the exact name c1 counts as a cluster. The host text "c1 hostA" is therefore no cluster as
// a whole, and jobInfoErr can report it as one only by looking at a part of it.
int clusterNamedC1(const char *name) {
    return strcmp(name, "c1") == 0 ? 1 : 0;
}

// The arguments of one query, with defaults that mean "not given". The cases use designated
// initializers, so the members must stay in the order in which the cases name them. The default
// err of 1 leads to the not-found texts, while other values lead to refusals.
struct Sel {
    int64_t jobId = 0;
    const char *jobName = nullptr, *user = nullptr, *queue = nullptr, *host = nullptr;
    int options = 0;
    const char *app = nullptr, *desc = nullptr, *cluster = nullptr;
    int flags = 0;
    const char *resource = nullptr;
    const char *rsv = nullptr;
    int err = 1;
};

// Sets both cluster callbacks and tvqerrno anew for each case, because jobInfoErr takes the error
// number from that global and not from an argument. The result is whatever reached stderr, so an
// empty string means that nothing was printed.
std::string told(const Sel &s) {
    tvqGetClusterName_ = localCluster;
    tvqIsClusterName_ = clusterNamedC1;
    tvqerrno = s.err;
    // The reservation is handed over by address, so without one the call gets a valid pointer to a
    // null string, not a null pointer.
    char *rsv = const_cast<char *>(s.rsv);
    CaptureStderr();
    jobInfoErr(s.jobId, s.jobName, s.user, s.queue, s.host, s.options, s.app, s.desc, s.cluster, s.flags,
               s.resource, &rsv);
    return GetCapturedStderr();
}

// The array index goes in the upper 32 bits and the job number in the lower: id(77, 3) is 3 * 2^32
// + 77 and prints as 77[3]. The cast must come before the shift, since a 32-bit int cannot be
// shifted by 32. A negative number would overwrite the index through sign extension.
int64_t id(int number, int index = 0) {
    return (int64_t)index << 32 | number;
}

TEST(QueryErr, TextsFollowTheSelection) {
    // The cluster suffix depends on the local name: "far" gives <8@far>, while "home", which
    // localCluster returns, gives plain <8>. With option 0x1000 the index decides the wording: 77
    // is an array that was not found, 77[3] is not an array at all.
    struct {
        Sel s;
        const char *text;
    } cases[] = {
        {{.queue = "normal", .options = 4}, "No pending job found in queue <normal>\n"},
        {{.queue = "q", .host = "h", .options = 1}, "No job found in queue <q>, on host/group <h>\n"},
        {{.host = "c1 hostA", .options = 1}, "No job found in cluster <c1 hostA>\n"},
        {{.jobId = 12, .options = 0x40000}, "Job <12> is not in forwarded state or does not exist.\n"},
        {{.jobId = 12, .options = 0x40000, .cluster = "far"},
         "Job <12@far> is not in forwarded state or does not exist.\n"},
        {{.jobId = 12, .queue = "q", .options = 0x40000}, "Forwarded job <12> is not found in queue <q>\n"},
        {{.jobId = 77, .options = 0x1000}, "Job array <77> is not found\n"},
        {{.jobId = id(77, 3), .options = 0x1000}, "Job <77[3]> is not a job array\n"},
        {{.jobId = 8, .cluster = "far"}, "Job <8@far> is not found\n"},
        {{.jobId = 8, .cluster = "home"}, "Job <8> is not found\n"},
        {{.jobId = 8, .flags = 0x1000}, "No plan found for Job <8> \n"},
        {{.jobId = 8, .options = 0x20000000},
         "Job <8> is not a Velmot job or no Velmot job information for job\n"},
        {{.jobId = 8, .flags = 1},
         "Job <8> is not a MapReduce job or there is no MapReduce information for the job\n"},
        {{.jobId = 8, .flags = 0x200}, ""},
        {{.jobName = "/", .options = 0x400}, "Job group is not found\n"},
        {{.jobName = "/", .options = 0x1000}, "Job array is not found\n"},
        {{.jobName = "a[1]", .options = 0x1000}, "Job <a[1]> is not a job array\n"},
        {{.jobName = "nightly"}, "Job <nightly> is not found\n"},
        {{.desc = "d"}, "Job with description <d> is not found\n"},
        {{.options = 0x30, .app = "ap"}, "No unfinished job found for application profile <ap>\n"},
        {{.options = 2}, "No DONE/EXIT job found\n"},
        {{.options = 4, .flags = 2}, "No eligible pending job found\n"},
        {{.options = 4, .flags = 4}, "No ineligible pending job found\n"},
        {{.options = 8 | 0x40000}, "No suspended forwarded job found\n"},
        {{.options = 64}, "No running job found\n"},
        {{.options = 0x4000000}, "No running or suspended job found\n"},
        {{.flags = 0x1000}, "No planned jobs found\n"},
        {{}, "No job found\n"},
        {{.options = 1, .flags = 0x80, .resource = "r"}, "No job found that requires the resource (r).\n"},
        {{.queue = "q", .options = 1, .rsv = "R1"},
         "No job found in queue <q>, or does not use the specified resevation <R1>\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(told(c.s), c.text);
}

TEST(QueryErr, RefusalsNameTheItem) {
    // The error number picks which item goes before the message. Error 16 names bob when a user is
    // given, but with only a job and a queue it stands alone. The texts are std::string because
    // some are joined from tvq_errmsg at run time and must outlive the initializer.
    struct {
        Sel s;
        std::string text;
    } cases[] = {
        {{.queue = "nq", .options = 4, .err = 18}, "nq: No such queue\n"},
        {{.user = "bob", .err = 16}, std::string("bob: ") + tvq_errmsg[16] + "\n"},
        {{.host = "hx", .err = 23}, "hx: Bad host name, host group name or cluster name\n"},
        {{.app = "ap", .err = 255}, std::string("ap: ") + tvq_errmsg[255] + "\n"},
        /* an error that belongs to no item given: its own text alone */
        {{.jobId = 5, .queue = "q", .err = 16}, std::string(tvq_errmsg[16]) + "\n"},
        {{.jobId = 5, .err = 61}, std::string(tvq_errmsg[61]) + "\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(told(c.s), c.text);
}

TEST(QueryErr, JsonRecordsInsteadOfText) {
    // With this array set, flag 0x100 turns the message into a record appended here, and stderr
    // stays empty.
    json_jlist_array = json_object_new_array();
    Sel s{.jobId = id(5, 2), .flags = 0x100};
    EXPECT_EQ(told(s), "");
    Sel whole{.jobId = 6, .flags = 0x100};
    EXPECT_EQ(told(whole), "");
    Sel none{.options = 1, .flags = 0x100};
    EXPECT_EQ(told(none), "");
    Sel quiet{.jobId = 7, .flags = 0x300};
    EXPECT_EQ(told(quiet), "");
    // Four calls leave two records: the selection without a job id adds none, and neither does
    // flags 0x300, which includes the 0x200 bit that also silences the text form.
    ASSERT_EQ(json_object_array_length(json_jlist_array), 2u);
    // JOBINDEX appears only for an array element; the record of job 6 leaves the key out. The
    // ERROR text has no newline at its end, unlike the stderr form.
    EXPECT_STREQ(json_object_to_json_string_ext(json_object_array_get_idx(json_jlist_array, 0),
                                                JSON_C_TO_STRING_PLAIN),
                 "{\"JOBID\":\"5\",\"JOBINDEX\":\"2\",\"ERROR\":\"Job <5[2]> is not found\"}");
    EXPECT_STREQ(json_object_to_json_string_ext(json_object_array_get_idx(json_jlist_array, 1),
                                                JSON_C_TO_STRING_PLAIN),
                 "{\"JOBID\":\"6\",\"ERROR\":\"Job <6> is not found\"}");
    /* either switch of the listing turns the JSON form off */
    conflict_with_O = 1;
    EXPECT_EQ(told(s), "Job <5[2]> is not found\n");
    conflict_with_O = 0;
    // Releasing the array releases its records too. The global must then go back to null, or the
    // next record would be appended to freed memory instead of going to the sink.
    json_object_put(json_jlist_array);
    json_jlist_array = nullptr;
}

std::vector<json_object *> sunk;
// Takes over the record's reference. The test that installs this sink drops it with
// json_object_put.
void sink(json_object *rec) {
    sunk.push_back(rec);
}

TEST(QueryErr, WithoutAnArrayRecordsGoToTheSink) {
    jobInfoErrJsonSink_ = sink;
    Sel s{.jobId = 9, .flags = 0x100};
    EXPECT_EQ(told(s), "");
    ASSERT_EQ(sunk.size(), 1u);
    json_object_put(sunk[0]);
    jobInfoErrJsonSink_ = nullptr;
}

TEST(QueryErr, CounterSummaryTexts) {
    tvqIsClusterName_ = clusterNamedC1;
    // Here the job id is text, and its brackets decide: "12[1]" counts as an array and "12" does
    // not, the reverse of the numeric ids in jobInfoErr. The host "c1 h" is also reported as a
    // host, since only the whole text is matched against cluster names. The user bob appears in
    // none of the expected texts.
    struct {
        const char *id, *name, *queue, *host;
        int options, flags;
        const char *text;
    } cases[] = {
        {"12", nullptr, "q", nullptr, 0, 0, "Job <12> is not found in queue <q>\n"},
        {"12[1]", nullptr, nullptr, nullptr, 0x1000, 0, "Job array <12[1]> is not found\n"},
        {"12", nullptr, nullptr, nullptr, 0x1000, 0, "Job <12> is not a job array\n"},
        {nullptr, "nm", nullptr, nullptr, 0, 1,
         "Job <nm> is not a MapReduce job or ther is no MapReduce information for the job\n"},
        {nullptr, nullptr, nullptr, "c1", 1, 0, "No job found in cluster <c1>\n"},
        {nullptr, nullptr, nullptr, "c1 h", 1, 0, "No job found on host/group <c1 h>\n"},
        {nullptr, nullptr, nullptr, nullptr, 4, 2, "No pending job found\n"},
        {nullptr, nullptr, "q", nullptr, 0, 0x1000, "No planned jobs found in queue <q>\n"},
    };
    for (const auto &c : cases) {
        tvqerrno = 18; /* not consulted */
        CaptureStderr();
        EXPECT_EQ(
            jobInfoErrForjlistSum(c.id, c.name, "bob", c.queue, c.host, c.options, nullptr, nullptr, c.flags),
            0);
        EXPECT_EQ(GetCapturedStderr(), c.text);
    }
}

} // namespace
