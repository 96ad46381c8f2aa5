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
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.jobid.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.submit/tvq.suberrmsg.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.subsend.h"

int64_t (*jsendSubmit)(struct submit *req, struct submitReply *reply) = tvq_submit;
int (*jsendSubmitPack)(struct packSubmit *pack, struct packSubmitReply *collector, int *submitted,
                       int *failed) = tvq_submitPack;

namespace {

const char kNotSubmitted[] = "Job not submitted";
const char kCannotSubmit[] = "Job cannot be submitted";
const char kCannotRead[] = "Cannot read file";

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
 * the standard error with what was submitted, and the run fails.  The
 * stream keeps only that a write failed, so the reason is the one its
 * last writer saw: the flush here, else the caller's own write (its errno
 * in writeErr), else the library's job ID line. */
bool jobLinesWritten(const char *submitted, int writeErr) {
    FILE *out = jobLineStream();
    errno = 0;
    int e = fflush(out) == 0 ? 0 : errno;
    if (e == 0 && !ferror(out)) return true;
    if (e == 0) e = writeErr != 0 ? writeErr : subJobLineErrno;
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
    if (timinglevel <= 0) return call();
    long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0) return call();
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

void freeWords(int argc, char **argv) {
    if (!argv) return;
    for (int i = 0; i < argc; i++)
        free(argv[i]);
    free(argv);
}

/* A line's record with the words it points into; the record comes first,
 * so the one handed to the library leads back to its line. */
struct LineRecord {
    struct submit rec;
    int argc = 0;
    char **argv = nullptr;
};
static_assert(std::is_standard_layout_v<LineRecord>);

void freeLineRecord(LineRecord *l) {
    if (!l) return;
    free(l->rec.command);
    if (l->rec.askedHosts) {
        for (int i = 0; i < l->rec.numAskedHosts; i++)
            free(l->rec.askedHosts[i]);
        free(l->rec.askedHosts);
    }
    freeSubmitExt(&l->rec.submitExt);
    freeWords(l->argc, l->argv);
    delete l;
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
 * read and dropped).  False at the end of the file, and when reading
 * failed, which sets *readErr to the reason (an errno value): the line
 * being read then is not taken, whole or in part. */
bool readPackLine(FILE *fp, std::vector<char> &buf, bool *tooLong, int *readErr) {
    *tooLong = false;
    auto failed = [&] {
        if (ferror(fp)) *readErr = errno != 0 ? errno : EIO;
        return false;
    };
    errno = 0;
    if (!fgets(buf.data(), (int)buf.size(), fp)) return failed();
    size_t len = strlen(buf.data());
    if (len == JS_PACK_LINE_MAX + 1 && buf[len - 1] != '\n') {
        *tooLong = true;
        std::vector<char> rest(4096);
        while (fgets(rest.data(), (int)rest.size(), fp)) {
            size_t n = strlen(rest.data());
            if (n > 0 && rest[n - 1] == '\n') return true;
        }
        return ferror(fp) ? failed() : true;
    }
    if (len > 0 && buf[len - 1] == '\n') buf[len - 1] = '\0';
    return true;
}

struct PackRun {
    int submitted = 0;
    int errors = 0;
    int stopLine = 0; /* the line a read error stopped in, 0 when none */
    int readErr = 0;  /* its reason */
};

/* The lines of one batch, read as the library asks for the next record:
 * a record lives from its line's parsing until the library hands it back,
 * which for most records is as soon as it is encoded.  A line the parser
 * refuses goes into the line table with its text. */
struct BatchReader {
    FILE *fp;
    std::vector<char> &line;
    int size;     /* entries a batch holds */
    int &lineNo;  /* lines read so far */
    bool &more;   /* false once the file, or the run, has no more lines */
    PackRun &run; /* where a read error is noted */
    int entries = 0;

    /* The next line's record, or null at the end of the batch (the line
     * table is then closed). */
    struct submit *next() {
        while (more && entries < size) {
            bool tooLong = false;
            int readErr = 0;
            if (!readPackLine(fp, line, &tooLong, &readErr)) {
                if (readErr != 0) {
                    run.stopLine = lineNo + 1;
                    run.readErr = readErr;
                }
                more = false;
                break;
            }
            lineNo++;
            char *err = nullptr;
            LineRecord *l = nullptr;
            if (tooLong) {
                char msg[128];
                snprintf(msg, sizeof msg, "This line is too long. The maximum line length is %s characters",
                         "65536");
                err = strdup(msg);
            } else {
                /* A job before this line may have failed in the base
                 * library, its reason still in tqerrno: the probe for an
                 * unmatched quote leaves it as it was. */
                int keptTqerrno = tqerrno;
                tqerrno = 0;
                int argc = 0;
                char **argv = nullptr;
                if (parseLine(line.data(), &argc, &argv, 0) < 0) {
                    err = strdup("Parse line failed");
                } else if (tqerrno == TQE_CONF_SYNTAX) {
                    const char *sq = strchr(line.data(), '\'');
                    const char *dq = strchr(line.data(), '"');
                    err = strdup(sq && (!dq || sq < dq) ? "Unmatched single quotation mark (')"
                                                        : "Unmatched double quotation mark (\")");
                } else if (argc > 1) {
                    l = new (std::nothrow) LineRecord;
                    if (l) {
                        memset(&l->rec, 0, sizeof l->rec);
                        l->argc = argc;
                        l->argv = argv;
                        argv = nullptr;
                    }
                    if (!l || fillReq(l->argc, l->argv, 1, &l->rec) < 0) {
                        if (l) {
                            freeWords(l->argc, l->argv);
                            delete l;
                        }
                        l = nullptr;
                        err = lineErrorText();
                    } else if (!keepRecordTexts(&l->rec)) {
                        freeLineRecord(l);
                        l = nullptr;
                        err = strdup("Memory allocation failed");
                    }
                }
                freeWords(argc, argv);
                tqerrno = keptTqerrno;
            }
            packErrBuf[0] = '\0';
            optind = 1;
            if (err == nullptr && l == nullptr) continue;
            req2line[entries] = lineNo;
            err4Reqs[entries] = err;
            entries++;
            if (l) return &l->rec;
            if (!skipErrorLine) more = false;
        }
        req2line[entries] = 0;
        return nullptr;
    }
    static struct submit *nextOf(void *arg) { return static_cast<BatchReader *>(arg)->next(); }
    static void done(void *, struct submit *rec) { freeLineRecord(reinterpret_cast<LineRecord *>(rec)); }
    /* The line texts of the batch, once it has been answered. */
    void freeErrors() {
        for (int i = 0; i < entries; i++) {
            free(err4Reqs[i]);
            err4Reqs[i] = nullptr;
        }
    }
};

/* Sends one batch.  False when the request failed as a whole; *lines is
 * false when the batch had no line. */
bool submitBatch(BatchReader &reader, bool *lines, int *batchSubmitted, int *batchFailed) {
    int submitted = 0, failed = 0;
    struct packFeed feed = {BatchReader::nextOf, BatchReader::done, &reader};
    if (jsendSubmitPack == tvq_submitPack) {
        timed("tvq_submitPack", [&] { return tvq_submitPackFed(&feed, nullptr, &submitted, &failed); });
    } else {
        /* Another entry takes the batch as a whole. */
        std::vector<struct submit *> recs;
        while (struct submit *r = reader.next())
            recs.push_back(r);
        recs.push_back(nullptr);
        struct packSubmit pack = {(int)recs.size() - 1, recs.data()};
        if (reader.entries > 0)
            timed("tvq_submitPack", [&] { return jsendSubmitPack(&pack, nullptr, &submitted, &failed); });
        for (struct submit *r : recs)
            if (r) BatchReader::done(nullptr, r);
    }
    *lines = reader.entries > 0;
    reader.freeErrors();
    if (!*lines) return true;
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
    /* Opened as the real user (a set-user-ID jsend must not read what the
     * user may not), without waiting for the writer of a FIFO. */
    int notRegular = 0;
    FILE *fp = tqOpenText(path, TQ_TEXT_AS_REAL_USER, &notRegular);
    if (notRegular) {
        tqPrintNotRegular(path, kNotSubmitted);
        return JS_SUB_FAILED;
    }
    if (!fp) {
        fprintf(stderr, "%s <%s>. %s.\n", kCannotRead, path, kNotSubmitted);
        return JS_SUB_FAILED;
    }
    std::unique_ptr<FILE, int (*)(FILE *)> holder(fp, fclose);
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
        tqerrno = TQE_NO_MEM;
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
    int lineNo = 0;
    bool more = true;
    bool ok = true;
    while (more) {
        BatchReader reader{fp, line, n, lineNo, more, run};
        bool lines = false;
        int batchSubmitted = 0, batchFailed = 0;
        if (!submitBatch(reader, &lines, &batchSubmitted, &batchFailed)) {
            ok = false;
            break;
        }
        if (!lines) break;
        run.submitted += batchSubmitted > 0 ? batchSubmitted : 0;
        run.errors += batchFailed > 0 ? batchFailed : 0;
        if (batchFailed > 0 && !skipErrorLine) more = false;
    }
    tvq_catch("TVQ_BAD_JSENDARGS", mySubUsage_);
    packErrBuf = nullptr;
    req2line = nullptr;
    err4Reqs = nullptr;
    packMode = 0;
    /* The lines before a read error went their way; those from it on were
     * never read, which must not pass for the end of the file. */
    if (run.stopLine > 0)
        fprintf(stderr, "%s <%s>: %s. Line %d and the lines after it are not %s.\n", kCannotRead, path,
                strerror(run.readErr), run.stopLine, checkOnly() ? "checked" : "submitted");
    if (!ok) return JS_SUB_FAILED;

    FILE *out = jobLineStream();
    int wrote =
        fprintf(out,
                checkOnly() ? "%d lines parsed, %d valid resource requirement jobs, %d errors found.\n"
                            : "%d lines parsed, %d jobs submitted, %d errors found.\n",
                run.submitted + run.errors, run.submitted, run.errors);
    int writeErr = wrote < 0 ? errno : 0;
    char submitted[64];
    snprintf(submitted, sizeof submitted, "%d jobs are submitted all the same.", run.submitted);
    if (!jobLinesWritten(submitted, writeErr) || run.stopLine > 0) return JS_SUB_FAILED;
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
        return jobLinesWritten(submitted, 0) ? JS_SUB_OK : JS_SUB_FAILED;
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
