/* The classic job query: opening it (the request, the head of the answer
 * and the tables built from the head), host condensing and the close. */
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.oneshot.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.channel.h"
#include "base/lib/lib.hostpattern.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.jobside.h"
#include "batch/tvq.query/tvq.jobquery.int.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "kernel/modules/util/lib.dnscache.h"

// Opens a classic job query: it checks and encodes the selection, sends it, decodes the head of
// the answer and builds lookup tables from that head. The head, the tables and the channel are
// shared by the whole process, so one query is open at a time and the next open replaces the head
// of the last. An open starts with resetCaches, then goes through encodeClassicReq, callKept,
// decodeQueryHead_ and useQueryHead_, and leaves the connection open for the job records until
// tvq_closejobinfo. The pending summary shares the request code but closes its connection itself.
int g_hub_support_3Thost = 0;
int trackEligiblePendInfo = 0;
int curSizeForReasonMsg = 0;
hTab strRefTab;
hTab reasonMsgTab;
hTab rsrcMsgTab;
// The connection of the open query, or -1 when there is none. Channel 0 is valid, so tests use >=
// 0.
int jobQueryChan_ = -1;
int tvqIsGridBroker_ = 0;

int jobQueryLastFlag_ = 0;
hTab condHMemberTab_;
// Set to 1 once condHMemberTab_ has an entry; condenseHostList_ then looks hosts up in the table
// instead of searching the groups.
int isCondHost_ = 0;
hTab pendReasonRferTab_;
hTab pendReasonInfoRferTab_;
hTab appTab_;
hTab queueTab_;

namespace {

constexpr int kCacheBuckets = 1000;
constexpr int kReasonInfoBucketsMax = 8192;
constexpr int kHostNameBuf = 1025;

/* The head of the open query: a plain head the library owns, or the head
 * with host groups that its codec allocated. */
struct jobInfoHead plainHead;
struct jobInfoHeadExt headExt;
// Tells which of the two heads was decoded, and so which codec has to free it.
bool headIsExt = false;
// A copy of the answer's header, kept because freeing the head calls the same codec again and that
// takes the header.
TAVHeader headHdr;

// A zeroed table counts as not made. The drop functions rely on this, so a table has to be zeroed
// after it is freed.
bool ready(hTab *t) {
    return t->slotPtr != nullptr;
}

// Can be called on a table that was never made or is already dropped: ready turns the free into a
// no-op and the memset leaves it in the "not made" state.
void dropTab(hTab *t, void (*release)(void *)) {
    if (ready(t)) h_freeTab_(t, release);
    memset(t, 0, sizeof *t);
}

// Releases one string table inside strRefTab. The hTab was allocated by buildStrRefTab and is
// freed; the texts in it belong to the head and are kept.
void freeInnerTab(void *p) {
    hTab *t = static_cast<hTab *>(p);
    dropTab(t, HTAB_KEEP_DATA);
    free(t);
}

void freeReasonInfoData(void *p) {
    freePendingReasonInfo(static_cast<struct pendingReasonInfo *>(p));
}

// Lets the codec that decoded the head free what it allocated, in XDR_FREE mode with no buffer.
// When the head is a plain one, headExt.head merely points at plainHead, so the extended codec
// must not be used on it.
void releaseHead() {
    XDR x;
    tq_xdrMemCreate(&x, nullptr, 0, XDR_FREE);
    if (headIsExt) {
        xdr_jobInfoHeadExt(&x, &headExt, &headHdr);
    } else {
        xdr_jobInfoHead(&x, &plainHead, &headHdr);
        memset(&plainHead, 0, sizeof plainHead);
    }
    xdr_destroy(&x);
    memset(&headExt, 0, sizeof headExt);
    headIsExt = false;
}

/* Empties the caches of the previous query and makes them anew. */
void resetCaches() {
    // The head is released after the tables, because the reason and string tables hold pointers to
    // texts inside it.
    dropTab(&appTab_, nullptr);
    dropTab(&queueTab_, nullptr);
    dropTab(&pendReasonRferTab_, nullptr);
    dropTab(&pendReasonInfoRferTab_, freeReasonInfoData);
    curSizeForReasonMsg = 0;
    dropTab(&reasonMsgTab, HTAB_KEEP_DATA);
    dropTab(&rsrcMsgTab, HTAB_KEEP_DATA);
    freeStrRefTab(&strRefTab);
    resetJobReadState_();
    releaseHead();
    // These three caches do not depend on the head and are made at once; the others are made in
    // buildHeadTables_ when their sizes are known.
    h_initTab_(&appTab_, kCacheBuckets);
    h_initTab_(&queueTab_, kCacheBuckets);
    h_initTab_(&pendReasonRferTab_, kCacheBuckets);
}

void dropCondTab() {
    dropTab(&condHMemberTab_, nullptr);
    isCondHost_ = 0;
}

/* ---- Tables built from the head ---- */

bool buildStrRefTab(struct jobInfoHead *h) {
    // Two levels: the table ID as decimal text leads to an inner table, where the string ID as
    // text leads to the string. Table 3 with string 17 is found under "3" and then "17". The
    // strings are not copied.
    h_initTab_(&strRefTab, h->numStrTabs);
    for (int i = 0; i < h->numStrTabs; i++) {
        StrRefTable *st = &h->strTabs[i];
        int isNew = 0;
        hEnt *e = h_addEnt_(&strRefTab, std::to_string(st->tableId).c_str(), &isNew);
        if (e == nullptr) return false;
        // The first table with an ID is kept and later ones are skipped, as are repeated string
        // IDs further down.
        if (!isNew) {
            tq_syslog(LOG_DEBUG, "%s: duplicate string table id %d", "buildStrRefTab", st->tableId);
            continue;
        }
        hTab *inner = static_cast<hTab *>(calloc(1, sizeof(hTab)));
        if (inner == nullptr) {
            // The entry was added without data, so it is taken out again before the failure is
            // reported.
            h_delEnt_(&strRefTab, e);
            return false;
        }
        h_initTab_(inner, st->numStrings);
        // Attached before it is filled, so that a failure in the loop below leaves the inner table
        // where freeStrRefTab finds it.
        e->hData = reinterpret_cast<int *>(inner);
        for (int j = 0; st->strings != nullptr && j < st->numStrings; j++) {
            struct strRefEntry *se = &st->strings[j];
            if (se->refString == nullptr) {
                tq_syslog(LOG_DEBUG, "%s: invalid value of refString", "buildStrRefTab");
                continue;
            }
            int fresh = 0;
            hEnt *s = h_addEnt_(inner, std::to_string(se->id).c_str(), &fresh);
            if (s == nullptr) return false;
            if (!fresh) {
                tq_syslog(LOG_DEBUG, "%s: duplicate string id %d", "buildStrRefTab", se->id);
                continue;
            }
            s->hData = reinterpret_cast<int *>(se->refString);
        }
    }
    return true;
}

bool buildReasonMsgTab(struct jobInfoHead *h) {
    // Sizes the table by the sum of the IDs, since one message can serve several: messages with 2
    // and 3 IDs give 5.
    int total = 0;
    for (int i = 0; i < h->numReasonMsgs; i++)
        if (h->reasonMsgs[i].reasonIdCnt > 0) total += h->reasonMsgs[i].reasonIdCnt;
    h_initTab_(&reasonMsgTab, total);
    for (int i = 0; i < h->numReasonMsgs; i++) {
        ReasonMsgConf *r = &h->reasonMsgs[i];
        for (int j = 0; r->reasonIds != nullptr && j < r->reasonIdCnt; j++) {
            int isNew = 0;
            hEnt *e = h_addEnt_(&reasonMsgTab, std::to_string(r->reasonIds[j]).c_str(), &isNew);
            if (e == nullptr) {
                tvqerrno = TVQE_NO_MEM;
                return false;
            }
            // Written whether or not the entry is new, so the last message for an ID wins. Several
            // entries may share one text, which stays the head's.
            e->hData = reinterpret_cast<int *>(r->msg);
        }
    }
    return true;
}

bool buildRscReasonMsgTab(struct jobInfoHead *h) {
    h_initTab_(&rsrcMsgTab, h->numResourceMsgs);
    for (int i = 0; i < h->numResourceMsgs; i++) {
        ResourceMsgConf *r = &h->resourceMsgs[i];
        if (r->resource == nullptr) continue;
        int isNew = 0;
        hEnt *e = h_addEnt_(&rsrcMsgTab, r->resource, &isNew);
        if (e == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
        e->hData = reinterpret_cast<int *>(r->msg);
    }
    return true;
}

/* ---- Host condensing ---- */

std::vector<std::string> words(const char *text) {
    // Splits at any white space and gives no empty words: " h1  h2 " becomes "h1" and "h2". Null
    // gives an empty list.
    std::vector<std::string> out;
    if (text == nullptr) return out;
    const char *p = text;
    while (*p) {
        while (*p && isspace((unsigned char)*p))
            p++;
        const char *start = p;
        while (*p && !isspace((unsigned char)*p))
            p++;
        if (p > start) out.emplace_back(start, (size_t)(p - start));
    }
    return out;
}

// A group takes part in condensing when its option bit 0x2 is set, it has a name, and its member
// text is neither empty nor "-".
bool condGroup(const struct groupInfoEnt *g) {
    return (g->options & 0x2) && g->groupMember != nullptr && g->groupMember[0] != '\0' &&
           strcmp(g->groupMember, "-") != 0 && g->groupName != nullptr;
}

/* false when storage ran out: the table is then dropped whole. */
bool initHMemberTab(struct groupInfoReply *groups) {
    // The table is dropped first, so that a query without groups does not condense with those of
    // the query before.
    dropCondTab();
    if (groups == nullptr || groups->numGroups <= 0 || groups->groups == nullptr) return true;
    h_initTab_(&condHMemberTab_, kCacheBuckets);
    return tq_onNoMemory(
        [&] {
            for (int i = 0; i < groups->numGroups; i++) {
                const struct groupInfoEnt *g = &groups->groups[i];
                if (!condGroup(g)) continue;
                for (const std::string &w : words(g->groupMember)) {
                    int isNew = 0;
                    hEnt *e = h_addEnt_(&condHMemberTab_, w.c_str(), &isNew);
                    // A host listed in several groups stays with the first one.
                    if (e == nullptr || !isNew) continue;
                    // The name is copied, so the entry does not depend on the head that carried
                    // the groups.
                    e->hData = reinterpret_cast<int *>(strdup(g->groupName));
                    isCondHost_ = 1;
                }
            }
            return true;
        },
        [] {
            dropCondTab();
            return false;
        });
}

const char *memberGroup(const char *key) {
    if (!ready(&condHMemberTab_)) return nullptr;
    hEnt *e = h_getEnt_(&condHMemberTab_, key);
    return e != nullptr ? reinterpret_cast<const char *>(e->hData) : nullptr;
}

bool hasAt(const char *s) {
    return s != nullptr && strchr(s, '@') != nullptr;
}

// An exact member wins, then "all", then "allremote". With "all" in group "hg1", host "h5" gives
// "hg1" while "h5@c2" gives null. On a grid broker "all" also covers a host with '@' when the
// group name has one too. Once "all" is found, "allremote" is not consulted.
const char *groupByTable(const char *name) {
    if (const char *g = memberGroup(name)) return g;
    if (const char *g = memberGroup("all")) {
        if (!hasAt(name) && !hasAt(g)) return g;
        return tvqIsGridBroker_ && hasAt(name) && hasAt(g) ? g : nullptr;
    }
    if (const char *g = memberGroup("allremote")) return hasAt(name) ? g : nullptr;
    return nullptr;
}

// The fallback without a table. The part from '@' on is cut off for the comparison with members,
// so "h1@c2" matches the member "h1"; the "all" and "allremote" rules look at the full name. The
// first group that fits is returned.
const char *groupBySearch(struct groupInfoReply *groups, const char *name) {
    std::string bare(name);
    size_t at = bare.find('@');
    if (at != std::string::npos) bare.erase(at);
    for (int i = 0; i < groups->numGroups; i++) {
        const struct groupInfoEnt *g = &groups->groups[i];
        if (!condGroup(g)) continue;
        for (const std::string &w : words(g->groupMember)) {
            if (w == bare) return g->groupName;
            if (w == "all" && !hasAt(name) && !hasAt(g->groupName)) return g->groupName;
            if (w == "allremote" && hasAt(name)) return g->groupName;
            if (w == "all" && tvqIsGridBroker_ && hasAt(name) && hasAt(g->groupName)) return g->groupName;
        }
    }
    return nullptr;
}

/* ---- The request ---- */

bool tooLong(const char *s, size_t max) {
    return s != nullptr && strlen(s) > max;
}

/* A text of the request: the selection's, or empty. */
char *text(const char *s) {
    return const_cast<char *>(s != nullptr ? s : "");
}

bool_t encodeReq(XDR *x, void *d, TAVHeader *h) {
    return xdr_jobInfoReq(x, static_cast<struct jobInfoReq *>(d), h);
}

/* Turns the host selection into the request's host text and, when one of
 * the names is a cluster, the target cluster.  false with tvqerrno set. */
bool hostSelection(const char *hostName, int *options, std::string *hosts, std::string *cluster) {
    // All words are expanded before any is judged, as a condensed pattern may stand for many
    // hosts. Null or blank text gives no names, and the function succeeds with both outputs empty.
    std::vector<std::string> names;
    for (const std::string &w : words(hostName)) {
        int count = 0, result = 0;
        char **list = expandCondensedHosts_ext(w.c_str(), &count, _tvq_maxAskedHosts, &result);
        if (list == nullptr) {
            // The reason given by the expansion is passed on; an unexplained failure counts as a
            // bad argument.
            tvqerrno = result != 0 ? result : TVQE_BAD_ARG;
            return false;
        }
        /* The array and its names are ours now. */
        for (int i = 0; i < count; i++) {
            if (list[i] != nullptr) names.emplace_back(list[i]);
            free(list[i]);
        }
        free(list);
    }
    for (const std::string &n : names)
        if (tvqIsClusterName_(n.c_str()) == 1) {
            *cluster = n;
            // One cluster among the names decides for all: "h1 c1" with c1 a cluster targets c1
            // with no host text, and h1 is dropped.
            hosts->clear();
            return true;
        }
    for (const std::string &n : names) {
        *options &= ~JOBSEL_HOST_NOT_CLUSTER;
        std::string name = n;
        bool resolved = false;
        // Names with '@' are sent as given. Others are replaced by their official name, provided
        // the name service knows them and the host information request is answered.
        if (name.find('@') == std::string::npos) {
            char official[kHostNameBuf];
            if (ns_getHostNameByName_(name.c_str(), official, sizeof official) != nullptr &&
                tvqHostInfoAnswers_()) {
                name = official;
                resolved = true;
            }
        }
        // The length limit applies to names sent as they were given.
        if (!resolved && name.size() > JOBSEL_MAXLEN_HOST) {
            tvqerrno = TVQE_BAD_HOST;
            return false;
        }
        *hosts += name;
        *hosts += ' ';
    }
    return true;
}

} // namespace

// Drops the tables that resetCaches would drop for reasons and strings, but leaves the head alone.
// It has to run before that head is freed, since the entries point into it.
void resetReasonTables_(void) {
    dropTab(&pendReasonInfoRferTab_, freeReasonInfoData);
    curSizeForReasonMsg = 0;
    dropTab(&reasonMsgTab, HTAB_KEEP_DATA);
    dropTab(&rsrcMsgTab, HTAB_KEEP_DATA);
    freeStrRefTab(&strRefTab);
}

void freeStrRefTab(hTab *tab) {
    if (tab != nullptr) dropTab(tab, freeInnerTab);
}

// For 100 jobs the reason table gets 100 buckets, for 20000 jobs 8192, and for none 1. The head
// must outlive the tables, which point to its texts.
int buildHeadTables_(struct jobInfoHead *h) {
    /* Sized by the jobs of the head, up to a cap: the bucket array is taken
     * whether or not any job brings a reason record, and a listing must not
     * grow with the number of jobs it prints. */
    h_initTab_(&pendReasonInfoRferTab_,
               h->numJobs > 0 ? (h->numJobs < kReasonInfoBucketsMax ? h->numJobs : kReasonInfoBucketsMax)
                              : 1);
    if ((h->numStrTabs > 0 && !buildStrRefTab(h)) || (h->numReasonMsgs > 0 && !buildReasonMsgTab(h)) ||
        (h->numResourceMsgs > 0 && !buildRscReasonMsgTab(h))) {
        // buildStrRefTab fails without setting a code, so one is supplied here; the other two set
        // their own.
        if (tvqerrno == 0) tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

// Says which of the two head forms the answer has. A classic query goes by the option alone; a
// column query also needs a peer whose version is at least JOBHEAD_GROUPS_VERSION. A wrong answer
// here would decode the body with the wrong codec.
int headWithHostGroups_(int options, const TAVHeader *peer, int columnQuery) {
    if (!(options & JOBSEL_HOST_GROUPS)) return 0;
    return !columnQuery || (peer != nullptr && peer->version >= JOBHEAD_GROUPS_VERSION);
}

int useQueryHead_(struct jobInfoHeadExt *he, int withGroups) {
    if (withGroups && !initHMemberTab(he->groups)) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    if (buildHeadTables_(he->head) < 0) return -1;
    /* The head announces its records; a stream that ends before the last
     * of them is a failed read, not the end of the records. */
    jobQueryLastFlag_ = he->head->numJobs;
    return 0;
}

// Outputs that already hold something are left alone and count as success, so both must be null on
// entry to get a result. The caller frees both. With a cluster found, hosts is an empty text
// rather than null.
int processHostname(const char *hostName, int *options, char **cluster, char **hosts) {
    if (hostName == nullptr || options == nullptr || cluster == nullptr || hosts == nullptr) return -1;
    if (*cluster != nullptr || *hosts != nullptr) return 0;
    std::string text, name;
    if (!hostSelection(hostName, options, &text, &name)) return -1;
    if (!name.empty()) {
        *cluster = strdup(name.c_str());
        *hosts = strdup("");
    } else {
        *hosts = strdup(text.c_str());
    }
    if (*hosts == nullptr || (!name.empty() && *cluster == nullptr)) {
        // Either copy may have failed; both are freed and nulled, so the caller never gets half a
        // result.
        FREEUP(*cluster);
        FREEUP(*hosts);
        tvqerrno = TVQE_SYS_CALL;
        return -1;
    }
    return 0;
}
// Called through a pointer by hostSelection, so another test for cluster names can be put in its
// place. A result of 1 means a cluster.
int (*tvqIsClusterName_)(const char *name) = tq_isclustername;

namespace {

/* A small host information request, asked only to learn whether the
 * daemon answers. */
int hostInfoAnswers(void) {
    int n = 1;
    return tq_gethostinfo("-", &n, nullptr, 0, 32) != nullptr ? 1 : 0;
}

} // namespace

int (*tvqHostInfoAnswers_)(void) = hostInfoAnswers;

// The name comes from the Kerberos ticket when impersonation is set to "y", otherwise from the
// system. A failed ticket lookup prints the error and ends the process instead of returning -1,
// which callers must reckon with.
int queryDefaultUser_(char *user, int size) {
    const char *imp = tvqParams[TVQP_TVQ_KRB_IMPERSONATE].paramValue;
    if (imp != nullptr && strcasecmp(imp, "y") == 0) {
        if (krb5GetUserFromTicket(user, size) < 0) {
            tvq_perror(nullptr);
            exit(-1);
        }
        return 0;
    }
    if (getTAVUser_(user, (unsigned)size) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    return 0;
}

// Resetting to -1 makes a repeated call harmless and keeps a later tvq_closejobinfo from closing
// the channel again.
void closeJobQueryChan_(void) {
    if (jobQueryChan_ >= 0) closeSession(jobQueryChan_);
    jobQueryChan_ = -1;
}

// Replaces each host name by its group's name in place. The entries must come from malloc because
// they are freed here. Hosts of one group are not merged: two members of "hg1" become "hg1" twice.
void condenseHostList_(struct jobInfoHeadExt *he, char **hosts, int numHosts) {
    if (he == nullptr || he->groups == nullptr || hosts == nullptr) return;
    for (int i = 0; i < numHosts; i++) {
        if (hosts[i] == nullptr) continue;
        const char *g = isCondHost_ ? groupByTable(hosts[i]) : groupBySearch(he->groups, hosts[i]);
        if (g == nullptr || strcmp(g, hosts[i]) == 0) continue;
        char *copy = strdup(g);
        // Out of memory, the host keeps its own name, which is still a correct entry.
        if (copy == nullptr) continue;
        free(hosts[i]);
        hosts[i] = copy;
    }
}

// Gives an upper estimate for the buffer, not the exact length. Texts added to the request must be
// added to this list as well, or the encoding may run out of room.
int xdrJobInfoReqSize(struct jobInfoReq *req) {
    if (req == nullptr) return -1;
    /* Each text costs its length word and its padded bytes; the fixed
     * words, the id of every id/string entry and the headroom the master
     * has always been given make up the rest. */
    int n = 1260;
    for (const char *s :
         {req->userName, req->jobName, req->queue, req->host, req->app, req->jobDescription, req->jobGroup,
          req->projectName, req->licenseProject, req->sla, req->clusterName, req->rsvId})
        n += getXdrStrlen(s);
    if (req->submitExt != nullptr && req->submitExt->num > 0) {
        n += 1264;
        for (int i = 0; i < req->submitExt->num; i++)
            n += 16 + getXdrStrlen(req->submitExt->values ? req->submitExt->values[i] : nullptr);
    }
    return n;
}

namespace {

/* The request of the classic open and of the pending summary, which the
 * master reads as the same record. */
struct ClassicRequest {
    // Its texts are borrowed from the caller's selection or from hosts and user below, so both
    // have to stay unchanged until the request is encoded.
    struct jobInfoReq req;
    struct tavAuth auth;
    // Stays false until authentication has succeeded; the destructor then knows whether there is a
    // credential to free.
    bool haveAuth = false;
    submit_ext *ext = nullptr;
    std::string hosts, cluster;
    char user[JOBSEL_MAXLEN_USER + 1];
    std::vector<char> buf;
    int len = 0;
    ClassicRequest() {
        memset(&req, 0, sizeof req);
        memset(&auth, 0, sizeof auth);
        user[0] = '\0';
    }
    ~ClassicRequest() {
        freeSubmitExt(&ext);
        if (haveAuth) freeAuthCredential_(&auth);
    }
};

/* Checks and encodes the selection; false with tvqerrno set.  *options
 * receives the selection's options as the open goes on using them. */
bool encodeClassicReq(const struct jobSelection *sel, bool summary, int opCode, ClassicRequest &cr,
                      int *optionsOut, TAVHeader *hdr) {
    static const char fn[] = "tvq_openjobinfo_req";
    struct jobInfoReq &req = cr.req;
    // The summary sends the second option word as it was given; the classic open adds
    // JOBSEL2_ALWAYS.
    req.options2 = summary ? sel->options2 : sel->options2 | JOBSEL2_ALWAYS;

    int arc = authQueryCommand_(&cr.auth);
    if (arc < 0) return false;
    /* From here on the credential the authentication may hold is ours. */
    cr.haveAuth = true;
    int options = sel->options;
    if (options & JOBSEL_NONINTERACT) setAuthNonInteractBit(&cr.auth);

    // For the classic open, asking for the last job implies the current-job bit too.
    if (!summary && (options & JOBSEL_LAST_JOB)) options |= JOBSEL_CUR_JOB;

    // A copy, since ClassicRequest frees its extension at the end while the caller's stays the
    // caller's. An extension without entries is treated as none.
    cr.ext = sel->ext != nullptr && sel->ext->num > 0 ? copySubmitExt(sel->ext) : nullptr;
    if (sel->ext != nullptr && sel->ext->num > 0 && cr.ext == nullptr) {
        tvqerrno = TVQE_SYS_CALL;
        return false;
    }
    req.submitExt = cr.ext;
    /* Only a list that names IDs replaces the other selections: the
     * listing command sends the pair empty when it names fewer than two,
     * and its group, project, licence and service-class filters must still
     * go out then. */
    const char *idList = get_pairFromSubmit_ext(cr.ext, JOBSEL_EXT_JOBIDS);
    bool byIds = idList != nullptr && *idList != '\0';
    // The lengths are checked even when a list of IDs will replace these filters, so a name that
    // is too long is refused either way.
    for (const char *s :
         {sel->jobGroupName, sel->projectName, sel->licenseProjectName, sel->serviceClassName})
        if (tooLong(s, JOBSEL_MAXLEN_GROUP)) {
            tvqerrno = TVQE_BAD_ARG;
            return false;
        }
    if (tooLong(sel->jobDescription, JOBSEL_MAXLEN_GROUP)) {
        tvqerrno = TVQE_DESCRIPTION_LONG;
        return false;
    }
    req.jobGroup = text(byIds ? nullptr : sel->jobGroupName);
    req.projectName = text(byIds ? nullptr : sel->projectName);
    req.licenseProject = text(byIds ? nullptr : sel->licenseProjectName);
    req.sla = text(byIds ? nullptr : sel->serviceClassName);
    req.jobDescription = text(sel->jobDescription);

    if (tooLong(sel->appName, JOBSEL_MAXLEN_APP)) {
        tvqerrno = TVQE_APP_NAME_LONG;
        return false;
    }
    if (tooLong(sel->queueName, JOBSEL_MAXLEN_QUEUE)) {
        tvqerrno = TVQE_BAD_QUEUE;
        return false;
    }
    req.app = text(sel->appName);
    req.queue = text(sel->queueName);

    // May clear JOBSEL_HOST_NOT_CLUSTER in options, so it has to come before req.options is worked
    // out below.
    if (!hostSelection(sel->hostName, &options, &cr.hosts, &cr.cluster)) return false;
    req.host = text(cr.hosts.c_str());

    if (tooLong(sel->jobName, JOBSEL_MAXLEN_JOBNAME)) {
        tvqerrno = TVQE_BAD_JOB_NAME;
        return false;
    }
    req.jobName = text(sel->jobName);
    if (sel->userName != nullptr) {
        if (tooLong(sel->userName, JOBSEL_MAXLEN_USER)) {
            tvqerrno = TVQE_BAD_USER;
            return false;
        }
        req.userName = sel->userName;
    } else {
        // Without a user in the selection the query is limited to the calling user. The name is
        // written into cr because req.userName only points to it.
        if (queryDefaultUser_(cr.user, sizeof cr.user) < 0) return false;
        req.userName = cr.user;
    }

    if (summary) {
        /* the summary knows fewer selection bits; its default is the
         * unfinished jobs */
        req.options = (options & ~JOBSUM_PLAIN_BITS) ? options : JOBSEL_DEFAULT;
        req.options |= options & JOBSEL_KEEP;
    } else {
        // Options that select no kind of job are replaced by the default selection. The keep and
        // non-interactive bits are then added back, as they would be lost in that replacement.
        req.options = (options & (int)JOBSEL_SELECT_MASK) ? options : JOBSEL_DEFAULT;
        req.options |= options & (JOBSEL_KEEP | JOBSEL_NONINTERACT);
    }
    // Job ID 0 is accepted; only negative IDs are refused.
    if (sel->jobId < 0) {
        tvqerrno = TVQE_BAD_ARG;
        return false;
    }
    req.jobId = sel->jobId;
    if (tooLong(sel->clusterName, JOBSEL_MAXLEN_CLUSTER)) {
        tvqerrno = TVQE_BAD_CLUSTER;
        return false;
    }
    if (tooLong(sel->rsvId, JOBSEL_MAXLEN_RSVID)) {
        tvqerrno = TVQE_RSV_BAD_NAME;
        return false;
    }
    req.clusterName = text(sel->clusterName);
    req.rsvId = text(sel->rsvId);
    req.reasonLevel = sel->reasonLevelParam;

    initTAVHeader_(hdr);
    hdr->opCode = (int16_t)opCode;
    // Computed after every text is in place, since the size depends on their lengths.
    size_t size = (size_t)xdrJobInfoReqSize(&req) + (size_t)xdr_tavAuthSize(&cr.auth) + TAV_HDR_ENHANCED_LEN;
    try {
        cr.buf.resize(size);
    } catch (...) {
        tvqerrno = TVQE_SYS_CALL;
        return false;
    }
    XDR x;
    tq_xdrMemCreate(&x, cr.buf.data(), (u_int)size, XDR_ENCODE);
    bool encoded = xdr_encodeMsg(&x, &req, hdr, encodeReq, 0, &cr.auth);
    // The length to send must be read before the stream is destroyed.
    cr.len = (int)xdr_getpos(&x);
    xdr_destroy(&x);
    if (!encoded) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, "xdr_encodeMsg");
        tvqerrno = TVQE_XDR;
        return false;
    }
    // Written at the very end, so a refused selection leaves the caller's value as it was.
    if (optionsOut) *optionsOut = options;
    return true;
}

/* The reply body of a call that keeps its connection for the records. */
struct KeptReply {
    char *body = nullptr;
    ~KeptReply() { FREEUP(body); }
};

/* Sends the request to the master of cluster (the local one when empty),
 * keeping the connection in jobQueryChan_; the body length, or -1 with the
 * connection closed. */
int callKept(const std::string &cluster, char *buf, int len, TAVHeader *hdr, KeptReply *reply) {
    jobQueryChan_ = -1;
    // An empty cluster name becomes null, which callmaster takes as the local master.
    int rc = callmaster(cluster.empty() ? nullptr : const_cast<char *>(cluster.c_str()), buf, len,
                        &reply->body, hdr, &jobQueryChan_, nullptr, nullptr);
    if (rc < 0) closeJobQueryChan_();
    return rc;
}

} // namespace

// Reads the body from memory, or straight from the channel when the length is positive but no
// buffer was given. The result is 1 for a decoded head, 0 for a decode that failed, and -1 with
// tvqerrno set for trouble on the channel.
int decodeQueryHead_(char *body, int len, const std::function<bool(XDR *)> &decode) {
    XDR x;
    struct tq_xdrPullState pull;
    // Gives the stream a valid address when there is neither a body nor a length.
    char none[4];
    bool inChannel = body == nullptr && len > 0;
    if (!inChannel)
        tq_xdrMemCreate(&x, body != nullptr ? body : none, (u_int)(body != nullptr ? len : 0), XDR_DECODE);
    else if (chanBodyXdr_(jobQueryChan_, &x, &pull) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    bool decoded = decode(&x);
    xdr_destroy(&x);
    /* A body cut short fails as a short reply whatever the decode made of
     * its first part, as it did when the whole body was read first. */
    if (inChannel && chanBodyEnd_(jobQueryChan_) < 0) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    return decoded ? 1 : 0;
}

struct jobInfoHeadExt *tvq_openjobinfo_req(struct jobSelection *selIn) {
    static const char fn[] = "tvq_openjobinfo_req";
    struct jobSelection none;
    memset(&none, 0, sizeof none);
    // A null selection acts like one with all fields zero: the caller's own jobs with the default
    // options.
    const struct jobSelection *sel = selIn != nullptr ? selIn : &none;

    // Invalidates the head and all table entries of the query before, so nothing from an earlier
    // open may be used after this.
    resetCaches();

    ClassicRequest cr;
    TAVHeader hdr;
    int options = 0;
    if (!encodeClassicReq(sel, false, 2, cr, &options, &hdr)) return nullptr;
    std::vector<char> &buf = cr.buf;
    int len = cr.len;
    std::string &cluster = cr.cluster;

    KeptReply kept;
    int rc;
    {
        QueryHeadCall streamed;
        rc = callKept(cluster, buf.data(), len, &hdr, &kept);
    }
    if (rc < 0) return nullptr;
    char *reply = kept.body;
    // Taken from the header before the answer code is looked at, so both flags are updated by a
    // refused query too.
    g_hub_support_3Thost = (hdr.reserved1 & 0x1) ? 1 : 0;
    trackEligiblePendInfo = (hdr.reserved1 & 0x2) ? 1 : 0;
    tvqerrno = hdr.opCode;
    if (hdr.opCode != 0) {
        closeJobQueryChan_();
        return nullptr;
    }

    // Stored before decoding, because releaseHead needs it even when the decode fails halfway.
    headHdr = hdr;
    int got = decodeQueryHead_(reply, rc, [&](XDR *x) {
        if (headWithHostGroups_(options, &hdr, 0)) {
            // Set before the codec runs, so that a partly decoded head is released by the codec
            // that filled it.
            headIsExt = true;
            return xdr_jobInfoHeadExt(x, &headExt, &hdr) != 0;
        }
        // The plain form is wrapped in headExt as well, so the code after this finds the head in
        // one place for both forms.
        headExt.head = &plainHead;
        return xdr_jobInfoHead(x, &plainHead, &hdr) != 0;
    });
    if (got < 0) {
        releaseHead();
        closeJobQueryChan_();
        return nullptr;
    }
    if (got == 0 || headExt.head == nullptr) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fn, headIsExt ? "xdr_jobInfoHeadExt" : "xdr_jobInfoHead");
        releaseHead();
        // Set after the release, so that the decode error is what the caller sees.
        tvqerrno = TVQE_XDR;
        closeJobQueryChan_();
        return nullptr;
    }
    // On failure the head and the tables built so far stay in place until the next resetCaches
    // frees them.
    if (useQueryHead_(&headExt, headIsExt) < 0) {
        closeJobQueryChan_();
        return nullptr;
    }
    // Library storage, valid until the next open or pending summary; the caller must not free it.
    return &headExt;
}

struct jobPendingSummary *tvq_jobpendingsummary(struct jobSelection *selIn) {
    // One record for the whole process: the pointer returned is good until the next call, which
    // frees its contents.
    static struct jobPendingSummary summary;
    struct jobSelection none;
    memset(&none, 0, sizeof none);
    const struct jobSelection *sel = selIn != nullptr ? selIn : &none;

    resetCaches();
    /* the previous answer goes with the caches */
    xdrfree_complex(&summary, _structinfo_jobPendingSummary);
    memset(&summary, 0, sizeof summary);

    ClassicRequest cr;
    TAVHeader hdr;
    if (!encodeClassicReq(sel, true, TVQ_OP_PENDING_SUMMARY, cr, nullptr, &hdr)) return nullptr;
    KeptReply kept;
    int rc = callKept(cr.cluster, cr.buf.data(), cr.len, &hdr, &kept);
    if (rc < 0) return nullptr;
    char *reply = kept.body;
    tvqerrno = hdr.opCode;
    // "No match" still brings a summary to decode; the code stays in tvqerrno beside the returned
    // record.
    if (tvqerrno != 0 && tvqerrno != TVQE_NO_MATCH) {
        closeJobQueryChan_();
        return nullptr;
    }
    XDR x;
    tq_xdrMemCreate(&x, reply != nullptr ? reply : cr.buf.data(), (u_int)(reply != nullptr ? rc : 0),
                    XDR_DECODE);
    bool decoded = xdr_jobPendingSummary(&x, &summary, &hdr);
    xdr_destroy(&x);
    // The whole answer is in the reply body and no records follow, so the connection is closed
    // here and not left to the caller.
    closeJobQueryChan_();
    if (!decoded) {
        memset(&summary, 0, sizeof summary);
        tvqerrno = TVQE_XDR;
        return nullptr;
    }
    return &summary;
}

// Frees the record as well as its contents, so it is for records from malloc and not for the
// static one that tvq_jobpendingsummary returns.
void free_jobPendingSummary(struct jobPendingSummary *s) {
    if (s == nullptr) return;
    xdrfree_complex(s, _structinfo_jobPendingSummary);
    free(s);
}

struct jobInfoHeadExt *tvq_openjobinfo_a_p_ext(int64_t jobId, char *jobName, char *userName, char *queueName,
                                               char *hostName, int options, int reasonLevelParam) {
    struct jobSelection sel;
    memset(&sel, 0, sizeof sel);
    sel.jobId = jobId;
    sel.jobName = jobName;
    sel.userName = userName;
    sel.queueName = queueName;
    sel.hostName = hostName;
    sel.options = options;
    sel.reasonLevelParam = reasonLevelParam;
    // The non-interactive wish travels twice: as an option bit and as a pair in the extension.
    if ((options & JOBSEL_NONINTERACT) &&
        add_pair2submit_ext(&sel.ext, JOBSEL_EXT_NONINTERACT, "noninteract") != 0) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    struct jobInfoHeadExt *he = tvq_openjobinfo_req(&sel);
    // The request worked on its own copy of the extension, so this one can go whether or not the
    // open succeeded.
    freeSubmitExt(&sel.ext);
    return he;
}

struct jobInfoHeadExt *tvq_openjobinfo_a_ext(int64_t jobId, char *jobName, char *userName, char *queueName,
                                             char *hostName, int options) {
    return tvq_openjobinfo_a_p_ext(jobId, jobName, userName, queueName, hostName, options, 0);
}

// Clears the host group option because the caller gets the bare head and would have no way to
// reach the groups.
struct jobInfoHead *tvq_openjobinfo_a_p(int64_t jobId, char *jobName, char *userName, char *queueName,
                                        char *hostName, int options, int reasonLevelParam) {
    struct jobInfoHeadExt *he = tvq_openjobinfo_a_p_ext(jobId, jobName, userName, queueName, hostName,
                                                        options & ~JOBSEL_HOST_GROUPS, reasonLevelParam);
    return he != nullptr ? he->head : nullptr;
}

struct jobInfoHead *tvq_openjobinfo_a(int64_t jobId, char *jobName, char *userName, char *queueName,
                                      char *hostName, int options) {
    return tvq_openjobinfo_a_p(jobId, jobName, userName, queueName, hostName, options, 0);
}

// Returns the number of jobs the head announces, which can be 0, or -1 on failure. After success
// the connection is still open and has to be closed with tvq_closejobinfo.
int tvq_openjobinfo(int64_t jobId, char *jobName, char *userName, char *queueName, char *hostName,
                    int options) {
    struct jobInfoHead *h = tvq_openjobinfo_a(jobId, jobName, userName, queueName, hostName, options);
    return h != nullptr ? h->numJobs : -1;
}

// Ends the reading of records: the connection and the host group table go, while the head and the
// other tables stay until the next open. Returns the result of closing, or 0 when no connection
// was open, so a second call does no harm.
int tvq_closejobinfo(void) {
    dropCondTab();
    int rc = 0;
    if (jobQueryChan_ >= 0) rc = closeSession(jobQueryChan_);
    jobQueryChan_ = -1;
    return rc;
}
