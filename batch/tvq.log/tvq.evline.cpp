/* Record lines of the event and accounting logs: the type table, the
 * version gates, the header parser, the read entry points and the type
 * dispatch. */
#include <ctype.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <new>
#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.profile.h"
#include "batch/tvq.log/tvq.evstate.h"
#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evfiles.int.h"
#include "batch/tvq.log/tvq.evgrp.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evplain.h"
#include "batch/tvq.log/tvq.evtable.h"
#include "batch/tvq.proto/tvq.error.h"

using tvqlog::headerString;
using tvqlog::setDetail;

namespace {

/* The name is held in the row, so that the table needs no relocation at
 * start; a name too long for it does not compile. */
struct EventType {
    // The longest keyword, SPOKE_ASYNC_JOB_STATUS_REPLY, has 28 characters and fills the array
    // with its terminator. A longer one needs a larger array.
    char name[29]; /* empty: the number has no keyword */
    // Not to be derived from the name: JOB_CHUNK and JOB_RUN_RUSAGE, for example, are false.
    // getEventKind hands this flag out as 1 or 0.
    bool job;      /* the record carries a job ID */
};

/* Indexed by type number. */
const EventType kTypes[EVENT_LAST_TYPE + 1] = {
    /*  0 */ {"", false},
    /*  1 */ {"JOB_NEW", true},
    /*  2 */ {"JOB_START", true},
    /*  3 */ {"JOB_STATUS", true},
    /*  4 */ {"JOB_SWITCH", true},
    /*  5 */ {"JOB_MOVE", true},
    /*  6 */ {"QUEUE_CTRL", false},
    /*  7 */ {"HOST_CTRL", false},
    /*  8 */ {"HUB_DIE", false},
    /*  9 */ {"UNFULFILL", false},
    /* 10 */ {"JOB_FINISH", true},
    /* 11 */ {"LOAD_INDEX", false},
    /* 12 */ {"CHKPNT", true},
    /* 13 */ {"MIG", true},
    /* 14 */ {"PRE_EXEC_START", true},
    /* 15 */ {"HUB_START", false},
    /* 16 */ {"JOB_ROUTE", true},
    /* 17 */ {"JOB_MODIFY", true},
    /* 18 */ {"JOB_SIGNAL", true},
    /* 19 */ {"CAL_NEW", false},
    /* 20 */ {"CAL_MODIFY", false},
    /* 21 */ {"CAL_DELETE", false},
    /* 22 */ {"JOB_FORWARD", true},
    /* 23 */ {"JOB_ACCEPT", true},
    /* 24 */ {"JOB_STAT_ACK", true},
    /* 25 */ {"JOB_EXECUTE", true},
    /* 26 */ {"JOB_MSG", true},
    /* 27 */ {"JOB_MSG_ACK", true},
    /* 28 */ {"JOB_REQUEUE", true},
    /* 29 */ {"JOB_OCCUPY_REQ", true},
    /* 30 */ {"JOB_VACATED", true},
    /* 31 */ {"", false},
    /* 32 */ {"JOB_SIGACT", true},
    /* 33 */ {"", false},
    /* 34 */ {"SPOKE_JOB_STATUS", true},
    /* 35 */ {"JOB_START_ACCEPT", true},
    /* 36 */ {"CAL_UNDELETE", false},
    /* 37 */ {"JOB_CLEAN", true},
    /* 38 */ {"JOB_EXCEPTION", true},
    /* 39 */ {"GRP_ADD", false},
    /* 40 */ {"GRP_MOD", false},
    /* 41 */ {"GRP_CTRL", false},
    /* 42 */ {"JOB_FORCE", true},
    /* 43 */ {"LOG_SWITCH", false},
    /* 44 */ {"JOB_MODIFY2", true},
    /* 45 */ {"GRP_STATUS", false},
    /* 46 */ {"JOB_ATTR_SET", true},
    /* 47 */ {"JOB_EXT_MSG", true},
    /* 48 */ {"JOB_ATTA_DATA", true},
    /* 49 */ {"JOB_CHUNK", false},
    /* 50 */ {"SPOKE_UNREPORTED_STATUS", false},
    /* 51 */ {"EVENT_ADRSV_FINISH", false},
    /* 52 */ {"EVENT_HGHOST_CTRL", false},
    /* 53 */ {"CPUPROFILE_STATUS", false},
    /* 54 */ {"", false},
    /* 55 */ {"JOB_RUN_RUSAGE", false},
    /* 56 */ {"", false},
    /* 57 */ {"", false},
    /* 58 */ {"METRIC_LOG", false},
    /* 59 */ {"TASK_FINISH", true},
    /* 60 */ {"JOB_RESIZE_NOTIFY_START", true},
    /* 61 */ {"JOB_RESIZE_NOTIFY_ACCEPT", true},
    /* 62 */ {"JOB_RESIZE_NOTIFY_DONE", true},
    /* 63 */ {"JOB_RESIZE_RELEASE", true},
    /* 64 */ {"JOB_RESIZE_CANCEL", true},
    /* 65 */ {"JOB_RESIZE", true},
    /* 66 */ {"", false},
    /* 67 */ {"", false},
    /* 68 */ {"JOB_FINISH2", true},
    /* 69 */ {"JOB_STARTLIMIT", true},
    /* 70 */ {"JOB_STATUS2", true},
    /* 71 */ {"JOB_PENDING_REASONS", true},
    /* 72 */ {"JOB_SWITCH2", true},
    /* 73 */ {"JOB_ACCEPTACK", true},
    /* 74 */ {"JOB_PROVISION_START", true},
    /* 75 */ {"JOB_PROVISION_END", true},
    /* 76 */ {"JOB_FANOUT_INFO", true},
    /* 77 */ {"HOST_POWER_STATUS", false},
    /* 78 */ {"JOB_PROV_HOST", true},
    /* 79 */ {"MIG_TIMEOUT", true},
    /* 80 */ {"SPOKE_ASYNC_JOB_STATUS_REQ", false},
    /* 81 */ {"SPOKE_ASYNC_JOB_STATUS_REPLY", false},
    /* 82 */ {"SPOKE_JOB_START_ACCEPT", false},
    /* 83 */ {"JOB_RESIZE_REQUEST", true},
    /* 84 */ {"JOB_DATA_STAGE", true},
    /* 85 */ {"HOST_CLOSURE_LOCK_ID_CTRL", false},
    /* 86 */ {"ATTR_CREATE", false},
    /* 87 */ {"ATTR_DELETE", false},
    /* 88 */ {"ATTR_INFO", false},
};

/* How a header parser reports a bad header in the detail text.  Each
 * field is the fixed text for one kind of failure, or null to leave the
 * detail cleared. */
struct HeaderTexts {
    // In order: a missing, overlong or unfinished event name; a malformed version text; a version
    // whose value is not above 0; a time without digits.
    const char *name, *versionText, *versionValue, *time;
    // When set, the detail already holds the event name and time by the time a bad version is
    // refused, and versionValue is not used.
    bool lateValueCheck; /* the version's value is tested after the time */
};
// For tvq_geteventrec, its variants and parsePlainFileLine: a bad header is told by the error
// number alone.
const HeaderTexts kPlainHeader = {nullptr, nullptr, nullptr, nullptr, false};
// For the tvq_geteventrecord readers, on a FILE or a file handler.
const HeaderTexts kFixedHeader = {"bad eventName", "bad eventVersion", "bad eventVersion",
                                  "bad eventTimeStamp", false};
// For tvq_getnewjob_from_string, which reports a bad version value or time but not a bad name.
const HeaderTexts kNewJobHeader = {nullptr, nullptr, "bad eventVersion", "bad eventTimeStamp", false};
// For tvq_readeventrecord, and through it tvq_geteventrecbyline.
const HeaderTexts kCallerLineHeader = {nullptr, nullptr, nullptr, nullptr, true};

int headerFail(const char *text) {
    if (text != nullptr) setDetail(text);
    return TVQE_EVENT_FORMAT;
}

/* Parses the header of line into rec: type, version text and value, time;
 * *body is where the body starts.  0, or the error number. */
int parseHeader(const char *line, struct logRec *rec, const char **body, const HeaderTexts &texts) {
    // Set before anything can fail, so that these globals describe the current line in every
    // outcome, with length 0 for a null line. The text is not copied here, so it has to stay in
    // place while the record is read.
    tvqlog::lineStart = line;
    tvqlog::lineLength = line != nullptr ? strlen(line) : 0;
    setDetail("");
    if (line == nullptr || *line == '\0') return headerFail(texts.name);
    const char *p = line;
    std::string name, ver;
    if (!headerString(&p, &name) || name.size() > EVENT_TYPE_MAXLEN) return headerFail(texts.name);
    // headerString leaves p at the character after the name. There must be a separator and
    // something behind it; testing *p first keeps p[1] within the string.
    if (*p == '\0' || p[1] == '\0') return headerFail(texts.name);
    p++;
    /* An empty text passes the length rule; its value 0 is what fails it. */
    if (!headerString(&p, &ver) || ver.size() > EVENT_VERSION_MAXLEN) return headerFail(texts.versionText);
    // Relies on rec->version having room for EVENT_VERSION_MAXLEN characters and the terminator;
    // the length check just above keeps longer texts out.
    memcpy(rec->version, ver.c_str(), ver.size() + 1);
    // This global is what versionAtLeast and versionAbove compare with, so the header must be
    // parsed before its body, and no other header in between, or the body's gates would follow the
    // wrong release.
    version = (float)strtod(rec->version, nullptr);
    // Written as a negation so that a NaN, which strtod accepts as text, is refused together with
    // 0 and negative values.
    if (!texts.lateValueCheck && !(version > 0.0f)) return headerFail(texts.versionValue);
    if (*p == '\0' || p[1] == '\0') return headerFail(texts.versionText);
    p++;
    char *end;
    // strtoll returns 0 when it finds no number, which would pass for a valid time. Hence the look
    // ahead past blanks and one sign for at least one digit.
    const char *digits = p;
    while (*digits != '\0' && isspace((unsigned char)*digits))
        digits++;
    if (*digits == '-' || *digits == '+') digits++;
    if (*digits < '0' || *digits > '9') return headerFail(texts.time);
    long long t = strtoll(p, &end, 10);
    // The casts keep the low 32 bits and read them as signed before widening.
    rec->eventTime = (int64_t)(int32_t)(uint32_t)(unsigned long long)t;
    // The detail now reads like "JOB_NEW 1000". An unknown event type leaves it standing, so a
    // caller can see which keyword was not recognized.
    snprintf(tvqEventErrMsg, sizeof tvqEventErrMsg, "%s %d", name.c_str(), (int)rec->eventTime);
    if (texts.lateValueCheck && !(version > 0.0f)) return TVQE_EVENT_FORMAT;
    int kind;
    rec->type = getEventTypeAndKind(name.c_str(), &kind);
    if (rec->type < 0) return TVQE_UNKNOWN_EVENT;
    *body = *end != '\0' ? end + 1 : end;
    return 0;
}

/* A header parse that cannot throw out of the library. */
int safeHeader(const char *line, struct logRec *rec, const char **body, const HeaderTexts &texts) {
    // parseHeader builds std::string objects, which throw when memory runs out; guarded turns that
    // into an error number.
    return tvqlog::guarded([&] { return parseHeader(line, rec, body, texts); });
}

/* The static record of one read entry point: one allocation for the
 * process, released and zero-filled again at each call. */
struct StaticRecord {
    // Handed out to callers, who must not free it. What they got from one call is gone at the next
    // call of the same entry point.
    struct logRec *rec = nullptr;
    bool renew() {
        if (rec == nullptr) {
            rec = static_cast<struct logRec *>(calloc(1, sizeof *rec));
            return rec != nullptr;
        }
        // freeLogRec releases what the record points to but not the record. It must run before the
        // memset, which wipes the type and the pointers it works from; the clearing then keeps the
        // next release from freeing them again.
        freeLogRec(rec);
        memset(rec, 0, sizeof *rec);
        return true;
    }
};

// One per family of readers, so a record from tvq_geteventrec survives a call of
// tvq_geteventrecord. tvq_geteventrec and its _ex and _ex_n forms share exRecord. Nothing here
// locks them, so calls of one family must not overlap.
StaticRecord exRecord, exRecordEx, exRecordEx2, byLineRecord, newJobRecord;

bool traceOn() {
    return (logclass & LC_TRACE) != 0;
}

/* Ends a read: the record, or null with tvqerrno set. */
struct logRec *finish(struct logRec *rec, int err) {
    // Also sets 0 on success, so tvqerrno does not carry an older error past a good read.
    tvqerrno = err;
    return err == 0 ? rec : nullptr;
}

/* What tells the file readers apart. */
struct FileRead {
    const char *fn;
    const HeaderTexts &texts;
    int level;       /* of the debug lines */
    bool skipBlanks; /* the line reader hands over blank lines */
};

// A comment has its # in the first column. With skipBlanks, empty lines and lines of spaces are
// passed over as well; without it an empty line would reach the header parser and fail as
// TVQE_EVENT_FORMAT.
bool isSkipped(const FileRead &r, const char *line) {
    return line[0] == '#' || (r.skipBlanks && line[strspn(line, " ")] == '\0');
}

/* The common start of a file read: a fresh static record, the call
 * counted, comment lines passed over.  next(&err) gives the next line, or
 * null with err set.  The record, or null with tvqerrno set. */
template <typename Next>
struct logRec *startRead(const FileRead &r, StaticRecord &sr, int *lineNum, bool haveSource, Next next) {
    // The static record is renewed before the source is checked, so even a call with a null source
    // ends the life of the record returned before.
    if (!sr.renew()) return finish(nullptr, TVQE_NO_MEM);
    // Counts calls, not lines of the file: a record behind two comment lines raises *lineNum by 1,
    // not 3.
    if (lineNum != nullptr) (*lineNum)++;
    if (!haveSource) return finish(nullptr, TVQE_BAD_ARG);
    const char *line;
    do {
        // Each next() overwrites this when it returns null; end of file is just the starting
        // value.
        int err = TVQE_EOF;
        line = next(&err);
        if (line == nullptr) return finish(nullptr, err);
    } while (isSkipped(r, line));
    if (traceOn()) tq_syslog(r.level, "%s: line=%s", r.fn, line);
    return sr.rec;
}

/* The header and body of a line read from a file into rec. */
struct logRec *parseFileLine(const FileRead &r, const char *line, struct logRec *rec) {
    // A header error returns before the body is touched. The body's result travels through
    // tvqerrno, which readEventRecord sets. After a failure the fields already read remain in rec,
    // to be freed when the record is renewed or, for parsePlainFileLine, by whoever owns rec.
    const char *body = nullptr;
    int err = safeHeader(line, rec, &body, r.texts);
    if (err != 0) return finish(nullptr, err);
    if (traceOn()) tq_syslog(r.level, "%s: log.type=%x", r.fn, rec->type);
    readEventRecord(body, rec);
    return finish(rec, tvqerrno);
}

/* Puts a heap copy of line into *rawCopy, freeing what it held. */
bool keepRawCopy(char **rawCopy, const char *line) {
    // A null rawCopy means no copy is wanted and counts as success. Otherwise *rawCopy must be
    // null or a heap pointer, because it is freed first; the caller can thus pass the same
    // variable in a loop and frees the last copy itself.
    if (rawCopy == nullptr) return true;
    free(*rawCopy);
    *rawCopy = strdup(line);
    return *rawCopy != nullptr;
}

} // namespace

// Takes a line already read and a record the caller owns. Comment lines are not passed over and
// rec is neither released nor cleared here, so both are up to the caller.
struct logRec *tvqlog::parsePlainFileLine(const char *fn, const char *line, struct logRec *rec) {
    FileRead r = {fn, kPlainHeader, LOG_DEBUG2, false};
    if (traceOn()) tq_syslog(r.level, "%s: line=%s", r.fn, line);
    return parseFileLine(r, line, rec);
}

int getEventKind(int type) {
    return type >= 1 && type <= EVENT_LAST_TYPE && kTypes[type].job ? 1 : 0;
}

const char *getEventTypeName(int type) {
    // Null for a number outside the table and for a row without a keyword, such as 31.
    return type >= 1 && type <= EVENT_LAST_TYPE && kTypes[type].name[0] ? kTypes[type].name : nullptr;
}

// Searches the table from row 1, as row 0 stands for no type. An unknown or null name gives -1,
// kind 0 and tvqerrno TVQE_UNKNOWN_EVENT; a match leaves tvqerrno alone.
int getEventTypeAndKind(const char *name, int *kind) {
    if (kind != nullptr) *kind = 0;
    for (int t = 1; name != nullptr && t <= EVENT_LAST_TYPE; t++) {
        // Without the test for an empty row, an empty name would match the first row that has no
        // keyword and come back as type 31.
        if (kTypes[t].name[0] && strcmp(kTypes[t].name, name) == 0) {
            if (kind != nullptr) *kind = getEventKind(t);
            return t;
        }
    }
    tvqerrno = TVQE_UNKNOWN_EVENT;
    return -1;
}

// The tolerance makes up for version being a float: 7.02 is held as about 7.01999998, which a
// plain comparison with the double 7.02 would find too small. Versions compare as decimal numbers,
// not part by part, so 9.2 passes a gate of 9.13.
int versionAtLeast(double t) {
    double v = (double)version;
    return fabs(v - t) <= fabs(v) * 0.00001 || v > t;
}

int versionAbove(double t) {
    double v = (double)version;
    return fabs(v - t) > fabs(v) * 0.00001 && v > t;
}

struct logRec *tvq_geteventrec(FILE *fp, int *lineNum) {
    return tvq_geteventrec_ex_n(fp, lineNum, nullptr, 0);
}

struct logRec *tvq_geteventrec_ex(FILE *fp, int *lineNum, char *rawLine) {
    // The largest size_t switches the cutting off, so rawLine must have room for the longest line
    // of the file.
    return tvq_geteventrec_ex_n(fp, lineNum, rawLine, (size_t)-1);
}

struct logRec *tvq_geteventrec_ex_n(FILE *fp, int *lineNum, char *rawLine, size_t rawLineSize) {
    FileRead r = {"tvq_geteventrec_ex", kPlainHeader, LOG_DEBUG2, false};
    char *line = nullptr;
    struct logRec *rec = startRead(r, exRecord, lineNum, fp != nullptr, [&](int *err) {
        line = getNextLine_(fp, 0);
        // A null line alone does not tell why; tqerrno separates lost memory from the end of the
        // file.
        if (line == nullptr) *err = tqerrno == TQE_MALLOC ? TVQE_NO_MEM : TVQE_EOF;
        return line;
    });
    if (rec == nullptr) return nullptr;
    // The copy is made before the line is parsed, so the caller has the text of a line that turns
    // out bad. It is cut to fit and terminated: with a size of 10, a line of 25 characters yields
    // its first 9.
    if (rawLine != nullptr && rawLineSize > 0) {
        size_t n = strlen(line);
        if (n >= rawLineSize) n = rawLineSize - 1;
        memcpy(rawLine, line, n);
        rawLine[n] = '\0';
    }
    return parseFileLine(r, line, rec);
}

// Gives the caller a deep copy on the heap that later reads do not disturb, to be released with
// freeLogRec and then free. The static record behind tvq_geteventrec is still used on the way, so
// an earlier result of that function is lost.
struct logRec *tvq_geteventrec2(FILE *fp, int *lineNum) {
    struct logRec *rec = tvq_geteventrec(fp, lineNum);
    if (rec == nullptr) return nullptr;
    struct logRec *copy = static_cast<struct logRec *>(calloc(1, sizeof *copy));
    if (copy == nullptr) return finish(nullptr, TVQE_NO_MEM);
    int rc = cpEventRecord(copy, rec);
    if (rc == 0) return copy;
    freeLogRec(copy);
    free(copy);
    if (rc == TVQE_NO_MEM) tvqerrno = TVQE_NO_MEM;
    return nullptr;
}

struct logRec *tvq_geteventrecord(FILE *fp, int *lineNum) {
    return tvq_geteventrecordEx(fp, lineNum, nullptr);
}

struct logRec *tvq_geteventrecordEx(FILE *fp, int *lineNum, char **rawCopy) {
    FileRead r = {"tvq_geteventrecordEx", kFixedHeader, LOG_DEBUG3, true};
    // Filled by the line reader and not passed on, since *lineNum counts calls.
    int lines = 0;
    char *line = nullptr;
    struct logRec *rec = startRead(r, exRecordEx, lineNum, fp != nullptr, [&](int *err) {
        line = _getNextLine_(fp, &lines, 0);
        if (line == nullptr) *err = tqerrno == TQE_MALLOC ? TVQE_NO_MEM : TVQE_EOF;
        return line;
    });
    if (rec == nullptr) return nullptr;
    // Done before parsing, so that a caller can show the text of a line that fails. If the copy
    // cannot be made the line is consumed all the same, and the next call goes on behind it.
    if (!keepRawCopy(rawCopy, line)) return finish(nullptr, TVQE_NO_MEM);
    return parseFileLine(r, line, rec);
}

struct logRec *tvq_geteventrecord2(struct filehandler *fh, int *lineNum) {
    return tvq_geteventrecordEx2(fh, lineNum, nullptr);
}

// Same course as tvq_geteventrecordEx, but over a file handler and with its own static record. A
// null result has one more meaning here, TVQE_READ_BOUNDARY.
struct logRec *tvq_geteventrecordEx2(struct filehandler *fh, int *lineNum, char **rawCopy) {
    FileRead r = {"tvq_geteventrecordEx2", kFixedHeader, LOG_DEBUG2, true};
    int lines = 0;
    char *line = nullptr;
    struct logRec *rec = startRead(r, exRecordEx2, lineNum, fh != nullptr, [&](int *err) {
        int eof = 0;
        line = _getNextLine3_(fh, &lines, 0, &eof);
        /* The end of the range is not the end of the file: a caller that
         * took it for one would lose the records behind it. */
        if (line == nullptr) *err = tqerrno == TQE_MALLOC ? TVQE_NO_MEM : eof ? TVQE_EOF : TVQE_READ_BOUNDARY;
        return line;
    });
    if (rec == nullptr) return nullptr;
    if (!keepRawCopy(rawCopy, line)) return finish(nullptr, TVQE_NO_MEM);
    return parseFileLine(r, line, rec);
}

int tvq_readeventrecord(const char *line, struct logRec *rec) {
    static const char fn[] = "tvq_readeventrecord";
    if (line == nullptr || rec == nullptr) {
        /* These debug lines stand on the level alone, with no class. */
        tq_syslog(LOG_DEBUG2, "%s: line or logRec is NULL", fn);
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    // Cleared without being released: anything rec held must be freed by the caller beforehand, or
    // it is lost.
    memset(rec, 0, sizeof *rec);
    const char *body = nullptr;
    int err = safeHeader(line, rec, &body, kCallerLineHeader);
    if (err != 0) {
        tvqerrno = err;
        return -1;
    }
    // The outcome of the body is read back from tvqerrno below, so an older error must not be left
    // in it.
    tvqerrno = 0;
    readEventRecord(body, rec);
    if (tvqerrno == 0) return 0;
    tq_syslog(LOG_DEBUG2, "%s: readEventRecord fail", fn);
    return -1;
}

int tvq_geteventrecbyline(const char *line, struct logRec *rec) {
    static const char fn[] = "tvq_geteventrecbyline";
    // The static record is renewed before the arguments are checked. Strings and lists that an
    // earlier call put into the caller's record are therefore gone after any further call, even
    // one that fails.
    if (!byLineRecord.renew()) {
        tq_syslog(LOG_ERR, "%s: fail to allocate memory for event record struct", fn);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (rec == nullptr || line == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    // There is no next line to go on to, so a comment is an error here and not passed over.
    if (line[0] == '#') {
        tq_syslog(LOG_DEBUG2, "%s: readEventRecord fail", fn);
        tvqerrno = TVQE_EVENT_FORMAT;
        return -1;
    }
    // The structure copied after this is shallow: its pointers still belong to byLineRecord. The
    // caller must not free them, and needs a deep copy to keep the contents beyond the next call.
    if (tvq_readeventrecord(line, byLineRecord.rec) != 0) return -1;
    *rec = *byLineRecord.rec;
    return 0;
}

struct logRec *tvq_getnewjob_from_string(const char *line) {
    static const char fn[] = "tvq_getnewjob_from_string";
    if (!newJobRecord.renew()) return finish(nullptr, TVQE_NO_MEM);
    struct logRec *rec = newJobRecord.rec;
    const char *body = nullptr;
    int err = safeHeader(line, rec, &body, kNewJobHeader);
    if (err != 0) return finish(nullptr, err);
    if (traceOn()) tq_syslog(LOG_DEBUG3, "%s: log.type=%x, Event Sting = %s", fn, rec->type, line);
    int rc;
    const char *reader;
    // Just these two types are read, by direct calls rather than through readEventRecord, so the
    // error number comes back as a return value and reader names the function for the trace.
    if (rec->type == EVENT_JOB_NEW) {
        reader = "readJobNew";
        rc = readJobNew(body, &rec->eventLog.jobNewLog);
    } else if (rec->type == EVENT_JOB_ACCEPT) {
        reader = "readJobAccept";
        rc = readJobAccept(body, &rec->eventLog.jobAcceptLog);
    } else {
        tq_syslog(LOG_ERR, "%s: Unsupported Job Event in Child HUB%d", fn, rec->type);
        return nullptr;
    }
    if (rc != 0) {
        if (traceOn()) tq_syslog(LOG_DEBUG3, "%s: %s() failed, %m.", fn, reader);
        return finish(nullptr, rc);
    }
    return finish(rec, 0);
}

// The time of the first record that can be read. An empty file gives its modification time; a file
// holding nothing but comments or bad lines gives -1.
time_t tvq_getAcctFileTime(const char *path) {
    static const char fn[] = "tvq_getAcctFileTime";
    if (path == nullptr) return -1;
    // An end of file left by an earlier read is cleared, so that the early returns below do not
    // leave it standing.
    if (tvqerrno == TVQE_EOF) tvqerrno = 0;
    FILE *fp = fopen(path, "r");
    if (fp == nullptr) return -1;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) {
        fclose(fp);
        return -1;
    }
    int lineNum = 0;
    for (;;) {
        // Uses the static record of tvq_geteventrec, so a record the caller still holds from there
        // is overwritten. It does not depend on fp, which is why eventTime can be read after the
        // file is closed.
        struct logRec *rec = tvq_geteventrec(fp, &lineNum);
        if (rec != nullptr) {
            fclose(fp);
            return (time_t)rec->eventTime;
        }
        /* Memory that ran out does not come back line by line: stop rather
         * than spin on the same failure. */
        if (tvqerrno == TVQE_EOF || tvqerrno == TVQE_NO_MEM) break;
        // Other errors concern a single line. That line is consumed, so the loop moves on to the
        // next.
        if (logclass & LC_EXEC)
            tq_syslog(LOG_DEBUG, "%s: Error in reading event file <%s> at line <%d>\n", fn, path, lineNum);
    }
    fclose(fp);
    return tvqerrno == TVQE_EOF && st.st_size == 0 ? st.st_mtime : (time_t)-1;
}

void readEventRecord(const char *body, struct logRec *rec) {
    // rec->type must be set by the header parser beforehand: it picks both the reader and the
    // union member that reader fills.
    if (rec == nullptr || rec->type > EVENT_LAST_TYPE) return;
    union eventLog *m = &rec->eventLog;
    int rc;
    switch (rec->type) {
    case EVENT_JOB_NEW:
    case EVENT_JOB_MODIFY: rc = readJobNew(body, &m->jobNewLog); break;
    case EVENT_JOB_ACCEPT: rc = readJobAccept(body, &m->jobAcceptLog); break;
    case EVENT_JOB_EXECUTE: rc = readJobExecute(body, &m->jobExecuteLog); break;
    case EVENT_JOB_START_ACCEPT: rc = readJobStartAccept(body, &m->jobStartAcceptLog); break;
    case EVENT_SPOKE_JOB_START_ACCEPT: rc = readSpokeJobStartAccept(body, &m->spokeJobStartAcceptLog); break;
    case EVENT_JOB_START:
    case EVENT_PRE_EXEC_START:
    case EVENT_JOB_ROUTE: rc = readJobStart(body, &m->jobStartLog); break;
    // The finish readers also get the time from the header, which the body does not hold.
    case EVENT_JOB_FINISH: rc = readJobFinish(body, &m->jobFinishLog, (time_t)rec->eventTime); break;
    case EVENT_TASK_FINISH: rc = readTaskFinish(body, &m->taskFinishLog, (time_t)rec->eventTime); break;
    case EVENT_STATUS_ACK: rc = readStatusAck(body, &m->statusAckLog); break;
    case EVENT_JOB_ACCEPTACK: rc = readJobAcceptAck(body, &m->jobAcceptAckLog); break;
    case EVENT_JGRP_ADD: rc = readJgrpNew(body, &m->jgrpNewLog); break;
    case EVENT_JGRP_MOD: rc = readJgrpMod(body, &m->jgrpModLog); break;
    // These share one reader, which gets the whole record because it has to pick the union member
    // by type itself.
    case EVENT_JOB_CLEAN:
    case EVENT_JOB_EXCEPTION:
    case EVENT_JGRP_CTRL:
    case EVENT_JGRP_STATUS:
    case EVENT_LOG_SWITCH:
    case EVENT_JOB_ATTR_SET:
    case EVENT_MIG_TIMEOUT:
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REPLY:
    case EVENT_JOB_FANOUT_INFO: rc = readSmallRecord(body, rec); break;
    case EVENT_JOB_MODIFY2:
        /* Modifications are the slow records of a big log: time them. */
        rc = tq_timedCall("readJobMod", 1, [&] { return readJobMod(body, &m->jobModLog); });
        break;
    case EVENT_JOB_STATUS: rc = readJobStatus(body, &m->jobStatusLog); break;
    case EVENT_SPOKE_JOB_STATUS: rc = readSpokeJobStatus(body, &m->spokeJobStatusLog); break;
    case EVENT_SPOKE_UNREPORTED_STATUS:
        rc = readSpokeUnreportedStatus(body, &m->spokeUnreportedStatusLog);
        break;
    case EVENT_SPOKE_ASYNC_JOB_STATUS_REQ:
        rc = readSpokeAsyncJobStatusReq(body, &m->spokeAsyncJobStatusReqLog);
        break;
    // Known types whose body is not read: the record counts as good but holds just what the header
    // gave, with its eventLog still cleared.
    case EVENT_JOB_RUN_RUSAGE:
    case EVENT_METRIC_LOG:
    case EVENT_JOB_FINISH2:
    case EVENT_JOB_STARTLIMIT:
    case EVENT_JOB_STATUS2:
    case EVENT_JOB_PENDING_REASONS: rc = 0; break;
    // All other types are described by a table. A new type whose body needs a reader of its own
    // must get a case above, or it ends up here.
    default: rc = readTableBody(body, rec); break;
    }
    // Stored on success too, as 0: callers take tvqerrno as the result of this function.
    tvqerrno = rc;
}
