/* Readers and writers of the job status records (see tvq.evstatus.h). */
#include "batch/tvq.log/tvq.evstatus.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#include <string>

#include "base/lib/lib.log.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.log/tvq.evusage.int.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.recopy.h"

using tvqlog::Body;
using tvqlog::optionalInt;
using tvqlog::Out;

namespace {

/* Shortest texts of list elements on a line, to bound a count before it
 * sizes an allocation: " h 0 0 0 0 0" per status host entry, " h 0 0 0 0"
 * per execution-host entry without figures, " a b" per figure, " 1 1 1 1"
 * per process and " 1" per process group. */
constexpr int kMinStatusHost = 12;
constexpr int kMinSpokeHost = 10;
constexpr int kMinFigure = 4;
constexpr int kMinPid = 8;
constexpr int kMinPgid = 2;

/* The value a spoke record's status leaves unset. */
constexpr int kNoSigValue = -65535;

// One of the two bits is enough: 0x20 or 0x40 alone gives true, a state word with neither gives
// false. Readers and writers must share this test, because it decides whether per-host entries are
// expected on some lines; a different test on one side would shift the fields that follow.
bool finished(int status) {
    return (status & (EVSTATUS_JOB_EXIT | EVSTATUS_JOB_DONE)) != 0;
}

/* A reading step whose failure the record reports without a detail: the
 * error text is put back as it was. */
template <typename F> bool quiet(F &&step) {
    // The text is copied before the step runs, because the step may write to the same buffer.
    std::string detail = tvqEventErrMsg;
    if (step()) return true;
    tvqlog::setDetail(detail.c_str());
    return false;
}

/* A count read already, checked against what the rest of the line can
 * hold before it sizes an allocation. */
bool fits(const Body &b, int n, int minElem) {
    // Dividing what is left avoids the overflow a product could have. With 30 characters left and
    // 12 per entry, 30 / 12 is 2, so a count of 3 is refused. Zero and negative counts pass here,
    // so each caller has to deal with them itself.
    return n <= 0 || (size_t)n <= b.left() / (size_t)minElem;
}

// Gives a text member that an older record lacks an allocated "" instead of a null pointer. Only a
// failed allocation makes it return false.
bool emptyText(Body &b, char **out) {
    if (tvqlog::dupText(out, "") == 0) return true;
    return b.fail(TVQE_NO_MEM);
}

/* A figure of a status host entry: a word, or a quoted text. */
bool figure(Body &b, std::string *out, const char *name) {
    const char *p = b.rest();
    // Only the local pointer moves over the blanks. The position in the body stays put, so the
    // call chosen below starts from the same place.
    while (*p != '\0' && isspace((unsigned char)*p))
        p++;
    if (*p == '"') return b.str(out, name);
    // The largest size_t stands where host names pass kHostNameMax, so a figure's word has no
    // practical length limit.
    return b.word(out, (size_t)-1, name);
}

/* The per-host usage of a finished job in the master's status record:
 * host, mem, swap, utime, stime, then a count of figures. */
bool statusHosts(Body &b, struct jobStatusLog *l) {
    int n;
    if (!b.i32(&n, "numhRusage")) return false;
    // A count of zero or less is no error here: the list stays empty and the reading goes on.
    if (n < 1) return true;
    if (b.atEnd()) return b.fail(TVQE_EVENT_FORMAT);
    if (!fits(b, n, kMinStatusHost)) return b.failAt(0, "numhRusage");
    // The count is stored as soon as the array exists and before any entry is read, so that after
    // a failure further down the release still finds the entries filled so far.
    if (!b.array(&l->hRusage, n)) return false;
    l->numhRusage = n;
    const char *entry = "host rusage", *extend = "host rusage extend info";
    for (int i = 0; i < n; i++) {
        struct hRusage *h = &l->hRusage[i];
        std::string host;
        /* The host name and its five numbers are one scan: a failure is
         * reported at the column where the entry starts. */
        b.startScan();
        int k = 0;
        bool ok = b.word(&host, tvqlog::kHostNameMax, entry);
        // The name goes into the entry before the numbers are read, so a bad number leaves it
        // there for the release to free.
        if (ok && tvqlog::dupText(&h->hostName, host) != 0) {
            // The scan is closed on this early return as well, to keep startScan and endScan
            // paired.
            b.endScan();
            return b.fail(TVQE_NO_MEM);
        }
        ok = ok && b.i64(&h->mem, entry, 1) && b.i64(&h->swap, entry, 2) && b.i64(&h->utime, entry, 3) &&
             b.i64(&h->stime, entry, 4) && b.i32(&k, entry, 5);
        b.endScan();
        if (!ok) return false;
        // This check runs after the scan has ended, so it names the field by its place in the
        // entry: the host is 0, the four usage numbers are 1 to 4 and the figure count is 5. A
        // negative count fails; 0 leaves the entry without figures.
        if (k < 0 || !fits(b, k, kMinFigure)) return b.failAt(5, entry);
        for (int j = 0; j < k; j++) {
            std::string key, value;
            if (!figure(b, &key, extend) || !figure(b, &value, extend)) return false;
            if (!tvqlog::addParam(&h->pkvps, key.c_str(), value, 0)) return b.fail(TVQE_NO_MEM);
        }
    }
    return true;
}

/* A number whose clause has no colon after the offset. */
bool bareI64(Body &b, int64_t *v, const char *name) {
    // The joined name is a temporary that lives until the call returns, which is long enough for
    // the reading but not for keeping the pointer.
    return b.i64(v, (std::string(" ") + name).c_str());
}

bool bareI32(Body &b, int *v, const char *name) {
    return b.i32(v, (std::string(" ") + name).c_str());
}

bool clusters(Body &b, char **src, int64_t *srcId, char **dst, int64_t *dstId) {
    return b.dup(src, "srcCluster") && bareI64(b, srcId, "srcJobId") && b.dup(dst, "dstCluster") &&
           bareI64(b, dstId, "dstJobId");
}

int jobStatus(Body &b, struct jobStatusLog *l) {
    // The defaults that are not zero are set before the first read, so that every early return for
    // an older version leaves them in place. All other defaults rest on the caller having zeroed
    // the member.
    l->nextStatusNo = -1;
    l->ineligiblePendingTime = -1;
    const char *first = "First 7 fields: jobId jStatus reason subreasons cpuTime endTime ru";
    b.startScan();
    bool ok = b.i32(&l->jobId, first) && b.i32(&l->jStatus, first, 1) && b.i32(&l->reason, first, 2) &&
              b.i32(&l->subreasons, first, 3) && b.f32(&l->cpuTime, first, 4) &&
              b.time32(&l->endTime, first, 5) && b.i32(&l->ru, first, 6);
    b.endScan();
    // The usage block is on the line only when ru is non-zero. Reading it regardless would take
    // the fields after it for usage numbers.
    if (!ok || (l->ru != 0 && !tvqlog::tavUsage(b, &l->tavRusage))) return b.err();
    // From here the version tests follow the order of the fields on the line, so they cannot be
    // reordered. versionAtLeast includes the named version and versionAbove does not: a 3.0 record
    // has no idx, while a 6.0 record has exitInfo.
    if (versionAtLeast(2.2) && !b.i32(&l->exitStatus, "exitStatus")) return b.err();
    if (versionAbove(3.0) && !b.i32(&l->idx, "idx")) return b.err();
    if (versionAtLeast(6.0) && !b.i32(&l->exitInfo, "exitInfo")) return b.err();
    bool done = finished(l->jStatus);
    if (versionAtLeast(8.0) && done && !statusHosts(b, l)) return b.err();
    bool v91 = versionAtLeast(9.1);
    if (v91 && done) {
        const char *two = "2 Fields: maxMem avgMem";
        b.startScan();
        bool ok2 = b.i64(&l->maxMem, two) && b.i64(&l->avgMem, two, 1);
        b.endScan();
        if (!ok2) return b.err();
    }
    // A record before 9.1 ends here. Its cluster names become "" and its job IDs keep the zeros of
    // the caller, and none of the later version tests could hold for it.
    if (!v91) return emptyText(b, &l->srcCluster) && emptyText(b, &l->dstCluster) ? 0 : b.err();
    if (!clusters(b, &l->srcCluster, &l->srcJobId, &l->dstCluster, &l->dstJobId) ||
        !b.i32(&l->maskedJStatus, "1 Field: maskedJStatus"))
        return b.err();
    if (versionAtLeast(9.11) && !bareI32(b, &l->nextStatusNo, "nextStatusNo")) return b.err();
    if (!versionAtLeast(10.1)) return 0;
    if (done) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG2, "%s: ", "readJobStatus");
        if (!bareI32(b, &l->ineligiblePendingTime, "ineligiblePendingTime")) return b.err();
    }
    int used = 0;
    // The range is parsed from the raw rest of the line by a separate function, so the position in
    // the body has to be moved by hand: by the length it reports and one character more. Its error
    // code is returned as it is, not through b.err().
    if (int rc = readArrayRange(b.rest(), &l->jobArrayRange, &used)) return rc;
    b.skip((size_t)used + 1);
    int n;
    if (!bareI32(b, &n, "numGPURusages")) return b.err();
    if (n < 1) return 0;
    // Each entry needs at least a string and an integer, so their shortest lengths together bound
    // the count.
    if (!fits(b, n, tvqlog::kMinString + tvqlog::kMinInt)) {
        b.failAt(0, " numGPURusages");
        return b.err();
    }
    // The host list read above is handed over too, because the GPU entries add a figure to their
    // hosts there. This step therefore has to come after statusHosts. For an unfinished job that
    // list is empty.
    return tvqlog::gpuList(b, n, &l->numGPURusages, &l->gRusage, l->numhRusage, l->hRusage, 0) ? 0 : b.err();
}

/* The per-host usage of the execution-host records: host, utime, stime,
 * mem, swap, and with figures a count and quoted pairs.  Any failure is
 * reported without a detail (except in a figure's texts) and releases the
 * entries read. */
bool spokeHosts(Body &b, int n, int *num, struct hRusage **list, bool figures) {
    // Releases the list and clears both the pointer and the count, so that a later release of the
    // whole record does not free the entries again. It frees by *num, which is why the count is
    // set right after the allocation and before any entry is read.
    auto bad = [&] {
        freeHostRusage(*num, list);
        *list = nullptr;
        *num = 0;
        return b.fail(TVQE_EVENT_FORMAT);
    };
    if (n < 1) return true;
    // Nothing is allocated yet at this point, so bad() finds the null list and zero count of the
    // zeroed member.
    if (!fits(b, n, kMinSpokeHost)) return bad();
    if (!b.array(list, n)) return false;
    *num = n;
    for (int i = 0; i < n; i++) {
        struct hRusage *h = &(*list)[i];
        std::string host;
        int k = 0;
        // The field names are empty because quiet drops the detail anyway. Without figures the
        // count k is not read and stays 0, so the loop over the pairs below does not run.
        bool ok = quiet([&] {
            return b.word(&host, tvqlog::kHostNameMax, "") && b.i64(&h->utime, "") && b.i64(&h->stime, "") &&
                   b.i64(&h->mem, "") && b.i64(&h->swap, "") && (!figures || b.i32(&k, ""));
        });
        if (!ok || k < 0 || !fits(b, k, kMinFigure)) return bad();
        // Unlike bad(), running out of memory leaves the entries in place, for the release of the
        // record.
        if (tvqlog::dupText(&h->hostName, host) != 0) return b.fail(TVQE_NO_MEM);
        for (int j = 0; j < k; j++) {
            std::string key, value;
            if (!b.str(&key, "hostExtendInfoPKVPs.key") || !b.str(&value, "hostExtendInfoPKVPs.value")) {
                // The release is repeated here instead of calling bad(), so that the error
                // reported by the failed text read stands.
                freeHostRusage(*num, list);
                *list = nullptr;
                *num = 0;
                return false;
            }
            if (!tvqlog::addParam(&h->pkvps, key.c_str(), value, 0)) return b.fail(TVQE_NO_MEM);
        }
    }
    return true;
}

int spokeJobStatus(Body &b, struct spokeJobStatusLog *l) {
    l->sigValue = kNoSigValue;
    const char *first =
        "First 12 fields: jobId jStatus reasons subreasons actPid actValue actPeriod actFlags "
        "actStatus actReasons actSubReasons idx";
    // actPeriod is a time_t but the list of fields takes int pointers, so it is read into an int
    // and widened afterwards.
    int period;
    if (!b.ints({&l->jobId, &l->jStatus, &l->reasons, &l->subreasons, &l->actPid, &l->actValue, &period,
                 &l->actFlags, &l->actStatus, &l->actReasons, &l->actSubReasons, &l->idx},
                first))
        return b.err();
    l->actPeriod = period;
    if (versionAbove(5.0) && !b.i32(&l->sigValue, "sigValue")) return b.err();
    if (versionAbove(6.0) && !b.i32(&l->exitInfo, "exitInfo")) return b.err();
    /* From here on a line may stop anywhere: what it lacks stays at its
     * default. */
    if (versionAbove(8.0)) {
        int n;
        // A missing count ends the reading with success, unlike spokeCount, which turns the same
        // case into a format error.
        if (!optionalInt(b, &n)) return 0;
        // The count is on the line for every job, but entries follow it only for a finished one.
        // For other jobs the number is read to get past it and then dropped.
        if (finished(l->jStatus) && !spokeHosts(b, n, &l->numhRusage, &l->hRusage, false)) return b.err();
    }
    if (versionAtLeast(9.13)) {
        if (!optionalInt(b, &l->extraInt1)) return 0;
        // These four are kept together or not at all: if the line stops after the second,
        // extraInt2 to extraInt5 all stay 0, though two values were read. extraInt1 is stored on
        // its own and survives.
        int v[4] = {0, 0, 0, 0};
        for (int &x : v)
            if (!optionalInt(b, &x)) return 0;
        l->extraInt2 = v[0];
        l->extraInt3 = v[1];
        l->extraInt4 = v[2];
        l->extraInt5 = v[3];
    }
    if (versionAtLeast(10.1)) {
        int v[3] = {0, 0, 0}, got = 0;
        while (got < 3 && optionalInt(b, &v[got]))
            got++;
        // At least two values are needed for any to count. A line with only 5 gives 0, -1, 0 and
        // the 5 is dropped; a line with 5 and 6 keeps both.
        if (got < 2) {
            v[0] = 0;
            v[1] = -1;
            v[2] = 0;
        }
        l->extraInt6 = v[0];
        l->extraInt7 = v[1];
        l->extraInt8 = v[2];
    }
    return 0;
}

/* The fields both execution-host records start with, up to the exit
 * information. */
template <typename L> bool spokeHead(Body &b, L *l) {
    // The chain stops at the first failure, and its order is the order on the line. It is a
    // template because the two record types are separate structs that merely share member names
    // through EVSTATUS_SPOKE_SHARED_FIELDS.
    if (!b.ints({&l->jobId, &l->actPid, &l->jobPid, &l->jobPGid, &l->newStatus, &l->reason, &l->subreasons},
                "First 7 fields: jobId actPid jobPid jobPGid newStatus reason subreasons") ||
        !tvqlog::tavUsage(b, &l->tavRusage) ||
        !b.ints({&l->execUid, &l->exitStatus}, "2 fields: execUid exitStatus") ||
        !b.dup(&l->execCwd, "execCwd") || !b.dup(&l->execHome, "execHome") ||
        !b.dup(&l->execUsername, "execUsername") ||
        !b.ints({&l->msgId, &l->actStatus, &l->sigValue, &l->seq, &l->idx},
                "5 fields: msgId actStatus sigValue seq idx"))
        return false;
    struct jRusage *ru = &l->runRusage;
    const char *six = "6 fields: mem swap utime stimg npids npgids";
    int npids, npgids;
    b.startScan();
    bool ok = b.i64(&ru->mem, six) && b.i64(&ru->swap, six, 1) && b.i64(&ru->utime, six, 2) &&
              b.i64(&ru->stime, six, 3) && b.i32(&npids, six, 4) && b.i32(&npgids, six, 5);
    b.endScan();
    if (!ok) return false;
    // Negative counts are taken as zero instead of failing the record, unlike the figure counts of
    // the per-host entries.
    npids = npids > 0 ? npids : 0;
    npgids = npgids > 0 ? npgids : 0;
    // The limit uses what remains after both counts. A failure is reported at field 4 of the scan,
    // where npids stood.
    if (!fits(b, npids, kMinPid)) return b.failAt(4, six);
    if (!b.array(&ru->pidInfo, npids)) return false;
    // Set before the entries are read, so that a failure among them leaves a count that matches
    // the allocated array.
    ru->npids = npids;
    for (int i = 0; i < npids; i++) {
        char names[80];
        // The fixed text takes 50 characters and the largest index 10 digits, so 61 bytes with the
        // terminator fit into the 80. A longer text here needs a new sum.
        snprintf(names, sizeof names, "4 fields: runRusage.pidInfo[%d]: pid ppid pgid jobid", i);
        struct pidInfo *p = &ru->pidInfo[i];
        if (!b.ints({&p->pid, &p->ppid, &p->pgid, &p->jobid}, names)) return false;
    }
    // The group count was read before the processes but is checked only now, when their entries
    // are consumed and the rest of the line is what the groups can really use.
    if (!fits(b, npgids, kMinPgid)) return b.failAt(5, six);
    if (!b.array(&ru->pgid, npgids)) return false;
    ru->npgids = npgids;
    for (int i = 0; i < npgids; i++) {
        char name[32];
        snprintf(name, sizeof name, "runRusage.pgid[%d]", i);
        if (!b.i32(&ru->pgid[i], name)) return false;
    }
    return true;
}

/* A per-host count whose absence fails the record without a detail. */
bool spokeCount(Body &b, int *n) {
    // Turns a lenient read into a required one: for the records that call this, a finished job
    // must have the count on its line.
    if (optionalInt(b, n)) return true;
    return b.fail(TVQE_EVENT_FORMAT);
}

int spokeUnreported(Body &b, struct spokeUnreportedStatusLog *l) {
    if (!spokeHead(b, l)) return b.err();
    if (versionAbove(6.0) && !b.i32(&l->exitInfo, "exitInfo")) return b.err();
    // For an unfinished job this record has not even a count on the line, so none may be read.
    // SPOKE_JOB_STATUS differs: it carries the count for every job.
    if (versionAbove(8.0) && finished(l->newStatus)) {
        int n;
        if (!spokeCount(b, &n) || !spokeHosts(b, n, &l->numhRusage, &l->hRusage, true)) return b.err();
    }
    if (!versionAtLeast(9.1)) return emptyText(b, &l->outdir) ? 0 : b.err();
    const char *two = "2 fileds maxMem avgMem";
    b.startScan();
    bool ok = b.i64(&l->maxMem, two) && b.i64(&l->avgMem, two, 1);
    b.endScan();
    if (!ok || !b.dup(&l->outdir, "outdir")) return b.err();
    return 0;
}

int spokeAsyncReq(Body &b, struct spokeAsyncJobStatusReqLog *l) {
    // exitInfo is read without a version test here, while spokeUnreported asks for a version above
    // 6.0. That is why spokeHead stops before this field.
    if (!spokeHead(b, l) || !b.i32(&l->exitInfo, "exitInfo")) return b.err();
    if (finished(l->newStatus)) {
        int n;
        // The last argument says that no figure count follows the four numbers. It has to match
        // the HostForm the writer of the record uses: false for Spoke, true for SpokeFigures.
        if (!spokeCount(b, &n) || !spokeHosts(b, n, &l->numhRusage, &l->hRusage, false)) return b.err();
    }
    const char *three = "3 fileds maxMem avgMem resizeEvent";
    b.startScan();
    bool ok = b.i64(&l->maxMem, three) && b.i64(&l->avgMem, three, 1) && b.i32(&l->resizeEvent, three, 2);
    b.endScan();
    if (!ok || !b.dup(&l->outdir, "outdir") || !b.dup(&l->additionalInfo, "additionalInfo")) return b.err();
    int stamp;
    if (!b.ints({&l->reqType, &stamp, &l->seqno}, "3 fileds reqType timestamp, seqno")) return b.err();
    l->timestamp = stamp;
    if (!versionAtLeast(10.1)) return 0;
    int v;
    // The second value is tried only when the first was read. It passes through an int and is
    // sign-extended, so a line value of -1 comes back as -1 in the 64-bit member.
    if (optionalInt(b, &l->extValue1) && optionalInt(b, &v)) l->extValue2 = v;
    return 0;
}

template <typename F> int read(const char *body, F &&f) {
    // The body is created inside the guarded call and is gone when it returns, so whatever a
    // reading step wants to keep must be in the log member by then.
    return tvqlog::guarded([&] {
        Body b(body);
        return f(b);
    });
}

/* The named entries of a per-host usage list: only they go out. */
int namedHosts(int n, const struct hRusage *list) {
    // A null list counts as empty whatever n says. The test for a name must stay the same as in
    // putHosts: of three entries with the second nameless, 2 goes out as the count and two entries
    // follow.
    int named = 0;
    for (int i = 0; list != nullptr && i < n; i++)
        if (list[i].hostName != nullptr && list[i].hostName[0] != '\0') named++;
    return named;
}

/* The count and the named entries, in the master's order (mem, swap,
 * utime, stime) or the execution host's (utime, stime, mem, swap), with
 * the count of figures and the figures themselves where asked. */
enum class HostForm { Status, Spoke, SpokeFigures };

void putHosts(Out &o, int n, const struct hRusage *list, HostForm form) {
    o.i32(namedHosts(n, list));
    for (int i = 0; list != nullptr && i < n; i++) {
        const struct hRusage *h = &list[i];
        if (h->hostName == nullptr || h->hostName[0] == '\0') continue;
        // The name goes out without quotes, so one that would not read back as a single word, for
        // instance with a blank in it, makes the write fail.
        if (!tvqlog::plainHostName(h->hostName)) o.sub(TVQE_SYS_CALL);
        if (form == HostForm::Status) {
            // The closing 0 is the figure count that statusHosts expects after the four numbers.
            // Figures held in the entry are not written in this form.
            o.print(" %s %ld %ld %ld %ld 0", h->hostName, (long)h->mem, (long)h->swap, (long)h->utime,
                    (long)h->stime);
            continue;
        }
        o.print(" %s %ld %ld %ld %ld", h->hostName, (long)h->utime, (long)h->stime, (long)h->mem,
                (long)h->swap);
        if (form != HostForm::SpokeFigures) continue;
        // A null array or a negative number is written as 0, so that the count on the line and the
        // pairs after it agree.
        int k = h->pkvps.param != nullptr && h->pkvps.num_params > 0 ? h->pkvps.num_params : 0;
        o.i32(k);
        for (int j = 0; j < k; j++)
            tvqlog::strOrEmpty(tvqlog::strOrEmpty(o, h->pkvps.param[j].key), h->pkvps.param[j].value);
    }
}

template <typename L> void putSpokeHead(Out &o, const L *l) {
    // Mirrors spokeHead field by field, so a change to the order here needs the same change there.
    // It goes one field further, to exitInfo, which the readers take after spokeHead returns.
    o.i32(l->jobId).i32(l->actPid).i32(l->jobPid).i32(l->jobPGid).i32(l->newStatus).i32(l->reason);
    o.i32(l->subreasons);
    tvqlog::putTavUsage(o, &l->tavRusage);
    o.i32(l->execUid).i32(l->exitStatus);
    tvqlog::strOrEmpty(o, l->execCwd);
    tvqlog::strOrEmpty(o, l->execHome);
    tvqlog::strOrEmpty(o, l->execUsername);
    o.i32(l->msgId).i32(l->actStatus).i32(l->sigValue).i32(l->seq).i32(l->idx);
    const struct jRusage *ru = &l->runRusage;
    // A count whose array is null goes out as 0, since no entries could follow it.
    int npids = ru->pidInfo != nullptr && ru->npids > 0 ? ru->npids : 0;
    int npgids = ru->pgid != nullptr && ru->npgids > 0 ? ru->npgids : 0;
    // Both counts go out before the first process entry, because spokeHead reads the six numbers
    // in one scan.
    o.print(" %ld %ld %ld %ld %d %d", (long)ru->mem, (long)ru->swap, (long)ru->utime, (long)ru->stime, npids,
            npgids);
    for (int i = 0; i < npids; i++)
        o.print(" %d %d %d %d", ru->pidInfo[i].pid, ru->pidInfo[i].ppid, ru->pidInfo[i].pgid,
                ru->pidInfo[i].jobid);
    for (int i = 0; i < npgids; i++)
        o.i32(ru->pgid[i]);
    o.i32(l->exitInfo);
}

int low32(int64_t v) {
    // The way through unsigned types keeps just the low 32 bits: 4294967297 gives 1, and
    // 4294967295 gives -1.
    return (int)(uint32_t)(uint64_t)v;
}

template <typename L> void freeSpoke(L *l) {
    // Only the texts both record types have are freed here; additionalInfo belongs to one of them
    // and is left to the caller.
    for (char **p : {&l->execCwd, &l->execHome, &l->execUsername, &l->outdir})
        tvqlog::freeStr(p);
    freeJRusage(&l->runRusage);
    freeHostRusage(l->numhRusage, &l->hRusage);
    // Cleared so that a second release finds an empty list.
    l->hRusage = nullptr;
    l->numhRusage = 0;
}

// The plain assignment copies all values but leaves d pointing at the texts and arrays of s. Every
// pointer member must then be replaced below, or a release of both records would free the same
// memory twice; a new pointer member needs its own line here.
template <typename L> void copySpoke(tvqlog::DeepCopy &c, L *d, const L *s) {
    *d = *s;
    c.str(&d->execCwd, s->execCwd);
    c.str(&d->execHome, s->execHome);
    c.str(&d->execUsername, s->execUsername);
    c.str(&d->outdir, s->outdir);
    // Cleared before the allocations, so that a failure leaves null and 0 and not the arrays of
    // the source.
    d->runRusage.pidInfo = nullptr;
    d->runRusage.pgid = nullptr;
    d->runRusage.npids = d->runRusage.npgids = 0;
    if (s->runRusage.npids > 0 && s->runRusage.pidInfo != nullptr) {
        d->runRusage.pidInfo =
            static_cast<struct pidInfo *>(malloc((size_t)s->runRusage.npids * sizeof *d->runRusage.pidInfo));
        if (d->runRusage.pidInfo == nullptr) {
            c.ok = false;
        } else {
            memcpy(d->runRusage.pidInfo, s->runRusage.pidInfo,
                   (size_t)s->runRusage.npids * sizeof(struct pidInfo));
            // The count is set only once its array is filled, so the two agree even after a failed
            // allocation.
            d->runRusage.npids = s->runRusage.npids;
        }
    }
    // A failure above only clears c.ok and the copying goes on. Stopping would leave the host list
    // below still shared with the source.
    if (s->runRusage.npgids > 0 && s->runRusage.pgid != nullptr) {
        d->runRusage.pgid = static_cast<int *>(malloc((size_t)s->runRusage.npgids * sizeof(int)));
        if (d->runRusage.pgid == nullptr) {
            c.ok = false;
        } else {
            memcpy(d->runRusage.pgid, s->runRusage.pgid, (size_t)s->runRusage.npgids * sizeof(int));
            d->runRusage.npgids = s->runRusage.npgids;
        }
    }
    tvqlog::copyHostUsage(c, &d->hRusage, &d->numhRusage, s->hRusage, s->numhRusage);
}

} // namespace

int writeJobStatus(FILE *fp, const struct jobStatusLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    // Four decimals go out for cpuTime, so 1.5 is written as 1.5000 and finer parts are lost.
    o.i32(l->jobId).i32(l->jStatus).i32(l->reason).i32(l->subreasons).print(" %4.4f", (double)l->cpuTime);
    o.time32(l->endTime).i32(l->ru);
    if (l->ru != 0) tvqlog::putTavUsage(o, &l->tavRusage);
    o.i32(l->exitStatus).i32(l->idx).i32(l->exitInfo);
    putHosts(o, l->numhRusage, l->hRusage, HostForm::Status);
    o.print(" %ld %ld", (long)l->maxMem, (long)l->avgMem);
    o.str(l->srcCluster).i64(l->srcJobId).str(l->dstCluster).i64(l->dstJobId);
    o.i32(l->maskedJStatus).i32(l->nextStatusNo);
    // Written only for a finished job, matching the reader, which expects this field under the
    // same condition.
    if (finished(l->jStatus)) o.i32(l->ineligiblePendingTime);
    // The range is written straight to the stream by its own function, so it is skipped once an
    // earlier field has failed; its result is then passed on to o for the final code.
    if (o.err() == 0) o.sub(writeArrayRange(fp, &l->jobArrayRange));
    tvqlog::putGpuList(o, l->numGPURusages, l->gRusage);
    return o.end();
}

int readJobStatus(const char *body, struct jobStatusLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return read(body, [&](Body &b) { return jobStatus(b, log); });
}

int writeSpokeJobStatus(FILE *fp, const struct spokeJobStatusLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    o.i32(l->jobId).i32(l->jStatus).i32(l->reasons).i32(l->subreasons).i32(l->actPid).i32(l->actValue);
    o.time32(l->actPeriod).i32(l->actFlags).i32(l->actStatus).i32(l->actReasons).i32(l->actSubReasons);
    o.i32(l->idx).i32(l->sigValue).i32(l->exitInfo);
    // The count goes out in both branches and the entries only in the first, which is what
    // spokeJobStatus relies on when it drops the count of an unfinished job.
    if (finished(l->jStatus))
        putHosts(o, l->numhRusage, l->hRusage, HostForm::Spoke);
    else
        o.i32(namedHosts(l->numhRusage, l->hRusage));
    o.i32(l->extraInt1).i32(l->extraInt2).i32(l->extraInt3).i32(low32(l->extraInt4)).i32(low32(l->extraInt5));
    o.i32(l->extraInt6).i32(l->extraInt7).i32(l->extraInt8);
    return o.end();
}

int readSpokeJobStatus(const char *body, struct spokeJobStatusLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return read(body, [&](Body &b) { return spokeJobStatus(b, log); });
}

int writeSpokeUnreportedStatus(FILE *fp, const struct spokeUnreportedStatusLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    putSpokeHead(o, l);
    // An unfinished job gets no count either, as the reader looks for one only when the job is
    // finished.
    if (finished(l->newStatus)) putHosts(o, l->numhRusage, l->hRusage, HostForm::SpokeFigures);
    o.print(" %ld %ld", (long)l->maxMem, (long)l->avgMem);
    tvqlog::strOrEmpty(o, l->outdir);
    return o.end();
}

int readSpokeUnreportedStatus(const char *body, struct spokeUnreportedStatusLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return read(body, [&](Body &b) { return spokeUnreported(b, log); });
}

int writeSpokeAsyncJobStatusReq(FILE *fp, const struct spokeAsyncJobStatusReqLog *l) {
    if (fp == nullptr || l == nullptr) return TVQE_SYS_CALL;
    Out o(fp);
    putSpokeHead(o, l);
    if (finished(l->newStatus)) putHosts(o, l->numhRusage, l->hRusage, HostForm::Spoke);
    o.print(" %ld %ld %d", (long)l->maxMem, (long)l->avgMem, l->resizeEvent);
    tvqlog::strOrEmpty(o, l->outdir);
    tvqlog::strOrEmpty(o, l->additionalInfo);
    o.i32(l->reqType).time32(l->timestamp).i32(l->seqno).i32(l->extValue1).i32(low32(l->extValue2));
    return o.end();
}

int readSpokeAsyncJobStatusReq(const char *body, struct spokeAsyncJobStatusReqLog *log) {
    if (log == nullptr) return TVQE_EVENT_FORMAT;
    return read(body, [&](Body &b) { return spokeAsyncReq(b, log); });
}

int freeStatusLogRec(struct logRec *rec) {
    if (rec == nullptr) return -1;
    union eventLog *m = &rec->eventLog;
    switch (rec->type) {
    case EVENT_JOB_STATUS: {
        struct jobStatusLog *l = &m->jobStatusLog;
        freeHostRusage(l->numhRusage, &l->hRusage);
        l->hRusage = nullptr;
        l->numhRusage = 0;
        tvqlog::freeStr(&l->srcCluster);
        tvqlog::freeStr(&l->dstCluster);
        freeArrayRange(&l->jobArrayRange);
        tvqlog::freeGpuList(&l->numGPURusages, &l->gRusage);
        return 0;
    }
    case EVENT_SPOKE_JOB_STATUS:
        freeHostRusage(m->spokeJobStatusLog.numhRusage, &m->spokeJobStatusLog.hRusage);
        m->spokeJobStatusLog.hRusage = nullptr;
        m->spokeJobStatusLog.numhRusage = 0;
        return 0;
    case EVENT_SPOKE_UNREPORTED_STATUS: freeSpoke(&m->spokeUnreportedStatusLog); return 0;
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REQ:
        freeSpoke(&m->spokeAsyncJobStatusReqLog);
        tvqlog::freeStr(&m->spokeAsyncJobStatusReqLog.additionalInfo);
        return 0;
    default: return -1;
    }
}

// Whatever dl held is overwritten without being released, so it must not own anything at the time
// of the call.
int cpJobStatusEvent(struct jobStatusLog *dl, const struct jobStatusLog *sl) {
    if (dl == nullptr || sl == nullptr) return -1;
    tvqlog::DeepCopy c;
    *dl = *sl;
    tvqlog::copyHostUsage(c, &dl->hRusage, &dl->numhRusage, sl->hRusage, sl->numhRusage);
    c.str(&dl->srcCluster, sl->srcCluster);
    c.str(&dl->dstCluster, sl->dstCluster);
    // The GPU list and the range are detached from the source before the range copy, which can
    // return early. Otherwise dl would leave with pointers into sl, and releasing both would free
    // them twice.
    dl->gRusage = nullptr;
    dl->numGPURusages = 0;
    dl->jobArrayRange = {};
    if (copyArrayRange(&dl->jobArrayRange, &sl->jobArrayRange) != 0) {
        /* The range alone fails the copy with -1; what was copied stays. */
        dl->jobArrayRange = {};
        return -1;
    }
    tvqlog::copyGpuList(c, &dl->gRusage, &dl->numGPURusages, sl->gRusage, sl->numGPURusages);
    if (c.ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}

int cpStatusLogRec(struct logRec *dst, const struct logRec *src) {
    if (dst == nullptr || src == nullptr) return -1;
    int t = src->type;
    // The type is checked before the first write to dst, which is what keeps dst untouched for
    // other types.
    if (t != EVENT_JOB_STATUS && t != EVENT_SPOKE_JOB_STATUS && t != EVENT_SPOKE_UNREPORTED_STATUS &&
        t != EVENT_SPOKE_ASYNC_JOB_STATUS_REQ)
        return -1;
    memcpy(dst->version, src->version, sizeof dst->version);
    dst->type = t;
    dst->eventTime = src->eventTime;
    const union eventLog *s = &src->eventLog;
    union eventLog *d = &dst->eventLog;
    tvqlog::DeepCopy c;
    switch (t) {
    // This case returns directly because cpJobStatusEvent keeps its own DeepCopy and sets tvqerrno
    // itself; c is used by the other cases only.
    case EVENT_JOB_STATUS: return cpJobStatusEvent(&d->jobStatusLog, &s->jobStatusLog);
    case EVENT_SPOKE_JOB_STATUS:
        // The host list is the only pointer in this member, so replacing it after the assignment
        // is enough to separate the two records.
        d->spokeJobStatusLog = s->spokeJobStatusLog;
        tvqlog::copyHostUsage(c, &d->spokeJobStatusLog.hRusage, &d->spokeJobStatusLog.numhRusage,
                              s->spokeJobStatusLog.hRusage, s->spokeJobStatusLog.numhRusage);
        break;
    case EVENT_SPOKE_UNREPORTED_STATUS:
        copySpoke(c, &d->spokeUnreportedStatusLog, &s->spokeUnreportedStatusLog);
        break;
    // After the type check above, only the asynchronous request can arrive here. Its additional
    // text is copied separately, since copySpoke handles just the shared members.
    default:
        copySpoke(c, &d->spokeAsyncJobStatusReqLog, &s->spokeAsyncJobStatusReqLog);
        c.str(&d->spokeAsyncJobStatusReqLog.additionalInfo, s->spokeAsyncJobStatusReqLog.additionalInfo);
        break;
    }
    if (c.ok) return 0;
    tvqerrno = TVQE_NO_MEM;
    return TVQE_NO_MEM;
}
