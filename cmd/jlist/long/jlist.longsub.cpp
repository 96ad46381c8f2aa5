/* The submission paragraph of the long job report (file names and the
 * submission details that continue the submission line) and the resource
 * limits with the run-time estimate. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "base/lib/lib.osal.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"
#include "cmd/jlist/jlist.thresholds.h"

using namespace jllong;

namespace {

/* Extension keys of the submission details. */
const int kExtVmCheckpoint = 1010, kExtPendLimit = 1030, kExtEligiblePendLimit = 1031, kExtVakMask = 1045,
          kExtNotifyFlags = 1088, kExtNotifyState = 1089, kExtAttributes = 1104, kExtRcAccount = 1110;

// Turns a null field into empty text, so that it can go to a %s conversion, where a null pointer
// is undefined.
const char *orEmpty(const char *s) {
    return s ? s : "";
}

// True for a leading slash or backslash, or for a colon as the second character, as in "C:". The
// text must not be null. The test of p[0] keeps an empty text from being read past its terminator,
// and an empty text counts as relative.
bool absolutePath(const char *p) {
    return p[0] == '/' || p[0] == '\\' || (p[0] != '\0' && p[1] == ':');
}

/* ", <label> <dir>", a relative directory under $HOME. */
std::string dirPiece(const char *label, const char *dir) {
    // With the label "CWD", "/tmp" gives ", CWD </tmp>", "work" gives ", CWD <$HOME/work>" and an
    // empty directory gives ", CWD <$HOME>".
    if (absolutePath(dir)) return tvqFormat(", %s <%s>", label, dir);
    if (*dir) return tvqFormat(", %s <$HOME/%s>", label, dir);
    return tvqFormat(", %s <$HOME>", label);
}

void prtWorkingDirs(const struct jobInfoEnt *job) {
    /* An empty resolved directory is what an old master sends for none, so
     * only a text counts; the submission directory then keeps its place. */
    const char *label = "CWD";
    bool resolved = set(job->subcwd);
    if (resolved) {
        put(dirPiece("CWD", job->subcwd));
        label = "Specified CWD";
    }
    // The submission directory appears if bit 0x40 asks for it or if no resolved directory was
    // printed. With subcwd "/a", cwd "b" and the bit set, the output is ", CWD </a>, Specified CWD
    // <$HOME/b>"; without subcwd it is ", CWD <$HOME/b>".
    if ((job->submit.options3 & 0x40) || !resolved) put(dirPiece(label, orEmpty(job->cwd)));
}

// Expansion needs both the calling flag and the parameter set to "y" or "Y". A longer word such as
// "yes" does not match, and an unset parameter means no expansion.
bool expandJobIds() {
    const char *v = tvqParams[TVQP_TVQ_JLIST_EXPAND_JOBID].paramValue;
    return calledByJlistFlag && v && strcasecmp(v, "y") == 0;
}

/* The file name with %J and %I replaced by the job number and the index. */
std::string expanded(const struct jobInfoEnt *job, const char *name) {
    // The buffer has the size replaceString assumes for the text it rewrites in place, so the two
    // must stay equal. A longer file name is cut here. For job number 1234 with index 5,
    // "out.%J.%I" becomes "out.1234.5".
    char area[JL_REPLACE_AREA];
    snprintf(area, sizeof area, "%s", orEmpty(name));
    // A job ID of -1 takes index 0 directly instead of going through the index macro.
    int index = job->jobId == -1 ? 0 : JOBID_ARRAYIDX(job->jobId);
    replaceString(area, "%J", tvqFormat("%d", JOBID_JOBNUM(job->jobId)).c_str());
    replaceString(area, "%I", tvqFormat("%d", index).c_str());
    return area;
}

// Builds the operator shown between the two file names of a copy entry. The bits add up: 0x1 with
// 0x4 gives ">>", 0x2 with 0x8 gives "<<", and 0x20 puts "@" in front, so 0x21 gives "@>".
std::string copyOperator(int flags) {
    std::string op;
    if (flags & 0x20) op += "@";
    if (flags & 0x1) op += ">";
    if (flags & 0x4) op += ">";
    if (flags & 0x2) op += "<";
    if (flags & 0x8) op += "<";
    return op;
}

/* The checkpoint directory with its last part replaced by the job ID. */
std::string checkpointPiece(const struct jobInfoEnt *job) {
    // The search runs on the finished piece, so cutting after the last slash also drops the
    // closing ">", which is added back. For job ID text "1234", "/ckpt/old" becomes "/ckpt/1234".
    // A directory without a slash is printed unchanged. The caller checks that there is a
    // directory.
    std::string piece = tvqFormat(", %s <%s>", "Checkpoint directory", job->submit.chkpntDir);
    size_t slash = piece.rfind('/');
    if (slash == std::string::npos) return piece;
    return piece.substr(0, slash + 1) + tvq_jobidinstr(job->jobId) + ">";
}

// A missing key and a stored 0 both give 0. Callers that must tell them apart test extValue first.
int extInt(const struct jobInfoEnt *job, int key) {
    const char *v = extValue(job, key);
    return v ? atoi(v) : 0;
}

// Cuts text that does not fit and keeps the terminator, given a size above zero.
void copyText(char *dst, size_t size, const char *src) {
    snprintf(dst, size, "%s", orEmpty(src));
}

// Rebuilds a GPU request from the separate extension values and lets getGpuReqAsString word it.
// The memset matters because a key that is absent leaves its field untouched, and so zero.
std::string gpuPiece(const struct jobInfoEnt *job) {
    struct GpuReq req;
    memset(&req, 0, sizeof req);
    // Pairs an extension key with the integer field of the local req that receives it. A further
    // integer key needs only a new row.
    struct {
        int key;
        int *field;
    } ints[] = {{1036, &req.num},        {1037, &req.mode},    {1038, &req.mps},
                {1040, &req.jExclusive}, {1085, &req.aff},     {1105, &req.block},
                {1106, &req.gpack},      {1103, &req.numUnit}, {1111, &req.gvendor}};
    for (const auto &f : ints)
        if (const char *v = extValue(job, f.key)) *f.field = atoi(v);
    if (const char *v = extValue(job, 1070)) copyText(req.gmodel, sizeof req.gmodel, v);
    if (const char *v = extValue(job, 1071)) copyText(req.gmem, sizeof req.gmem, v);
    if (const char *v = extValue(job, 1072)) copyText(req.gtile, sizeof req.gtile, v);
    // The value may be a word or a number: "yes" becomes 1, and other text goes through atoi, so
    // "no" becomes 0.
    if (const char *v = extValue(job, 1073)) req.glink = strcmp(v, "yes") == 0 ? 1 : atoi(v);
    char *text = getGpuReqAsString(&req);
    std::string piece = set(text) ? tvqFormat(", %s <%s>", "Requested GPU", text) : ", Requested GPU";
    // The returned text belongs to this function. It is released only after piece holds its own
    // copy, and free accepts null.
    free(text);
    return piece;
}

std::string vakPiece(const struct jobInfoEnt *job) {
    const char *maskText = extValue(job, kExtVakMask);
    int mask = maskText ? atoi(maskText) : 0;
    // 0xBF is the union of the bits in the table below, which has no row for 0x40. A new row needs
    // its bit added here too, or a mask with that bit alone would return early.
    if (!(mask & 0xBF)) return "";
    static const struct {
        int bit;
        const char *name;
        int key;
    } opts[] = {{0x1, "vak", 1046}, {0x2, "core_isolation", 1047}, {0x4, "cn_mem", 1048},
                {0x8, "kuz", 1049}, {0x10, "step_cgroup", 1050},   {0x20, "alloc_flags", 1051},
                {0x80, "smt", 1084}};
    std::string gathered;
    // An option is listed only if its bit is set and its value is present. With bits 0x1 and 0x2
    // and the values "a" and "1", the result is "vak=a: core_isolation=1". If no value is found,
    // the whole piece is left out.
    for (const auto &o : opts) {
        const char *v = (mask & o.bit) ? extValue(job, o.key) : nullptr;
        if (!v) continue;
        gathered += tvqFormat("%s%s=%s", gathered.empty() ? "" : ": ", o.name, v);
    }
    if (gathered.empty()) return "";
    return ", Requested VAK Options <" + gathered + ">";
}

// The exit flag counts as an end notification but changes the wording. Bit 0x100 with 0x80 gives
// "begins/ends"; adding the exit flag turns that into "begins/exits".
void prtNotification(const struct jobInfoEnt *job) {
    const int options = job->submit.options;
    const int flags = extInt(job, kExtNotifyFlags);
    const bool exits = flags & 0x1;
    const bool ends = (options & 0x80) || exits;
    if (ends && (options & 0x100))
        put(tvqFormat(", %s", exits ? "Notify when job begins/exits" : "Notify when job begins/ends"));
    else if (options & 0x100)
        put(tvqFormat(", %s", "Notify when job begins"));
    else if (ends)
        put(tvqFormat(", %s", exits ? "Notify when job exits" : "Notify when job ends"));
    // The state notice takes precedence: with both 0x4 and 0x40 set, the RC_ACCOUNT piece is not
    // printed.
    if (flags & 0x4)
        put(tvqFormat(", %s <%s> %s", "Job requested notification when it reaches the",
                      orEmpty(extValue(job, kExtNotifyState)), "state"));
    else if (flags & 0x40)
        put(tvqFormat(", RC_ACCOUNT <%s>", orEmpty(extValue(job, kExtRcAccount))));
}

// Machine type, vm action and livemigvm are reported only along with a template (0x2). Bit 0x1
// without 0x2 prints the template as "none". Where several type bits are set, "vm" wins over "pm",
// and "any" is left for 0x20 alone.
void prtMachineRequirement(const struct submit &sb) {
    const int o4 = sb.options4;
    if (o4 & 0x2) {
        put(tvqFormat("%s <%s>", ", Requested machine template", orEmpty(sb.zqTmpls)));
        if (o4 & (0x4 | 0x8 | 0x20))
            put(tvqFormat("%s <%s>", ", Requested machine type",
                          (o4 & 0x4)   ? "vm"
                          : (o4 & 0x8) ? "pm"
                                       : "any"));
        if (o4 & 0x10) put(tvqFormat("%s <%s>", ", Requested vm action", orEmpty(sb.zqVmActions)));
        if (o4 & 0x80000)
            put(tvqFormat("%s <%s>", ", Requested livemigvm", "y"));
        else if (o4 & 0x100000)
            put(tvqFormat("%s <%s>", ", Requested livemigvm", "n"));
    } else if (o4 & 0x1) {
        put(tvqFormat("%s <%s>", ", Requested machine template", "none"));
    }
}

// Prints nothing for a field without text, so callers can pass optional fields unchecked.
void putNamed(const char *label, const char *text) {
    if (set(text)) put(tvqFormat(", %s <%s>", label, text));
}

// The label goes with the first name only: "a" and "b" give ", Label <a>, <b>". A null array or a
// count of zero prints nothing.
void putList(const char *label, char **names, int count) {
    for (int i = 0; names && i < count; i++) {
        if (i == 0)
            put(tvqFormat(", %s <%s>", label, orEmpty(names[0])));
        else
            put(tvqFormat(", <%s>", orEmpty(names[i])));
    }
}

} // namespace

// Rewrites text in place and returns it. The result can be longer than the input, so the caller's
// buffer must hold JL_REPLACE_AREA bytes. An empty pattern is refused because strstr would match
// it without ever moving forward. Inserted text is not searched again, since the scan stays on the
// source.
char *replaceString(char *text, const char *pattern, const char *replacement) {
    if (!text || !pattern || !*pattern || !replacement) return text;
    char area[JL_REPLACE_AREA];
    size_t len = 0;
    const size_t plen = strlen(pattern), rlen = strlen(replacement);
    const char *p = text;
    for (const char *q; (q = strstr(p, pattern)) != nullptr; p = q + plen) {
        size_t seg = (size_t)(q - p);
        // Stops replacing once the next segment, its replacement and a terminator no longer fit.
        // The patterns from there on stay as written, provided the remainder fits below; otherwise
        // the result ends after the last replacement.
        if (len + seg + rlen + 1 > sizeof area) break;
        memcpy(area + len, p, seg);
        memcpy(area + len + seg, replacement, rlen);
        len += seg + rlen;
    }
    size_t rest = strlen(p);
    if (len + rest < sizeof area) {
        memcpy(area + len, p, rest);
        len += rest;
    }
    area[len] = '\0';
    memcpy(text, area, len + 1);
    return text;
}

// Mode 1 adds the working directories and the output directory; the file names themselves are
// printed in any mode.
void prtFileNames(struct jobInfoEnt *job, int mode) {
    const struct submit &sb = job->submit;
    if (mode == 1) prtWorkingDirs(job);
    if (expandJobIds()) {
        // One input piece is printed here even if both bits are set, with the plain wording
        // preferred. The branch without expansion tests the bits separately and can print two.
        if ((sb.options & 0x8) || (sb.options2 & 0x80))
            put(tvqFormat((sb.options & 0x8) ? ", %s <%s>" : ", %s(Spooled) <%s>", "Input File",
                          expanded(job, sb.inFile).c_str()));
        // With expansion the overwrite bit is enough to print the name, while the other branch
        // also needs 0x10 and uses the overwrite bit for the wording only. The error file follows
        // the same pattern with 0x20.
        if ((sb.options & 0x10) || (sb.options2 & 0x400000))
            put(tvqFormat(", %s <%s>", (sb.options2 & 0x400000) ? "Output File (overwrite)" : "Output File",
                          expanded(job, sb.outFile).c_str()));
        if ((sb.options & 0x20) || (sb.options2 & 0x800000))
            put(tvqFormat(", %s <%s>", (sb.options2 & 0x800000) ? "Error File (overwrite)" : "Error File",
                          expanded(job, sb.errFile).c_str()));
    } else {
        if (sb.options & 0x8) put(tvqFormat(", %s <%s>", "Input File", orEmpty(sb.inFile)));
        if (sb.options2 & 0x80) put(tvqFormat(", %s(Spooled) <%s>", "Input File", orEmpty(sb.inFile)));
        if (sb.options & 0x10)
            put(tvqFormat(", %s <%s>", (sb.options2 & 0x400000) ? "Output File (overwrite)" : "Output File",
                          orEmpty(sb.outFile)));
        if (sb.options & 0x20)
            put(tvqFormat(", %s <%s>", (sb.options2 & 0x800000) ? "Error File (overwrite)" : "Error File",
                          orEmpty(sb.errFile)));
    }
    if (mode == 1) putNamed("Outdir", sb.outdir);
    if (sb.nxf > 0 && sb.xf) {
        // One entry from "a" to "b" with option 0x1 prints as , Copy Files "a > b".
        put(tvqFormat(", %s", "Copy Files"));
        for (int i = 0; i < sb.nxf; i++)
            put(tvqFormat(" \"%s %s %s\"", orEmpty(sb.xf[i].subFn), copyOperator(sb.xf[i].options).c_str(),
                          orEmpty(sb.xf[i].execFn)));
    }
    if ((sb.options4 & 0x10000) && set(job->hostFile))
        put(tvqFormat(", %s <%s>", "Host file", job->hostFile));
}

// The order of the calls is the order of the text. Pieces bring their own leading separator, so a
// new one can be inserted anywhere before the closing semicolon.
void prtSubDetails(struct jobInfoEnt *job, const char *) {
    const struct submit &sb = job->submit;
    prtNotification(job);
    if (sb.options & 0x40) put(", Exclusive Execution");
    if (sb.options & 0x4000) put(", Re-runnable");
    if (sb.options3 & 0x100) put(", Not Re-runnable");
    if (sb.options & 0x2000) put(tvqFormat(", %s", (sb.options & 0x1000) ? "Restart force" : "Restart"));
    if (sb.options & 0x800) {
        // Periods are divided down from seconds to whole minutes, and one below a minute is left
        // out: 150 prints as 2, 45 prints nothing.
        if (sb.initChkpntPeriod / 60)
            put(tvqFormat(", Initial checkpoint period %d minute(s)", sb.initChkpntPeriod / 60));
        if (sb.chkpntPeriod / 60)
            put(tvqFormat(", Checkpoint period %d minute(s)", (int)(sb.chkpntPeriod / 60)));
        if (set(sb.chkpntDir)) put(checkpointPiece(job));
    }
    // A job with both counts below 2 gets no piece. Counts 2 and 4 print as "2-4", equal counts as
    // a single number.
    if (sb.numProcessors >= 2 || sb.maxNumProcessors >= 2) {
        const char *word = taskWording() ? "Task(s)" : "Processors Requested";
        if (sb.numProcessors != sb.maxNumProcessors)
            put(tvqFormat(", %d-%d %s", sb.numProcessors, sb.maxNumProcessors, word));
        else
            put(tvqFormat(", %d %s", sb.numProcessors, word));
    }
    if (sb.options3 & 0x40000) put(tvqFormat(", %s", "Autoresizable"));
    if (sb.options3 & 0x80000)
        put(tvqFormat(", %s <%s>", "Notification command", sb.notifyCmd ? sb.notifyCmd : "<NULL>"));
    putNamed("Requested Resources", sb.resReq);
    if (set(sb.dependCond)) {
        put(tvqFormat(", %s <%s>", "Dependency Condition", sb.dependCond));
        // Continues the dependency piece, so it is printed only when there is a condition.
        if (sb.options4 & 0x8000) put(tvqFormat(" - %s", "immediate orphan termination for job <Y>"));
    }
    putNamed("Time Event", sb.timeEvent);
    putNamed("Login Shell", sb.loginShell);
    putNamed("Pre-execution Command", sb.preExecCmd);
    putNamed("Post-execution Command", sb.postExecCmd);
    putNamed("Requeue Exit Values", sb.requeueEValues);
    putList("Specified Hosts", sb.askedHosts, sb.numAskedHosts);
    putList("Specified Clusters", sb.askedClusters, sb.numAskedClusters);
    if (sb.options & 0x8000) put(tvqFormat(", %s <%d>", "Signal Value", sig_decode(sb.sigValue)));
    putNamed("Exception handlers", sb.exceptList);
    if ((sb.options2 & 0x200) && sb.userPriority > 0)
        put(tvqFormat(", %s <%d>", "User Priority", sb.userPriority));
    if (sb.options2 & 0x4000) put(tvqFormat(", Job warning action <%s>", orEmpty(sb.warningAction)));
    // Unlike the checkpoint periods, a time under a minute is still printed, as 0 minutes.
    if (sb.options2 & 0x2000)
        put(tvqFormat(", Job action warning time <%d minute(s)>", sb.warningTimePeriod / 60));
    if (sb.options3 & 0x800) put(tvqFormat(", Migration threshold %d minute(s)", sb.migThreshold / 60));
    prtMachineRequirement(sb);
    if (sb.options4 & 0x200) put(tvqFormat(", %s <%s>", "Requested Network", orEmpty(sb.networkReq)));
    if (sb.options4 & 0x400)
        put(tvqFormat("%s <%s>", ", ZQ Checkpoint period", orEmpty(extValue(job, kExtVmCheckpoint))));
    if (sb.options4 & 0x20000) put(tvqFormat(", %s", "memory/swap limit enforced per-job/per-host"));
    if (sb.options4 & 0x200000) {
        put(", Data Requirement Requested");
        if (sb.options4 & 0x800000) put(tvqFormat(", %s <%s>", "Data User Group", orEmpty(job->dataGroup)));
    }
    if (sb.options4 & 0x40000000) put(", Stage requirement requested");
    // The key is tested first because extInt alone would show a missing limit as 0. A stored 5400
    // prints as 90 minutes.
    if ((sb.options4 & 0x2000000) && extValue(job, kExtPendLimit))
        put(tvqFormat(", Specified pending time limit <%d> minutes", extInt(job, kExtPendLimit) / 60));
    if ((sb.options4 & 0x4000000) && extValue(job, kExtEligiblePendLimit))
        put(tvqFormat(", Specified eligible pending time limit <%d> minutes",
                      extInt(job, kExtEligiblePendLimit) / 60));
    if (sb.options4 & 0x10000000) put(gpuPiece(job));
    // No option bit guards this call, as vakPiece decides from its own mask and returns an empty
    // text when there is nothing to show.
    put(vakPiece(job));
    const char *attributes = extValue(job, kExtAttributes);
    if ((extInt(job, kExtNotifyFlags) & 0x10) && attributes)
        put(tvqFormat(", %s <%s>", "Requested Attributes", attributes));
    // Ends the paragraph, so it must stay the last output here.
    put(";\n");
}

void prtEstimatedRuntime(struct jobInfoEnt *job, const char *normHost, int limitOptions, float hostFactor) {
    // Changes only the local copy of the options. The added bit reaches prtResourceLimit but does
    // not affect the 0x89 test further down.
    if (isHardMemoryLimitJob(job->submit.submitExt) == 1) limitOptions |= 0x2;
    prtResourceLimit(job->submit.rLimits, job->submit.rLimits64, normHost, nullptr, nullptr, limitOptions,
                     hostFactor);
    // A negative estimate means there is none, and the limits above are then the whole output.
    // Zero is still printed.
    if (job->submit.runtimeEstimation < 0) return;
    printf(" ESTIMATED_RUNTIME:\n");
    prtLimit(job->submit.runtimeEstimation, (limitOptions & 0x89) ? nullptr : normHost, hostFactor);
    static const char *const how[] = {
        nullptr,
        "based on user-provided runtime estimation.",
        "based on application profile configuration.",
        "based on queue configuration.",
        "based on cluster wide configuration.",
    };
    int source = job->ext.estRunTimeHow;
    // The range check keeps the index inside the table and away from its null first entry. Source
    // 3 prints "based on queue configuration."; a value outside 1 to 4 prints the estimate without
    // an explanation. A new source needs both a table entry and a wider check.
    if (source >= 1 && source <= 4) printf(" %s", how[source]);
    printf("\n");
    fflush(stdout);
}
