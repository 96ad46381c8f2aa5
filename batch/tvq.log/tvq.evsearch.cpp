/* The per-job event search (see tvq.evsearch.h). */
#include "batch/tvq.log/tvq.evsearch.h"
#include "batch/tvq.log/tvq.evscramble.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evfiles.int.h"
#include "batch/tvq.log/tvq.psqstream.h"
#include "batch/tvq.proto/tvq.error.h"

int sizeOfJobId = 100;
int maxOpenFiles = 0;
unsigned (*tvqEventSearchSleep)(unsigned seconds) = sleep;

namespace {

constexpr int kGrowBy = 100;
constexpr int kOpenAttempts = 3;
constexpr unsigned kOpenPause = 2;

/* Change time of the event file last opened by the walk; known when the
 * seconds are not -1.  Kept to the nanosecond, so that a switch within the
 * second of the last open is noticed too. */
struct timespec lastCtime = {-1, 0};

bool known(const struct timespec &t) {
    return t.tv_sec != -1;
}

bool same(const struct timespec &a, const struct timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

int32_t low32(int64_t id) {
    return (int32_t)(uint32_t)(uint64_t)id;
}

void addForwarded(struct forwardedJobIds *f, int64_t id) {
    if (f->numJobIds >= f->room || f->jobIds == nullptr) {
        int room = f->jobIds == nullptr || f->room <= 0 ? sizeOfJobId : f->room + kGrowBy;
        if (room <= f->numJobIds) room = f->numJobIds + kGrowBy;
        void *grown = realloc(f->jobIds, (size_t)room * sizeof *f->jobIds);
        if (grown == nullptr) {
            fprintf(stderr, "%s: %s() failed.\n", "checkJobEventAndJobId", "malloc");
            exit(-1);
        }
        f->jobIds = static_cast<int64_t *>(grown);
        f->room = room;
    }
    f->jobIds[f->numJobIds++] = id;
}

/* Where the bodies of the types this search returns keep their job ID;
 * a job message names its sender first, then the job. */
tvqlog::JobIdField searchField(int type) {
    using namespace tvqlog;
    static const int first[] = {2,  3,  10, 12, 13, 14, 16, 17, 18, 22, 23, 24, 25, 28, 29,
                                30, 32, 34, 35, 37, 38, 42, 46, 47, 48, 50, 60, 61, 62, 63,
                                64, 65, 68, 69, 73, 74, 75, 78, 79, 80, 81, 82, 83};
    static const int second[] = {4, 5, 26, 27, 72};
    static const int quotedFirst[] = {44};
    static const int withIndex[] = {84};
    return jobIdFieldOf(type, first, second, quotedFirst, withIndex);
}

const char *localCluster() {
    const char *name = tq_getclustername();
    return name != nullptr ? name : "";
}

/* A JOB_NEW of a job that came from the cluster a wanted job is followed
 * in: the job goes on under its local ID. */
void followArrival(const struct jobNewLog &n, int numJobs, const int64_t *jobIds, char **cur,
                   struct forwardedJobIds *fwd, char **init) {
    for (int k = 0; k < numJobs; k++) {
        if (cur[k] != nullptr && init != nullptr && init[k] != nullptr) strcpy(cur[k], init[k]);
        if (n.srcCluster == nullptr || n.srcCluster[0] == '\0' || cur[k] == nullptr || cur[k][0] == '\0')
            continue;
        bool sameId = (int64_t)low32(jobIds[k]) == n.srcJobId || (n.srcJobId == -1 && jobIds[k] == -1);
        if (!sameId || strcmp(cur[k], n.srcCluster) != 0 || strcmp(cur[k], localCluster()) == 0) continue;
        if (fwd != nullptr) addForwarded(&fwd[k], ((int64_t)n.idx << 32) | (int64_t)(uint32_t)n.jobId);
        cur[k][0] = '\0';
    }
}

/* A quoted header field of at most max characters. */
bool quoted(const char **p, std::string *out, size_t max) {
    return tvqlog::headerString(p, out) && out->size() <= max;
}

struct logRec *failRead(int err) {
    tvqerrno = err;
    return nullptr;
}

/* The search over lines from next(), which returns null at the end. */
template <typename Next>
struct logRec *nextJobRec(struct logRec **slot, int *lineNum, int numJobs, const int64_t *jobIds, char **cur,
                          struct forwardedJobIds *fwd, char **init, Next next) {
    static const char fn[] = "tvqGetNextJobRecFromFile";
    if (*slot != nullptr) freeLogRec(*slot);
    free(*slot);
    *slot = static_cast<struct logRec *>(calloc(1, sizeof **slot));
    struct logRec *rec = *slot;
    if (rec == nullptr) return failRead(TVQE_NO_MEM);
    for (;;) {
        if (lineNum != nullptr) (*lineNum)++;
        char *line = next();
        if (line == nullptr) return failRead(tqerrno == TQE_MALLOC ? TVQE_NO_MEM : TVQE_EOF);
        if (line[0] == '#') continue;
        if (line[0] == '_') {
            /* A scrambled line: unscrambled in place, it stands at its body.
             * One that does not unscramble is passed over.  The daemons'
             * own records that name a job (unreported status, the
             * asynchronous status and start replies) are written only in
             * this form, so the job test alone decides, not the job kind. */
            char *body = line;
            rec->type = 0;
            if (decryptLine(&body, rec) != 1 || rec->type <= 0) continue;
            if (!checkJobEventAndJobId(body, rec->type, numJobs, jobIds, cur, fwd, init)) continue;
            if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: log.type=%x", fn, rec->type);
            readEventRecord(body, rec);
            return tvqerrno == 0 ? rec : nullptr;
        }
        tvqlog::setDetail("");
        tvqlog::lineStart = line;
        tvqlog::lineLength = strlen(line);
        const char *p = line;
        std::string name, ver;
        if (!quoted(&p, &name, EVENT_TYPE_MAXLEN)) return failRead(TVQE_EVENT_FORMAT);
        tvqlog::setDetail(name.c_str());
        int kind = 0;
        int type = getEventTypeAndKind(name.c_str(), &kind);
        if (type < 0 || !kind) continue;
        if (!quoted(&p, &ver, EVENT_VERSION_MAXLEN)) return failRead(TVQE_EVENT_FORMAT);
        memcpy(rec->version, ver.c_str(), ver.size() + 1);
        version = (float)strtod(rec->version, nullptr);
        if (!(version > 0.0f)) return failRead(TVQE_EVENT_FORMAT);
        int when = 0, used = 0;
        if (sscanf(p, "%d%n", &when, &used) != 1) return failRead(TVQE_EVENT_FORMAT);
        rec->eventTime = when;
        tvqlog::appendDetail(" %d", when);
        p += used;
        if (*p != '\0') p++;
        if (!checkJobEventAndJobId(p, type, numJobs, jobIds, cur, fwd, init)) continue;
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: log.type=%x", fn, type);
        rec->type = type;
        readEventRecord(p, rec);
        return tvqerrno == 0 ? rec : nullptr;
    }
}

struct logRec *fileRecord = nullptr;
struct logRec *streamRecord = nullptr;

/* True when the file's change time is known and differs from the last. */
bool changedSinceLast(const std::string &path) {
    struct stat st;
    return known(lastCtime) && stat(path.c_str(), &st) == 0 && !same(st.st_ctim, lastCtime);
}

/* The file the walk reads after numbered file n. */
int nextFile(int n, const std::string &dir, int numJobs, const int64_t *jobIds,
             struct jobIdIndexHandle *index) {
    if (n > 1) {
        if (index != nullptr && index->indexFp != nullptr) {
            int r = getNextFileNumFromIndexS(index, numJobs, jobIds, nullptr);
            /* A number that does not go towards the newer files is an index
             * gone bad: walk the files one by one instead. */
            if (r >= 0 && r < n) return r;
        }
        /* A switch meanwhile moved every numbered file one up. */
        if (maxOpenFiles != -1 && changedSinceLast(tvqlog::eventFilePath(dir, n))) n++;
        return n - 1;
    }
    if (maxOpenFiles > 0) {
        if (changedSinceLast(tvqlog::eventFilePath(dir, 1))) {
            /* The current file just read was moved aside by a switch. */
            maxOpenFiles = -1;
            return 1;
        }
        struct stat st;
        bool switching = false;
        while (stat((dir + "/tvq.events.0").c_str(), &st) == 0) {
            switching = true;
            tvqEventSearchSleep(1);
        }
        if (switching) {
            maxOpenFiles = -1;
            return 1;
        }
    }
    maxOpenFiles = -1;
    return 0;
}

} // namespace

void tvqlog::forgetLastSearchedFile() {
    lastCtime = timespec{-1, 0};
}

int checkJobEventAndJobId(const char *body, int type, int numJobs, const int64_t *jobIds, char **cur,
                          struct forwardedJobIds *fwd, char **init) {
    if (body == nullptr) return 1;
    int id = 0;
    struct jobNewLog n;
    memset(&n, 0, sizeof n);
    if (type == EVENT_JOB_NEW) {
        /* The detail of a bad line is the full reader's to give. */
        std::string detail = tvqEventErrMsg;
        int rc = readJobNew(body, &n);
        tvqlog::setDetail(detail.c_str());
        id = n.jobId;
        if (rc != 0) {
            free_jobNewLog(&n);
            return 1;
        }
    } else {
        int found = tvqlog::scanJobId(body, searchField(type), &id);
        if (found <= 0) return found < 0 ? 1 : 0;
    }
    if (numJobs <= 0 || jobIds == nullptr) {
        free_jobNewLog(&n);
        return 1;
    }
    if (type == EVENT_JOB_NEW && cur != nullptr) followArrival(n, numJobs, jobIds, cur, fwd, init);
    free_jobNewLog(&n);
    bool old = !versionAbove(3.0);
    for (int k = 0; k < numJobs; k++) {
        if (!old && cur != nullptr) {
            /* A job followed here goes by its local IDs, whatever its
             * current cluster name says by now. */
            if (fwd != nullptr && fwd[k].numJobIds > 0) {
                for (int i = 0; i < fwd[k].numJobIds; i++)
                    if (low32(fwd[k].jobIds[i]) == id) return 1;
                continue;
            }
            if (cur[k] == nullptr || (cur[k][0] != '\0' && strcmp(cur[k], localCluster()) != 0)) continue;
        }
        if (low32(jobIds[k]) == id) return 1;
    }
    return 0;
}

struct logRec *tvqGetNextJobRecFromFile(FILE *fp, int *lineNum, int numJobs, const int64_t *jobIds,
                                        char **cur, struct forwardedJobIds *fwd, char **init) {
    if (fp == nullptr) return failRead(TVQE_BAD_ARG);
    return nextJobRec(&fileRecord, lineNum, numJobs, jobIds, cur, fwd, init,
                      [fp] { return getNextLine_(fp, 0); });
}

struct logRec *tvqGetNextJobRecFromPSQ(int ch, int *lineNum, int numJobs, const int64_t *jobIds, char **cur,
                                       struct forwardedJobIds *fwd, char **init) {
    return nextJobRec(&streamRecord, lineNum, numJobs, jobIds, cur, fwd, init,
                      [ch] { return getNextLinePSQ(ch); });
}

namespace {

struct logRec *nextJobEventSteps(struct eLogHandle *h, int *lineNum, int numJobs, const int64_t *jobIds,
                                 struct jobIdIndexHandle *index, char **cur, struct forwardedJobIds *fwd,
                                 char **init) {
    static const char fn[] = "tvqGetNextJobEvent";
    if (h != nullptr && !known(lastCtime) && h->fp != nullptr) {
        struct stat st;
        if (fstat(fileno(h->fp), &st) == 0) lastCtime = st.st_ctim;
    }
    for (;;) {
        if (vistrelFd != -1)
            return tvqGetNextJobRecFromPSQ(vistrelFd, lineNum, numJobs, jobIds, cur, fwd, init);
        struct logRec *rec = nullptr;
        if (h != nullptr && h->fp != nullptr)
            rec = tvqGetNextJobRecFromFile(h->fp, lineNum, numJobs, jobIds, cur, fwd, init);
        else
            tvqerrno = TVQE_EOF;
        if (rec != nullptr) return rec;
        if (tvqerrno != TVQE_EOF || h == nullptr || h->curFileNum <= 0 || h->curFileNum <= h->lastFileNum)
            return nullptr;

        tvq_closeelog(h);
        std::string dir = tvqlog::eventFileDir(h->filePath);
        int next = nextFile(h->curFileNum, dir, numJobs, jobIds, index);
        h->curFileNum = next;
        if (next == 0) h->lastFileNum = -1;
        std::string path = tvqlog::eventFilePath(dir, next);
        snprintf(h->filePath, sizeof h->filePath, "%s", path.c_str());
        if (lineNum != nullptr) *lineNum = 0;
        FILE *fp = nullptr;
        for (int attempt = 1; attempt <= kOpenAttempts; attempt++) {
            if ((fp = fopen(path.c_str(), "r")) != nullptr) break;
            if (attempt < kOpenAttempts) tvqEventSearchSleep(kOpenPause);
        }
        if (fp == nullptr) {
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", path.c_str());
            tvqerrno = TVQE_SYS_CALL;
            return nullptr;
        }
        struct stat st;
        lastCtime = fstat(fileno(fp), &st) == 0 ? st.st_ctim : timespec{-1, 0};
        if (next == 0)
            tvqlog::seekToOffset(fp, path.c_str(), lineNum, LOG_INFO, fn,
                                 "%s: fscanf(%s) warning: old event file format");
        h->fp = fp;
    }
}

} // namespace

/* A line that cannot be held for want of memory gives no record. */
struct logRec *tvqGetNextJobEvent(struct eLogHandle *h, int *lineNum, int numJobs, const int64_t *jobIds,
                                  struct jobIdIndexHandle *index, char **cur, struct forwardedJobIds *fwd,
                                  char **init) {
    return tq_onNoMemory(
        [&] { return nextJobEventSteps(h, lineNum, numJobs, jobIds, index, cur, fwd, init); },
        [&]() -> struct logRec * {
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        });
}
