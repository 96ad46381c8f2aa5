/*
 * Holds the remote submit codec, xdr_submitReq4Rmt, to bytes produced without it. RmtWire keeps
 * the field values and writes them in wire order for a given version; Record owns a submitReq with
 * matching defaults, so a field changed on one side must be changed on the other before the bytes
 * compare equal. encode and decode wrap the codec with a new header per call. The tests compare
 * bytes, decode into a new Record, and check what older versions lose, what the extension sets
 * restore and which input is refused.
 */
#include "batch/tvq.objects/tvq.xdrrmtsub.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/subwire.h"

using subwire::Wire;
using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::hdrV;

namespace {

/* The remote form written from its wire tables, independent of the codec.
 * Long values are put in `set` by the test, their fields left empty. */
struct RmtWire {
    // The defaults from here on mirror Record's constructor: queue q, host h1, job j, command ls,
    // submit time 1000. Changing one without the other breaks the minimal-record tests.
    int options = 0;
    std::string queue = "q", resReq, fromHost = "h1", dependCond, jobName = "j", command = "ls", jobFile,
                inFile, outFile, errFile, preExecCmd, hostSpec;
    std::vector<std::string> askedHosts;
    // The count on the wire is this vector's size, so a test can send more or fewer than twelve
    // limits by replacing it.
    std::vector<int> limits = std::vector<int>(12, -1);
    int submitTime = 1000, beginTime = 0, termTime = 0, umask = 022, sigValue = 0, restartPid = 0,
        chkpntPeriod = 0;
    std::string chkpntDir, subHomeDir, cwd = "/w";
    std::vector<std::pair<std::string, std::string>> xf;
    std::string mailUser, projectName;
    int iowellPort = 0, maxNumProcessors = 1;
    std::string loginShell, schedHostType, timeEvent, userGroup, exceptList;
    int options2 = 0;
    std::string inFileSpool, commandSpool;
    int userPriority = -1;
    std::string rsvId, extsched, warningAction;
    int warningTimePeriod = -1;
    std::string licenseProject;
    int options3 = 0;
    std::string app;
    // Extension strings as id and text. The second entry is the text form of the 64-bit limits;
    // tests reach it as set[1], so keep the order.
    std::vector<std::pair<int, std::string>> set = {{24, ""}, {1086, subwire::noLimits64()}};
    std::string postExecCmd;
    std::vector<std::pair<int, std::string>> set2;
    int runtimeEstimation = -1;
    std::string requeueEValues;
    int initChkpntPeriod = 0, migThreshold = -1;
    std::string notifyCmd;
    int options4 = 0;
    std::string tgt, subcwd, outdir, zqTmpls, zqVmActions, dataGrp;

    // A set is a count followed by that many id and string pairs, in the order given. Duplicate
    // ids are written as they stand, which the transfer file test relies on.
    static void putSet(Wire &w, const std::vector<std::pair<int, std::string>> &s) {
        w.i32((int)s.size());
        for (auto &[id, v] : s) {
            w.i32(id);
            w.str(v);
        }
    }

    // The version decides which fields are present: the spool names start at 8, the first set and
    // a fourth word per transfer file at 17, the second set at 21. The rest is written at any
    // version, apart from the fields that follow an options3 bit.
    std::vector<unsigned char> write(int v) const {
        Wire w;
        w.u32((uint32_t)options);
        w.str(queue);
        w.str(resReq);
        w.i32(1);
        w.str(fromHost);
        w.str(dependCond);
        w.str(jobName);
        w.str(command);
        w.str(jobFile);
        w.str(inFile);
        w.str(outFile);
        w.str(errFile);
        w.str(preExecCmd);
        w.str(hostSpec);
        w.i32((int)askedHosts.size());
        for (auto &h : askedHosts)
            w.str(h);
        w.i32((int)limits.size());
        for (int l : limits)
            w.i32(l);
        for (int x : {submitTime, beginTime, termTime, umask, sigValue, restartPid, chkpntPeriod})
            w.i32(x);
        w.str(chkpntDir);
        w.str(subHomeDir);
        w.str(cwd);
        w.i32((int)xf.size());
        // An entry is built in a Wire of its own and then handed over whole through element, not
        // written field by field into the message.
        for (auto &[a, b] : xf) {
            Wire e;
            e.str(a);
            e.str(b);
            e.i32(0);
            if (v >= 17) e.i32(0);
            w.element(e);
        }
        w.i32(0); /* AFS tokens */
        w.str(mailUser);
        w.str(projectName);
        w.i32(iowellPort);
        w.i32(maxNumProcessors);
        w.str(loginShell);
        w.str(schedHostType);
        w.str(timeEvent);
        w.str(userGroup);
        w.str(exceptList);
        w.i32(options2);
        if (v >= 8) {
            w.str(inFileSpool);
            w.str(commandSpool);
        }
        w.i32(userPriority);
        w.str(rsvId);
        /* extension part */
        w.str(extsched);
        w.str(warningAction);
        w.i32(warningTimePeriod);
        w.str(licenseProject);
        w.i32(options3);
        // Presence follows the bit, never the value: with the bit clear, a filled app is left out
        // and no empty string takes its place. The same holds for the other options3 fields below.
        if (options3 & SUB3_APP) w.str(app);
        if (v >= 17) putSet(w, set);
        if (options3 & SUB3_POST_EXEC) w.str(postExecCmd);
        if (options3 & SUB3_RUNTIME_EST) w.i32(runtimeEstimation);
        w.str(requeueEValues);
        w.i32(0); /* requeue values */
        w.i32(initChkpntPeriod);
        if (options3 & SUB3_MIG_THRESHOLD) w.i32(migThreshold);
        if (v >= 21) putSet(w, set2);
        w.str(notifyCmd);
        w.i32(options4);
        // The length goes out as its own word ahead of the opaque bytes. The ticket may contain
        // zero bytes, so its size cannot be found by looking for a terminator.
        w.i32((int)tgt.size());
        w.opaque(tgt);
        for (auto *s : {&subcwd, &outdir, &zqTmpls, &zqVmActions})
            w.str(*s);
        w.i32(0); /* network: options, instances, protocols */
        // The instance count is -1 by default, as Record sets it in network.nInstance.
        w.i32(-1);
        w.i32(0);
        w.i32(0); /* stage-in files */
        w.str(dataGrp);
        return w.b;
    }
};

/* A record owning its storage as a receiver's would: fixed buffers from
 * allocSubmitReqBuffers, heap strings of the codec's own. */
struct Record {
    submitReq r;
    // Zeroing comes first, so that members not filled below are null or 0. The narrow rLimits stay
    // 0, yet the wire is expected to carry -1, because the encoder derives those words from
    // rLimits64.
    Record() {
        memset(&r, 0, sizeof r);
        EXPECT_EQ(allocSubmitReqBuffers(&r), 0);
        // A separate strdup for each member lets the codec free them one at a time; a shared or
        // literal string would break the release in the destructor.
        for (char **p :
             {&r.queue,       &r.resReq,         &r.dependCond,       &r.preExecCmd,     &r.mailUser,
              &r.loginShell,  &r.schedHostType,  &r.timeEvent,        &r.userGroup,      &r.exceptList,
              &r.rsvId,       &r.extsched,       &r.warningAction,    &r.licenseProject, &r.app,
              &r.postExecCmd, &r.requeueEValues, &r.notifyCmd,        &r.jobDescription, &r.subcwd,
              &r.outdir,      &r.zqTmpls,        &r.zqVmActions,      &r.jobGroup,       &r.sla,
              &r.apsString,   &r.flow_id,        &r.allocHostfilePath})
            *p = strdup("");
        set(&r.queue, "q");
        set(&r.jobName, "j");
        set(&r.command, "ls");
        set(&r.projectName, "");
        // The host and the directory are copied into storage that already exists, unlike the
        // strings replaced through set.
        strcpy(r.fromHost, "h1");
        strcpy(r.cwd, "/w");
        r.numProcessors = r.maxNumProcessors = 1;
        r.submitTime = 1000;
        r.umask = 022;
        r.userPriority = r.warningTimePeriod = r.runtimeEstimation = r.migThreshold = -1;
        r.network.nInstance = -1;
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            r.rLimits64[i] = -1;
    }
    // The codec walks the record first, while its pointers are still valid, and the fixed buffers
    // go afterwards. Because the destructor frees what r points to, a Record must not be copied:
    // both copies would release the same storage.
    ~Record() {
        TAVHeader h = hdrV(34);
        xdr_tavfree((xdrFunc_t)xdr_submitReq4Rmt, &r, &h);
        freeSubmitReqBuffers(&r);
    }
    // The old value is freed before it is replaced, so *p must be null or a heap pointer of its
    // own.
    static void set(char **p, const std::string &v) {
        free(*p);
        *p = strdup(v.c_str());
    }
};

// A failed encode returns an empty vector, so comparing the result with expected bytes also
// catches the failure. The ok flag is for tests that expect one.
std::vector<unsigned char> encode(submitReq *r, int v, bool *ok = nullptr) {
    TAVHeader h = hdrV(v);
    EncBuf e(1 << 16);
    bool done = xdr_submitReq4Rmt(&e.x, r, &h);
    if (ok != nullptr) *ok = done;
    return done ? e.bytes() : std::vector<unsigned char>{};
}

// Only success is reported, not whether bytes were left over. After a failure the Record still
// owns r and releases it as usual.
bool decode(const std::vector<unsigned char> &b, submitReq *r, int v) {
    TAVHeader h = hdrV(v);
    DecBuf d(b);
    return xdr_submitReq4Rmt(&d.x, r, &h);
}

TEST(SubmitReq4Rmt, MinimalRecordMatchesTheWireTablesAcrossVersions) {
    // The versions fall on different sides of the limits in write: 7 has neither spool names nor
    // sets, 16 has the spool names, 22 has both sets but leaves them empty, and 34 fills the first
    // one.
    for (int v : {7, 16, 22, 34}) {
        SCOPED_TRACE(v);
        Record rec;
        RmtWire w;
        if (v < 23) w.set.clear(); /* no job description nor limit text */
        ASSERT_EQ(encode(&rec.r, v), w.write(v));
        Record back;
        ASSERT_TRUE(decode(w.write(v), &back.r, v));
        EXPECT_STREQ(back.r.queue, "q");
        EXPECT_STREQ(back.r.command, "ls");
        EXPECT_STREQ(back.r.cwd, "/w");
        // The message carries an empty subcwd at all four versions. From 26 on it is taken as
        // sent; below that the decoder puts cwd, /w, in its place.
        EXPECT_STREQ(back.r.subcwd, v >= 26 ? "" : "/w");
        EXPECT_EQ(back.r.rLimits64[0], -1);
    }
}

TEST(SubmitReq4Rmt, MinimalRecordMatchesTheHandWrittenVector) {
    Record rec;
    const std::vector<unsigned char> want = tqtest::golden("rmtsub.hex", "minimal_v34");
    EXPECT_EQ(encode(&rec.r, 34), want);
    // Checking the model against the same vector as the codec would expose a mistake that RmtWire
    // and the encoder share.
    EXPECT_EQ(RmtWire().write(34), want);
}

TEST(SubmitReq4Rmt, OptionalFieldsFollowTheirBitsAndRoundTrip) {
    Record rec;
    rec.r.options3 = SUB3_APP | SUB3_POST_EXEC | SUB3_RUNTIME_EST | SUB3_MIG_THRESHOLD;
    Record::set(&rec.r.app, "prof");
    Record::set(&rec.r.postExecCmd, "post");
    rec.r.runtimeEstimation = 30;
    rec.r.migThreshold = 7;
    rec.r.options2 = SUB2_JOB_GROUP | 0x4;
    Record::set(&rec.r.jobGroup, "/g");
    Record::set(&rec.r.sla, "svc");
    // Five bytes with a zero in second place: the length is no multiple of four, so padding is
    // needed, and string handling would stop after one byte.
    const char tkt[] = {1, 0, 2, 3, 4};
    rec.r.tgtData = (char *)malloc(sizeof tkt);
    memcpy(rec.r.tgtData, tkt, sizeof tkt);
    rec.r.tgtLen = (int)sizeof tkt;
    // 3000000000 exceeds 2147483647, the largest 32-bit signed value, so its narrow word becomes
    // -1 and only the limit text carries it. The 5 in the next slot fits both forms.
    rec.r.rLimits64[2] = 3000000000LL;
    rec.r.rLimits64[3] = 5;

    RmtWire w;
    w.options3 = rec.r.options3;
    w.app = "prof";
    w.postExecCmd = "post";
    w.runtimeEstimation = 30;
    w.migThreshold = 7;
    w.options2 = SUB2_JOB_GROUP | 0x4;
    w.tgt = std::string(tkt, sizeof tkt);
    w.limits[2] = -1; /* too wide for a word */
    w.limits[3] = 5;
    w.set[1].second = "-1 -1 3000000000 5 -1 -1 -1 -1 -1 -1 -1 -1 ";
    ASSERT_EQ(encode(&rec.r, 34), w.write(34));

    Record back;
    ASSERT_TRUE(decode(w.write(34), &back.r, 34));
    EXPECT_STREQ(back.r.app, "prof");
    EXPECT_STREQ(back.r.postExecCmd, "post");
    EXPECT_EQ(back.r.runtimeEstimation, 30);
    EXPECT_EQ(back.r.migThreshold, 7);
    EXPECT_EQ(back.r.rLimits64[2], 3000000000LL);
    EXPECT_EQ(back.r.rLimits64[3], 5);
    EXPECT_EQ(back.r.rLimits[2], -1);
    ASSERT_EQ(back.r.tgtLen, (int)sizeof tkt);
    EXPECT_EQ(memcmp(back.r.tgtData, tkt, sizeof tkt), 0);
    /* the remote form carries neither a job group nor a service class */
    EXPECT_STREQ(back.r.jobGroup, "");
    EXPECT_STREQ(back.r.sla, "");
    // The encoder sends the job group bit unchanged, as the byte comparison shows; the decoder
    // clears it, since no group came with it, and keeps 0x4.
    EXPECT_EQ(back.r.options2, 0x4);

    /* without the bits the fields are absent and take their defaults */
    w.options3 = 0;
    Record bare;
    ASSERT_TRUE(decode(w.write(34), &bare.r, 34));
    EXPECT_STREQ(bare.r.app, "");
    EXPECT_STREQ(bare.r.postExecCmd, "");
    EXPECT_EQ(bare.r.runtimeEstimation, -1);
    EXPECT_EQ(bare.r.migThreshold, -1);

    /* a version-22 peer sees only the narrow limit, so -1 */
    Record old;
    // The limit text starts at version 23, so here 3000000000 is lost, while 5 still arrives
    // through its narrow word.
    ASSERT_TRUE(decode(encode(&rec.r, 22), &old.r, 22));
    EXPECT_EQ(old.r.rLimits64[2], -1);
    EXPECT_EQ(old.r.rLimits64[3], 5);
}

TEST(SubmitReq4Rmt, LongStringsArriveWholeThroughTheSets) {
    const std::string name(300, 'n'), pre(600, 'p'), post(700, 'o'), in(400, 'i');
    Record rec;
    Record::set(&rec.r.jobName, name);
    Record::set(&rec.r.preExecCmd, pre);
    Record::set(&rec.r.postExecCmd, post);
    // Without this bit the post-execution command would not be part of the message.
    rec.r.options3 = SUB3_POST_EXEC;
    free(rec.r.inFile);
    rec.r.inFile = strdup(in.c_str());

    Record back;
    ASSERT_TRUE(decode(encode(&rec.r, 34), &back.r, 34));
    EXPECT_EQ(std::string(back.r.jobName), name);
    EXPECT_EQ(std::string(back.r.preExecCmd), pre);
    EXPECT_EQ(std::string(back.r.postExecCmd), post);
    EXPECT_EQ(std::string(back.r.inFile), in);

    /* a version-16 peer has no set: it gets the empty strings */
    Record old;
    ASSERT_TRUE(decode(encode(&rec.r, 16), &old.r, 16));
    EXPECT_STREQ(old.r.jobName, "");
    EXPECT_STREQ(old.r.preExecCmd, "");
    EXPECT_STREQ(old.r.inFile, "");
}

// The plain field holds RMTSUB_PROJECTLEN characters at most, so 80 come back cut. Once the same
// name is also in submitExt, the decoder prefers that copy and restores all 80.
TEST(SubmitReq4Rmt, ProjectNameIsCutUnlessTheExtensionCarriesIt) {
    const std::string full(80, 'p');
    Record rec;
    Record::set(&rec.r.projectName, full);
    Record back;
    ASSERT_TRUE(decode(encode(&rec.r, 34), &back.r, 34));
    EXPECT_EQ(std::string(back.r.projectName), full.substr(0, RMTSUB_PROJECTLEN));

    add_pair2submit_ext(&rec.r.submitExt, SUBREQ_ID_PROJECTNAME, full.c_str());
    add_pair2submit_ext(&rec.r.submitExt, 1007, "x");
    // Unlike 1007, this id does not survive the trip, and dropping it is no error. The key list
    // below also fixes the order of those that remain.
    add_pair2submit_ext(&rec.r.submitExt, 4242, "dropped");
    Record ext;
    ASSERT_TRUE(decode(encode(&rec.r, 34), &ext.r, 34));
    EXPECT_EQ(std::string(ext.r.projectName), full);
    ASSERT_NE(ext.r.submitExt, nullptr);
    std::vector<int> keys(ext.r.submitExt->keys, ext.r.submitExt->keys + ext.r.submitExt->num);
    EXPECT_EQ(keys, (std::vector<int>{SUBREQ_ID_PROJECTNAME, 1007}));
}

TEST(SubmitReq4Rmt, LimitCountsOtherThanTwelve) {
    struct Case {
        std::vector<int> sent;
        std::vector<int> want;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1, -1}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {{}, std::vector<int>(12, -1)},
    };
    for (auto &c : cases) {
        RmtWire w;
        w.limits = c.sent;
        Record back;
        ASSERT_TRUE(decode(w.write(34), &back.r, 34));
        EXPECT_EQ(std::vector<int>(back.r.rLimits, back.r.rLimits + 12), c.want);
        /* without a wide value each 64-bit limit takes the narrow one */
        EXPECT_EQ(back.r.rLimits64[9], c.want[9]);
    }
}

TEST(SubmitReq4Rmt, TransferFileNamesFromTheSet) {
    RmtWire w;
    w.xf = {{"a0", "b0"}, {"a1", "b1"}, {"a2", "b2"}};
    // The text is a zero-based file index, then a path that ends at the next blank, so this
    // renames the third file's subFn to /new/path. Id 9 does the same for execFn.
    w.set.push_back({8, "2 /new/path trailing"});
    w.set.push_back({9, "0 /exec/side"});
    w.set.push_back({8, "7 /out/of/range"});
    // This comes after the valid entry for file 0 on purpose: if x were read as 0, it would
    // replace /exec/side. Bad entries are skipped and the decode still succeeds.
    w.set.push_back({9, "x /not/a/number"});
    Record back;
    ASSERT_TRUE(decode(w.write(34), &back.r, 34));
    ASSERT_EQ(back.r.nxf, 3);
    EXPECT_STREQ(back.r.xf[2].subFn, "/new/path");
    EXPECT_STREQ(back.r.xf[0].execFn, "/exec/side");
    EXPECT_STREQ(back.r.xf[1].subFn, "a1");
    EXPECT_STREQ(back.r.xf[1].execFn, "b1");
}

TEST(SubmitReq4Rmt, AFullScratchSetFailsTheEncode) {
    Record rec;
    /* two places taken by the description and the limits */
    for (int i = 0; i < ID_VARSTRINGSET_MAX - 2; i++)
        add_pair2submit_ext(&rec.r.submitExt, 1200 + i, "v");
    bool ok = false;
    encode(&rec.r, 34, &ok);
    EXPECT_TRUE(ok);
    // The set was exactly full, which is allowed. A name of 300 characters needs one more place in
    // it, so the encode must fail and not send the job without its name.
    Record::set(&rec.r.jobName, std::string(300, 'n'));
    encode(&rec.r, 34, &ok);
    EXPECT_FALSE(ok);
}

TEST(SubmitReq4Rmt, EveryCutOfAMessageFailsCleanly) {
    Record rec;
    rec.r.options3 = SUB3_POST_EXEC | SUB3_APP;
    Record::set(&rec.r.jobName, std::string(300, 'n'));
    Record::set(&rec.r.app, "a");
    add_pair2submit_ext(&rec.r.submitExt, 1007, "x");
    std::vector<unsigned char> whole = encode(&rec.r, 34);
    ASSERT_FALSE(whole.empty());
    // Fields are made of four-byte words, so the cuts run along word boundaries, from an empty
    // message to one missing its last word. Each failure also puts a partly filled Record through
    // its destructor.
    for (size_t n = 0; n < whole.size(); n += 4) {
        Record back;
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + (long)n);
        EXPECT_FALSE(decode(cut, &back.r, 34)) << n;
    }
    /* a count no message can hold is refused before anything is made */
    RmtWire w;
    w.askedHosts = {"h"};
    std::vector<unsigned char> b = w.write(34);
    // An empty string takes 4 bytes and one of up to four letters takes 8, so the sum follows the
    // fields from options to hostSpec and gives 72. A changed default moves the count, which the
    // check on its low byte, 75, is there to catch.
    size_t at = 4 + 8 + 4 + 4 + 8 + 4 + 8 + 8 + 4 * 4 + 4 + 4; /* the asked host count */
    ASSERT_EQ(b[at + 3], 1);
    // Setting the high byte turns the count 1 into 0x7f000001, about 2.1 billion. It is still
    // positive, so a test for negative counts alone would let it through.
    b[at] = 0x7f;
    Record back;
    EXPECT_FALSE(decode(b, &back.r, 34));
}

} // namespace
