/* The JOB_NEW / JOB_MODIFY writer: a hand-written line, and records of
 * each option group written and read back through the record reader. */
#include "batch/tvq.log/tvq.evsubmit.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.unit.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"

namespace {

/* A submission record with storage of its own: every text is a writable
 * copy, since the writer strips newlines in place. */
struct Job {
    struct logRec rec;
    // Owns every text of the record. The record holds bare pointers into these strings, so an
    // element must not move or be removed while the record is in use.
    std::vector<std::string> texts;
    // Arrays of pointers into texts. The lists of the record point at the storage of these
    // vectors, so a vector must be complete before its data() is taken.
    std::vector<char *> hosts, clusters, groups, allocNames;
    std::vector<int> slots;
    struct xFile xf;
    struct stinfile stin;
    allocHostInfo alloc;
    // Extension pairs, created by the first addExt and released by the destructor; the record only
    // borrows the pointer.
    submit_ext *ext = nullptr;

    // The record points at members of this very object, such as xf and alloc. A copy would keep
    // pointing into the original, so copying is ruled out.
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    Job() {
        // Short strings may keep their characters inside the string object, so a growing vector
        // would leave earlier pointers dangling. The constructor uses 38 texts and everyOption 14
        // more, and a test adds at most one, 53 in all. Raise the reserve before going past 64.
        texts.reserve(64);
        // Whatever is not set below stays zero or null, which includes the option words and with
        // them all the fields they switch on.
        memset(&rec, 0, sizeof rec);
        rec.type = EVENT_JOB_NEW;
        snprintf(rec.version, sizeof rec.version, "%s", EVENT_NEWEST_VERSION);
        rec.eventTime = 1700000000;
        jobNewLog &n = this->n();
        // A limit of -1 means unlimited. Zero is a real value and is written as such, so the
        // cleared record would not do here.
        for (int &l : n.rLimits)
            l = -1;
        for (int64_t &l : n.rLimits64)
            l = -1;
        n.jobId = 77;
        n.userId = 1001;
        n.numProcessors = 2;
        n.maxNumProcessors = 4;
        n.subTime = 1700000000;
        strcpy(n.userName, "alice");
        strcpy(n.hostSpec, "hs");
        n.hostFactor = 1.5f;
        n.umask = 18;
        strcpy(n.queue, "normal");
        strcpy(n.fromHost, "hostA");
        // The newline in this text, and those in the dependency and the command, must be gone from
        // the line, since one record takes exactly one line.
        n.resReq = t("select[mem>1]\nrusage[mem=1]");
        n.cwd = t("/w");
        n.chkpntDir = t("");
        n.inFile = t("in");
        n.outFile = t("out");
        n.errFile = t("");
        n.subHomeDir = t("/home/a");
        n.jobFile = t("j.77");
        hosts = {t("hostB")};
        n.numAskedHosts = 1;
        n.askedHosts = hosts.data();
        n.dependCond = t("done(1)\n");
        n.preExecCmd = t("");
        // The quotes inside the name have to be doubled on the line, as quotes also mark where a
        // text ends.
        n.jobName = t("say \"hi\"");
        n.command = t("a\nb");
        xf = {t("s"), t("e"), 3};
        n.nxf = 1;
        n.xf = &xf;
        n.mailUser = t("a@b");
        n.projectName = t("p1");
        n.schedHostType = t("");
        n.loginShell = t("/bin/sh");
        n.timeEvent = t("");
        n.userGroup = t("ug");
        n.exceptList = t("");
        n.inFileSpool = t("");
        n.commandSpool = t("");
        n.jobSpoolDir = t("");
        n.userPriority = 50;
        n.SLArunLimit = -1;
        n.warningTimePeriod = -1; /* what a record without its bit holds */
        n.app = t("app1");
        n.postExecCmd = t("post");
        n.runtimeEstimation = -1;
        n.requeueEValues = t("1 2");
        n.migThreshold = -1;
        n.notifyCmd = t("");
        n.jobDescription = t("d");
        n.srcCluster = t("src");
        // Does not fit in 32 bits, so a cut to an int on writing or reading would show.
        n.srcJobId = 4294967297LL;
        n.dstCluster = t("");
        n.flow_id = t("");
        n.subcwd = t("/w");
        n.outdir = t("");
        n.zqTmpls = t("");
        n.zqVmActions = t("");
        n.allocHostfilePath = t("");
    }
    ~Job() { freeSubmitExt(&ext); }

    jobNewLog &n() { return rec.eventLog.jobNewLog; }
    char *t(const char *s) {
        texts.emplace_back(s);
        // The pointer is writable and belongs to texts, so callers must not free it. It stays
        // valid as long as the vector does not have to grow.
        return texts.back().data();
    }

    /* Sets every option bit that puts a field on the line, with its field. */
    void everyOption() {
        jobNewLog &n = this->n();
        // Added to what is there, while the next two words are replaced. In the golden line the
        // three words appear as decimal sums: 67108864, 3989508 and 10489984.
        n.options |= 0x04000000;
        n.options2 = 0x4 | 0x8000 | 0x40000 | 0x80000 | 0x100000 | 0x4000 | 0x2000 | 0x200000;
        n.options4 = 0x80 | 0x200000 | 0x800000 | 0x1000;
        n.iowellPort = 4242;
        n.rsvId = t("r1");
        n.jobGroup = t("/g");
        n.sla = t("s1");
        n.extsched = t("x");
        n.warningAction = t("URG");
        n.warningTimePeriod = 30;
        n.licenseProject = t("lp");
        clusters = {t("far")};
        n.numAskedClusters = 1;
        n.askedClusters = clusters.data();
        // The size of 5000000000 needs more than 32 bits.
        stin = {1, t("dh"), t("/f"), t("abc"), 5000000000ULL, 1700000000};
        n.nStinFile = 1;
        n.stinFile = &stin;
        n.dataGrp = t("dg");
        groups = {t("ex")};
        n.numExcludeUsrGroups = 1;
        n.excludeUsrGroups = groups.data();
        allocNames = {t("h1"), t("h2")};
        slots = {4, 8};
        // Takes the addresses of the two vectors filled just above; the count of 2 has to agree
        // with both, since each host is written with its slots.
        alloc = {2, allocNames.data(), slots.data()};
        n.allocHosts = &alloc;
    }
    void addExt(int key, const std::string &value) {
        ASSERT_EQ(add_pair2submit_ext(&ext, key, value.c_str()), 0);
        // The call above gets the address of ext and may set it anew, so the record's pointer is
        // refreshed after every pair added.
        n().submitExt = ext;
    }
};

struct Written {
    int rc, err;
    std::string text;
};

Written put(struct logRec *rec) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    // Cleared first, so that a good write shows 0 here and an error left by an earlier test is not
    // taken for one of this write.
    tvqerrno = 0;
    int rc = tvq_puteventrec(fp, rec);
    // Saved before the stream is closed and the buffer released, so nothing after the write can
    // alter the reported error.
    int err = tvqerrno;
    // A memory stream guarantees its buffer and length only after a flush or close, so closing has
    // to come before the text is copied. The buffer then belongs to the caller, hence the free
    // below.
    fclose(fp);
    Written w{rc, err, std::string(buf, len)};
    free(buf);
    return w;
}

// Longer than the project field of the line, which carries 59 characters; the full name travels in
// extension 1062.
const std::string kProject80(80, 'P');

// Fixes the exact text of a record with every option set, then checks how the configured unit
// changes the limits.
TEST(JobNewWriter, WritesTheHandWrittenLine) {
    Job j;
    j.everyOption();
    jobNewLog &n = j.n();
    // Without a configured unit, index 2 goes out as 2048 times 1024, or 2097152. Index 5 would be
    // 3072000000, above the largest 32-bit int, and goes out as -1. Times and counts such as 3600
    // and 64 are unchanged. The twelfth limit, 8, is not next to the other eleven but further on,
    // after the "s1" text.
    int lim[12] = {3600, -1, 2048, -1, 0, 3000000, 64, -1, 1, 600, -1, 8};
    memcpy(n.rLimits, lim, sizeof lim);
    n.projectName = j.t(kProject80.c_str());
    j.addExt(1062, kProject80);
    const std::string p59(59, 'P');
    // Some fields are easy to misread: the host factor is padded to six characters, which gives
    // three spaces before 1.50, and the port 4242 appears twice. Lists start with their count, so
    // 2 "h1" 4 "h2" 8 is two hosts, each followed by its slots.
    const std::string golden = "\"JOB_NEW\" \"10.108\" 1700000000"
                               " 77 1001 67108864 2 1700000000 0 0 0 0 0"
                               " \"alice\""
                               /* Sizes go out times 1024, and one that would pass 32 bits
                                * that way goes out unlimited. */
                               " 3600 -1 2097152 -1 0 -1 64 -1 1024 600 -1"
                               " \"hs\"   1.50 18 \"normal\" \"select[mem>1]rusage[mem=1]\""
                               " \"hostA\" \"/w\" \"\" \"in\" \"out\" \"\" \"/home/a\" \"j.77\""
                               " 1 \"hostB\""
                               " \"done(1)\" \"\" \"say \"\"hi\"\"\" \"ab\""
                               " 1 \"s\" \"e\" 3"
                               " \"a@b\" \"" +
                               p59 +
                               "\""
                               " 4242 4 \"\" \"/bin/sh\" \"\" \"ug\" \"\" 3989508 0"
                               " 4242" /* the port again, under options2 */
                               " \"\" \"\" \"\" 50"
                               " \"r1\" \"/g\" \"s1\" 8 \"x\" \"URG\" 30 -1 \"lp\""
                               " 0 \"app1\" \"post\" -1 \"1 2\" 0 -1 \"\" \"d\""
                               " 1 1062 \"" +
                               kProject80 +
                               "\""
                               " 10489984 1 \"far\""
                               " \"src\" 4294967297 \"\" 0"
                               " \"\" \"/w\" \"\" \"\" \"\""
                               " 0 0 0 \"\"" /* absent protocols */
                               " \"\" 2 \"h1\" 4 \"h2\" 8"
                               " 1 1 \"dh\" \"/f\" \"abc\" 5000000000 1700000000"
                               " \"dg\""
                               " 1 \"ex\"\n";
    Written w = put(&j.rec);
    ASSERT_EQ(w.rc, 0) << w.err;
    EXPECT_EQ(w.text, golden);
    EXPECT_STREQ(n.resReq, "select[mem>1]rusage[mem=1]") << "newlines go from the record itself";
    EXPECT_STREQ(n.dependCond, "done(1)");

    /* The unit configured: sizes are written as they are. */
    unifiedUnit = UNIT_MB;
    w = put(&j.rec);
    ASSERT_EQ(w.rc, 0);
    // The same limits again: 2048 and 1 are no longer multiplied, and 3000000 now fits and is not
    // turned into -1.
    EXPECT_NE(w.text.find(" 3600 -1 2048 -1 0 3000000 64 -1 1 600 -1 "), std::string::npos) << w.text;
}

/* Equal texts; a null one, which its line does not carry, reads back as
 * an empty one. */
void sameText(const char *a, const char *b, const char *what) {
    // Only the written side may be null. A null on the side read back fails the comparison,
    // because the reader is expected to deliver an empty text.
    EXPECT_STREQ(a != nullptr ? a : "", b) << what;
}

// Compares a record as written, a, with the one read back, b. Counts are checked before any list
// is walked, so a short list ends the comparison instead of being read past its end.
void sameJob(const jobNewLog &a, const jobNewLog &b) {
    // The two arrays must list the same fields in the same order, as a failure reports nothing but
    // the index. A field added to one has to be added to the other at the same place.
    const int ia[] = {a.jobId,
                      a.userId,
                      a.options,
                      a.options2,
                      a.options3,
                      a.options4,
                      a.numProcessors,
                      a.maxNumProcessors,
                      a.sigValue,
                      a.chkpntPeriod,
                      a.restartPid,
                      a.umask,
                      a.iowellPort,
                      a.idx,
                      a.userPriority,
                      a.warningTimePeriod,
                      a.SLArunLimit,
                      a.runtimeEstimation,
                      a.initChkpntPeriod,
                      a.migThreshold,
                      a.networkOpt,
                      a.nInstance,
                      a.nProtocol};
    const int ib[] = {b.jobId,
                      b.userId,
                      b.options,
                      b.options2,
                      b.options3,
                      b.options4,
                      b.numProcessors,
                      b.maxNumProcessors,
                      b.sigValue,
                      b.chkpntPeriod,
                      b.restartPid,
                      b.umask,
                      b.iowellPort,
                      b.idx,
                      b.userPriority,
                      b.warningTimePeriod,
                      b.SLArunLimit,
                      b.runtimeEstimation,
                      b.initChkpntPeriod,
                      b.migThreshold,
                      b.networkOpt,
                      b.nInstance,
                      b.nProtocol};
    for (size_t i = 0; i < sizeof ia / sizeof ia[0]; i++)
        EXPECT_EQ(ia[i], ib[i]) << "integer field " << i;
    EXPECT_EQ(a.subTime, b.subTime);
    EXPECT_EQ(a.beginTime, b.beginTime);
    EXPECT_EQ(a.termTime, b.termTime);
    EXPECT_EQ(a.srcJobId, b.srcJobId);
    EXPECT_EQ(a.dstJobId, b.dstJobId);
    EXPECT_FLOAT_EQ(a.hostFactor, b.hostFactor);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(a.rLimits[i], b.rLimits[i]) << "limit " << i;
    EXPECT_STREQ(a.userName, b.userName);
    EXPECT_STREQ(a.hostSpec, b.hostSpec);
    EXPECT_STREQ(a.queue, b.queue);
    EXPECT_STREQ(a.fromHost, b.fromHost);
// Passes the field's name along as text, so a failure says which of the many texts differs.
#define SAME(f) sameText(a.f, b.f, #f)
    SAME(resReq), SAME(cwd), SAME(chkpntDir), SAME(inFile), SAME(outFile), SAME(errFile), SAME(subHomeDir);
    SAME(jobFile), SAME(dependCond), SAME(preExecCmd), SAME(jobName), SAME(command), SAME(mailUser);
    SAME(projectName), SAME(schedHostType), SAME(loginShell), SAME(timeEvent), SAME(userGroup);
    SAME(exceptList), SAME(inFileSpool), SAME(commandSpool), SAME(jobSpoolDir), SAME(rsvId), SAME(jobGroup);
    SAME(sla), SAME(extsched), SAME(warningAction), SAME(licenseProject), SAME(app), SAME(postExecCmd);
    SAME(requeueEValues), SAME(notifyCmd), SAME(jobDescription), SAME(srcCluster), SAME(dstCluster);
    SAME(flow_id), SAME(subcwd), SAME(outdir), SAME(zqTmpls), SAME(zqVmActions), SAME(allocHostfilePath);
    SAME(dataGrp);
#undef SAME
    auto sameList = [](int na, char **la, int nb, char **lb, const char *what) {
        // A fatal check inside the lambda leaves only the lambda: the remaining lists and fields
        // are still compared after one list turns out to have the wrong length.
        ASSERT_EQ(na, nb) << what;
        for (int i = 0; i < na; i++)
            EXPECT_STREQ(la[i], lb[i]) << what << " " << i;
    };
    sameList(a.numAskedHosts, a.askedHosts, b.numAskedHosts, b.askedHosts, "askedHosts");
    sameList(a.numAskedClusters, a.askedClusters, b.numAskedClusters, b.askedClusters, "askedClusters");
    sameList(a.numExcludeUsrGroups, a.excludeUsrGroups, b.numExcludeUsrGroups, b.excludeUsrGroups,
             "excludeUsrGroups");
    ASSERT_EQ(a.nxf, b.nxf);
    for (int i = 0; i < a.nxf; i++) {
        EXPECT_STREQ(a.xf[i].subFn, b.xf[i].subFn);
        EXPECT_STREQ(a.xf[i].execFn, b.xf[i].execFn);
        EXPECT_EQ(a.xf[i].options, b.xf[i].options);
    }
    // An absent extension block counts as one with no pairs, so null on one side and an empty
    // block on the other are equal. The allocated hosts below follow the same rule.
    int ea = a.submitExt ? a.submitExt->num : 0, eb = b.submitExt ? b.submitExt->num : 0;
    ASSERT_EQ(ea, eb);
    for (int i = 0; i < ea; i++) {
        EXPECT_EQ(a.submitExt->keys[i], b.submitExt->keys[i]);
        EXPECT_STREQ(a.submitExt->values[i], b.submitExt->values[i]);
    }
    int ha = a.allocHosts ? a.allocHosts->num : 0, hb = b.allocHosts ? b.allocHosts->num : 0;
    ASSERT_EQ(ha, hb);
    for (int i = 0; i < ha; i++) {
        EXPECT_STREQ(a.allocHosts->hosts[i], b.allocHosts->hosts[i]);
        EXPECT_EQ(a.allocHosts->slots[i], b.allocHosts->slots[i]);
    }
    ASSERT_EQ(a.nStinFile, b.nStinFile);
    for (int i = 0; i < a.nStinFile; i++) {
        EXPECT_EQ(a.stinFile[i].options, b.stinFile[i].options);
        EXPECT_STREQ(a.stinFile[i].host, b.stinFile[i].host);
        EXPECT_STREQ(a.stinFile[i].name, b.stinFile[i].name);
        EXPECT_STREQ(a.stinFile[i].hash, b.stinFile[i].hash);
        EXPECT_EQ(a.stinFile[i].size, b.stinFile[i].size);
        EXPECT_EQ(a.stinFile[i].modifyTime, b.stinFile[i].modifyTime);
    }
}

// Writes a record, reads the line back and compares everything, so the writer and the reader must
// agree on which option bit brings which field.
TEST(JobNewWriter, EachOptionGroupReadsBackTheSame) {
    struct Case {
        const char *what;
        bool every;      /* every option bit with its field */
        bool wideLimits; /* limits past 32 bits, carried by extension 1086 */
        int options;
        TAV_UNIT unit;
        int type;
    } cases[] = {
        {"no option bits", false, false, 0, UNIT_UNCHECKED, EVENT_JOB_NEW},
        {"every option bit", true, false, 0, UNIT_UNCHECKED, EVENT_JOB_NEW},
        {"wide limits and the long project", true, true, 0, UNIT_UNCHECKED, EVENT_JOB_NEW},
        {"limits already in the unit", false, false, (int)0x80000000u, UNIT_UNDEFINED, EVENT_JOB_NEW},
        {"a configured unit", true, false, 0, UNIT_GB, EVENT_JOB_MODIFY},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case because it is global; writing and reading must both happen under
        // the same unit for the sizes to come back unchanged.
        unifiedUnit = c.unit;
        Job j;
        j.rec.type = c.type;
        if (c.every) j.everyOption();
        jobNewLog &n = j.n();
        // Has to follow everyOption, and adds to the option word so that the bits set there are
        // kept.
        n.options |= c.options;
        n.rLimits[TVQ_RLIMIT_DATA] = 2048;
        n.rLimits[TVQ_RLIMIT_RUN] = 600;
        n.rLimits[TVQ_RLIMIT_THREAD] = 8;
        /* What the reader makes of the limits: the extension's values, else
         * the line's. */
        int64_t want64[12];
        for (int i = 0; i < 12; i++)
            want64[i] = n.rLimits[i];
        // 4294967296 is one more than 32 bits can hold, so only the extension can carry it. The
        // plain limits are left at -1 on purpose: the reader has to return those from the line and
        // the wide values from the extension, side by side.
        if (c.wideLimits) {
            want64[TVQ_RLIMIT_FSIZE] = 4294967296LL;
            want64[TVQ_RLIMIT_RSS] = 3000000;
            // The line holds just 59 of the 80 characters, and the comparison asks for all of
            // them, so the reader must take the name from extension 1062.
            n.projectName = j.t(kProject80.c_str());
            j.addExt(1062, kProject80);
            // The twelve values in index order, each followed by a space.
            std::string wide;
            for (int64_t l : want64)
                wide += std::to_string(l) + " ";
            j.addExt(1086, wide);
        }
        Written w = put(&j.rec);
        ASSERT_EQ(w.rc, 0) << w.err;
        ASSERT_FALSE(w.text.empty());
        // The reader is given the record without its closing newline; the next check makes sure no
        // other one is left inside.
        std::string line = w.text.substr(0, w.text.size() - 1);
        ASSERT_EQ(line.find('\n'), std::string::npos);
        struct logRec back;
        ASSERT_EQ(tvq_readeventrecord(line.c_str(), &back), 0) << tvqEventErrMsg << "\n" << line;
        EXPECT_EQ(back.type, c.type);
        // The write has already removed the newlines from n itself, so its command is now ab and
        // matches what was read back.
        sameJob(n, back.eventLog.jobNewLog);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(back.eventLog.jobNewLog.rLimits64[i], want64[i]) << "limit " << i;
        freeLogRec(&back);
    }
}

/* The line of a written record, without its newline. */
std::string lineOf(struct logRec *rec) {
    Written w = put(rec);
    EXPECT_EQ(w.rc, 0) << w.err;
    // The empty case is tested first because back() must not be called on an empty string.
    if (w.text.empty() || w.text.back() != '\n') return w.text;
    return w.text.substr(0, w.text.size() - 1);
}

size_t occurrences(const std::string &text, const std::string &what) {
    size_t n = 0;
    // Moves on by one character, so overlapping matches are counted as well.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        n++;
    return n;
}

/* The licence project is read under its bit at every version, right after
 * the last field before it that the version has: a record of any version
 * keeps it when written, read and written again, next to the fields around
 * it that take the same kind of bits. */
TEST(JobNewWriter, TheLicenceProjectSitsWhereTheRecordsVersionReadsIt) {
    struct Case {
        const char *version;
        // Neighbouring fields are part of the search text, since the place of the project is what
        // varies. At 4.5 it stands after the priority and before the reservation, at 05.108 behind
        // the reservation, and from 6.0 on after the warning fields.
        const char *around; /* the line around the licence project */
        // What the reader should deliver at that version. An empty text marks a field that is on
        // the line but which this version's reader does not take, such as the job group at 05.108.
        const char *license, *rsvId, *jobGroup, *sla;
        // The priority is -1 where the version does not read one, although the line holds 50 in
        // each case.
        int iowellPort, userPriority;
    } cases[] = {
        /* A reader of 3.0 takes no options2: the field keeps its newest place. */
        {"3.0", " 30 -1 \"lp\" 0 ", "", "", "", "", 4242, -1},
        /* Read after idx; the second port, not read before 3.1, is skipped. */
        {"3.05", " 3989508 0 4242 \"lp\" \"\" \"\" \"\" 50 \"r1\" ", "lp", "", "", "", 4242, -1},
        {"3.5", " 3989508 0 4242 \"lp\" \"\" \"\" \"\" 50 \"r1\" ", "lp", "", "", "", 4242, -1},
        {"4.5", " \"\" \"\" \"\" 50 \"lp\" \"r1\" \"/g\" ", "lp", "", "", "", 4242, 50},
        {"05.108", " 50 \"r1\" \"lp\" \"/g\" \"s1\" -1 \"x\" ", "lp", "r1", "", "", 4242, 50},
        {"6.0", " \"URG\" 30 -1 \"lp\" 0 \"app1\" ", "lp", "r1", "/g", "s1", 4242, 50},
        {EVENT_NEWEST_VERSION, " \"URG\" 30 -1 \"lp\" 0 \"app1\" ", "lp", "r1", "/g", "s1", 4242, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        Job j;
        j.everyOption();
        snprintf(j.rec.version, sizeof j.rec.version, "%s", c.version);
        std::string first = lineOf(&j.rec);
        EXPECT_NE(first.find(c.around), std::string::npos) << first;
        // The project must move with the version and not be repeated: a second copy would shift
        // all the fields behind it.
        EXPECT_EQ(occurrences(first, "\"lp\""), 1u) << first;

        struct logRec back;
        ASSERT_EQ(tvq_readeventrecord(first.c_str(), &back), 0) << tvqEventErrMsg << "\n" << first;
        const jobNewLog &n = back.eventLog.jobNewLog;
        EXPECT_STREQ(n.licenseProject, c.license);
        EXPECT_STREQ(n.rsvId, c.rsvId);
        EXPECT_STREQ(n.jobGroup, c.jobGroup);
        EXPECT_STREQ(n.sla, c.sla);
        EXPECT_EQ(n.iowellPort, c.iowellPort);
        EXPECT_EQ(n.userPriority, c.userPriority);

        /* What was read is written as the line it came from would read. */
        std::string second = lineOf(&back);
        struct logRec again;
        ASSERT_EQ(tvq_readeventrecord(second.c_str(), &again), 0) << tvqEventErrMsg << "\n" << second;
        EXPECT_STREQ(again.eventLog.jobNewLog.licenseProject, c.license) << second;
        EXPECT_EQ(lineOf(&again), second);
        freeLogRec(&again);
        // Released only here, as the second line was written from the texts it owns.
        freeLogRec(&back);
    }
}

/* A file's options are read as digits alone: every value, the top bit
 * set or not, goes out in a form that reads back whole. */
TEST(JobNewWriter, FileOptionsOfEveryValueReadBackWhole) {
    // The value goes out as an unsigned number, because the reader takes digits and no minus sign.
    // The pattern 0x80000003 becomes 2147483651 and -1 becomes 4294967295; converted back to an
    // int, each gives the original bits.
    struct {
        int options;
        const char *text;
    } cases[] = {
        {3, " \"s\" \"e\" 3 "},
        {0x7fffffff, " \"s\" \"e\" 2147483647 "},
        {(int)0x80000003u, " \"s\" \"e\" 2147483651 "},
        {-1, " \"s\" \"e\" 4294967295 "},
    };
    for (int type : {EVENT_JOB_NEW, EVENT_JOB_MODIFY})
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(type) + " " + std::to_string(c.options));
            Job j;
            j.rec.type = type;
            // The record's file list points at this member, so the change reaches the line without
            // touching the record.
            j.xf.options = c.options;
            std::string first = lineOf(&j.rec);
            EXPECT_NE(first.find(c.text), std::string::npos) << first;
            struct logRec back;
            ASSERT_EQ(tvq_readeventrecord(first.c_str(), &back), 0) << tvqEventErrMsg << "\n" << first;
            ASSERT_EQ(back.eventLog.jobNewLog.nxf, 1);
            EXPECT_EQ(back.eventLog.jobNewLog.xf[0].options, c.options);
            // At the newest version nothing is lost in reading, so the rewritten line can be
            // compared with the first one directly.
            EXPECT_EQ(lineOf(&back), first);
            freeLogRec(&back);
        }
}

// The list is filled in, but its option bit is not set. A reader goes by the bit, so a list
// written without it would be taken for the fields that follow.
TEST(JobNewWriter, AListOutsideItsBitIsNotWrittenOverTheNextField) {
    Job j;
    j.clusters = {j.t("far")};
    j.n().numAskedClusters = 1;
    j.n().askedClusters = j.clusters.data();
    Written w = put(&j.rec);
    ASSERT_EQ(w.rc, 0);
    // Nothing of the cluster list may stand between the zeros and the source cluster; the name far
    // would otherwise be read as the source cluster.
    EXPECT_NE(w.text.find(" 0 0 \"src\" 4294967297 "), std::string::npos) << w.text;
    struct logRec back;
    std::string line = w.text.substr(0, w.text.size() - 1);
    ASSERT_EQ(tvq_readeventrecord(line.c_str(), &back), 0) << tvqEventErrMsg;
    EXPECT_STREQ(back.eventLog.jobNewLog.srcCluster, "src");
    EXPECT_EQ(back.eventLog.jobNewLog.numAskedClusters, 0);
    freeLogRec(&back);
}

TEST(JobNewWriter, MissingTextsAndFailedWritesFailTheRecord) {
    struct {
        const char *what;
        // Damages one thing in an otherwise good record, so the result of the write can be put
        // down to that change alone.
        void (*spoil)(Job &);
        int err;
    } cases[] = {
        {"no working directory", [](Job &j) { j.n().cwd = nullptr; }, TVQE_SYS_CALL},
        {"a reservation bit without its id", [](Job &j) { j.n().options2 |= 0x8000; }, TVQE_SYS_CALL},
        {"an asked host missing", [](Job &j) { j.n().askedHosts[0] = nullptr; }, TVQE_SYS_CALL},
        {"a count without its list", [](Job &j) { j.n().nxf = 2, j.n().xf = nullptr; }, TVQE_SYS_CALL},
        {"stage-in bit with a missing hash",
         [](Job &j) {
             j.everyOption();
             j.stin.hash = nullptr;
         },
         TVQE_SYS_CALL},
        /* Texts a line may lack and lists that may be absent. */
        {"no protocols, extensions or allocated hosts",
         [](Job &j) {
             j.n().protocols = nullptr;
             j.n().submitExt = nullptr;
             j.n().allocHosts = nullptr;
             j.n().rsvId = nullptr;
         },
         0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        Job j;
        c.spoil(j);
        Written w = put(&j.rec);
        // The return code follows from the expected error: -1 when there is one, and 0 for the
        // case with only optional parts missing.
        EXPECT_EQ(w.rc, c.err ? -1 : 0);
        EXPECT_EQ(w.err, c.err);
    }

    Job j;
    // Every write to this Linux device fails for lack of space, but a buffered stream notices that
    // only when it is flushed. Getting -1 from the call itself shows that the record is pushed out
    // before the writer returns, and not left for fclose to fail on.
    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(tvq_puteventrec(full, &j.rec), -1);
    EXPECT_EQ(tvqerrno, TVQE_SYS_CALL);
    fclose(full);
}

} // namespace
