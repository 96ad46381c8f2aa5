/* Value checks of single keywords of the parameters and queues files. */
#include "batch/tvq.conf/tvq.paramcheck.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>

#include <string>
#include <string_view>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.proto/tvq.strutil.h"

// Written only by parseRemoveHungJob, and only when its apply argument is non-zero. A bare
// "runlimit" and the "all" form set all four; a list sets just the pairs it names and leaves the
// other pair as it was.
int forceKillRunLimit = 0;
int forceKillRunLimitTimeout = 0;
int removeJobHostUnavailable = 0;
int removeJobHostUnavailableTimeout = 0;

namespace {

// Longest text looked at: parseRemoveHungJob cuts each item of a list to this, the PLAN and
// watchdog checks cut the whole value.
constexpr size_t kMaxItemText = 511;
constexpr int kDefaultWait = 10;

// The result points into the caller's text and is not NUL-terminated at its end, so users must go
// by its size. The casts matter because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isspace((unsigned char)s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isspace((unsigned char)s.back()))
        s.remove_suffix(1);
    return s;
}

// Comparing the sizes first keeps a mere prefix such as "run" from matching "runlimit".
bool equalsNoCase(std::string_view a, const char *b) {
    return a.size() == strlen(b) && strncasecmp(a.data(), b, a.size()) == 0;
}

/* A whole decimal integer within [lo, hi]. */
bool intIn(std::string_view s, long lo, long hi, int *out) {
    // Ten digits at most keep the sum within a 64-bit long before the range test. Signs are
    // refused as non-digits, and leading zeros count towards the ten.
    if (s.empty() || s.size() > 10) return false;
    long v = 0;
    for (char c : s) {
        if (!isdigit((unsigned char)c)) return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = (int)v;
    return true;
}

/* "wait_time=N" (blanks allowed after '=' only) with N >= 1. */
bool waitTime(std::string_view s, int *wait) {
    s = trim(s);
    static const char kKey[] = "wait_time";
    // Requiring more than the nine key characters guarantees that front() below has a character to
    // read. "wait_time= 5" gives 5, while "wait_time =5" fails because a blank follows the key.
    if (s.size() <= sizeof kKey - 1 || strncasecmp(s.data(), kKey, sizeof kKey - 1) != 0) return false;
    s.remove_prefix(sizeof kKey - 1);
    if (s.front() != '=') return false;
    return intIn(trim(s.substr(1)), 1, INT_MAX, wait);
}

} // namespace

char *dupStringCommand(const char *value) {
    if (!value) return nullptr;
    std::string_view s = trim(value);
    // Quotes are stripped only when no other quote lies between them: "a b" loses its pair, but
    // "a" "b" stays whole, since cutting its ends would leave unbalanced text.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"' &&
        s.substr(1, s.size() - 2).find('"') == std::string_view::npos)
        s = trim(s.substr(1, s.size() - 2));
    // The view may end before the string does, so the copy is bounded by size. A blank value
    // yields an empty string, not NULL; the caller frees the result.
    return strndup(s.data(), s.size());
}

int parseRemoveHungJob(const char *value, int apply) {
    if (!value || !*value) return TVQE_BAD_ARG;
    std::string_view s = value;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // Everything from the last quote on is dropped along with the opening one; an opening quote
    // without a partner is simply removed.
    if (!s.empty() && s.front() == '"') {
        s.remove_prefix(1);
        size_t q = s.rfind('"');
        if (q != std::string_view::npos) s = s.substr(0, q);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    // The bare word differs from the same word in a list: here the wait becomes 0 and the host
    // pair is switched off, whereas "runlimit:host_unavail" gives both pairs a wait of 10.
    if (equalsNoCase(s, "runlimit")) {
        if (apply) {
            forceKillRunLimit = 1;
            forceKillRunLimitTimeout = 0;
            removeJobHostUnavailable = 0;
            removeJobHostUnavailableTimeout = 0;
        }
        return 0;
    }
    // "all" is recognised only without a colon, so it can't be combined with other items.
    // "all,wait_time=5" sets both waits to 5; any other single item falls through to the loop.
    if (s.find(':') == std::string_view::npos) {
        if (s.size() > kMaxItemText) return TVQE_BAD_ARG;
        s = trim(s);
        if (s.empty()) return TVQE_CONF_WARNING;
        size_t comma = s.find(',');
        std::string_view first = trim(s.substr(0, comma));
        if (comma != std::string_view::npos && first.empty()) return TVQE_CONF_WARNING;
        if (equalsNoCase(first, "all")) {
            int wait = kDefaultWait;
            if (comma != std::string_view::npos && !waitTime(s.substr(comma + 1), &wait))
                return TVQE_CONF_WARNING;
            if (apply) {
                forceKillRunLimit = removeJobHostUnavailable = 1;
                forceKillRunLimitTimeout = removeJobHostUnavailableTimeout = wait;
            }
            return 0;
        }
    }
    bool seenRun = false, seenHost = false;
    int items = 0;
    size_t start = 0;
    for (;;) {
        // For "runlimit,wait_time=5:host_unavail" the colon is at 20, so the first item sets a
        // wait of 5 and the next starts at 21 and takes the default 10.
        size_t colon = s.find(':', start);
        std::string_view item =
            s.substr(start, colon == std::string_view::npos ? s.size() - start : colon - start);
        if (item.size() > kMaxItemText) item = item.substr(0, kMaxItemText);
        item = trim(item);
        // Also catches a leading, doubled or trailing colon, each of which leaves an empty item.
        if (item.empty()) return TVQE_CONF_WARNING;
        size_t comma = item.find(',');
        std::string_view name = trim(item.substr(0, comma));
        int wait = kDefaultWait;
        if (comma != std::string_view::npos && !waitTime(item.substr(comma + 1), &wait))
            return TVQE_CONF_WARNING;
        bool run = equalsNoCase(name, "runlimit");
        if (!run && !equalsNoCase(name, "host_unavail")) return TVQE_CONF_WARNING;
        // Bound to the flag of the named item, so a second occurrence of the same name is refused.
        bool &seen = run ? seenRun : seenHost;
        if (seen) return TVQE_CONF_WARNING;
        seen = true;
        if (apply) {
            (run ? forceKillRunLimit : removeJobHostUnavailable) = 1;
            (run ? forceKillRunLimitTimeout : removeJobHostUnavailableTimeout) = wait;
        }
        items++;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return items > 0 ? 0 : TVQE_CONF_WARNING;
}

int validatePlanSettings(const char *value, int *delay, int *maxJobs, int *reschedTime) {
    int d = -1, m = -1, r = INT_MAX;
    // Every exit goes through here, so the outputs are written even on -1 and then hold whatever
    // was read before the bad item.
    auto done = [&](int rc) {
        if (delay) *delay = d;
        if (maxJobs) *maxJobs = m;
        if (reschedTime) *reschedTime = r;
        return rc;
    };
    if (!value) return done(-1);
    std::string_view all = value;
    if (equalsNoCase(all, "n") || equalsNoCase(all, "no")) return done(0);
    if (equalsNoCase(all, "y") || equalsNoCase(all, "yes")) return done(1);
    std::string_view s = all.substr(0, std::min(all.size(), kMaxItemText));
    // "delay[5] rsched_time[0]" leaves d 5, m -1 and r 0 and returns 1. An empty value skips the
    // loop and counts as enabled with the defaults; a repeated key keeps its last value.
    while (!trim(s).empty()) {
        size_t open = s.find('[');
        if (open == std::string_view::npos) return done(-1);
        std::string_view key = trim(s.substr(0, open));
        /* Every value is closed by its bracket, the last one too. */
        size_t close = s.find(']', open + 1);
        if (close == std::string_view::npos) return done(-1);
        std::string_view val = trim(s.substr(open + 1, close - open - 1));
        if (key.empty() || val.empty()) return done(-1);
        int n = 0;
        // Name and range are tested together, so a known key with an out-of-range number ends in
        // the same refusal as an unknown key.
        if (equalsNoCase(key, "delay") && intIn(val, 0, 525600, &n))
            d = n;
        else if (equalsNoCase(key, "max_jobs") && intIn(val, 1, INT_MAX, &n))
            m = n;
        else if (equalsNoCase(key, "rsched_time") && intIn(val, 0, INT_MAX, &n))
            r = n;
        else
            return done(-1);
        s.remove_prefix(close + 1);
    }
    return done(1);
}

int validateWatchdog(const char *value, char **script, int *init, int *period) {
    if (!value) return 0;
    std::string_view s = value;
    s = s.substr(0, std::min(s.size(), kMaxItemText));
    while (!trim(s).empty()) {
        size_t open = s.find('[');
        if (open == std::string_view::npos) return -1;
        std::string_view key = trim(s.substr(0, open));
        size_t close = s.find(']', open + 1);
        // Unlike PLAN, a missing last bracket is accepted: the value then runs to the end of the
        // text.
        std::string_view val = trim(
            s.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
        if (key.empty() || val.empty()) return -1;
        int n = 0;
        if (equalsNoCase(key, "script")) {
            if (script) {
                // Copied before the old text is freed, so a failed allocation leaves *script
                // intact. *script must be NULL or heap memory on entry.
                char *copy = strndup(val.data(), val.size());
                if (!copy) return -1;
                free(*script);
                *script = copy;
            }
        } else if ((equalsNoCase(key, "init") || equalsNoCase(key, "period")) &&
                   intIn(val, 30, INT_MAX, &n)) {
            int *out = equalsNoCase(key, "init") ? init : period;
            if (out) *out = n;
        } else {
            return -1;
        }
        // Needed before the advance: npos + 1 wraps to 0, which would remove nothing and repeat
        // the same item forever.
        if (close == std::string_view::npos) break;
        s.remove_prefix(close + 1);
    }
    return 0;
}

namespace {

// The second character is read only after the first matched, so an empty string is never read past
// its end.
bool driveForm(const char *s) {
    return isalpha((unsigned char)s[0]) && s[1] == ':';
}
bool uncForm(const char *s) {
    return s[0] == '\\' && s[1] == '\\';
}

/* The directory forms of a value that may give a path for UNIX hosts and
 * one for Windows hosts, separated by '|'.  spool accepts the "%"
 * patterns a spool directory may hold and wants an absolute or patterned
 * path without '|'. */
int dirForm(char *value, const char *func, const char *keyword, bool spool) {
    if (!value || !keyword) return -1;
    size_t len = strlen(value);
    tq_syslog(LOG_DEBUG, "%s: the %s is %s, and %d \n", func, keyword, value, (int)len);
    if (len > MAX_SERIATE_CHARS) return -1;
    if (len == 0) return 0;
    char *bar = strchr(value, '|');
    if (!bar) {
        size_t skip = 0;
        while (isspace((unsigned char)value[skip]))
            skip++;
        // The ranges overlap, hence memmove; the extra 1 carries the terminator along.
        memmove(value, value + skip, len - skip + 1);
        // Outside spool mode any text without '|' passes. In spool mode a leading '%' that
        // chkPattern refused is an error, and otherwise only a UNC or drive path is left.
        if (!spool || value[0] == '/' || chkPattern(value)) return 0;
        if (value[0] == '%') return -1;
        return uncForm(value) || driveForm(value) ? 0 : -1;
    }
    if (strchr(bar + 1, '|')) return -1;
    std::string unixPart(value, (size_t)(bar - value));
    tq_syslog(LOG_DEBUG, "%s: the UNIX's %s is %s \n", func, keyword, unixPart.c_str());
    // An empty or one-character UNIX part passes unchecked, so "|C:\tmp" is valid. Blanks are not
    // trimmed here, so a part starting with one fails the '/' test.
    if (unixPart.size() > 1 && unixPart[0] != '/' && !(spool && chkPattern(unixPart.c_str()))) return -1;
    const char *nt = bar + 1;
    while (isspace((unsigned char)*nt))
        nt++;
    tq_syslog(LOG_DEBUG, "%s: the NT's %s is %s \n", func, keyword, nt);
    for (int i = 0; nt[i]; i++)
        tq_syslog(LOG_DEBUG, "%s: NT's %s[%d] is %c\n", func, keyword, i, nt[i]);
    // A Windows part shorter than two characters, including none, is accepted like a UNC path;
    // "/tmp|C:\tmp" goes on to the drive tests and passes them.
    if (strlen(nt) < 2 || uncForm(nt)) return 0;
    /* A Windows path names a drive: a spool pattern there is let past the
     * drive test but still has to begin with the drive letter. */
    if (!(spool && chkPattern(nt)) && nt[1] != ':') return -1;
    return isalpha((unsigned char)nt[0]) ? 0 : -1;
}

} // namespace

int checkJobCwdDir(char *value, const char *keyword) {
    return dirForm(value, "checkJobCwdDir", keyword, false);
}

int checkSpoolDir(char *value) {
    return dirForm(value, "checkSpoolDir", "JOB_SPOOL_DIR", true);
}

int checkJobAttaDir(char *value) {
    if (!value || checkSpoolDir(value) != 0) return 0;
    // Measured only now because checkSpoolDir may have shifted the text. The length test below
    // keeps a lone "/" from being cut to nothing.
    size_t len = strlen(value);
    if (len > 1 && (value[len - 1] == '/' || value[len - 1] == '\\')) value[--len] = '\0';
    std::string path = value;
    if (len >= 3 && uncForm(value)) {
        // Counts the names after the leading backslashes: "\\host" has one and is refused,
        // "\\host\share" has two and gets a closing '/' for stat. The slash goes on the local
        // copy, never into value.
        int parts = 0;
        bool inPart = false;
        for (const char *p = value + 2; *p; p++) {
            bool sep = *p == '/' || *p == '\\';
            if (!sep && !inPart) parts++;
            inPart = !sep;
        }
        if (parts <= 1) return 0;
        if (parts == 2) path += '/';
    }
    struct stat st;
    // Any stat failure, a missing directory or a denied search alike, gives 0.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

namespace {
int isFreqEnabled = 0;
} // namespace

// The flag is kept as given, not reduced to 0 or 1, and the getter returns that same number.
void setFrequencyFlag4Lib(int flag) {
    isFreqEnabled = flag;
}

int getFrequencyFlag4Lib(void) {
    return isFreqEnabled;
}
