/*
 * Validates the key values that a live configuration request carries for one object, with one
 * entry point per object type. Values are found by keyword in a keymap table that ends at a row
 * with a null key, and problems are written as text into msg. Several checks return -1 simply
 * because msg is not empty, so msg must start out as an empty string; the host check counts its
 * errors instead. Share lists go on to tvq_parseShares, and a queue's FAIRSHARE first loses its
 * outer wrapper in LiC_trimQueueFairShare. The limit check also edits the table: it replaces the
 * NAME value and may drop empty limits.
 */
#include "batch/tvq.liveconf/tvq.lcobj.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <vector>
#include <string>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.profile.h"
#include "base/lib/lib.words.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.confshares.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"

// One less than INT_MAX. The largest int thus stays outside the accepted range, and the queue
// check relies on this when it treats a share of INT_MAX as out of range.
#define MAX_INT_VALUE 2147483646

namespace {

/* Every check message is a user-visible one, logged at the debug level. */
#define MSG(func, msg, ...) LiC_msglog(LOG_DEBUG, func, msg, __VA_ARGS__)

// The first matching row wins and the comparison is case-sensitive. A null table acts like an
// empty one and gives -1.
int rowOf(const keymap *keys, const char *key) {
    for (int i = 0; keys && keys[i].key; i++)
        if (strcmp(keys[i].key, key) == 0) return i;
    return -1;
}

/* The value of the key, null when the row is missing or has no value. */
char *valOf(const keymap *keys, const char *key) {
    // The result points into the table and is not a copy, so it is valid only until that row's
    // value is freed or replaced.
    int r = rowOf(keys, key);
    return r < 0 ? nullptr : keys[r].val;
}

// Separates a usable value from an empty one. An empty string still means that the key is present,
// which is why some callers test valOf against null instead.
bool given(const char *v) {
    return v != nullptr && *v != '\0';
}

/* A whole-text integer from lo to hi. */
bool intIn(const char *v, long long lo, long long hi) {
    // The text test comes first because strtoll alone would accept trailing garbage: "12x" would
    // read as 12.
    if (!isint_(v)) return false;
    long long n = strtoll(v, nullptr, 10);
    return n >= lo && n <= hi;
}

/* A whole-text number strictly between lo and hi. */
bool numBetween(const char *v, double lo, double hi) {
    // Both ends are excluded. With lo 0.0 a value of "0" is refused, while with lo -1.0 it passes.
    if (!isanumber_(v)) return false;
    double d = strtod(v, nullptr);
    return d > lo && d < hi;
}

// Text made up only of white space gives an empty string. When a first non-blank character exists
// a last one does too, so the length e - b + 1 is at least 1.
std::string strip(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\n\r\f\v"), e = s.find_last_not_of(" \t\n\r\f\v");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Can be called after a failed parse: null arrays are accepted, and a negative n frees no names.
void freeShares(char **names, int *shares, int n) {
    for (int i = 0; names && i < n; i++)
        free(names[i]);
    free(names);
    free(shares);
}

/* The user-shares flag word of a check: base, 0x40 for the client, 0x800
 * for rmmember (names that left may be unknown by now). */
int sharesFlags(int base, int action, int flag) {
    // The bits are added to the base and none is cleared. For example base 421 with flag set and a
    // rmmember action gives 421 + 64 + 2048 = 2533.
    if (flag) base |= 0x40;
    if (action == LiC_ACTION_RMMEMBER) base |= 0x800;
    return base;
}

} // namespace

int LiC_checkULimits(keymap *keys, char *msg) {
    static const char *const func = "LiC_checkULimits";
    if (keys == nullptr || msg == nullptr) return -1;
    // A bad value does not end the check, so one call can report several keywords. Missing and
    // empty values are skipped.
    for (const char *key : {"MAX_JOBS", "MAX_PEND_JOBS", "MAX_PEND_SLOTS"}) {
        char *v = valOf(keys, key);
        if (given(v) && !intIn(v, 0, MAX_INT_VALUE))
            MSG(func, msg, "<%s> for keyword <%s> must be a valid value between 0 and %d", v, key,
                MAX_INT_VALUE);
    }
    char *v = valOf(keys, "JL/P");
    if (given(v) && !numBetween(v, -1.0, 2147483648.0))
        MSG(func, msg, "<%s> is not a valid value for keyword <%s>", v, "JL/P");
    /* The user group's priority row sits elsewhere in its table than the
     * user's; both are found by name. */
    v = valOf(keys, "PRIORITY");
    if (given(v) && !intIn(v, 0, MAX_INT_VALUE))
        MSG(func, msg, "<%s> for keyword <%s> must be an greater between 0 and %d", v, "PRIORITY",
            MAX_INT_VALUE);
    // Text already in msg on entry counts as a failure here, even when every limit is good.
    return *msg ? -1 : 0;
}

int LiC_parseCheckKeyValues4User(LiveConfReq *, keymap *keys, char *msg, int) {
    return LiC_checkULimits(keys, msg) < 0 ? -1 : 0;
}

int LiC_parseCheckKeyValues4UserGrp(LiveConfReq *req, keymap *keys, char *msg, int flag) {
    static const char *const func = "LiC_parseCheckKeyValues4UserGrp";
    if (req == nullptr) return -1;
    int action = LiC_reqAction(req);
    // Adding or removing members uses a different base flag word from the other actions, because
    // the same USER_SHARES text is parsed under different rules.
    int flags = sharesFlags(action == LiC_ACTION_ADDMEMBER || action == LiC_ACTION_RMMEMBER ? 421 : 549,
                            action, flag);
    int result = LiC_checkULimits(keys, msg) < 0 ? -1 : 0;
    char *shares = valOf(keys, "USER_SHARES");
    // Without a USER_SHARES value the limits alone decide. An empty string is not null and still
    // goes to the parser.
    if (shares == nullptr) return result;
    // Any "@" in the text refuses the whole list before it is parsed. Only the wording depends on
    // the action.
    if (strchr(shares, '@') != nullptr) {
        if (action == LiC_ACTION_CREATE)
            MSG(func, msg, "Cannot specify user shares for a user or usergroup with the suffix \"@\"");
        else
            MSG(func, msg, "Cannot change user shares for a user or usergroup with the suffix \"@\"");
        return -1;
    }
    char **names = nullptr;
    int *values = nullptr;
    int line = 0;
    int n = tvq_parseShares(shares, func, &line, &names, &values, " in Live Config", msg, flags);
    // With flag set, a list that yields no shares (n is 0) is accepted; without it at least one
    // share is required.
    if ((flag && n < 0) || (!flag && n <= 0)) {
        // The general message is a fallback, used only when nothing more specific is in msg
        // already.
        if (!*msg) MSG(func, msg, "USER_SHARES syntax not valid");
        result = -1;
    }
    freeShares(names, values, n);
    return result;
}

int LiC_parseCheckKeyValues4Queue(LiveConfReq *req, keymap *keys, char *msg, int flag) {
    static const char *const func = "LiC_parseCheckKeyValues4Queue";
    if (req == nullptr || keys == nullptr || msg == nullptr) return -1;
    int action = LiC_reqAction(req);
    int flags = sharesFlags(action == LiC_ACTION_UPDATE ? 677 : 421, action, flag);
    for (const char *key : {"UJOB_LIMIT", "QJOB_LIMIT", "HJOB_LIMIT"}) {
        char *v = valOf(keys, key);
        if (given(v) && !intIn(v, 0, MAX_INT_VALUE))
            MSG("LiC_checkQLimits", msg, "%s value <%s> is not a non-negative integer between 0 and %d", key,
                v, MAX_INT_VALUE);
    }
    char *v = valOf(keys, "PJOB_LIMIT");
    if (given(v) && !numBetween(v, -1.0, 2147483648.0))
        MSG("LiC_checkQLimits", msg,
            "PJOB_LIMIT value <%s> is not a non-negative float number between 0.00 and %.2f", v,
            2147483648.0);
    // Taken before FAIRSHARE is looked at, so a limit error is kept even when the share list turns
    // out to be good.
    int result = *msg ? -1 : 0;
    char *fs = valOf(keys, "FAIRSHARE");
    if (fs == nullptr) return result;

    // The trim overwrites its argument, so it works on a copy; the table keeps the original text,
    // which the message below prints. A value that does not start with USER_SHARES leaves copy
    // null and is refused in the same way as a failed trim.
    char *copy = strncmp(fs, "USER_SHARES", 11) == 0 ? strdup(fs) : nullptr;
    if (copy == nullptr || !LiC_trimQueueFairShare(&copy) || copy == nullptr) {
        // Copy is null at this point on each path, since a failed trim has already freed it and
        // cleared the pointer. The call is then a no-op.
        free(copy);
        MSG(func, msg, "FAIRSHARE key-value <%s> not valid", fs);
        return -1;
    }
    char **names = nullptr;
    int *values = nullptr;
    int line = 0;
    int n = tvq_parseShares(copy, func, &line, &names, &values, " in Live Config", msg, flags);
    // Unlike the user group check, zero shares is no error here, whatever flag is.
    if (n < 0) {
        if (!*msg) MSG(func, msg, "FAIRSHARE syntax not valid");
        result = -1;
    }
    // INT_MAX is the one int above MAX_INT_VALUE, so this test enforces the upper bound. After a
    // failed parse n is negative and the loop does not run.
    for (int i = 0; i < n; i++)
        if (values[i] == INT_MAX) {
            MSG(func, msg, " <%s>: Share value of user <%s> isn't a positive integer between 1 and %d",
                req->identity ? req->identity : "", names[i], MAX_INT_VALUE);
            result = -1;
        }
    freeShares(names, values, n);
    free(copy);
    return result;
}

int LiC_parseCheckKeyValues4HostGrp(LiveConfReq *req, keymap *keys, char *msg, int) {
    static const char *const func = "LiC_checkHostGroupMember";
    if (req == nullptr || msg == nullptr) return -1;
    char *members = valOf(keys, "GROUP_MEMBER");
    // A host group request without GROUP_MEMBER fails with no message, so a caller cannot count on
    // msg being filled whenever -1 comes back.
    if (members == nullptr) return -1;
    int action = LiC_reqAction(req);
    std::set<std::string> seen;
    // getNextWord_ advances the pointer it is given, so it gets a separate cursor and members
    // keeps the start of the text.
    char *cursor = members;
    char *word;
    while ((word = getNextWord_(&cursor)) != nullptr) {
        // The insert reports whether the word was new. The first duplicate ends the scan, so words
        // after it are not examined; the message already makes the result -1.
        if (!seen.insert(word).second) {
            MSG(func, msg, "<%s> contains duplicate items <%s>", req->identity ? req->identity : "", word);
            break;
        }
        // Which characters are refused depends on the action. Add and remove refuse whatever
        // isRegExp matches as well as "@", an update refuses only "@", and any other action gets
        // just the duplicate test.
        if ((action == LiC_ACTION_ADDMEMBER || action == LiC_ACTION_RMMEMBER) && isRegExp(word))
            MSG(func, msg,
                "Cannot specify a group member with special character \"[\", \"]\", \"*\" or \"@\"");
        else if ((action == LiC_ACTION_ADDMEMBER || action == LiC_ACTION_RMMEMBER ||
                  action == LiC_ACTION_UPDATE) &&
                 strchr(word, '@') != nullptr)
            MSG(func, msg, "Cannot specify a group member with special character \"@\"");
    }
    return *msg ? -1 : 0;
}

namespace {

/* Rows of the limit table whose values are limits. */
const int LIMIT_FIRST = 15;        /* SLOTS */
// These constants are row positions, not keywords, so they hold only while the limit table keeps
// its order. Whoever inserts or moves a row must adjust them. The loops also stop at the real row
// count, so a shorter table is not overrun.
const int LIMIT_LAST = 28;         /* RESOURCE */
// Rows 15 to 26 have their values checked; rows 27 and 28 only take part in the clearing of empty
// values.
const int LIMIT_CHECKED_LAST = 26; /* ELIGIBLE_PEND_JOBS; the last two are lists */

/* A trailing percentage: the number is checked without its '%', which
 * goes back only when the number is good. */
bool checkPercent(char *v) {
    // The first "%" must also be the last character. If it is not, the value is refused and left
    // unchanged.
    char *pct = strchr(v, '%');
    if (pct == nullptr || pct[1] != '\0') return false;
    *pct = '\0';
    // For "150%" the text stays "150" after the failure, and the caller's message format adds the
    // sign back, so it prints <150%>. For "50%" the sign is restored and the table value is as
    // before.
    if (!intIn(v, 0, 100)) return false;
    *pct = '%';
    return true;
}

// Expects a non-empty v. It reports only through msg, and a keyword that matches none of the
// branches passes without a check.
void checkLimitValue(const char *key, char *v, char *msg) {
    static const char *const func = "LiC_parseCheckKeyValues4Limit";
    const char *intMsg = "%s value <%s> is not an integer between %d and %d";
    if (strcmp(key, "SLOTS") == 0) {
        // "!" gets its own message for SLOTS, while SLOTS_PER_PROCESSOR below accepts it as a
        // value.
        if (strcmp(v, "!") == 0)
            MSG(func, msg, "<%s> is not a valid value for the keyword <%s> in limit Live Reconfig", v, key);
        else if (!intIn(v, 0, MAX_INT_VALUE))
            MSG(func, msg, intMsg, key, v, 0, MAX_INT_VALUE);
    } else if (strcmp(key, "JOBS") == 0 || strcmp(key, "ELIGIBLE_PEND_JOBS") == 0) {
        if (!intIn(v, 0, MAX_INT_VALUE)) MSG(func, msg, intMsg, key, v, 0, MAX_INT_VALUE);
    } else if (strcmp(key, "SLOTS_PER_PROCESSOR") == 0) {
        if (strcmp(v, "!") != 0 && !numBetween(v, -1.0, 2147483648.0))
            MSG(func, msg, "%s value <%s> is not a float between %.2f and %.2f", key, v, 0.0, 2147483647.0);
    } else if (strcmp(key, "MEM") == 0 || strcmp(key, "TMP") == 0 || strcmp(key, "SWP") == 0) {
        if (strchr(v, '%') != nullptr) {
            // v may come back without its "%" when this fails, so the table row must not be used
            // as a configuration value after a refused check.
            if (!checkPercent(v)) MSG(func, msg, "%s value <%s%%> exceeds 100%%", key, v);
        } else if (!islongint_(v) || strtoull(v, nullptr, 10) > 9223372036854775806ULL) {
            MSG(func, msg, "%s value <%s> is not an integer between %d and %lld", key, v, 0,
                9223372036854775806LL);
        }
    } else if (strcmp(key, "FWD_TASKS") == 0) {
        if (strchr(v, '%') != nullptr) {
            if (!checkPercent(v)) MSG(func, msg, "%s value <%s%%> exceeds 100%%", key, v);
        } else if (!intIn(v, 0, MAX_INT_VALUE)) {
            MSG(func, msg, intMsg, key, v, 0, MAX_INT_VALUE);
        }
    } else if (strcmp(key, "MEM_PERCENTAGE") == 0 || strcmp(key, "TMP_PERCENTAGE") == 0 ||
               strcmp(key, "SWP_PERCENTAGE") == 0 || strcmp(key, "FWD_SLOTS") == 0) {
        // These keywords take a plain number from 0 to 100; a "%" sign is not stripped for them as
        // it is for MEM or FWD_TASKS.
        if (!intIn(v, 0, 100)) MSG(func, msg, "<%s> value exceeds 100%%", key);
    }
}

} // namespace

int LiC_parseCheckKeyValues4Limit(LiveConfReq *req, keymap *keys, char *msg, int) {
    static const char *const func = "LiC_parseCheckKeyValues4Limit";
    if (req == nullptr || keys == nullptr || msg == nullptr) return -1;
    int rows = 0;
    while (keys[rows].key)
        rows++;
    /* Outside an update a "-" limit means nothing is set. */
    if (LiC_reqAction(req) != LiC_ACTION_UPDATE)
        for (int i = LIMIT_FIRST; i <= LIMIT_LAST && i < rows; i++)
            if (keys[i].val != nullptr && keys[i].val[0] == '\0') {
                // The table owns its values, so they must come from malloc. Clearing the pointer
                // turns "present but empty" into "not set" for later readers. During an update the
                // empty string is kept, and the value checks below skip it.
                free(keys[i].val);
                keys[i].val = nullptr;
            }
    int nameRow = rowOf(keys, "NAME");
    if (nameRow < 0) {
        MSG(func, msg, "Bad keyword <%s> in limit Live Reconfig", "NAME");
    } else {
        // The copy is made before the old value is freed, so the row still holds a valid string if
        // memory runs out. A null identity becomes an empty name.
        char *copy = strdup(req->identity ? req->identity : "");
        if (copy == nullptr) {
            MSG(func, msg, "Out of memory");
            return -1;
        }
        free(keys[nameRow].val);
        keys[nameRow].val = copy;
    }
    if (valOf(keys, "ELIGIBLE_PEND_JOBS") && valOf(keys, "JOBS_PER_SCHED_CYCLE"))
        MSG(func, msg, "%s cannot be defined at the same time as %s: ignored", "ELIGIBLE_PEND_JOBS",
            "JOBS_PER_SCHED_CYCLE");
    // All rows are checked even after an error, so msg can cover several limits.
    for (int i = LIMIT_FIRST; i <= LIMIT_CHECKED_LAST && i < rows; i++)
        if (given(keys[i].val)) checkLimitValue(keys[i].key, keys[i].val, msg);
    return *msg ? -1 : 0;
}

// Returns the number of errors found, not 0 or -1, so that the host check can add it to its own
// count. The accepted range includes min and excludes max.
int LiC_checkLoadThreshold(keymap *keys, int row, char *msg, float min, float max) {
    static const char *const func = "LiC_checkLoadThreshold";
    if (keys == nullptr || row < 0 || keys[row].val == nullptr || keys[row].val[0] == '\0') return 0;
    std::string value = keys[row].val;
    size_t slash = value.find('/');
    std::string sched = strip(value.substr(0, slash));
    std::string stop = slash == std::string::npos ? std::string() : strip(value.substr(slash + 1));
    // The stripped parts plus the slash must make up the whole value, so blanks are refused once
    // there is a slash: "0.5 / 0.8" gives 3 + 3 + 1 = 7, less than its 9 characters, while
    // "0.5/0.8" is exactly 7. Without a slash, outer blanks are tolerated.
    if (slash != std::string::npos && sched.size() + stop.size() + 1 < value.size()) {
        MSG(func, msg, "You must specify \"loadSched[/loadStop]\" for load threshold");
        return 1;
    }
    const char *key = keys[row].key;
    bool wide = strcmp(key, "mem") == 0 || strcmp(key, "swp") == 0 || strcmp(key, "tmp") == 0;
    double bound = wide ? 9223372036854775808.0 : 2147483648.0;
    /* Not a number reads as the bound, so that it fails the range test. */
    auto number = [bound](const std::string &s) {
        if (!isanumber_(s.c_str())) return bound;
        double d = strtod(s.c_str(), nullptr);
        return d > -bound && d < bound ? d : bound;
    };
    int errors = 0;
    double s = number(sched);
    if (s < min || s >= max) {
        MSG(func, msg, "Value <%s> of loadSched <%s> is not a float number between %1.1f and %1.1f",
            sched.c_str(), key, (double)min, (double)max);
        errors++;
    }
    // The second half is optional: "0.5" and "0.5/" are both checked for loadSched only.
    if (!stop.empty()) {
        double t = number(stop);
        if (t < min || t >= max) {
            MSG(func, msg, "Value <%s> of loadStop <%s> is not a float number between %1.1f and %1.1f",
                stop.c_str(), key, (double)min, (double)max);
            errors++;
        }
    }
    return errors;
}

int LiC_parseCheckKeyValues4Host(LiveConfReq *req, keymap *keys, char *msg, int) {
    if (req == nullptr || msg == nullptr) return -1;
    // Errors are counted here and msg is not consulted for the result, so text left in it by an
    // earlier check does not make this one fail.
    int errors = 0;
    if (req->identity && strlen(req->identity) > 63) {
        MSG("LiC_parseCheckKeyValues4Host", msg, "Host name longer than the maximum allowed length %d", 63);
        errors++;
    }
    // The name length is checked even without a table, so a request that carries only an identity
    // can still be refused.
    if (keys == nullptr) return errors ? -1 : 0;
    char *v = valOf(keys, "type");
    if (v && strlen(v) > 39) {
        MSG("LiC_checkHostBaseParams", msg, "Host type longer than the maximum allowed length %d", 39);
        errors++;
    }
    v = valOf(keys, "model");
    if (v && strlen(v) > 39) {
        MSG("LiC_checkHostBaseParams", msg, "Host model longer than the maximum allowed length %d", 39);
        errors++;
    }
    v = valOf(keys, "EXIT_RATE");
    // The lower end is excluded, so an EXIT_RATE of 0 is refused.
    if (given(v) && !numBetween(v, 0.0, 2147483648.0)) {
        MSG("LiC_checkHostBatchParams", msg, "<%s> is not a valid value for the key <%s>", v, "EXIT_RATE");
        errors++;
    }
    // The large bounds are powers of two, which a float holds exactly; 2147483647 would be rounded
    // up. As max is excluded, ut accepts 0.95 but not 1.
    static const struct {
        const char *key;
        float max;
    } loads[] = {
        {"io", 2147483648.0f},
        {"it", 2147483648.0f},
        {"ls", 2147483648.0f},
        {"mem", 9223372036854775808.0f},
        {"pg", 2147483648.0f},
        {"r15s", 2147483648.0f},
        {"r1m", 2147483648.0f},
        {"r15m", 2147483648.0f},
        {"swp", 9223372036854775808.0f},
        {"tmp", 9223372036854775808.0f},
        {"ut", 1.0f},
    };
    for (const auto &l : loads) {
        int row = rowOf(keys, l.key);
        // LiC_checkLoadThreshold indexes the table directly, so keywords the table lacks are left
        // out here.
        if (row >= 0) errors += LiC_checkLoadThreshold(keys, row, msg, 0.0f, l.max);
    }
    v = valOf(keys, "MXJ");
    if (given(v) && strcmp(v, "!") != 0 && !intIn(v, 0, MAX_INT_VALUE)) {
        MSG("LiC_checkHLimits", msg, "<%s> is not a valid value for the key <%s>", v, "MXJ");
        errors++;
    }
    v = valOf(keys, "JL/U");
    if (given(v) && !intIn(v, 0, MAX_INT_VALUE)) {
        MSG("LiC_checkHLimits", msg, "<%s> is not a valid value for the key <%s>", v, "JL/U");
        errors++;
    }
    return errors ? -1 : 0;
}

// Returns an array whose entries and names belong to the caller, who frees each name and then the
// array. Null with *count at 0 stands for a missing value, a bad value or lack of memory; only the
// last two of the bad-input cases and the empty value leave text in msg.
struct LiC_guarPoolDistribution *LiC_checkGuarPoolDistribution(keymap *keys, char *msg, int *count) {
    static const char *const func = "LiC_checkGuarPoolDistribution";
    if (count == nullptr) return nullptr;
    *count = 0;
    const char *key = "DISTRIBUTION";
    char *v = valOf(keys, key);
    if (v == nullptr) return nullptr;
    if (*v == '\0') {
        MSG(func, msg, "Key-value string <%s> cannot be empty", key);
        return nullptr;
    }
    // The splitter walks a writable copy, so v stays whole for the messages, which quote the full
    // value and not just the bad entry.
    std::string text = v;
    char *cursor = &text[0];
    struct Entry {
        std::string name;
        int value, kind;
    };
    std::vector<Entry> entries;
    bool bad = false;
    char *item;
    int n = 0;
    while (!bad && (item = getNextValueQ2_(&cursor, '[', ']')) != nullptr) {
        n++;
        std::string e = item;
        size_t comma = e.find(',');
        if (comma == std::string::npos) {
            MSG(func, msg, "<%s> in <%s> is missing a comma", v, key);
            bad = true;
            break;
        }
        // An item "sc1,30%" gives the name "sc1" and the number "30" with kind LIC_GPOOL_PERCENT;
        // "sc2,5" gives 5 with LIC_GPOOL_ABSOLUTE.
        std::string name = e.substr(0, comma), num = e.substr(comma + 1);
        int kind = LIC_GPOOL_ABSOLUTE;
        size_t pct = num.find('%');
        if (pct != std::string::npos) {
            num.resize(pct);
            kind = LIC_GPOOL_PERCENT;
        }
        if (!intIn(num.c_str(), 0, MAX_INT_VALUE)) {
            MSG(func, msg, "<%s> is not a valid value for <%s>", v, key);
            bad = true;
        } else if (kind == LIC_GPOOL_PERCENT && strtol(num.c_str(), nullptr, 10) > 100) {
            MSG(func, msg, "<%s> in <%s> cannot exceed 100%%", v, key);
            bad = true;
        } else {
            entries.push_back({name, (int)strtol(num.c_str(), nullptr, 10), kind});
        }
    }
    // Text without a single bracketed item never enters the loop, so it has to be caught here.
    if (!bad && n == 0) {
        MSG(func, msg, "<%s> in <%s> has missing or mismatched square brackets", v, key);
        bad = true;
    }
    // One bad entry discards the good ones before it; a partial distribution is never returned.
    if (bad || entries.empty()) return nullptr;
    auto *out =
        (struct LiC_guarPoolDistribution *)calloc(entries.size(), sizeof(struct LiC_guarPoolDistribution));
    if (out == nullptr) return nullptr;
    for (size_t i = 0; i < entries.size(); i++) {
        out[i].name = strdup(entries[i].name.c_str());
        out[i].value = entries[i].value;
        out[i].kind = entries[i].kind;
        if (out[i].name == nullptr) {
            // Entry i has no name, so just the names before it are released along with the array.
            for (size_t j = 0; j < i; j++)
                free(out[j].name);
            free(out);
            return nullptr;
        }
    }
    *count = (int)entries.size();
    return out;
}

int LiC_parseCheckKeyValues4GuarPool(LiveConfReq *req, keymap *keys, char *msg, int) {
    if (keys == nullptr || req == nullptr || msg == nullptr) return -1;
    if (req->identity == nullptr || req->identity[0] == '\0') {
        char *name = valOf(keys, "NAME");
        MSG("LiC_parseCheckKeyValues4GuarPool", msg, "<%s> is not a valid guaranteed resource pool name",
            name ? name : "NULL");
        return -1;
    }
    int n = 0;
    struct LiC_guarPoolDistribution *d = LiC_checkGuarPoolDistribution(keys, msg, &n);
    // A request without DISTRIBUTION also ends here and is refused, in that case with no message.
    if (d == nullptr || n < 1) {
        free(d);
        return -1;
    }
    // Only the validity matters to this check, so the parsed distribution is released at once.
    for (int i = 0; i < n; i++)
        free(d[i].name);
    free(d);
    return 0;
}

// Accepts whatever it is given, null arguments included, and leaves msg as it was.
int LiC_parseCheckKeyValues4ServiceClass(LiveConfReq *, keymap *, char *, int) {
    return 0;
}

// Reduces "USER_SHARES[[u1,5] [u2,3]]" to "[u1,5] [u2,3]" in place. *value must come from malloc:
// when the outer brackets are missing or reversed, the string is freed, *value becomes null and 0
// is returned. A null argument counts as success, so callers must test the pointer too.
int LiC_trimQueueFairShare(char **value) {
    if (value == nullptr || *value == nullptr) return 1;
    char *v = *value;
    char *open = strchr(v, '[');
    char *close = strrchr(v, ']');
    if (open == nullptr || close == nullptr || close < open) {
        free(v);
        *value = nullptr;
        return 0;
    }
    for (char *p = v; p <= open; p++)
        *p = ' ';
    *close = ' ';
    std::string s = strip(v);
    // The stripped text is never longer than the original, so it fits the same buffer with its
    // terminator.
    memcpy(v, s.c_str(), s.size() + 1);
    return 1;
}

// Returns 1 for a well-formed value and 0 otherwise. The reason goes to msg when there is one;
// *code is written only when msg is null.
int LiC_checkQueueFairShare(char *value, char *msg, int *code) {
    static const char *const func = "LiC_checkQueueFairShare";
    if (value == nullptr) return 1;
    std::string v = value;
    auto fail = [&](int c, const char *fmt) {
        if (msg)
            MSG(func, msg, fmt, value);
        else if (code)
            *code = c;
        return 0;
    };
    const char *bracketMsg = "<%s> in FAIRSHARE has missing or mismatched square brackets";
    // Skips 11 characters, the length of USER_SHARES, by position alone; the word itself is not
    // compared here.
    size_t p = v.size() < 11 ? v.size() : 11;
    while (p < v.size() && (v[p] == ' ' || v[p] == '\t'))
        p++;
    if (p >= v.size() || v[p] != '[') return fail(-1, bracketMsg);
    // The opening bracket at p is already counted. For "[[u1,5] [u2,3]]" the counts reach 3 and 3
    // at the final bracket, which sets balanced; after that only white space may follow.
    int opens = 1, closes = 0;
    bool balanced = false;
    char last = '['; /* the last bracket seen */
    bool textSince = false;
    for (size_t i = p + 1; i < v.size(); i++) {
        char c = v[i];
        if (balanced) {
            if (!isspace((unsigned char)c)) return fail(-2, bracketMsg);
            continue;
        }
        if (c == '[' || c == ']') {
            /* Text may stand only inside a "[user, share]" pair. */
            if (textSince && !(last == '[' && c == ']')) return fail(-3, bracketMsg);
            if (c == '[')
                opens++;
            else
                closes++;
            last = c;
            textSince = false;
            if (opens == closes) balanced = true;
        } else if (!isspace((unsigned char)c)) {
            textSince = true;
        }
    }
    // Reached when the text ends with a bracket still open, as in "[[u1,5]".
    if (!balanced) return fail(-4, " <%s> in FAIRSHARE has missing or mismatched square brackets");
    if (!msg && code) *code = 1;
    return 1;
}

// Returns 1 when the name may be used for a user group and 0 when not. A null name gives 0 without
// a message.
int LiC_checkUGnameValid(char *name, char *msg) {
    static const char *const func = "LiC_checkUGnameValid";
    if (name == nullptr) return 0;
    if (strcmp(name, "default") == 0 || strcmp(name, "others") == 0) {
        MSG(func, msg, "Group name <%s> conflicts with reserved word", name);
        return 0;
    }
    size_t len = strlen(name);
    // "@" is refused only as the last character, "*" anywhere. The length test keeps an empty name
    // from reading before its start.
    if ((len > 0 && name[len - 1] == '@') || strchr(name, '*') != nullptr) {
        MSG(func, msg, "User group name <%s> is not valid", name);
        return 0;
    }
    // The lookup may change tqerrno, and finding no user is the wanted outcome here, so the
    // caller's error value is put back.
    int saved = tqerrno;
    struct passwd *pw = getpwtavuserEnh(name);
    tqerrno = saved;
    if (pw != nullptr) {
        MSG(func, msg, "Group name <%s> conflicts with user login name", name);
        return 0;
    }
    return 1;
}

namespace {

/* The name service lookups of a shares list can be slow on large sites:
 * each is timed when the profiler or the timing level asks for it. */
template <typename F> auto timedLookup(const char *name, F lookup) {
    tqCallTimer timer;
    int *site = tq_timerSite(name);
    tq_timerStart(&timer, site, 2);
    auto found = lookup();
    tq_timerStop(&timer, site, name);
    return found;
}

} // namespace

// Returns the group entry when the name should be taken as a Unix group, else null. A trailing
// slash, as in "staff/", asks for the group "staff" outright and skips the user lookup; a lone "/"
// is treated as an ordinary name.
struct group *LiC_isANewUnixusergroup(char *name) {
    if (name == nullptr) return nullptr;
    size_t len = strlen(name);
    if (len >= 2 && name[len - 1] == '/') {
        std::string g(name, len - 1);
        return timedLookup("parseShares_getprnam", [&] { return mygetgrnam(g.c_str()); });
    }
    // A user of the same name takes precedence over a group, so the order of these lookups
    // matters. The reserved words are never looked up as groups in this plain form.
    if (timedLookup("parseShares_getpwnam", [&] { return getpwtavuserEnh(name); }) != nullptr) return nullptr;
    if (strcmp(name, "default") == 0 || strcmp(name, "others") == 0) return nullptr;
    return timedLookup("parseShares_getgrnam", [&] { return mygetgrnam(name); });
}
