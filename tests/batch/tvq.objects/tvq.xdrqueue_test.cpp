/*
 * Encodes queue records with the XDR codec, decodes the bytes again and checks which fields
 * survive for a given peer version. QueueFix owns a filled record; encodeReply turns records into
 * bytes, decodeReply reads them into a cleared reply, and freeReply releases what decoding made,
 * so a reply is to be freed after its last check. Other tests decode stored golden bytes, patch or
 * cut encoded ones, or call the entry, share account and key/value codecs directly. The version
 * and the reserved bits in the header decide which rows travel.
 */
#include "batch/tvq.objects/tvq.xdrqueue.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.confparams.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

using Q = queueInfoEnt;

/* A queue to encode; its strings live in the fixture. */
struct QueueFix {
    // A deque leaves its elements in place when one is appended, so the pointers handed out by
    // keep() stay valid. In a vector, growth would move the short strings and leave q with
    // dangling texts.
    std::deque<std::string> pool;
    // Both are sized once, in the constructor, and are not resized later, because q.loadSched and
    // q.loadStop point straight into their storage.
    std::vector<float> sched, stop;
    std::vector<shareAcctInfoEnt> accts;
    std::vector<apsFactorInfo> aps;
    std::vector<apsFactorMap> maps;
    std::vector<apsLongNameMap> names;
    std::vector<int> sizes;
    std::vector<keyVal> kvs;
    Q q;
    // Stores a copy of s and returns a writable, null-terminated pointer to it, as the record's
    // char * fields need. The pointer lives as long as the fixture, so q must not be used after
    // it.
    char *keep(const std::string &s) {
        pool.push_back(s);
        return pool.back().data();
    }
    explicit QueueFix(int nIdx) : sched((size_t)nIdx), stop((size_t)nIdx) {
        // Members not set below stay zero or null. The int arrays limits and defLimits are among
        // them: only their 64-bit forms are filled here.
        memset(&q, 0, sizeof q);
        q.queueName = keep("normal");
        q.hostSpec = keep("hs");
        // The position in this list becomes the text's value, so tests can name a field by its
        // number: attribText is at index 37 and holds "t37", hostPreExec is at 38 and holds "t38".
        // Inserting or reordering entries changes the strings that later tests expect.
        char **texts[] = {&q.description,     &q.users,
                          &q.hosts,           &q.runWindow,
                          &q.dispatchWindow,  &q.nqsQueues,
                          &q.userShares,      &q.defaultHostSpec,
                          &q.administrators,  &q.preExec,
                          &q.postExec,        &q.requeueExitValues,
                          &q.resReq,          &q.sndJobsTo,
                          &q.rcvJobsFrom,     &q.resumeCond,
                          &q.stopCond,        &q.jobStarter,
                          &q.suspendActCmd,   &q.resumeActCmd,
                          &q.terminateActCmd, &q.preemption,
                          &q.chkpntDir,       &q.fairshareQueues,
                          &q.defaultExtsched, &q.mandatoryExtsched,
                          &q.slotPool,        &q.jobWarningAction,
                          &q.adminActionCmd,  &q.qgResReq,
                          &q.cpuReq,          &q.serviceInstancePreemption,
                          &q.queueGrp,        &q.exclusiveCuTypeName,
                          &q.resRsvLimit,     &q.successExitValues,
                          &q.networkReq,      &q.attribText,
                          &q.hostPreExec,     &q.hostPostExec,
                          &q.vakReq,          &q.fwdUsers};
        int k = 0;
        for (char **t : texts)
            *t = keep("t" + std::to_string(k++));
        // Each index gets its own value in both arrays, so a shifted or swapped element shows:
        // index 2 has 3.0 in sched and 12.0 in stop.
        for (int i = 0; i < nIdx; i++) {
            sched[(size_t)i] = 1.0f + (float)i;
            stop[(size_t)i] = 10.0f + (float)i;
        }
        q.loadSched = sched.data();
        q.loadStop = stop.data();
        q.priority = 20;
        q.nice = -3;
        q.ujobLimit = 4;
        q.pjobLimit = 1.5f;
        q.qAttrib = QUEUE_ATTR_TEXT;
        q.qjobLimit = 8;
        q.mig = 6;
        q.jobAcceptInterval = 11;
        q.newJobSchedDelay = 12;
        // The two tables start from different bases, so mixing them up is visible: row 11 is 1011
        // as a limit and 2011 as a default limit.
        for (int i = 0; i < QUEUE_NLIMITS; i++) {
            q.limits64[i] = 1000 + i;
            q.defLimits64[i] = 2000 + i;
        }
        q.limits64[5] = 3000000000LL; /* too wide for a word */
        for (int i = 0; i < QUEUE_SIGMAP_WIRE; i++)
            q.sigMap[i] = i;
        // The initializer is positional, so it depends on the member order of shareAcctInfoEnt.
        // The run time of 5000000000 does not fit in 32 bits, and the closing 9.0 is
        // committedRunTime, which travels only under a header bit.
        accts = {{keep("/a"), 3, 0.5f, 1, 2.0f, 0, 5000000000LL, 0.25f, 2, 0.75f, 4, 9.0f}};
        q.numOfSAccts = 1;
        q.shareAccts = accts.data();
        q.chunkJobSize = 2;
        q.imptJobBklg = 3;
        q.maxRschedTime = 17;
        q.minTaskLimit = 2;
        q.defTaskLimit = 3;
        q.numRESERVE = 1;
        // Three parallel arrays share the single count numApsFactors, so each must hold at least
        // that many elements.
        aps = {{keep("fs"), 1.5f, 2.5f, 60}};
        maps = {{keep("fs"), keep("sub")}};
        names = {{keep("f"), keep("fairshare")}};
        q.numApsFactors = 1;
        q.apsFactors = aps.data();
        q.apsFactorMaps = maps.data();
        q.apsLongNames = names.data();
        q.maxJobPreempt = 5;
        q.maxPreexecRetry = 6;
        q.localMaxPreexecRetry = 7;
        q.maxRequeues = 8;
        q.usePamCreds = 1;
        q.exclusiveCuType = 2;
        q.runTimeFactor = 0.5f;
        q.fairshareAdjustmentFactor = 0.25f;
        q.enableHistRunTime = 1;
        q.runTimeDecay = 2;
        q.fwdPendJobFactor = 0.125f;
        q.fwdJobFactor = 1.5f;
        q.maxSlotsInPool = 40;
        q.preemptDelay = 30;
        q.absClusterPreference = 1;
        q.maxRschedTime2 = 90;
        q.imptTaskBklg = 4;
        q.maxProtocolInstances = 2;
        q.cpuFrequency = 2400;
        q.hostLimitPerJob = 3;
        // numJobSizes must match this vector's length. The later key/value form writes the list as
        // "1#2#4#" with the count "3".
        sizes = {1, 2, 4};
        q.jobSizeList = sizes.data();
        q.numJobSizes = 3;
        q.localMaxPreexecRetryAction = 1;
        q.zqHostDefragTimeout = 5;
        q.zqHostDefragMinPendingTime = 6;
        q.zqHostDefragMinMemsize = 7000000000LL;
        q.zqHostDefragOrderBy = 1;
        q.chunkMaxWaitTime = 9;
        q.relaxAllocTimeMin = 1;
        q.relaxAllocTimeMax = 2;
        q.jobAcceptIntervalUnit = 1;
        q.pendTimeLimit = 100;
        q.eligiblePendTimeLimit = 200;
        // The second pair has a null value on purpose: the round trip must bring it back as null
        // and not as an empty string.
        kvs = {{keep("K"), keep("V")}, {keep("N"), nullptr}};
        q.queueKvps.numkvs = 2;
        q.queueKvps.kvs = kvs.data();
        q.estimatedRuntime = 600;
        q.qAttribExt = QUEUE_ATTR2_FWDDELAY;
        q.noqForwardDelay = 45;
    }
};

// Encodes nQueues records from q, each with nIdx load thresholds, and returns the bytes. It also
// checks that the size computed beforehand is at least as large as the real encoding. The header
// comes by value because the codec wants a pointer to one, so a caller may pass a temporary. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::vector<unsigned char> encodeReply(Q *q, int nQueues, int nIdx, TAVHeader h) {
    queueInfoReply r = {0, nQueues, nIdx, q};
    EncBuf e(1 << 16);
    EXPECT_TRUE(xdr_queueInfoReply(&e.x, &r, &h));
    std::vector<unsigned char> b = e.bytes();
    EXPECT_GE(xdrsize_QueueInfoReply(&r), (int)b.size());
    return b;
}

// Clears the reply before decoding, so whatever it held before is forgotten by the caller. The
// result is returned rather than asserted, since some tests need the decode to fail.
bool decodeReply(const std::vector<unsigned char> &b, queueInfoReply *r, TAVHeader h) {
    DecBuf d(b);
    memset(r, 0, sizeof *r);
    return xdr_queueInfoReply(&d.x, r, &h);
}

// Releases a reply by running its own codec as a free pass. The header is fixed at version 34
// whatever version the reply was decoded with, so callers need not remember theirs.
void freeReply(queueInfoReply *r) {
    TAVHeader h = hdrV(34);
    xdr_tavfree((xdrFunc_t)xdr_queueInfoReply, r, &h);
}

TEST(QueueInfo, VersionFourPeerGivesTheLaterFieldsTheirDefaults) {
    queueInfoReply r;
    // ASSERT and not EXPECT: when decoding fails, or the count is not 1, the reads through
    // queues[0] below would have nothing valid to look at.
    ASSERT_TRUE(decodeReply(golden("queue.hex", "reply_v4"), &r, hdrV(4)));
    ASSERT_EQ(r.numQueues, 1);
    const Q &q = r.queues[0];
    EXPECT_STREQ(q.queueName, "q1");
    EXPECT_STREQ(q.administrators, "admin");
    EXPECT_EQ(q.limits[0], 100);
    EXPECT_EQ(q.loadSched[0], 1.5f);
    EXPECT_EQ(q.loadStop[0], 3.0f);
    EXPECT_EQ(q.nice, 5);
    EXPECT_EQ(q.qjobLimit, 9);
    EXPECT_EQ(q.mig, 6);
    EXPECT_EQ(q.jobAcceptInterval, 11);
    EXPECT_EQ(q.newJobSchedDelay, 12);
    EXPECT_EQ(q.maxRschedTime, 0); /* its second copy is a later field */
    EXPECT_EQ(q.sigMap[0], 1);
    EXPECT_EQ(q.numOfSAccts, 0);
    EXPECT_EQ(q.shareAccts, nullptr);
    EXPECT_EQ(q.minTaskLimit, 1);
    EXPECT_EQ(q.defTaskLimit, 1);
    // The default for these texts is a single blank, which differs from both an empty string and
    // the null that adminActionCmd gets below.
    EXPECT_STREQ(q.defaultExtsched, " ");
    EXPECT_STREQ(q.mandatoryExtsched, " ");
    // Defaults differ by kind of field: these retry and preemption counts become INT_MAX, while
    // the factors and preemptDelay below become -1. A plain zeroed record would therefore not
    // pass.
    EXPECT_EQ(q.maxJobPreempt, INT_MAX);
    EXPECT_EQ(q.maxPreexecRetry, INT_MAX);
    EXPECT_EQ(q.maxRequeues, INT_MAX);
    EXPECT_EQ(q.localMaxPreexecRetry, INT_MAX);
    EXPECT_EQ(q.runTimeFactor, -1.0f);
    EXPECT_EQ(q.fairshareAdjustmentFactor, -1.0f);
    EXPECT_EQ(q.absClusterPreference, -1);
    EXPECT_EQ(q.preemptDelay, -1);
    EXPECT_STREQ(q.attribText, " ");
    EXPECT_EQ(q.zqHostDefragMinMemsize, -1);
    EXPECT_EQ(q.adminActionCmd, nullptr);
    freeReply(&r);
    EXPECT_EQ(r.queues, nullptr);
}

/* An entry decoded by itself into a record that still holds texts: the
 * fields an older peer does not send take their stated defaults, NULL for
 * the administrator action and the factor list text. */
TEST(QueueInfo, OlderEntryIntoAUsedRecordGetsNullDefaults) {
    QueueFix f(1);
    TAVHeader v12 = hdrV(12);
    std::vector<unsigned char> b = encodeReply(&f.q, 1, 1, v12);
    const std::vector<unsigned char> body(b.begin() + 16, b.end()); /* counts and frame skipped */
    // The entry codec is given the storage for these two names by the caller, unlike the other
    // texts. The extra byte is for the terminating null.
    char name[QUEUE_NAMELEN + 1], hostSpecBuf[QUEUE_NAMELEN + 1], stale[] = "stale";
    float sched[1], stop[1];
    Q q;
    memset(&q, 0, sizeof q);
    q.queueName = name;
    q.hostSpec = hostSpecBuf;
    q.loadSched = sched;
    q.loadStop = stop;
    // The old text is an array on the stack, so the decoder has to replace the pointer with null
    // without freeing what it pointed to.
    q.adminActionCmd = stale;
    q.queueGrp = stale;
    // The number of load thresholds is not part of the entry, so it is passed beside it. It must
    // agree with the encoded data and with the one-element sched and stop arrays.
    int nIdx = 1;
    DecBuf d(body);
    ASSERT_TRUE(xdr_queueInfoEnt(&d.x, &q, &v12, &nIdx));
    EXPECT_EQ(q.adminActionCmd, nullptr);
    EXPECT_EQ(q.queueGrp, nullptr);
    EXPECT_STREQ(q.description, f.q.description);
    /* The entry codec takes the index count too: freed through a stream of
     * its own, not through the three-argument free helper. */
    XDR fx;
    tq_xdrMemCreate(&fx, nullptr, 0, XDR_FREE);
    ASSERT_TRUE(xdr_queueInfoEnt(&fx, &q, &v12, &nIdx));
    // The texts are released by hand after the free pass. The queue name and host spec are skipped
    // because they point to the stack buffers above, and handing those to free would be undefined.
    for (char *Q::*m : queueInfoTexts)
        if (m != &Q::queueName && m != &Q::hostSpec) {
            free(q.*m);
            q.*m = nullptr;
        }
}

TEST(QueueInfo, NewestVersionRoundTripsEveryField) {
    QueueFix f(3);
    // Both bits change the share account's form: the user-extension bit lets committedRunTime
    // through, and the run time of 5000000000 needs the wide form to arrive whole.
    TAVHeader h = hdrV(34, TVQ_HDRBIT_USEREXT | TVQ_HDRBIT_LONG64);
    queueInfoReply r;
    ASSERT_TRUE(decodeReply(encodeReply(&f.q, 1, 3, h), &r, h));
    const Q &q = r.queues[0];
    EXPECT_STREQ(q.queueName, "normal");
    EXPECT_STREQ(q.hostSpec, "hs");
    // Pointers to members let one loop compare the same field on both sides. Since the fixture
    // gives each of these texts a different value, two swapped fields cannot pass.
    for (auto m : {&Q::description, &Q::preemption, &Q::chkpntDir, &Q::queueGrp, &Q::resRsvLimit,
                   &Q::successExitValues, &Q::networkReq, &Q::attribText, &Q::hostPreExec, &Q::hostPostExec,
                   &Q::vakReq, &Q::fwdUsers, &Q::serviceInstancePreemption, &Q::adminActionCmd})
        EXPECT_STREQ(q.*m, f.q.*m);
    EXPECT_EQ(q.loadStop[2], 12.0f);
    EXPECT_EQ(q.nice, -3);
    // The fixture fills only limits64, so the int forms are derived. 3000000000 exceeds INT_MAX
    // (2147483647) and is given as -1, while 1011 in row 11 fits and is kept.
    EXPECT_EQ(q.limits[5], -1);
    EXPECT_EQ(q.limits[11], 1011);
    EXPECT_EQ(q.defLimits[11], 2011);
    EXPECT_EQ(q.limits64[5], 3000000000LL);
    EXPECT_EQ(q.defLimits64[11], 2011);
    ASSERT_EQ(q.numOfSAccts, 1);
    EXPECT_STREQ(q.shareAccts[0].shareAcctPath, "/a");
    EXPECT_EQ(q.shareAccts[0].runTime, 5000000000LL);
    EXPECT_EQ(q.shareAccts[0].committedRunTime, 9.0f);
    EXPECT_EQ(q.maxRschedTime, 17);
    ASSERT_EQ(q.numApsFactors, 1);
    EXPECT_STREQ(q.apsLongNames[0].longName, "fairshare");
    EXPECT_EQ(q.apsFactors[0].gracePeriod, 60);
    EXPECT_EQ(q.preemptDelay, 30);
    EXPECT_EQ(q.fwdJobFactor, 1.5f);
    EXPECT_EQ(q.absClusterPreference, 1);
    EXPECT_EQ(q.maxRschedTime2, 90);
    ASSERT_EQ(q.numJobSizes, 3);
    EXPECT_EQ(std::vector<int>(q.jobSizeList, q.jobSizeList + 3), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(q.zqHostDefragMinMemsize, 7000000000LL);
    EXPECT_EQ(q.jobAcceptIntervalUnit, 1);
    ASSERT_EQ(q.queueKvps.numkvs, 2);
    EXPECT_STREQ(q.queueKvps.kvs[0].val, "V");
    // A null value must remain distinguishable from an empty one after the trip.
    EXPECT_EQ(q.queueKvps.kvs[1].val, nullptr);
    EXPECT_EQ(q.noqForwardDelay, 45);
    EXPECT_EQ(q.estimatedRuntime, 600);
    // The fixture sets only the forward-delay bit in qAttribExt, so these two bits must have been
    // added on the way through the codec. The test masks them out and leaves the other bits
    // unchecked.
    EXPECT_EQ(q.qAttribExt & (QUEUE_ATTR2_LIMITS64 | QUEUE_ATTR2_DEFRAGMEM64),
              QUEUE_ATTR2_LIMITS64 | QUEUE_ATTR2_DEFRAGMEM64);
    freeReply(&r);
}

TEST(QueueInfo, FieldsFollowThePeersVersion) {
    // One row is one peer: its version and reserved0, then the values expected after the trip. -1
    // and 0 in the columns are defaults for fields that did not travel; for instance version 22
    // turns absClusterPreference 1 into -1 and maxRschedTime2 90 into 0.
    struct Case {
        int version, reserved0;
        int absCluster, maxWait, imptTask, preemptDelay;
        int64_t wideLimit;
        bool attribText;
    } cases[] = {
        /* fields 116 and 117 as words in version 20 only, the key set
         * from 24, the version-23 key list only with reserved0 above 1 */
        {20, 0, 1, 90, -1, -1, -1, true}, {22, 0, -1, 0, -1, -1, -1, true},
        {23, 0, -1, 0, -1, -1, -1, true}, {23, 2, -1, 0, 4, -1, -1, true},
        {24, 0, 1, 90, 4, 30, -1, false}, {27, 0, 1, 90, 4, 30, -1, true},
        {30, 0, 1, 90, 4, 30, -1, true},  {34, 0, 1, 90, 4, 30, 3000000000LL, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Version 23 appears twice in the table, so the version alone would not tell which row
        // failed.
        SCOPED_TRACE(c.reserved0);
        QueueFix f(1);
        // The same header serves for encoding and decoding, so both ends agree on the version and
        // bits, and a difference from the fixture comes from the rules for that version.
        TAVHeader h = hdrV(c.version, c.reserved0);
        queueInfoReply r;
        ASSERT_TRUE(decodeReply(encodeReply(&f.q, 1, 1, h), &r, h));
        const Q &q = r.queues[0];
        EXPECT_EQ(q.absClusterPreference, c.absCluster);
        EXPECT_EQ(q.maxRschedTime2, c.maxWait);
        EXPECT_EQ(q.imptTaskBklg, c.imptTask);
        EXPECT_EQ(q.preemptDelay, c.preemptDelay);
        EXPECT_EQ(q.limits[5], -1);
        // Below version 34 the wide array stays zero, and the expected column is looked at only
        // from 34 on. The int form above is -1 in every row, because the limit is too wide for it
        // at any version.
        EXPECT_EQ(q.limits64[5], c.version >= 34 ? c.wideLimit : 0);
        EXPECT_STREQ(q.attribText, c.version >= 27 ? "t37" : " ");
        EXPECT_EQ(q.exclusiveCuType, c.version >= 22 ? 2 : -1);
        EXPECT_EQ(q.resRsvLimit != nullptr, c.version >= 23);
        // Fields inside the nested share account follow the peer's version too: shareAdjustment
        // arrives from 22 on and numPendJobs from 27 on, and older peers leave them at zero.
        EXPECT_EQ(q.shareAccts[0].shareAdjustment, c.version >= 22 ? 0.25f : 0.0f);
        EXPECT_EQ(q.shareAccts[0].numPendJobs, c.version >= 27 ? 4 : 0);
        /* the last share figure only with the user-extension bit */
        EXPECT_EQ(q.shareAccts[0].committedRunTime, 0.0f);
        freeReply(&r);
    }
}

TEST(QueueInfo, LaterParameterSet) {
    // With no load indices the threshold arrays are empty; the key/value set checked here does not
    // need them.
    QueueFix f(0);
    PKVP set;
    int size = 0;
    ASSERT_EQ(translatePost80_queueParamsToPKVPs(&f.q, &set, &size), 1);
    ASSERT_EQ(set.num_params, QUEUE_NPOST80_KEYS);
    {
        TAVHeader h = hdrV(34);
        EncBuf e;
        ASSERT_TRUE(xdr_PKVPs(&e.x, &set, &h));
        // The size reported with the set must cover its real encoding. It may be larger, so the
        // check is not for equality.
        EXPECT_GE(size, (int)e.bytes().size());
    }
    // Looks a key up by linear search and returns its value, which may be null. An absent key also
    // gives null but records a failure first, so a check for null below cannot pass just because
    // the key is not there. The set is captured by reference, so the lambda also works on the
    // second set.
    auto value = [&](const char *key) -> const char * {
        for (int i = 0; i < set.num_params; i++)
            if (strcmp(set.param[i].key, key) == 0) return set.param[i].value;
        ADD_FAILURE() << key;
        return nullptr;
    };
    EXPECT_STREQ(set.param[0].key, "PREEMPT_DELAY");
    // Each number is followed by "#", the last one included. The decoder relies on that closing
    // mark, as the test of peer texts below shows.
    EXPECT_STREQ(value("KEY_JOB_SIZE_LIST"), "1#2#4#");
    EXPECT_STREQ(value("KEY_NUM_JOB_SIZE_LIST"), "3");
    EXPECT_STREQ(value("FWD_JOB_FACTOR"), "1.500000");
    EXPECT_STREQ(value("HOST_PRE_PROC"), "t38");
    // The same variable is filled again below, so the first set has to be released before its
    // pointers are overwritten.
    free_PKVPs(&set);

    // Empty and null inputs are not treated alike, and not the same way for each key: an empty
    // hostPreExec gives a null value, while a null successExitValues gives an empty string.
    f.q.hostPreExec = f.keep("");
    f.q.successExitValues = nullptr;
    f.q.jobSizeList = nullptr;
    f.q.numJobSizes = 0;
    ASSERT_EQ(convertPost80_queueParamsToPKVPs(&f.q, &set), 1);
    EXPECT_EQ(value("HOST_PRE_PROC"), nullptr);
    EXPECT_STREQ(value("KEY_SUCCESS_EXIT_VALUES"), "");
    EXPECT_STREQ(value("KEY_JOB_SIZE_LIST"), "");
    free_PKVPs(&set);
    // A null queue is refused with 0, where success returns 1.
    EXPECT_EQ(translatePost80_queueParamsToPKVPs(nullptr, nullptr, nullptr), 0);
}

/* Replaces the XDR string `from` in b by `to` of the same padded size. */
void patchString(std::vector<unsigned char> &b, const std::string &from, const std::string &to) {
    // Both strings must fill the same number of 4-byte words, or everything after them would
    // shift. "1#2#4#" has 6 bytes and "1#2#4" has 5, so both take 2 words. A failed ASSERT here
    // leaves only this helper, not the calling test.
    ASSERT_EQ((from.size() + 3) / 4, (to.size() + 3) / 4);
    // Only the first match is changed, so the searched text must not occur earlier in the message.
    auto at = std::search(b.begin(), b.end(), from.begin(), from.end());
    ASSERT_NE(at, b.end()) << from;
    size_t pos = (size_t)(at - b.begin());
    ASSERT_GE(pos, 4u);
    // The length word stands just before the characters, high byte first: a size of 5 is written
    // as 0, 0, 0, 5.
    for (int i = 0; i < 4; i++)
        b[pos - 4 + (size_t)i] = (unsigned char)(to.size() >> (24 - 8 * i));
    // The whole padded field is cleared before copying, so a shorter text leaves no old character
    // behind. For 6 bytes this clears 8, and copying 5 then leaves three zero bytes of padding.
    std::fill(at, at + (long)((from.size() + 3) & ~3u), 0);
    std::copy(to.begin(), to.end(), at);
}

TEST(QueueInfo, JobSizeTextFromAPeer) {
    // The text and the count are separate keys and may disagree. Count 3 with only two complete
    // pieces gives {1, 2, 0}; count 2 with three pieces drops the last; count 9999 is cut to 7
    // entries, one more than the 6 characters of the text.
    struct Case {
        const char *text;
        const char *count;
        std::vector<int> want;
    } cases[] = {
        {"1#2#4", "3", {1, 2, 0}},                 /* a piece without its "#" is not taken */
        {"1#2#4#", "9999", {1, 2, 4, 0, 0, 0, 0}}, /* a count no text of this length can mean */
        {"1#2#4#", "2", {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QueueFix f(0);
        TAVHeader h = hdrV(34);
        std::vector<unsigned char> b = encodeReply(&f.q, 1, 0, h);
        // Replacing a text by itself is harmless, so rows that change only the count go through
        // the same steps.
        patchString(b, "1#2#4#", c.text);
        std::string num = std::string("KEY_NUM_JOB_SIZE_LIST");
        auto at = std::search(b.begin(), b.end(), num.begin(), num.end());
        ASSERT_NE(at, b.end());
        /* the count's value follows its key (padded) and the value's own length word */
        size_t v = (size_t)(at - b.begin()) + ((num.size() + 3) & ~3u) + 4;
        // Confirms the computed offset before anything is overwritten. The key has 21 characters,
        // padded to 24, and the length word adds 4, so the value starts 28 bytes after the key.
        ASSERT_EQ(b[v], '3');
        std::string cnt = c.count;
        // Changing the low byte of the length word is enough for these short counts. "3" and
        // "9999" both occupy one padded word, so a count text here must have one to four
        // characters.
        b[v - 1] = (unsigned char)cnt.size();
        std::fill(b.begin() + (long)v, b.begin() + (long)v + 4, 0);
        std::copy(cnt.begin(), cnt.end(), b.begin() + (long)v);
        queueInfoReply r;
        ASSERT_TRUE(decodeReply(b, &r, h));
        const Q &q = r.queues[0];
        // The array length must be right before the next line builds a vector from numJobSizes
        // elements.
        ASSERT_EQ(q.numJobSizes, (int)c.want.size());
        EXPECT_EQ(std::vector<int>(q.jobSizeList, q.jobSizeList + q.numJobSizes), c.want);
        freeReply(&r);
    }
}

TEST(QueueInfo, DecodeStorageIsReusedAndGrown) {
    // The records copied into the vector below share their pointers with these fixtures, which
    // therefore have to outlive every encode.
    QueueFix a(2), b(2), c(2);
    std::vector<Q> three = {a.q, b.q, c.q};
    TAVHeader h = hdrV(34);
    queueInfoReply r;
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 2, 2, h), &r, h));
    Q *first = r.queues;
    char *name = r.queues[1].queueName;
    // decodeReply clears r first, so the old array can only come back if the codec itself
    // remembers it. The contents of an earlier reply are thus overwritten by the next decode.
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 1, 2, h), &r, h));
    EXPECT_EQ(r.queues, first);
    // This looks at the second slot although the reply now counts one queue: a smaller reply must
    // leave the spare slot's buffers in place for later use.
    EXPECT_EQ(r.queues[1].queueName, name); /* the stored buffers stay */
    // Three queues exceed the two slots made so far. The array may move when it grows, so its
    // address is not compared with the first one here.
    ASSERT_TRUE(decodeReply(encodeReply(three.data(), 3, 2, h), &r, h));
    EXPECT_EQ(r.numQueues, 3);
    EXPECT_STREQ(r.queues[2].queueName, "normal");
    EXPECT_EQ(r.queues[2].loadStop[1], 11.0f);
    freeReply(&r);
    EXPECT_EQ(r.queues, nullptr);
    /* a free pass twice in a row has nothing left to release */
    freeReply(&r);
}

TEST(QueueInfo, BrokenRepliesFailCleanly) {
    QueueFix f(1);
    TAVHeader h = hdrV(34, TVQ_HDRBIT_USEREXT);
    std::vector<unsigned char> whole = encodeReply(&f.q, 1, 1, h);
    // XDR data comes in 4-byte units, so cutting after each word, the empty message included,
    // tries every place where a field can end. The loop stops short of the full size, since the
    // complete message is valid.
    for (size_t n = 0; n < whole.size(); n += 4) {
        queueInfoReply r;
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + (long)n);
        EXPECT_FALSE(decodeReply(cut, &r, h)) << n;
    }
    /* counts that no message can hold */
    for (int word : {0, 2}) {
        std::vector<unsigned char> b = whole;
        // This is the word's high byte, so the count becomes at least 0x7f000000, over two
        // thousand million yet still positive as a signed int. It must be refused for its size and
        // not for its sign.
        b[(size_t)word * 4] = 0x7f;
        queueInfoReply r;
        EXPECT_FALSE(decodeReply(b, &r, h)) << word;
    }
    queueInfoReply r;
    freeReply(&r);
    /* a named-factor count far beyond the message is refused before any of
     * the factor arrays is made */
    queueInfoReply huge;
    EXPECT_FALSE(decodeReply(golden("queue.hex", "aps_count_huge"), &huge, hdrV(34)));
    freeReply(&huge);
    /* a factor count read before a group name the message cannot hold:
     * the factor arrays are never made, so the entry counts no factor that
     * the next release would walk */
    queueInfoReply cut;
    EXPECT_FALSE(decodeReply(golden("queue.hex", "aps_count_group_cut"), &cut, hdrV(34)));
    // A failed decode can still leave a queue array behind, so the reply has to be released even
    // though the decode returned false.
    ASSERT_NE(cut.queues, nullptr);
    EXPECT_EQ(cut.queues[0].numApsFactors, 0);
    EXPECT_EQ(cut.queues[0].apsFactors, nullptr);
    EXPECT_EQ(cut.queues[0].apsFactorMaps, nullptr);
    EXPECT_EQ(cut.queues[0].apsLongNames, nullptr);
    freeReply(&cut);
    /* a name longer than its wire field fails the encode */
    f.q.queueName = f.keep(std::string(QUEUE_NAMELEN + 1, 'n'));
    // The name is one character over the limit: a buffer of QUEUE_NAMELEN + 1 bytes holds at most
    // QUEUE_NAMELEN characters and the terminating null.
    queueInfoReply big = {0, 1, 1, &f.q};
    EncBuf e(1 << 16);
    EXPECT_FALSE(xdr_queueInfoReply(&e.x, &big, &h));
}

/* The share account's fields in the order of its wire table: a run time
 * of two words under bit 0x80, one sign-extended word without it.  A
 * version-22 peer sends neither the two fields of version 27 nor the last
 * one; an encoder always writes the fields a decoder reads "from" a
 * version, so only the newest form reads back to the same bytes. */
TEST(QueueInfo, ShareAccountGoldenBothWays) {
    char path[] = "/a";
    shareAcctInfoEnt s;
    memset(&s, 0, sizeof s);
    s.shareAcctPath = path;
    s.shares = 5;
    s.numStartJobs = 2;
    s.priority = 1.5f;
    s.histCpuTime = 2.0f;
    s.numReserveJobs = 1;
    // The high word is 3 and the low word is 4, so writing the two halves in the wrong order
    // changes the bytes.
    s.runTime = 0x300000004LL;
    s.numForwPendJobs = 6;
    s.shareAdjustment = 0.5f;
    s.remoteForwardRatio = 0.25f;
    s.numPendJobs = 7;
    s.committedRunTime = 4.0f;
    tqtest::expectGoldenBothWays(golden("queue.hex", "share_acct_v34_bits81"), xdr_shareAcctInfoEnt, s,
                                 hdrV(34, 0x81));

    const std::vector<unsigned char> old = golden("queue.hex", "share_acct_v22");
    TAVHeader v22 = hdrV(22);
    DecBuf d(old);
    shareAcctInfoEnt back;
    memset(&back, 0, sizeof back);
    // These three start nonzero so that the zeros checked below prove that the decoder writes the
    // defaults itself, and are not left over from the memset.
    back.remoteForwardRatio = 9.0f;
    back.numPendJobs = 9;
    back.committedRunTime = 9.0f;
    ASSERT_TRUE(xdr_shareAcctInfoEnt(&d.x, &back, &v22));
    // The decoder must have used up the whole message, which shows that it did not stop before the
    // last field or expect a further one.
    EXPECT_EQ(d.pos(), old.size());
    EXPECT_STREQ(back.shareAcctPath, "/a");
    EXPECT_EQ(back.shares, 5);
    EXPECT_EQ(back.numStartJobs, 2);
    EXPECT_FLOAT_EQ(back.priority, 1.5f);
    EXPECT_FLOAT_EQ(back.histCpuTime, 2.0f);
    EXPECT_EQ(back.numReserveJobs, 1);
    // The narrow form carries one signed word, so a negative value must stay negative when widened
    // to 64 bits.
    EXPECT_EQ(back.runTime, -2);
    EXPECT_EQ(back.numForwPendJobs, 6);
    EXPECT_FLOAT_EQ(back.shareAdjustment, 0.5f);
    EXPECT_EQ(back.remoteForwardRatio, 0);
    EXPECT_EQ(back.numPendJobs, 0);
    EXPECT_EQ(back.committedRunTime, 0);

    /* encoding it again for a version-22 peer adds the two version-27
     * words, zero here, and no last figure */
    EncBuf e;
    ASSERT_TRUE(xdr_shareAcctInfoEnt(&e.x, &back, &v22));
    std::vector<unsigned char> want = old;
    // Two extra words are 8 bytes, and a float zero and an int zero are both all zero bits, so
    // padding the old message with zeros gives the expected encoding.
    want.resize(old.size() + 8, 0);
    EXPECT_EQ(e.bytes(), want);
    xdr_tavfree((xdrFunc_t)xdr_shareAcctInfoEnt, &back, &v22);
}

/* The twelve int rows of an entry from row 77 on, in wire order. */
std::array<int *, 12> intsFrom77(Q &q) {
    // Element i belongs to row 77 + i, so hostCounts[0] at index 4 is row 81 and maxTrov at index
    // 11 is row 88. The pointers refer into q, so the same list serves to fill one record and to
    // check another, and q must outlive it.
    return {&q.sjobLimit,
            &q.lendBorrowFlags,
            &q.maxCpuLend,
            &q.hostReallocationWaitTime,
            &q.hostCounts[0],
            &q.hostCounts[1],
            &q.hostCounts[2],
            &q.hostCounts[3],
            &q.jobSchedulingInterval,
            &q.hrmTaskStopGracePeriod,
            &q.minTrov,
            &q.maxTrov};
}

/* The rows after the head in the order of the entry's wire table, as a
 * version-23 encoder writes them: every value names its field, so a row
 * coded out of place or in the wrong form changes the bytes.  A version-23
 * decoder of the same bytes takes the rows up to its version and gives the
 * later ones their defaults. */
TEST(QueueInfo, LaterRowsOfAnEntryInWireOrder) {
    // A deque again, so that pointers to earlier strings survive later additions.
    std::deque<std::string> pool;
    auto keep = [&](const char *t) {
        pool.emplace_back(t);
        return pool.back().data();
    };
    Q q;
    memset(&q, 0, sizeof q);
    // Every text starts as an empty string and not as null; the fields of interest get a letter of
    // their own further down.
    for (char *Q::*f : queueInfoTexts)
        q.*f = keep("");
    shareAcctInfoEnt acct = {keep("/a"), 5, 1.5f, 2, 2.0f, 1, 7, 0.5f, 6, 0.25f, 7, 9.0f};
    q.numOfSAccts = 1;
    q.shareAccts = &acct;
    q.chkpntDir = keep("c");
    q.chkpntPeriod = 27;
    // The defaults count up from 0x20, so each row is recognisable in the bytes: row 11 holds
    // 0x2b, next to 0x0b for the limit of the same row.
    for (int i = 0; i < QUEUE_NLIMITS; i++)
        q.defLimits64[i] = 0x20 + i;
    q.limits64[11] = 0x0b;
    q.chunkJobSize = 58;
    q.imptJobBklg = 56;
    q.maxRschedTime = 51;
    q.minTaskLimit = 59;
    q.defTaskLimit = 60;
    q.numRESERVE = 49;
    q.fairshareQueues = keep("f");
    q.defaultExtsched = keep("g");
    q.mandatoryExtsched = keep("m");
    q.slotShare = 64;
    q.slotPool = keep("p");
    q.jobUnderrun = 66;
    q.jobOverrun = 67;
    q.jobIdle = 4.0f;
    q.underRCounts[0] = 69;
    q.underRCounts[1] = 70;
    q.underRCounts[2] = 71;
    q.jobWarningAction = keep("w");
    q.jobWarningTimePeriod = 72;
    q.adminActionCmd = keep("a");
    q.qgResReq = keep("q");
    q.cpuReq = keep("u");
    std::array<int *, 12> from77 = intsFrom77(q);
    for (int i = 0; i < 12; i++)
        *from77[i] = 77 + i;
    q.serviceInstancePreemption = keep("s");
    q.serviceInstanceFlags = 90;
    q.interruptibleBackfill = 91;
    apsFactorInfo factor = {keep("n"), 0.5f, 2.0f, 60};
    apsFactorMap map = {keep("x"), keep("y")};
    apsLongNameMap longName = {keep("z"), keep("L")};
    q.queueGrp = keep("G");
    q.numApsFactors = 1;
    q.apsFactors = &factor;
    q.apsFactorMaps = &map;
    q.apsLongNames = &longName;
    q.maxJobPreempt = 97;
    q.maxPreexecRetry = 98;
    q.localMaxPreexecRetry = 99;
    q.maxRequeues = 100;
    q.usePamCreds = 101;
    q.exclusiveCuType = 102;
    q.exclusiveCuTypeName = keep("e");
    q.resRsvLimit = keep("r");
    q.runTimeFactor = 0.5f;
    q.cpuTimeFactor = 1.0f;
    q.runJobFactor = 1.5f;
    q.histHours = 2.0f;
    q.committedRunTimeFactor = 2.5f;
    q.fairshareAdjustmentFactor = 3.0f;
    q.enableHistRunTime = 106;
    q.runTimeDecay = 107;
    q.maxSlotsInPool = 110;
    q.usePriorityInPool = 111;
    q.noPreemptInterval = 112;
    q.maxTotalTimePreempt = 113;
    q.zqHostDefragTimeout = 130;
    q.zqHostDefragMinPendingTime = 131;
    q.zqHostDefragMinMemsize = 132;
    q.zqHostDefragOrderBy = 133;
    q.relaxAllocTimeMin = 135;
    q.relaxAllocTimeMax = 136;
    q.jobAcceptIntervalUnit = 26;

    const std::vector<unsigned char> want = golden("queue.hex", "entry_v23_encoded");
    TAVHeader h = hdrV(23);
    // No load indices, so loadSched and loadStop may stay null in both records.
    int nIdx = 0;
    EncBuf e(1 << 14);
    ASSERT_TRUE(xdr_queueInfoEnt(&e.x, &q, &h, &nIdx));
    // An exact comparison with the stored bytes catches an order that is wrong in both directions,
    // which a round trip alone would not notice.
    EXPECT_EQ(e.bytes(), want);

    char name[QUEUE_NAMELEN + 1], spec[QUEUE_NAMELEN + 1];
    Q d;
    memset(&d, 0, sizeof d);
    d.queueName = name;
    d.hostSpec = spec;
    DecBuf b(want);
    ASSERT_TRUE(xdr_queueInfoEnt(&b.x, &d, &h, &nIdx));
    /* a version-23 decoder stops after field 104: what follows is the
     * rows read from 24, 30 and 34, 80 bytes */
    EXPECT_EQ(b.pos(), want.size() - 80);
    ASSERT_EQ(d.numOfSAccts, 1);
    EXPECT_STREQ(d.shareAccts[0].shareAcctPath, "/a");
    EXPECT_EQ(d.shareAccts[0].runTime, 7);
    EXPECT_FLOAT_EQ(d.shareAccts[0].shareAdjustment, 0.5f);
    EXPECT_EQ(d.shareAccts[0].numPendJobs, 0) << "not read below 27";
    EXPECT_STREQ(d.chkpntDir, "c");
    EXPECT_EQ(d.chkpntPeriod, 27);
    // The loop covers the first 11 defaults; the last limit and its default are checked on their
    // own. The values were set in the 64-bit arrays and arrive here in the int ones.
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(d.defLimits[i], 0x20 + i) << i;
    EXPECT_EQ(d.limits[11], 0x0b);
    EXPECT_EQ(d.defLimits[11], 0x2b);
    EXPECT_EQ(d.chunkJobSize, 58);
    EXPECT_EQ(d.imptJobBklg, 56);
    EXPECT_EQ(d.maxRschedTime, 51);
    EXPECT_EQ(d.minTaskLimit, 59);
    EXPECT_EQ(d.defTaskLimit, 60);
    EXPECT_EQ(d.numRESERVE, 49);
    EXPECT_STREQ(d.fairshareQueues, "f");
    EXPECT_STREQ(d.defaultExtsched, "g");
    EXPECT_STREQ(d.mandatoryExtsched, "m");
    EXPECT_EQ(d.slotShare, 64);
    EXPECT_STREQ(d.slotPool, "p");
    EXPECT_EQ(d.jobUnderrun, 66);
    EXPECT_EQ(d.jobOverrun, 67);
    EXPECT_FLOAT_EQ(d.jobIdle, 4.0f);
    EXPECT_EQ(d.underRCounts[2], 71);
    EXPECT_STREQ(d.jobWarningAction, "w");
    EXPECT_EQ(d.jobWarningTimePeriod, 72);
    EXPECT_STREQ(d.adminActionCmd, "a");
    EXPECT_STREQ(d.qgResReq, "q");
    EXPECT_STREQ(d.cpuReq, "u");
    // The same helper maps the decoded record, so row numbers and members cannot drift apart
    // between filling and checking.
    std::array<int *, 12> back77 = intsFrom77(d);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(*back77[i], 77 + i) << i;
    EXPECT_STREQ(d.serviceInstancePreemption, "s");
    EXPECT_EQ(d.serviceInstanceFlags, 90);
    EXPECT_EQ(d.interruptibleBackfill, 91);
    EXPECT_STREQ(d.queueGrp, "G");
    ASSERT_EQ(d.numApsFactors, 1);
    EXPECT_STREQ(d.apsFactors[0].name, "n");
    EXPECT_EQ(d.apsFactors[0].gracePeriod, 60);
    EXPECT_STREQ(d.apsFactorMaps[0].subFactor, "y");
    EXPECT_STREQ(d.apsLongNames[0].longName, "L");
    EXPECT_EQ(d.maxJobPreempt, 97);
    EXPECT_EQ(d.maxPreexecRetry, 98);
    EXPECT_EQ(d.localMaxPreexecRetry, 99);
    EXPECT_EQ(d.maxRequeues, 100);
    EXPECT_EQ(d.usePamCreds, 101);
    EXPECT_EQ(d.exclusiveCuType, 102);
    EXPECT_STREQ(d.exclusiveCuTypeName, "e");
    EXPECT_STREQ(d.resRsvLimit, "r");
    /* rows read from 24 on keep their defaults */
    EXPECT_FLOAT_EQ(d.runTimeFactor, -1.0f);
    // The bytes do carry 107 for this field, so -1 shows that the decoder went by its version and
    // not by what was left in the message.
    EXPECT_EQ(d.runTimeDecay, -1);
    EXPECT_EQ(d.maxSlotsInPool, INT_MAX);
    EXPECT_EQ(d.qAttribExt, 0);
    EXPECT_EQ(d.zqHostDefragTimeout, -1);
    EXPECT_EQ(d.relaxAllocTimeMax, -1);
    EXPECT_EQ(d.jobAcceptIntervalUnit, 0);
    // No free pass is run on this record, so all it owns is released by hand. The path goes first,
    // because it can be reached only through the array.
    FREEUP(d.shareAccts[0].shareAcctPath);
    FREEUP(d.shareAccts);
    Q *dp = &d;
    // The two skipped fields point to the stack buffers name and spec, which were not allocated.
    for (char *Q::*f : queueInfoTexts)
        if (f != &Q::queueName && f != &Q::hostSpec) FREEUP(dp->*f);
    // The strings inside the factor arrays are released before the arrays that hold their
    // pointers. One element each is enough, since numApsFactors was checked to be 1.
    FREEUP(d.apsFactors[0].name);
    FREEUP(d.apsFactorMaps[0].factor);
    FREEUP(d.apsFactorMaps[0].subFactor);
    FREEUP(d.apsLongNames[0].shortName);
    FREEUP(d.apsLongNames[0].longName);
    FREEUP(d.apsFactors);
    FREEUP(d.apsFactorMaps);
    FREEUP(d.apsLongNames);
}

} // namespace
