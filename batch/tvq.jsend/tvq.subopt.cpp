/* The submission option parser: one row per option name of the templates,
 * each with its gate, its bits and the handler that checks and stores the
 * value, and the driver that reads the options and runs the handlers.  The
 * handlers live in tvq.subopt.<group>.cpp, by what the options are about. */
#include <ctype.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "batch/tvq.require/tvq.jobaff.h"
#include "batch/tvq.require/tvq.netreq.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.jsend/tvq.subopt.int.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

// Turns an argument vector into a filled submit request, one option at a time. setOption_() builds
// a Ctx for the call, my_getopt() yields a name and a value, and dispatch() finds the row for that
// name and calls the handler whose number the row holds. Handlers write into the request and
// return 0, or refuse with -1 through helpers such as say(), which ends the parse at once.
// closingChecks() runs after the last option, because its rules compare options that may come in
// either order. The array of file transfers is kept outside Ctx and so lasts from one call to the
// next.
int subQuietAbort;
int subDisableSpool;
char subOptFileName[SUBOPT_OPTFILE_LEN];
int subOptFileFlag;

namespace subopt {

// Grown by hFileTransfer() and lent to the request as its xf. xfRoom counts the slots the array
// has, the request's nxf those in use. The pointer and the room must change together, or the test
// for a full array goes wrong.
xFile *xfArray;
int xfRoom;
bool rawXsendSeen;

// dispatch() adds a row's mark to options2 once the handler has returned 0. The marks share that
// word with the SUB2_ bits, so a new bit there must not overlap 0x800 or 0x1000.
const unsigned MARK_RUN = 0x800;
const unsigned MARK_OTHER = 0x1000;

/* ---- messages ---- */

static void vsay(Ctx &c, bool always, const char *fmt, va_list ap) {
    // With a buffer the text is cut to SUBOPT_ERRMSG_LEN and a later message replaces an earlier
    // one. Without a buffer, or with always set, it goes to stderr; no newline is added.
    if (c.errMsg && !always)
        vsnprintf(c.errMsg, SUBOPT_ERRMSG_LEN, fmt, ap);
    else
        vfprintf(stderr, fmt, ap);
}

// The result is -1 in all cases, so that a handler can refuse in one statement, return say(...),
// and the refusal travels up through dispatch(). The attribute counts c as argument 1, so fmt is 2
// and the values start at 3.
__attribute__((format(printf, 2, 3))) int say(Ctx &c, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsay(c, false, fmt, ap);
    va_end(ap);
    return -1;
}

// Prints even when the caller gave a buffer, which is then left as it was. It too returns -1 for
// use in a return statement.
__attribute__((format(printf, 2, 3))) int sayStderr(Ctx &c, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsay(c, true, fmt, ap);
    va_end(ap);
    return -1;
}

/* A refusal reported through the batch error. */
int batchErr(Ctx &c, int err, const char *text) {
    // The number is stored first because tvq_sysmsg() is not passed one. The prefix in text is for
    // stderr alone: a caller with a buffer gets the bare system message.
    tvqerrno = err;
    if (c.errMsg)
        snprintf(c.errMsg, SUBOPT_ERRMSG_LEN, "%s", tvq_sysmsg());
    else if (text)
        fprintf(stderr, "%s: %s", text, tvq_sysmsg());
    else
        fprintf(stderr, "%s", tvq_sysmsg());
    return -1;
}

// For options that are wrong in themselves, such as a second -I or a name with no row, where say()
// serves for bad values. The -1 matters when tvq_throw() comes back: the caller then stops as for
// any other refusal. Nothing is written to c.errMsg here.
int usage(Ctx &c) {
    int pair[2] = {c.req->options, 0};
    tvq_throw(TVQ_BAD_JSENDARGS_NAME, pair);
    return -1;
}

/* ---- option words ---- */

unsigned word(const submit *r, int w) {
    // Words 1 to 4 are plain fields of the request; 5 and 6 are kept in its extension list under a
    // key. A number outside 1 to 5 reads word 6, so a wrong number goes unreported.
    switch (w) {
    case 1: return (unsigned)r->options;
    case 2: return (unsigned)r->options2;
    case 3: return (unsigned)r->options3;
    case 4: return (unsigned)r->options4;
    case 5: return getvalue4key(r->submitExt, SUBEXT_OPTIONS5);
    default: return getvalue4key(r->submitExt, SUBEXT_OPTIONS6);
    }
}

// Null tells setBits() that the word has no field of its own and has to be set through the
// extension list.
static int *wordField(submit *r, int w) {
    switch (w) {
    case 1: return &r->options;
    case 2: return &r->options2;
    case 3: return &r->options3;
    case 4: return &r->options4;
    default: return nullptr;
    }
}

// For words 1 to 4 the bits are added to those already there, so repeating an option changes
// nothing, and the result is 0. For 5 and 6 the result is that of setbit4key(), so callers should
// pass it on, as hInFile() does with its return statement.
int setBits(submit *r, int w, unsigned bits) {
    if (int *f = wordField(r, w)) {
        *f = (int)((unsigned)*f | bits);
        return 0;
    }
    return setbit4key(&r->submitExt, bits, w == 5 ? SUBEXT_OPTIONS5 : SUBEXT_OPTIONS6);
}

// The masks come from the caller of setOption_() and say which options this call may store. w runs
// from 1 to 6 and word 1 is mask[0], so 0 must not be passed. When bit holds several bits, one
// match is enough. Handlers such as hOutFile() treat a closed gate as success and store nothing.
bool gateOpen(const Ctx &c, int w, unsigned bit) {
    return (c.mask[w - 1] & bit) != 0;
}

// Any failure to add the pair is reported as lack of memory. Once this returns -1 the message has
// been given, so the caller only has to return -1 as well.
int setExt(Ctx &c, int key, const char *value) {
    if (add_pair2submit_ext(&c.req->submitExt, key, value) != 0) return batchErr(c, TVQE_NO_MEM, nullptr);
    return 0;
}

/* ---- the table ---- */

#define FIELD(f) ((ptrdiff_t)offsetof(struct submit, f))

// Named because three rows use it and kWhys lists it too, and whyNumber() needs the same text in
// both places.
constexpr char intWhy[] = "the value should be a positive integer";

/* The handlers by number: a row names its handler by the number, which
 * keeps the rows free of pointers (no relocation at start).  The numbers
 * come from the same list as the table, so the two cannot disagree. */
// clang-format off
#define SUBOPT_HANDLERS(X) \
    X(hStage)              \
    X(hExtOnce)            \
    X(hHostFile)           \
    X(hHelp)               \
    X(hFlag)               \
    X(hText)               \
    X(hCountLimit)         \
    X(hReset)              \
    X(hZqTmpl)             \
    X(hZqMtype)            \
    X(hExt)                \
    X(hZqLiveMig)          \
    X(hNotify)             \
    X(hJobAff)             \
    X(hXsend)              \
    X(hDataGrp)            \
    X(hData)               \
    X(hWarnAction)         \
    X(hWarnTime)           \
    X(hTi)                 \
    X(hFreq)               \
    X(hFileTransfer)       \
    X(hCheckpoint)         \
    X(hResReq)             \
    X(hMig)                \
    X(hHosts)              \
    X(hInFile)             \
    X(hOutFile)            \
    X(hPendLimit)          \
    X(hExtsched)           \
    X(hSmt)                \
    X(hNetwork)            \
    X(hExtChoice)          \
    X(hCnMem)              \
    X(hSpoolCmd)           \
    X(hNewCmd)             \
    X(hTasks)              \
    X(hRequeue)            \
    X(hTime)               \
    X(hPriority)           \
    X(hSignal)             \
    X(hClusters)           \
    X(hGpu)                \
    X(hTimeLimit)          \
    X(hMemLimit)           \
    X(hPack)               \
    X(hRunEstimate)        \
    X(hProject)            \
    X(hInteractive)        \
    X(hNoRerun)            \
    X(hRerun)              \
    X(hXForward)           \
    X(hNotifyNe)           \
    X(hNotifyN)            \
    X(hVersion)            \
    X(hUserGroup)          \
    X(hBlock)              \
    X(hJobGroup)           \
    X(hJsdl)               \
    X(hOptFile)            \
    X(hExcept)
// clang-format on

#define SUBOPT_HANDLER_ID(h) h,
// Expanding the list with a bare name and a comma numbers the handlers from 0: hStage is 0,
// hExtOnce is 1. The enum is scoped, so its names do not clash with the functions of the same
// name. An unsigned char leaves room for 256 handlers.
enum class HandlerId : unsigned char { SUBOPT_HANDLERS(SUBOPT_HANDLER_ID) };
// The same expansion now yields the functions, so kHandlers[1] is hExtOnce. Moving a line of the
// list shifts the number and the slot together, and the rows follow at the next build.
constexpr Handler kHandlers[] = {SUBOPT_HANDLERS(SUBOPT_HANDLER_ID)};
#undef SUBOPT_HANDLER_ID
// A scoped enum does not convert to an integer by itself, hence the cast to the type in which a
// row keeps the number.
#define HANDLER(h) ((unsigned char)HandlerId::h)

// Slot 0 is null and stands for a row without a message. The order of the others is free, since
// rows get their number from whyNumber(), but the text must match the row's to the last character,
// including the two spaces before "SLA name".
constexpr const char *kWhys[] = {
    nullptr,
    intWhy,
    "Invalid syntax for option -env",
    "%s: Application profile name too long",
    "%s: licenseProject is too long",
    "%s: Mail destination name too long",
    "%s: output directory name too long",
    "%s:  SLA name too long",
    "%s: current working directory name too long",
    "%s: Notification command is too long",
};

// Runs at compile time only, so the rows hold a small number and no pointer. It compares the
// characters, not the addresses: intWhy gives 1 and the -env text gives 2.
consteval unsigned char whyNumber(const char *msg) {
    if (msg == nullptr) return 0;
    // Starts at 1 because slot 0 is null, and a string_view must not be built from a null pointer.
    for (size_t i = 1; i < std::size(kWhys); i++)
        if (std::string_view(kWhys[i]) == msg) return (unsigned char)i;
    // A constant evaluation that reaches a throw is an error, so a row whose text is not in kWhys
    // stops the build and can't show a wrong message at run time.
    throw "a message of the table is missing from kWhys";
}

/* One row per option name, kept on one line each. */
// clang-format off
const OptRow rows[] = {
    {.name = "stage", .fn = HANDLER(hStage), .word = 4, .bit = SUB4_STAGE, .gated = true, .marker = MARK_OTHER},
    {.name = "nnodes", .fn = HANDLER(hExtOnce), .why = whyNumber(intWhy), .word = 5, .bit = 0x40, .extKey = SUBEXT_NNODES},
    {.name = "ln_slots", .fn = HANDLER(hExtOnce), .why = whyNumber(intWhy), .word = 5, .extKey = SUBEXT_LN_SLOTS},
    {.name = "ln_mem", .fn = HANDLER(hExtOnce), .why = whyNumber(intWhy), .word = 5, .extKey = SUBEXT_LN_MEM},
    {.name = "cn_cu", .fn = HANDLER(hExtOnce), .word = 5, .extKey = SUBEXT_CN_CU},
    {.name = "hostfile", .fn = HANDLER(hHostFile), .word = 4, .bit = SUB4_HOST_FILE, .gated = true, .marker = MARK_OTHER},
    {.name = "help", .fn = HANDLER(hHelp), .packRefused = true},
    {.name = "hl", .fn = HANDLER(hFlag), .word = 4, .bit = SUB4_MEM_SWAP_HOST_LIMIT, .gated = true, .marker = MARK_OTHER},
    {.name = "Ep", .fn = HANDLER(hText), .word = 3, .bit = SUB3_POST_EXEC, .gated = true, .marker = MARK_OTHER, .field = FIELD(postExecCmd)},
    {.name = "E", .fn = HANDLER(hText), .word = 1, .bit = SUB_PRE_EXEC, .gated = true, .marker = MARK_OTHER, .field = FIELD(preExecCmd)},
    {.name = "T", .fn = HANDLER(hCountLimit), .marker = MARK_OTHER, .limit = 11},
    {.name = "env", .fn = HANDLER(hText), .why = whyNumber("Invalid syntax for option -env"), .word = 4, .bit = SUB4_SUB_ENV_VARS, .gated = true, .field = FIELD(subEnvVars), .maxLen = 4094},
    {.name = "zq_tmpln", .fn = HANDLER(hReset), .word = 4, .bit = SUB4_ZQ_TEMPLATE},
    {.name = "zq_tmpl", .fn = HANDLER(hZqTmpl), .word = 4, .bit = SUB4_ZQ_TEMPLATE, .gated = true, .marker = MARK_OTHER},
    {.name = "zq_mtype", .fn = HANDLER(hZqMtype), .word = 4, .marker = MARK_OTHER},
    {.name = "zq_vmactionn", .fn = HANDLER(hReset), .word = 4, .bit = SUB4_ZQ_PREEMPTACTION_VM},
    {.name = "zq_vmaction", .fn = HANDLER(hText), .word = 4, .bit = SUB4_ZQ_PREEMPTACTION_VM, .gated = true, .marker = MARK_OTHER, .field = FIELD(zqVmActions)},
    {.name = "zq_chkpntvm", .fn = HANDLER(hExt), .word = 4, .bit = SUB4_ZQ_LIVEMIG_VM, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_ZQ_LIVEMIG_VM},
    {.name = "zq_livemigvmn", .fn = HANDLER(hReset), .word = 4, .bit = SUB4_ZQ_MIGRATABLE | SUB4_ZQ_NOT_MIGRATABLE},
    {.name = "zq_livemigvm", .fn = HANDLER(hZqLiveMig), .word = 4, .marker = MARK_OTHER},
    {.name = "alloc_flags", .fn = HANDLER(hExt), .word = 5, .bit = SUB5_ALLOC_FLAGS, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_ALLOC_FLAGS},
    {.name = "notify", .fn = HANDLER(hNotify), .word = 6, .bit = 0x4},
    {.name = "jobaffn", .fn = HANDLER(hFlag), .word = 6, .bit = 0x20, .marker = MARK_OTHER},
    {.name = "jobaff", .fn = HANDLER(hJobAff), .word = 6, .bit = SUB6_JOBAFF, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_JOBAFF},
    {.name = "ar", .fn = HANDLER(hFlag), .word = 3, .bit = SUB3_AUTO_RESIZABLE, .gated = true, .marker = MARK_OTHER},
    {.name = "app", .fn = HANDLER(hText), .why = whyNumber("%s: Application profile name too long"), .word = 3, .bit = SUB3_APP, .gated = true, .marker = MARK_OTHER, .field = FIELD(app), .maxLen = 60},
    {.name = "aps", .fn = HANDLER(hText), .word = 3, .bit = SUB3_ABSOLUTE_PRIORITY, .gated = true, .marker = MARK_OTHER, .field = FIELD(apsString)},
    {.name = "a", .fn = HANDLER(hXsend)},
    {.name = "datachk", .fn = HANDLER(hExt), .extKey = SUBEXT_DATA_CHECK},
    {.name = "datagrp", .fn = HANDLER(hDataGrp), .word = 4, .bit = SUB4_DATA_USER_GROUP, .gated = true, .marker = MARK_OTHER},
    {.name = "data", .fn = HANDLER(hData), .word = 4, .bit = SUB4_DATA_REQ, .gated = true, .marker = MARK_OTHER},
    {.name = "user", .fn = HANDLER(hExt), .extKey = SUBEXT_USER},
    {.name = "k8s", .fn = HANDLER(hExt), .extKey = SUBEXT_K8S},
    {.name = "wa", .fn = HANDLER(hWarnAction), .word = 2, .bit = SUB2_WARNING_ACTION, .marker = MARK_RUN},
    {.name = "wt", .fn = HANDLER(hWarnTime), .word = 2, .bit = SUB2_WARNING_TIME_PERIOD, .marker = MARK_RUN},
    {.name = "w", .fn = HANDLER(hText), .word = 1, .bit = SUB_DEPEND_COND, .gated = true, .marker = MARK_OTHER, .field = FIELD(dependCond)},
    {.name = "ti", .fn = HANDLER(hTi), .word = 4, .bit = SUB4_ORPHAN_TERM_NO_WAIT, .marker = MARK_OTHER},
    {.name = "freq", .fn = HANDLER(hFreq), .word = 4, .bit = SUB4_FREQUENCY, .gated = true, .marker = MARK_OTHER},
    {.name = "fid", .fn = HANDLER(hText), .field = FIELD(flow_id)},
    {.name = "f", .fn = HANDLER(hFileTransfer), .word = 1, .bit = SUB_OTHER_FILES, .gated = true, .marker = MARK_OTHER},
    {.name = "k", .fn = HANDLER(hCheckpoint), .word = 1, .bit = SUB_CHKPNT_DIR, .gated = true, .marker = MARK_OTHER},
    {.name = "R", .fn = HANDLER(hResReq), .word = 1, .bit = SUB_RES_REQ, .gated = true},
    {.name = "mig", .fn = HANDLER(hMig), .word = 3, .bit = SUB3_MIG_THRESHOLD, .gated = true, .marker = MARK_OTHER},
    {.name = "m", .fn = HANDLER(hHosts), .word = 1, .bit = SUB_HOST, .gated = true, .marker = MARK_OTHER},
    {.name = "Jd", .fn = HANDLER(hText), .word = 3, .bit = SUB3_JOB_DESCRIPTION, .gated = true, .marker = MARK_RUN, .field = FIELD(jobDescription)},
    {.name = "J", .fn = HANDLER(hText), .word = 1, .bit = SUB_JOB_NAME, .gated = true, .marker = MARK_OTHER, .field = FIELD(jobName)},
    {.name = "Lp", .fn = HANDLER(hText), .why = whyNumber("%s: licenseProject is too long"), .word = 2, .bit = SUB2_LICENSE_PROJECT, .marker = MARK_OTHER, .field = FIELD(licenseProject), .maxLen = 2047},
    {.name = "L", .fn = HANDLER(hText), .word = 1, .bit = SUB_LOGIN_SHELL, .gated = true, .marker = MARK_OTHER, .field = FIELD(loginShell)},
    {.name = "ul", .fn = HANDLER(hFlag), .word = 3, .bit = SUB3_USER_SHELL_LIMITS, .gated = true, .marker = MARK_OTHER},
    {.name = "u", .fn = HANDLER(hText), .why = whyNumber("%s: Mail destination name too long"), .word = 1, .bit = SUB_MAIL_USER, .gated = true, .marker = MARK_OTHER, .field = FIELD(mailUser), .maxLen = 511},
    {.name = "is", .fn = HANDLER(hInFile), .word = 2, .bit = SUB2_IN_FILE_SPOOL, .gated = true, .marker = MARK_OTHER},
    {.name = "i", .fn = HANDLER(hInFile), .word = 1, .bit = SUB_IN_FILE, .gated = true, .marker = MARK_OTHER},
    {.name = "outdir", .fn = HANDLER(hText), .why = whyNumber("%s: output directory name too long"), .word = 4, .bit = SUB4_OUTDIR, .gated = true, .marker = MARK_OTHER, .field = FIELD(outdir), .maxLen = 4094},
    {.name = "oo", .fn = HANDLER(hOutFile), .word = 1, .bit = SUB_OUT_FILE, .gated = true, .marker = MARK_RUN, .field = FIELD(outFile), .extKey = 1},
    {.name = "o", .fn = HANDLER(hOutFile), .word = 1, .bit = SUB_OUT_FILE, .gated = true, .marker = MARK_RUN, .field = FIELD(outFile)},
    {.name = "eptl", .fn = HANDLER(hPendLimit), .word = 4, .bit = SUB4_ELIGIBLE_PEND_TIME_LIMIT, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_ELIGIBLE_PEND_TIME_LIMIT},
    {.name = "extsched", .fn = HANDLER(hExtsched), .word = 2, .bit = SUB2_EXTSCHED, .marker = MARK_RUN},
    {.name = "ext", .fn = HANDLER(hExtsched), .word = 2, .bit = SUB2_EXTSCHED, .marker = MARK_RUN},
    {.name = "smt", .fn = HANDLER(hSmt), .word = 5, .bit = SUB5_SMT, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_SMT},
    {.name = "network", .fn = HANDLER(hNetwork), .word = 4, .bit = SUB4_NETWORK, .gated = true, .marker = MARK_OTHER, .field = FIELD(networkReq)},
    {.name = "vak", .fn = HANDLER(hExt), .word = 5, .bit = 0x1, .gated = true, .extKey = SUBEXT_VAK},
    {.name = "kuz", .fn = HANDLER(hExtChoice), .word = 5, .bit = SUB5_KUZ, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_KUZ},
    {.name = "step_cgroup", .fn = HANDLER(hExtChoice), .word = 5, .bit = SUB5_STEP_CGROUP, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_STEP_CGROUP},
    {.name = "core_isolation", .fn = HANDLER(hExtChoice), .word = 5, .bit = SUB5_CORE_ISOLATION, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_CORE_ISOLATION},
    {.name = "cn_mem", .fn = HANDLER(hCnMem), .word = 5, .bit = SUB5_CN_MEM, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_CN_MEM},
    {.name = "eo", .fn = HANDLER(hOutFile), .word = 1, .bit = SUB_ERR_FILE, .gated = true, .marker = MARK_RUN, .field = FIELD(errFile), .extKey = 1},
    {.name = "e", .fn = HANDLER(hOutFile), .word = 1, .bit = SUB_ERR_FILE, .gated = true, .marker = MARK_RUN, .field = FIELD(errFile)},
    {.name = "Zs", .fn = HANDLER(hSpoolCmd), .word = 2, .bit = SUB2_JOB_CMD_SPOOL, .gated = true, .marker = MARK_OTHER},
    {.name = "Z", .fn = HANDLER(hNewCmd), .word = 2, .bit = SUB2_MODIFY_CMD, .marker = MARK_OTHER},
    {.name = "ns", .fn = HANDLER(hTasks), .marker = MARK_OTHER},
    {.name = "n", .fn = HANDLER(hTasks), .marker = MARK_OTHER},
    {.name = "q", .fn = HANDLER(hText), .word = 1, .bit = SUB_QUEUE, .gated = true, .marker = MARK_OTHER, .field = FIELD(queue)},
    {.name = "Q", .fn = HANDLER(hRequeue), .word = 3, .bit = SUB3_JOB_REQUEUE, .gated = true, .marker = MARK_OTHER},
    {.name = "b", .fn = HANDLER(hTime), .bit = 1, .marker = MARK_OTHER},
    {.name = "tty", .fn = HANDLER(hFlag), .word = 3, .bit = SUB3_INTERACTIVE_TTY},
    {.name = "t", .fn = HANDLER(hTime), .marker = MARK_OTHER},
    {.name = "sla", .fn = HANDLER(hText), .why = whyNumber("%s:  SLA name too long"), .word = 2, .bit = SUB2_SLA, .gated = true, .marker = MARK_OTHER, .field = FIELD(sla), .maxLen = 59},
    {.name = "sp", .fn = HANDLER(hPriority), .word = 2, .bit = SUB2_JOB_PRIORITY, .gated = true, .marker = MARK_OTHER},
    {.name = "s", .fn = HANDLER(hSignal), .word = 1, .bit = SUB_WINDOW_SIG, .gated = true, .marker = MARK_OTHER},
    {.name = "clusters", .fn = HANDLER(hClusters), .word = 4, .bit = SUB4_CLUSTERS, .gated = true},
    {.name = "gpu", .fn = HANDLER(hGpu), .word = 4, .bit = SUB4_GPU_REQ, .gated = true, .marker = MARK_OTHER},
    {.name = "cwd", .fn = HANDLER(hText), .why = whyNumber("%s: current working directory name too long"), .word = 3, .bit = SUB3_CWD, .gated = true, .marker = MARK_OTHER, .field = FIELD(cwd), .maxLen = 4094},
    {.name = "c", .fn = HANDLER(hTimeLimit), .marker = MARK_RUN, .limit = 0},
    {.name = "v", .fn = HANDLER(hMemLimit), .marker = MARK_RUN, .limit = 8},
    {.name = "ptl", .fn = HANDLER(hPendLimit), .word = 4, .bit = SUB4_PEND_TIME_LIMIT, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_PEND_TIME_LIMIT},
    {.name = "pack", .fn = HANDLER(hPack), .packRefused = true},
    {.name = "p", .fn = HANDLER(hCountLimit), .marker = MARK_OTHER, .limit = 10},
    {.name = "We+", .fn = HANDLER(hRunEstimate), .word = 3, .bit = SUB3_RUNTIME_ESTIMATION, .gated = true, .marker = MARK_RUN, .extKey = SUB3_RUNTIME_ESTIMATION_ACC},
    {.name = "Wep", .fn = HANDLER(hRunEstimate), .word = 3, .bit = SUB3_RUNTIME_ESTIMATION, .gated = true, .marker = MARK_RUN, .extKey = SUB3_RUNTIME_ESTIMATION_PERC},
    {.name = "We", .fn = HANDLER(hRunEstimate), .word = 3, .bit = SUB3_RUNTIME_ESTIMATION, .gated = true, .marker = MARK_RUN},
    {.name = "W", .fn = HANDLER(hTimeLimit), .marker = MARK_RUN, .limit = 9},
    {.name = "F", .fn = HANDLER(hMemLimit), .marker = MARK_OTHER, .limit = 1},
    {.name = "D", .fn = HANDLER(hMemLimit), .marker = MARK_OTHER, .limit = 2},
    {.name = "S", .fn = HANDLER(hMemLimit), .marker = MARK_OTHER, .limit = 3},
    {.name = "C", .fn = HANDLER(hMemLimit), .marker = MARK_OTHER, .limit = 4},
    {.name = "M", .fn = HANDLER(hMemLimit), .marker = MARK_RUN, .limit = 5},
    {.name = "U", .fn = HANDLER(hText), .word = 2, .bit = SUB2_USE_RSV, .gated = true, .marker = MARK_OTHER, .field = FIELD(rsvId)},
    {.name = "P", .fn = HANDLER(hProject), .word = 1, .bit = SUB_PROJECT_NAME, .gated = true, .marker = MARK_OTHER},
    {.name = "ISp", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE | SUB_PTY, .extKey = SUB3_INTERACTIVE_SSH, .packRefused = true},
    {.name = "ISs", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, .extKey = SUB3_INTERACTIVE_SSH, .packRefused = true},
    {.name = "Ip", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE | SUB_PTY, .packRefused = true},
    {.name = "Is", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE | SUB_PTY | SUB_PTY_SHELL, .packRefused = true},
    {.name = "IS", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE, .extKey = SUB3_INTERACTIVE_SSH, .packRefused = true},
    {.name = "IX", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE, .extKey = SUB3_INTERACTIVE_SSH | SUB3_XJOB_SSH, .packRefused = true},
    {.name = "I", .fn = HANDLER(hInteractive), .bit = SUB_INTERACTIVE, .packRefused = true},
    {.name = "rcacctn", .fn = HANDLER(hFlag), .word = 6, .bit = 0x80, .marker = MARK_OTHER},
    {.name = "rcacct", .fn = HANDLER(hExt), .word = 6, .bit = SUB6_RC_ACCOUNT, .gated = true, .marker = MARK_OTHER, .extKey = SUBEXT_RC_ACCOUNT},
    {.name = "rnc", .fn = HANDLER(hText), .why = whyNumber("%s: Notification command is too long"), .word = 3, .bit = SUB3_NOTIFY_CMD, .gated = true, .marker = MARK_RUN, .field = FIELD(notifyCmd), .maxLen = 4095},
    {.name = "rn", .fn = HANDLER(hNoRerun), .marker = MARK_RUN},
    {.name = "r", .fn = HANDLER(hRerun), .marker = MARK_RUN},
    {.name = "H", .fn = HANDLER(hFlag), .word = 2, .bit = SUB2_HOLD},
    {.name = "XF", .fn = HANDLER(hXForward), .packRefused = true},
    {.name = "x", .fn = HANDLER(hFlag), .word = 1, .bit = SUB_EXCLUSIVE, .marker = MARK_OTHER},
    {.name = "Ne", .fn = HANDLER(hNotifyNe), .marker = MARK_OTHER},
    {.name = "N", .fn = HANDLER(hNotifyN), .marker = MARK_OTHER},
    {.name = "B", .fn = HANDLER(hFlag), .word = 1, .bit = SUB_NOTIFY_BEGIN, .marker = MARK_OTHER},
    {.name = "V", .fn = HANDLER(hVersion), .packRefused = true},
    {.name = "G", .fn = HANDLER(hUserGroup), .word = 1, .bit = SUB_USER_GROUP, .gated = true, .marker = MARK_OTHER},
    {.name = "K", .fn = HANDLER(hBlock), .packRefused = true},
    {.name = "g", .fn = HANDLER(hJobGroup), .word = 2, .bit = SUB2_JOB_GROUP, .gated = true},
    {.name = "jsdl_strict", .fn = HANDLER(hJsdl), .packRefused = true},
    {.name = "jsdl", .fn = HANDLER(hJsdl), .bit = 1, .packRefused = true},
    {.name = "O", .fn = HANDLER(hOptFile)},
    {.name = "X", .fn = HANDLER(hExcept), .word = 1, .bit = SUB_EXCEPT, .gated = true, .marker = MARK_OTHER},
};
// clang-format on

const char *tooLongOf(const OptRow &r) {
    // Null when the row has no message. The name covers only part of the uses: for -nnodes the
    // text is about a positive integer, for -env about syntax.
    return kWhys[r.why];
}

// Compares whole names, so "Ep" cannot land on the row for "E" and the order of the rows does not
// matter here. Callers must expect null for a name without a row.
const OptRow *findRow(const char *name) {
    for (const OptRow &r : rows)
        if (strcmp(r.name, name) == 0) return &r;
    return nullptr;
}

/* -datachk is a flag whose stored value is fixed. */
static char yes[] = "Y";

// Handles the option that c.name and c.value describe. 0 lets the loop in setOption_() go on to
// the next option; any other result ends the parse.
static int dispatch(Ctx &c) {
    // In modify mode handleReset() sees the name before the table does. When it claims the name,
    // rc holds its result and the row is not used at all.
    if (int rc; c.modify && handleReset(c, &rc)) return rc;
    const OptRow *r = findRow(c.name);
    /* A name taken by its first letter is not the option that row names. */
    const bool exact = r != nullptr;
    // Names in the table never come here, so these letter groups affect only the rest: "X" has its
    // own row, while a longer unknown name that starts with X is skipped.
    if (!r) {
        /* A name this table does not know: the letter's group decides. */
        char first = c.name[0];
        // Ignored without a message, and the request stays as it is. strchr() also matches the
        // terminating null, so an empty name ends here too.
        if (strchr("jlX", first)) return 0;
        if (strchr("dhIz", first)) return usage(c);
        char one[2] = {first, '\0'};
        // The remaining names fall back to the row of their first letter. An unknown "qabc" is
        // handled as -q with the value the reader gave, while "Abc" finds no row for "A" and is
        // refused.
        r = findRow(one);
        if (!r) return usage(c);
    }
    // Has to come before the handler, which may already change the request, as hInteractive() does
    // with its bits. A name that got its row by the first letter is let through.
    if (packMode && exact && r->packRefused)
        return say(c, "Option -%s is not supported in -pack job submission file", c.name);
    // Done before the handler runs, so that the handler finds "Y" in place of whatever optarg held
    // for an option without a value.
    if (strcmp(r->name, "datachk") == 0) c.value = yes;
    // The row goes along with the context, so that one handler can serve several options:
    // hOutFile() tells -o, -oo, -e and -eo apart by bit and extKey.
    int rc = kHandlers[r->fn](c, *r);
    // A handler that found its gate closed also returns 0, so the mark says that the option was
    // given, not that its value was stored. For example, -o behind a closed gate stores no file
    // but still adds MARK_RUN.
    if (rc == 0 && r->marker) c.req->options2 |= (int)r->marker;
    return rc;
}

// These rules wait for the end of the vector, so "-ti -w cond" is accepted just like "-w cond
// -ti". A refusal here leaves the request as the handlers filled it.
static int closingChecks(Ctx &c) {
    submit *q = c.req;
    // Limited to a request that had no options when this call began. On a later call -ti may
    // therefore arrive without -w.
    if (c.firstPass && (q->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && !(q->options & SUB_DEPEND_COND))
        return say(c, "Cannot specify -ti without -w");
    // Modify mode is included here, since an empty -w can be given there as well. A null
    // dependCond passes: only a condition that is present but empty is refused.
    if ((c.firstPass || c.modify) && (q->options4 & SUB4_ORPHAN_TERM_NO_WAIT) && q->dependCond &&
        q->dependCond[0] == '\0')
        return say(c, "Cannot specify -ti with an empty -w string");
    // Looks at the name in the request, so one that was there before this call is measured too.
    // 511 characters pass, 512 are refused.
    if (q->projectName && strlen(q->projectName) > 511)
        return say(c, "%s: The length of the project name cannot exceed 511 characters", q->projectName);
    if (mergeSections(c) != 0) return -1;
    // A '[' anywhere in the job name counts as an array, as in "run[1-10]". A request without a
    // name is not an array.
    bool array = q->jobName && strchr(q->jobName, '[');
    if ((q->options & SUB_INTERACTIVE) && array)
        return say(c, "Interactive job not supported for job arrays");
    if ((q->options2 & SUB2_BLOCK) && array) return say(c, "Job array doesn't support -K option");
    // hXForward() only counts, so that options given after -XF are seen here too. The four
    // conflicts are tested before any bit is set.
    if (c.xfCount) {
        if (q->options & SUB_RERUNNABLE) return say(c, "ssh X11 forwarding job cannot be rerunnable");
        if (q->options3 & SUB3_XJOB_SSH) return say(c, "ssh X11 forwarding job does not support -IX option");
        if (q->options2 & SUB2_BLOCK) return say(c, "ssh X11 forwarding job does not support -K option");
        if (array) return say(c, "ssh X11 forwarding does not work with job arrays");
        // Forwarding needs an interactive job. Without -I the job is made interactive here and
        // marked SUB3_XFJOB_EXCLUSIVE; with it the mark is SUB3_XFJOB. The test must precede the
        // assignment, or both cases would look the same afterwards.
        if (!(q->options & SUB_INTERACTIVE)) {
            q->options |= SUB_INTERACTIVE;
            q->options3 |= SUB3_XFJOB_EXCLUSIVE;
        } else {
            q->options3 |= SUB3_XFJOB;
        }
    }
    // Asks for the position of standard input without moving it. A redirected file that nobody has
    // read yet gives 0 and is recorded; a file read up to byte 120 gives 120, and a pipe gives -1
    // because it cannot seek. Neither of those is recorded, and neither is an error.
    if (lseek(0, 0, SEEK_CUR) == 0 && setExt(c, SUBEXT_STDIN_AT_START, "1")) return -1;
    return 0;
}

} // namespace subopt

// Returns 0 when all options were taken and -1 at the first refusal. What earlier options stored
// stays in req after a failure, so the caller should not go on with that request. mask1 to mask6
// open the gates for option words 1 to 6. With a null errMsg, messages go to stderr.
int setOption_(int argc, char **argv, const char *tmpl, struct submit *req, int mask1, int mask2, int mask3,
               int mask4, int mask5, int mask6, char *errMsg) {
    // Checked before anything else because req is read just below. No text is produced for this
    // case: the caller learns the reason from tvqerrno.
    if (!req || !argv || !tmpl) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    // Cleared on each call before the first option is read, so a value inherited from the shell
    // does not outlast this point.
    for (const char *v : {"TVQ_SHMODE", "TVQ_USEPTY", "TVQ_DOCKER_OPTIONS", "TVQ_CONTAINER_OPTIONS",
                          "TVQ_DOCKER_LIMITS_OPTIONS"})
        if (getenv(v) != nullptr) unsetenv(v); /* unsetenv walks the environment even for a name not in it */
    // The context is new for each call, so counters such as interactive and xfCount start at 0,
    // and two options are counted together only when they come in the same call. Bits in req, by
    // contrast, carry over.
    subopt::Ctx c{};
    c.argc = argc;
    c.argv = argv;
    c.req = req;
    // The order must match gateOpen(), which reads the mask of word w at index w - 1.
    const int masks[6] = {mask1, mask2, mask3, mask4, mask5, mask6};
    for (int i = 0; i < 6; i++)
        c.mask[i] = (unsigned)masks[i];
    c.errMsg = errMsg;
    c.modify = (req->options & SUB_MODIFY) != 0;
    // Both flags are taken before the loop, since handlers change req->options. They cannot both
    // be true: SUB_MODIFY makes options non-zero.
    c.firstPass = req->options == 0;
    for (int i = 0; i < RESREQ_NSECTIONS; i++)
        c.accFlag[i] = -1;
    /* The template reader's messages are shorter than the caller's buffer. */
    char *readerBuf = errMsg;
    for (;;) {
        // The reader gets the address of a pointer to the buffer, or null so that it sees there is
        // no buffer. A null name ends the vector.
        char *name = my_getopt(argc, argv, tmpl, errMsg ? &readerBuf : nullptr);
        if (!name) break;
        // The reader reports a bad word with the name ":", which therefore can't be an option
        // name.
        if (strcmp(name, ":") == 0) return subopt::usage(c);
        c.name = name;
        // Fetched at once for each option, because the next call of the reader sets optarg anew.
        c.value = optarg;
        if (subopt::dispatch(c) != 0) return -1;
    }
    // Reached only when no handler refused, so the checks work on a complete set of options.
    return subopt::closingChecks(c);
}

// The text is put together at build time, with the compile date, and lives as long as the program;
// callers must not free it.
const char *jsendVersionBanner(void) {
    static const char banner[] =
        "jsend: TAV batch submission client, release 1.0, build 1, " __DATE__
        "\nUse of this program is subject to the terms of the site that installed it."
        "\nBuilt for Linux.\nFixes: none.\n";
    static const char compat[] =
        "jsend: TAV batch submission client (compatibility mode), release 1.0, build 1, " __DATE__
        "\nUse of this program is subject to the terms of the site that installed it."
        "\nBuilt for Linux.\nFixes: none.\n";
    // Asked anew on each call, so the choice follows the current mode.
    return isTAVOrvaneCompatible() ? compat : banner;
}
