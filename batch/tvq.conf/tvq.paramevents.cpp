/* Conversions of the keys of records and logs: the records database, the
 * accounting archives, the event stream and the events it carries, pending
 * reasons, run-time logging, the job information cache and diagnosis. */
#include "batch/tvq.conf/tvq.paramevents.h"

#include <ctype.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.paramrules.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Gate for the conversions that have an effect only while the event stream is on. It reads
// enableEventStream from the record as filled so far, so ENABLE_EVENT_STREAM has to be stored
// before a key that asks here. A false result has already been reported: the caller returns
// PARAM_KEY_OK and leaves its field untouched, so the rest of the section is still read.
bool eventStreamOn(paramCtx *ctx, const paramKey *row) {
    if (ctx->p->enableEventStream == 1) return true;
    paramMessage(ctx, LOG_ERR,
                 "Value of %s will not take effect until ENABLE_EVENT_STREAM is enabled. Ignoring line.",
                 row->key);
    return false;
}

// Limits a text to 1023 characters plus the closing null: a value of 1023 characters passes, one
// of 1024 is reported and refused. The caller then stores nothing, so an overlong value is dropped
// whole and not cut.
bool shortText(paramCtx *ctx, const paramKey *row, const char *value) {
    if (strlen(value) < 1024) return true;
    paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> length greater than 1023 characters. Ignored.", value,
                 row->key);
    return false;
}

} // namespace

// The interval is in minutes and has a floor of 15. A 10 is reported and stored as 15, while 20 is
// stored as it stands. When paramIntRuleValue yields no number, nothing is stored here.
int paramDbLoadIntval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 1, &v)) return PARAM_KEY_OK;
    if (v < 15) {
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s is less than 15 minutes; 15 minutes is used", value,
                     row->key);
        v = 15;
    }
    *paramIntField(ctx, row) = (int)v;
    return PARAM_KEY_OK;
}

// A leading word that starts with a digit is the number of load indices to keep; without one the
// limit is 4. "2 r1m ut mem" stores "r1m ut " and reports that a third name was left out. Four
// names without a count are stored in full with no message.
int paramDbSelectLoad(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        std::vector<std::string> words = tvqconf::blankWords(value);
        size_t first = 0;
        long count = 4;
        if (!words.empty() && isdigit((unsigned char)words[0][0])) {
            count = strtol(words[0].c_str(), nullptr, 10);
            // A negative result would turn into a huge limit in the size_t comparison of the loop
            // below, so it becomes 0 and no name is taken.
            if (count < 0) count = 0;
            first = 1;
        }
        std::string names;
        size_t taken = 0;
        // Each name is followed by a blank, so the stored list ends in one. The taken counter
        // stops the loop at the limit and also tells the check below whether words were left over.
        for (size_t i = first; i < words.size() && taken < (size_t)count; i++, taken++)
            names += words[i] + " ";
        if (!paramSetString(paramStrField(ctx, row), names.c_str()))
            return paramOutOfMemory(names.size() + 1);
        if (words.size() - first > taken)
            paramMessage(ctx, LOG_ERR,
                         "Value <%s> of %s has more than <%d> load indices; the first <%d> <%s> is used",
                         value, row->key, (int)count, (int)count, names.c_str());
        return PARAM_KEY_OK;
    });
}

// Brings the time into the form hh:mm before storing it: "9" becomes the clock "9:00" and is
// stored as "09:00". An unusable time returns PARAM_SECTION_FAILS, unlike the other refused values
// in these conversions, which return PARAM_KEY_OK and let the section go on.
int paramAcctArchiveTime(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    return paramWithCopies(value, [&]() -> int {
        auto refuse = [&]() {
            paramMessage(
                ctx, LOG_ERR,
                "Value <%s> of %s is illegal and ignored. %s should be changed to hh:mm <hh is between 0 "
                "and 23 ; mm is between 0 and 59> format.",
                value, row->key, row->key);
            tvqerrno = TVQE_BAD_TIME;
            return PARAM_SECTION_FAILS;
        };
        const char *s = value;
        while (isspace((unsigned char)*s))
            s++;
        // An empty value or one that starts with a colon has no hour. It is refused before the
        // split because parts[0] is used below without a check of its own.
        if (*s == '\0' || *s == ':') return refuse();
        std::vector<std::string> parts = paramSplitAt(s, ":");
        std::string hour = parts[0];
        std::string minute = parts.size() > 1 ? parts[1] : "00";
        // A third part does not refuse the time. "10:30:15" is reported with "15" as the ignored
        // part, tvqerrno is set, and 10:30 is still stored.
        if (parts.size() > 2) {
            paramMessage(
                ctx, LOG_ERR,
                "Value <%s> of %s is illegal. %s should be changed to hh:mm <hh is between 0 and 23 ; mm is "
                "between 0 and 59> format. %s in %s is ignored.",
                value, row->key, row->key, parts[2].c_str(), row->key);
            tvqerrno = TVQE_BAD_TIME;
        }
        time_t when = 0;
        std::string clock = hour + ":" + minute;
        // gettimefortoday decides whether the clock is valid. Its result goes back through
        // localtime_r, so the stored text is written from broken-down time with two digits for the
        // hour and the minute.
        if (gettimefortoday(clock.c_str(), &when) != 0) return refuse();
        struct tm tmv;
        localtime_r(&when, &tmv);
        char hhmm[16];
        snprintf(hhmm, sizeof hhmm, "%02d:%02d", tmv.tm_hour, tmv.tm_min);
        if (!paramSetString(paramStrField(ctx, row), hhmm)) return paramOutOfMemory(sizeof hhmm);
        return PARAM_KEY_OK;
    });
}

// The field ends as 1 or 0 whatever the value is. "y" and "all" in either case give 1, "n" gives
// 0, and other words give 0 with a message. "partial" differs only in its message, which says that
// the word is obsolete.
int paramCondensePendingReasons(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int &flag = *paramIntField(ctx, row);
    if (strcasecmp(value, "y") == 0 || strcasecmp(value, "all") == 0) {
        flag = 1;
    } else if (strcasecmp(value, "n") == 0) {
        flag = 0;
    } else {
        if (strcasecmp(value, "partial") == 0)
            paramMessage(ctx, LOG_ERR,
                         "value PARTIAL in parameter CONDENSE_PENDING_REASONS is obsolete; parameter "
                         "ignored");
        else
            paramMessage(
                ctx, LOG_ERR,
                "unrecognizable value <%s> for the keyword CONDENSE_PENDING_REASONS; Default value is used",
                value);
        flag = 0;
    }
    return PARAM_KEY_OK;
}

// The path is stored first and checked afterwards, so a path that fails the check has to be taken
// out of the record again at the end. The null left there stands for the default stream file.
int paramEventStreamFile(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    int rc = paramRuleS(ctx, row, value);
    if (rc != PARAM_KEY_OK) return rc;
    /* Only the administrator who runs the daemons checks the path: for
     * anyone else it names a place they need not be able to write. */
    if (!adminIDarray || numAdminIDs < 1 || getuid() != (uid_t)adminIDarray[0]) return PARAM_KEY_OK;
    return paramWithCopies(value, [&]() -> int {
        std::string dir(value);
        size_t slash = dir.rfind('/');
        // The slash is kept so that a file directly under the root still leaves a directory to
        // test: "/stream" gives "/", and "/var/log/stream" gives "/var/log/".
        if (slash != std::string::npos) dir.resize(slash + 1);
        struct stat st;
        // Write permission is tested on the directory, since the stream file need not exist yet.
        // For the same reason a failing stat on the full path below is no fault; only an existing
        // directory of that name is refused.
        if (access(dir.c_str(), W_OK) != 0) {
            paramMessage(
                ctx, LOG_ERR,
                "the path <%s> to EVENT_STREAM_FILE does not exist or has no write permission;ignored. "
                "Default stream file location used",
                dir.c_str());
        } else if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) {
            paramMessage(ctx, LOG_ERR,
                         "EVENT_STREAM_FILE <%s> is a directory; ignored. Default stream file location used",
                         value);
        } else {
            return PARAM_KEY_OK;
        }
        paramSetString(paramStrField(ctx, row), nullptr);
        return PARAM_KEY_OK;
    });
}

// The value is given in megabytes and stored in bytes in an int. The upper bound of 2047 keeps the
// product in range: 2047 * 1048576 is 2146435072, while 2048 would give 2147483648, one more than
// a 32-bit int holds.
int paramMaxEventStreamSize(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long megabytes = 0;
    if (paramIntIn(value, 1, 2047, &megabytes)) {
        *paramIntField(ctx, row) = (int)(megabytes * 1048576);
        return PARAM_KEY_OK;
    }
    paramMessage(
        ctx, LOG_ERR,
        "MAX_EVENT_STREAM_SIZE value must be an integer greater than 0 and less than 2048. Ignored. Using "
        "2047 MB for MAX_EVENT_STREAM_SIZE.");
    *paramIntField(ctx, row) = CONF_INFINIT_INT;
    return PARAM_KEY_OK;
}

// Checks the event names on a working copy but stores the value as it was written, quotes and
// repeats included. An unknown name refuses the whole value, while repeated names only bring a
// message.
int paramAllowEventType(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    /* Types above this are not followed for repeats. */
    const int lastTracked = 89;
    return paramWithCopies(value, [&]() -> int {
        std::string names(value);
        // Removes leading blanks so that an opening quote is found at index 0. A value of blanks
        // alone gives npos, and the whole copy is then erased.
        names.erase(0, names.find_first_not_of(' ') == std::string::npos ? names.size()
                                                                         : names.find_first_not_of(' '));
        if (!names.empty() && names[0] == '"') {
            names.erase(0, 1);
            // The search for the closing quote runs from the end, so text after the last quote is
            // left out of the check. Without a closing quote the rest of the value is checked.
            size_t close = names.rfind('"');
            if (close != std::string::npos) names.resize(close);
        }
        std::string repeats;
        bool listMade = true;
        try {
            repeats.reserve(names.size() + 1);
        } catch (const std::bad_alloc &) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "checkEventTypes", "calloc", (int)names.size() + 1);
            tvqerrno = TVQE_NO_MEM;
            listMade = false;
        }
        if (listMade) {
            std::string unknown;
            int numRepeats = 0;
            // One flag for each type from 0 to 89. Types of 0 or less stop the scan and types
            // above lastTracked are skipped before the index is used, so seen is never read
            // outside its range.
            std::vector<bool> seen(lastTracked + 1, false);
            for (const std::string &name : tvqconf::blankWords(names)) {
                int kind = 0;
                int type = getEventTypeAndKind(name.c_str(), &kind);
                if (type <= 0) {
                    unknown = name;
                    break;
                }
                if (type > lastTracked) continue;
                // The first use of a type only sets its flag; later ones are collected. In "A B A
                // A", where both types are tracked, the third and fourth words are repeats,
                // numRepeats is 2 and the plural message is chosen.
                if (seen[type]) {
                    repeats += " " + name;
                    numRepeats++;
                }
                seen[type] = true;
            }
            if (numRepeats == 1)
                paramMessageFrom(
                    ctx, "checkEventTypes", LOG_ERR,
                    "Value <%s> of ALLOW_EVENT_TYPE contains duplicate event <%s>. Ignoring duplicate "
                    "event.",
                    value, repeats.c_str());
            else if (numRepeats > 1)
                paramMessageFrom(
                    ctx, "checkEventTypes", LOG_ERR,
                    "Value <%s> of ALLOW_EVENT_TYPE contains duplicate events <%s>. Ignoring duplicate "
                    "events.",
                    value, repeats.c_str());
            // The scan stopped at the first unknown name, so only that one is reported, after the
            // repeats found before it. Nothing is stored.
            if (!unknown.empty()) {
                paramMessage(ctx, LOG_ERR, "Value <%s> of <%s> contains unrecognized event <%s>. Ignored.",
                             value, row->key, unknown.c_str());
                return PARAM_KEY_OK;
            }
        }
        /* Repeats do no harm to the stream: the value is kept as written. */
        if (!shortText(ctx, row, value)) return PARAM_KEY_OK;
        return paramRuleS(ctx, row, value);
    });
}

int paramRuntimeLogInterval(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    if (!isint_(value))
        paramMessage(ctx, LOG_ERR, "Value <%s> of %s isn't a positive integer between 1 and %d; ignored",
                     value, row->key, kParamMaxPositive);
    // The bounds come from the row, 5 and 60 for this key. A 30 is stored; a 61 is reported and
    // replaced by row->fail, which is -1. While the event stream is off the field is not reached
    // and keeps what it had.
    int &field = *paramIntField(ctx, row);
    long v = 0;
    if (paramIntIn(value, row->low, row->high, &v)) {
        field = (int)v;
        return PARAM_KEY_OK;
    }
    paramMessage(ctx, LOG_ERR, "Value <%s> of %s isn't a positive integer between %d and %d; ignored", value,
                 row->key, row->low, row->high);
    field = row->fail;
    return PARAM_KEY_OK;
}

int paramEventStreamText(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    // The order of the two tests matters: while the stream is off the length is not looked at, so
    // a line brings one message and not two.
    if (!eventStreamOn(ctx, row) || !shortText(ctx, row, value)) return PARAM_KEY_OK;
    return paramRuleS(ctx, row, value);
}

int paramEventStreamFlag(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    return paramRuleYN(ctx, row, value);
}

// The directory must exist and be writable by the real user, which is the identity access() tests.
// The two refusals have their own messages and leave the field as it was; paramRuleS stores the
// path when both tests pass.
int paramPendingReasonsTmpDir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    if (!eventStreamOn(ctx, row)) return PARAM_KEY_OK;
    struct stat st;
    if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode)) {
        paramMessage(ctx, LOG_ERR,
                     "Value <%s> of %s is not a directory; ignoring line. Default location (/tmp) is used",
                     value, row->key);
    } else if (access(value, W_OK) != 0) {
        paramMessage(
            ctx, LOG_ERR,
            "PENDING_REASONS_TMP_DIR <%s> is not accessible; ignoring line. Default location (/tmp) is "
            "used",
            value);
    } else {
        return paramRuleS(ctx, row, value);
    }
    return PARAM_KEY_OK;
}

// The value is not read at all. Whatever is written, the line brings the message at the row's
// level and the field gets row->fail, which is 0 for this key.
int paramJobSwitch2Event(struct paramCtx *ctx, const struct paramKey *row, const char *) {
    paramWholeMessage(row->level, "%s: JOB_SWITCH2_EVENT is obsolete, use JOB_ARRAY_EVENTS_COMBINE instead.",
                      kParamReader);
    *paramIntField(ctx, row) = row->fail;
    return PARAM_KEY_OK;
}

// Compares a bare copy of the value without regard to case and stores the fixed word "query", so
// readers of the field see one spelling. "QUERY" is stored as "query". A refused value leaves the
// field alone.
int paramEnableDiagnose(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    char *bare = paramBareValue(value);
    if (!bare) return paramOutOfMemory(strlen(value) + 1);
    bool query = strcasecmp(bare, "query") == 0;
    // The copy belongs to this function. It is freed as soon as the comparison is done, so both
    // ways out below have nothing left to release.
    free(bare);
    if (query) return paramRuleS(ctx, row, "query");
    paramMessage(ctx, LOG_ERR, "ENABLE_DIAGNOSE value <%s> unrecognizable; ignored", value);
    return PARAM_KEY_OK;
}

int paramDiagnoseLogdir(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    struct stat st;
    if (stat(value, &st) == 0 && S_ISDIR(st.st_mode)) return paramRuleS(ctx, row, value);
    paramMessage(ctx, LOG_ERR, "Value <%s> of DIAGNOSE_LOGDIR not valid; ignored", value);
    // A refused directory clears the field, so a path stored earlier does not stay in force. The
    // conversion for PENDING_REASONS_TMP_DIR differs here and leaves its field untouched.
    paramTakeString(paramStrField(ctx, row), nullptr);
    return PARAM_KEY_OK;
}

int paramMegabytes(struct paramCtx *ctx, const struct paramKey *row, const char *value) {
    long v = 0;
    if (!paramIntRuleValue(ctx, row, value, 0, &v)) return PARAM_KEY_OK;
    // The field is 64 bits wide and is written through its offset as int64_t, so the member a row
    // names must have that type. A value of 4096 gives 4294967296 bytes, which a 32-bit int could
    // not hold.
    paramFieldAt<int64_t>(ctx, row->offset) = (int64_t)v * 1048576;
    return PARAM_KEY_OK;
}
