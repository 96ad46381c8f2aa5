/* Restart of a checkpointed job from its checkpoint log.
 *
 * The child that reads the log runs as the real user, who could make it
 * send anything: what it sends is a fixed sequence of 32-bit integers and
 * counted texts, each text checked against its limit and each count
 * against a cap before the parent takes it, and the parent rebuilds the
 * recorded submission from them field by field. */
#include "batch/tvq.submit/tvq.restart.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.osal.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.require/tvq.requeue.h"
#include "batch/tvq.submit/tvq.childio.h"
#include "batch/tvq.submit/tvq.subcheck.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.submit/tvq.xsendsel.h"

namespace {

// Prefix of this module's log messages, also handed to the helpers that start and wait for the
// child.
const char kFn[] = "sudIvidadi";

/* Bits of the request's words that have no name of their own: the mark
 * of a runtime estimate in options2, the spooled input and command marks
 * of options2 0x400000 and 0x800000, and options3 0x8, which a restart
 * never carries. */
constexpr int kRuntimeMark2 = 0x800;
constexpr int kSpoolMarks2[] = {0x400000, 0x800000};
constexpr int kNotOnRestart3 = 0x8;

/* Text limits, counting the terminating zero byte. */
constexpr int32_t kUnlimited = 1 << 20; /* still a cap: the child is the user's */
// The limits include the zero byte, so a kPath text has at most 4094 characters, a kShortPath text
// 254 and a kName text 58.
constexpr int32_t kPath = 4095;
constexpr int32_t kShortPath = 255;
constexpr int32_t kMail = 512;
constexpr int32_t kName = 59;
constexpr int32_t kGroup = 511;
constexpr int32_t kHost = 63;
constexpr int32_t kDescription = 4094; /* characters, sent without the zero byte */
/* Caps of the counts and blocks the parent accepts. */
constexpr int32_t kMaxFiles = 4096;
constexpr int32_t kMaxPairs = 4096;
constexpr int32_t kMaxHosts = 1 << 16;
// 64 << 20 is 67108864 bytes. The cap is checked before the parent sizes a buffer, so a count sent
// by the child can't make it allocate more.
constexpr int32_t kMaxXsendOutput = 64 << 20;

bool debugOn() {
    return (logclass & (LC_TRACE | LC_EXEC)) != 0;
}

/* ---- the child's side ---- */

struct Out {
    // Writer over the socket with a sticky result: once ok is false nothing more is written, so
    // callers can send a whole series and test ok once at the end.
    int fd;
    bool ok = true;
    void i32(int32_t v) { ok = ok && subChildWrite(fd, &v, sizeof v); }
    // The length goes first, then the bytes. A length of 0 is sent alone, which In::raw reads as
    // an empty string.
    void bytes(const char *p, int32_t n) {
        i32(n);
        if (n > 0) ok = ok && subChildWrite(fd, p, (size_t)n);
    }
    /* A text with its zero byte; one beyond its limit ends the transfer. */
    void text(const char *s, int32_t limit) {
        // A null text travels as an empty one: count 1 and a single zero byte. "ab" goes as count
        // 3 followed by its two letters and the zero byte.
        if (s == nullptr) s = "";
        size_t n = strlen(s) + 1;
        // With limit 59, a text of 58 characters gives n = 59 and passes; 59 characters give 60
        // and stop the transfer before any of that text is written.
        if (n > (size_t)limit) ok = false;
        if (ok) bytes(s, (int32_t)n);
    }
};

// Reports a failure in place of the record and ends the child. Exit code 0 means that the report
// itself was delivered. _exit leaves out exit handlers and the flushing of stdio buffers copied
// from the parent.
[[noreturn]] void childFail(int fd, int err) {
    tvqerrno = err;
    _exit(subChildSendStatus(fd, true) ? 0 : 255);
}

// Sends the checkpoint directory as a fixed block, then a status, then the record. The stream
// carries no field names, so each item sent here has to be matched by a read in readRestartReply
// or receive, in the same order and under the same condition.
[[noreturn]] void child(int fd, const char *path, bool extMsg) {
    // Asks close to linger up to 5 seconds for data not yet delivered, as the child exits right
    // after its last write.
    struct linger lg = {1, 5};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    // The switch to the real user comes before the directory is looked up and the log opened, so
    // that both are done with that user's file permissions.
    if (setuid(getuid()) != 0) childFail(fd, TVQE_BAD_USER);
    char dir[TVQ_CHKDIR_LEN];
    // The whole array is sent whatever the length of the path in it, so it is zeroed first to keep
    // stale stack bytes out of the stream.
    memset(dir, 0, sizeof dir);
    bool found = getChkDir(path, dir) == 0;
    // Sent even when no directory was found: the parent reads this block before it looks at the
    // status.
    if (!subChildWrite(fd, dir, sizeof dir)) _exit(255);
    if (!found) childFail(fd, TVQE_BAD_CHKLOG);
    std::string log = std::string(dir) + "/chklog";
    if (debugOn()) tq_syslog(LOG_DEBUG1, "%s: Child tries to open chklog file <%s>", kFn, log.c_str());
    FILE *fp = fopen(log.c_str(), "r");
    if (fp == nullptr) childFail(fd, errno == EACCES ? TVQE_PERMISSION : TVQE_BAD_CHKLOG);
    int line = 0;
    struct logRec *rec = tvq_geteventrec(fp, &line);
    // The log has to begin with the submission record; any other first record, or none, makes it a
    // bad log.
    if (rec == nullptr || rec->type != EVENT_JOB_NEW) childFail(fd, TVQE_BAD_CHKLOG);
    if (debugOn()) tq_syslog(LOG_DEBUG1, "%s: Child got job log from chklog file", kFn);
    /* The reader's record is replaced by its next call: keep this one. */
    struct jobNewLog n = rec->eventLog.jobNewLog;
    Out o{fd};
    // From here on the parent expects the record. A later failure can no longer be reported as a
    // status; it shows as a stream that ends early and a nonzero exit code.
    if (!subChildSendStatus(fd, false)) _exit(255);
    // The child fills its own copy of ed, which the parent can't see, so the block is sent over
    // and receive puts it into the parent's ed.
    o.bytes(ed.data, ed.data ? ed.len : 0);
    // The option words lead because their bits decide, on both sides, which of the optional texts
    // below are in the stream.
    for (int32_t v : {n.options, n.options2, n.options3, n.options4, n.numProcessors, n.maxNumProcessors,
                      n.userPriority, (int32_t)n.chkpntPeriod, n.initChkpntPeriod, n.migThreshold, n.umask,
                      n.sigValue, n.warningTimePeriod, n.runtimeEstimation})
        o.i32(v);
    // queue is an array inside the record and may be full to its last byte without a zero, hence
    // the bounded length.
    o.text(std::string(n.queue, strnlen(n.queue, sizeof n.queue)).c_str(), kName);
    o.text(n.resReq, kUnlimited);
    for (const char *t :
         {n.cwd, n.inFile, n.errFile, n.outFile, n.chkpntDir, n.inFileSpool, n.commandSpool, n.jobSpoolDir})
        o.text(t, kPath);
    o.text(n.subHomeDir, kShortPath);
    o.text(n.jobFile, kShortPath);
    o.text(n.jobName, kPath);
    o.text(n.command, kPath);
    // The bit, a positive count and the array must all be there; otherwise a count of 0 is sent
    // and no entries follow.
    bool files = (n.options & SUB_OTHER_FILES) && n.nxf > 0 && n.xf != nullptr;
    o.i32(files ? n.nxf : 0);
    for (int i = 0; files && i < n.nxf; i++) {
        o.i32(n.xf[i].options);
        o.text(n.xf[i].subFn, kPath);
        o.text(n.xf[i].execFn, kPath);
    }
    // An optional text is sent only when its bit is set, with no placeholder otherwise. A
    // condition changed here must change in receive too, or every later field is read from the
    // wrong place.
    if (n.options & SUB_MAIL_USER) o.text(n.mailUser, kMail);
    if (n.options & SUB_PROJECT_NAME) o.text(n.projectName, kMail);
    if (n.options & SUB_LOGIN_SHELL) o.text(n.loginShell, kName);
    o.text(n.schedHostType, kName);
    if (n.options2 & SUB2_WARNING_ACTION) o.text(n.warningAction, kUnlimited);
    if (n.options2 & SUB2_LICENSE_PROJECT) o.text(n.licenseProject, kName);
    if (n.options3 & SUB3_APP) o.text(n.app, kName);
    if (n.options2 & SUB2_JOB_GROUP) o.text(n.jobGroup, kGroup);
    if (n.options3 & SUB3_JOB_REQUEUE) o.text(n.requeueEValues, kGroup);
    if (n.options3 & SUB3_NOTIFY_CMD) o.text(n.notifyCmd, kPath);
    if (n.options3 & SUB3_POST_EXEC) o.text(n.postExecCmd, kPath);
    if (n.options3 & SUB3_JOB_DESCRIPTION) {
        const char *d = n.jobDescription ? n.jobDescription : "";
        // The description goes without a zero byte, so it bypasses text() and needs its own limit
        // check. After ok turns false the bytes call writes nothing.
        if (strlen(d) > (size_t)kDescription) o.ok = false;
        o.bytes(d, (int32_t)strlen(d));
    }
    o.text(n.subcwd, kPath);
    o.text(n.outdir, kPath);
    int32_t pairs = n.submitExt ? n.submitExt->num : 0;
    o.i32(pairs);
    for (int i = 0; i < pairs; i++) {
        const char *v = n.submitExt->values[i] ? n.submitExt->values[i] : "";
        o.i32(n.submitExt->keys[i]);
        o.bytes(v, (int32_t)strlen(v));
    }
    if ((n.options4 & SUB4_HOST_FILE) && n.allocHosts != nullptr) {
        o.text(n.allocHostfilePath, kPath);
        o.i32(n.allocHosts->num);
        for (int i = 0; i < n.allocHosts->num; i++) {
            o.text(n.allocHosts->hosts[i], kPath);
            o.i32(n.allocHosts->slots[i]);
        }
    } else {
        // Two zeros stand for "no hosts": the first is read as the length of an empty hostfile
        // path, the second as a host count of 0.
        o.i32(0);
        o.i32(0);
    }
    // The reader is called again only now that everything from n has been sent: n is a plain
    // structure copy, so its pointers still lead to what the reader's record held.
    rec = tvq_geteventrec(fp, &line);
    // The second record must be a start record with at least one execution host, since the restart
    // needs the old process group and the host the job ran on.
    if (rec == nullptr || rec->type != EVENT_JOB_START || rec->eventLog.jobStartLog.numExHosts < 1 ||
        rec->eventLog.jobStartLog.execHosts == nullptr)
        o.ok = false;
    if (o.ok) {
        o.i32(rec->eventLog.jobStartLog.jobPGid);
        o.text(rec->eventLog.jobStartLog.execHosts[0], kHost);
    }
    if (o.ok && extMsg) {
        // A third record is optional. Without an external message a 0 is sent, which the parent
        // takes as an empty text. extMsg was settled before the child was started, so both sides
        // agree on whether this item exists.
        rec = tvq_geteventrec(fp, &line);
        if (rec != nullptr && rec->type == EVENT_JOB_EXT_MSG)
            o.text(rec->eventLog.jobExternalMsgLog.desc, kPath);
        else
            o.i32(0);
    }
    fclose(fp);
    if (debugOn())
        tq_syslog(o.ok ? LOG_DEBUG1 : LOG_DEBUG,
                  o.ok ? "%s: Child succeeded in sending messages to parent"
                       : "%s: Child failed in sending messages to parent",
                  kFn);
    _exit(o.ok ? 0 : 255);
}

/* ---- the parent's side ---- */

struct In {
    // Reader matching Out, with the same sticky result: after a failure nothing more is read,
    // numbers come back as 0 and texts as empty.
    int fd;
    bool ok = true;
    int32_t i32() {
        int32_t v = 0;
        ok = ok && subChildRead(fd, &v, sizeof v);
        return v;
    }
    /* A count or block length from the child: 0 to cap. */
    int32_t count(int32_t cap) {
        // A value outside 0 to cap marks the whole transfer as failed and yields 0, so no loop or
        // buffer is ever sized by it.
        int32_t v = i32();
        if (v < 0 || v > cap) ok = false;
        return ok ? v : 0;
    }
    std::string raw(int32_t cap) {
        int32_t n = count(cap);
        std::string s;
        if (!ok || n == 0) return s;
        s.resize((size_t)n);
        ok = subChildRead(fd, s.data(), (size_t)n);
        return s;
    }
    /* A text with its zero byte; whatever follows a zero byte inside it is
     * not part of the text. */
    std::string text(int32_t limit) {
        // The bytes "ab", zero, "cd" become "ab". A block without any zero byte is kept whole and
        // can thus be one character longer than a proper text; recordFits looks for that in the
        // fields it checks.
        std::string s = raw(limit);
        size_t z = s.find('\0');
        if (z != std::string::npos) s.resize(z);
        return s;
    }
};

// Mirror of the sending part of child(): same items, same order, same conditions. False means that
// r is only partly filled and must not be used.
bool receive(int fd, restartRecord &r, bool extMsg) {
    In in{fd};
    std::string block = in.raw(kMaxXsendOutput);
    if (!in.ok) return false;
    // The old block is released only after the new one has arrived in full. An empty block leaves
    // ed with a null pointer and length 0.
    free(ed.data);
    ed.data = nullptr;
    ed.len = 0;
    if (!block.empty()) {
        ed.data = static_cast<char *>(malloc(block.size()));
        if (ed.data == nullptr) return false;
        memcpy(ed.data, block.data(), block.size());
        ed.len = (int)block.size();
    }
    for (int *v : {&r.options, &r.options2, &r.options3, &r.options4, &r.numProcessors, &r.maxNumProcessors,
                   &r.userPriority, &r.chkpntPeriod, &r.initChkpntPeriod, &r.migThreshold, &r.umask,
                   &r.sigValue, &r.warningTimePeriod, &r.runtimeEstimation})
        *v = in.i32();
    r.queue = in.text(kName);
    r.resReq = in.text(kUnlimited);
    for (std::string *t : {&r.cwd, &r.inFile, &r.errFile, &r.outFile, &r.chkpntDir, &r.inFileSpool,
                           &r.commandSpool, &r.jobSpoolDir})
        *t = in.text(kPath);
    r.subHomeDir = in.text(kShortPath);
    r.jobFile = in.text(kShortPath);
    r.jobName = in.text(kPath);
    r.command = in.text(kPath);
    int32_t nxf = in.count(kMaxFiles);
    // Testing in.ok in the loop ends it at the first failed read instead of adding empty entries
    // up to the count.
    for (int i = 0; in.ok && i < nxf; i++) {
        r.xfOptions.push_back(in.i32());
        // xfNames holds two names for each file: for file i the submission name is at 2 * i and
        // the execution name at 2 * i + 1, as fillFiles expects.
        r.xfNames.push_back(in.text(kPath));
        r.xfNames.push_back(in.text(kPath));
    }
    if (r.options & SUB_MAIL_USER) r.mailUser = in.text(kMail);
    if (r.options & SUB_PROJECT_NAME) r.projectName = in.text(kMail);
    if (r.options & SUB_LOGIN_SHELL) r.loginShell = in.text(kName);
    r.schedHostType = in.text(kName);
    if (r.options2 & SUB2_WARNING_ACTION) r.warningAction = in.text(kUnlimited);
    if (r.options2 & SUB2_LICENSE_PROJECT) r.licenseProject = in.text(kName);
    if (r.options3 & SUB3_APP) r.app = in.text(kName);
    if (r.options2 & SUB2_JOB_GROUP) r.jobGroup = in.text(kGroup);
    if (r.options3 & SUB3_JOB_REQUEUE) r.requeueEValues = in.text(kGroup);
    if (r.options3 & SUB3_NOTIFY_CMD) r.notifyCmd = in.text(kPath);
    if (r.options3 & SUB3_POST_EXEC) r.postExecCmd = in.text(kPath);
    // raw rather than text, because the description comes without a zero byte.
    if (r.options3 & SUB3_JOB_DESCRIPTION) r.jobDescription = in.raw(kDescription);
    r.subcwd = in.text(kPath);
    r.outdir = in.text(kPath);
    /* The recorded extension pairs are read past: the restarted job carries
     * the caller's own list. */
    int32_t pairs = in.count(kMaxPairs);
    for (int i = 0; in.ok && i < pairs; i++) {
        // Key and value still have to be read, or the hostfile path after them would be taken from
        // the wrong bytes.
        in.i32();
        in.raw(kPath);
    }
    r.allocHostfilePath = in.text(kPath);
    int32_t hosts = in.count(kMaxHosts);
    for (int i = 0; in.ok && i < hosts; i++) {
        r.hostNames.push_back(in.text(kPath));
        r.hostSlots.push_back(in.i32());
    }
    r.jobPGid = in.i32();
    r.execHost = in.text(kHost);
    if (extMsg) {
        r.extMsg = in.text(kPath);
        // Set even when the message is empty: fillFlags tells "no message was recorded" from
        // "messages were not asked for" by this flag.
        r.haveExtMsg = in.ok;
    }
    return in.ok;
}

// Reads one parameter from the configuration and accepts "y" or "yes" in either case. A failed
// read or an unset parameter counts as off. The value is released here.
bool extSchedulerEnabled() {
    struct config_param rows[2] = {{(char *)"TAV_ENABLE_EXTSCHEDULER", nullptr}, {nullptr, nullptr}};
    bool on = false;
    if (initenv_(rows, getenv("TAV_ENVDIR")) >= 0 && rows[0].paramValue != nullptr)
        on = strcasecmp(rows[0].paramValue, "y") == 0 || strcasecmp(rows[0].paramValue, "yes") == 0;
    free(rows[0].paramValue);
    return on;
}

// Makes one bit of *word equal to the recorded one, clearing as well as setting it. With *word 6,
// recorded 1 and bit 2 the result is 4: bit 2 was not recorded, so it goes, and the rest stays.
void copyBit(int *word, int recorded, int bit) {
    *word = (*word & ~bit) | (recorded & bit);
}

/* The name of an array job restarted from one element's directory: the
 * element of that job ID's index. */
std::string restartName(const restartRecord &r, const char *path) {
    std::string name = r.jobName;
    size_t open = name.find('[');
    // Applies only to a name given at submission that has an index range, and only when path has a
    // directory part. "sim[1-10]" is first cut to "sim".
    if ((r.options & SUB_JOB_NAME) && open != std::string::npos &&
        name.find('-', open) != std::string::npos && path != nullptr && strchr(path, '/') != nullptr) {
        name.resize(open);
        const char *last = strrchr(path, '/') + 1;
        if (islongint_(last)) {
            long long id = strtoll(last, nullptr, 10);
            // The index sits above the low 32 bits of the job ID. A last path component of
            // 12884901945 is 3 * 4294967296 + 57, so the name becomes "sim[3]".
            name += "[" + std::to_string((int)((id >> 32) & 0x7fffffff)) + "]";
        }
    }
    // A name with exactly one slash loses the part up to it: "a/b" becomes "b", while "a/b/c" is
    // kept as it is.
    size_t slash = name.find('/');
    if (slash != std::string::npos && name.find('/', slash + 1) == std::string::npos)
        name.erase(0, slash + 1);
    return name;
}

/* Storage of texts put into a caller's record that it does not own; the
 * next restart replaces it.  Made on first use, so that a run without a
 * restart neither builds nor touches it. */
std::string &keptName() {
    static std::string kept;
    return kept;
}
std::string &keptProject() {
    static std::string kept;
    return kept;
}

// With copyMode the field owns heap memory, so it gets a fresh copy and the old one is freed; if
// the copy fails the old value stays. Without it the field points into kept, which outlives the
// call, and the old pointer is not freed.
void intoRecord(char **field, std::string &kept, const std::string &value, int copyMode) {
    if (copyMode) {
        char *c = strdup(value.c_str());
        if (c == nullptr) return;
        free(*field);
        *field = c;
    } else {
        kept = value;
        *field = kept.data();
    }
}

/* Whether every recorded text fits the request's field for it. */
bool recordFits(const restartRecord &r) {
    // The sizes leave out the zero byte. Most limits are one below the transfer limit, so 59
    // characters that arrived for the queue without a zero byte are refused here.
    auto fits = [](const std::string &s, size_t max) { return s.size() <= max; };
    if (!fits(r.jobName, 4095) || !fits(r.queue, 58) || !fits(r.licenseProject, 58) || !fits(r.app, 58) ||
        r.numProcessors < 0 || r.maxNumProcessors < 0 || !fits(r.inFile, 4094) || !fits(r.outFile, 4094) ||
        !fits(r.errFile, 4094) || !fits(r.command, 4094) || !fits(r.inFileSpool, 4095) ||
        !fits(r.commandSpool, 4095) || !fits(r.chkpntDir, 4094) || !fits(r.jobFile, 254) ||
        !fits(r.subHomeDir, 254) || !fits(r.cwd, 4094) || !fits(r.subcwd, 4094) ||
        !fits(r.postExecCmd, 4094) || !fits(r.outdir, 4094) || !fits(r.allocHostfilePath, 4094))
        return false;
    return true;
}

/* The name, queue, project, application, resources, processors, files
 * and command of the recorded job. */
void fillJob(struct submit *sub, struct submitReq &q, restartRecord &r, std::string &jobName,
             std::string &resCopy, int copyMode) {
    // From here on q mostly borrows: its pointers lead into jobName, resCopy and r, which have to
    // stay alive and unchanged until the request is sent.
    q.jobName = jobName.data();
    if (r.options & SUB_JOB_NAME) {
        q.options |= SUB_JOB_NAME;
        sub->options |= SUB_JOB_NAME;
        intoRecord(&sub->jobName, keptName(), jobName, copyMode);
    }
    // A queue named with the restart wins over the recorded one.
    if (!(sub->options & SUB_QUEUE)) {
        q.queue = r.queue.data();
        q.options |= SUB_QUEUE;
    }
    if (r.options2 & SUB2_LICENSE_PROJECT) {
        q.licenseProject = r.licenseProject.data();
        q.options2 |= SUB2_LICENSE_PROJECT;
    }
    if (r.options3 & SUB3_APP) {
        q.app = r.app.data();
        q.options3 |= SUB3_APP;
    }
    // Copied into resCopy in both cases, so q.resReq points to text of this call and not into the
    // caller's record.
    if ((q.options & SUB_RES_REQ) && sub->resReq != nullptr)
        resCopy = sub->resReq; /* given with the restart: it wins */
    else
        resCopy = r.resReq;
    q.resReq = resCopy.data();
    if (r.options & SUB_RES_REQ) q.options |= SUB_RES_REQ;
    q.numProcessors = sub->numProcessors = r.numProcessors;
    q.maxNumProcessors = sub->maxNumProcessors = r.maxNumProcessors;
    q.inFile = r.inFile.data();
    q.outFile = r.outFile.data();
    q.errFile = r.errFile.data();
    q.command = r.command.data();
    // These bits follow the recorded job both ways, so one already set in q is cleared when the
    // old job didn't have it.
    for (int bit : {SUB_IN_FILE, SUB_OUT_FILE, SUB_ERR_FILE})
        copyBit(&q.options, r.options, bit);
    for (int bit : {SUB2_IN_FILE_SPOOL, SUB2_JOB_CMD_SPOOL, kSpoolMarks2[0], kSpoolMarks2[1]})
        copyBit(&q.options2, r.options2, bit);
    q.inFileSpool = r.inFileSpool.data();
    q.commandSpool = r.commandSpool.data();
}

/* Priority, checkpoint, directories, signal, mail, project and job group. */
void fillRun(struct submit *sub, struct submitReq &q, restartRecord &r, const char *chkDir, int sig,
             int copyMode) {
    // A recorded priority of 0 or less leaves the request's own value in place.
    if (r.userPriority > 0) q.userPriority = r.userPriority;
    q.chkpntPeriod = r.chkpntPeriod;
    copyBit(&q.options, r.options, SUB_CHKPNT_PERIOD);
    q.options |= SUB_CHKPNT_DIR;
    // The directory the child found is used, not the recorded r.chkpntDir; the bit is therefore
    // set whatever the old job had.
    q.chkpntDir = const_cast<char *>(chkDir);
    q.initChkpntPeriod = r.initChkpntPeriod;
    q.migThreshold = r.migThreshold;
    copyBit(&q.options3, r.options3, SUB3_INIT_CHKPNT_PERIOD);
    copyBit(&q.options3, r.options3, SUB3_MIG_THRESHOLD);
    q.jobFile = r.jobFile.data();
    q.subHomeDir = r.subHomeDir.data();
    q.umask = r.umask;
    q.cwd = r.cwd.data();
    q.subcwd = r.subcwd.data();
    copyBit(&q.options3, r.options3, SUB3_CWD);
    q.sigValue = sig;
    q.mailUser = r.mailUser.data();
    copyBit(&q.options, r.options, SUB_MAIL_USER);
    q.projectName = r.projectName.data();
    copyBit(&q.options, r.options, SUB_PROJECT_NAME);
    if (r.options & SUB_PROJECT_NAME) {
        sub->options |= SUB_PROJECT_NAME;
        intoRecord(&sub->projectName, keptProject(), r.projectName, copyMode);
    }
    // A job group already in the request is kept; the recorded one only fills the gap.
    if (!(q.options2 & SUB2_JOB_GROUP)) {
        q.jobGroup = r.jobGroup.data();
        copyBit(&q.options2, r.options2, SUB2_JOB_GROUP);
    }
}

/* The requeue exit values, when the recorded ones still parse. */
void fillRequeue(struct submitReq &q, restartRecord &r) {
    // Starts from "no values". The pointer is dropped without a free because q is a copy and the
    // array still belongs to the caller's req.
    q.requeueEValues = const_cast<char *>("");
    q.requeue.numReqValues = 0;
    q.requeue.reqValues = nullptr;
    copyBit(&q.options3, r.options3, SUB3_JOB_REQUEUE);
    if (r.options3 & SUB3_JOB_REQUEUE) {
        char *clean = nullptr;
        // The check only decides whether to go on: its cleaned text is released below, and the
        // request carries the recorded text. A parsed array goes to q and is freed by sudIvidadi.
        if (requeueEValuesCheck(&clean, r.requeueEValues.c_str(), nullptr, nullptr, 0, 2) >= 0) {
            struct requeueExitValue *values = nullptr;
            int n = requeueEStructParse(&values, r.requeueEValues.c_str(), nullptr, 2);
            if (n >= 0) {
                q.requeueEValues = r.requeueEValues.data();
                q.requeue.numReqValues = n;
                q.requeue.reqValues = values;
            } else {
                free(values);
            }
        }
        free(clean);
    }
}

/* Notification, post-execution, shell, transferred files, run time,
 * description, output directory and the hosts the job held. */
void fillFiles(struct submit *sub, struct submitReq &q, restartRecord &r, std::vector<struct xFile> &xf,
               allocHostInfo &hosts, std::vector<char *> &hostPtrs) {
    q.notifyCmd = r.notifyCmd.data();
    copyBit(&q.options3, r.options3, SUB3_NOTIFY_CMD);
    if (r.options3 & SUB3_POST_EXEC) q.postExecCmd = r.postExecCmd.data();
    q.loginShell = r.loginShell.data();
    copyBit(&q.options, r.options, SUB_LOGIN_SHELL);
    xf.clear();
    if ((r.options & SUB_OTHER_FILES) && !r.xfOptions.empty()) {
        // The entries point at the strings in r.xfNames, and q.xf at the vector's storage, so
        // neither vector may grow after this.
        for (size_t i = 0; i < r.xfOptions.size(); i++)
            xf.push_back({r.xfNames[2 * i].data(), r.xfNames[2 * i + 1].data(), r.xfOptions[i]});
        q.nxf = (int)xf.size();
        q.xf = xf.data();
        q.options |= SUB_OTHER_FILES;
    } else {
        q.nxf = 0;
        q.xf = nullptr;
        q.options &= ~SUB_OTHER_FILES;
    }
    q.schedHostType = r.schedHostType.data();
    // The estimate needs both marks, one in options2 and one in options3.
    if (r.options3 & SUB3_RUNTIME_ESTIMATION) {
        q.runtimeEstimation = r.runtimeEstimation;
        q.options2 |= kRuntimeMark2;
        q.options3 |= SUB3_RUNTIME_ESTIMATION;
    }
    // A description given with the restart wins over the recorded one.
    if (!(sub->options3 & SUB3_JOB_DESCRIPTION)) {
        q.jobDescription = r.jobDescription.data();
        copyBit(&q.options3, r.options3, SUB3_JOB_DESCRIPTION);
    }
    if (r.options4 & SUB4_OUTDIR) {
        q.outdir = r.outdir.data();
        q.options4 |= SUB4_OUTDIR;
    }
    q.allocHostfilePath = r.allocHostfilePath.data();
    q.allocHosts = nullptr;
    if (!r.hostNames.empty()) {
        // hostPtrs and hosts belong to the caller because q keeps pointers to them after this
        // function returns.
        hostPtrs.clear();
        for (std::string &h : r.hostNames)
            hostPtrs.push_back(h.data());
        hosts.num = (int)hostPtrs.size();
        hosts.hosts = hostPtrs.data();
        hosts.slots = r.hostSlots.data();
        q.allocHosts = &hosts;
        q.options4 |= SUB4_HOST_FILE;
    }
    q.restartPid = r.jobPGid;
    q.fromHost = r.execHost.data();
}

/* Scheduler options, warning and the flags a restart keeps or drops. */
void fillFlags(struct submitReq &q, restartRecord &r) {
    // Without a message exchange the request's scheduler options stay untouched; with one, an
    // empty message clears their bit.
    if (r.haveExtMsg) {
        if (!r.extMsg.empty()) {
            q.extsched = r.extMsg.data();
            q.options2 |= SUB2_EXTSCHED;
        } else {
            q.options2 &= ~SUB2_EXTSCHED;
        }
    }
    if ((r.options2 & SUB2_WARNING_ACTION) && !r.warningAction.empty()) {
        q.warningAction = r.warningAction.data();
        q.options2 |= SUB2_WARNING_ACTION;
    } else {
        q.options2 &= ~SUB2_WARNING_ACTION;
    }
    if (r.options2 & SUB2_WARNING_TIME_PERIOD) {
        q.warningTimePeriod = r.warningTimePeriod;
        q.options2 |= SUB2_WARNING_TIME_PERIOD;
    }
    copyBit(&q.options, r.options, SUB_RERUNNABLE);
    copyBit(&q.options2, r.options2, SUB2_HOLD);
    copyBit(&q.options3, r.options3, SUB3_AUTO_RESIZABLE);
    q.options3 &= ~kNotOnRestart3;
    // Either kind also makes the request interactive; when both bits were recorded, only the first
    // is carried over.
    if (r.options3 & SUB3_XFJOB) {
        q.options |= SUB_INTERACTIVE;
        q.options3 |= SUB3_XFJOB;
    } else if (r.options3 & SUB3_XFJOB_EXCLUSIVE) {
        q.options |= SUB_INTERACTIVE;
        q.options3 |= SUB3_XFJOB_EXCLUSIVE;
    }
}

/* Fills the request from the recorded submission; false (tvqerrno
 * TVQE_SYS_CALL) when a recorded value is beyond what the request takes. */
bool fill(struct submit *sub, struct submitReq &q, restartRecord &r, std::string &jobName, const char *chkDir,
          std::vector<struct xFile> &xf, allocHostInfo &hosts, std::vector<char *> &hostPtrs,
          std::string &resCopy, int copyMode) {
    jobName = restartName(r, sub->command);
    // Both refusals come before the first change to sub or q, so a record that doesn't fit leaves
    // them as they were.
    if (!recordFits(r)) return false;
    // The recorded signal counts only when the old job had asked for one; otherwise 0 is used. An
    // encoded value above 31 is refused.
    int sig = (r.options & SUB_WINDOW_SIG) ? sig_encode(r.sigValue) : 0;
    if (sig > 31) return false;

    fillJob(sub, q, r, jobName, resCopy, copyMode);
    fillRun(sub, q, r, chkDir, sig, copyMode);
    fillRequeue(q, r);
    fillFiles(sub, q, r, xf, hosts, hostPtrs);
    fillFlags(q, r);
    return true;
}

} // namespace

// Reads the child's directory block and status, then the record if the status reports no failure.
// Returns 0 with r filled, or -1 with tvqerrno set.
int readRestartReply(int fd, struct restartRecord *r, int extMsg) {
    struct SubChildStatus st = {};
    r->childFailed = false;
    memset(r->chkDir, 0, sizeof r->chkDir);
    bool ok = subChildRead(fd, r->chkDir, sizeof r->chkDir) && subChildReadStatus(fd, &st);
    // The block comes from the child, so its last byte is forced to zero before it is used as a
    // string.
    r->chkDir[sizeof r->chkDir - 1] = '\0';
    if (ok && st.failed == 1) {
        // The child's error numbers replace the parent's, and childFailed tells sudIvidadi not to
        // cover them with TVQE_SYS_CALL.
        errno = st.sysErrno;
        tqerrno = st.tqErr;
        tvqerrno = st.tvqErr;
        r->childFailed = true;
        return -1;
    }
    if (ok) ok = receive(fd, *r, extMsg != 0);
    if (!ok) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    if (debugOn()) tq_syslog(LOG_DEBUG1, "%s: Parent got the job log from child", kFn);
    return 0;
}

int64_t sudIvidadi(struct submit *sub, struct submitReq *req, struct submitReply *reply, struct tavAuth *auth,
                   int send, int copyMode) {
    if (sub == nullptr || req == nullptr || reply == nullptr || auth == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    // Settled before the child starts, so that both processes hold the same answer about the extra
    // message.
    bool extMsg = extSchedulerEnabled();
    if (debugOn()) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", kFn);
    makeCleanToRunXsend();
    std::string path = sub->command ? sub->command : "";
    int fd = -1;
    pid_t pid = subStartChild(&fd, kFn);
    if (pid < 0) return -1;
    // child() never returns, so everything below runs in the parent alone.
    if (pid == 0) child(fd, path.c_str(), extMsg);

    restartRecord r;
    bool ok = readRestartReply(fd, &r, extMsg) == 0;
    bool childSaid = r.childFailed;
    const char *chkDir = r.chkDir;

    // Work is done on a copy: *req keeps its values, and comparing the two requeue pointers later
    // shows whether fillRequeue made an array of its own.
    struct submitReq q = *req;
    std::string jobName, resCopy;
    std::vector<struct xFile> xf;
    allocHostInfo hosts = {0, nullptr, nullptr};
    std::vector<char *> hostPtrs;
    if (ok) ok = fill(sub, q, r, jobName, chkDir, xf, hosts, hostPtrs, resCopy, copyMode);
    // Closed before the wait. If the parent gave up early, a child still writing gets an error
    // instead of waiting for room in the socket while the parent waits for it.
    close(fd);
    bool waited = subWaitChild(pid, kFn);
    if (!ok) {
        if (debugOn()) tq_syslog(LOG_DEBUG, "%s: Parent failed in receiving messages from child", kFn);
        if (!childSaid) tvqerrno = TVQE_SYS_CALL;
        // Frees the array only when it differs from the caller's, which is not this function's to
        // release.
        free(q.requeue.reqValues == req->requeue.reqValues ? nullptr : q.requeue.reqValues);
        return -1;
    }
    // A fully read record is not enough: when the wait reports a failure the restart is refused.
    if (!waited) {
        tvqerrno = TVQE_SYS_CALL;
        free(q.requeue.reqValues == req->requeue.reqValues ? nullptr : q.requeue.reqValues);
        return -1;
    }
    int64_t jobId = -1;
    if (send) {
        struct lenData jf = {0, nullptr};
        // The caller's extension pairs go into the request; the recorded ones were skipped in
        // receive.
        q.submitExt = sub->submitExt;
        if (createJobInfoFile(sub, &jf) == 0) {
            q.jobFileData = jf.data;
            q.jobFileDataLen = jf.len;
            jobId = send_batch(&q, reply, auth);
            // The message about the new job is left out when JSEND_QUIET is set to anything, even
            // an empty value.
            if (jobId > 0 && getenv("JSEND_QUIET") == nullptr) postSubMsg(sub, jobId, reply);
        }
        free(jf.data);
    }
    if (q.requeue.reqValues != req->requeue.reqValues) free(q.requeue.reqValues);
    // Without send no job is created, so the result is -1 even after a good read; what remains is
    // what fill put into sub, such as the name, project and processor counts.
    return send ? jobId : -1;
}
