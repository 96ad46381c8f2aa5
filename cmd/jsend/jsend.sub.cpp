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
#include "batch/tvq.proto/tvq.callmaster.h"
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
/* A job whose request reached the master but whose reply did not reach us
 * is neither submitted nor refused as far as we know: the user is told to
 * look before sending it again. */
const char kJobMayBeThere[] = "The job was sent, but its reply was lost or unreadable: it may have been "
                              "submitted. Check with jlist before submitting it again";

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
    freeFilledReq(&l->rec);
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

/* The lines of a pack file, read through a buffer of its own rather than
 * as C strings: a NUL byte would end such a string early, and the rest of
 * its line would go without a word (a command nobody wrote, or a file of
 * zeros taken for an empty one).  The rest of a line too long to keep is
 * passed over only when the next line is asked for, so that a run that
 * stops at that line reads no further. */
class PackLines {
  public:
    explicit PackLines(FILE *fp) : fp(fp) {}
    enum Got { kLine, kEnd, kFailed };
    /* The next line into buf (JS_PACK_LINE_BUF bytes) without its line
     * end; *tooLong when it did not fit, *nul when what was kept of it
     * holds a NUL byte.  kFailed when reading failed, *readErr then the
     * reason (an errno value): the line being read is not taken, whole or
     * in part. */
    Got next(std::vector<char> &buf, bool *tooLong, bool *nul, int *readErr) {
        *tooLong = *nul = false;
        if (skipping) {
            for (;;) {
                if (pos == len && !fill(readErr)) return *readErr != 0 ? kFailed : kEnd;
                const char *nl = static_cast<const char *>(memchr(chunk.data() + pos, '\n', len - pos));
                if (nl != nullptr) {
                    pos = (size_t)(nl - chunk.data()) + 1;
                    break;
                }
                pos = len;
            }
            skipping = false;
        }
        size_t kept = 0;
        bool any = false;
        for (;;) {
            if (pos == len && !fill(readErr)) {
                if (*readErr != 0) return kFailed;
                if (!any) return kEnd;
                break;
            }
            any = true;
            const char *at = chunk.data() + pos;
            size_t avail = len - pos;
            const char *nl = static_cast<const char *>(memchr(at, '\n', avail));
            size_t take = nl != nullptr ? (size_t)(nl - at) : avail;
            size_t room = JS_PACK_LINE_MAX - kept;
            size_t copy = take < room ? take : room;
            memcpy(buf.data() + kept, at, copy);
            if (memchr(at, '\0', copy) != nullptr) *nul = true;
            kept += copy;
            pos += take + (nl != nullptr ? 1 : 0);
            if (take > room) {
                *tooLong = true;
                skipping = nl == nullptr;
                break;
            }
            if (nl != nullptr) break;
        }
        buf[kept] = '\0';
        return kLine;
    }

  private:
    /* False at the end of the file, and when reading failed (*readErr set). */
    bool fill(int *readErr) {
        pos = len = 0;
        errno = 0;
        len = fread(chunk.data(), 1, chunk.size(), fp);
        if (len > 0) return true;
        if (ferror(fp)) *readErr = errno != 0 ? errno : EIO;
        return false;
    }
    FILE *fp;
    std::vector<char> chunk = std::vector<char>(65536);
    size_t pos = 0, len = 0;
    bool skipping = false;
};

struct PackRun {
    int submitted = 0;
    int errors = 0;
    int stopLine = 0; /* the line a read error stopped in, 0 when none */
    int readErr = 0;  /* its reason */
};

/* The line table of a batch: for each entry its line number (closed by
 * 0) and, for a line refused here, its text.  It grows with the lines
 * read rather than being made for the largest batch the site allows, so
 * that a pack size near the largest int costs what the file holds. */
struct LineTable {
    std::vector<int> lines{0};
    std::vector<char *> errs{nullptr};
    /* False when storage ran out (the entry is not added; err is freed). */
    bool add(int lineNo, char *err) {
        try {
            if (lines.size() == lines.capacity()) lines.reserve(2 * lines.size());
            if (errs.size() == errs.capacity()) errs.reserve(2 * errs.size());
        } catch (const std::bad_alloc &) {
            free(err);
            return false;
        }
        lines.back() = lineNo;
        errs.back() = err;
        lines.push_back(0);
        errs.push_back(nullptr);
        publish();
        return true;
    }
    /* The tables as the library reads them. */
    void publish() {
        req2line = lines.data();
        err4Reqs = errs.data();
    }
    /* The texts, once the batch has been answered. */
    void clear() {
        for (char *e : errs)
            free(e);
        lines.assign(1, 0);
        errs.assign(1, nullptr);
        publish();
    }
    ~LineTable() {
        for (char *e : errs)
            free(e);
    }
};

/* A line the parser takes for a job, or the text that refuses it. */
char *parsePackLine(const char *text, LineRecord **rec) {
    char *err = nullptr;
    LineRecord *l = nullptr;
    /* A job before this line may have failed in the base library, its
     * reason still in tqerrno: the probe for an unmatched quote leaves it
     * as it was. */
    int keptTqerrno = tqerrno;
    tqerrno = 0;
    int argc = 0;
    char **argv = nullptr;
    if (parseLine(const_cast<char *>(text), &argc, &argv, 0) < 0) {
        err = strdup("Parse line failed");
    } else if (tqerrno == TQE_CONF_SYNTAX) {
        const char *sq = strchr(text, '\'');
        const char *dq = strchr(text, '"');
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
                freeFilledReq(&l->rec);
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
    *rec = l;
    return err;
}

/* The lines of one batch, read as the library asks for the next record:
 * a record lives from its line's parsing until the library hands it back,
 * which for most records is as soon as it is encoded.  A line refused
 * here goes into the line table with its text. */
struct BatchReader {
    PackLines &file;
    std::vector<char> &line;
    LineTable &table;
    int size;     /* entries a batch holds */
    int &lineNo;  /* lines read so far */
    bool &more;   /* false once the file, or the run, has no more lines */
    PackRun &run; /* where a read error is noted */
    int entries = 0;

    /* The next line's record, or null at the end of the batch. */
    struct submit *next() {
        while (more && entries < size) {
            bool tooLong = false, nul = false;
            int readErr = 0;
            PackLines::Got got = file.next(line, &tooLong, &nul, &readErr);
            if (got != PackLines::kLine) {
                if (got == PackLines::kFailed) stopAt(lineNo + 1, readErr);
                more = false;
                break;
            }
            lineNo++;
            char *err = nullptr;
            LineRecord *l = nullptr;
            if (nul) {
                /* what the line holds after the byte would be lost */
                err = strdup("This line holds a NUL byte");
            } else if (tooLong) {
                char msg[128];
                snprintf(msg, sizeof msg, "This line is too long. The maximum line length is %s characters",
                         "65536");
                err = strdup(msg);
            } else {
                err = parsePackLine(line.data(), &l);
            }
            packErrBuf[0] = '\0';
            optind = 1;
            if (err == nullptr && l == nullptr) continue;
            if (!table.add(lineNo, err)) {
                /* this line and the ones after it are left unread */
                freeLineRecord(l);
                stopAt(lineNo, ENOMEM);
                more = false;
                break;
            }
            entries++;
            if (l) return &l->rec;
            if (!skipErrorLine) more = false;
        }
        return nullptr;
    }
    void stopAt(int line, int err) {
        run.stopLine = line;
        run.readErr = err;
    }
    static struct submit *nextOf(void *arg) { return static_cast<BatchReader *>(arg)->next(); }
    static void done(void *, struct submit *rec) { freeLineRecord(reinterpret_cast<LineRecord *>(rec)); }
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
    /* The first and last line of the batch whose job went out. */
    int firstSent = 0, lastSent = 0;
    for (int i = 0; i < reader.entries; i++)
        if (err4Reqs[i] == nullptr) {
            if (firstSent == 0) firstSent = req2line[i];
            lastSent = req2line[i];
        }
    reader.table.clear();
    if (!*lines) return true;
    if (submitted < 0 && failed < 0) {
        prtErrMsg(nullptr, nullptr);
        if (tvqReplyLost_ && !checkOnly() && firstSent > 0) {
            if (firstSent == lastSent)
                fprintf(stderr,
                        ". The job of line %d was sent, but its reply was lost or unreadable: it may "
                        "have been submitted. Check with jlist before submitting it again.\n",
                        firstSent);
            else
                fprintf(stderr,
                        ". The jobs of lines %d to %d were sent, but their reply was lost or "
                        "unreadable: they may have been submitted. Check with jlist before "
                        "submitting them again.\n",
                        firstSent, lastSent);
        } else {
            fprintf(stderr, ". %s.\n", checkOnly() ? kCannotSubmit : kNotSubmitted);
        }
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
    std::vector<char> errBuf;
    std::unique_ptr<LineTable> table;
    std::unique_ptr<PackLines> lines;
    try {
        line.resize(JS_PACK_LINE_BUF);
        errBuf.resize(JS_PACK_ERRBUF_LEN);
        table = std::make_unique<LineTable>();
        lines = std::make_unique<PackLines>(fp);
    } catch (const std::bad_alloc &) {
        packMode = 0;
        tqerrno = TQE_NO_MEM;
        fprintf(stderr, "%s. %s.\n", tq_sysmsg(), kNotSubmitted);
        return JS_SUB_FAILED;
    }
    packErrBuf = errBuf.data();
    packErrBuf[0] = '\0';
    table->publish();

    /* A usage error in a line fails that line only: its message stays in
     * the error buffer and the line is reported with the batch. */
    tvq_catch("TVQ_BAD_JSENDARGS", packLineUsage);

    PackRun run;
    int lineNo = 0;
    bool more = true;
    bool ok = true;
    while (more) {
        BatchReader reader{*lines, line, *table, n, lineNo, more, run};
        bool any = false;
        int batchSubmitted = 0, batchFailed = 0;
        if (!submitBatch(reader, &any, &batchSubmitted, &batchFailed)) {
            ok = false;
            break;
        }
        if (!any) break;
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
    /* what the filler gave the record goes with it, whatever the road */
    std::unique_ptr<struct submit, void (*)(struct submit *)> owned(&req, freeFilledReq);
    if (fillReq(argc, argv, 1, &req) < 0) {
        fprintf(stderr, ". %s.\n", kNotSubmitted);
        return JS_SUB_FAILED;
    }
    if (getenv("TVQ_REMOTEJID")) setenv("TVQ_REMOTEJID", "", 1);

    if (packFileName) return packRoad(&req);

    /* The adapted requirement stands in for the filled one during the
     * submission only. */
    std::unique_ptr<char, void (*)(void *)> tsReq(nullptr, free);
    struct TsSwap {
        struct submit &req;
        char *filled;
        ~TsSwap() { req.resReq = filled; }
    } tsSwap{req, req.resReq};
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
        fprintf(stderr, ". %s.\n", tvqReplyLost_ ? kJobMayBeThere : kNotSubmitted);
    }
    return rc;
}
