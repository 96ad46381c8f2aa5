/* Renderers of the job field table for numbers, switches, job IDs of
 * forwarded jobs, exit and signal reasons, the pending reason, file names
 * and the analytics answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "batch/tvq.log/tvq.exitinfo.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"
#include "cmd/jlist/jlist.h"

using jlfield::putEmpty;
using jlfield::putText;

namespace {

// Index into submit.rLimits, not a limit value.
const int LIMIT_PROCESS = 10;
// Each group of masks belongs to one option word: OPT_ to submit.options, OPT2_ to options2, OPT3_
// to options3 and OPT4_ to options4. A mask tested against another word would read an unrelated
// bit; the two ORPHAN_TERM masks, for one, live in different words.
const int OPT_IN_FILE = 0x8, OPT_OUT_FILE = 0x10, OPT_ERR_FILE = 0x20, OPT_EXCLUSIVE = 0x40,
          OPT_ORPHAN_TERM = 0x20000, OPT_INTERACTIVE = 0x4000000;
const int OPT2_IN_FILE_SPOOL = 0x80, OPT2_WARNING_ACTION = 0x4000;
const int OPT3_RESIZE_CMD = 0x80000;
const int OPT4_NETWORK = 0x200, OPT4_ORPHAN_TERM = 0x8000, OPT4_HOST_FILE = 0x10000;
// Tested against the record's auxInt6, not against an option word.
const int ACL_HIDE_CWD = 0x2;
/* An expanded file name is built in the cell the engine renders into,
 * which is never smaller than its usual buffer: replacements past that are
 * not made, so a name full of "%J" cannot make the cell grow without bound,
 * and a caller with a smaller buffer is asked for the same text's size. */
size_t expandedNameLimit(int size) {
    return size > FLEX_VALUE_BUFSIZE ? (size_t)size : (size_t)FLEX_VALUE_BUFSIZE;
}

int putNumber(long long v, char *buf, int size) {
    return putText(std::to_string(v), buf, size);
}
// The bound is the smallest value shown: with a bound of 2, a 1 leaves the cell empty and a 2
// prints "2".
int putNumberFrom(int v, int bound, char *buf, int size) {
    return v >= bound ? putNumber(v, buf, size) : putEmpty(buf, size);
}
int putYesNo(bool yes, char *buf, int size) {
    return putText(yes ? "Y" : "N", buf, size);
}

/* a, then later b, in text. */
bool holdsInOrder(const char *text, const char *a, const char *b) {
    // The search for b starts after the end of a, so the two cannot overlap, and any text may lie
    // between them: "cu[excl]" matches "cu" and "excl". A null text never matches.
    const char *at = text ? strstr(text, a) : nullptr;
    return at && strstr(at + strlen(a), b);
}

/* Left to right, each "from" becomes "to" while what is built so far, the
 * replacement and a NUL fit in limit bytes; at the first that would not
 * fit, the rest goes on unchanged when it fits and is dropped otherwise. */
std::string replaceString(const std::string &text, const char *from, const std::string &to, size_t limit) {
    // With "a%J.%J", "%J" and "12", a limit of 7 gives "a12.12", six characters and the NUL. With
    // 6, the second replacement would need 7 bytes, so the loop stops; the rest ".%J" needs 7 as
    // well and is dropped, leaving "a12".
    std::string out;
    size_t pos = 0;
    size_t flen = strlen(from);
    for (;;) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos) break;
        std::string piece = text.substr(pos, hit - pos);
        if (out.size() + piece.size() + to.size() + 1 > limit) break;
        out += piece;
        out += to;
        // The search goes on behind the match in the source text, so inserted text is never
        // searched again. It relies on from being non-empty, as pos would otherwise not advance.
        pos = hit + flen;
    }
    std::string rest = text.substr(pos);
    if (out.size() + rest.size() + 1 <= limit) out += rest;
    return out;
}

/* The file name with every "%J" replaced by the job number and then every
 * "%I" by the array index, within limit bytes. */
std::string getExpandFileInfo(const struct jobInfoEnt *job, const char *name, size_t limit) try {
    // The second pass works on the result of the first, under the same limit. For job 1234,
    // element 5, "out.%J.%I" becomes "out.1234.%I" and then "out.1234.5".
    std::string s = replaceString(name, "%J", std::to_string(JOBID_JOBNUM(job->jobId)), limit);
    return replaceString(s, "%I", std::to_string(JOBID_ARRAYIDX(job->jobId)), limit);
} catch (const std::bad_alloc &) {
    // The handler covers the whole function body; running out of memory ends the program instead
    // of returning a partly expanded name.
    fprintf(stderr, "%s: %s() failed.", "getExpandFileInfo", "malloc");
    exit(-1);
}

int putFileName(const struct jobInfoEnt *job, const char *name, bool shown, char *buf, int size) {
    if (!shown || !name) return putEmpty(buf, size);
    // Expansion happens only when the parameter is "y" in either case; unset or set to anything
    // else, the name is shown with its "%J" and "%I" as written.
    const char *expand = tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue;
    if (!expand || strcasecmp(expand, "y") != 0) return putText(name, buf, size);
    return putText(getExpandFileInfo(job, name, expandedNameLimit(size)), buf, size);
}

// Shared by the six kill, suspend and resume renderers, which pass their record on unchecked
// because a null one is answered here.
int putSigExt(const struct jobInfoEnt *job, const char *key, char *buf, int size) {
    if (!job) return putEmpty(buf, size);
    return putText(jlfield::sigExtValue(job, key), buf, size);
}

} // namespace

int getValue_jobPriority(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putNumberFrom(j->jobPriority, 1, b, n) : putEmpty(b, n);
}
int getValue_processlimit(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putNumberFrom(j->submit.rLimits[LIMIT_PROCESS], 1, b, n) : putEmpty(b, n);
}
int getValue_minReqProc(const struct jobInfoEnt *j, char *b, int n) {
    // The minimum is shown only beside a maximum above 1: a job asking for 2 to 4 shows "2", while
    // one with a maximum of 1 leaves both the minimum and maximum cells empty.
    if (!j || j->submit.maxNumProcessors <= 1) return putEmpty(b, n);
    return putNumberFrom(j->submit.numProcessors, 1, b, n);
}
int getValue_maxReqProc(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putNumberFrom(j->submit.maxNumProcessors, 2, b, n) : putEmpty(b, n);
}
int getValue_nthreads(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putNumberFrom(j->runUsage.nthreads, 1, b, n) : putEmpty(b, n);
}
int getValue_nreqSlot(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putNumberFrom(j->ext.numReqSlot, 1, b, n) : putEmpty(b, n);
}
int getValue_nallocSlot(const struct jobInfoEnt *j, char *b, int n) {
    // Zero is printed here, unlike in the neighbouring counts, where a value below 1 leaves the
    // cell empty.
    return j ? putNumber(j->numAllocSlots, b, n) : putEmpty(b, n);
}
int getValue_idleFactor(const struct jobInfoEnt *j, char *b, int n) {
    // The negated comparison turns away NaN as well as negative values; written as idleFactor < 0
    // it would let NaN through to the cell.
    if (!j || !jlfield::runningStatus(j->status) || !(j->idleFactor >= 0)) return putEmpty(b, n);
    return putText(tvqFormat("%.2f", (double)j->idleFactor), b, n);
}

bool isExclusive(const struct jobInfoEnt *j) {
    if (!j) return false;
    // The effective requirement decides when it holds anything; null, empty or "-" falls back to
    // the combined one. The option bit alone is enough, whatever the requirement says.
    const char *req = j->effectiveResReq;
    if (!req || !*req || strcmp(req, "-") == 0) req = j->combinedResReq;
    return (j->submit.options & OPT_EXCLUSIVE) || holdsInOrder(req, "cu", "excl") ||
           holdsInOrder(req, "exclusive", "alljobs");
}

int getValue_exclusive(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putYesNo(isExclusive(j), b, n) : putEmpty(b, n);
}
int getValue_interactive(const struct jobInfoEnt *j, char *b, int n) {
    return j ? putYesNo(j->submit.options & OPT_INTERACTIVE, b, n) : putEmpty(b, n);
}
int getValue_immediateOrphanTerm(const struct jobInfoEnt *j, char *b, int n) {
    // An empty cell means orphan termination was not asked for at all; Y or N appears only when it
    // was, and tells whether it is immediate.
    if (!j || !(j->submit.options & OPT_ORPHAN_TERM)) return putEmpty(b, n);
    return putYesNo(j->submit.options4 & OPT4_ORPHAN_TERM, b, n);
}
int getValue_exceptionStatus(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->exceptMask <= 0) return putEmpty(b, n);
    static const struct {
        int bit;
        const char *word;
    } words[] = {{2, "overrun"}, {4, "underrun"}, {128, "idle"}};
    std::string s;
    // Words come out in table order with one blank between: a mask of 6 gives "overrun underrun",
    // and 132 gives "underrun idle". Bits outside the table add nothing.
    for (const auto &w : words) {
        if (!(j->exceptMask & w.bit)) continue;
        if (!s.empty()) s += ' ';
        s += w.word;
    }
    return putText(s, b, n);
}
int getValue_aps(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !canDisplayAPS(j)) return putEmpty(b, n);
    double value = j->aps, adjust = j->auxFloat2;
    // An adjustment within 1e-9 of zero counts as none, and the computed value is shown. Values at
    // or beyond 2147483648 in either direction are replaced by words.
    if (adjust > -1e-9 && adjust < 1e-9) {
        if (value >= 2147483648.0) return putText("> max", b, n);
        if (value <= -2147483648.0) return putText("< min", b, n);
        return putText(tvqFormat("%.2f", value), b, n);
    }
    // An adjustment of exactly 2147483648 leaves the cell empty; any other stands in for the
    // computed value, in parentheses to tell them apart, so 5 prints "(5.00)".
    if (adjust == 2147483648.0) return putEmpty(b, n);
    return putText(tvqFormat("(%.2f)", adjust), b, n);
}
int getValue_pendstate(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !trackEligiblePendInfo) return putEmpty(b, n);
    return putText(j->pendState > 0 ? "IPEND" : j->pendState == 0 ? "EPEND" : "NOTPEND", b, n);
}

int getValue_resizeNotificationCommand(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options3 & OPT3_RESIZE_CMD)) return putEmpty(b, n);
    return putText(j->submit.notifyCmd ? j->submit.notifyCmd : "<NULL>", b, n);
}
int getValue_networkReq(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options4 & OPT4_NETWORK)) return putEmpty(b, n);
    return putText(j->submit.networkReq, b, n);
}
int getValue_hostFile(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options4 & OPT4_HOST_FILE)) return putEmpty(b, n);
    return putText(j->hostFile ? j->hostFile : j->submit.hostFile, b, n);
}
int getValue_warningAction(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !(j->submit.options2 & OPT2_WARNING_ACTION)) return putEmpty(b, n);
    return putText(j->submit.warningAction, b, n);
}
int getValue_sourceCluster(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    if (j->srcCluster && *j->srcCluster) return putText(j->srcCluster, b, n);
    // The length is bounded by JL_CLUSTERNAME_LEN, so the copy does not depend on a NUL within
    // that many characters.
    return putText(std::string(the_local_cluster_name, strnlen(the_local_cluster_name, JL_CLUSTERNAME_LEN)),
                   b, n);
}

int getValue_srcjobid(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    // A negative source ID means none is recorded, and the job's own ID takes its place; zero
    // counts as recorded. The destination ID below has no such fallback.
    int64_t id = j->srcJobId >= 0 ? j->srcJobId : j->jobId;
    if (id < 0) return putEmpty(b, n);
    return putText(tvq_jobid2str(id), b, n);
}
int getValue_dstjobid(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->dstJobId < 0) return putEmpty(b, n);
    return putText(tvq_jobid2str(j->dstJobId), b, n);
}

int getValue_exitCode(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !jlfield::finishedStatus(j->status) || j->exitStatus == 0) return putEmpty(b, n);
    const char *state = get_status(const_cast<struct jobInfoEnt *>(j));
    if (state && strcmp(state, "DONE") == 0) return putEmpty(b, n);
    // The status is laid out as wait() reports it: 768 (0x300) has 3 in its high byte and prints
    // "3". When that byte is zero the low seven bits give the signal, so 137 (0x89) prints "9"
    // with the 0x80 bit masked off.
    int code = (j->exitStatus >> 8) & 0xff;
    if (code == 0) code = j->exitStatus & 0x7f;
    return putNumber(code, b, n);
}
int getValue_exitReason(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->status != JOB_STAT_EXIT || j->exitInfo == 0 || j->exitInfo == -1) return putEmpty(b, n);
    return putText(exitInfo2Str(j->exitInfo), b, n);
}
int getValue_killReason(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "KILL_REASON", b, n);
}
int getValue_killIssueHost(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "KILL_ISSUE_HOST", b, n);
}
int getValue_suspendReason(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "SUSPEND_REASON", b, n);
}
int getValue_suspendIssueHost(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "SUSPEND_ISSUE_HOST", b, n);
}
int getValue_resumeReason(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "RESUME_REASON", b, n);
}
int getValue_resumeIssueHost(const struct jobInfoEnt *j, char *b, int n) {
    return putSigExt(j, "RESUME_ISSUE_HOST", b, n);
}

int getValue_pendReason(const struct jobInfoEnt *j, char *b, int n) {
    // A null record is an error here, with a message and -1, where the other renderers leave an
    // empty cell. The message is written only if there is a buffer with room.
    if (!j) {
        if (b && n > 0) snprintf(b, (size_t)n, "%s", "no job record");
        return -1;
    }
    if (!j->pendReasonInfo && (j->numPendReasons <= 0 || !j->pendReasonCodes)) return putEmpty(b, n);
    /* the record's cluster index picks the host table of the head that
     * host-based reasons name their hosts from */
    const char *text = tvq_pendreason_ex(1, j, tmpHeadForSingleReason, j->auxInt2);
    // Only the first line is kept, without its leading blanks: "  a;\n b;" becomes "a;". A line of
    // blanks alone becomes empty, as does a null text.
    std::string s = text ? text : "";
    size_t nl = s.find('\n');
    if (nl != std::string::npos) s.resize(nl);
    size_t lead = s.find_first_not_of(' ');
    s.erase(0, lead == std::string::npos ? s.size() : lead);
    return putText(s, b, n);
}

int getValue_inputFile(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    // Either bit is enough: an input file given normally or one that is spooled.
    bool shown = (j->submit.options & OPT_IN_FILE) || (j->submit.options2 & OPT2_IN_FILE_SPOOL);
    return putFileName(j, j->submit.inFile, shown, b, n);
}
int getValue_outputFile(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putFileName(j, j->submit.outFile, j->submit.options & OPT_OUT_FILE, b, n);
}
int getValue_errorFile(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    return putFileName(j, j->submit.errFile, j->submit.options & OPT_ERR_FILE, b, n);
}
int getValue_subCwd(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || (j->auxInt6 & ACL_HIDE_CWD)) return putEmpty(b, n);
    // Only a null subcwd falls back to cwd; an empty one is kept and shows as "$HOME".
    const char *cwd = j->subcwd ? j->subcwd : j->cwd;
    std::string d = cwd ? cwd : "";
    if (d.empty()) return putText("$HOME", b, n);
    // A leading slash or backslash, or a colon in second place as in "C:", marks a full path,
    // shown unchanged. Anything else is taken as relative to the home directory: "src" becomes
    // "$HOME/src".
    if (d[0] == '/' || d[0] == '\\' || (d.size() > 1 && d[1] == ':')) return putText(d, b, n);
    return putText("$HOME/" + d, b, n);
}

int getValue_energy(const struct jobInfoEnt *j, char *b, int n) {
    // The figure comes from the shared jEnergy, not from the record, so it has to hold this job's
    // answer before the cell is rendered.
    if (!j || !jEnergy) return putEmpty(b, n);
    return putText(tvqFormat("%.2lf Joule", jEnergy->totalEnergy), b, n);
}
int getValue_kirnio(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || !jIO || jIO->numPools <= 0 || !jIO->pools) return putEmpty(b, n);
    std::string s;
    // Every pool adds one group ending in a semicolon, with nothing else between groups. A pool
    // without a name prints "POOL()", since a null must not reach %s.
    for (int i = 0; i < jIO->numPools; i++) {
        const struct jobIOPool &p = jIO->pools[i];
        s += tvqFormat("POOL(%s) READ_BYTES(%.2lf) WRITE_BYTES(%.2lf) READ_OPS(%.2lf) WRITE_OPS(%.2lf) "
                       "READ_BPS(%.2lf) WRITE_BPS(%.2lf) READ_TIME_PO(%.6lf) WRITE_TIME_PO(%.6lf);",
                       p.storage_pool ? p.storage_pool : "", p.total_read_bytes, p.total_write_bytes,
                       p.last_read_iops, p.last_write_iops, p.last_read_bps, p.last_write_bps,
                       p.last_read_tpo, p.last_write_tpo);
    }
    return putText(s, b, n);
}
