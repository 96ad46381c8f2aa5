/* The submission driver of jsend: single jobs, pack files and the message
 * of a refused submission. */
#include "cmd/jsend/jsend.sub.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.suberrmsg.h"
#include "batch/tvq.submit/tvq.subsend.h"

int64_t (*jsendSubmit)(struct submit *req, struct submitReply *reply) = tvq_submit;
int (*jsendSubmitPack)(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted,
                       int *failed) = tvq_submitPack;

namespace {

const char kNotSubmitted[] = "Job not submitted";
const char kCannotSubmit[] = "Job cannot be submitted";

bool checkOnly() {
    return getenv("JSEND_CHK_RESREQ") != nullptr;
}

/* The xsend programs' refusal is silent when TVQ_MUTE_XSEND asks so (the
 * request filler reads the setting). */
bool quietAbort() {
    return subQuietAbort != 0;
}

/* The stream that the job ID lines and the pack summary go to. */
FILE *jobLineStream() {
    return getenv("JSEND_STDERR") ? stderr : stdout;
}

/* Whether everything printed on that stream reached it.  A job that was
 * submitted stays submitted, but a script that reads the job ID from the
 * output must not take a lost line for success: the loss is reported on
 * the standard error with what was submitted, and the run fails. */
bool jobLinesWritten(const char *submitted) {
    FILE *out = jobLineStream();
    errno = 0;
    int e = fflush(out) == 0 ? 0 : errno;
    if (e == 0 && !ferror(out)) return true;
    const char *name = out == stdout ? "the standard output" : "the standard error";
    if (e != 0)
        fprintf(stderr, "Cannot write to %s: %s. %s\n", name, strerror(e), submitted);
    else
        fprintf(stderr, "Cannot write to %s. %s\n", name, submitted);
    return false;
}

/* One call of a submission entry point, timed into the command log when
 * command timing is on. */
template <typename Call> int timed(const char *name, Call call) {
    long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0 || timinglevel <= 0) return call();
    struct timespec t0, t1;
    struct tms p0, p1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    times(&p0);
    auto rc = call();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    times(&p1);
    double real = (double)(t1.tv_sec - t0.tv_sec) * 1000.0 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
    double user = (double)(p1.tms_utime - p0.tms_utime) * 1000.0 / (double)ticks;
    double sys = (double)(p1.tms_stime - p0.tms_stime) * 1000.0 / (double)ticks;
    tq_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms", 0, name, real, user, sys);
    return rc;
}

/* A file the user named, opened as the real user (a set-user-ID jsend
 * must not read what the user may not).  Opening does not wait for a
 * writer of a FIFO; the caller refuses what is not a regular file. */
FILE *openAsUser(const char *path) {
    uid_t euid = geteuid();
    bool switched = false;
    if (euid != getuid()) {
        if (seteuid(getuid()) < 0) return nullptr;
        switched = true;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int saved = errno;
    if (switched && seteuid(euid) < 0) {
        if (fd >= 0) close(fd);
        errno = EPERM;
        return nullptr;
    }
    if (fd < 0) {
        errno = saved;
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *fp = fdopen(fd, "r");
    if (!fp) close(fd);
    return fp;
}

} // namespace

void prtErrMsg(struct submit *req, struct submitReply *reply) {
    if (!req || !reply) {
        fputs(tvq_sysmsg(), stderr);
        return;
    }
    if (tvqerrno == TVQE_XSEND_ABORTED && quietAbort()) return;
    if (tvqerrno == TVQE_HOST_NOT_IN_QUEUE && isServerGridBroker() == 1) tvqerrno = TVQE_HOST_NOT_FOR_QUEUE;
    struct submitHubReply named = {reply->badJobId, reply->queue, reply->badReqIndx, reply->badJobName};
    subPrintErrMsg(SUBERR_SINGLE, req, &named);
}

char *tsAddMsts(const char *resReq) {
    std::string r = resReq ? resReq : "";
    std::string out;
    if (!resReq) {
        out = "msts";
    } else if (size_t sel = r.find("select["); sel != std::string::npos) {
        size_t start = sel + 7;
        size_t end = r.find(']', start);
        if (end == std::string::npos) end = r.size();
        out = r.substr(0, start) + "(" + r.substr(start, end - start) + ") && msts" + r.substr(end);
    } else if (size_t br = r.find('['); br == std::string::npos) {
        out = "(" + r + ") && msts";
    } else {
        size_t blank = r.rfind(' ', br);
        if (blank != std::string::npos && blank > 0)
            out = "(" + r.substr(0, blank) + ") && msts" + r.substr(blank);
        else
            out = "msts " + r;
    }
    /* Room for later edits of the requirement, as its readers expect. */
    char *copy = static_cast<char *>(malloc(out.size() + 512));
    if (!copy) return nullptr;
    memcpy(copy, out.c_str(), out.size() + 1);
    return copy;
}

namespace {

/* The pack road. */
struct PackEntry {
    int line = 0;
    char *err = nullptr;          /* local error text, or null */
    struct submit *rec = nullptr; /* the line's record, or null */
    int argc = 0;
    char **argv = nullptr;
};

void freeWords(int argc, char **argv) {
    if (!argv) return;
    for (int i = 0; i < argc; i++)
        free(argv[i]);
    free(argv);
}

void freeEntry(PackEntry &e) {
    free(e.err);
    if (e.rec) {
        free(e.rec->command);
        if (e.rec->askedHosts) {
            for (int i = 0; i < e.rec->numAskedHosts; i++)
                free(e.rec->askedHosts[i]);
            free(e.rec->askedHosts);
        }
        freeSubmitExt(&e.rec->submitExt);
        free(e.rec);
    }
    freeWords(e.argc, e.argv);
    e = PackEntry{};
}

/* The option parser's refusal as a pack line's error text. */
char *lineErrorText() {
    std::string t = packErrBuf ? packErrBuf : "";
    while (!t.empty() && t.back() == '\n')
        t.pop_back();
    if (t.rfind("jsend: ", 0) == 0) {
        t.erase(0, 7);
        if (!t.empty()) t[0] = (char)toupper((unsigned char)t[0]);
    }
    if (t.empty()) t = "Syntax error";
    return strdup(t.c_str());
}

/* The record's command outlives the line's words: it points into the
 * parser's command text, which the next line overwrites.  Its asked hosts
 * are its own already (the -m handler gives each record its array), so
 * they are kept as they are. */
bool keepRecordTexts(struct submit *rec) {
    rec->command = strdup(rec->command ? rec->command : "");
    return rec->command != nullptr;
}

/* Reads the next line into buf; *tooLong when it did not fit (its rest is
 * read and dropped).  False at the end of the file. */
bool readPackLine(FILE *fp, std::vector<char> &buf, bool *tooLong) {
    *tooLong = false;
    if (!fgets(buf.data(), (int)buf.size(), fp)) return false;
    size_t len = strlen(buf.data());
    if (len == JS_PACK_LINE_MAX + 1 && buf[len - 1] != '\n') {
        *tooLong = true;
        std::vector<char> rest(4096);
        while (fgets(rest.data(), (int)rest.size(), fp)) {
            size_t n = strlen(rest.data());
            if (n > 0 && rest[n - 1] == '\n') break;
        }
        return true;
    }
    if (len > 0 && buf[len - 1] == '\n') buf[len - 1] = '\0';
    return true;
}

struct PackRun {
    int submitted = 0;
    int errors = 0;
};

/* Sends one batch.  False when the request failed as a whole. */
bool submitBatch(std::vector<PackEntry> &batch, int *batchSubmitted, int *batchFailed) {
    std::vector<struct submit *> recs;
    size_t k = 0;
    for (auto &e : batch) {
        req2line[k] = e.line;
        err4Reqs[k] = e.err;
        if (e.rec) recs.push_back(e.rec);
        k++;
    }
    req2line[k] = 0;
    recs.push_back(nullptr);
    struct packSubmit pack = {(int)recs.size() - 1, recs.data()};
    int submitted = 0, failed = 0;
    timed("tvq_submitPack", [&] { return jsendSubmitPack(&pack, nullptr, &submitted, &failed); });
    for (size_t i = 0; i < batch.size(); i++)
        err4Reqs[i] = nullptr;
    for (auto &e : batch)
        freeEntry(e);
    batch.clear();
    if (submitted < 0 && failed < 0) {
        prtErrMsg(nullptr, nullptr);
        fprintf(stderr, ". %s.\n", checkOnly() ? kCannotSubmit : kNotSubmitted);
        return false;
    }
    *batchSubmitted = submitted;
    *batchFailed = failed;
    return true;
}

void packLineUsage(void *) {}

int packRoad(struct submit *first) {
    if (first->options || first->options2 || first->options3 || !emptyCmd ||
        (first->command && first->command[0])) {
        int pair[2] = {first->options, 0};
        tvq_throw("TVQ_BAD_JSENDARGS", pair);
        return JS_SUB_FAILED;
    }
    /* The lines are filled with no pack file named: the name belongs to
     * this run, and a line may not name one of its own. */
    std::string pathKeep = packFileName;
    const char *path = pathKeep.c_str();
    free(packFileName);
    packFileName = nullptr;
    FILE *fp = openAsUser(path);
    if (!fp) {
        fprintf(stderr, "%s <%s>. %s.\n", "Cannot read file", path, kNotSubmitted);
        return JS_SUB_FAILED;
    }
    std::unique_ptr<FILE, int (*)(FILE *)> holder(fp, fclose);
    struct stat st;
    if (fstat(fileno(fp), &st) < 0 || !S_ISREG(st.st_mode)) {
        fprintf(stderr, "<%s> %s. %s.\n", path, "is not a regular file", kNotSubmitted);
        return JS_SUB_FAILED;
    }
    int n = maxJobsPerPack;
    if (n <= 0) {
        fprintf(stderr, "%s. %s.\n", "Pack submission disabled by TVQ_MAX_PACK_JOBS in tav.conf",
                kNotSubmitted);
        return JS_SUB_FAILED;
    }

    packMode = 1;
    std::vector<char> line;
    std::vector<int> lineNums;
    std::vector<char *> errs;
    std::vector<char> errBuf;
    try {
        line.resize(JS_PACK_LINE_BUF);
        lineNums.resize((size_t)n + 1);
        errs.resize((size_t)n);
        errBuf.resize(JS_PACK_ERRBUF_LEN);
    } catch (...) {
        packMode = 0;
        tqerrno = 55;
        return JS_SUB_FAILED;
    }
    packErrBuf = errBuf.data();
    packErrBuf[0] = '\0';
    req2line = lineNums.data();
    err4Reqs = errs.data();

    /* A usage error in a line fails that line only: its message stays in
     * the error buffer and the line is reported with the batch. */
    tvq_catch("TVQ_BAD_JSENDARGS", packLineUsage);

    PackRun run;
    std::vector<PackEntry> batch;
    int lineNo = 0;
    bool more = true;
    bool ok = true;
    while (more) {
        while ((int)batch.size() < n) {
            bool tooLong = false;
            if (!readPackLine(fp, line, &tooLong)) {
                more = false;
                break;
            }
            lineNo++;
            PackEntry e;
            e.line = lineNo;
            bool isError = false;
            if (tooLong) {
                char msg[128];
                snprintf(msg, sizeof msg, "This line is too long. The maximum line length is %s characters",
                         "65536");
                e.err = strdup(msg);
                isError = true;
            } else {
                tqerrno = 0;
                if (parseLine(line.data(), &e.argc, &e.argv, 0) < 0) {
                    e.err = strdup("Parse line failed");
                    isError = true;
                } else if (tqerrno == TQE_CONF_SYNTAX) {
                    const char *sq = strchr(line.data(), '\'');
                    const char *dq = strchr(line.data(), '"');
                    e.err = strdup(sq && (!dq || sq < dq) ? "Unmatched single quotation mark (')"
                                                          : "Unmatched double quotation mark (\")");
                    isError = true;
                } else if (e.argc > 1) {
                    /* The words stay with the line until its batch is sent
                     * (the record points into them): a line's word vector
                     * is cut down to its words from the slots it grew by. */
                    if (auto *fit = static_cast<char **>(realloc(e.argv, sizeof(char *) * ((size_t)e.argc + 1))))
                        e.argv = fit;
                    e.rec = static_cast<struct submit *>(calloc(1, sizeof(struct submit)));
                    if (!e.rec || fillReq(e.argc, e.argv, 1, e.rec) < 0) {
                        free(e.rec);
                        e.rec = nullptr;
                        e.err = lineErrorText();
                        isError = true;
                    } else if (!keepRecordTexts(e.rec)) {
                        freeEntry(e);
                        e.line = lineNo;
                        e.err = strdup("Memory allocation failed");
                        isError = true;
                    }
                }
            }
            packErrBuf[0] = '\0';
            optind = 1;
            if (isError || e.rec) {
                batch.push_back(e);
            } else {
                freeEntry(e);
            }
            if (isError && !skipErrorLine) {
                more = false;
                break;
            }
        }
        if (batch.empty()) break;
        int batchSubmitted = 0, batchFailed = 0;
        if (!submitBatch(batch, &batchSubmitted, &batchFailed)) {
            ok = false;
            break;
        }
        run.submitted += batchSubmitted > 0 ? batchSubmitted : 0;
        run.errors += batchFailed > 0 ? batchFailed : 0;
        if (batchFailed > 0 && !skipErrorLine) more = false;
    }
    for (auto &e : batch)
        freeEntry(e);
    tvq_catch("TVQ_BAD_JSENDARGS", mySubUsage_);
    packErrBuf = nullptr;
    req2line = nullptr;
    err4Reqs = nullptr;
    packMode = 0;
    if (!ok) return JS_SUB_FAILED;

    FILE *out = jobLineStream();
    fprintf(out,
            checkOnly() ? "%d lines parsed, %d valid resource requirement jobs, %d errors found.\n"
                        : "%d lines parsed, %d jobs submitted, %d errors found.\n",
            run.submitted + run.errors, run.submitted, run.errors);
    char submitted[64];
    snprintf(submitted, sizeof submitted, "%d jobs are submitted all the same.", run.submitted);
    if (!jobLinesWritten(submitted)) return JS_SUB_FAILED;
    if (run.errors == 0) return JS_SUB_OK;
    return skipErrorLine ? JS_SUB_PACK_ERRORS_SKIPPED : JS_SUB_PACK_ERRORS;
}

} // namespace

int do_sub(int argc, char **argv, int) {
    const char *name = argv && argv[0] ? strrchr(argv[0], '/') : nullptr;
    name = name ? name + 1 : (argv && argv[0] ? argv[0] : "jsend");
    if (tvq_init(name) < 0) {
        sub_perror("tvq_init");
        fprintf(stderr, ". %s.\n", kNotSubmitted);
        return JS_SUB_FAILED;
    }
    /* the file first, then the environment over it */
    tq_readconfenv(tavParams, getenv("TAV_ENVDIR"));
    doEnvParams_(tavParams);
    getLogClass_(tvqParams[TVQP_TVQ_DEBUG_CMD].paramValue, tvqParams[TVQP_TVQ_TIME_CMD].paramValue);

    struct submit req;
    memset(&req, 0, sizeof req);
    free(packFileName);
    packFileName = nullptr;
    if (fillReq(argc, argv, 1, &req) < 0) {
        fprintf(stderr, ". %s.\n", kNotSubmitted);
        return JS_SUB_FAILED;
    }
    if (getenv("TVQ_REMOTEJID")) setenv("TVQ_REMOTEJID", "", 1);

    if (packFileName) {
        int rc = packRoad(&req);
        freeSubmitExt(&req.submitExt);
        return rc;
    }

    std::unique_ptr<char, void (*)(void *)> tsReq(nullptr, free);
    if (getenv("TVQ_TSJOB")) {
        req.options2 |= 0x10000;
        if (req.resReq && chkCompoundResReq(req.resReq)) {
            fputs("TS jobs cannot use compound or alternative resource requirements. Job not submitted.\n",
                  stderr);
            return JS_SUB_FAILED;
        }
        tsReq.reset(tsAddMsts((req.options & SUB_RES_REQ) ? req.resReq : nullptr));
        if (!tsReq) {
            fputs("memory too low\n", stderr);
            return JS_SUB_FAILED;
        }
        req.resReq = tsReq.get();
        req.options |= SUB_RES_REQ;
    }

    struct submitReply reply;
    memset(&reply, 0, sizeof reply);
    int64_t jobId = timed("tvq_submit", [&] { return jsendSubmit(&req, &reply); });
    /* The reply's bad name is the caller's to free; its queue is the
     * codec's. */
    std::unique_ptr<char, void (*)(void *)> badName(reply.badJobName, free);
    if (jobId >= 0) {
        freeSubmitExt(&req.submitExt);
        char submitted[96];
        snprintf(submitted, sizeof submitted, "Job <%s> is submitted all the same.", tvq_jobid2str(jobId));
        return jobLinesWritten(submitted) ? JS_SUB_OK : JS_SUB_FAILED;
    }
    int rc = JS_SUB_FAILED;
    if (tvqerrno == TVQE_XSEND_ABORTED && quietAbort()) {
        rc = JS_SUB_FAILED;
    } else if (checkOnly()) {
        prtErrMsg(&req, &reply);
        if (tvqerrno == TVQE_RESREQ_VALID) {
            fputs(".\n", stderr);
            rc = JS_SUB_OK;
        } else {
            fprintf(stderr, ". %s.\n", kCannotSubmit);
        }
    } else {
        prtErrMsg(&req, &reply);
        fprintf(stderr, ". %s.\n", kNotSubmitted);
    }
    freeSubmitExt(&req.submitExt);
    return rc;
}
