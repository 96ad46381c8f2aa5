/*
 * Checks the codec of submit requests, its smaller parts and the size estimates used for send
 * buffers. A Req describes a request and can write its expected bytes itself; EncRecord turns it
 * into a submitReq for the encoder, DecRecord provides a submitReq to decode into, and expectSame
 * compares the result with the Req. The first test ties the Req writer to a stored vector, and the
 * later ones build on that writer. Some tests set process-wide values, the hub client version and
 * caller_is_daemon, and leave them set.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.submit/tvq.subsize.h"
#include "tests/base/lib/golden.h"
#include "tests/batch/tvq.proto/subwire.h"

using subwire::Req;
using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

/* What a record carries beyond its wire fields. */
struct Extra {
    std::string jobDescription;
    // All twelve values are spelled out because a shorter initializer would fill the rest with 0
    // instead of -1, which stands for no limit.
    int64_t lim64[SUBREQ_NLIMITS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Pairs of key and text, added to the record's extension list in this order.
    std::vector<std::pair<int, std::string>> ext;
};

/* A record to encode, pointing into the strings of a Req. */
struct EncRecord {
    // Its pointers borrow from the Req, the Extra and the vectors below. Both arguments must
    // therefore outlive the record and keep their strings unchanged while it is in use.
    submitReq r;
    // These are members and not locals of the constructor because the record keeps pointers into
    // their storage.
    std::vector<char *> hosts, clusters, groups, ahHosts;
    std::vector<int> ahSlots;
    std::vector<xFile> xf;
    std::vector<requeueExitValue> rq;
    allocHostInfo ah;
    EncRecord(Req &q, Extra &x) {
        // Fields that are not assigned below, such as the AFS tokens, must be sent as empty, so
        // they start as zeros.
        memset(&r, 0, sizeof r);
        r.options = q.options;
        r.queue = q.queue.data();
        r.resReq = q.resReq.data();
        r.numProcessors = q.numProcessors;
        r.fromHost = q.fromHost.data();
        r.dependCond = q.dependCond.data();
        r.jobName = q.jobName.data();
        r.command = q.command.data();
        r.jobFile = q.jobFile.data();
        r.inFile = q.inFile.data();
        r.outFile = q.outFile.data();
        r.errFile = q.errFile.data();
        r.preExecCmd = q.preExecCmd.data();
        r.hostSpec = q.hostSpec.data();
        // The list is filled completely before its data pointer is taken, since a growing vector
        // may move its storage. The other lists below follow the same order.
        for (auto &h : q.askedHosts)
            hosts.push_back(h.data());
        r.numAskedHosts = (int)hosts.size();
        r.askedHosts = hosts.data();
        // Twelve limits are read without a size check, so a Req used for encoding needs at least
        // that many. Shorter lists are used only with the Req's own writer.
        for (int i = 0; i < SUBREQ_NLIMITS; i++)
            r.rLimits[i] = q.limits[(size_t)i];
        r.submitTime = q.submitTime;
        r.beginTime = q.beginTime;
        r.termTime = q.termTime;
        r.umask = q.umask;
        r.sigValue = q.sigValue;
        r.restartPid = q.restartPid;
        r.chkpntPeriod = q.chkpntPeriod;
        r.subHomeDir = q.subHomeDir.data();
        r.chkpntDir = q.chkpntDir.data();
        r.cwd = q.cwd.data();
        for (auto &f : q.xf)
            xf.push_back({f.subFn.data(), f.execFn.data(), f.options});
        r.nxf = (int)xf.size();
        r.xf = xf.data();
        r.mailUser = q.mailUser.data();
        r.projectName = q.projectName.data();
        r.iowellPort = q.iowellPort;
        r.maxNumProcessors = q.maxNumProcessors;
        r.loginShell = q.loginShell.data();
        r.schedHostType = q.schedHostType.data();
        r.timeEvent = q.timeEvent.data();
        r.userGroup = q.userGroup.data();
        r.exceptList = q.exceptList.data();
        r.options2 = q.options2;
        r.inFileSpool = q.inFileSpool.data();
        r.commandSpool = q.commandSpool.data();
        r.userPriority = q.userPriority;
        r.rsvId = q.rsvId.data();
        r.jobGroup = q.jobGroup.data();
        r.sla = q.sla.data();
        r.extsched = q.extsched.data();
        r.warningAction = q.warningAction.data();
        r.warningTimePeriod = q.warningTimePeriod;
        r.licenseProject = q.licenseProject.data();
        r.jobFileDataLen = (int)q.jobFileData.size();
        r.jobFileData = q.jobFileData.data();
        r.options3 = q.options3;
        r.app = q.app.data();
        r.jobDescription = x.jobDescription.data();
        memcpy(r.rLimits64, x.lim64, sizeof r.rLimits64);
        // Unlike the borrowed fields, the extension list is allocated here, and the destructor has
        // to release it.
        for (auto &[k, v] : x.ext)
            add_pair2submit_ext(&r.submitExt, k, v.c_str());
        r.apsString = q.apsString.data();
        r.postExecCmd = q.postExecCmd.data();
        r.runtimeEstimation = q.runtimeEstimation;
        r.requeueEValues = q.requeueEValues.data();
        for (auto &e : q.requeue)
            rq.push_back({e[0], e[1], e[2]});
        r.requeue.numReqValues = (int)rq.size();
        r.requeue.reqValues = rq.data();
        r.initChkpntPeriod = q.initChkpntPeriod;
        r.migThreshold = q.migThreshold;
        r.notifyCmd = q.notifyCmd.data();
        r.options4 = q.options4;
        for (auto &c : q.askedClusters)
            clusters.push_back(c.data());
        r.numAskedClusters = (int)clusters.size();
        r.askedClusters = clusters.data();
        r.flow_id = q.flowId.data();
        r.tgtLen = (int)q.tgt.size();
        r.tgtData = q.tgt.data();
        r.subcwd = q.subcwd.data();
        r.outdir = q.outdir.data();
        r.zqTmpls = q.zqTmpls.data();
        r.zqVmActions = q.zqVmActions.data();
        r.network = {q.netOptions, q.netInstance, q.netProtocol, q.protocols.data()};
        r.allocHostfilePath = q.allocHostfilePath.data();
        for (auto &h : q.allocHosts) {
            ahHosts.push_back(h.first.data());
            ahSlots.push_back(h.second);
        }
        ah = {(int)ahHosts.size(), ahHosts.data(), ahSlots.data()};
        // No allocated hosts is expressed by a null pointer, not by a structure with a count of 0.
        r.allocHosts = ah.num > 0 ? &ah : nullptr;
        r.dataGrp = q.dataGrp.data();
        for (auto &g : q.exclGroups)
            groups.push_back(g.data());
        r.numExcludeUsrGroups = (int)groups.size();
        r.excludeUsrGroups = groups.data();
    }
    // Only the extension list is released; the remaining pointers belong to the Req, the Extra or
    // the member vectors.
    ~EncRecord() { freeSubmitExt(&r.submitExt); }
};

/* A record to decode into, with heap buffers in its fixed fields. */
struct DecRecord {
    submitReq r;
    DecRecord() {
        // Zeroing comes first because decoding releases what the record still holds, and random
        // pointers would be freed.
        memset(&r, 0, sizeof r);
        EXPECT_EQ(allocSubmitReqBuffers(&r), 0);
    }
    ~DecRecord() {
        // The codec's free pass releases what decoding allocated but leaves the fixed buffers, so
        // these are released separately and last.
        xdr_tavfree((xdrFunc_t)xdr_submitReq, &r, nullptr);
        freeSubmitReqBuffers(&r);
    }
};

// Turns null into a visible text, so that a null string differs from an empty one in a comparison
// and does not crash std::string.
std::string s(const char *p) {
    return p != nullptr ? p : "<null>";
}

/* The decoded record holds what the Req describes (full values). */
void expectSame(const submitReq &d, const Req &q) {
    EXPECT_EQ(d.options, q.options);
    EXPECT_EQ(s(d.queue), q.queue);
    EXPECT_EQ(s(d.resReq), q.resReq);
    EXPECT_EQ(d.numProcessors, q.numProcessors);
    EXPECT_EQ(s(d.fromHost), q.fromHost);
    EXPECT_EQ(s(d.dependCond), q.dependCond);
    EXPECT_EQ(s(d.jobName), q.jobName);
    EXPECT_EQ(s(d.command), q.command);
    EXPECT_EQ(s(d.jobFile), q.jobFile);
    EXPECT_EQ(s(d.inFile), q.inFile);
    EXPECT_EQ(s(d.outFile), q.outFile);
    EXPECT_EQ(s(d.errFile), q.errFile);
    EXPECT_EQ(s(d.preExecCmd), q.preExecCmd);
    EXPECT_EQ(s(d.hostSpec), q.hostSpec);
    // The count is asserted before the loop so that neither side is indexed beyond its end. In
    // this helper a failed assertion ends only the helper, and the calling test goes on.
    ASSERT_EQ(d.numAskedHosts, (int)q.askedHosts.size());
    for (int i = 0; i < d.numAskedHosts; i++)
        EXPECT_EQ(s(d.askedHosts[i]), q.askedHosts[(size_t)i]);
    // Limits that the Req does not list are expected as -1, the value the decoder must fill in for
    // them.
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        EXPECT_EQ(d.rLimits[i], i < (int)q.limits.size() ? q.limits[(size_t)i] : -1) << "limit " << i;
    EXPECT_EQ(d.submitTime, q.submitTime);
    EXPECT_EQ(d.umask, q.umask);
    EXPECT_EQ(s(d.subHomeDir), q.subHomeDir);
    EXPECT_EQ(s(d.chkpntDir), q.chkpntDir);
    EXPECT_EQ(s(d.cwd), q.cwd);
    ASSERT_EQ(d.nxf, (int)q.xf.size());
    for (int i = 0; i < d.nxf; i++) {
        EXPECT_EQ(s(d.xf[i].subFn), q.xf[(size_t)i].subFn);
        EXPECT_EQ(s(d.xf[i].execFn), q.xf[(size_t)i].execFn);
        EXPECT_EQ(d.xf[i].options, q.xf[(size_t)i].options);
    }
    EXPECT_EQ(s(d.mailUser), q.mailUser);
    EXPECT_EQ(s(d.projectName), q.projectName);
    EXPECT_EQ(d.maxNumProcessors, q.maxNumProcessors);
    EXPECT_EQ(s(d.loginShell), q.loginShell);
    EXPECT_EQ(s(d.userGroup), q.userGroup);
    EXPECT_EQ(s(d.inFileSpool), q.inFileSpool);
    EXPECT_EQ(s(d.commandSpool), q.commandSpool);
    EXPECT_EQ(d.userPriority, q.userPriority);
    EXPECT_EQ(s(d.extsched), q.extsched);
    EXPECT_EQ(d.warningTimePeriod, q.warningTimePeriod);
    // Byte blocks are compared by their length and not as C strings, since they may contain zero
    // bytes; a null pointer with length 0 counts as empty.
    EXPECT_EQ(std::string(d.jobFileData != nullptr ? d.jobFileData : "", (size_t)d.jobFileDataLen),
              q.jobFileData);
    EXPECT_EQ(d.options3, q.options3);
    EXPECT_EQ(s(d.postExecCmd), q.postExecCmd);
    EXPECT_EQ(d.runtimeEstimation, q.runtimeEstimation);
    ASSERT_EQ(d.requeue.numReqValues, (int)q.requeue.size());
    for (int i = 0; i < d.requeue.numReqValues; i++)
        EXPECT_EQ(d.requeue.reqValues[i].value, q.requeue[(size_t)i][1]);
    EXPECT_EQ(d.migThreshold, q.migThreshold);
    EXPECT_EQ(s(d.notifyCmd), q.notifyCmd);
    EXPECT_EQ(d.options4, q.options4);
    ASSERT_EQ(d.numAskedClusters, (int)q.askedClusters.size());
    for (int i = 0; i < d.numAskedClusters; i++)
        EXPECT_EQ(s(d.askedClusters[i]), q.askedClusters[(size_t)i]);
    EXPECT_EQ(s(d.flow_id), q.flowId);
    EXPECT_EQ(std::string(d.tgtData != nullptr ? d.tgtData : "", (size_t)d.tgtLen), q.tgt);
    EXPECT_EQ(s(d.subcwd), q.subcwd);
    EXPECT_EQ(s(d.zqVmActions), q.zqVmActions);
    EXPECT_EQ(d.network.nInstance, q.netInstance);
    EXPECT_EQ(d.network.nProtocol, q.netProtocol);
    // The protocol names are sent only when the count is above 0, so without one there is nothing
    // to compare.
    if (q.netProtocol > 0) {
        EXPECT_EQ(s(d.network.protocols), q.protocols);
    }
    EXPECT_EQ(s(d.allocHostfilePath), q.allocHostfilePath);
    if (q.allocHosts.empty()) {
        EXPECT_EQ(d.allocHosts, nullptr);
    } else {
        ASSERT_NE(d.allocHosts, nullptr);
        ASSERT_EQ(d.allocHosts->num, (int)q.allocHosts.size());
        for (int i = 0; i < d.allocHosts->num; i++) {
            EXPECT_EQ(s(d.allocHosts->hosts[i]), q.allocHosts[(size_t)i].first);
            EXPECT_EQ(d.allocHosts->slots[i], q.allocHosts[(size_t)i].second);
        }
    }
    EXPECT_EQ(s(d.dataGrp), q.dataGrp);
    ASSERT_EQ(d.numExcludeUsrGroups, (int)q.exclGroups.size());
    for (int i = 0; i < d.numExcludeUsrGroups; i++)
        EXPECT_EQ(s(d.excludeUsrGroups[i]), q.exclGroups[(size_t)i]);
}

// Encodes the Req and returns the bytes as a copy, so the temporary record may go away. The header
// is the caller's, because the encoder sets a bit in it that a later decode needs.
std::vector<unsigned char> encode(Req &rec, Extra &x, TAVHeader *h) {
    EncRecord e(rec, x);
    EncBuf b(1 << 16);
    EXPECT_TRUE(xdr_submitReq(&b.x, &e.r, h));
    return b.bytes();
}

/* A request with every list, count and byte block filled. */
Req richRequest() {
    Req q;
    q.options = 0x12;
    q.queue = "normal";
    q.resReq = "select[mem>100]";
    q.numProcessors = 2;
    q.dependCond = "done(7)";
    q.inFile = "/in";
    q.outFile = "/out";
    q.errFile = "/err";
    q.askedHosts = {"hostA", "hostB"};
    // Twelve different values, so that a limit landing in the wrong slot is noticed.
    q.limits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    q.subHomeDir = "/home/u";
    q.chkpntDir = "/ck";
    q.cwd = "/home/u/w";
    q.xf = {{"a.dat", "b.dat", 3}};
    q.mailUser = "u@x";
    q.maxNumProcessors = 4;
    q.loginShell = "/bin/sh";
    q.userGroup = "ug";
    q.options2 = 0x40;
    q.inFileSpool = "/spool/in";
    q.userPriority = 5;
    q.extsched = "digest";
    q.warningTimePeriod = 30;
    q.jobFileData = "#!/bin/sh\nls\n";
    q.options3 = 0x1;
    q.postExecCmd = "post";
    q.runtimeEstimation = 60;
    q.requeueEValues = "1 2";
    // Three numbers for each requeue value; expectSame compares the middle one, while the byte
    // comparison covers all three.
    q.requeue = {{0, 1, 1}, {0, 2, 1}, {255, 0, 0}};
    q.migThreshold = 9;
    q.notifyCmd = "notify";
    q.options4 = 0x200;
    q.askedClusters = {"c1"};
    q.flowId = "f";
    q.tgt = "TGT";
    q.subcwd = "/home/u/w";
    q.zqVmActions = "act";
    q.netOptions = 3;
    q.netInstance = 2;
    q.netProtocol = 1;
    q.protocols = "mpi";
    q.allocHostfilePath = "/hf";
    q.allocHosts = {{"n1", 2}, {"n2", 4}};
    q.dataGrp = "dg";
    q.exclGroups = {"g1", "g2"};
    return q;
}

TEST(SubmitReq, MinimalRequestMatchesHandWrittenBytes) {
    Req rec;
    Extra x;
    /* The test-side writer and the hand-written vector agree. */
    EXPECT_EQ(rec.write(34), golden("submit.hex", "subreq_minimal_v34"));

    TAVHeader h = hdrV(34);
    EXPECT_EQ(encode(rec, x, &h), golden("submit.hex", "subreq_minimal_v34"));
    // The encoder marks in the header that excluded groups follow. The same header is used for the
    // decode below, which would otherwise not read them at version 34.
    EXPECT_EQ(h.reserved0 & SUBREQ_HDR_EXCLGROUPS, SUBREQ_HDR_EXCLGROUPS);

    DecRecord d;
    DecBuf b(golden("submit.hex", "subreq_minimal_v34"));
    ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
    // The whole stream must be consumed; a field left unread would otherwise go unnoticed.
    EXPECT_EQ(b.pos(), b.buf.size());
    expectSame(d.r, rec);
    EXPECT_STREQ(d.r.jobDescription, "");
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        EXPECT_EQ(d.r.rLimits64[i], -1);
    EXPECT_EQ(d.r.submitExt, nullptr);
}

TEST(SubmitReq, RichRequestRoundTrips) {
    Req rec = richRequest();
    Extra x;
    x.jobDescription = "my job";
    for (int i = 0; i < SUBREQ_NLIMITS; i++)
        x.lim64[i] = i == 3 ? 5000000000LL : i;
    Req wire = rec;
    // The description is sent as set entry 24, and the twelve wide limits as one text under 1086,
    // each number followed by a blank.
    wire.set = {{24, "my job"}, {1086, "0 1 2 5000000000 4 5 6 7 8 9 10 11 "}};
    TAVHeader h = hdrV(34);
    auto bytes = encode(rec, x, &h);
    // Comparing bytes before decoding catches a mistake that encoder and decoder share, which a
    // plain round trip would hide.
    ASSERT_EQ(bytes, wire.write(34));

    DecRecord d;
    DecBuf b(bytes);
    ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
    expectSame(d.r, rec);
    EXPECT_STREQ(d.r.jobDescription, "my job");
    EXPECT_EQ(d.r.rLimits64[3], 5000000000LL);
    EXPECT_EQ(d.r.rLimits64[11], 11);
}

/* Long values travel as the empty string plus a set entry; the decoder puts
 * the whole value back. */
TEST(SubmitReq, LongStringsTravelInTheSet) {
    // 255 characters is the longest text sent in place and 256 the first that moves to the set. In
    // the rows below, r is the record to encode and w describes the expected bytes.
    const std::string a255(255, 'a'), a256(256, 'b'), c300(300, 'c');
    struct Case {
        const char *name;
        std::function<void(Req &, Req &)> edit;
    } cases[] = {
        {"jobName 255 in place", [&](Req &r, Req &w) { r.jobName = w.jobName = a255; }},
        {"jobName 256 under 11",
         [&](Req &r, Req &w) {
             r.jobName = a256;
             w.jobName = "";
             // The new entry goes to the front, because the set already has the entries for the
             // description and the limits and long fields come before those.
             w.set.insert(w.set.begin(), {11, a256});
         }},
        {"userGroup 59 in place", [&](Req &r, Req &w) { r.userGroup = w.userGroup = std::string(59, 'g'); }},
        {"userGroup 60 under 23",
         [&](Req &r, Req &w) {
             // This field has its own, smaller threshold: 59 characters stay in place and 60 move
             // to the set.
             r.userGroup = std::string(60, 'g');
             w.userGroup = "";
             w.set.insert(w.set.begin(), {23, r.userGroup});
         }},
        {"inFile 255 in place", [&](Req &r, Req &w) { r.inFile = w.inFile = a255; }},
        {"every long field, in step order",
         [&](Req &r, Req &w) {
             r.jobName = a256;
             r.command = c300;
             // The added letters give texts of equal length different contents, so two fields
             // exchanged under each other's ids would be noticed.
             r.inFile = a256 + "i";
             r.outFile = a256 + "o";
             r.errFile = a256 + "e";
             r.chkpntDir = a256;
             r.cwd = c300;
             r.userGroup = std::string(61, 'u');
             r.inFileSpool = c300 + "1";
             r.commandSpool = c300 + "2";
             w.jobName = w.command = w.inFile = w.outFile = w.errFile = w.chkpntDir = w.cwd = "";
             w.userGroup = w.inFileSpool = w.commandSpool = "";
             // The entries follow the order in which the encoder handles the fields, not the order
             // of their ids: 11 and 10 come before 1.
             w.set.insert(w.set.begin(), {{11, r.jobName},
                                          {10, r.command},
                                          {1, r.inFile},
                                          {2, r.outFile},
                                          {3, r.errFile},
                                          {22, r.chkpntDir},
                                          {4, r.cwd},
                                          {23, r.userGroup},
                                          {12, r.inFileSpool},
                                          {13, r.commandSpool}});
         }},
        {"transfer names of 300 characters",
         [&](Req &r, Req &w) {
             r.xf = {{"short", "x", 1}, {c300, c300 + "e", 2}};
             w.xf = {{"short", "x", 1}, {"", "", 2}};
             // Ids 8 and 9 carry the two names of a transfer file, and the leading number is its
             // index. The long names are in the second file, so both texts begin with "1 ".
             w.set.insert(w.set.begin(), {{8, "1 " + c300}, {9, "1 " + c300 + "e"}});
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Req rec, wire;
        c.edit(rec, wire);
        Extra x;
        TAVHeader h = hdrV(34);
        auto bytes = encode(rec, x, &h);
        // The full values never appear in the expected bytes in place, only in the set, while
        // expectSame below wants them back in their fields.
        EXPECT_EQ(bytes, wire.write(34));
        DecRecord d;
        DecBuf b(bytes);
        ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
        expectSame(d.r, rec);
    }
}

TEST(SubmitReq, ExtensionPairsFollowTheLimitsAndFillTheSet) {
    Req rec, wire;
    rec.projectName = wire.projectName = "p";
    Extra x;
    x.ext = {{1003, "x"}, {1062, "a-much-longer-project"}};
    wire.set.push_back({1003, "x"});
    wire.set.push_back({1062, "a-much-longer-project"});
    TAVHeader h = hdrV(34);
    auto bytes = encode(rec, x, &h);
    EXPECT_EQ(bytes, wire.write(34));

    DecRecord d;
    DecBuf b(bytes);
    ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
    // The pair with key 1062 replaces the short project name "p" that was sent in the fixed field,
    // and it also stays in the extension list.
    EXPECT_STREQ(d.r.projectName, "a-much-longer-project");
    ASSERT_NE(d.r.submitExt, nullptr);
    ASSERT_EQ(d.r.submitExt->num, 2);
    EXPECT_EQ(d.r.submitExt->keys[0], 1003);
    EXPECT_STREQ(d.r.submitExt->values[0], "x");
    EXPECT_EQ(d.r.submitExt->keys[1], 1062);

    /* The description and the limits take two of the 40 entries. */
    for (int n : {38, 39}) {
        SCOPED_TRACE(n);
        Req r;
        Extra e;
        for (int i = 0; i < n; i++)
            e.ext.push_back({1003 + i, "v"});
        EncRecord er(r, e);
        EncBuf eb(1 << 16);
        TAVHeader hh = hdrV(34);
        // 38 pairs and the two standing entries fill the set exactly; with 39 pairs the total is
        // 41 and the encoder must refuse.
        EXPECT_EQ(xdr_submitReq(&eb.x, &er.r, &hh), n == 38 ? TRUE : FALSE);
    }
    /* With one long field the room is one pair smaller. */
    Req r;
    r.jobName = std::string(300, 'j');
    Extra e;
    for (int i = 0; i < 38; i++)
        e.ext.push_back({1003 + i, "v"});
    EncRecord er(r, e);
    EncBuf eb(1 << 16);
    TAVHeader hh = hdrV(34);
    // One entry for the long job name, two standing ones and 38 pairs make 41, one more than the
    // set holds, although the same 38 pairs fitted above.
    EXPECT_FALSE(xdr_submitReq(&eb.x, &er.r, &hh));
}

/* Bytes from older senders, written by the test-side writer at their
 * version; each decodes with the defaults of the fields it lacks. */
TEST(SubmitReq, DecodesOlderSendersWithTheirDefaults) {
    struct Case {
        const char *name;
        int version;
        // Goes only into the header handed to the decoder, where it says whether groups follow at
        // version 34.
        int reserved0;
        std::function<void(Req &)> edit;
        std::function<void(const submitReq &)> check;
    } cases[] = {
        {"version 3", 3, 0,
         [](Req &q) {
             q.numProcessors = 4;
             q.mailUser = "mu";
             q.cwd = "/w";
         },
         [](const submitReq &d) {
             // With no maximum in the stream, it takes the value of numProcessors, which is 4
             // here.
             EXPECT_EQ(d.maxNumProcessors, 4);
             EXPECT_EQ(d.iowellPort, 0);
             EXPECT_STREQ(d.mailUser, "mu");
             EXPECT_STREQ(d.loginShell, "");
             // This field defaults to null, unlike its neighbours, which default to an empty
             // string.
             EXPECT_EQ(d.schedHostType, nullptr);
             EXPECT_STREQ(d.timeEvent, "");
             EXPECT_STREQ(d.userGroup, "");
             EXPECT_EQ(d.userPriority, -1);
             EXPECT_STREQ(d.inFileSpool, "");
             EXPECT_EQ(d.warningTimePeriod, -1);
             EXPECT_EQ(d.runtimeEstimation, -1);
             EXPECT_EQ(d.migThreshold, -1);
             EXPECT_STREQ(d.jobDescription, "");
             // A missing subcwd takes the value of cwd, so both name the same directory.
             EXPECT_STREQ(d.subcwd, "/w");
             EXPECT_EQ(d.network.nInstance, 0);
             EXPECT_EQ(d.network.protocols, nullptr);
             EXPECT_STREQ(d.dataGrp, "");
             EXPECT_EQ(d.allocHosts, nullptr);
             EXPECT_EQ(d.rLimits64[0], -1);
         }},
        {"version 20 reads chkpntDir first", 20, 0,
         [](Req &q) {
             q.chkpntDir = "/ck";
             q.subHomeDir = "/home/u";
             // Bit 0x80000 must not survive a decode from this version: 0x80001 comes out as 0x1.
             q.options3 = 0x80001;
             q.set.clear();
         },
         [](const submitReq &d) {
             EXPECT_STREQ(d.chkpntDir, "/ck");
             EXPECT_STREQ(d.subHomeDir, "/home/u");
             EXPECT_STREQ(d.notifyCmd, "");
             EXPECT_EQ(d.options3, 0x1);
         }},
        {"version 22 has no description", 22, 0,
         [](Req &q) {
             // Here it is bit 0x2000000 that the decoder drops, while the extension pair in the
             // set is still accepted.
             q.options3 = 0x2000001;
             q.set = {{1003, "kept"}};
         },
         [](const submitReq &d) {
             EXPECT_STREQ(d.jobDescription, "");
             EXPECT_EQ(d.options3, 0x1);
             ASSERT_NE(d.submitExt, nullptr);
             EXPECT_STREQ(d.submitExt->values[0], "kept");
         }},
        {"version 34 without the group bit ends after dataGrp", 34, 0,
         [](Req &q) {
             q.dataGrp = "dg";
             // Leaves the groups out of the written stream. With the header bit at 0 as well, the
             // decoder must stop after dataGrp and not run into the end.
             q.exclGroupsInV34 = false;
         },
         [](const submitReq &d) {
             EXPECT_STREQ(d.dataGrp, "dg");
             EXPECT_EQ(d.numExcludeUsrGroups, 0);
         }},
        {"version 34 with the group bit", 34, SUBREQ_HDR_EXCLGROUPS,
         [](Req &q) {
             // One group name has 64 characters, to show that a name of that length comes through
             // whole.
             q.exclGroups = {"g1", std::string(64, 'g')};
         },
         [](const submitReq &d) {
             ASSERT_EQ(d.numExcludeUsrGroups, 2);
             EXPECT_EQ(strlen(d.excludeUsrGroups[1]), 64u);
         }},
        {"version 35 always carries the groups", 35, 0, [](Req &q) { q.exclGroups = {"g"}; },
         [](const submitReq &d) { EXPECT_EQ(d.numExcludeUsrGroups, 1); }},
        {"10 limits leave the last two unlimited", 34, SUBREQ_HDR_EXCLGROUPS,
         [](Req &q) { q.limits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}; },
         [](const submitReq &d) {
             EXPECT_EQ(d.rLimits[9], 10);
             EXPECT_EQ(d.rLimits[10], -1);
             EXPECT_EQ(d.rLimits[11], -1);
             // The submit time is still right, which shows that the decoder went by the sender's
             // count of ten and did not read twelve limits from the stream.
             EXPECT_EQ(d.submitTime, 1000);
         }},
        {"14 limits drop the extra two", 34, SUBREQ_HDR_EXCLGROUPS,
         [](Req &q) { q.limits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}; },
         [](const submitReq &d) {
             EXPECT_EQ(d.rLimits[11], 12);
             // The two surplus limits have to be read and thrown away; left in the stream, they
             // would shift the fields after them.
             EXPECT_EQ(d.submitTime, 1000);
         }},
        {"a transfer index outside the entries is ignored", 34, SUBREQ_HDR_EXCLGROUPS,
         [](Req &q) {
             q.xf = {{"a", "b", 0}};
             // There is a single transfer file, so index 5 points outside the list and must change
             // nothing, while the entry for index 0 replaces execFn.
             q.set.push_back({8, "5 far"});
             q.set.push_back({9, "0 whole-name"});
         },
         [](const submitReq &d) {
             EXPECT_STREQ(d.xf[0].subFn, "a");
             EXPECT_STREQ(d.xf[0].execFn, "whole-name");
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Req q;
        c.edit(q);
        DecRecord d;
        DecBuf b(q.write(c.version));
        // The version is not taken from the request's bytes, so the header must name the same one
        // the bytes were written for.
        TAVHeader h = hdrV(c.version, c.reserved0);
        ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
        EXPECT_EQ(b.pos(), b.buf.size());
        c.check(d.r);
    }
}

TEST(SubmitReq, PeerVersionSwitchPutsChkpntDirFirst) {
    Req rec;
    rec.chkpntDir = "/ck";
    rec.subHomeDir = "/home/u";
    Req wire = rec;
    // The writer puts subHomeDir first at version 34. Exchanging the two values gives the bytes of
    // a stream with chkpntDir first.
    std::swap(wire.chkpntDir, wire.subHomeDir);
    Extra x;
    // The hub client version decides the order even though the header says 34. At 20 the
    // checkpoint directory goes first, and from 21 on the normal order returns.
    setHubClientHdrVersion(20);
    TAVHeader h = hdrV(34);
    EXPECT_EQ(encode(rec, x, &h), wire.write(34));
    setHubClientHdrVersion(21);
    TAVHeader h2 = hdrV(34);
    EXPECT_EQ(encode(rec, x, &h2), rec.write(34));
}

TEST(SubmitReq, HostileOrBrokenInputFails) {
    Req rich = richRequest();
    // Version 35 carries the excluded groups without a header bit, so the cuts below reach them
    // too.
    auto full = rich.write(35);
    /* Every cut short stream fails and frees what it decoded. */
    for (size_t cut = 0; cut < full.size(); cut += 4) {
        // A new record for each cut: its destructor runs the free pass once more after the failed
        // decode, so anything released but not cleared would be freed twice.
        DecRecord d;
        DecBuf b(std::vector<unsigned char>(full.begin(), full.begin() + (long)cut));
        TAVHeader h = hdrV(35);
        EXPECT_FALSE(xdr_submitReq(&b.x, &d.r, &h)) << "cut at " << cut;
        EXPECT_EQ(d.r.numAskedHosts, 0);
        EXPECT_EQ(d.r.nxf, 0);
    }
    struct Case {
        const char *name;
        std::function<void(Req &)> edit;
    } cases[] = {
        {"checkpoint directory longer than its buffer",
         [](Req &q) {
             // The text arrives through the set, so the length check on the field in the stream
             // does not see it; 257 characters must be refused when the entry is applied.
             q.set.push_back({22, std::string(257, 'd')});
         }},
        {"fromHost longer than its field", [](Req &q) { q.fromHost = std::string(65, 'h'); }},
        {"jobFile longer than its field", [](Req &q) { q.jobFile = std::string(257, 'f'); }},
        {"more set entries than the set holds",
         [](Req &q) {
             // One entry more than the 40 the set can hold.
             q.set.assign(41, {1003, "v"});
         }},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Req q;
        c.edit(q);
        DecRecord d;
        DecBuf b(q.write(34));
        TAVHeader h = hdrV(34, SUBREQ_HDR_EXCLGROUPS);
        EXPECT_FALSE(xdr_submitReq(&b.x, &d.r, &h));
    }
    /* A count far beyond the stream allocates nothing. */
    auto bytes = Req().write(34);
    // The sum walks over the fields before the count, padded strings included, and comes to byte
    // 68.
    const size_t hostsAt = 4 * 4 + 8 + 4 + 8 + 8 + 4 * 5 + 4; /* the asked host count */
    // XDR is big-endian, so this is the count's highest byte, and the count becomes at least
    // 0x7F000000, over two billion hosts.
    bytes[hostsAt] = 0x7F;
    DecRecord d;
    DecBuf b(bytes);
    TAVHeader h = hdrV(34, SUBREQ_HDR_EXCLGROUPS);
    EXPECT_FALSE(xdr_submitReq(&b.x, &d.r, &h));

    /* A missing string is refused on encode; dataGrp alone may be absent. */
    Req r;
    Extra x;
    EncRecord e(r, x);
    e.r.dataGrp = nullptr;
    EncBuf eb(1 << 16);
    TAVHeader he = hdrV(34);
    EXPECT_TRUE(xdr_submitReq(&eb.x, &e.r, &he));
    // The null group is sent as an empty string, byte for byte like the untouched request.
    EXPECT_EQ(eb.bytes(), r.write(34));
    // Any other string must be present: the same record that was just encoded is refused once its
    // queue is null.
    e.r.queue = nullptr;
    EncBuf eb2(1 << 16);
    EXPECT_FALSE(xdr_submitReq(&eb2.x, &e.r, &he));
}

TEST(SubmitReq, DecodingAgainReleasesTheEarlierRecord) {
    Req rich = richRequest();
    auto bytes = rich.write(35);
    DecRecord d;
    TAVHeader h = hdrV(35);
    for (int i = 0; i < 2; i++) {
        DecBuf b(bytes);
        ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
        expectSame(d.r, rich);
        /* What the free pass leaves to the owner. */
        freeSubmitReqBuffers(&d.r);
        ASSERT_EQ(allocSubmitReqBuffers(&d.r), 0);
    }
}

/* A record the job reader reuses from job to job is decoded into again
 * without its owner's release in between: the transfer files, tokens and
 * group lists of the earlier job go with the next decode (the sanitizer
 * build reports a leak otherwise). */
TEST(SubmitReq, DecodingIntoAReusedRecordReleasesItsArrays) {
    Req rich = richRequest();
    // Two transfer files, so that releasing only the first one would still leak.
    rich.xf = {{"a.dat", "b.dat", 3}, {"c.dat", "d.dat", 1}};
    auto bytes = rich.write(35);
    DecRecord d;
    TAVHeader h = hdrV(35);
    // The record is neither cleared nor released between passes. Each decode after the first finds
    // the lists of the previous one and must free them before it stores its own.
    for (int i = 0; i < 3; i++) {
        DecBuf b(bytes);
        ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
        expectSame(d.r, rich);
    }
}

/* AFS tokens decoded into a request belong to its owner, who releases them
 * with the buffers; a decode that fails after them releases them at once
 * (the sanitizer build reports what either would leak). */
TEST(SubmitReq, DecodedAfsTokensAreReleasedWithTheRequest) {
    std::vector<char> blob(48, 0);
    const int words[] = {4, 0, 24, 7, 0, 0, 1001, 1, 2, 1}; /* n, secret, 24, handle, key, key, ... */
    // Fills three words of the 48-byte block, at offsets 0, 8 and 12, with 4, 24 and 7; what is
    // not written stays zero.
    memcpy(blob.data(), &words[0], 4);
    memcpy(blob.data() + 8, &words[2], 4);
    memcpy(blob.data() + 12, &words[3], 4);
    // Copies five bytes, terminator included, so the decoded block can be compared as a C string
    // from offset 40.
    memcpy(blob.data() + 40, "cell", 5);
    char enc[] = "ab";
    struct afsToken tok = {(int)blob.size(), blob.data(), {2, enc}};
    Req rich = richRequest();
    Extra x;
    EncRecord e(rich, x);
    // The token borrows local memory. That is fine for encoding, because EncRecord frees nothing
    // but its extension list.
    e.r.afsTokens = {1, &tok};
    EncBuf eb(1 << 16);
    TAVHeader h = hdrV(35);
    ASSERT_TRUE(xdr_submitReq(&eb.x, &e.r, &h));
    auto bytes = eb.bytes();
    {
        DecRecord d;
        DecBuf b(bytes);
        ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
        ASSERT_EQ(d.r.afsTokens.num, 1);
        EXPECT_STREQ(d.r.afsTokens.tok[0].data + 40, "cell");
        // Only two bytes are sent, without a terminator, so they are compared by length.
        EXPECT_EQ(std::string(d.r.afsTokens.tok[0].enc.data, 2), "ab");
    }
    /* Every cut after the token (its cell name found in the stream). */
    const unsigned char cellName[] = {'c', 'e', 'l', 'l'};
    auto at = std::search(bytes.begin(), bytes.end(), cellName, cellName + 4);
    ASSERT_NE(at, bytes.end());
    // The name begins the last 8 of the block's 48 bytes, so a cut 24 bytes further on leaves the
    // block whole. The decode then fails in a later field, with the token already allocated.
    for (size_t cut = (size_t)(at - bytes.begin()) + 24; cut < bytes.size(); cut += 4) {
        DecRecord d;
        DecBuf b(std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)cut));
        EXPECT_FALSE(xdr_submitReq(&b.x, &d.r, &h)) << "cut at " << cut;
        // Count and pointer must both be cleared, since the record's destructor would otherwise
        // release the token again.
        EXPECT_EQ(d.r.afsTokens.num, 0);
        EXPECT_EQ(d.r.afsTokens.tok, nullptr);
    }
}

TEST(SubmitReq, DaemonReconcilesWideAndNarrowLimits) {
    // Turns on the reconciling of the 32-bit and 64-bit limits. The value is process-wide and is
    // not set back here.
    caller_is_daemon = 1;
    Req rec;
    Extra x;
    x.lim64[0] = 100;
    x.lim64[1] = 5000000000LL;
    EncRecord e(rec, x);
    EncBuf eb(1 << 16);
    TAVHeader h = hdrV(34);
    ASSERT_TRUE(xdr_submitReq(&eb.x, &e.r, &h));
    // The encoder writes into the caller's record: 100 fits an int and is copied to the narrow
    // limit, while 5000000000 does not fit and leaves -1 there.
    EXPECT_EQ(e.r.rLimits[0], 100);
    EXPECT_EQ(e.r.rLimits[1], -1);

    DecRecord d;
    DecBuf b(eb.bytes());
    ASSERT_TRUE(xdr_submitReq(&b.x, &d.r, &h));
    // After decoding, both wide values are whole again, so the narrow -1 must not overwrite the
    // larger one.
    EXPECT_EQ(d.r.rLimits64[0], 100);
    EXPECT_EQ(d.r.rLimits64[1], 5000000000LL);
    EXPECT_EQ(d.r.rLimits64[2], -1);
}

TEST(SubmitReqParts, SmallCodecs) {
    /* A NULL string travels as the empty string and comes back as one. */
    char *none = nullptr;
    EncBuf e;
    ASSERT_TRUE(xdr_var_string2(&e.x, &none));
    ASSERT_TRUE(xdr_VAR_stringA(&e.x, &none));
    // Both strings went into the same buffer, so the eight zero bytes are two length words of 0.
    EXPECT_EQ(e.bytes(), std::vector<unsigned char>(8, 0));
    DecBuf d(e.bytes());
    char *got = nullptr, *got2 = nullptr;
    ASSERT_TRUE(xdr_var_string2(&d.x, &got));
    ASSERT_TRUE(xdr_VAR_stringA(&d.x, &got2));
    EXPECT_STREQ(got, "");
    EXPECT_STREQ(got2, "");
    free(got);
    free(got2);
    // A null string is accepted, but a null address of the string is not.
    EXPECT_FALSE(xdr_var_string2(&e.x, nullptr));

    /* A staging entry: its size low word first. */
    subwire::Wire w;
    w.i32(1);
    w.str("h");
    w.str("/f");
    w.str("");
    // The low word is 2 and the high word 1, so the size is 1 * 2^32 + 2, or 0x100000002.
    w.u32(2);
    w.u32(1);
    w.i32(77);
    stinfile st;
    memset(&st, 0, sizeof st);
    DecBuf ds(w.b);
    TAVHeader h = hdrV(34);
    ASSERT_TRUE(xdr_stinfile_(&ds.x, &st, &h));
    EXPECT_STREQ(st.name, "/f");
    EXPECT_EQ(st.size, 0x100000002ull);
    EXPECT_EQ(st.modifyTime, 77);
    EncBuf es;
    ASSERT_TRUE(xdr_stinfile_(&es.x, &st, &h));
    // Encoding what was decoded gives back the hand-built bytes, which fixes the word order in
    // both directions.
    EXPECT_EQ(es.bytes(), w.b);
    xdr_tavfree((xdrFunc_t)xdr_stinfile_, &st, &h);

    /* The network requirement: protocols only when counted. */
    networkReq n = {1, 2, 0, (char *)"ignored"};
    EncBuf en;
    ASSERT_TRUE(xdr_networkReq(&en.x, &n, &h));
    // With a protocol count of 0 only the three integers are sent, and the text is left out
    // although the pointer is set.
    EXPECT_EQ(en.bytes().size(), 12u);
    networkReq n2 = {1, 2, 1, (char *)"mpi"};
    EncBuf en2;
    ASSERT_TRUE(xdr_networkReq(&en2.x, &n2, &h));
    // The estimate sizes send buffers, so it may be larger than the encoded form but not smaller.
    EXPECT_LE(en2.bytes().size(), (size_t)xdrsize_networkReq(&n2));
    EXPECT_EQ(xdrsize_networkReq(&n2), 24);

    /* The short form a job record embeds. */
    submitReq sr;
    // The short form covers only the three strings and the submit time; the zeroed rest must not
    // be touched by it.
    memset(&sr, 0, sizeof sr);
    sr.jobName = (char *)"j";
    sr.queue = (char *)"q";
    sr.fromHost = (char *)"h";
    sr.submitTime = 5;
    EncBuf eshort;
    ASSERT_TRUE(xdr_submitReq_short(&eshort.x, &sr, &h));
    subwire::Wire ws;
    ws.str("j");
    ws.str("q");
    ws.str("h");
    ws.i32(5);
    EXPECT_EQ(eshort.bytes(), ws.b);
    submitReq back;
    memset(&back, 0, sizeof back);
    DecBuf dshort(ws.b);
    ASSERT_TRUE(xdr_submitReq_short(&dshort.x, &back, &h));
    EXPECT_STREQ(back.fromHost, "h");
    EXPECT_EQ(back.submitTime, 5);
    xdr_tavfree((xdrFunc_t)xdr_submitReq_short, &back, &h);
    // The free pass also clears the pointers, so the record could be used for another decode.
    EXPECT_EQ(back.jobName, nullptr);
}

TEST(SubmitReqParts, SizeEstimates) {
    submitReq r;
    memset(&r, 0, sizeof r);
    // The lengths sit around the point where the estimate counts a text as long: 255 is counted
    // and 254 is not, although the encoder still sends 255 characters in place.
    std::string cwd(300, 'c'), in(255, 'i'), err(254, 'e');
    r.cwd = cwd.data();
    r.inFile = in.data();
    r.errFile = err.data();
    r.outFile = (char *)"";
    /* 1296 + 300 for cwd, 8 + 256 for inFile; errFile is not long. */
    EXPECT_EQ(xdrIdVarStrSubSize(&r), 1296 + 300 + 8 + 256);
    r.cwd = (char *)"/w";
    r.inFile = (char *)"";
    // 1288 is the base with no long text. Each long one adds 8 plus its length with terminator,
    // rounded down to a multiple of four, so cwd's 300 characters add 308.
    EXPECT_EQ(xdrIdVarStrSubSize(&r), 1288);

    EXPECT_EQ(xdrsize_submit_ext(nullptr), 0);
    submit_ext *ext = nullptr;
    add_pair2submit_ext(&ext, 1003, "");
    add_pair2submit_ext(&ext, 1004, "abcde");
    // The rounding leaves 0 for the empty value and 4 for "abcde", whose 6 bytes include the
    // terminator.
    EXPECT_EQ(xdrsize_submit_ext(ext), 4 + 12 + 0 + 12 + 4);
    freeSubmitExt(&ext);

    /* The extension list's share of the set never outgrows its estimate. */
    for (size_t len = 0; len < 40; len++) {
        submit_ext *e = nullptr;
        add_pair2submit_ext(&e, 1003, std::string(len, 'v').c_str());
        id_VarStringSet set;
        // The count alone marks the set as empty, and it has to be set before the first entry is
        // added.
        set.setC = 0;
        add_VarStringSet(&set, 1003, e->values[0]);
        EncBuf b;
        ASSERT_TRUE(xdr_id_VarStringSet(&b.x, &set));
        EXPECT_LE(b.bytes().size(), (size_t)xdrsize_submit_ext(e)) << len;
        freeId_VarStringSet(&set);
        freeSubmitExt(&e);
    }
}

} // namespace

namespace {

/* The send buffer of a submission is the two estimates together; a request
 * with long strings and extension pairs never outgrows it. */
TEST(SubmitReqParts, RequestFitsItsSendBuffer) {
    // Each length up to 270 is tried, which crosses the limits at 60 and 256 characters, and then
    // steps of 41 cover longer texts up to 700.
    for (size_t len = 0; len <= 700; len += (len < 270 ? 1 : 41)) {
        SCOPED_TRACE(len);
        Req rec = richRequest();
        std::string text(len, 't');
        rec.jobName = rec.command = rec.inFile = rec.outFile = rec.errFile = rec.cwd = text;
        rec.chkpntDir = rec.inFileSpool = rec.commandSpool = text;
        rec.userGroup = text;
        rec.xf = {{text, text, 1}};
        Extra x;
        x.jobDescription = text;
        x.ext = {{1003, text}, {1062, text}};
        EncRecord e(rec, x);
        // The buffer is much larger than the estimate, so a request that outgrows it shows as a
        // failed comparison and not as a failed encode.
        EncBuf b(1 << 16);
        TAVHeader h = hdrV(34);
        ASSERT_TRUE(xdr_submitReq(&b.x, &e.r, &h));
        // The first estimate is for the fixed fields and the second for the set, and only their
        // sum is required to cover the request.
        EXPECT_LE(b.bytes().size(), (size_t)(xdrSubReqSize(&e.r) + xdrIdVarStrSubSize(&e.r)));
    }
}

} // namespace

namespace {

/* A short text under a fixed field's id must not shrink the field's buffer
 * below its wire limit: the next decode into the record fills it whole. */
TEST(SubmitReq, ShortSetTextsKeepTheFieldsBuffersWhole) {
    Req first;
    // Ids 1, 4 and 12 belong to inFile, cwd and inFileSpool, the same three fields that the second
    // request fills.
    first.set.push_back({1, "x"});
    first.set.push_back({4, "/c"});
    first.set.push_back({12, "s"});
    Req second;
    // 256 characters is the most these fields accept in place. The encoder would move such a text
    // to the set, so the bytes come from the Req's writer.
    second.inFile = second.cwd = second.inFileSpool = std::string(256, 'w');
    // One record serves both decodes, because the buffers left by the first are what the second
    // writes into.
    DecRecord d;
    TAVHeader h = hdrV(34, SUBREQ_HDR_EXCLGROUPS);
    DecBuf b1(first.write(34));
    ASSERT_TRUE(xdr_submitReq(&b1.x, &d.r, &h));
    EXPECT_STREQ(d.r.inFile, "x");
    EXPECT_STREQ(d.r.cwd, "/c");
    DecBuf b2(second.write(34));
    // Had the first decode swapped a field's buffer for a copy just big enough for "x", this one
    // would write 256 characters beyond its end.
    ASSERT_TRUE(xdr_submitReq(&b2.x, &d.r, &h));
    EXPECT_EQ(std::string(d.r.inFile), second.inFile);
    EXPECT_EQ(std::string(d.r.cwd), second.cwd);
    EXPECT_EQ(std::string(d.r.inFileSpool), second.inFileSpool);
}

} // namespace
