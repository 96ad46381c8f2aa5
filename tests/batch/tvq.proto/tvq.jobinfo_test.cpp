/* Full job record codec: hand-written records of several peer versions,
 * the defaults older peers leave to the decoder, the job-group form, and
 * the refusals of the encoder. */
#include "batch/tvq.proto/tvq.jobinfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

using Bytes = std::vector<unsigned char>;

// Records are stored in pieces, because the request in their middle comes from another vector
// file; cat puts the pieces together in wire order.
Bytes vec(const char *name) {
    return golden("jobinfo.hex", name);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        for (unsigned char c : p)
            out.push_back(c);
    return out;
}

/* The request element: its length word (counting itself), then the
 * hand-written minimal request. */
Bytes billElement() {
    Bytes req = golden("submit.hex", "subreq_minimal_v34");
    // The length includes its own four bytes, so a request of 100 bytes is announced as 104.
    uint32_t n = (uint32_t)req.size() + 4;
    Bytes out;
    // Writes the most significant byte first, as XDR requires; the cast keeps the low eight bits
    // of each shift. A length of 0x0104 gives 00 00 01 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((unsigned char)(n >> shift));
    for (unsigned char c : req)
        out.push_back(c);
    return out;
}

// Takes the count and the list by reference and clears both, so a second call does nothing. A null
// list is accepted whatever its count says.
void freeNames(int &n, char **&list) {
    for (int i = 0; list != nullptr && i < n; i++)
        free(list[i]);
    free(list);
    list = nullptr;
    n = 0;
}

/* A record as the query client holds it for decoding, released the way
 * the client releases it between reads. */
struct DecRecord {
    // Zeroed from the start, so the destructor can also run on a record whose decode failed or
    // never happened.
    jobInfoReply r{};
    submitReq bill{};
    char user[JOBINFO_USERNAMELEN + 1] = "";
    DecRecord() {
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(allocSubmitReqBuffers(&bill), 0);
        // The decoder fills the request and the user name through these pointers into the object,
        // so a DecRecord must not be copied.
        r.jobBill = &bill;
        r.userName = user;
    }
    ~DecRecord() {
        XDR x;
        // A stream in XDR_FREE mode has no buffer: the codecs called with it release what a decode
        // allocated instead of moving data.
        tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
        TAVHeader h = hdrV(34);
        // The codec's free pass comes first, while the request's own buffers still exist;
        // freeSubmitReqBuffers then takes those.
        xdr_submitReq(&x, &bill, &h);
        freeSubmitReqBuffers(&bill);
        xdr_jobInfoReply(&x, &r, &h);
        // These strings are released with free(), so a test may not leave a literal or stack
        // address in any of them. The comma keeps the release and the reset together as one loop
        // body.
        for (char **s : {&r.ver5Text1, &r.ver5Text2, &r.execHome, &r.execCwd, &r.execUsername, &r.ver12Text,
                         &r.additionalInfo, &r.ver14Text, &r.chargeGroup, &r.ver26Text1, &r.ver26Text2,
                         &r.combinedResReq, &r.effectiveResReq, &r.srcCluster, &r.dstCluster, &r.outputdir,
                         &r.ver29Text, &r.apsdetail})
            free(*s), *s = nullptr;
        freeNames(r.numToHosts, r.toHosts);
        freeNames(r.numV15Texts, r.ver15Texts);
        freeNames(r.numV21Names, r.ver21Names);
        freeNames(r.numV30Names, r.ver30Names);
        freeNames(r.nallocslot, r.allocslot);
        // The array holds pointers to separately allocated messages: first the strings of each,
        // then the message, and the array last.
        for (int i = 0; r.externalMsg != nullptr && i < r.numExternalMsg; i++) {
            free(r.externalMsg[i]->desc);
            free(r.externalMsg[i]->userName);
            free(r.externalMsg[i]);
        }
        free(r.externalMsg);
        // The element codec releases what an item owns, not the item's place in the array, so the
        // array itself is freed after the loop. The three lists below follow the same pattern.
        for (int i = 0; i < r.numReserveItems; i++)
            xdr_reserveItem(&x, &r.reserveItems[i], &h);
        free(r.reserveItems);
        for (int i = 0; i < r.numNetworkAlloc; i++)
            xdr_networkAlloc(&x, &r.networkAlloc[i], &h);
        free(r.networkAlloc);
        for (int i = 0; i < r.numHostAffinity; i++)
            xdr_hostAffinityAlloc(&x, &r.hostAffinity[i], &h);
        free(r.hostAffinity);
        for (int i = 0; i < r.numHostRusage; i++)
            xdr_hRusage(&x, &r.hostRusage[i], &h);
        free(r.hostRusage);
        if (r.qgInfo != nullptr) xdr_qgInfo(&x, r.qgInfo, &h);
        free(r.qgInfo);
        if (r.pendingReasonInfo != nullptr) xdr_pendingReasonInfo(&x, r.pendingReasonInfo, &h);
        free(r.pendingReasonInfo);
        // Takes the address of the pointer, unlike the calls above, so no null check is needed
        // here.
        xdr_jobInfoReply_estResults(&x, &r.estResults, &h);
        xdr_jRusage(&x, &r.runRusage, &h);
        freeKVPairs(&r.runRusage.KVP);
        xdrfree_complex_extJobInfoEnt(&r.ext);
        xdr_destroy(&x);
    }
};

// Returns the codec's verdict, so that tests can expect success or refusal. The position is
// checked only on success, since a refused record may stop anywhere. The bits go into the header
// and tell the decoder which optional parts follow.
bool decode(const Bytes &b, DecRecord &d, int version, int bits = 0) {
    DecBuf in(b);
    TAVHeader h = hdrV(version, bits);
    bool ok = xdr_jobInfoReply(&in.x, &d.r, &h);
    if (ok) {
        EXPECT_EQ(in.pos(), b.size()) << "the whole record is read";
    }
    return ok;
}

TEST(JobInfoReply, DecodesVersion33RecordWrittenByHand) {
    DecRecord d;
    ASSERT_TRUE(decode(cat({vec("rec_v33_before_bill"), billElement(), vec("rec_v33_after_bill")}), d, 33));
    const jobInfoReply &r = d.r;
    EXPECT_EQ(r.jType, 1);
    EXPECT_STREQ(r.ver5Text1, "t1");
    EXPECT_EQ(r.counter[0], 3);
    EXPECT_EQ(r.counter[7], 8);
    EXPECT_EQ(r.counter[8], 9);
    EXPECT_EQ(r.counter[13], 14);
    int64_t id;
    // Array element 2 of job 123, packed as (2 << 32) | 123.
    jobId32To64(&id, 123, 2);
    EXPECT_EQ(r.jobId, id);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.reasons, 16);
    EXPECT_EQ(r.startTime, 1000);
    EXPECT_EQ(r.endTime, 2000);
    EXPECT_FLOAT_EQ(r.cpuTime, 1.5f);
    EXPECT_STREQ(r.userName, "alice");
    // Zero means that the record shares no reasons with an earlier job, which is why its own two
    // codes are present below.
    EXPECT_EQ(r.firstJobId, 0);
    ASSERT_EQ(r.nIdx, 1);
    EXPECT_FLOAT_EQ(r.loadSched[0], 1.0f);
    EXPECT_FLOAT_EQ(r.loadStop[0], 2.0f);
    ASSERT_EQ(r.numReasons, 2);
    EXPECT_EQ(r.reasonTb[0], 7);
    EXPECT_EQ(r.reasonTb[1], 9);
    ASSERT_EQ(r.numToHosts, 1);
    EXPECT_STREQ(r.toHosts[0], "hA");
    // The request lands in the caller's bill, reached through r.jobBill.
    EXPECT_STREQ(d.bill.command, "ls");
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.execUid, 501);
    EXPECT_STREQ(r.execHome, "/h");
    EXPECT_STREQ(r.execUsername, "e");
    EXPECT_EQ(r.jobPid, 1234);
    EXPECT_EQ(r.runRusage.mem, 10);
    EXPECT_EQ(r.runRusage.nthreads, 4);
    EXPECT_EQ(r.eStartTime, 23);
    EXPECT_EQ(r.port, 8080);
    EXPECT_EQ(r.jobPriority, 50);
    ASSERT_EQ(r.numExternalMsg, 1);
    EXPECT_STREQ(r.externalMsg[0]->desc, "d");
    EXPECT_EQ(r.externalMsg[0]->msgIdx, 3);
    EXPECT_EQ(r.externalMsg[0]->dataSize, 64);
    EXPECT_STREQ(r.externalMsg[0]->userName, "bob");
    EXPECT_EQ(r.ver11Int, 11);
    EXPECT_FLOAT_EQ(r.idleFactor, -1.0f);
    EXPECT_EQ(r.excptMask, 5);
    EXPECT_STREQ(r.additionalInfo, "DAX");
    ASSERT_EQ(r.numV15Texts, 1);
    EXPECT_STREQ(r.ver15Texts[0], "v1");
    EXPECT_FLOAT_EQ(r.apsValues[2], 3.0f);
    EXPECT_EQ(r.runTime, 60);
    ASSERT_EQ(r.numReserveItems, 1);
    EXPECT_STREQ(r.reserveItems[0].name, "mem");
    ASSERT_EQ(r.reserveItems[0].numValues, 1);
    EXPECT_FLOAT_EQ(r.reserveItems[0].values[0], 100.0f);
    EXPECT_EQ(r.apsFlag, 1);
    EXPECT_EQ(r.apsTime, 26);
    ASSERT_EQ(r.numV21Names, 1);
    EXPECT_STREQ(r.ver21Names[0], "n1");
    EXPECT_STREQ(r.chargeGroup, "cg1");
    EXPECT_EQ(r.exitInfo, 7);
    EXPECT_EQ(r.avgMem, 100);
    EXPECT_EQ(r.maxMem, 200);
    EXPECT_STREQ(r.dstCluster, "c2");
    EXPECT_STREQ(r.combinedResReq, "cr");
    jobId32To64(&id, 42, 1);
    EXPECT_EQ(r.srcJobId, id);
    // An ID with index 0 equals the plain job number, so no packing is needed for the comparison.
    EXPECT_EQ(r.dstJobId, 43);
    EXPECT_STREQ(r.srcCluster, "c1");
    EXPECT_EQ(r.qgInfo, nullptr);
    EXPECT_STREQ(r.outputdir, "/od");
    EXPECT_EQ(r.isInProvisioning, 1);
    ASSERT_EQ(r.numNetworkAlloc, 1);
    EXPECT_STREQ(r.networkAlloc[0].networkID, "nw");
    EXPECT_EQ(r.networkAlloc[0].num_window, 5);
    ASSERT_EQ(r.nallocslot, 1);
    EXPECT_STREQ(r.allocslot[0], "s1");
    /* Nothing of version 34 travels: its fields keep their defaults. */
    EXPECT_EQ(r.estResults, nullptr);
    EXPECT_EQ(r.numPendingReasonInfo, 0);
    // The missing text becomes an empty string, while the missing structures around it stay null.
    EXPECT_STREQ(r.apsdetail, "");
    EXPECT_EQ(r.ext.gpuAlloc, nullptr);
}

/* An old peer sends a short record; the decoder supplies the rest. */
TEST(JobInfoReply, OldPeersGetTheirDefaults) {
    struct Case {
        int version;
        Bytes bytes;
    } cases[] = {
        {4, cat({vec("rec_v4_before_bill"), billElement(), vec("rec_v4_after_bill")})},
        {2, cat({vec("rec_v4_before_bill"), billElement(), vec("rec_v2_tail")})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // A fresh record per case, so that no value of the version-4 round can pass for a default
        // in the version-2 round.
        DecRecord d;
        ASSERT_TRUE(decode(c.bytes, d, c.version));
        const jobInfoReply &r = d.r;
        EXPECT_EQ(r.jType, 1);
        for (int v : r.counter)
            EXPECT_EQ(v, 0);
        EXPECT_EQ(r.jobId, 9);
        EXPECT_STREQ(r.userName, "u");
        // The exit status and the execution fields travel from version 3 on; below that the
        // decoder has to make them up.
        if (c.version >= 3) {
            EXPECT_EQ(r.exitStatus, 2);
            EXPECT_EQ(r.execUid, 101);
            EXPECT_STREQ(r.execHome, "h");
            EXPECT_EQ(r.jobPid, 4);
        } else {
            EXPECT_EQ(r.exitStatus, 0);
            // The version-4 record sends 101 as execution user. Version 2 sends none, so the
            // decoder falls back to the owner, 100.
            EXPECT_EQ(r.execUid, 100) << "the owner's ID";
            EXPECT_STREQ(r.execHome, "");
            EXPECT_STREQ(r.execCwd, "");
            EXPECT_STREQ(r.execUsername, "");
            EXPECT_EQ(r.jobPid, 0);
        }
        EXPECT_EQ(r.eStartTime, 0);
        EXPECT_EQ(r.lastEventTime, 0);
        // Not each default is zero: the priority, idle factor, exception mask and exit information
        // use -1, which keeps "not sent" apart from a real 0.
        EXPECT_EQ(r.jobPriority, -1);
        EXPECT_EQ(r.numExternalMsg, 0);
        EXPECT_FLOAT_EQ(r.idleFactor, -1.0f);
        EXPECT_EQ(r.excptMask, -1);
        EXPECT_EQ(r.exitInfo, -1);
        EXPECT_STREQ(r.chargeGroup, "");
        EXPECT_STREQ(r.outputdir, "");
        EXPECT_STREQ(r.combinedResReq, "");
        EXPECT_STREQ(r.effectiveResReq, "");
        // Stays null where the neighbouring texts become empty strings, so readers have to test it
        // before use.
        EXPECT_EQ(r.dstCluster, nullptr);
        EXPECT_EQ(r.numToHosts, 0);
        EXPECT_STREQ(r.apsdetail, "");
    }
}

TEST(JobInfoReply, JobGroupRecordTakesItsOwnForm) {
    DecRecord d;
    // An old name is put into the request first, to show that the name in the group record
    // replaces it.
    d.bill.jobName = strdup("stale");
    // There is no request element in this form. The decoder puts the dependency, time event,
    // submit time and group name into the bill itself.
    ASSERT_TRUE(decode(vec("jgrp_v26"), d, 26));
    const jobInfoReply &r = d.r;
    EXPECT_EQ(r.jType, JOBINFO_JTYPE_JGRP);
    int64_t id;
    jobId32To64(&id, 5, 3);
    EXPECT_EQ(r.jobId, id);
    EXPECT_EQ(r.subreasons, 3);
    EXPECT_EQ(r.startTime, 10);
    EXPECT_EQ(r.eStartTime, 11);
    EXPECT_EQ(r.endTime, 12);
    EXPECT_EQ(r.nextEventTime, 14);
    EXPECT_EQ(r.eventTimeRemain, 15);
    EXPECT_FLOAT_EQ(r.cpuTime, 2.0f);
    EXPECT_EQ(r.userId, 7);
    EXPECT_STREQ(r.userName, "gu");
    EXPECT_STREQ(d.bill.dependCond, "dc");
    EXPECT_STREQ(d.bill.timeEvent, "");
    EXPECT_EQ(d.bill.submitTime, 99);
    EXPECT_STREQ(d.bill.jobName, "/g1");
    EXPECT_EQ(r.srcJobId, 17);
    jobId32To64(&id, 18, 1);
    EXPECT_EQ(r.dstJobId, id);
    EXPECT_STREQ(r.srcCluster, "s");
}

TEST(JobInfoReply, MessageOfUnknownUserFailsTheRecord) {
    DecRecord d;
    // At version 8 the record opens with a piece that the version-4 form lacks, and the messages
    // follow after the version-4 fields.
    Bytes b = cat({vec("type_plain"), vec("rec_v4_before_bill"), billElement(), vec("rec_v4_after_bill"),
                   vec("msg_v8_unmapped")});
    EXPECT_FALSE(decode(b, d, 8));
    // Count and pointer are both reset, so the destructor's loop does not walk into a half-read
    // message.
    EXPECT_EQ(d.r.numExternalMsg, 0);
    EXPECT_EQ(d.r.externalMsg, nullptr);
}

/* A count the stream cannot hold is refused before anything is allocated. */
TEST(JobInfoReply, RefusesCountsBeyondTheStream) {
    Bytes b = vec("rec_v4_before_bill");
    // Word 7 covers bytes 28 to 31, highest byte first. Setting the first and last to 0x7F gives
    // at least 0x7F00007F, a huge but still positive count, so the refusal must come from
    // comparing it with the stream and not from its sign.
    b[7 * 4 + 3] = 0x7F; /* numToHosts */
    b[7 * 4] = 0x7F;
    DecRecord d;
    EXPECT_FALSE(decode(cat({b, billElement(), vec("rec_v4_after_bill")}), d, 4));
    EXPECT_EQ(d.r.numToHosts, 0);
    EXPECT_EQ(d.r.toHosts, nullptr);
}

/* A record of the current version through our encoder and decoder, from
 * the hand-written version-33 record. */
TEST(JobInfoReply, CurrentVersionRoundTripsTheNewerFields) {
    DecRecord src;
    ASSERT_TRUE(decode(cat({vec("rec_v33_before_bill"), billElement(), vec("rec_v33_after_bill")}), src, 33));
    jobInfoReply &r = src.r;
    // Both figures exceed a signed 32-bit integer, whose limit is 2147483647. They travel as extra
    // key-value pairs of the run usage.
    r.maxMem = 5000000000LL;
    r.avgMem = 3000000000LL;
    // A pair of the job's own, to show that only the pairs added for the memory figures are
    // removed, in the encoder and again in the decoder.
    addKVPairs(&r.runRusage.KVP, "own", "1");
    // Only hostA can travel: hostB has a memory figure of -1, and the third entry is named "NULL".
    hRusage hosts[3] = {};
    hosts[0].hostName = (char *)"hostA";
    hosts[0].mem = 1;
    hosts[0].pkvps.daemon_time = (char *)"t";
    hosts[1].hostName = (char *)"hostB";
    hosts[1].mem = -1;
    hosts[2].hostName = (char *)"NULL";
    hosts[2].mem = 4;
    r.numHostRusage = 3;
    // Borrowed stack storage, as is est below. The destructor of src would free both, so they are
    // taken out again after encoding.
    r.hostRusage = hosts;
    estResults est = {1, 77, (char *)"alloc", 78, 79};
    r.estResults = &est;
    r.pendState = 3;
    r.ext.numReqSlot = 6;

    EncBuf out(1 << 16);
    TAVHeader h = hdrV(34);
    // The result is kept and checked later, because a failing ASSERT returns at once and would run
    // the destructor with the borrowed pointers still in place.
    bool ok = xdr_jobInfoReply(&out.x, &r, &h);
    r.hostRusage = nullptr;
    r.numHostRusage = 0;
    r.estResults = nullptr;
    ASSERT_TRUE(ok);
    EXPECT_EQ(h.reserved0 & JOBINFO_HDR_TAIL, JOBINFO_HDR_TAIL);
    ASSERT_EQ(r.runRusage.KVP.numKVP, 1) << "the memory pairs are taken off again";
    EXPECT_STREQ(r.runRusage.KVP.array[0].key, "own");

    DecRecord d;
    // The encoder's header bits are handed on, since they tell the decoder which tail parts are
    // present.
    ASSERT_TRUE(decode(out.bytes(), d, 34, h.reserved0));
    EXPECT_EQ(d.r.maxMem, 5000000000LL);
    EXPECT_EQ(d.r.avgMem, 3000000000LL);
    ASSERT_EQ(d.r.runRusage.KVP.numKVP, 1);
    EXPECT_STREQ(d.r.runRusage.KVP.array[0].key, "own");
    ASSERT_EQ(d.r.numHostRusage, 1) << "only real hosts with a memory figure travel";
    EXPECT_STREQ(d.r.hostRusage[0].hostName, "hostA");
    ASSERT_NE(d.r.estResults, nullptr);
    EXPECT_EQ(d.r.estResults->estJobStartTime, 77);
    EXPECT_STREQ(d.r.estResults->estJobAlloc, "alloc");
    EXPECT_EQ(d.r.pendState, 3);
    EXPECT_EQ(d.r.ext.numReqSlot, 6);
    EXPECT_STREQ(d.r.apsdetail, "");
    ASSERT_EQ(d.r.numReasons, 2);
    EXPECT_EQ(d.r.reasonTb[1], 9);

    /* The same bytes for a version-34 reader whose header lacks the
     * extension bit: the extension stays zero. */
    DecRecord noExt;
    DecBuf in(out.bytes());
    TAVHeader h2 = hdrV(34, JOBINFO_HDR_APSDETAIL);
    // Called directly and not through decode(), which would also demand that the whole record is
    // read; here the extension is not.
    ASSERT_TRUE(xdr_jobInfoReply(&in.x, &noExt.r, &h2));
    EXPECT_EQ(noExt.r.ext.numReqSlot, 0);
}

/* A later job of an array shares the reasons of an earlier one: neither its
 * reason codes nor its pending-reason block travel. */
TEST(JobInfoReply, SharedReasonsDoNotTravel) {
    DecRecord src;
    ASSERT_TRUE(decode(cat({vec("rec_v33_before_bill"), billElement(), vec("rec_v33_after_bill")}), src, 33));
    // This record is element 2 of job 123 and now names element 1 as the holder of its reasons.
    // Any such ID other than 0 keeps the codes off the wire.
    jobId32To64(&src.r.firstJobId, 123, 1);
    EncBuf out(1 << 16);
    TAVHeader h = hdrV(34);
    ASSERT_TRUE(xdr_jobInfoReply(&out.x, &src.r, &h));
    DecRecord d;
    ASSERT_TRUE(decode(out.bytes(), d, 34, h.reserved0));
    EXPECT_EQ(d.r.firstJobId, src.r.firstJobId);
    // The count is 2 although there is no table, so readers must check reasonTb before using
    // numReasons.
    EXPECT_EQ(d.r.reasonTb, nullptr);
    EXPECT_EQ(d.r.numReasons, 2) << "the count still travels";
    EXPECT_EQ(d.r.pendingReasonInfo, nullptr);
    EXPECT_STREQ(d.r.allocslot[0], "s1") << "the fields after the reasons stay in step";
}

/* A host's GPU count after decoding is the number of distinct GPUs its
 * tasks hold, whatever the sender said. */
TEST(JobInfoReply, HostGpuCountComesFromItsTasks) {
    DecRecord src;
    ASSERT_TRUE(decode(cat({vec("rec_v33_before_bill"), billElement(), vec("rec_v33_after_bill")}), src, 33));
    gpuData g0{}, g1{}, g1again{};
    g0.id = 0;
    g1.id = 1;
    // A separate object with the ID of g1, so that duplicates have to be found by ID and not by
    // address.
    g1again.id = 1;
    gpuData *t0[] = {&g0, &g1};
    gpuData *t1[] = {&g1again};
    gpuTaskData tasks[2] = {};
    tasks[0].ngpus = 2;
    tasks[0].gdata = t0;
    tasks[1].taskid = 1;
    tasks[1].ngpus = 1;
    tasks[1].gdata = t1;
    gpuJobHostData host{};
    host.hostname = (char *)"gh";
    // A deliberately wrong count. Task 0 holds GPUs 0 and 1 and task 1 holds GPU 1 again, which
    // makes two distinct GPUs, so 2 has to replace the 9.
    host.ngpus = 9;
    host.num_task = 2;
    host.tdata = tasks;
    gpuJobData alloc{1, &host};
    src.r.ext.gpuAlloc = &alloc;
    EncBuf out(1 << 16);
    TAVHeader h = hdrV(34);
    bool ok = xdr_jobInfoReply(&out.x, &src.r, &h);
    // The allocation lives on the stack, so it is detached before the check can return and the
    // destructor of src can free it.
    src.r.ext.gpuAlloc = nullptr;
    ASSERT_TRUE(ok);
    DecRecord d;
    ASSERT_TRUE(decode(out.bytes(), d, 34, h.reserved0));
    ASSERT_NE(d.r.ext.gpuAlloc, nullptr);
    ASSERT_EQ(d.r.ext.gpuAlloc->num_hosts, 1);
    EXPECT_STREQ(d.r.ext.gpuAlloc->hData[0].hostname, "gh");
    EXPECT_EQ(d.r.ext.gpuAlloc->hData[0].ngpus, 2);
}

TEST(JobInfoReply, EncoderRefusesUnsendableRecords) {
    submitReq bill{};
    jobInfoReply r{};
    r.jobBill = &bill;
    char user[] = "u";
    r.userName = user;
    r.jType = 1;
    // A marker value that the encoder has to refuse even though the rest of the record is filled
    // in.
    r.firstJobId = NOT_ENCODE_FIRST_JOB_ID;
    EncBuf out;
    TAVHeader h = hdrV(34);
    EXPECT_FALSE(xdr_jobInfoReply(&out.x, &r, &h));

    // Clears the first cause of refusal, so that the missing request is the only one left.
    r.firstJobId = 0;
    r.jobBill = nullptr;
    EncBuf out2;
    EXPECT_FALSE(xdr_jobInfoReply(&out2.x, &r, &h)) << "a record without its request";
}

TEST(JobInfoColumns, AskedColumnsBeyondWhatTheMasterServes) {
    const int64_t some[] = {3, 15};
    const int64_t beyond[] = {3, 150};
    // Columns count from 0: with 108 served, 107 is the last valid one and 108 the first beyond.
    // In the same way {3, 15} fails against 15 but passes against 16.
    const int64_t edge[] = {108};
    struct Case {
        int n;
        const int64_t *asked;
        int supported;
        int want;
    } cases[] = {
        {2, beyond, 108, 1}, {2, some, 108, 0}, {1, edge, 108, 1},  {2, some, 15, 1},
        {2, some, 16, 0},    {0, some, 108, 0}, {2, nullptr, 1, 0}, {2, beyond, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(askedUnsuptField(c.n, c.asked, c.supported), c.want) << c.n << " " << c.supported;
}

} // namespace
