/* Share lists. */
#include "batch/tvq.conf/tvq.confshares.h"

#include <grp.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.liveconf/tvq.lcreq.h"
#include "batch/tvq.proto/tvq.error.h"

// Turns the text of a share list into two parallel arrays, names and shares, and can hand the
// result to a user group record. Blank text becomes a single default entry and sets the flag
// declared here, which this code does not clear again. Other text goes through parseList, which
// cuts out one bracketed entry at a time, checks it, looks its name up when options are given, and
// may replace a group by its members. Entries collect in C++ containers and are copied to malloc
// storage at the end. A Parse object carries the place, the options and the refused mark to the
// complaints.
int defaultShareAcct = 0;

namespace {

const char kFunc[] = "tvq_parseShares";

/* Longest copy of an entry kept for messages, and where a longer one is
 * cut before "...]". */
constexpr size_t kEntryCopy = 1023;
// A 1024 character entry is cut to 1018 and gains the four of "...]", which makes 1022 and stays
// within kEntryCopy.
constexpr size_t kEntryCut = 1018;

std::string vformat(const char *fmt, va_list ap) {
    va_list again;
    // The measuring pass uses up its va_list, so it runs on a copy and leaves ap for the pass that
    // writes.
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, again);
    va_end(again);
    std::string s(n > 0 ? (size_t)n : 0, '\0');
    // The size plus one lets vsnprintf put its terminator where the string keeps its own. An empty
    // or failed format gives an empty string.
    if (n > 0) vsnprintf(s.data(), s.size() + 1, fmt, ap);
    return s;
}

struct Parse {
    const char *fname;
    int line;
    const char *section;
    char *msg;
    int options;
    bool refused = false; /* check mode met a complaint */

    bool check() const { return options & SHARES_CHECK; }

    /* Logs one complaint under "File <fname>[section] at line <n>: ",
     * sets the warning number, and in check mode marks the parse refused.
     * The live reply gets live, or the complaint without its place (the
     * live reconfiguration has no file to point at). */
    void complain(int level, bool withSection, const char *live, const char *fmt, ...)
        __attribute__((format(printf, 5, 6))) {
        va_list ap;
        va_start(ap, fmt);
        std::string body = vformat(fmt, ap);
        va_end(ap);
        tq_syslog(level, "%s: File %s%s at line %d: %s", kFunc, fname, withSection ? section : "", line,
                  body.c_str());
        if (msg) LiC_msglog(level, fname, msg, "%s", live ? live : body.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        // The mark is never taken back. complain itself does not stop anything, so the parsing
        // code has to test refused after the call and return -1.
        if (check()) refused = true;
    }
};

/* The entry text for messages. */
std::string entryCopy(const std::string &text) {
    if (text.size() <= kEntryCopy) return text;
    return text.substr(0, kEntryCut) + "...]";
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

/* The next word of s from *at, stopping at end; empty when none. */
std::string nextWord(const std::string &s, size_t *at, size_t end) {
    size_t i = *at;
    while (i < end && isBlank(s[i]))
        i++;
    // *at ends up just behind the word, so a second call reads on from there: on " u1  5" the
    // first call gives u1 and the second gives 5.
    size_t start = i;
    while (i < end && !isBlank(s[i]))
        i++;
    *at = i;
    return s.substr(start, i - start);
}

bool isOthersOrDefault(const std::string &n) {
    return n == "others" || n == "default" || n == "others@" || n == "default@";
}

/* The outcome of the name lookups of one entry. */
enum class Resolve { Group, User, Unknown, Skip, NoMem };

struct Result {
    std::vector<std::string> names;
    std::vector<int> shares;
    std::set<std::string> own; /* names added as entries of their own */

    // The index found also fits shares, because both vectors grow together. With no match the
    // result is -1.
    int find(const std::string &n) const {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == n) return (int)i;
        return -1;
    }
};

/* Whether a name of the list is a group: a user group of the
 * configuration, or a Unix group (whose users are added when the list is
 * expanded).  -1 ends the parse, 0 drops the entry, 1 goes on with *group
 * set. */
int lookUpName(Parse &p, const std::string &name, const std::string &bare, std::set<std::string> &written,
               bool *group) {
    *group = false;
    groupInfoEnt *g = findGroupInfo(bare.c_str(), USER_GRP);
    // A group record that is marked as not defined does not count, and the name goes on to the
    // user and Unix group lookups. The order matters: a name that is both a user and a Unix group
    // is taken as the user.
    if (g && !(g->options & GRP_OPT_NOT_DEFINED)) *group = true;
    bool user = !*group && getpwtavuserEnh(bare.c_str()) != nullptr;
    if (!*group && !user) {
        struct group *gr = nullptr;
        // A trailing slash asks for a Unix group by the name in front of it, so "dev/" looks up
        // "dev". Plain "default" and "others" are kept away from this lookup, so a Unix group of
        // that name cannot take over the keyword.
        bool slash = !bare.empty() && bare.back() == '/';
        if (slash)
            gr = mygetgrnam(bare.substr(0, bare.size() - 1).c_str());
        else if (bare != "default" && bare != "others")
            gr = mygetgrnam(bare.c_str());
        if (!gr && bare != "default" && bare != "others") {
            // Outside check mode an unknown name is only reported. The function still returns 1
            // with *group false, and the entry is stored like a user.
            if (!(p.options & SHARES_QUIET_UNKNOWN)) {
                std::string live = "Unknown name <" + bare +
                                   "> in [user, share]; May be a Windows user or of another domain.";
                p.complain(LOG_WARNING, false, live.c_str(), "%s", live.c_str());
                if (p.refused) return -1;
            }
        } else if (gr && (p.options & SHARES_EXPAND)) {
            if (!addUnixGrp(gr, slash ? bare.c_str() : nullptr, p.fname, p.line, p.section, 0)) {
                // Memory running out ends the parse, while any other failure is taken as a group
                // without usable users and costs only this entry.
                if (tvqerrno == TVQE_NO_MEM) return -1;
                p.complain(LOG_WARNING, false, nullptr, "No valid users defined in Unix group <%s>; ignoring",
                           bare.c_str());
                // The dropped name is forgotten again, so a later entry with the same name is not
                // refused as a duplicate.
                written.erase(name);
                return p.refused ? -1 : 0;
            }
            *group = true;
        } else if (gr) {
            *group = true;
        }
    }
    return 1;
}

/* A group@ entry: the group itself when the list is not expanded, else
 * each of its members with the group's share; -1 ends the parse. */
int addGroupEntry(Parse &p, Result &out, const std::string &name, const std::string &bare, int value) {
    if (!(p.options & SHARES_EXPAND)) {
        if (out.find(name) < 0) {
            out.names.push_back(name);
            out.shares.push_back(value);
        }
        return 0;
    }
    int n = 0;
    char **members = expandGrp(bare.c_str(), &n, USER_GRP);
    if (!members && tvqerrno == TVQE_NO_MEM) return -1;
    // A group that expands to the single word "all" is handled like one without members.
    bool empty = !members || n <= 0 || (n == 1 && strcmp(members[0], "all") == 0);
    /* The copy may run out of storage: the array goes either way. */
    tvqconf::HeldTexts held{members, n};
    std::vector<std::string> ms;
    for (int i = 0; members && !empty && i < n; i++)
        ms.emplace_back(members[i]);
    held.release();
    if (empty) {
        std::string live = "User group <" + bare + "> with no members is ignored.";
        p.complain(LOG_ERR, false, live.c_str(), "user group <%s> with no members is ignored", bare.c_str());
        return p.refused ? -1 : 0;
    }
    /* One account per user: a member already in the list (given on
     * its own, or by an earlier group) keeps its first share. */
    for (const std::string &m : ms)
        if (out.find(m) < 0) {
            // For a group g of u1 and u2, "[u1, 5] [g@, 3]" gives u1 5 and u2 3. In the opposite
            // order u1 first gets 3 here, and parseList then raises it to 5.
            out.names.push_back(m);
            out.shares.push_back(value);
        }
    return 0;
}

int parseList(Parse &p, const std::string &text, Result &out) {
    // The walk works on a copy because it overwrites the comma and closing bracket of each entry
    // with blanks.
    std::string s = text;
    std::set<std::string> written; /* every name as written */
    bool sawKeyword = false;
    size_t cur = 0;
    for (;;) {
        size_t open = s.find('[', cur);
        if (open == std::string::npos) {
            // With no further '[' the list is finished, and only something other than blanks in
            // the rest is worth a complaint.
            size_t rest = cur;
            while (rest < s.size() && isBlank(s[rest]))
                rest++;
            if (rest < s.size())
                p.complain(LOG_ERR, true, nullptr,
                           "Bad share definition <%s> - expecting '[' but got none; ignored",
                           s.c_str() + rest);
            break;
        }
        size_t close = s.find(']', open);
        if (close == std::string::npos) {
            p.complain(LOG_ERR, true, nullptr, "Bad share definition <%s> - unmatched [; ignored",
                       s.c_str() + open);
            // Without a closing bracket there is no place to resume from, so the walk ends here.
            // Entries already taken stay in the result unless check mode refuses the list.
            break;
        }
        // The search runs past the closing bracket on purpose. No comma at all means that no later
        // entry can be complete either, so the walk stops.
        size_t comma = s.find(',', open);
        if (comma == std::string::npos) {
            p.complain(LOG_ERR, true, nullptr,
                       "Bad share definition <%s> - expecting ',' but got none; ignored",
                       entryCopy(s.substr(open, close - open + 1)).c_str());
            break;
        }
        // The comma found belongs to a later entry. In "[a] [b, 2]" the entry [a] is reported and
        // the walk resumes behind it, so b still gets its 2.
        if (close < comma) {
            p.complain(LOG_ERR, true, nullptr,
                       "Bad share definition <%s> - expecting ',' but got none; ignored",
                       entryCopy(s.substr(open, close - open + 1)).c_str());
            if (p.refused) return -1;
            cur = close + 1;
            continue;
        }
        // This copy must be made before the comma and bracket are blanked, so that messages show
        // the entry as it was written.
        std::string entry = entryCopy(s.substr(open, close - open + 1));
        // With the comma blanked, "[u1, 5]" reads as two words between the brackets, and nextWord
        // needs to know about blanks only.
        s[comma] = ' ';
        s[close] = ' ';
        cur = close + 1;
        size_t at = open + 1;
        std::string name = nextWord(s, &at, close);

        if (isOthersOrDefault(name) && !(p.options & SHARES_LOOSE)) {
            // All spellings of others and default share one mark, so "[others, 1] [default, 2]"
            // keeps the first and drops the second.
            if (sawKeyword) {
                p.complain(LOG_ERR, true, nullptr, "<others> or <default> is multiply defined; ignoring <%s>",
                           entry.c_str());
                if (p.refused) return -1;
                continue;
            }
            sawKeyword = true;
        }
        std::string share = nextWord(s, &at, close);
        if (share.empty()) {
            p.complain(LOG_ERR, true, nullptr,
                       "Bad share definition <%s> - define one user share for each user. User "
                       "shares ignored.",
                       entry.c_str());
            break;
        }
        // The limits are passed one step outside the accepted range, 1 to SHARES_MAX_VALUE. The
        // upper one is 2147483647, which still fits an int.
        int value = my_atoi(share.c_str(), SHARES_MAX_VALUE + 1, 0);
        if (value == TQ_ATOI_FAIL) {
            p.complain(LOG_ERR, true, nullptr,
                       "Share value <%s> is not a positive integer between 1 and %d; ignored", share.c_str(),
                       SHARES_MAX_VALUE);
            if (p.refused) return -1;
            continue;
        }
        // A lone "@" is an ordinary name, since removing the sign would leave nothing to look up.
        bool at_ = name.size() > 1 && name.back() == '@';
        std::string bare = at_ ? name.substr(0, name.size() - 1) : name;
        if (bare.size() > SHARES_MAX_NAME) {
            p.complain(LOG_WARNING, false, nullptr,
                       "The user/group name <%s> in USER_SHARES cannot be longer than %d "
                       "characters. Ignoring the user/group.",
                       bare.c_str(), SHARES_MAX_NAME);
            if (p.refused) return -1;
            continue;
        }
        // Names are compared as written, so "g" and "g@" both pass here. The own set, which holds
        // names without the sign, deals with such pairs further down.
        if (!written.insert(name).second) {
            p.complain(LOG_ERR, false, nullptr,
                       "User name <%s> cannot be specified more than once; ignoring line.", name.c_str());
            if (p.refused) return -1;
            continue;
        }
        // Testing stops before the lookups: syntax, share range, name length and duplicates are
        // checked, but unknown names are not reported and nothing is stored.
        if (p.options & SHARES_TEST_ONLY) continue;

        /* With no options every name is taken as written. */
        if (p.options == 0) {
            // Of "g" and "g@" the first one written wins, and it is stored with its sign if it had
            // one.
            if (!out.own.count(bare)) {
                out.names.push_back(name);
                out.shares.push_back(value);
                out.own.insert(bare);
            }
            continue;
        }

        bool group = false;
        int looked = lookUpName(p, name, bare, written, &group);
        if (looked < 0) return -1;
        if (looked == 0) continue;

        // A group written without the sign does not come this way. It is stored below as one entry
        // under its own name.
        if (at_ && group) {
            if (addGroupEntry(p, out, name, bare, value) < 0) return -1;
            continue;
        }
        if (at_) {
            std::string live =
                "Name <" + bare +
                "@> in [user, share] is not a user group name. To use the \"@\" syntax for user "
                "shares, you must specify a user group name.";
            p.complain(LOG_WARNING, false, live.c_str(), "%s", live.c_str());
            if (p.refused) return -1;
            // The entry is kept despite the complaint: "u1@" is stored as u1, or unchanged when
            // SHARES_LOOSE is set.
            if (!(p.options & SHARES_LOOSE)) name = bare;
        }
        if (out.own.count(bare)) continue;
        out.own.insert(bare);
        /* A name given on its own wins over the share a group gave it. */
        int had = out.find(name);
        // An earlier entry of its own was ruled out just above, so a name found here came from a
        // group's expansion. Its share is replaced in place, which keeps the order of the list.
        if (had >= 0) {
            out.shares[(size_t)had] = value;
            continue;
        }
        out.names.push_back(name);
        out.shares.push_back(value);
    }
    // The breaks above end here too. Check mode turns them into -1, while otherwise the entries
    // gathered before the bad one are returned as a success.
    return p.refused ? -1 : 0;
}

int parseShares(const char *text, const char *fname, int *lineNum, char ***names, int **shares,
                const char *section, char *msg, int options) {
    Parse p{fname ? fname : "", lineNum ? *lineNum : 0, section ? section : "", msg, options};
    Result out;
    const char *t = text;
    while (t && isBlank(*t))
        t++;
    if (!t || !*t) {
        // The live reply is told about the empty list in any case, but only check mode refuses it.
        // Otherwise the default entry below is still produced.
        if (options & SHARES_EMPTY_IS_ERROR) {
            if (msg) LiC_msglog(LOG_ERR, p.fname, msg, "Missing a valid value for keyword <FAIRSHARE>");
            if (options & SHARES_CHECK) {
                tvqerrno = TVQE_CONF_WARNING;
                return -1;
            }
        }
        if (!(options & SHARES_QUIET_EMPTY))
            tq_syslog(
                LOG_INFO,
                "%s: File %s Line %d: USER_SHARES not specified. All users are eligible and possess the same "
                "amount of shares",
                kFunc, p.fname, p.line);
        // An empty list therefore returns a count of 1 with arrays to free, not 0, and does so
        // even when SHARES_TEST_ONLY is set.
        out.names.emplace_back("default");
        out.shares.push_back(1);
        defaultShareAcct = 1;
    } else {
        if (parseList(p, t, out) < 0) {
            // The out of memory number must survive, as it is how callers tell that failure from a
            // refused list.
            if (tvqerrno != TVQE_NO_MEM) tvqerrno = TVQE_CONF_WARNING;
            return -1;
        }
        // A list left with nothing but others gives 0 entries and the warning number rather than
        // -1, in check mode as well.
        if (!(options & SHARES_ALLOW_OTHERS) && out.names.size() == 1 && out.names[0] == "others") {
            tq_syslog(
                LOG_ERR,
                "%s: File %s%s at line %d: Bad share definition as a singleton [others, %d] results, ignored",
                kFunc, p.fname, p.section, p.line, out.shares[0]);
            tvqerrno = TVQE_CONF_WARNING;
            return 0;
        }
    }
    size_t n = out.names.size();
    if (n == 0) return 0;
    char **na = (char **)calloc(n, sizeof(char *));
    int *sa = (int *)malloc(n * sizeof(int));
    if (!na || !sa) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFunc, "malloc", (int)(n * sizeof(char *)));
        free(na);
        free(sa);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    for (size_t i = 0; i < n; i++) {
        sa[i] = out.shares[i];
        // The caller's pointers are set only after this loop, so a failure frees the names copied
        // so far and leaves both pointers NULL.
        if (!(na[i] = strdup(out.names[i].c_str()))) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFunc, "malloc", (int)out.names[i].size() + 1);
            for (size_t j = 0; j < i; j++)
                free(na[j]);
            free(na);
            free(sa);
            tvqerrno = TVQE_NO_MEM;
            return -1;
        }
    }
    *names = na;
    *shares = sa;
    return (int)n;
}

} // namespace

int tvq_parseShares(const char *text, const char *fname, int *lineNum, char ***names, int **shares,
                    const char *section, char *msg, int options) {
    if (!names || !shares) return -1;
    *names = nullptr;
    *shares = nullptr;
    try {
        // The containers can throw while the list is parsed. The malloc arrays are filled after
        // the last container has grown, so the handler has no array to free.
        return parseShares(text, fname, lineNum, names, shares, section, msg, options);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFunc, "malloc", 0);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

int doUserShares_ex(struct groupInfoEnt *grp, const char *text, const char *fname, int *lineNum,
                    int options) {
    if (!grp) return 0;
    char **names = nullptr;
    int *shares = nullptr;
    int n = tvq_parseShares(text, fname, lineNum, &names, &shares, " UserGroup", nullptr, options);
    // A failed or refused parse leaves the shares the group already had untouched.
    if (n < 0) return 0;
    bool self = false;
    for (int i = 0; i < n && grp->groupName; i++)
        if (strcmp(names[i], grp->groupName) == 0) self = true;
    // An empty result also counts as success: with n at 0 neither branch below runs and the group
    // keeps its present shares.
    int result = 1;
    if (self) {
        tq_syslog(LOG_ERR, "%s: Recursive user group(%s) reference in user share definition,ignored.",
                  "doUserGroupShares()", grp->groupName);
        tvqerrno = TVQE_CONF_WARNING;
        result = 0;
    } else if (n > 0) {
        // The new array is allocated before the old one is freed, so the old shares survive when
        // memory runs out.
        auto *us = (struct userShares *)calloc((size_t)n, sizeof(struct userShares));
        if (!us) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "doUserGroupShares()", "calloc",
                      (int)(n * sizeof(struct userShares)));
            tvqerrno = TVQE_NO_MEM;
            result = 0;
        } else {
            for (int i = 0; i < n; i++) {
                us[i].user = names[i]; /* the record takes the name */
                us[i].shares = shares[i];
                // Clearing the slot moves ownership to the record. The loop at the end frees every
                // slot, and free(NULL) does nothing.
                names[i] = nullptr;
            }
            for (int i = 0; grp->userShares && i < grp->numUserShares; i++)
                free(grp->userShares[i].user);
            free(grp->userShares);
            grp->userShares = us;
            grp->numUserShares = n;
        }
    }
    // A list that names its own group also costs the group the shares it had before, and leaves an
    // empty, consistent record.
    if (self) {
        for (int i = 0; grp->userShares && i < grp->numUserShares; i++)
            free(grp->userShares[i].user);
        free(grp->userShares);
        grp->userShares = nullptr;
        grp->numUserShares = 0;
    }
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
    free(shares);
    return result;
}

int doUserShares(struct groupInfoEnt *grp, const char *text, int *lineNum, int options) {
    // Messages from this form show the function name in the place of the file name.
    return doUserShares_ex(grp, text, "doUserGroupShares()", lineNum, options);
}
