/* The event file set and its job-ID index (see tvq.evfiles.h). */
#include "batch/tvq.log/tvq.evfiles.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evfiles.int.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/times.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.jobid.h"

namespace {

// Base name used both to build paths and to find the directory part again, so eventFilePath and
// eventFileDir must keep sharing it.
constexpr const char *kCurrentFile = "tvq.events";
// Goes into the header of an index built afresh; an index that is only extended keeps the version
// it was written with.
constexpr const char *kNewIndexVersion = "10.108";
// The index reader has ten conversions written out in its format, so this number cannot change
// without that call.
constexpr int kIdsPerLine = 10;

/* The header time of a numbered file: '#' and a number. */
bool headerTime(FILE *fp, long *t) {
    char c = 0;
    // %c skips no blanks, so the '#' must be the very first character of the file.
    return fscanf(fp, "%c%ld", &c, t) == 2 && c == '#';
}

/* Process time of the steps of the record reader, in clock ticks. */
struct StepTime {
    clock_t user = 0, sys = 0;
};

// The slot order ties the timed() calls of the record reader to the formats in reportTimes(); both
// must change together.
StepTime stepTimes[4]; /* readEvent, freeLogRec, calloc logRec, getNextLine_ */
// Negative means not asked yet; the first record read fills it. While it is not positive, timed()
// measures nothing.
long ticksPerSecond = -1;

/* Runs f, adding its process time to t while timing is on. */
template <typename F> auto timed(StepTime &t, F &&f) {
    // f runs exactly once on either path, timed or not.
    if (timinglevel < 1 || ticksPerSecond <= 0) return f();
    struct tms a, b;
    times(&a);
    // The result is held so that the clock can be read after f; f therefore has to return a value,
    // which is why the release step returns a 0 nobody uses.
    auto r = f();
    times(&b);
    t.user += b.tms_utime - a.tms_utime;
    t.sys += b.tms_stime - a.tms_stime;
    return r;
}

void reportTimes() {
    static const char fn[] = "tvq_geteventrec_decrypt()";
    const char *fmts[4] = {"%s: readEvent time u %4.2f s %4.2f", "%s: freeLogRec time u %4.2f s %4.2f",
                           "%s: calloc logRec time u %4.2f s %4.2f", "%s: getNextLine_ time u %4.2f s %4.2f"};
    // Ticks become seconds here: 250 ticks at 100 a second print as 2.50. The fallback keeps the
    // division defined when the rate is unknown.
    double hz = ticksPerSecond > 0 ? (double)ticksPerSecond : 1.0;
    for (int i = 0; i < 4; i++) {
        tq_syslog(LOG_INFO, fmts[i], fn, (double)stepTimes[i].user / hz, (double)stepTimes[i].sys / hz);
        // Zeroed after printing, so the next report covers only what was read since.
        stepTimes[i] = StepTime{};
    }
}

// One record serves all calls of the reader: what a caller gets back is emptied and refilled by
// the next read, so anything to be kept must be copied first.
struct logRec *readerRecord = nullptr;

} // namespace

namespace tvqlog {

// Number 0 is the current file, without a suffix; directory "/d" and 2 give "/d/tvq.events.2".
std::string eventFilePath(const std::string &dir, int num) {
    std::string p = dir + "/" + kCurrentFile;
    return num > 0 ? p + "." + std::to_string(num) : p;
}

// Undoes eventFilePath: "/d/tvq.events.2" gives "/d". The last match is taken, so a directory with
// the same name higher up does not cut the path short; without a match the answer is ".".
std::string eventFileDir(const char *path) {
    std::string p = path;
    size_t at = p.rfind(std::string("/") + kCurrentFile);
    return at == std::string::npos ? std::string(".") : p.substr(0, at);
}

// Puts the stream at the place that the first line of the current file names as '#' and a byte
// offset. A first line of another form is logged and the file is read from its start. oldText is a
// printf format that must take two strings, fn and path.
void seekToOffset(FILE *fp, const char *path, int *lineNum, int level, const char *fn, const char *oldText) {
    char c = 0;
    long offset = 0;
    // The blank ending the format also consumes the newline, so on success the stream stands past
    // the header line.
    if (fscanf(fp, "%c%ld ", &c, &offset) == 2 && c == '#' && offset >= 0) {
        if (lineNum != nullptr) {
            *lineNum = 1;
            countLineNum(fp, offset, lineNum);
        }
    } else {
        tq_syslog(level, oldText, fn, path);
        offset = 0;
    }
    // Needed with or without the counting, which moves the stream only when there is a counter. A
    // failure is logged and not reported to the caller.
    if (fseek(fp, offset, SEEK_SET) != 0)
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "fseek", (int)offset);
}

} // namespace tvqlog

using tvqlog::eventFileDir;
using tvqlog::eventFilePath;

// Adds the newlines between the current position and offset to *counter, and leaves the stream
// moved forward. It does not set the counter, so the caller gives it a starting value.
void countLineNum(FILE *fp, long offset, int *counter) {
    if (fp == nullptr || offset <= 0 || counter == nullptr) return;
    long pos = ftell(fp);
    // A failed ftell gives -1 and the loop does not run; a stream already past offset counts
    // nothing.
    for (; pos >= 0 && pos < offset; pos++) {
        int c = getc(fp);
        if (c == EOF) return;
        if (c == '\n') (*counter)++;
    }
}

// Gives the next record of fp in the shared readerRecord, or null with the reason in tvqerrno. The
// order matters: the old contents are released before the record is zeroed, since zeroing first
// would lose the pointers to them.
struct logRec *tvq_geteventrec_decrypt(FILE *fp, int *lineNum) {
    static const char fn[] = "tvq_geteventrec_decrypt";
    if (ticksPerSecond < 0) ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (readerRecord != nullptr) {
        timed(stepTimes[1], [] {
            freeLogRec(readerRecord);
            return 0;
        });
    }
    bool made = timed(stepTimes[2], [] {
        // Allocated on the first call and then kept; the memset is for the later calls, whose
        // record still holds old values.
        if (readerRecord == nullptr)
            readerRecord = static_cast<struct logRec *>(calloc(1, sizeof *readerRecord));
        if (readerRecord != nullptr) memset(readerRecord, 0, sizeof *readerRecord);
        return readerRecord != nullptr;
    });
    if (!made) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    if (lineNum != nullptr) (*lineNum)++;
    if (fp == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    char *line;
    // Lines starting with '#', such as the header of an event file, are passed over and give no
    // record.
    do {
        line = timed(stepTimes[3], [fp] { return getNextLine_(fp, 0); });
    } while (line != nullptr && line[0] == '#');
    if (line == nullptr) {
        // A null line means either the end of the file or a line that found no memory; tqerrno
        // tells them apart, so that a shortage is not taken for a normal end.
        tvqerrno = tqerrno == TQE_MALLOC ? TVQE_NO_MEM : TVQE_EOF;
        if (timinglevel >= 1) reportTimes();
        return nullptr;
    }
    /* The same checks and debug lines as the plain file reader. */
    return timed(stepTimes[0], [line] { return tvqlog::parsePlainFileLine(fn, line, readerRecord); });
}

// Closes the file but leaves the handle allocated. The null fp makes a second call do nothing and
// tells nextRecordSteps that the current file is finished.
void tvq_closeelog(struct eLogHandle *handle) {
    if (handle == nullptr || handle->fp == nullptr) return;
    fclose(handle->fp);
    handle->fp = nullptr;
}

namespace {

// Chooses the run of files for the time window and opens the oldest. Higher numbers are older.
// With header times 300, 200 and 100 in files 1 to 3 and a window of 150 to 250, file 2 sets last
// to 1 and file 3 sets first to 3, so files 3, 2 and 1 are read.
struct eLogHandle *openSteps(struct eventDirWindow *window, int *lineNum) {
    static const char fn[] = "tvq_openelog";
    if (window == nullptr || window->dirPath[0] == '\0') {
        tq_syslog(LOG_ERR, "%s: event directory is NULL", fn);
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    // dirPath is a fixed array; the bound keeps the copy inside it even when no terminator is
    // there.
    std::string dir(window->dirPath, strnlen(window->dirPath, sizeof window->dirPath));
    int first = 0, last = -1;
    bool lastSet = false;
    for (int n = 1;; n++) {
        std::string path = eventFilePath(dir, n);
        struct stat st;
        // No file with this number: the one before it is the oldest there is. For n = 1 that is 0,
        // the current file.
        if (stat(path.c_str(), &st) != 0) {
            first = n - 1;
            break;
        }
        FILE *fp = fopen(path.c_str(), "r");
        if (fp == nullptr) {
            tvqerrno = TVQE_SYS_CALL;
            return nullptr;
        }
        long t = 0;
        bool good = headerTime(fp, &t);
        fclose(fp);
        // A numbered file without a header time ends the search like a missing one; the newer
        // files already passed stay in the run.
        if (!good) {
            tq_syslog(LOG_ERR, "%s: fscanf(%s) failed: old event file format", fn, path.c_str());
            first = n - 1;
            break;
        }
        // Taken at the first file whose time lies before the window's end; the file one newer
        // becomes the last to read. lastSet keeps older files from moving it.
        if (!lastSet && window->windowEnd > (time_t)t) {
            last = n - 1;
            lastSet = true;
        }
        if (window->windowStart >= (time_t)t) {
            first = n;
            break;
        }
    }
    // The window ends at or before the times of all files looked at, so only the oldest one found
    // is read.
    if (!lastSet) last = first;
    /* The path first: the handle is not to be lost when it cannot be built. */
    std::string path = eventFilePath(dir, first);
    struct eLogHandle *h = static_cast<struct eLogHandle *>(calloc(1, sizeof *h));
    if (h == nullptr) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    snprintf(h->filePath, sizeof h->filePath, "%s", path.c_str());
    h->curFileNum = first;
    // -1 says there is no newer file to go on to, which nextRecordSteps tests first.
    h->lastFileNum = last == first ? -1 : last;
    h->fp = fopen(path.c_str(), "r");
    if (h->fp == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", path.c_str());
        tvqerrno = TVQE_SYS_CALL;
        free(h);
        return nullptr;
    }
    // Zeroed before the seek, which may set it to the number of lines skipped.
    if (lineNum != nullptr) *lineNum = 0;
    tvqlog::forgetLastSearchedFile();
    // Only the current file has a byte offset in its first line. A numbered file has a time there,
    // which must not be used for seeking; it is read from the start.
    if (first == 0)
        tvqlog::seekToOffset(h->fp, path.c_str(), lineNum, LOG_WARNING, fn,
                             "%s: fscanf(%s) failed: event file is old format");
    return h;
}

} // namespace

/* A window whose files cannot be listed for want of memory is not opened. */
struct eLogHandle *tvq_openelog(struct eventDirWindow *window, int *lineNum) {
    return tq_onNoMemory([&] { return openSteps(window, lineNum); },
                         [&]() -> struct eLogHandle * {
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

namespace {

// Reads from the open file and, when that gives no record, moves to the next newer one: curFileNum
// counts down until it reaches lastFileNum. From 3 with a last of 1, files 3, 2 and 1 are read,
// and then the error of the last read is returned.
struct logRec *nextRecordSteps(struct eLogHandle *h, int *lineNum) {
    static const char fn[] = "tvq_getelogrec";
    if (h == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return nullptr;
    }
    // Stands when the file was closed by an earlier call, so asking again after the end still
    // answers end of file.
    int err = TVQE_EOF;
    if (h->fp != nullptr) {
        struct logRec *rec = tvq_geteventrec_decrypt(h->fp, lineNum);
        if (rec != nullptr) return rec;
        err = tvqerrno;
        if (err == TVQE_EOF) tvq_closeelog(h);
    }
    // In the last file a bad line is returned as an error with the file left open, so a further
    // call carries on with the line after it.
    if (h->lastFileNum < 0 || h->curFileNum <= h->lastFileNum) {
        tvqerrno = err;
        return nullptr;
    }
    /* A bad line ends the reading of a file that has a newer one. */
    tvq_closeelog(h);
    // Must come before filePath is overwritten; the handle keeps the directory nowhere else.
    std::string dir = eventFileDir(h->filePath);
    // File 1 is followed by the current file, and the -1 ends the run there.
    if (h->curFileNum == 1) {
        h->curFileNum = 0;
        h->lastFileNum = -1;
    } else {
        h->curFileNum--;
    }
    std::string path = eventFilePath(dir, h->curFileNum);
    snprintf(h->filePath, sizeof h->filePath, "%s", path.c_str());
    FILE *fp = fopen(path.c_str(), "r");
    // h->fp is still null but curFileNum has moved, so a further call does not try this file
    // again.
    if (fp == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fopen", path.c_str());
        tvqerrno = TVQE_SYS_CALL;
        return nullptr;
    }
    if (h->curFileNum == 0)
        tvqlog::seekToOffset(fp, path.c_str(), lineNum, LOG_ERR, fn,
                             "%s: fscanf(%s) failed: event file is old format");
    h->fp = fp;
    return tvq_geteventrec_decrypt(fp, lineNum);
}

} // namespace

/* A line that cannot be held for want of memory gives no record. */
struct logRec *tvq_getelogrec(struct eLogHandle *h, int *lineNum) {
    return tq_onNoMemory([&] { return nextRecordSteps(h, lineNum); },
                         [&]() -> struct logRec * {
                             tvqerrno = TVQE_NO_MEM;
                             return nullptr;
                         });
}

/* ---- The job-ID index ---- */

namespace tvqlog {

// Returns 1 with *id set, 0 for a type that has no job ID, or -1 when the text does not fit; *id
// is untouched unless 1 is returned.
int scanJobId(const char *body, JobIdField field, int *id) {
    int a = 0, b = 0;
    switch (field) {
    case JobIdField::none: return 0;
    case JobIdField::first:
        if (sscanf(body, "%d", &a) != 1) return -1;
        break;
    case JobIdField::second:
        // The ID is the second number; the first is read into b just to get past it.
        if (sscanf(body, "%d %d", &b, &a) != 2) return -1;
        break;
    case JobIdField::quoted:
        // The ID opens a quoted string: from "123[4]" in quotes the scan takes 123 and stops at
        // the bracket.
        if (sscanf(body, " \"%d", &a) != 1) return -1;
        break;
    case JobIdField::firstOfTwo:
        // Both numbers must be there, though only the first is used.
        if (sscanf(body, "%d %d", &a, &b) != 2) return -1;
        break;
    }
    *id = a;
    return 1;
}

} // namespace tvqlog

// Maps an event type to the place of its job ID and reads it. 0 stands for no ID, whether the type
// has none or the body cannot be read, and the index builder leaves such lines out.
int getJobIdFromEvent(const char *body, int type) {
    using namespace tvqlog;
    /* A job message names its sender first, then the job. */
    static const int first[] = {1,  2,  3,  10, 12, 13, 14, 16, 17, 18, 22, 23, 24, 25, 28, 29,
                                30, 32, 34, 35, 37, 38, 42, 46, 47, 48, 50, 73, 80, 81, 82};
    static const int second[] = {4, 5, 26, 27, 72};
    static const int quotedFirst[] = {44};
    int id = 0;
    if (body == nullptr || scanJobId(body, jobIdFieldOf(type, first, second, quotedFirst, {}), &id) != 1)
        return 0;
    return id;
}

// Collects the job IDs of one event file into list and gives its header time. Lines that cannot be
// read are skipped without an error; -1 is for a file that cannot be opened or memory that runs
// out.
int getJobIdIndexFromEventFile(const char *path, struct sortIntList *list, time_t *headerTimeOut) {
    static const char fn[] = "getJobIdIndexFromEventFile";
    FILE *fp = path != nullptr ? fopen(path, "r") : nullptr;
    if (fp == nullptr || list == nullptr) {
        if (fp != nullptr) fclose(fp);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    char c = 0;
    int t = 0;
    if (fscanf(fp, "%c%d", &c, &t) != 2 || c != '#') {
        tq_syslog(LOG_INFO, "%s: fscanf(%s) failed: old event file format", fn, path);
        // The failed scan has consumed part of the first line, which in the old format is an
        // event, so reading starts over.
        if (fseek(fp, 0, SEEK_SET) != 0) tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", fn, "fseek", 0);
        t = 0;
    }
    if (headerTimeOut != nullptr) *headerTimeOut = (time_t)t;
    char *line;
    while ((line = getNextLine_(fp, 0)) != nullptr) {
        if (line[0] == '#') continue;
        /* The quoted type and version, the time, then the body. */
        const char *p = line;
        std::string fields[2];
        // The lengths are checked before the type text is looked up; an overlong type or version
        // drops the line.
        if (!tvqlog::headerString(&p, &fields[0]) || fields[0].size() > EVENT_TYPE_MAXLEN ||
            !tvqlog::headerString(&p, &fields[1]) || fields[1].size() > EVENT_VERSION_MAXLEN)
            continue;
        int kind = 0;
        int type = getEventTypeAndKind(fields[0].c_str(), &kind);
        if (type < 0 || !kind) continue;
        int when, used = 0;
        // %n stores the number of characters consumed and is not counted in the result, hence the
        // 1. It leads p to the separator before the body.
        if (sscanf(p, "%d%n", &when, &used) != 1) continue;
        p += used;
        if (*p != '\0') p++;
        int id = getJobIdFromEvent(p, type);
        if (id != 0 && insertSortIntList(list, id) != 0) {
            fclose(fp);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
    }
    fclose(fp);
    // The loop ends in the same way for a line without memory as for the end of the file; an index
    // missing IDs for that reason must not pass as complete.
    if (tqerrno == TQE_MALLOC) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    // Success leaves TVQE_EOF and not 0, which is why updateJobIdIndexFile accepts both.
    tvqerrno = TVQE_EOF;
    return 0;
}

// Writes one block: a '#' line with time, count, lowest and highest ID, then the IDs ten to a
// line. A file without IDs still gets its '#' line with 0 0 0, because the position of a block is
// what identifies its file.
int writeJobIdIndexToIndexFile(FILE *fp, struct sortIntList *list, time_t headerTimeIn) {
    int total = list != nullptr ? getTotalSortIntList(list) : 0;
    int lo = 0, hi = 0;
    if (total > 0) {
        getMinSortIntList(list, &lo);
        getMaxSortIntList(list, &hi);
    }
    /* The ID texts share one static buffer: each is kept before the next. */
    std::string loText = tvq_jobidinstr(lo), hiText = tvq_jobidinstr(hi);
    bool ok = fp != nullptr &&
              fprintf(fp, "#%d %d %s %s\n", (int)headerTimeIn, total, loText.c_str(), hiText.c_str()) > 0;
    int v, n = 0;
    // The walk starts with the list head as the node, and each call gives the next node and its
    // value in v.
    for (struct sortIntList *node = list;
         ok && total > 0 && (node = getNextSortIntList(list, node, &v)) != nullptr;) {
        // A blank goes before each ID except the first of a line.
        ok = fprintf(fp, n % kIdsPerLine == 0 ? "%d" : " %d", v) > 0;
        if (ok && ++n % kIdsPerLine == 0) ok = fputc('\n', fp) != EOF;
    }
    // Closes a line that is not full: 23 IDs make lines of 10, 10 and 3. After a multiple of ten
    // the newline is already written.
    if (ok && n % kIdsPerLine != 0) ok = fputc('\n', fp) != EOF;
    if (ok) return 0;
    tvqerrno = TVQE_SYS_CALL;
    return -1;
}

// Brings the index up to the present number of event files by adding one block or by rebuilding
// it. Blocks run from the oldest file to file 1, so after a switch renumbers the files the old
// blocks still stand in the right order and the new one goes at the end.
int updateJobIdIndexFile(const char *indexPath, const char *basePath, int numEventFiles) {
    static const char fn[] = "updateJobIdIndexFile";
    tvqerrno = 0;
    if (indexPath == nullptr || basePath == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    std::string versionText = kNewIndexVersion;
    int blocks = 0, from = numEventFiles;
    FILE *fp = fopen(indexPath, "r+");
    // A missing index is the normal first run; any other failure to open it is an error.
    if (fp == nullptr && errno != ENOENT) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    if (fp != nullptr) {
        char word[512] = "", ver[16] = "";
        int count = 0, when = 0;
        // The widths leave room for the terminator in each buffer. A file with another header is
        // removed, so the next call finds none and builds it anew.
        if (fscanf(fp, "%511s %15s %d %d", word, ver, &count, &when) != 4 ||
            strcmp(word, JOBID_INDEX_HEADER) != 0) {
            tq_syslog(LOG_ERR, "%s: %s is not an jobid index file", fn, indexPath);
            fclose(fp);
            unlink(indexPath);
            tvqerrno = TVQE_BAD_JOBID_INDEX;
            return -1;
        }
        // With 4 blocks and 5 files only file 1 is added. With 4 blocks and 7 files, or as many
        // blocks as files, the index is rebuilt from the highest number down.
        if (count + 1 == numEventFiles) {
            /* One switch since the last update: file 1 is the new block. */
            if (fseek(fp, 0, SEEK_END) != 0) {
                fclose(fp);
                tvqerrno = TVQE_SYS_CALL;
                return -1;
            }
            versionText = ver;
            blocks = count;
            from = 1;
        } else {
            // Closed so that the open below can truncate it.
            fclose(fp);
            fp = nullptr;
        }
    }
    if (fp == nullptr) {
        fp = fopen(indexPath, "w");
        if (fp == nullptr) {
            tvqerrno = TVQE_SYS_CALL;
            return -1;
        }
        if (fchmod(fileno(fp), 0644) != 0)
            tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", fn, "fchmod", indexPath);
        // Reserves the header line: 79 blanks and a newline, 80 bytes. It is overwritten in place
        // once the number of blocks is known, so the header text has to stay shorter than that.
        if (fprintf(fp, "%80s", "\n") < 0) tvqerrno = TVQE_SYS_CALL;
    }
    // Goes on while the last block succeeded, which leaves TVQE_EOF; 0 is the state before the
    // first.
    for (int n = from; n >= 1 && (tvqerrno == 0 || tvqerrno == TVQE_EOF); n--) {
        /* Built without throwing: the index file is open. */
        std::string path;
        if (!tq_withMemory([&] { path = std::string(basePath) + "." + std::to_string(n); })) {
            tvqerrno = TVQE_NO_MEM;
            break;
        }
        struct sortIntList *list = initSortIntList(0);
        if (list == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            break;
        }
        time_t t = 0;
        bool ok = getJobIdIndexFromEventFile(path.c_str(), list, &t) == 0 &&
                  writeJobIdIndexToIndexFile(fp, list, t) == 0;
        freeSortIntList(list);
        if (!ok) break;
        // Counted after both steps succeeded, so the header numbers the blocks written in full.
        blocks++;
    }
    // Keeps the outcome of the loop; the header is written after a failure as well, with the
    // blocks finished so far.
    int saved = tvqerrno;
    if (fseek(fp, 0, SEEK_SET) != 0) {
        fclose(fp);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    // No newline here: the one reserved at the end of the padding closes the line.
    if (fprintf(fp, "%s %s %d %d", JOBID_INDEX_HEADER, versionText.c_str(), blocks, (int)time(nullptr)) < 0)
        saved = TVQE_SYS_CALL;
    if (fclose(fp) != 0 && saved == 0) saved = TVQE_SYS_CALL;
    tvqerrno = saved;
    return saved == 0 || saved == TVQE_EOF ? 0 : -1;
}

// Checks the header and leaves the stream at the first block. The handle is cleared without
// releasing anything, so one still in use must be closed first.
int openJobIdIndexFile(const char *indexPath, struct jobIdIndexHandle *h) {
    if (indexPath == nullptr || h == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    *h = {};
    FILE *fp = fopen(indexPath, "r");
    if (fp == nullptr) {
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    char word[512] = "", ver[16] = "";
    int count = 0, when = 0;
    if (fscanf(fp, "%511s %15s %d %d", word, ver, &count, &when) != 4 ||
        strcmp(word, JOBID_INDEX_HEADER) != 0 || count < 0) {
        fclose(fp);
        tvqerrno = TVQE_BAD_JOBID_INDEX;
        return -1;
    }
    /* The header line is padded to 80 columns: the blocks start after it. */
    int c;
    while ((c = getc(fp)) != EOF && c != '\n') {
    }
    // From here the handle owns the stream; closeJobIdIndexFile, or the search on reaching the
    // end, closes it.
    h->indexFp = fp;
    h->numBlocks = count;
    return 0;
}

// Releases the stream and the IDs of the last block read; the handle itself stays the caller's.
void closeJobIdIndexFile(struct jobIdIndexHandle *h) {
    if (h == nullptr) return;
    if (h->indexFp != nullptr) fclose(h->indexFp);
    h->indexFp = nullptr;
    free(h->jobIds);
    h->jobIds = nullptr;
    h->numJobIds = 0;
}

namespace {

// Drops a block read in part, so no half-filled array remains in the handle, and returns -1 for
// the caller to pass on. The stream stays open until closeJobIdIndexFile.
int indexFail(struct jobIdIndexHandle *h, int err) {
    free(h->jobIds);
    h->jobIds = nullptr;
    h->numJobIds = 0;
    tvqerrno = err;
    return -1;
}

} // namespace

// Returns the number of the next event file that holds one of the jobs, 0 when the blocks are used
// up, or -1. blocksRead stays in the handle, so a repeated call goes on behind the last match. The
// IDs of a matching block stay in the handle until the next call.
int getNextFileNumFromIndexS(struct jobIdIndexHandle *h, int numJobs, const int64_t *jobIds, void *unused) {
    (void)unused;
    if (h == nullptr || h->indexFp == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    for (;;) {
        free(h->jobIds);
        h->jobIds = nullptr;
        // The stream is closed at the end, so a call after the 0 gets TVQE_BAD_ARG.
        if (h->blocksRead >= h->numBlocks) {
            h->numJobIds = 0;
            fclose(h->indexFp);
            h->indexFp = nullptr;
            return 0;
        }
        h->blocksRead++;
        long t;
        int n;
        long long lo, hi;
        if (fscanf(h->indexFp, "#%ld %d %lld %lld\n", &t, &n, &lo, &hi) != 4)
            return indexFail(h, TVQE_SYS_CALL);
        h->blockTime = t;
        h->minJobId = lo;
        h->maxJobId = hi;
        h->numJobIds = 0;
        /* A count the rest of the file cannot hold is a damaged index. */
        struct stat st;
        long here = ftell(h->indexFp);
        // An ID takes at least a digit and a separator, and the last may lack the separator: with
        // 10 bytes left, (10 + 1) / 2 allows 5 IDs. The check comes before the allocation, so a
        // false count cannot ask for a huge array.
        if (n < 0 || fstat(fileno(h->indexFp), &st) != 0 || here < 0 ||
            (long long)n > (st.st_size - here + 1) / 2)
            return indexFail(h, TVQE_SYS_CALL);
        if (n > 0) {
            h->jobIds = static_cast<int *>(calloc((size_t)n, sizeof(int)));
            if (h->jobIds == nullptr) return indexFail(h, TVQE_NO_MEM);
        }
        int i = 0;
        int *v = h->jobIds;
        // Full lines are read ten IDs at a time, and the newline in the format also consumes the
        // line end.
        for (; n - i >= kIdsPerLine; i += kIdsPerLine)
            if (fscanf(h->indexFp, "%d %d %d %d %d %d %d %d %d %d\n", &v[i], &v[i + 1], &v[i + 2], &v[i + 3],
                       &v[i + 4], &v[i + 5], &v[i + 6], &v[i + 7], &v[i + 8], &v[i + 9]) != kIdsPerLine)
                return indexFail(h, TVQE_SYS_CALL);
        for (; i < n; i++)
            if (fscanf(h->indexFp, "%d", &v[i]) != 1) return indexFail(h, TVQE_SYS_CALL);
        // The format has no conversion, so 0 is its success. It consumes the end of a short line,
        // because the next block's scan must find its '#' at once.
        if (n % kIdsPerLine != 0 && fscanf(h->indexFp, "\n") != 0) return indexFail(h, TVQE_SYS_CALL);
        // Set only when the array is completely filled.
        h->numJobIds = n;
        for (int k = 0; jobIds != nullptr && k < numJobs; k++) {
            // The index holds ints, so the low 32 bits of the wanted ID are compared: 4294967396
            // is looked up as 100.
            int id = (int)(uint32_t)(uint64_t)jobIds[k];
            if (id < h->minJobId || id > h->maxJobId) continue;
            // The scan stops at the first smaller ID, so it depends on the IDs of a block being in
            // descending order. The oldest file comes first: of 5 blocks, a match in the first
            // gives file 5 and one in the last gives file 1.
            for (int j = 0; j < n && v[j] >= id; j++)
                if (v[j] == id) return h->numBlocks - h->blocksRead + 1;
        }
    }
}
