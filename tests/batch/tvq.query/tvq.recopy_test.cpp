/*
 * Checks the deep copies and releases of batch records: submissions, jobs, hosts, queues, wire
 * replies and provisioning replies. Copy tests build a source largely from stack memory and
 * literals, copy it, compare members and then release only the copy, so storage still shared with
 * the source would end in a bad free. Release tests build records on the heap, since the release
 * frees what the members point to. Records are often released twice in a row, which works only if
 * the first pass clears pointers and counts. Several checks also fix which members a copy leaves
 * out.
 */
#include "batch/tvq.query/tvq.recopy.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Builds a heap array of heap strings, the shape the release functions expect to free piece by
// piece. No terminating null is added, so the caller has to store the matching count beside the
// array: strings({"h1", "h2"}) goes with a count of 2.
char **strings(std::initializer_list<const char *> list) {
    char **a = (char **)calloc(list.size(), sizeof(char *));
    size_t i = 0;
    for (const char *s : list)
        a[i++] = strdup(s);
    return a;
}

TEST(RecordCopies, ArrayCopiesOfNothingAreNull) {
    char *one[] = {(char *)"a"};
    int ints[] = {1};
    // A zero count, a negative count and a missing list all give null, so a caller cannot tell
    // these cases apart from the result.
    EXPECT_EQ(copyStringArray(0, one), nullptr);
    EXPECT_EQ(copyStringArray(-1, one), nullptr);
    EXPECT_EQ(copyStringArray(3, nullptr), nullptr);
    EXPECT_EQ(copyIntArray(0, ints), nullptr);
    EXPECT_EQ(copyShareAcctInfoEnt(0, nullptr), nullptr);
    struct queueKVP none = copyKeyValPairInfo(0, nullptr);
    EXPECT_EQ(none.numkvs, 0);
    EXPECT_EQ(none.kvs, nullptr);
    char *withNull[] = {(char *)"x", nullptr};
    char **c = copyStringArray(2, withNull);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c[1], ""); /* a missing text becomes an empty one */
    free(c[0]);
    free(c[1]);
    free(c);
}

// The source's texts and arrays are stack memory or literals, so src must never be passed to
// freeSubmit. Its one heap member is submitExt, which is released on its own.
TEST(RecordCopies, SubmitCopiesWhatItOwnsAndReleasesTwiceHarmlessly) {
    char queue[] = "normal", tmpl[] = "t1", outdir[] = "/o";
    char *hosts[] = {(char *)"h1", (char *)"h2"};
    xFile xf[] = {{(char *)"a", (char *)"b", 3}};
    submit src = {};
    src.jobName = nullptr; /* becomes an empty text */
    src.queue = queue;
    src.numAskedHosts = 2;
    src.askedHosts = hosts;
    src.nxf = 1;
    src.xf = xf;
    src.zqTmpls = nullptr;
    src.zqVmActions = tmpl;
    src.outdir = outdir; /* not copied */
    src.options4 = 7;    /* not copied */
    // The value needs more than 32 bits, so a copy that narrowed the limits to int would be
    // caught.
    src.rLimits64[3] = 5000000000LL;
    add_pair2submit_ext(&src.submitExt, 1007, "v");
    submit dst = {};
    copySubmit(&dst, &src);
    EXPECT_STREQ(dst.jobName, "");
    EXPECT_STREQ(dst.queue, "normal");
    EXPECT_NE(dst.queue, src.queue);
    // Null texts follow two rules in a submission: a null jobName is copied as an empty text,
    // while a null zqTmpls stays null. Code reading a copy still has to test zqTmpls.
    EXPECT_EQ(dst.zqTmpls, nullptr);
    EXPECT_STREQ(dst.zqVmActions, "t1");
    EXPECT_EQ(dst.outdir, nullptr);
    EXPECT_EQ(dst.options4, 0);
    EXPECT_EQ(dst.rLimits64[3], 5000000000LL);
    ASSERT_EQ(dst.numAskedHosts, 2);
    EXPECT_STREQ(dst.askedHosts[1], "h2");
    ASSERT_EQ(dst.nxf, 1);
    EXPECT_STREQ(dst.xf[0].execFn, "b");
    EXPECT_EQ(dst.xf[0].options, 3);
    ASSERT_NE(dst.submitExt, nullptr);
    EXPECT_NE(dst.submitExt, src.submitExt);
    // The source's extension goes first. If the copy had kept the same pointer, freeSubmit(&dst)
    // would free it a second time.
    freeSubmitExt(&src.submitExt);
    dst.outdir = strdup("/released"); /* a release frees it though a copy never sets it */
    freeSubmit(&dst);
    EXPECT_EQ(dst.queue, nullptr);
    EXPECT_EQ(dst.askedHosts, nullptr);
    EXPECT_EQ(dst.numAskedHosts, 0);
    EXPECT_EQ(dst.nxf, 0);
    // The second release relies on the first having nulled the pointers and zeroed the counts. The
    // next call shows that a null record is accepted too.
    freeSubmit(&dst);
    freeSubmit(nullptr);
    copySubmit(nullptr, &src);
}

TEST(RecordCopies, JobRecordDeepCopy) {
    jobInfoEnt src = {};
    src.jobId = 42;
    src.user = (char *)"alice";
    // The copy keeps the count of 3 and a null list. Whoever walks exHosts in a copied record must
    // therefore check the pointer and not rely on the count alone.
    src.numExHosts = 3; /* a positive count beside no list */
    src.exHosts = nullptr;
    int reasons[] = {5, 6};
    src.numPendReasons = 2;
    src.pendReasonCodes = reasons;
    float sched[] = {1.0f, 2.0f};
    src.numLoadIndices = 2;
    src.loadSched = sched;
    src.loadStop = sched;
    pidInfo pids[] = {{1, 2, 3, 4}};
    src.runUsage.npids = 1;
    src.runUsage.pidInfo = pids;
    src.runUsage.mem = 99;
    jobExternalMsg m = {1, 2, (char *)"desc", 7, 10, 100, 1, (char *)"bob"};
    // The null second entry must survive as a null in the same position. The copy can neither
    // dereference it nor close the gap, because numExternalMsg still counts it.
    jobExternalMsg *msgs[] = {&m, nullptr};
    src.numExternalMsg = 2;
    src.externalMsg = msgs;
    float vals[] = {0.5f};
    reserveItem items[] = {{(char *)"mem", 1, vals, 9}};
    src.numReservedItems = 1;
    src.reservedItems = items;
    src.numStinFiles = 0;
    src.srcCluster = (char *)"c1"; /* not copied */
    src.submit.queue = (char *)"q";

    // The copy comes back as a new heap record, unlike copySubmit, which fills a record supplied
    // by the caller.
    jobInfoEnt *c = copyJobInfoEnt(&src);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->jobId, 42);
    EXPECT_STREQ(c->user, "alice");
    EXPECT_STREQ(c->cwd, "");
    EXPECT_EQ(c->numExHosts, 3);
    EXPECT_EQ(c->exHosts, nullptr);
    EXPECT_EQ(c->pendReasonCodes[1], 6);
    EXPECT_EQ(c->loadStop[1], 2.0f);
    EXPECT_EQ(c->runUsage.mem, 99);
    EXPECT_EQ(c->runUsage.pidInfo[0].jobid, 4);
    ASSERT_NE(c->externalMsg, nullptr);
    EXPECT_STREQ(c->externalMsg[0]->desc, "desc");
    EXPECT_EQ(c->externalMsg[0]->local, 0);
    EXPECT_EQ(c->externalMsg[1], nullptr);
    EXPECT_STREQ(c->reservedItems[0].name, "mem");
    EXPECT_EQ(c->reservedItems[0].values[0], 0.5f);
    EXPECT_EQ(c->numStinFiles, 0);
    EXPECT_EQ(c->stinFiles, nullptr);
    EXPECT_EQ(c->srcCluster, nullptr);
    EXPECT_STREQ(c->submit.queue, "q");
    // This releases what the members point to but not the record itself, which is why c can still
    // be read below and needs its own free at the end.
    freeJobInfoEnt(c);
    EXPECT_EQ(c->user, nullptr);
    EXPECT_EQ(c->numExternalMsg, 0);
    freeJobInfoEnt(c); /* nothing left to release */
    free(c);
    EXPECT_EQ(copyJobInfoEnt(nullptr), nullptr);
}

// Each release takes over heap members built by hand here. A count has to match its array, because
// the release walks that many entries.
TEST(RecordCopies, WireRecordReleases) {
    submitReq *req = (submitReq *)calloc(1, sizeof *req);
    ASSERT_EQ(allocSubmitReqBuffers(req), 0);
    req->jobName = strdup("j");
    req->askedHosts = strings({"h1", "h2"});
    req->numAskedHosts = 2;
    req->xf = (xFile *)calloc(1, sizeof(xFile));
    req->xf[0].subFn = strdup("s");
    req->nxf = 1;
    req->jobFileData = (char *)malloc(8);
    req->jobFileDataLen = 8;
    req->requeue.reqValues = (requeueExitValue *)calloc(2, sizeof(requeueExitValue));
    req->requeue.numReqValues = 2;
    req->network.protocols = strdup("mpi");
    add_pair2submit_ext(&req->submitExt, 1007, "x");
    req->stinFile = (stinfile *)calloc(1, sizeof(stinfile));
    req->stinFile[0].name = strdup("f");
    req->nStinFile = 1;

    jobInfoReply reply = {};
    // The request now belongs to the reply. The test never frees req itself, so the reply's
    // release has to take the request's members and the request record as well.
    reply.jobBill = req;
    reply.toHosts = strings({"a"});
    reply.numToHosts = 1;
    reply.execHome = strdup("/home");
    int table[] = {1, 2}; /* the decoder's own: let go, not freed */
    reply.reasonTb = table;
    reply.numReasons = 2;
    reply.reserveItems = (reserveItem *)calloc(1, sizeof(reserveItem));
    reply.reserveItems[0].name = strdup("r");
    reply.numReserveItems = 1;
    // Two entries, each with its own text, make the release walk the whole array before freeing
    // it.
    reply.networkAlloc = (networkAlloc *)calloc(2, sizeof(networkAlloc));
    reply.networkAlloc[0].networkID = strdup("net0");
    reply.networkAlloc[1].networkID = strdup("net1");
    reply.numNetworkAlloc = 2;
    freeJobInfoReply(&reply);
    EXPECT_EQ(reply.jobBill, nullptr);
    EXPECT_EQ(reply.reasonTb, nullptr);
    EXPECT_EQ(reply.numToHosts, 0);
    EXPECT_EQ(reply.networkAlloc, nullptr);
    EXPECT_EQ(reply.numNetworkAlloc, 0);
    freeJobInfoReply(&reply);

    jobInfoHead head = {};
    head.jobIds = (int64_t *)calloc(2, sizeof(int64_t));
    head.hostNames = strings({"h"});
    head.numHosts = 1;
    head.clusterNames = strings({"c1", "c2"});
    head.numClusters = 2;
    head.numRemoteHosts = (int *)calloc(2, sizeof(int));
    // The list is indexed by cluster, in step with numRemoteHosts. Cluster 0 has a count of 0 and
    // a null list, while cluster 1 has two hosts, so the release must pass over an empty cluster
    // and go on.
    head.remoteHosts = (char ***)calloc(2, sizeof(char **));
    head.remoteHosts[1] = strings({"r1", "r2"});
    head.numRemoteHosts[1] = 2;
    freeCompleteJobHead(&head);
    EXPECT_EQ(head.numClusters, 0);
    EXPECT_EQ(head.remoteHosts, nullptr);
    freeCompleteJobHead(&head);

    submitHubReply sr = {1, strdup("q"), 0, strdup("bad")};
    freeSubmitHubReply(&sr);
    EXPECT_EQ(sr.queue, nullptr);
    lenData ld = {4, (char *)malloc(4)};
    freeLenData(&ld);
    EXPECT_EQ(ld.len, 4); /* the length stays */
    EXPECT_EQ(ld.data, nullptr);

    // The array holds four names beside a count of 2. The two option bits account for one further
    // name each, 2 + 1 + 1 = 4, so a release that went by numNames alone would leave "c" and "d"
    // behind.
    infoReq ir = {INFOREQ_OPT_EXTRA1 | INFOREQ_OPT_EXTRA2, 2, strings({"a", "b", "c", "d"}), strdup("r")};
    freeInfoReq(&ir);
    EXPECT_EQ(ir.names, nullptr);
    EXPECT_EQ(ir.numNames, 0);
    freeInfoReq(&ir);
}

TEST(RecordCopies, HostAndQueueRecords) {
    // One int stands beside an nIdx of 2, so the copy must not read one int per load index here;
    // that would run past the array.
    int busy[] = {0x3};
    float loads[] = {1.0f, 2.0f};
    hostInfoEnt h = {};
    h.hostName = (char *)"hostA";
    h.windows = nullptr;
    h.hCtrlMsg = (char *)"msg";
    h.nIdx = 2;
    // Several members of the source share one stack array. The copy is released as if each pointer
    // were its own block, so every one must be allocated separately.
    h.busySched = h.busyStop = busy;
    h.load = h.loadSched = h.loadStop = h.realLoad = loads;
    h.hostMaxJobs = 8;
    h.chkpntSig = -2;
    h.exitRate = 1.5f;
    hostInfoEnt c = {};
    EXPECT_EQ(copyHostInfoEnt(&c, &h), 0);
    EXPECT_STREQ(c.hostName, "hostA");
    EXPECT_STREQ(c.windows, "");
    EXPECT_EQ(c.hostMaxJobs, 8);
    // The source holds -2, yet the copy reads 0: this member is not carried over, although its
    // neighbours hostMaxJobs and exitRate are.
    EXPECT_EQ(c.chkpntSig, 0);
    EXPECT_EQ(c.exitRate, 1.5f);
    EXPECT_EQ(c.realLoad[1], 2.0f);
    EXPECT_EQ(c.busyStop[0], 3);
    freeHostInfoEnt(&c);
    freeHostInfoEnt(&c);
    h.nIdx = 0;
    hostInfoEnt empty = {};
    EXPECT_EQ(copyHostInfoEnt(&empty, &h), -1); /* no load arrays to copy */
    EXPECT_EQ(empty.loadSched, nullptr);
    // A refused copy may already have filled some members, so the destination still goes through
    // the release.
    freeHostInfoEnt(&empty);
    EXPECT_EQ(copyHostInfoEnt(nullptr, &h), -1);

    queueInfoEnt q = {};
    q.queueName = (char *)"normal";
    q.numIndx = 2;
    q.loadSched = q.loadStop = loads;
    shareAcctInfoEnt acct = {(char *)"/a", 3, 0.5f, 1, 2.0f, 4, 5000000000LL, 0.25f, 9, 1.0f, 2, 3.0f};
    q.numOfSAccts = 1;
    q.shareAccts = &acct;
    apsFactorInfo f = {(char *)"fs", 1.0f, 2.0f, 3};
    apsFactorMap fm = {(char *)"fs", (char *)"sub"};
    apsLongNameMap ln = {(char *)"f", (char *)"fairshare"};
    // This single count stands for three parallel arrays: the factors, their maps and their long
    // names. Each needs as many entries as the count says, here one.
    q.numApsFactors = 1;
    q.apsFactors = &f;
    q.apsFactorMaps = &fm;
    q.apsLongNames = &ln;
    // A key without a value is copied with an empty text, so val can be read from the copy without
    // a null check.
    keyVal kv = {(char *)"K", nullptr};
    q.queueKvps = {1, &kv};
    q.priority = 20;
    queueInfoEnt qc = {};
    ASSERT_EQ(copyQueueInfoEnt(&qc, &q), 0);
    EXPECT_STREQ(qc.queueName, "normal");
    EXPECT_STREQ(qc.description, "");
    EXPECT_EQ(qc.priority, 20);
    EXPECT_STREQ(qc.shareAccts[0].shareAcctPath, "/a");
    EXPECT_EQ(qc.shareAccts[0].runTime, 5000000000LL);
    EXPECT_EQ(qc.shareAccts[0].numForwPendJobs, 0); /* the members after the listed ones start at zero */
    EXPECT_STREQ(qc.apsLongNames[0].longName, "fairshare");
    EXPECT_EQ(qc.apsFactors[0].gracePeriod, 3);
    ASSERT_EQ(qc.queueKvps.numkvs, 1);
    EXPECT_STREQ(qc.queueKvps.kvs[0].val, "");
    freeQueueInfoEnt(&qc);
    EXPECT_EQ(qc.numApsFactors, 0);
    freeQueueInfoEnt(&qc);

    // The queue array itself is on the heap because the reply's release frees both the contents of
    // each record and the array holding them.
    queueInfoReply qr = {0, 1, 2, (queueInfoEnt *)calloc(1, sizeof(queueInfoEnt))};
    copyQueueInfoEnt(&qr.queues[0], &q);
    freeCompleteQueueInfoReply(&qr);
    EXPECT_EQ(qr.queues, nullptr);
    hostDataReply hr = {0, 1, 2, 0, (hostInfoEnt *)calloc(1, sizeof(hostInfoEnt))};
    // The count was set to 0 above to provoke a refusal. Without putting it back, this copy would
    // return -1 as well.
    h.nIdx = 2;
    copyHostInfoEnt(&hr.hosts[0], &h);
    freeHostDataReply(&hr);
    EXPECT_EQ(hr.numHosts, 0);
}

} // namespace

namespace {

/* Provisioning records built on the heap the way a decode leaves them;
 * a release frees every member (the leak checker watches) and a second
 * release frees nothing. */
TEST(RecordCopies, ProvisioningRecordReleases) {
    // The records nest three deep, from reply to entry to action, and the release has to free the
    // innermost texts before the arrays that hold them.
    qgProvisionReply pr = {};
    pr.numEntries = 1;
    pr.entries = (qgProvisionInfoEnt *)calloc(1, sizeof(qgProvisionInfoEnt));
    qgProvisionInfoEnt &pe = pr.entries[0];
    pe.s1 = strdup("p1");
    pe.s2 = strdup("p2");
    pe.s3 = strdup("p3");
    pe.hosts = strings({"h1", "h2"});
    pe.numHosts = 2;
    pe.actions = (qgActionInfoEnt *)calloc(2, sizeof(qgActionInfoEnt));
    pe.numActions = 2;
    // Only the second action gets texts. The first stays all null from calloc, so the release must
    // accept null members and still reach index 1.
    pe.actions[1].s5 = strdup("a5");
    pe.actions[1].s9 = strdup("a9");
    pr.strings = strings({"x"});
    pr.numStrings = 1;
    freeQgProvisionReply(&pr);
    EXPECT_EQ(pr.entries, nullptr);
    EXPECT_EQ(pr.numEntries, 0);
    freeQgProvisionReply(&pr);

    qgHostDataReply hr = {};
    hr.numHosts = 1;
    hr.hosts = (qgHostInfoEnt *)calloc(1, sizeof(qgHostInfoEnt));
    hr.hosts[0].s[0] = strdup("host");
    // Filling the first and the last slot checks both ends of the fixed array; a loop stopping one
    // short would leak this text.
    hr.hosts[0].s[QGHOST_NSTRINGS - 1] = strdup("last");
    hr.hosts[0].jobIds = (int64_t *)calloc(3, sizeof(int64_t));
    hr.hosts[0].numJobs = 3;
    hr.hosts[0].names = strings({"n"});
    hr.hosts[0].numNames = 1;
    freeQgHostDataReply(&hr);
    EXPECT_EQ(hr.hosts, nullptr);
    freeQgHostDataReply(&hr);

    qgTemplateDataReply tr = {};
    tr.numTemplates = 1;
    tr.templates = (qgTemplateInfoEnt *)calloc(1, sizeof(qgTemplateInfoEnt));
    tr.templates[0].s[2] = strdup("t");
    // The two lists have different lengths, 1 and 2, so a release that used one count for both
    // would leak a name or read past an array.
    tr.templates[0].list1 = strings({"a"});
    tr.templates[0].numList1 = 1;
    tr.templates[0].list2 = strings({"b", "c"});
    tr.templates[0].numList2 = 2;
    freeQgTemplateDataReply(&tr);
    EXPECT_EQ(tr.templates, nullptr);
    freeQgTemplateDataReply(&tr);

    qgParameterDataReply par = {};
    // These texts sit directly in the reply, in an array of fixed size with no count, so unused
    // slots must be null; the empty initializer sees to that.
    par.s[0] = strdup("p");
    par.s[QGPARAM_NSTRINGS - 1] = strdup("late");
    freeQgParameterDataReply(&par);
    EXPECT_EQ(par.s[0], nullptr);
    freeQgParameterDataReply(&par);
    freeQgActionInfoEnt(nullptr);
}

} // namespace
