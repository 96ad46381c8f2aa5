/* The group sections. */
#include "batch/tvq.conf/tvq.groupsect.h"

#include <stdlib.h>
#include <string.h>
#include <sys/times.h>
#include <time.h>
#include <unistd.h>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.profile.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.xprog.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.confadmin.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confexcl.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confshares.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.curegexp.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.hot.h"

// Reads one group section of the configuration, for user groups, host groups or compute units,
// into a table of group records. do_Groups takes the kind from the table it is given; groups
// matches the keyword line and hands the rows one at a time to doRow. A row goes through name
// checks, an optional outside member command, conflict checks and, for host kinds, pattern and
// exclusion handling; then its record is added and fillRecord completes it, or doRow takes it out
// again. Section holds what the rows share, Row what one row owns. A refused row leaves
// TVQE_CONF_WARNING in tvqerrno and reading goes on, while a failure such as lack of memory ends
// the section with 0.
int haveCondHG = 0;

namespace {

// The name put in front of the messages, whichever helper below logs them.
const char kFunc[] = "do_Groups";

/* Rows of the section's keyword table. */
enum Col { NAME, MEMBERS, SHARES, FSPOLICY, CONDENSE, ADMIN, PRIORITY, TYPE, NCOLS };

// Sums over the section's member commands. runs goes up for every command, the three times only
// when timing is on, so a count with zero times means that nothing was measured.
struct Timing {
    int runs = 0;
    double real = 0, user = 0, sys = 0; /* milliseconds */
};

/* One section being read. */
struct Section {
    // The table, the line number and the count belong to the caller and are changed through these
    // pointers while rows are read, so *count is always the number of records taken so far.
    groupInfoEnt **table;
    tqConf *conf;
    const char *fname;
    int *line;
    int *count;
    int options;
    int kind; /* USER_GRP or HOST_GRP */
    // A compute-unit section also has kind HOST_GRP, so a test of kind alone covers host groups
    // and units together; this flag tells them apart.
    bool cu;
    const char *name; /* in messages */
    // Set at the first row beyond MAX_GROUPS, so that a long tail of surplus rows gives one
    // warning instead of one for each row.
    bool limitLogged = false;
    Timing timing;

    // Asks the reader for its current file at each call; fname serves only when there is no
    // reader.
    const char *file() const { return conf ? curConfFile(conf) : fname; }
};

/* The row's working state. */
struct Row {
    // Until fillRecord moves them into a host group's record, the compiled patterns pos and neg
    // belong to the row, and every way out of doRow after they are compiled must release them.
    std::string name;
    std::string members;
    // Stays empty when no exclusions were resolved; fillRecord then stores members as the
    // configured text.
    std::string configured; /* the member value before exclusions were resolved */
    bool dynamic = false;
    // Set when a member is itself a host group marked GRP_OPT_REGEXP. The new record gets the same
    // mark although its own words hold no pattern.
    bool conditional = false;
    bool allremote = false;
    // The number resolveBatchNegHosts gave, 0 when it was not run. It is kept because
    // handleMemberAdd is told of it too.
    int exclResult = 0;
    void *pos = nullptr;
    void *neg = nullptr;
};

// Turns a missing value into an empty text, so callers can test the first character without a null
// check. A column absent from the keyword line and one left empty look alike here; where the
// difference counts, the key's position tells.
const char *val(keymap *keys, Col c) {
    return keys[c].val ? keys[c].val : "";
}

// Clears both pointers after the release, so it can be called again on the same row: doRow calls
// it after fillRecord, which may have released or handed over the patterns already.
void releaseRow(Row &r) {
    releaseRegExp(r.pos);
    releaseRegExp(r.neg);
    r.pos = r.neg = nullptr;
}

/* xmembers prints names a line or a blank apart. */
std::string blanksOnly(const char *text) {
    // A null text, as from a command that gave nothing, becomes an empty list.
    std::string s = text ? text : "";
    for (char &c : s)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    return s;
}

// Compares whole words, so "allremote" is not found in a list that holds only "allremote2".
bool hasWord(const std::string &text, const char *word) {
    for (const std::string &w : tvqconf::blankWords(text))
        if (w == word) return true;
    return false;
}

/* The member words and administrator names of the groups of a table, so
 * that a new group's name is checked against every earlier group with a
 * probe instead of a pass over all their lists.  It follows the table as
 * it is: each call compares the table's records (and their member and
 * administrator texts) with those it took in, takes in those that came
 * since and drops those that went; a record keeps its texts once it is
 * complete, as every record before the row being read is. */
class EarlierGroups {
  public:
    /* Whether a group of table[0..count) lists name as a member (members)
     * or, its text up to "[", as an administrator. */
    bool lists(groupInfoEnt *const *table, int count, const std::string &name, bool members, bool admins) {
        // The index is brought in line with the table first; without that, the probes below could
        // answer from records that are gone or miss the latest ones.
        follow(table, count);
        // Presence of the key is the whole answer, which is why count() must erase a name whose
        // number falls to zero.
        return (members && members_.count(name)) || (admins && admins_.count(name));
    }

  private:
    /* A record as it was taken in: its addresses tell whether the table
     * still holds it, its texts are copies, so that dropping a record that
     * went (freed by a later read of the table, say) reads nothing of it. */
    struct Seen {
        // These three addresses are only compared, never followed. A changed text address alone is
        // enough to have the record taken in again.
        const groupInfoEnt *group;
        const char *members, *admins;
        std::string memberText, adminText;
    };
    // Finds how many leading records are unchanged, drops the ones taken in after that point and
    // takes in the rest. With A, B, C taken in and a table now holding A, B, D, same is 2: C's
    // words are counted down, D's counted up, and A and B are not read again. In the usual case of
    // one new group per row, only that group is split into words.
    void follow(groupInfoEnt *const *table, int count) {
        if (table != table_) {
            seen_.clear();
            members_.clear();
            admins_.clear();
            table_ = table;
        }
        // An empty slot in the table also ends the unchanged run, so it and the records behind it
        // are taken in anew at each call.
        size_t same = 0;
        while (same < seen_.size() && (int)same < count && table[same] && seen_[same].group == table[same] &&
               seen_[same].members == table[same]->groupMember &&
               seen_[same].admins == table[same]->groupAdmin)
            same++;
        // Works from the back, since seen_ must stay in table order for the comparison above, and
        // uses the copied texts to take away exactly the words that were added.
        while (seen_.size() > same) {
            words(seen_.back(), -1);
            seen_.pop_back();
        }
        for (int i = (int)same; i < count; i++) {
            const groupInfoEnt *g = table[i];
            Seen s{g, g ? g->groupMember : nullptr, g ? g->groupAdmin : nullptr,
                   g && g->groupMember ? g->groupMember : "", g && g->groupAdmin ? g->groupAdmin : ""};
            words(s, 1);
            seen_.push_back(std::move(s));
        }
    }
    // Names are counted rather than just noted, because several groups may list the same one. If
    // two groups list h1 its number is 2; dropping one leaves 1 and h1 is still found, dropping
    // the other erases it.
    static void count(std::unordered_map<std::string, int> &m, std::string w, int d) {
        if ((m[w] += d) <= 0) m.erase(w);
    }
    void words(const Seen &s, int d) {
        for (const std::string &w : tvqconf::blankWords(s.memberText))
            count(members_, w, d);
        // An administrator may carry a rights list in brackets, so "u1[x]" is counted as u1.
        // Without a '[' find gives npos and substr keeps the whole word.
        for (const std::string &w : tvqconf::blankWords(s.adminText))
            count(admins_, w.substr(0, w.find('[')), d);
    }

    groupInfoEnt *const *table_ = nullptr;
    std::vector<Seen> seen_;
    std::unordered_map<std::string, int> members_, admins_;
};

/* One for each kind of group; left alive at exit, as a reader may run from
 * an exit handler.  Every section read starts them afresh: a table read
 * before may have been freed and its storage handed to the records of this
 * one, at the very addresses that were taken in. */
TQ_HOT EarlierGroups *earlier[2] = {new EarlierGroups, new EarlierGroups};

/* Whether an earlier group of the same kind lists name among its members
 * (or, for user groups, its administrators). */
bool listedByEarlierGroup(Section &s, const std::string &name) {
    // Two ways lead to the same answer. When the shared member table is in use it settles the
    // member question with one lookup, and the index is asked only about administrators; otherwise
    // the index answers both. Administrators matter for user groups alone, so for host kinds with
    // the shared table in use both flags are false and the index adds nothing.
    hTab *allMembers = s.kind == USER_GRP ? &uAllMemberTab : &hAllMemberTab;
    /* Every member of an accepted group is in the table while it is in use. */
    bool useTab = validUserHostCacheTab && h_tabReady_(allMembers);
    if (useTab && h_getEnt_(allMembers, name.c_str())) return true;
    // Storage may run out halfway through taking in a record, leaving its words partly counted.
    // The index is therefore thrown away, to be rebuilt from nothing at the next call, and this
    // call falls through to a plain pass over the table.
    try {
        return earlier[s.kind == USER_GRP]->lists(s.table, *s.count, name, !useTab, s.kind == USER_GRP);
    } catch (const std::bad_alloc &) {
        *earlier[s.kind == USER_GRP] = EarlierGroups();
    }
    // The slow pass asks the same questions as the index: whole member words, and administrator
    // words up to their '['.
    for (int i = 0; i < *s.count; i++) {
        groupInfoEnt *g = s.table[i];
        if (!g) continue;
        if (!useTab)
            for (const std::string &w : tvqconf::blankWords(g->groupMember))
                if (w == name) return true;
        if (s.kind != USER_GRP || !g->groupAdmin) continue;
        for (const std::string &w : tvqconf::blankWords(g->groupAdmin))
            if (w.substr(0, w.find('[')) == name) return true;
    }
    return false;
}

// Only a host record with isServer equal to 1 counts; a known host that is not a server gives
// false. official is written only when the answer is true.
bool isClusterServer(const char *name, std::string *official) {
    const hostInfo *h = tvqconf::clusterHost(name);
    if (!h || h->isServer != 1) return false;
    *official = h->hostName;
    return true;
}

// Replaces the row's members with what the member command prints for the group. The command is
// timed when profiling is on or timinglevel is at least 2.
void runXmembers(Section &s, Row &r) {
    static int profileSite = 0;
    const bool profiled = funcProfile_trackTime(1) != 0;
    // The clock-tick rate is checked here because the times below are divided by it.
    bool timed = sysconf(_SC_CLK_TCK) > 0 && (profiled || timinglevel >= 2);
    struct timespec t0 {};
    struct tms c0 {};
    if (timed) {
        if (profiled) funcProfile_enterFunc(&profileSite);
        clock_gettime(CLOCK_REALTIME, &t0);
        times(&c0);
    }
    // The flag and the name are handed over as writable copies, so nothing the call does to them
    // can reach r.name.
    char type[] = "-u", htype[] = "-m";
    std::string group = r.name;
    char *out = runXMembers_(s.kind == USER_GRP ? type : htype, group.data(), nullptr);
    // Copied before out is freed; the row keeps no pointer into the command's buffer.
    r.members = blanksOnly(out);
    free(out);
    if (timed) {
        struct timespec t1 {};
        struct tms c1 {};
        clock_gettime(CLOCK_REALTIME, &t1);
        times(&c1);
        // Milliseconds per tick: at 100 ticks a second a tick is 10 ms, so a rise of 3 ticks
        // counts as 30 ms. The cutime and cstime fields are used because the work is done by child
        // processes, whose time is added there once they have been waited for.
        double tick = 1000.0 / (double)sysconf(_SC_CLK_TCK);
        double real = (double)(t1.tv_sec - t0.tv_sec) * 1000.0 + (double)(t1.tv_nsec - t0.tv_nsec) / 1e6;
        double user = (double)(c1.tms_cutime - c0.tms_cutime) * tick;
        double sys = (double)(c1.tms_cstime - c0.tms_cstime) * tick;
        s.timing.real += real;
        s.timing.user += user;
        s.timing.sys += sys;
        if (profiled)
            funcProfile_leaveFunc(
                &profileSite,
                "members = runXMembers_(type == USER_GRP ? \"-u\" : \"-m\", keylist[0].val, NULL)",
                (int64_t)(real * 1000.0), (int64_t)(user * 1000.0), (int64_t)(sys * 1000.0));
    }
    s.timing.runs++;
    // Called after the line breaks have become blanks, so the hook sees the list in the form the
    // rest of the row uses. The pointer is into r.members and holds only until that string
    // changes.
    if (pt2XmembersDataMembersFunc)
        pt2XmembersDataMembersFunc(r.name.c_str(), s.kind, (void *)r.members.c_str());
    // Remembered here and turned into GRP_OPT_XMEMBERS by doRow, as there is no record to mark
    // yet.
    r.dynamic = true;
}

/* The checks of a row before its record exists: false refuses the row. */
bool checkName(Section &s, Row &r) {
    const char *file = s.file();
    int line = *s.line;
    if (r.name.empty()) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: Group name is mandatory; ignoring line", kFunc, file,
                  line);
        return false;
    }
    if (r.name == "all" || r.name == "default" || r.name == "others" || r.name == "allremote") {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Group name <%s> conflicts with reserved word "
                  "<all/default/others/allremote>; ignoring line",
                  kFunc, file, line, r.name.c_str());
        return false;
    }
    // Exactly GROUP_MAX_NAME characters are still accepted.
    if (r.name.size() > GROUP_MAX_NAME) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: %s <%s> cannot be longer than %d characters. Ignoring line.",
                  kFunc, file, line, s.cu ? "The compute unit name" : "The group name", r.name.c_str(),
                  GROUP_MAX_NAME);
        return false;
    }
    if (s.kind == USER_GRP) {
        // The first slash must be the last character. "ab/" has it at 2 with size 3 and passes;
        // "a/b" and "a/b/" have it at 1 and are refused, as is a lone "/".
        size_t slash = r.name.find('/');
        if (r.name == "/" || (slash != std::string::npos && slash + 1 != r.name.size())) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d: User group name <%s> cannot contain '/' except at the end of the "
                "name. Ignoring line.",
                kFunc, file, line, r.name.c_str());
            return false;
        }
    } else {
        // Brackets belong to member patterns such as host[1-8], so a group name holding one could
        // not be told from a pattern.
        size_t bad = r.name.find_first_of("[]");
        if (bad != std::string::npos) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d:  Invalid character <%c> is used in group name <%s>. Ignoring line.",
                kFunc, file, line, r.name[bad], r.name.c_str());
            return false;
        }
    }
    return true;
}

// Checks the name against what is already known. With options of 0 the lookups of login names,
// hosts and configured groups are left out, but the check against earlier groups' lists and the
// limits still hold.
bool checkConflicts(Section &s, Row &r) {
    const char *file = s.file();
    int line = *s.line;
    const char *n = r.name.c_str();
    if (s.options) {
        if (s.kind == USER_GRP && getpwtavuserEnh(n)) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: Group name <%s> conflicts with user login name; ignoring line",
                      kFunc, file, line, n);
            return false;
        }
        if (s.kind != USER_GRP) {
            if (isBatchHost(n)) {
                tq_syslog(LOG_ERR,
                          "%s: File %s at line %d: Group name <%s> conflicts with host name; ignoring line",
                          kFunc, file, line, n);
                return false;
            }
            tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", n);
        }
        if (findGroupInfo(n, s.kind)) {
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d: Group name <%s> cannot be specified more than once; ignoring line.",
                kFunc, file, line, n);
            return false;
        }
    }
    if (listedByEarlierGroup(s, r.name)) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s at line %d: You specified a user group with the same name as a group member that "
            "may "
            "be an unknown user account or windows user account. This user group will be ignored until you "
            "changed the name of user group <%s> to resolve this problem. ",
            kFunc, file, line, n);
        return false;
    }
    // The count is tested before adding, so a table already holding MAX_GROUPS records takes no
    // more.
    if (*s.count > MAX_GROUPS - 1) {
        if (!s.limitLogged)
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: The number of configured groups reaches the limit <%d>; "
                      "ignoring the "
                      "rest of groups defined",
                      kFunc, file, line, MAX_GROUPS);
        s.limitLogged = true;
        return false;
    }
    // Host groups or units and host partitions share one limit. If it were 10, then 7 groups and 3
    // partitions would make 10 > 9, and the next row would be refused.
    if (s.kind != USER_GRP && *s.count + numofhparts > MAX_GROUPS - 1) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s at line %d: The number of configured host groups and host partitions reaches the "
            "limit <%d>; ignoring the rest of groups defined",
            kFunc, file, line, MAX_GROUPS);
        return false;
    }
    return true;
}

// Go carries on with the row, Refuse drops the row and reads the next, Stop ends the whole
// section. doRow turns Refuse into a warning number and Stop into false.
enum class Step { Go, Refuse, Stop };

/* Patterns and exclusions of a host group or compute unit. */
Step hostMembers(Section &s, Row &r) {
    const char *file = s.file();
    int line = *s.line;
    // A leading '~' is taken off first, so an excluded pattern group marks the row just as an
    // included one does. One such group is enough, hence the break.
    for (const std::string &w : tvqconf::blankWords(r.members)) {
        std::string n = w[0] == '~' ? w.substr(1) : w;
        if (n.empty()) continue;
        if (isBatchHost(n.c_str())) continue;
        tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", n.c_str());
        if (isRegExp(n.c_str())) continue;
        groupInfoEnt *g = findGroupInfo(n.c_str(), HOST_GRP);
        if (g && (g->options & GRP_OPT_REGEXP)) {
            r.conditional = true;
            break;
        }
    }
    bool pattern = false;
    for (const std::string &w : tvqconf::blankWords(r.members))
        if (isRegExp(w[0] == '~' ? w.c_str() + 1 : w.c_str())) pattern = true;
    if (pattern) {
        /* The compile is told apart by the number it leaves; a warning of
         * an earlier row must survive it. */
        const int before = tvqerrno;
        tvqerrno = 0;
        // A negative return ends the section, whereas a bad pattern shows in tvqerrno and gets a
        // second chance below.
        if (handleRegMember(r.members.c_str(), &r.pos, &r.neg) < 0) return Step::Stop;
        if (tvqerrno == TVQE_BAD_REGEXP) {
            // Drops whatever the failed compile left, since the next compile writes to the same
            // two pointers.
            releaseRow(r);
            char *rewritten = nullptr;
            tvqerrno = 0;
            bool ok = preprocess_reg_exp(r.members.c_str(), &rewritten) == 1 && rewritten;
            if (ok) {
                if (handleRegMember(rewritten, &r.pos, &r.neg) < 0) {
                    free(rewritten);
                    return Step::Stop;
                }
                // A second failure is final: the rewritten text is tried once and then the row is
                // refused.
                ok = tvqerrno != TVQE_BAD_REGEXP;
            }
            if (!ok) {
                free(rewritten);
                releaseRow(r);
                tq_syslog(LOG_WARNING,
                          "%s: File %s at line %d: Invalid regular expression <%s>; ignoring line", kFunc,
                          file, line, r.members.c_str());
                return Step::Refuse;
            }
            // The text that compiled becomes the member list, so that list and patterns agree in
            // the steps that follow.
            r.members = rewritten;
            free(rewritten);
        }
        // Zero means the compile left no number of its own, and only then is the earlier one put
        // back; a newer number stays.
        if (tvqerrno == 0) tvqerrno = before;
    }
    // Nothing is resolved for a unit, whose exclusions computeUnit handles, for a list without
    // '~', or when the caller asked for no expansion. configured stays empty in these cases.
    if (s.cu || r.members.find('~') == std::string::npos || (s.options & CONF_NO_EXPAND)) return Step::Go;

    tq_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_Groups '%s':the string is '%s'", r.name.c_str(),
              r.members.c_str());
    char *result = nullptr;
    /* configMembers keeps the text as configured, less the exclusions
     * that name nothing (neither a host nor a group): the resolver removes
     * those from this copy as it logs that it ignores them.  The stored
     * text so agrees with that message and with the members built from
     * it, and a compute unit's list drops such words the same way.  Kept,
     * such a word would be acted on by what reads the configured text
     * later (a compute unit's exclusion checks read it), excluding a host
     * that takes that name although the reader said it was ignored. */
    char *configured = strdup(r.members.c_str());
    if (!configured) {
        tvqerrno = TVQE_NO_MEM;
        return Step::Stop;
    }
    // The result decides the rest: above 0 the list was replaced, 0 means that nothing was found
    // to exclude, -1 ends the section, and other negative numbers mean that no usable list came
    // out. The members are passed as they are and the answer comes back in result, while
    // configured may be edited on the way.
    int rc = resolveBatchNegHosts(r.members.c_str(), &result, 0, &configured);
    r.exclResult = rc;
    r.configured = configured ? configured : "";
    free(configured);
    if (rc >= 0) {
        r.members = result ? result : "";
        free(result);
        // Finding no host to exclude is worth a warning only without a compiled inclusion pattern.
        if (rc > 0)
            tq_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_Groups '%s' the string is replaced with '%s'",
                      r.name.c_str(), r.members.c_str());
        else if (!r.pos) {
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'",
                      kFunc, file, line, r.members.c_str());
            tvqerrno = TVQE_CONF_WARNING;
        }
        return Step::Go;
    }
    if (rc == -1) return Step::Stop;
    // A list reaching "allremote" has members that cannot be listed here, so it is kept as
    // written, '~' words included, and flagged for handleMemberAdd. A list with an asterisk is
    // likewise kept as it stands.
    if (hasWord(r.members, "allremote")) {
        r.allremote = true;
        return Step::Go;
    }
    if (searchAsterik(r.members.c_str())) return Step::Go;
    // Adds the reason to the general message below, which is logged for the other refused results
    // as well.
    if (rc == -3)
        tq_syslog(LOG_WARNING, "%s: '%s': '%s' The result is that all the hosts are to be excluded.", kFunc,
                  r.name.c_str(), r.members.c_str());
    tq_syslog(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line", kFunc,
              file, line, r.name.c_str());
    return Step::Refuse;
}

/* The compute-unit columns of a row whose record exists. */
Step computeUnit(Section &s, Row &r, keymap *keys, groupInfoEnt *grp) {
    const char *file = s.file();
    int line = *s.line;
    const char *n = r.name.c_str();
    int rc = checkCU_name(n);
    if (rc < 0) {
        if (rc == CU_ERR_NAME_HPART)
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d: The compute unit name <%s> is not valid. No host partition name is "
                "allowed. Ignoring line.",
                kFunc, file, line, n);
        else
            tq_syslog(
                LOG_ERR,
                "%s: File %s at line %d: The compute unit name <%s> is not valid. No special characters are "
                "allowed. Ignoring line.",
                kFunc, file, line, n);
        return Step::Refuse;
    }
    const char *type = val(keys, TYPE);
    if (!*type) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s at line %d: The type column in the ComputeUnit section is not specified. Ignoring "
            "line.",
            kFunc, file, line);
        return Step::Refuse;
    }
    // Filled in by checkCU_type only as part of finding the type, so it is used after that check
    // has passed.
    int typeNum = 0;
    if (!checkCU_type(type, file, s.line, s.options, &typeNum)) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: The type <%s> in the ComputeUnit section is not found in "
                  "COMPUTE_UNIT_TYPES (tvq.params). Ignoring line.",
                  kFunc, file, line, type);
        return Step::Refuse;
    }
    grp->options |= GRP_OPT_CU;
    grp->cuType = typeNum;
    /* The unit's own list, as a host group's: exclusions that name a
     * group (or a remote one, with '@') as written, a server host by its
     * official name; one that names nothing else is left out, as the host
     * group reader leaves it out of its configured text. */
    char *config = nullptr;
    for (const std::string &w : tvqconf::blankWords(r.members)) {
        // Patterns are not copied as words. The pass over the host groups below puts in the group
        // names they match.
        if (isRegExp(w[0] == '~' ? w.c_str() + 1 : w.c_str())) continue;
        if (w[0] != '~') {
            if (!addToken2String(&config, w.c_str(), 1)) goto nomem;
            continue;
        }
        std::string excluded = w.substr(1), official;
        // Groups are looked for before hosts. For example, "~n1" is kept as written if n1 is a
        // group; if it is a server whose record says n1.lab, "~n1.lab" goes in instead.
        if (findGroupInfo(excluded.c_str(), HOST_GRP) || excluded.find('@') != std::string::npos) {
            if (!addToken2String(&config, w.c_str(), 1)) goto nomem;
        } else if (isClusterServer(excluded.c_str(), &official)) {
            if (!addToken2String(&config, ("~" + official).c_str(), 1)) goto nomem;
        }
    }
    // Exclusion is tested first, so a group that both patterns match goes in as excluded. With
    // "rack* ~rack9*" and the groups rack1 and rack9 this adds "rack1 ~rack9". The unit's own
    // record is passed over, so that it cannot become its own member.
    for (int i = 0; i < numofhgroups; i++) {
        groupInfoEnt *g = hostgroups[i];
        if (!g || g == grp || !g->groupName) continue;
        if (r.neg && checkCU_regExp(r.neg, g->groupName) > 0) {
            if (!addToken2String(&config, (std::string("~") + g->groupName).c_str(), 1)) goto nomem;
        } else if (r.pos && checkCU_regExp(r.pos, g->groupName) > 0) {
            if (!addToken2String(&config, g->groupName, 1)) goto nomem;
        }
    }
    free(grp->configMembers);
    // From here the record owns config, so no jump to nomem may follow: it would free a text the
    // record still points to.
    grp->configMembers = config;
    {
        /* The rewrite takes the list as written for the unit's exclusion
         * text; the text built above is put back after it. */
        std::string built = config ? config : "";
        char *list = strdup(r.members.c_str());
        if (!list) return Step::Stop;
        // The call may replace list, which is why it gets a heap copy and why list is taken over
        // and freed below whatever the result.
        int cr = checkCU_memberRegExp(&list, grp, file, line, hosts, numofhosts, hostgroups, numofhgroups);
        if (list) r.members = list;
        free(list);
        // Skips the copy when the rewrite left the text alone. If nothing was built above, the
        // text the rewrite left in the record stays.
        if (!built.empty() && (!grp->configMembers || built != grp->configMembers)) {
            char *again = strdup(built.c_str());
            if (!again) {
                tvqerrno = TVQE_NO_MEM;
                return Step::Stop;
            }
            free(grp->configMembers);
            grp->configMembers = again;
        }
        if (cr == CU_ERR_HOST_IN_UPPER) {
            tq_syslog(LOG_ERR,
                      "%s: File %s at line %d: The type <%s> is not a leaf node and some child nodes do not "
                      "contain a "
                      "host or host group. Check the order defined in COMPUTE_UNIT_TYPES (tvq.params). "
                      "Ignoring line.",
                      kFunc, file, line, type);
            return Step::Refuse;
        }
        // Must come before the general test below: -1 is negative too, but it means that memory
        // ran out, which ends the section and not just the row.
        if (cr == -1) return Step::Stop;
        if (cr < 0) return Step::Refuse;
    }
    return Step::Go;
// Reached only while config is still a local text that the record does not know of.
nomem:
    free(config);
    tvqerrno = TVQE_NO_MEM;
    return Step::Stop;
}

// Copies before freeing, so on failure the field keeps its old text and the record stays whole.
bool setText(char **field, const std::string &text) {
    char *copy = strdup(text.c_str());
    if (!copy) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    free(*field);
    *field = copy;
    return true;
}

/* A group whose members reach a keyword standing for every host cannot
 * have administrators: they would administer the whole cluster. */
bool refuseAdmins(const char *file, int line, const std::string &group, const char *keyword, bool *endRow) {
    tq_syslog(
        LOG_WARNING,
        "%s: FILE %s at line %d: You defined the keyword \"%s\" as the group member for group <%s>. For "
        "security reasons, you cannot assign an administrator when a group is defined with \"%s\". The "
        "administrative privileges for this group will be ignored.",
        kFunc, file, line, keyword, group.c_str(), keyword);
    tvqerrno = TVQE_CONF_WARNING;
    *endRow = true;
    return true;
}

/* GROUP_ADMIN: false stops the section. */
bool admins(Section &s, Row &r, keymap *keys, groupInfoEnt *grp, bool *endRow) {
    const char *file = s.file();
    int line = *s.line;
    const char *value = val(keys, ADMIN);
    bool hasMembers = grp->groupMember && *grp->groupMember;
    if (s.kind != USER_GRP && hasMembers && *value) {
        // Three looks for the same thing, cheapest first: the list is just "all", one of its words
        // leads to "all", or the field as a whole reaches it by an asterisk.
        bool reachesAll = strcmp(grp->groupMember, "all") == 0;
        for (const std::string &w : tvqconf::blankWords(grp->groupMember))
            if (!reachesAll && isAllInGroupField(w.c_str(), HOST_GRP, nullptr) != 0) reachesAll = true;
        if (!reachesAll && isAsteriskAllInGroupField(grp->groupMember, HOST_GRP, nullptr) != 0)
            reachesAll = true;
        if (reachesAll) return refuseAdmins(file, line, r.name, "all", endRow);
    }
    if (hasMembers && *value && s.kind != USER_GRP && searchAllRemoteInGroup(grp->groupMember, HOST_GRP))
        return refuseAdmins(file, line, r.name, "allremote", endRow);
    if (strchr(value, '*')) {
        tq_syslog(
            LOG_WARNING,
            "%s: FILE %s at line %d: You cannot use an asterisk (*) wildcard character in the GROUP_ADMIN in "
            "group <%s>. The administrative privileges for this group will be ignored.",
            kFunc, file, line, r.name.c_str());
        tvqerrno = TVQE_CONF_WARNING;
        *endRow = true;
        return true;
    }
    /* The row's blanks may have split a bracketed rights list: join the
     * words from a '[' up to the word holding its ']'. */
    std::vector<std::string> ws = tvqconf::blankWords(value);
    // The text "u1[a, b] u2" arrives as "u1[a,", "b]" and "u2". The first word opens a bracket
    // without closing it, so "b]" is joined on, with no blank as the entry ends in a comma, giving
    // "u1[a,b]"; u2 then stands alone. "u1[a b]" gets its blank back. An unclosed bracket takes in
    // all the words left.
    for (size_t i = 0; i < ws.size(); i++) {
        std::string entry = ws[i], first = ws[i];
        if (entry.find('[') != std::string::npos && entry.find(']') == std::string::npos) {
            while (i + 1 < ws.size()) {
                const std::string &next = ws[++i];
                bool tight = entry.back() == ',' || entry.back() == '[' || next[0] == ',' || next[0] == ']';
                entry += (tight ? "" : " ") + next;
                if (next.find(']') != std::string::npos) break;
            }
        }
        // Only the name before the bracket is measured, so a long rights list does not count
        // against it.
        if (entry.substr(0, entry.find('[')).size() > ADMIN_MAX_NAME) {
            tq_syslog(
                LOG_WARNING,
                "%s: File %s at line %d: The user/group name <%s> in GROUP_ADMIN cannot be longer than %d "
                "characters. Ignoring.",
                kFunc, file, line, first.c_str(), ADMIN_MAX_NAME);
            tvqerrno = TVQE_CONF_WARNING;
            continue;
        }
        // An administrator refused for another reason is left out and the next one tried; only
        // lack of memory ends the section.
        if (!tvq_addAdminMember(grp, entry.c_str(), file, line, 0, nullptr) && tvqerrno == TVQE_NO_MEM)
            return false;
    }
    return true;
}

/* One accepted-so-far row from the record on; false stops the section. */
bool fillRecord(Section &s, Row &r, keymap *keys, groupInfoEnt *grp, bool *refused) {
    const char *file = s.file();
    int line = *s.line;
    *refused = false;
    // Noted now because both pointers are released or handed over further down, while the decision
    // about an empty group still needs to know whether the row had patterns.
    const bool rowPos = r.pos != nullptr, rowNeg = r.neg != nullptr;
    if (s.cu) {
        Step st = computeUnit(s, r, keys, grp);
        if (st == Step::Stop) return false;
        if (st == Step::Refuse) {
            *refused = true;
            return true;
        }
    }
    const char *condense = val(keys, CONDENSE);
    if (*condense) {
        // Only the first letter is looked at, so "y", "Yes" and "YES" are the same.
        if (*condense == 'y' || *condense == 'Y') {
            grp->options |= GRP_OPT_CONDENSE;
            if (s.kind != USER_GRP) haveCondHG = 1;
        } else if (*condense == 'n' || *condense == 'N') {
            grp->options |= GRP_OPT_CONDENSE_NO;
        } else {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d: Invalid value <%s> for key %s; ignored.", kFunc,
                      file, line, condense, keys[CONDENSE].key);
            *refused = true;
            return true;
        }
    }
    if (s.kind != USER_GRP) {
        if (r.pos || r.neg || r.conditional) grp->options |= GRP_OPT_REGEXP;
        // A unit's patterns have done their work by now, as its list was rewritten into real
        // members, so they are freed. A host group's patterns go to the record, and the row's
        // pointers are cleared so that releaseRow does not free what the record owns.
        if (s.cu) {
            releaseRow(r);
        } else {
            grp->regExp = r.pos;
            grp->negRegExp = r.neg;
            r.pos = r.neg = nullptr;
        }
        // computeUnit may have filled this in already; its text is not overwritten.
        if (!grp->configMembers || !*grp->configMembers) {
            if (!setText(&grp->configMembers, !r.configured.empty() ? r.configured : r.members)) return false;
        }
    } else {
        releaseRow(r);
        if (!r.allremote && r.exclResult != -3)
            for (const std::string &w : tvqconf::blankWords(r.members))
                if (w.size() > GROUP_MAX_NAME)
                    tq_syslog(LOG_WARNING,
                              "%s: File %s at line %d: The user/group name <%s> in GROUP_MEMBER cannot be "
                              "longer than "
                              "%d characters. Ignoring the user/group.",
                              kFunc, file, line, w.c_str(), GROUP_MAX_NAME);
    }
    // The members are added from r.members, which by now is the command's output, the resolved
    // list or the rewritten list, as the row went. The line number goes as a pointer, unlike in
    // most calls here.
    if (handleMemberAdd(grp, r.members.c_str(), file, s.line, s.kind, s.options, r.allremote, r.exclResult) <
        0)
        return false;

    if (!grp->groupMember || !*grp->groupMember) {
        /* Pattern groups may match no host yet; a unit without a pattern,
         * or any other group, is useless without members. */
        bool keep = s.cu ? rowPos : s.kind != USER_GRP && (rowPos || rowNeg);
        // A host group "web*" that matches no host today is kept with an empty list, while a list
        // of unknown plain names drops the row. For a unit an exclusion pattern alone is not
        // enough.
        if (!keep) {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line",
                      kFunc, file, line, r.name.c_str());
            *refused = true;
            return true;
        }
        if ((!s.cu || (grp->options & GRP_OPT_REGEXP)) && !setText(&grp->groupMember, "")) return false;
    }

    // Feeds the table listedByEarlierGroup asks, so later rows see these members. It waits until
    // the group has proved to have members, and nothing after this refuses a row on its own, so
    // the names are not those of a group dropped as a single bad row.
    if (validUserHostCacheTab) {
        hTab *allMembers = s.kind == USER_GRP ? &uAllMemberTab : &hAllMemberTab;
        if (h_tabReady_(allMembers))
            for (const std::string &w : tvqconf::blankWords(grp->groupMember))
                h_addEnt_(allMembers, w.c_str(), nullptr);
    }
    if (s.cu && addCU_name(grp) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", file, "addCU_name");
        return false;
    }

    const char *shares = val(keys, SHARES);
    // Shares that cannot be taken end the row but not the group: it stays with its members, and
    // the columns for administrators, policy and priority are not read.
    if (*shares && !doUserShares_ex(grp, shares, file, s.line, s.options)) {
        if (tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", file, "doUserShares");
            return false;
        }
        return true;
    }

    // A negative position means that the column is not in the keyword line.
    if (keys[ADMIN].position >= 0) {
        bool endRow = false;
        if (!admins(s, r, keys, grp, &endRow)) return false;
        if (endRow) return true;
    }

    const char *fsPolicy = val(keys, FSPOLICY);
    if (*fsPolicy) {
        // A policy needs shares to work on. Without them the row ends here, so a priority in the
        // same row is not read either.
        if (grp->numUserShares <= 0) {
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: FS_POLICY is ignored because USER_SHARES is not configured.",
                      kFunc, file, line);
            tvqerrno = TVQE_CONF_WARNING;
            return true;
        }
        // Repeated policies are dropped and the first place kept: "p q p" becomes p, q.
        std::vector<std::string> policies;
        for (const std::string &w : tvqconf::blankWords(fsPolicy)) {
            bool seen = false;
            for (const std::string &p : policies)
                seen = seen || p == w;
            if (!seen) policies.push_back(w);
        }
        // The array is filled completely before the record gets it. If one copy fails, those
        // already made are freed, so the record never points to a partly filled array.
        auto **a = (char **)calloc(policies.size(), sizeof(char *));
        for (size_t i = 0; a && i < policies.size(); i++)
            if (!(a[i] = strdup(policies[i].c_str()))) {
                for (size_t j = 0; j < i; j++)
                    free(a[j]);
                free(a);
                a = nullptr;
            }
        if (!a) {
            grp->numFsPolicy = -1;
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        grp->fsPolicy = a;
        grp->numFsPolicy = (int)policies.size();
    }

    const char *priority = val(keys, PRIORITY);
    // An empty column leaves the priority that the new record came with.
    if (*priority) grp->priority = confPriorityValue(kFunc, file, line, priority, keys[PRIORITY].key);
    return true;
}

/* One row; false stops the section. */
bool doRow(Section &s, keymap *keys, char *line) {
    const char *file = s.file();
    if (mapValues(keys, line) < 0) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d: Values do not match keys in %s section; ignoring line",
                  kFunc, file, *s.line, s.name);
        tvqerrno = TVQE_CONF_WARNING;
        return true;
    }
    Row r;
    r.name = val(keys, NAME);
    r.members = val(keys, MEMBERS);
    if (!checkName(s, r)) {
        tvqerrno = TVQE_CONF_WARNING;
        return true;
    }
    // Only a member value that is exactly "!" starts the command. It runs before hostMembers, so
    // names it prints go through the same pattern and exclusion steps as written ones.
    if (r.members == "!") runXmembers(s, r);
    if (!checkConflicts(s, r)) {
        tvqerrno = TVQE_CONF_WARNING;
        return true;
    }
    if (s.kind != USER_GRP) {
        Step st = hostMembers(s, r);
        if (st == Step::Stop) {
            releaseRow(r);
            return false;
        }
        if (st == Step::Refuse) {
            releaseRow(r);
            tvqerrno = TVQE_CONF_WARNING;
            return true;
        }
    }
    // The record is in the table and counted from here on, even though it is unfinished; failures
    // below must therefore undo it.
    groupInfoEnt *grp = addGroup(s.table, r.name.c_str(), s.count, 0);
    if (!grp) {
        releaseRow(r);
        return false;
    }
    if (r.dynamic) grp->options |= GRP_OPT_XMEMBERS;
    bool refused = false;
    bool go = fillRecord(s, r, keys, grp, &refused);
    releaseRow(r);
    // Patterns already moved to the record are freed and cleared before removeGroup, so that no
    // pointer to freed storage is left in the record. On a stop the rows completed earlier remain
    // in the table.
    if (!go || refused) {
        releaseRegExp(grp->regExp);
        releaseRegExp(grp->negRegExp);
        grp->regExp = grp->negRegExp = nullptr;
        removeGroup(s.table, s.count, grp);
    }
    // Set after the clean-up, so that nothing called there can replace the number the caller is to
    // see.
    if (refused) tvqerrno = TVQE_CONF_WARNING;
    return go;
}

int groups(Section &s) {
    const char *file = s.file();
    // One row more than there are columns; it stays zeroed and marks the end of the table for the
    // keyword routines.
    keymap keys[NCOLS + 1] = {};
    // Columns a section does not have get an empty name instead of being left out, so the Col
    // numbers stay right for all three kinds of section.
    const char *names[NCOLS];
    if (s.cu)
        names[NAME] = "NAME", names[MEMBERS] = "MEMBER", names[FSPOLICY] = "", names[ADMIN] = "ADMIN",
        names[TYPE] = "TYPE";
    else
        names[NAME] = "GROUP_NAME", names[MEMBERS] = "GROUP_MEMBER", names[ADMIN] = "GROUP_ADMIN",
        names[TYPE] = "", names[FSPOLICY] = s.kind == USER_GRP ? "FS_POLICY" : "";
    names[SHARES] = "USER_SHARES";
    names[CONDENSE] = "CONDENSE";
    names[PRIORITY] = "PRIORITY";
    for (int i = 0; i < NCOLS; i++) {
        keys[i].key = const_cast<char *>(names[i]);
        // Stays -1 for a column that the keyword line does not name; fillRecord relies on this for
        // ADMIN.
        keys[i].position = -1;
    }
    /* The row values go also when a row runs out of storage. */
    struct KeysHeld {
        keymap *k;
        ~KeysHeld() { freekeyval(k); }
    } held{keys};

    // The first line must be the keyword line. End of file, an empty section, missing unit types,
    // the '=' form and unknown keywords all give 0 before a row is read.
    char *line = getNextLineC_conf(s.conf, s.line, 1);
    if (!line) {
        tq_syslog(LOG_ERR, "%s: File %s at line %d, premature EOF", kFunc, file, *s.line);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    if (isSectionEnd(line, file, s.line, s.name)) {
        tq_syslog(LOG_WARNING, "%s: File %s at line %d: Empty %s section", kFunc, file, *s.line, s.name);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    if (s.cu && getCUNumTypes() == 0) {
        tq_syslog(LOG_WARNING,
                  "%s: You must define COMPUTE_UNIT_TYPES in tvq.params before you can specify a ComputeUnit "
                  "section "
                  "in tvq.hosts. ComputeUnit section ignored.",
                  kFunc);
        // The rest of the section is read past, so that the caller goes on behind it and does not
        // take its rows for something else.
        doSkipSection_conf(s.conf, s.line, file, s.name);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    if (strchr(line, '=')) {
        tq_syslog(
            LOG_WARNING,
            "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
            "ignored",
            kFunc, file, *s.line, s.name);
        doSkipSection_conf(s.conf, s.line, file, s.name);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }
    if (!keyMatch(keys, line, 0)) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: Keyword line format error for section <%s>; ignoring section",
                  kFunc, file, *s.line, s.name);
        doSkipSection_conf(s.conf, s.line, file, s.name);
        tvqerrno = TVQE_CONF_WARNING;
        return 0;
    }

    int result = 1;
    for (;;) {
        line = getNextLineC_conf(s.conf, s.line, 1);
        // A file that ends inside the rows is only warned about: the result stays 1 and the groups
        // read so far are kept.
        if (!line) {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d, premature EOF", kFunc, s.file(), *s.line);
            tvqerrno = TVQE_CONF_WARNING;
            break;
        }
        if (isSectionEnd(line, s.file(), s.line, s.name)) {
            if (timinglevel >= 2)
                tq_syslog(LOG_INFO, "L%d %s rtime %.2f ms, utime %.2f ms, stime %.2f ms, count %d %s", 1,
                          "do_Groups/runXMembers", s.timing.real, s.timing.user, s.timing.sys, s.timing.runs,
                          s.kind == USER_GRP ? "user xmembers" : "host xmembers");
            break;
        }
        // The section is left where it stopped; its remaining lines are not skipped.
        if (!doRow(s, keys, line)) {
            result = 0;
            break;
        }
    }
    freekeyval(keys);
    return result;
}

} // namespace

int do_Groups(struct groupInfoEnt **table, struct tqConf *conf, const char *fname, int *lineNum, int *count,
              int options) {
    // fname may be null and becomes an empty text; the other pointers are needed by every step.
    if (!table || !conf || !lineNum || !count) return 0;
    Section s{table,
              conf,
              fname ? fname : "",
              lineNum,
              count,
              options,
              table == usergroups ? USER_GRP : HOST_GRP,
              (options & CONF_CU_SECTION) != 0,
              nullptr,
              false,
              {}};
    s.name = s.cu ? "ComputeUnit" : s.kind == USER_GRP ? "usergroup" : "hostgroup";
    *earlier[s.kind == USER_GRP] = EarlierGroups();
    // Strings and vectors are used throughout and can throw when memory runs out, so the section
    // runs under noThrow with 0, the failure result, as the value to give back.
    return tvqconf::noThrow(0, [&] { return groups(s); });
}

// The bounds handed to my_atoi lie just outside the range, so 0 and CONF_INFINIT_INT - 1 are the
// extreme values accepted. A value that is refused gives a warning, and TQ_ATOI_FAIL is what the
// caller gets back.
int confPriorityValue(const char *func, const char *file, int line, const char *value, const char *key) {
    int n = my_atoi(value, CONF_INFINIT_INT, -1);
    if (n == TQ_ATOI_FAIL) {
        tq_syslog(LOG_ERR,
                  "%s: File %s at line %d: The value (<%s>) for key %s must be an integer between 0 and %d. "
                  "Ignoring key...",
                  func, file, line, value, key, CONF_INFINIT_INT - 1);
        tvqerrno = TVQE_CONF_WARNING;
    }
    return n;
}

int haveCondHostGroup(void) {
    return haveCondHG;
}
