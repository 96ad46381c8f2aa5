/* Member lists of queues and host partitions. */
#include "batch/tvq.conf/tvq.qmember.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confname.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.remoteq.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Checks the words of a user or host list and returns the accepted ones as a new string that the
// caller frees. parseGroups fills a Parse record and hands each word to oneWord, which passes it
// to the user, queue host or batch host rules; accepted names go through record() into a hash
// table. addMember turns that table into the member text, but for queue hosts the result is prefs,
// which keeps the preferences as written. parseUConfig calls parseGroups for the included and the
// excluded part of a user list separately. NULL has several causes, so callers must read tvqerrno
// with it.
const char kFn[] = "parseGroups";

/* Option bit: cluster names are no members. */
const int kNoClusterNames = 0x4000;

/* The host name of a word with a preference: false for a bad one. */
bool cutHostPreference(const std::string &word, std::string *name, bool *hadPref) {
    *name = word;
    *hadPref = false;
    // Splits off a preference in one of two forms. "hostA+3" ends in '+' and one digit and is cut
    // here; "hostA++3" is refused, because a single digit may follow only one plus. "hostA+12" and
    // "hostA++" are left to the search below.
    size_t n = word.size();
    if (n >= 3 && word[n - 2] == '+' && isdigit((unsigned char)word[n - 1])) {
        if (word[n - 3] == '+') return false;
        *name = word.substr(0, n - 2);
        *hadPref = true;
        return true;
    }
    // Starts at 1, so a leading '+' belongs to the name. After the run of pluses only digits may
    // follow: "hostA+12" gives hostA, "hostA+x" is refused.
    size_t plus = word.find('+', 1);
    if (plus == std::string::npos) return true;
    size_t i = plus;
    while (i < n && word[i] == '+')
        i++;
    for (; i < n; i++)
        if (!isdigit((unsigned char)word[i])) return false;
    *name = word.substr(0, plus);
    *hadPref = true;
    return true;
}

// Owns the array that expandGrp returns and frees the strings and then the array when the scope
// ends. With no names the count is 0 and nothing is read. It must not be copied, since both copies
// would free the same memory.
struct Expansion {
    char **names = nullptr;
    int count = 0;
    ~Expansion() {
        for (int i = 0; i < count; i++)
            free(names[i]);
        free(names);
    }
    // The count is tested first, so names[0] is read only if it exists.
    bool isAll() const { return count == 1 && strcmp(names[0], "all") == 0; }
};

// The state of one parseGroups call: where the list stands, for messages; the caller's removal
// text; the accepted names; and flags for special words seen so far, which let a later word be
// judged against earlier ones. It frees nothing itself; the Cleanup object in parseGroupsImpl
// does. The first members are filled by position, so their order must not change.
struct Parse {
    const char *file;
    int line;
    const char *sect;
    int kind;
    int options;
    char **removal;
    hTab members;
    char *prefs = nullptr;
    int prefSize = 0;
    bool none = false, others = false, allGroup = false, firstHost = false;

    // Formats get function, file, section, line and one text, in this order. A format may leave
    // out the last one, as some from badFirstHost do.
    void warn(int level, const char *fmt, const char *a) {
        tq_syslog(level, fmt, kFn, file, sect, line, a);
        tvqerrno = TVQE_CONF_WARNING;
    }
    // Does nothing if the caller gave no text. The word is passed as written, with '~' and
    // preference, because that is how it stands in the text.
    void dropFromRemoval(const std::string &word) {
        if (removal && *removal) removeTokenFromString(removal, word.c_str(), 1);
    }
    // The table gets the bare name and prefs the written word: "hostA+3" enters as hostA and
    // hostA+3. False means that storage ran out, which callers turn into -1.
    bool record(const std::string &member, const std::string &written) {
        if (!h_addEnt_(&members, member.c_str(), nullptr)) return false;
        if (kind == MEMBERS_QUEUE_HOSTS &&
            !putIntoList(&prefs, &prefSize, written.c_str(), "in queue's HOSTS list"))
            return false;
        return true;
    }
    /* Whether an existing partition already covers name. */
    bool coveredByPartition(const std::string &name) {
        // Both sides are taken down to hosts: name is expanded once, and each resulting host is
        // compared with the partition's words directly and, if a word is a group, by membership.
        Expansion e;
        e.names = expandGrp(name.c_str(), &e.count, HOST_GRP);
        // Slots without a partition or without hosts are passed over.
        for (int p = 0; p < numofhparts; p++) {
            if (!hostparts[p] || !hostparts[p]->partHosts) continue;
            std::vector<std::string> words = tvqconf::blankWords(hostparts[p]->partHosts);
            // A partition made of "all" covers any name, even one that expands to nothing.
            if (words.size() == 1 && words[0] == "all") return true;
            for (const std::string &w : words) {
                groupInfoEnt *g = findGroupInfo(w.c_str(), HOST_GRP);
                for (int i = 0; i < e.count; i++)
                    if (equalHost_(w.c_str(), e.names[i]) || (g && isInGrp(e.names[i], g, HOST_GRP, 0)))
                        return true;
            }
        }
        return false;
    }
};

/* User lists are refused once the user group table holds as many groups as
 * it can. */
bool userGroupsFull() {
    // parseGroups tests this before reading any word. parseUConfig asks again after a NULL, to
    // tell this refusal from a list in which nothing was accepted.
    return numofugroups > MAX_GROUPS - 1;
}

/* A word of a user list: a user, a user group or a Unix group (added when
 * groups are expanded); an unknown name is taken with a warning. */
int userWord(Parse &P, const std::string &name, const std::string &member) {
    // With options 0 names are taken unchecked. Otherwise an account is tried first, then a
    // configured user group, then a Unix group.
    if (P.options == 0 || getpwtavuserEnh(name.c_str())) return P.record(member, member) ? 1 : -1;
    std::string bare = name;
    // The trailing slash is cut only for the Unix group lookup; the group table is searched with
    // the name as given, so "grp/" and "grp" can differ there.
    if (!bare.empty() && bare.back() == '/') bare.pop_back();
    if (findGroupInfo(name.c_str(), USER_GRP)) return P.record(member, member) ? 1 : -1;
    if (struct group *gr = mygetgrnam(bare.c_str())) {
        // When groups are expanded, the Unix group must first be added as a user group. A group
        // without valid users drops only this word, while lack of storage ends the parse.
        if ((P.options & CONF_EXPAND_UGRP) && !addUnixGrp(gr, name.c_str(), P.file, P.line, P.sect, 0)) {
            if (tvqerrno == TVQE_NO_MEM) return -1;
            tq_syslog(LOG_WARNING,
                      "%s: File %s at line %d: No valid users defined in Unix group <%s>; ignoring", kFn,
                      P.file, P.line, name.c_str());
            tvqerrno = TVQE_CONF_WARNING;
            return 0;
        }
        return P.record(member, member) ? 1 : -1;
    }
    // "all" is no account and often no group, yet it is a proper word of a user list, so it is
    // taken without the warning.
    if (name != "all")
        P.warn(LOG_WARNING,
               "%s: File %s%s at line %d: Unknown user or user group <%s>; Maybe a windows user or of "
               "another domain",
               name.c_str());
    return P.record(member, member) ? 1 : -1;
}

/* What a host word enters the member table as: its name, or, while
 * exclusions are kept as written, the excluded name with its '~' (an
 * exclusion must not turn into a member). */
std::string asMember(const Parse &P, const std::string &written, const std::string &h) {
    // Any preference is already gone from h, so "~hostA+3" enters as "~hostA". Without
    // CONF_NO_EXPAND the plain name is used.
    return (P.options & CONF_NO_EXPAND) && written[0] == '~' ? "~" + h : h;
}

/* Whether a word of a partition's hosts is already in an earlier
 * partition (after the warning). */
bool inOtherPartition(Parse &P, const std::string &name) {
    groupInfoEnt *g = findGroupInfo(name.c_str(), HOST_GRP);
    std::vector<std::string> gm = g ? tvqconf::blankWords(g->groupMember) : std::vector<std::string>();
    // A group whose only member is "all" overlaps with any earlier partition. The caller makes
    // sure that there is one, so no comparison is needed.
    if (g && gm.size() == 1 && gm[0] == "all") {
        P.warn(LOG_ERR,
               "%s: File %s%s at line %d: Some hosts of host group <%s> is defined in more than one host "
               "partition; ignoring second definition",
               name.c_str());
        return true;
    }
    // "allremote" is not compared with earlier partitions. Other names conflict if they expand to
    // "all", for instance through a nested group, or share a host with an earlier partition.
    if (name != "allremote") {
        Expansion e;
        e.names = expandGrp(name.c_str(), &e.count, HOST_GRP);
        if (e.isAll() || P.coveredByPartition(name)) {
            P.warn(LOG_ERR,
                   "%s: File %s%s at line %d: Host /Host group <%s> is defined in more than one host "
                   "partition; ignoring second definition",
                   name.c_str());
            return true;
        }
    }
    return false;
}

/* Why host cannot be a queue's first execution host; null when it can. */
const char *badFirstHost(const std::string &host) {
    // Returns the message format instead of a flag, so the caller can pass it straight to
    // Parse::warn. It is asked only when chkFirstHost left its flag nonzero, and its formats must
    // fit the argument order of warn.
    Expansion e;
    if (host == "others")
        return "%s: File %s%s at line %d : \"others\" specified as first execution host; ignored.";
    if (host == "all")
        return "%s: File %s%s at line %d : \"all\" specified as first execution host; ignored.";
    if (findHostPart(host.c_str()))
        return "%s: File %s%s at line %d : host partition <%s> specified as first execution host; "
               "ignored.";
    // The expansion is stored inside the condition, so the member tests after it can use it; e
    // frees it on each return.
    if (!findGroupInfo(host.c_str(), HOST_GRP) || !(e.names = expandGrp(host.c_str(), &e.count, HOST_GRP)) ||
        e.count <= 0)
        /* No host, or a host group with no host to start a job on. */
        return "%s: File %s%s at line %d : Invalid first execution host <%s>, not a valid host "
               "name; ignored.";
    // Such a group names no particular host to start on. With any further member it is accepted.
    if (e.count == 1 && (!strcmp(e.names[0], "all") || !strcmp(e.names[0], "allremote")))
        return "%s: File %s%s at line %d : host group <%s> with only \"all\" or \"allremote\" "
               "specified as first execution host; ignored.";
    return nullptr;
}

/* A word of a queue's hosts: its length, its preference, the first
 * execution host mark, none and others.  True when the word is decided,
 * with *result as oneWord returns it; else host is the name to look up. */
bool queueHostWord(Parse &P, const std::string &written, const std::string &name, std::string &host,
                   int *result) {
    *result = 0;
    // An overlong word does not just drop out: -2 ends the whole parse, and tvqerrno stays
    // TVQE_BAD_HOST for the caller.
    if (written.size() > MEMBERS_MAX_HOST_WORD) {
        tvqerrno = TVQE_BAD_HOST;
        tvq_perror(written.c_str());
        *result = -2;
        return true;
    }
    bool hadPref = false;
    // *result is still 0 here, so returning true drops the word and the parse goes on.
    if (!cutHostPreference(name, &host, &hadPref)) {
        P.warn(LOG_ERR,
               "%s: File %s%s at line %d: Host <%s> is specified with bad host preference expression; "
               "ignored",
               written.c_str());
        return true;
    }
    int flag = 1;
    // chkFirstHost gets a writable, terminated copy, because its change to the text is read back
    // into host afterwards.
    std::vector<char> buf(host.begin(), host.end());
    buf.push_back('\0');
    // A word with a preference is not tested for the first host mark, so its name goes on as cut.
    if (!hadPref && chkFirstHost(buf.data(), &flag)) {
        host = buf.data();
        if (flag != 0) {
            if (const char *why = badFirstHost(host)) {
                P.warn(LOG_ERR, why, host.c_str());
                return true;
            }
        }
        P.firstHost = true;
    }
    // Only the flag is set. The word stays out of table and prefs, so parseGroupsImpl can tell
    // whether real hosts were named beside it.
    if (host == "none") {
        P.none = true;
        *result = 1;
        return true;
    }
    if (host == "others") {
        // "others" and a group that means all hosts exclude each other, and neither may come
        // twice. The first one seen wins.
        if (P.others || P.allGroup) {
            P.warn(LOG_ERR,
                   "%s: File %s%s at line %d: More than one <others> or host group with <all> as its "
                   "member specified; <%s> is ignored",
                   written.c_str());
            P.dropFromRemoval(written);
            return true;
        }
        P.others = true;
        // The word leaves the removal text even though it is accepted.
        P.dropFromRemoval(written);
        *result = P.record(asMember(P, written, host), written) ? 1 : -1;
        return true;
    }
    return false;
}

/* A host name of the batch system: taken when it is one of the cluster's
 * static servers. */
int batchHostWord(Parse &P, const std::string &written, const std::string &host, const char *own) {
    // The name must resolve, its official form must be known to the batch system, and the host
    // must pass the server test. The official name serves only for the check; the list keeps the
    // name the user wrote.
    char official[TQ_MAXHOSTNAMELEN + 1];
    if (!ns_getHostNameByName_(host.c_str(), official, sizeof official)) {
        P.warn(LOG_ERR, "%s: File %s%s at line %d: Host name <%s> cannot be found; ignored", host.c_str());
        P.dropFromRemoval(written);
        return 0;
    }
    // The caller found the written name already, but that may be an alias, so the official one is
    // looked up as well.
    if (!batchHostName(official)) {
        P.warn(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not used by the batch system; ignored",
               host.c_str());
        P.dropFromRemoval(written);
        return 0;
    }
    /* Only the cluster's static servers are taken.  A cluster file
     * that lists no host has none, which a checking read must not
     * take for "no check"; a plain read is checked only against a
     * cluster file it was given. */
    if (P.options != 0 || (cConf.hosts && cConf.numHosts > 0)) {
        // -1 stands for "not listed" and keeps the loop running until the first match.
        int server = -1;
        for (int i = 0; cConf.hosts && i < cConf.numHosts && server < 0; i++)
            if (equalHost_(cConf.hosts[i].hostName, own)) server = cConf.hosts[i].isServer;
        if (server == 2)
            P.warn(LOG_ERR, "%s: File %s%s at line %d: Host <%s> is not a static server; ignored",
                   host.c_str());
        // Only the value 1 is accepted. A host with 2 was reported above; one with any other
        // value, or not listed, is dropped without a message.
        if (server != 1) {
            P.dropFromRemoval(written);
            return 0;
        }
    }
    return P.record(asMember(P, written, host), written) ? 1 : -1;
}

/* 1 taken, 0 dropped, -1 no memory, -2 the whole parse ends. */
int oneWord(Parse &P, const std::string &written) {
    // Lookups need the bare name, so the '~' is cut here; with CONF_NO_EXPAND the written form
    // still goes into the member list for users.
    std::string name = written;
    if (!name.empty() && name[0] == '~') name.erase(0, 1);
    const std::string member = (P.options & CONF_NO_EXPAND) ? written : name;

    if (P.kind == MEMBERS_QUEUE_USERS) return userWord(P, name, member);

    std::string host = name;
    // Skipped for the first partition, which has nothing to overlap with.
    if (P.kind == MEMBERS_PART_HOSTS && numofhparts > 0 && inOtherPartition(P, name)) return 0;
    int decided = 0;
    // Special words and refused ones are settled inside. Otherwise host comes back without
    // preference and first host mark, and the lookups below use it.
    if (P.kind == MEMBERS_QUEUE_HOSTS && queueHostWord(P, written, name, host, &decided)) return decided;

    // A host name wins over a group, partition or cluster of the same name. A word with '@' cannot
    // be a plain host and skips this lookup.
    if (host.find('@') == std::string::npos) {
        if (const char *own = batchHostName(host.c_str())) return batchHostWord(P, written, host, own);
        tq_syslog(LOG_DEBUG3, "isHostName: <%s> is not a tqbatch server host name", host.c_str());
    }
    if (findGroupInfo(host.c_str(), HOST_GRP) || findHostPart(host.c_str()) || host == "all") {
        if (P.kind == MEMBERS_QUEUE_HOSTS && host != "all" && findGroupInfo(host.c_str(), HOST_GRP)) {
            Expansion e;
            e.names = expandGrp(host.c_str(), &e.count, HOST_GRP);
            // A missing expansion alone is no error; only TVQE_NO_MEM ends the parse.
            if (!e.names && tvqerrno == TVQE_NO_MEM) return -1;
            // Remembers a group that stands for all hosts, so that a second one or a later
            // "others" is refused. The plain word "all" does not count here.
            if (e.isAll()) {
                if (P.allGroup || P.others) {
                    P.warn(LOG_ERR,
                           "%s: File %s%s at line %d: More than one host group with <all> as its members or "
                           "<others> specified; <%s> is ignored",
                           host.c_str());
                    P.dropFromRemoval(written);
                    return 0;
                }
                P.allGroup = true;
            }
        }
        return P.record(asMember(P, written, host), written) ? 1 : -1;
    }
    // Clusters come last, so a name that is also a group or partition was taken as that.
    if (checkClusterName(host.c_str()) && !(P.options & kNoClusterNames))
        return P.record(asMember(P, written, host), written) ? 1 : -1;
    P.warn(LOG_ERR, "%s: File %s%s at line %d: Unknown host, host group or host partition <%s>; ignored",
           host.c_str());
    P.dropFromRemoval(written);
    return 0;
}

char *parseGroupsImpl(const char *list, const char *fname, const int *lineNum, const char *section, int kind,
                      int options, char **removal) {
    Parse P{fname ? fname : "", lineNum ? *lineNum : 0, section ? section : "", kind, options, removal, {}};
    // The words are split only to find out whether storage suffices; they are freed at once and
    // not used.
    if (removal && *removal) {
        char **words = nullptr;
        int n = Str2ArrayList(*removal, &words);
        if (n == 0 && tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "addMember", "Str2ArrayList", (int)strlen(*removal));
            return nullptr;
        }
        for (int i = 0; i < n; i++)
            free(words[i]);
        free(words);
    }
    // Comes before the table exists, so this exit has nothing to release.
    if (kind == MEMBERS_QUEUE_USERS && userGroupsFull()) {
        tq_syslog(
            LOG_ERR,
            "%s: File %s%s at line %d: number of %s group <%d> is equal to or greater than MAX_GROUPS <%d>; "
            "ignored the group <%s>",
            kFn, P.file, P.sect, P.line, "user", numofugroups, MAX_GROUPS, list ? list : "");
        return nullptr;
    }
    h_initTab_(&P.members, 16);
    // Must stand after h_initTab_, as it frees the table on every return from here on. It also
    // frees prefs, so a path that hands prefs out has to clear the pointer first.
    struct Cleanup {
        Parse &p;
        ~Cleanup() {
            h_freeTab_(&p.members, nullptr);
            free(p.prefs);
        }
    } cleanup{P};
    if (kind == MEMBERS_QUEUE_HOSTS) {
        // The buffer starts zeroed, so an empty first byte later means that no host was recorded.
        // putIntoList gets the address of pointer and size, so both can change as words are added.
        P.prefSize = REMOTEQ_LIST_START;
        P.prefs = static_cast<char *>(calloc(1, (size_t)P.prefSize));
        if (!P.prefs) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFn, "malloc", P.prefSize);
            tvqerrno = TVQE_NO_MEM;
            return nullptr;
        }
    }
    auto noMem = [&]() -> char * {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kFn, "malloc", 0);
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    };
    for (const std::string &w : tvqconf::blankWords(list)) {
        int r = oneWord(P, w);
        // Results 1 and 0 both go on to the next word, so one bad name does not cost the list.
        if (r == -1) return noMem();
        if (r == -2) return nullptr;
    }
    groupInfoEnt tmp;
    initGroupInfo(&tmp);
    int type = kind == MEMBERS_QUEUE_USERS ? USER_GRP : kind == MEMBERS_QUEUE_HOSTS ? HOST_GRP : HPART_GRP;
    // A temporary group record receives the members, so the table becomes one text in the same
    // form as a group's member list.
    int added = addMember(&tmp, &P.members, type, P.file, P.line, P.sect, options,
                          kind == MEMBERS_QUEUE_USERS ? 1 : 0, removal);
    std::string accepted;
    // The text is copied under guard and tmp freed before either result is tested, so neither
    // failure leaks the record.
    bool copied = tq_withMemory([&] { accepted = tmp.groupMember ? tmp.groupMember : ""; });
    freeGroupInfo(&tmp);
    if (!added || !copied) return noMem();
    char *out = nullptr;
    if (kind == MEMBERS_QUEUE_HOSTS) {
        // "none" wins over names given beside it: "none hostA" warns about hostA and returns
        // "none".
        if (P.none) {
            if (*P.prefs) {
                tq_syslog(LOG_ERR,
                          "%s: file <%s> line <%d> host names <%s> should not be specified together with "
                          "\"none\", ignored",
                          kFn, P.file, P.line, P.prefs);
                tvqerrno = TVQE_CONF_WARNING;
            }
            out = strdup("none");
        } else {
            // Nothing was accepted. This is not a storage failure, so tvqerrno is left as the
            // words set it.
            if (!*P.prefs) return nullptr;
            out = P.prefs;
            // Ownership passes to the caller; without this the cleanup would free the text being
            // returned.
            P.prefs = nullptr;
            return out;
        }
    } else {
        std::vector<std::string> names = tvqconf::blankWords(accepted);
        if (names.empty()) return nullptr;
        out = strdup(accepted.c_str());
    }
    if (!out) return noMem();
    return out;
}

} // namespace

char *parseGroups(const char *list, const char *fname, const int *lineNum, const char *section, int kind,
                  int options, char **removal) {
    // Strings and vectors inside may throw when storage runs out, while callers expect a NULL
    // result.
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        return parseGroupsImpl(list, fname, lineNum, section, kind, options, removal);
    });
}

// Builds the included names, one blank, then the excluded names with '~': "u1 u2 ~u3" gives "u1 u2
// ~u3", "all ~u3" gives " ~u3", and "all" gives a single blank. An empty first part thus means
// everyone, which is why failures must return NULL and not a shortened list.
char *parseUConfig(const char *value, const char *fname, const int *lineNum, int options) {
    static const char kSect[] = " in section  Queue ending";
    return tvqconf::noThrow<char *>(nullptr, [&]() -> char * {
        /* A part that was refused must not leave the blank alone, which
         * would let every user in. */
        auto refused = []() -> char * {
            tvqerrno = TVQE_CONF_WARNING;
            return nullptr;
        };
        std::string text = value ? value : "";
        size_t tilde = text.find('~');
        // Without a '~' the position is npos, and the cut takes the whole text.
        std::string included = text.substr(0, tilde);
        std::string excludedList;
        if (tilde != std::string::npos) {
            for (const std::string &w : tvqconf::blankWords(text.substr(tilde))) {
                // From the first '~' on, each word needs its own: in "u1 ~u2 u3" the word u3 is
                // reported and left out, not added to the included users.
                if (w[0] != '~') {
                    tq_syslog(
                        LOG_ERR,
                        "%s: Expect an exclusive user/user group '~%s' in queue user list, but with '%s'",
                        "extractUserList", w.c_str(), w.c_str());
                    continue;
                }
                if (w == "~all") {
                    tq_syslog(LOG_ERR, "%s: %s is not allowed as a queue user", "extractUserList", "~all");
                    continue;
                }
                // The '~' is taken off for the lookup in parseGroups and put back when the result
                // is joined.
                excludedList += w.substr(1) + " ";
            }
        }
        std::string out;
        bool hasAll = false;
        for (const std::string &w : tvqconf::blankWords(included))
            hasAll = hasAll || w == "all";
        // With "all" among them the other included names add nothing, so they are not even
        // checked.
        if (!hasAll && !tvqconf::blankWords(included).empty()) {
            char *r =
                parseGroups(included.c_str(), fname, lineNum, kSect, MEMBERS_QUEUE_USERS, options, nullptr);
            // NULL is sorted by cause: lack of storage and a full group table end the call, while
            // other cases go on without names.
            if (!r && tvqerrno == TVQE_NO_MEM) return nullptr;
            if (!r && userGroupsFull()) return refused();
            if (r) {
                std::vector<std::string> names = tvqconf::blankWords(r);
                free(r);
                for (size_t i = 0; i < names.size(); i++)
                    out += (i ? " " : "") + names[i];
            }
        }
        out += ' ';
        if (!excludedList.empty()) {
            char *r = parseGroups(excludedList.c_str(), fname, lineNum, kSect, MEMBERS_QUEUE_USERS, options,
                                  nullptr);
            if (!r && tvqerrno == TVQE_NO_MEM) return nullptr;
            if (!r && userGroupsFull()) return refused();
            if (r) {
                std::vector<std::string> names = tvqconf::blankWords(r);
                free(r);
                // The first name gets "~" and later ones " ~", so "a b" becomes "~a ~b".
                for (size_t i = 0; i < names.size(); i++)
                    out += (i ? " ~" : "~") + names[i];
            }
        }
        // The copy comes from strdup because callers release the list with free().
        char *copy = strdup(out.c_str());
        if (!copy) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "parseUConfig", "calloc", (int)out.size() + 1);
            tvqerrno = TVQE_NO_MEM;
        }
        return copy;
    });
}
