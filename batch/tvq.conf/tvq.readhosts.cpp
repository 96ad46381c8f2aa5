/* The hosts file reader. */
#include "batch/tvq.conf/tvq.readhosts.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.confwindow.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.error.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.confexcl.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confshares.h"
#include "batch/tvq.conf/tvq.confthresh.h"
#include "batch/tvq.conf/tvq.groupsect.h"
#include "batch/tvq.conf/tvq.qmember.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.hostpat.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "base/lib/lib.hot.h"

// The range rows of the Host sections are gathered here, each followed by a blank, while a file is
// read. compileHostPattern makes re_hosts_pattern from them at the end of the read and frees this
// text; freeWorkHost drops it when a read fails or a new one starts.
char *batch_hosts_pattern = nullptr;
char *re_hosts_pattern = nullptr;
// Limits taken from the default row. The infinite values stand for "no limit given", and isSet
// tells whether a default row was read, which getUJLfromDefHost needs to tell an unlimited default
// from a missing one.
struct defHostLimits tvq_defHostLimits = {0, CONF_INFINIT_INT, CONF_INFINIT_FLOAT};

namespace {

const char kReader[] = "tvq_readhost";
const char kHosts[] = "do_Hosts";
const char kPart[] = "do_hPartition";

/* Hosts of the cluster file that carry the resource "jobvm", known while
 * the adaptive-cluster hook answers yes; the data is the cluster entry. */
hTab jobvmHostsTab;
// Guards the table: freeJobvmHostsTab and the lookups go to it only while this is true, that is,
// between h_initTab_ and h_freeTab_.
bool jobvmTabReady = false;

// The hook pointer may be null, so it is tested before the call; without a hook the feature counts
// as off.
bool qgEnabled() {
    return pt2isQgConfEnabledFunc && pt2isQgConfEnabledFunc();
}

// The entries point at cluster records that the table does not own, hence HTAB_KEEP_DATA. Clearing
// the flag makes a second call do nothing and makes isJobvmHost answer no.
void freeJobvmHostsTab() {
    if (jobvmTabReady) h_freeTab_(&jobvmHostsTab, HTAB_KEEP_DATA);
    jobvmTabReady = false;
}

// The table keeps pointers into cc->hosts, so that array has to outlive it. When a host name
// occurs twice the first record stays, because hData is set for a new key alone.
void initJobvmHostsTab(const clusterConf *cc) {
    h_initTab_(&jobvmHostsTab, 1000);
    jobvmTabReady = true;
    for (int i = 0; cc->hosts && i < cc->numHosts; i++) {
        hostInfo *h = &cc->hosts[i];
        bool jobvm = false;
        for (int r = 0; h->resources && r < h->nRes; r++)
            jobvm = jobvm || (h->resources[r] && strcmp(h->resources[r], "jobvm") == 0);
        if (!jobvm) continue;
        int isNew = 0;
        hEnt *e = h_addEnt_(&jobvmHostsTab, h->hostName, &isNew);
        if (!e) {
            tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", "init_jobvmHostsTab", "h_addEnt_",
                      (int)strlen(h->hostName) + 1);
            tvqerrno = TVQE_CONF_FATAL;
            return;
        }
        if (isNew) e->hData = (int *)h;
    }
}

/* The default row's record, kept between sections of one file. */
hostInfoEnt *defaultHost = nullptr;
// Set by doHosts when the cluster holds a virtual node. The first row that rowTargets spreads over
// all servers clears it, so it changes the handling of one row in a section.
bool needToAddVNode = false;

const char *const kHostKeys[] = {"HOST_NAME", "MXJ",       "RUN_WINDOW",      "MIG",     "CHKPNT",
                                 "JL/U",      "EXIT_RATE", "DISPATCH_WINDOW", "AFFINITY"};
// Runs in the order of kHostKeys, because a value is the offset of its key behind the load index
// columns. A new key has to go into both at the same place, before H_NCOLS.
enum HCol { H_NAME, H_MXJ, H_RUNWIN, H_MIG, H_CHKPNT, H_JLU, H_EXITRATE, H_DISPWIN, H_AFFINITY, H_NCOLS };

void warn(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// The text is formatted first and then logged through "%s", so a percent sign in a configuration
// value is not read as a format again. Text beyond 8191 characters is cut. The call replaces any
// earlier tvqerrno, TVQE_NO_MEM included, so a memory failure has to be reported after the last
// warning, not before it.
void warn(int level, const char *fmt, ...) {
    char buf[8192];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    tq_syslog(level, "%s", buf);
    tvqerrno = TVQE_CONF_WARNING;
}

// Returns false so that a caller can log, set the code and fail in one statement; in a function
// that returns int this becomes 0. It belongs directly behind the failing call, as %m prints the
// errno of that moment.
bool noMem(const char *func, const char *call, size_t size) {
    tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", func, call, (int)size);
    tvqerrno = TVQE_NO_MEM;
    return false;
}

// Host names are entered in the sets of used and explicit hosts in this form, so that "HostA" and
// "hosta" count as one host.
std::string lower(std::string s) {
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

/* The Host section's key table: one column per load index, then the host
 * columns.  The names live in the section's own storage. */
struct HostKeys {
    std::vector<std::string> names;
    std::vector<keymap> keys;
    int nIdx = 0;
    // All names are stored before the first pointer to one is taken. Growing the vector moves its
    // strings, and a short string carries its characters inside itself, so a pointer taken earlier
    // could dangle. The entry with a null name ends the table for the functions that walk it.
    explicit HostKeys(const tqInfo *info) {
        nIdx = info->numIndx;
        for (int i = 0; i < nIdx; i++)
            names.emplace_back(loadIndexName(info, i));
        for (const char *k : kHostKeys)
            names.emplace_back(k);
        for (std::string &n : names)
            keys.push_back({n.data(), nullptr, -1});
        keys.push_back({nullptr, nullptr, -1});
    }
    /* The row values go also when a row runs out of storage. */
    ~HostKeys() { freekeyval(keys.data()); }
    // A copy's keys would still point at the strings of the first object, and both destructors
    // would release the same row values.
    HostKeys(const HostKeys &) = delete;
    HostKeys &operator=(const HostKeys &) = delete;
    keymap &col(HCol c) { return keys[(size_t)nIdx + c]; }
    // An empty cell reads as null, just like a column that is not there, so callers treat both as
    // "not given".
    const char *val(HCol c) {
        const char *v = col(c).val;
        return v && *v ? v : nullptr;
    }
};

bool isType(const tqInfo *info, const std::string &name) {
    for (int i = 0; i < info->nTypes && i < TQ_MAXTYPES; i++)
        if (name == info->hostTypes[i]) return true;
    return false;
}
bool isModel(const tqInfo *info, const std::string &name) {
    for (int i = 0; i < info->nModels && i < TQ_MAXMODELS; i++)
        if (name == info->hostModels[i]) return true;
    return false;
}
// An unknown or null model gives the infinite value, the same mark initHostInfo uses for a factor
// that was not set.
float modelFactor(const tqInfo *info, const char *model) {
    for (int i = 0; model && i < info->nModels && i < TQ_MAXMODELS; i++)
        if (strcmp(model, info->hostModels[i]) == 0) return info->cpuFactor[i];
    return CONF_INFINIT_FLOAT;
}

/* Server hosts of the cluster file whose type (kind HOST_ROW_TYPE) or
 * model equals name. */
std::vector<hostInfo *> serversOf(const std::string &name, int kind) {
    std::vector<hostInfo *> out;
    for (int i = 0; cConf.hosts && i < cConf.numHosts; i++) {
        hostInfo *h = &cConf.hosts[i];
        // Clients are left out: a type or model row hands out slots and thresholds, and those go
        // to server hosts.
        if (h->isServer != 1) continue;
        const char *v = kind == HOST_ROW_MODEL ? h->hostModel : h->hostType;
        if (v && name == v) out.push_back(h);
    }
    return out;
}

hostInfo *clusterHost(const char *name) {
    return tvqconf::clusterHost(name);
}

/* An integer column from 0 to max, else the unset value after msg. */
int intColumn(const char *v, int max, const char *msg, const char *file, int line, const char *key) {
    if (!v) return CONF_INFINIT_INT;
    // my_atoi excludes both bounds, so -1 and max + 1 admit 0 to max. The job limits pass
    // CONF_INFINIT_INT - 1 as max, which keeps the sum from overflowing and reserves the infinite
    // value for "not set".
    int n = my_atoi(v, max + 1, -1);
    if (n == TQ_ATOI_FAIL) {
        warn(LOG_ERR, msg, kHosts, file, line, v, key);
        return CONF_INFINIT_INT;
    }
    return n;
}

/* A window column into *field: the windows parsewindow accepts, or none
 * when it accepts none (it has told why). */
void hostWindow(const char *v, const char *file, int line, char **field) {
    if (!v) return;
    // parsewindow reports bad syntax through tqerrno, so an old code is cleared first and a new
    // one is turned into this library's warning. Without the first step a leftover code from
    // another call would look like a fault in this window.
    tqerrno = 0;
    char *w = parsewindow(v, file, line, "Host");
    if (tqerrno == TQE_CONF_SYNTAX) {
        tqerrno = 0;
        tvqerrno = TVQE_CONF_WARNING;
    }
    // The field may hold the run window of the same row. It is freed here before the dispatch
    // window takes its place, even when the new value is null.
    free(*field);
    *field = w;
}

/* The row's values into h; false when memory ran out. */
bool rowValues(HostKeys &k, hostInfoEnt *h, tqInfo *info, const char *file, int *lineNum, int kind,
               bool isDefault, const std::string &rowName) {
    const int line = *lineNum;
    if (const char *v = k.val(H_MXJ)) {
        // "!" is stored as -1, which differs both from 0 slots and from the infinite value of an
        // empty column.
        if (strcmp(v, "!") == 0)
            h->hostMaxJobs = -1;
        else
            h->hostMaxJobs = intColumn(v, CONF_INFINIT_INT - 1,
                                       "%s: File %s at line %d: Invalid value <%s> for key <%s>; ignored.",
                                       file, line, k.col(H_MXJ).key);
    }
    h->userJobLimit = intColumn(k.val(H_JLU), CONF_INFINIT_INT - 1,
                                "%s: File %s at line %d: Invalid value <%s> for key <%s>; ignored.", file,
                                line, k.col(H_JLU).key);
    /* Both windows are checked and told in local time; a dispatch window
     * replaces a run window of the same row, a refused one leaving none. */
    hostWindow(k.val(H_RUNWIN), file, line, &h->windows);
    hostWindow(k.val(H_DISPWIN), file, line, &h->windows);
    if (const char *v = k.val(H_CHKPNT)) {
        if (strcmp(v, "C") == 0)
            h->chkpntSig = -2;
        else
            warn(LOG_ERR, "%s: File %s at line %d: Invalid value <%s> for key <%s>", kHosts, file, line, v,
                 k.col(H_CHKPNT).key);
    }
    h->mig = intColumn(k.val(H_MIG), HOST_MAX_MIG,
                       "%s: File %s at line %d: Invalid value <%s> for key <%s>; no MIG threshold is assumed",
                       file, line, k.col(H_MIG).key);
    if (const char *v = k.val(H_EXITRATE)) {
        char *end = nullptr;
        double d = strtod(v, &end);
        // The whole text has to be a number: "5x" stops before its end and is refused. The negated
        // comparison refuses a NaN along with zero and negative values, and the upper limit is
        // 2^31.
        if (end == v || *end || !(d > 0.0) || d >= 2147483648.0)
            warn(LOG_ERR,
                 "%s: File %s at line %d: Invalid value <%s> for key <%s>; no job exit rate threshold is "
                 "assumed",
                 kHosts, file, line, v, k.col(H_EXITRATE).key);
        else
            h->exitRate = (float)d;
    }
    if (const char *v = k.val(H_AFFINITY)) {
        // A null result is taken as lack of memory, whereas bad syntax arrives through tqerrno
        // with a usable text. The two are kept apart because the first ends the whole read and the
        // second is a warning.
        tqerrno = 0;
        h->affinity = validateAffinityColumn(v, file, lineNum, " in section Host ending");
        if (!h->affinity) return noMem(kHosts, "malloc", strlen(v) + 1);
        if (tqerrno == TQE_CONF_SYNTAX) {
            tqerrno = 0;
            tvqerrno = TVQE_CONF_WARNING;
        }
    }
    /* A type or model row's slot count also serves hosts of that type or
     * model that join later. */
    if (kind && h->hostMaxJobs >= 1 && h->hostMaxJobs < CONF_INFINIT_INT) {
        // Slots that were not given or were written as "!" do not get this far: the first are
        // infinite, the second -1. The entry borrows the row's name, which addPtile copies.
        ptileEntry e;
        e.name = const_cast<char *>(rowName.c_str());
        e.value = h->hostMaxJobs;
        // handlePredefinedPtile returns a table size, so a failure shows in tvqerrno alone. The
        // code is zeroed for the call and put back afterwards, or a warning from an earlier column
        // would be lost.
        const int saved = tvqerrno;
        tvqerrno = 0;
        handlePredefinedPtile(&e, PTILE_ADD, kind);
        if (tvqerrno == TVQE_NO_MEM) return false;
        tvqerrno = saved;
    }
    // Kept apart from the host records so that the limits can be asked for later without a host,
    // through getUJLfromDefHost and getMaxJERfromDefHost.
    if (isDefault) {
        tvq_defHostLimits.isSet = 1;
        tvq_defHostLimits.userJobLimit = h->userJobLimit;
        tvq_defHostLimits.exitRate = h->exitRate;
    }
    const int n = info->numIndx;
    if (n > 0) {
        // Both arrays have one element per load index. If one allocation fails the other stays in
        // the record, where the caller's guard frees it.
        h->loadSched = (float *)calloc((size_t)n, sizeof(float));
        h->loadStop = (float *)calloc((size_t)n, sizeof(float));
        if (!h->loadSched || !h->loadStop) return noMem(kHosts, "calloc", (size_t)n * sizeof(float));
        getThresh(info, k.keys.data(), h->loadSched, h->loadStop, file, lineNum, " in section Host ending");
    }
    // copyHostInfo sizes its threshold copies by this count, so it has to match the arrays above.
    h->nIdx = n;
    return true;
}

// cluster is null in a read without options, where addRowHosts takes the first name of the row
// instead. redefine tells addHost whether the row may replace a record that is already there.
struct Target {
    hostInfo *cluster;
    bool redefine;
};

/* Header checks; false skips the section. */
bool sectionStart(tqConf *conf, const char *file, int *lineNum, HostKeys &k) {
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (!line) {
        warn(LOG_ERR, "%s: File %s at line %d, premature EOF", kHosts, file, *lineNum);
        return false;
    }
    if (isSectionEnd(line, file, lineNum, "host")) {
        warn(LOG_WARNING, "%s: File %s at line %d: Empty %s section", kHosts, file, *lineNum, "host");
        return false;
    }
    // The checks run from the general to the particular, and the first that applies is the one
    // reported. keyMatch has to run before the last, since that one looks at the column position
    // of HOST_NAME.
    const char *msg = nullptr;
    if (strchr(line, '='))
        msg = "%s: File %s at line %d: Horizontal Host section not implemented yet; use vertical format; "
              "section "
              "ignored";
    else if (!keyMatch(k.keys.data(), line, 0))
        msg = "%s: File %s at line %d: Keyword line format error for Host section; ignoring section";
    else if (k.col(H_NAME).position < 0)
        msg = "%s: File %s at line %d: Hostname required for Host section; ignoring section";
    if (msg) {
        warn(LOG_ERR, msg, kHosts, file, *lineNum);
        // The rest of the section is skipped, or its rows would be taken for the start of the next
        // section. The warning code is set again afterwards, so that whatever the skipping leaves
        // in tvqerrno does not replace it.
        doSkipSection_conf(conf, lineNum, file, "host");
        tvqerrno = TVQE_CONF_WARNING;
        return false;
    }
    return true;
}

// Adds the text and one blank. "host[1-3]" on an empty pattern takes 9 + 2 bytes, for the blank
// and the zero; a following "node[1-5]" starts at offset 10, giving "host[1-3] node[1-5] ". When
// realloc fails the old pattern stays as it was.
bool appendPattern(const std::string &text) {
    size_t old = batch_hosts_pattern ? strlen(batch_hosts_pattern) : 0;
    char *p = (char *)realloc(batch_hosts_pattern, old + text.size() + 2);
    if (!p) return noMem(kHosts, "realloc", old + text.size() + 2);
    memcpy(p + old, text.data(), text.size());
    p[old + text.size()] = ' ';
    p[old + text.size() + 1] = '\0';
    batch_hosts_pattern = p;
    return true;
}

/* The host names of a range row, also noted in batch_hosts_pattern; an
 * empty list after a logged error. */
bool expandRange(const std::string &name, const char *file, int line, std::vector<std::string> *out) {
    // False means that memory ran out. A malformed range gives true with *out still empty, and
    // rowNames then ignores the row without failing the section.
    int count = 0, result = 0;
    char **list = nullptr;
    if (expandCondensedHosts_r(name.c_str(), &count, INT_MAX, &result, &list) < 0 || count <= 0) {
        if (logclass & TVQ_CONF_LOGCLASS)
            tq_syslog(LOG_DEBUG, "%s: expand %s failed, tvqerrno=%d, result=%d", kHosts, name.c_str(),
                      tvqerrno, result);
        warn(LOG_ERR, "%s: File %s at line %d: Invalid host/type/model name <%s>; ignoring line", kHosts,
             file, line, name.c_str());
        for (int i = 0; list && i < count; i++)
            free(list[i]);
        free(list);
        return true;
    }
    // The names are copied inside tq_withMemory so that a vector that cannot grow does not leave
    // by an exception past the loop that frees the C list.
    bool copied = tq_withMemory([&] {
        for (int i = 0; i < count; i++)
            out->emplace_back(list[i]);
    });
    for (int i = 0; i < count; i++)
        free(list[i]);
    free(list);
    if (!copied) return noMem(kHosts, "malloc", name.size() + 1);
    size_t brackets = 0;
    // A name with more than two bracket parts, such as "r[1-2]c[1-2]n[1-4]", is noted as several
    // simpler ranges. If the split gives no list the name is noted as it stands.
    for (char c : name)
        brackets += c == '[';
    if (brackets > 2) {
        int n = 0;
        char **singles = multi_range_to_single_range(name.c_str(), &n, INT_MAX, &result);
        for (int i = 0; singles && i < n; i++)
            if (!appendPattern(singles[i])) return false;
        if (singles) return true;
    }
    return appendPattern(name);
}

/* Job virtual-machine hosts the section did not name get a record of
 * their own: no thresholds, no job slots.  False when memory ran out. */
bool addJobvmHosts(tqInfo *info, const std::set<std::string> &used) {
    if (!qgEnabled() || !jobvmTabReady) return true;
    sTab cursor;
    for (hEnt *e = h_firstEnt_(&jobvmHostsTab, &cursor); e; e = h_nextEnt_(&cursor)) {
        auto *cluster = (hostInfo *)e->hData;
        // Hosts that a row has named already have their record. The set holds lower-case names, so
        // the cluster name is converted before the lookup.
        if (!cluster || used.count(lower(cluster->hostName))) continue;
        hostInfoEnt rec;
        memset(&rec, 0, sizeof rec);
        initHostInfo(&rec);
        const int n = info->numIndx;
        // The record borrows these vectors and the cluster's host name. addHost makes its own
        // copies, so the record must not be passed to freeHostInfo, which would free storage that
        // malloc did not give.
        std::vector<float> sched((size_t)(n > 0 ? n : 0)), stop((size_t)(n > 0 ? n : 0));
        if (n > 0) getThresh(info, nullptr, sched.data(), stop.data(), nullptr, nullptr, nullptr);
        rec.nIdx = n > 0 ? n : 0;
        rec.loadSched = n > 0 ? sched.data() : nullptr;
        rec.loadStop = n > 0 ? stop.data() : nullptr;
        rec.hostName = cluster->hostName;
        // The same value that "!" in the MXJ column gives.
        rec.hostMaxJobs = -1;
        rec.cpuFactor = cluster->cpuFactor;
        if (!addHost(&rec, cluster, 0)) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kHosts, "qg_addJobvmHost");
            tvqerrno = TVQE_NO_MEM;
            return false;
        }
    }
    return true;
}

/* What a row names: the official names of its hosts and, for a type or
 * model row, its kind and the servers of that kind.  1 when the row goes
 * on, 0 when it is ignored, -1 when the section fails. */
int rowNames(const std::string &rowName, bool isDefault, tqInfo *info, const char *file, int *lineNum,
             int options, std::set<std::string> &used, int *kind, std::vector<std::string> &names,
             std::vector<hostInfo *> &kindTargets) {
    if (isDefault) {
        // The set lives for one section, so this finds a second default row within it. doHosts
        // looks for one left by an earlier section.
        if (!used.insert("default").second) {
            warn(LOG_ERR, "%s: File %s at line %d: Host name <%s> multiply specified; ignoring line", kHosts,
                 file, *lineNum, rowName.c_str());
            return 0;
        }
        names.push_back(rowName);
        return 1;
    }
    std::vector<std::string> written;
    if (rowName.find('[') != std::string::npos) {
        if (!expandRange(rowName, file, *lineNum, &written)) return -1;
    } else {
        written.push_back(rowName);
    }
    for (const std::string &w : written) {
        std::string official = w;
        int wkind = 0;
        // The model table is asked first, so a name that is both a model and a type counts as a
        // model.
        if (isModel(info, w))
            wkind = HOST_ROW_MODEL;
        else if (isType(info, w))
            wkind = HOST_ROW_TYPE;
        // With name checks on, a name that resolves is a host even when a type or model has the
        // same name: wkind goes back to 0. If it does not resolve, a type or model name goes on,
        // and another name is dropped when options are set. A read without options keeps the
        // unresolved name as written.
        if (!wkind || !ns_getIgnoreHostNameCheck()) {
            char buf[TQ_MAXHOSTNAMELEN + 1];
            const char *res = ns_getHostNameByName_(w.c_str(), buf, (int)sizeof buf);
            if (res) {
                official = res;
                wkind = 0;
            } else if (options && !wkind) {
                warn(LOG_ERR, "%s: File %s at line %d: Invalid host/type/model name <%s>; ignoring line",
                     kHosts, file, *lineNum, w.c_str());
                continue;
            }
        }
        // The check uses the official name, so two aliases of one host count as a repetition. In a
        // range just the repeated host is dropped and the others go on.
        if (!used.insert(lower(official)).second) {
            warn(LOG_ERR, "%s: File %s at line %d: Host name <%s> multiply specified; ignoring line", kHosts,
                 file, *lineNum, official.c_str());
            continue;
        }
        /* With host name checks off a type or model name is taken for what
         * it names in every read, so that a plain read too records the
         * row's slots and thresholds for that type or model. */
        if (wkind && (options || ns_getIgnoreHostNameCheck())) {
            *kind = wkind;
            // The servers are collected here, but rowTargets decides which of them the row
            // reaches, as some may have a row of their own.
            for (hostInfo *h : serversOf(w, wkind))
                kindTargets.push_back(h);
        }
        names.push_back(official);
    }
    // An empty list means that each name was refused with its own message, so the row is ignored
    // without another one.
    return names.empty() ? 0 : 1;
}

/* The hosts a row's values go to: every server for the default row and
 * for the first row when the cluster has a virtual node, the servers of a
 * type or model not named on a row of their own, or the named servers. */
std::vector<Target> rowTargets(bool isDefault, int kind, int options, const char *file, int *lineNum,
                               const std::vector<std::string> &names,
                               const std::vector<hostInfo *> &kindTargets,
                               std::set<std::string> &explicitHosts) {
    std::vector<Target> targets;
    if (!options) {
        // Without options the cluster is not consulted, and the row gives one record under its own
        // name.
        targets.push_back({nullptr, true});
    } else if (isDefault || needToAddVNode) {
        // Added without redefine, so a default row fills in servers that have no record yet and
        // leaves the others alone. If hostA has its row first, the later default row passes it by;
        // if default comes first, hostA's own row replaces the record. Job virtual-machine hosts
        // are left to addJobvmHosts.
        for (int i = 0; cConf.hosts && i < cConf.numHosts; i++)
            if (cConf.hosts[i].isServer == 1 && !isJobvmHost(cConf.hosts[i].hostName))
                targets.push_back({&cConf.hosts[i], false});
        needToAddVNode = false;
    } else if (kind) {
        // A type or model row may replace a default record but not one from a row that names the
        // host. Since a named row redefines as well, the named row wins in either order.
        for (hostInfo *h : kindTargets)
            if (!explicitHosts.count(lower(h->hostName))) targets.push_back({h, true});
    } else {
        for (const std::string &n : names) {
            hostInfo *h = clusterHost(n.c_str());
            if (!h) {
                warn(LOG_ERR, "%s: File %s at line %d: Can't find the information of host <%s>", kHosts, file,
                     *lineNum, n.c_str());
            } else if (h->isServer != 1) {
                warn(LOG_ERR, "%s: File %s at line %d: Host <%s> is not a server;ignoring", kHosts, file,
                     *lineNum, n.c_str());
            } else {
                targets.push_back({h, true});
                // Remembered for the rest of the section, so that a later type or model row leaves
                // this host alone.
                explicitHosts.insert(lower(h->hostName));
            }
        }
    }
    return targets;
}

/* The row's record once for each target, under the target's name and with
 * its model's factor; false when one failed. */
bool addRowHosts(hostInfoEnt *rec, const std::vector<Target> &targets, const std::vector<std::string> &names,
                 tqInfo *info) {
    for (const Target &t : targets) {
        // The record is lent a name for each target, and its own pointer and factor are put back
        // after the call. This must happen before a failure returns, because the guard in doHosts
        // frees rec->hostName, and the lent buffer belongs to a local string.
        char *own = rec->hostName;
        std::string name = t.cluster ? t.cluster->hostName : names[0];
        rec->hostName = name.data();
        float factor = rec->cpuFactor;
        // The factor follows the target's model, so one row over hosts of different models stores
        // a different cpuFactor for each.
        if (t.cluster) rec->cpuFactor = modelFactor(info, t.cluster->hostModel);
        int ok = addHost(rec, t.cluster, t.redefine ? 1 : 0);
        rec->hostName = own;
        rec->cpuFactor = factor;
        if (!ok) return false;
    }
    return true;
}

// Each row passes through rowNames, rowValues, rowTargets and addRowHosts in that order. A bad row
// is logged and skipped. The result is 0 for a section that could not start or a step that failed;
// the caller tells a lack of memory by tvqerrno and otherwise goes on to the next section.
int doHosts(tqConf *conf, const char *fname, int *lineNum, tqInfo *info, int options) {
    const char *file = fname ? fname : curConfFile(conf);
    HostKeys k(info);
    needToAddVNode = false;
    for (int i = 0; cConf.hosts && i < cConf.numHosts; i++)
        if (isVNode(&cConf.hosts[i])) needToAddVNode = true;
    // The guards for key names and row values are in place before this, so an early return
    // releases them.
    if (!sectionStart(conf, file, lineNum, k)) return 0;

    std::set<std::string> used, explicitHosts;
    int result = 1;
    for (;;) {
        char *line = getNextLineC_conf(conf, lineNum, 1);
        if (!line) {
            warn(LOG_ERR, "%s: File %s at line %d, premature EOF", kHosts, file, *lineNum);
            break;
        }
        if (isSectionEnd(line, file, lineNum, "host")) break;
        if (mapValues(k.keys.data(), line) < 0) {
            warn(LOG_ERR, "%s: File %s at line %d: Values do not match keys in Host section; ignoring line",
                 kHosts, file, *lineNum);
            continue;
        }
        const char *nameVal = k.val(H_NAME);
        if (!nameVal) continue;
        const std::string rowName = nameVal;
        // These hosts get their records from addJobvmHosts, with fixed values, so a row for one is
        // refused before its name is entered in the used set.
        if (isJobvmHost(nameVal)) {
            warn(LOG_WARNING, "%s: File %s at line %d: jobvm <%s> cannot be specified. Ignoring line.",
                 kHosts, file, *lineNum, nameVal);
            continue;
        }
        // Compared in exact case: "Default" is looked up like a host name.
        const bool isDefault = rowName == "default";
        int kind = 0;
        std::vector<std::string> names;      /* official names of the row */
        std::vector<hostInfo *> kindTargets; /* servers of a type or model row */
        int named =
            rowNames(rowName, isDefault, info, file, lineNum, options, used, &kind, names, kindTargets);
        if (named < 0) {
            result = 0;
            break;
        }
        if (named == 0) continue;

        // Zeroed and then given the unset marks, so that the guard finds null pointers in the
        // fields that a row did not fill.
        hostInfoEnt rec;
        memset(&rec, 0, sizeof rec);
        initHostInfo(&rec);
        // addHost, assignHostDefaultValue and predefinedThresholdTypeModel all copy what they
        // keep, so the row's own storage is released here on each way out of the pass, whether by
        // continue, by break or at its end.
        struct Guard {
            hostInfoEnt *h;
            ~Guard() { freeHostInfo(h); }
        } guard{&rec};
        if (!rowValues(k, &rec, info, file, lineNum, kind, isDefault, rowName)) {
            result = 0;
            break;
        }

        std::vector<Target> targets =
            rowTargets(isDefault, kind, options, file, lineNum, names, kindTargets, explicitHosts);

        if (isDefault) {
            // One default row holds for the whole file. In a later Host section a record left by
            // an earlier section makes this row a repetition, and its values are not given to any
            // host.
            if ((options & CONF_NEXT_HOST_SECTION) && defaultHost) {
                warn(LOG_ERR, "%s: File %s at line %d: Host name <%s> multiply specified; ignoring line",
                     kHosts, file, *lineNum, rowName.c_str());
                continue;
            }
            // Kept beyond the row so that assignHostDefaultValue can later give the default values
            // to a host that no row described.
            if (assignHostDefaultValue(&rec, 1) < 0) {
                result = 0;
                break;
            }
        }

        if (!addRowHosts(&rec, targets, names, info)) {
            result = 0;
            break;
        }
        if (kind) {
            // A shallow loan of the row's record: addThreshold copies it, and the guard remains
            // the owner. The entry lets a host of this type or model be given the row's thresholds
            // later through THRESH_FIND.
            thresholdEntry e;
            e.name = const_cast<char *>(rowName.c_str());
            e.host = rec;
            if (predefinedThresholdTypeModel(&e, THRESH_ADD, nullptr, nullptr) < 0) {
                result = 0;
                break;
            }
        }
    }
    freekeyval(k.keys.data());
    // Comes after all rows, because the set of used names has to be complete. It is skipped after
    // a failure, as the read may end anyway.
    if (result && !addJobvmHosts(info, used)) result = 0;
    return result;
}

// On success the partition owns partHosts and the strings in names, while the two arrays names and
// shares stay with the caller. On failure nothing has been taken over, and the caller frees
// everything.
bool addHpart(const char *name, char *partHosts, const std::string &configured, char **names, int *shares,
              int n) {
    // The table grows from 0 to 5 and then doubles: 10, 20 and so on. hostparts is assigned only
    // after realloc succeeded, so a failure leaves the old table in use.
    if (numofhparts >= hpartsize) {
        int size = hpartsize > 0 ? hpartsize * 2 : 5;
        auto **grown = (hostPartInfoEnt **)realloc(hostparts, (size_t)size * sizeof(hostPartInfoEnt *));
        if (!grown) return noMem("addHpart", "realloc", (size_t)size * sizeof(hostPartInfoEnt *));
        hostparts = grown;
        hpartsize = size;
    }
    // All three blocks are requested before one test, which works because free accepts null.
    auto *p = (hostPartInfoEnt *)calloc(1, sizeof(hostPartInfoEnt));
    auto *u = (hostPartUserInfo *)calloc((size_t)n, sizeof(hostPartUserInfo));
    char *config = strdup(configured.c_str());
    if (!p || !u || !config) {
        free(p);
        free(u);
        free(config);
        return noMem("addHpart", "calloc", (size_t)n * sizeof(hostPartUserInfo));
    }
    snprintf(p->hostPart, sizeof p->hostPart, "%s", name);
    p->partHosts = partHosts;
    p->configHosts = config;
    p->numUsers = n;
    p->partUsers = u;
    for (int i = 0; i < n; i++) {
        u[i].user = names[i];
        u[i].shares = shares[i];
    }
    // Counted last, when the record is complete, so that the table holds no half-filled partition.
    hostparts[numofhparts++] = p;
    return true;
}

/* The checks of a partition's name; false, after the warning, when the
 * section is ignored. */
bool partNameOk(const char *name, const char *file, int at) {
    // The tests for null and forbidden characters come first, since the later ones look the name
    // up among hosts, groups and partitions. Partitions share their names with hosts and host
    // groups, so a clash with one of those is refused as well.
    if (!name) {
        warn(LOG_ERR,
             "%s: File %s in section HostPartition ending at line %d: Host partition name is not given; "
             "ignoring "
             "section",
             kPart, file, at);
        return false;
    }
    if (strpbrk(name, " \t")) {
        warn(LOG_ERR,
             "%s: File <%s> in section <HostPartition> ending at line <%d>: Host partition name <%s> has a "
             "space; "
             "ignoring section",
             kPart, file, at, name);
        return false;
    }
    if (!strcmp(name, "all") || !strcmp(name, "default") || !strcmp(name, "others")) {
        warn(LOG_ERR,
             "%s: File <%s> in section <HostPartition> ending at line <%d>: Host partition name <%s> "
             "conflicts "
             "whith reserved word <all/default/others>; ignoring section",
             kPart, file, at, name);
        return false;
    }
    if (const char *bad = strpbrk(name, "[]")) {
        warn(LOG_ERR,
             "%s: File %s at line %d:  Invalid character <%c> is used in partation name <%s>. Ignoring line.",
             kPart, file, at, *bad, name);
        return false;
    }
    if (isBatchHost(name) || findGroupInfo(name, HOST_GRP)) {
        warn(LOG_ERR,
             "%s: File %s in section HostPartition ending at line %d: Host partition name <%s> conflicts "
             "with host "
             "name or other group name; ignoring section",
             kPart, file, at, name);
        return false;
    }
    if (strlen(name) > HPART_MAX_NAME) {
        warn(LOG_ERR,
             "%s: File %s in section HostPartition ending at line %d: Host partition name <%s> too long; "
             "ignoring "
             "section",
             kPart, file, at, name);
        return false;
    }
    // The name is compared in exact case with the partitions accepted so far in this read.
    for (int i = 0; i < numofhparts; i++)
        if (strcmp(hostparts[i]->hostPart, name) == 0) {
            warn(LOG_ERR,
                 "%s: File %s at line %d: Host partition name <%s> multiply specified; ignoring line", kPart,
                 file, at, name);
            return false;
        }
    // Host groups and partitions count against one limit together, so a file with many groups
    // leaves less room for partitions.
    if (numofhgroups + numofhparts >= MAX_GROUPS) {
        warn(LOG_ERR,
             "%s: File %s at line %d: Number of host group and host partition  <%d> is equal to or greater "
             "than "
             "MAX_GROUPS <%d>; ignoring host partition <%s>",
             kPart, file, at, numofhgroups + numofhparts, MAX_GROUPS, name);
        return false;
    }
    return true;
}

/* The host list with its exclusions resolved; false when the section is
 * ignored. */
bool resolvePartHosts(std::string &hostsText, const char *name, const char *file, int at) {
    char *resolved = nullptr;
    tq_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_hPartition: '%s':the string is '%s'", name,
              hostsText.c_str());
    // The result code decides: -1 is lack of memory and ends the read through tvqerrno, another
    // negative code drops the section with a warning, 0 means that no host was found to exclude
    // and the section goes on with the replaced text, and a positive code is plain success.
    int rc = resolveBatchNegHosts(hostsText.c_str(), &resolved, 0, nullptr);
    if (rc == -1) {
        tvqerrno = TVQE_NO_MEM;
        return false;
    }
    if (rc < 0) {
        if (rc == -3)
            tq_syslog(LOG_WARNING, "%s: '%s': '%s' The result is that all the hosts are to be excluded.",
                      kPart, name, hostsText.c_str());
        warn(LOG_WARNING, "%s: File %s at line %d: No valid member in group <%s>; ignoring line", kPart, file,
             at, name);
        return false;
    }
    std::string r = resolved ? resolved : "";
    // Copied into a string and freed at once, so that the paths below need no cleanup.
    free(resolved);
    tq_syslog(LOG_DEBUG, "resolveBatchNegHosts in do_hPartition: '%s':the string is replaced with '%s'", name,
              r.c_str());
    if (rc == 0)
        warn(LOG_WARNING, "%s: File %s at line %d: there are no hosts found to exclude, replaced with '%s'",
             kPart, file, at, r.c_str());
    hostsText = r;
    return true;
}

/* The partition's hosts into *out: the word all as it is, or the parsed
 * groups (null when none is valid); false when the section is ignored. */
bool partHostsOf(const std::string &hostsText, std::string &configured, const char *name, const char *file,
                 int at, int options, char **out) {
    char *partHosts = nullptr;
    bool allWord = false;
    for (const std::string &w : tvqconf::blankWords(hostsText))
        allWord = allWord || w == "all";
    // The word all is taken literally only without an exclusion. A list such as "all ~hostA" that
    // was left unexpanded goes through parseGroups instead.
    if (allWord && hostsText.find('~') == std::string::npos) {
        // A partition of all hosts would overlap each earlier one, so it is accepted only as the
        // first partition.
        if (numofhparts > 0) {
            warn(
                LOG_ERR,
                "%s: File %s in section HostPartition ending at line %d: Hosts are repeatedly used; ignoring "
                "section",
                kPart, file, at);
            return false;
        }
        partHosts = strdup(hostsText.c_str());
        if (!partHosts) return noMem(kPart, "malloc", hostsText.size() + 1);
        configured = "all";
    } else {
        partHosts = parseGroups(hostsText.c_str(), file, &at, " in section Hostpartition ending",
                                MEMBERS_PART_HOSTS, options, nullptr);
        // A null list alone is not an error here: the caller reports it together with missing
        // users. Lack of memory and a full group table are singled out because they have messages
        // of their own, and the first has to end the read.
        if (!partHosts && tvqerrno == TVQE_NO_MEM) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kPart, "parseGroups");
            return false;
        }
        if (!partHosts && numofhgroups + numofhparts >= MAX_GROUPS) {
            warn(LOG_ERR,
                 "do_hPartition: Number of host group and host partition <%d> is equal to or greater than "
                 "MAX_GROUPS <%d>; ignoring host partition <%s>",
                 numofhgroups + numofhparts, MAX_GROUPS, name);
            return false;
        }
    }
    *out = partHosts;
    return true;
}

int doHPartition(tqConf *conf, const char *fname, int *lineNum, int options) {
    const char *file = fname ? fname : curConfFile(conf);
    char *line = getNextLineC_conf(conf, lineNum, 1);
    if (!line) {
        warn(LOG_ERR, "%s: File %s at line %d, premature EOF", kPart, file, *lineNum);
        return 0;
    }
    if (isSectionEnd(line, file, lineNum, "hostpartition")) {
        warn(LOG_WARNING, "%s: File %s at line %d: Empty %s section", kPart, file, *lineNum, "hostpartition");
        return 0;
    }
    if (!strchr(line, '=')) {
        warn(LOG_ERR,
             "%s: File %s at line %d: Vertical format not supported; use horizontal format; section ignored",
             kPart, file, *lineNum);
        return 0;
    }
    keymap keys[] = {{(char *)"HPART_NAME", nullptr, -1},
                     {(char *)"HOSTS", nullptr, -1},
                     {(char *)"USER_SHARES", nullptr, -1},
                     {nullptr, nullptr, -1}};
    // Releases the values read from the section on each return. name and sharesText point into
    // them, so both are valid just until this function ends.
    struct Keys {
        keymap *k;
        ~Keys() { freekeyval(k); }
    } holder{keys};
    if (readHvalues_conf(keys, line, conf, lineNum, 0, "hostpartition") < 0) {
        warn(LOG_ERR,
             "%s: File <%s> in section <HostPartition> ending at line <%d>: Incorrect section; ignored",
             kPart, file, *lineNum);
        return 0;
    }
    // The line where the section ended is fixed here, and the messages below name it.
    const int at = *lineNum;
    const char *name = keys[0].val && *keys[0].val ? keys[0].val : nullptr;
    if (!partNameOk(name, file, at)) return 0;

    std::string hostsText = keys[1].val && *keys[1].val ? keys[1].val : "all";
    // Keeps the host list as written, while hostsText may be replaced by its resolved form. The
    // partition stores both, as configHosts and partHosts.
    std::string configured = hostsText;
    if (hostsText.find('~') != std::string::npos && !(options & CONF_NO_EXPAND) &&
        !resolvePartHosts(hostsText, name, file, at))
        return 0;

    char *partHosts = nullptr;
    if (!partHostsOf(hostsText, configured, name, file, at, options, &partHosts)) return 0;

    const char *sharesText = keys[2].val;
    if (sharesText) {
        // Shares have to begin with a bracket after optional blanks. This is checked before the
        // parser runs, so nothing but partHosts has to be freed. With no USER_SHARES key the
        // parser gets an empty text.
        const char *p = sharesText;
        while (*p == ' ' || *p == '\t')
            p++;
        if (*p != '[') {
            free(partHosts);
            warn(LOG_ERR,
                 "%s: File %s in section HostPartition ending at line %d: USER_SHARES syntax not valid. <%s> "
                 "in "
                 "USER_SHARES has missing or mismatched square brackets; ignoring section",
                 kPart, file, at, sharesText);
            return 0;
        }
    }
    char **names = nullptr;
    int *shares = nullptr;
    // The parser takes a pointer to a line number that it may change, so it works on a copy of the
    // constant.
    int lineCopy = at;
    int n = tvq_parseShares(sharesText ? sharesText : "", file, &lineCopy, &names, &shares,
                            " in section Hostpartition ending", nullptr, options);
    if (n < 0) {
        free(partHosts);
        return 0;
    }
    // A partition needs at least one host and one user. n can be positive here when just the hosts
    // are missing, so the user names are freed one by one before the arrays.
    if (n == 0 || !partHosts) {
        for (int i = 0; i < n; i++)
            free(names[i]);
        free(names);
        free(shares);
        free(partHosts);
        warn(LOG_ERR,
             "%s: File %s in section HostPartition ending at line %d: No valid host and/or user are defined; "
             "ignoring section",
             kPart, file, at);
        return 0;
    }
    bool ok = addHpart(name, partHosts, configured, names, shares, n);
    // After a failed addHpart the strings still belong here; after a success the partition has
    // them. The two arrays are freed in either case, as their elements were copied.
    if (!ok) {
        for (int i = 0; i < n; i++)
            free(names[i]);
        free(partHosts);
    }
    free(names);
    free(shares);
    return ok ? 1 : 0;
}

// Frees the contents, not the record itself, because p may be an element of the flat array in
// hConf and not a block of its own. Any deep value but 1 does nothing.
void freeHpart(hostPartInfoEnt *p, int deep) {
    if (deep == 1) {
        for (int i = 0; p->partUsers && i < p->numUsers; i++)
            free(p->partUsers[i].user);
        free(p->partUsers);
        free(p->partHosts);
        free(p->configHosts);
        p->partUsers = nullptr;
        p->partHosts = nullptr;
        p->configHosts = nullptr;
    }
}

/* The working records' contents now belong to the result: a failed read
 * frees them through the working tables. */
struct hostConf *failRead() {
    tvqerrno = TVQE_CONF_FATAL;
    freeWorkHost(1);
    if (hConf) freeHConf(hConf, 0);
    return nullptr;
}

// The copies are flat: the arrays in hConf share their strings and thresholds with the working
// records. From here on exactly one side may free them, hConf after a successful read and the
// working tables in failRead.
bool buildResult() {
    using tvqconf::flatCopy;
    if (!flatCopy(hosts, numofhosts, &hConf->hostRecList, &hConf->nHosts))
        return noMem(kReader, "calloc", (size_t)numofhosts * sizeof(hostInfoEnt));
    if (!flatCopy(hostgroups, numofhgroups, &hConf->hgroupList, &hConf->nHgroups))
        return noMem(kReader, "calloc", (size_t)numofhgroups * sizeof(groupInfoEnt));
    if (!flatCopy(hostparts, numofhparts, &hConf->hpartList, &hConf->nHparts))
        return noMem(kReader, "calloc", (size_t)numofhparts * sizeof(hostPartInfoEnt));
    return true;
}

/* The range texts of the Host sections become one pattern text. */
void compileHostPattern(const char *file, int lineNum) {
    // tvqerrno serves as a signal between the pattern functions below, so the code from the read
    // is set aside. It comes back at the end unless this step leaves a code of its own.
    int saved = tvqerrno;
    free(re_hosts_pattern);
    re_hosts_pattern = nullptr;
    if (batch_hosts_pattern && *batch_hosts_pattern) {
        void *pos = nullptr, *neg = nullptr;
        tvqerrno = 0;
        int rc = handleRegMember(batch_hosts_pattern, &pos, &neg);
        std::string text = batch_hosts_pattern;
        // An expression that was refused is rewritten once and tried again. The text that finally
        // compiled is the one that gets stored, so re_hosts_pattern may differ from what the rows
        // say.
        if (rc == 0 && !pos && tvqerrno == TVQE_BAD_REGEXP) {
            char *rewritten = nullptr;
            if (preprocess_reg_exp(batch_hosts_pattern, &rewritten) == 1 && rewritten) {
                text = rewritten;
                free(rewritten);
                tvqerrno = 0;
                rc = handleRegMember(text.c_str(), &pos, &neg);
            }
        }
        // A pattern that compiles neither way costs a warning, and re_hosts_pattern stays null;
        // the hosts themselves have been expanded and recorded already.
        if (rc == 0 && pos) {
            re_hosts_pattern = strdup(text.c_str());
        } else {
            tq_syslog(LOG_WARNING, "%s: File %s at line %d: Invalid regular expression <%s>; ignoring line",
                      kReader, file, lineNum, batch_hosts_pattern);
            tvqerrno = TVQE_CONF_WARNING;
        }
    }
    // Freed and cleared, so that the next read starts collecting from nothing.
    free(batch_hosts_pattern);
    batch_hosts_pattern = nullptr;
    if (tvqerrno == 0) tvqerrno = saved;
}

// Runs in stages: reset the state of the last read, check the arguments, release old results, walk
// the sections into the working tables, then copy these flat into hConf. A section that returns 0
// is left out, and the read goes on unless tvqerrno says that memory ran out. The result is the
// global hConf, so the next read frees the contents of what this one returned.
struct hostConf *readHosts(tqConf *conf, tqInfo *info, int options, clusterConf *cc) {
    tvqerrno = 0;
    sConf = sharedConf{};
    // Drops the default row of the previous read, which would otherwise make the first default row
    // of a later Host section look repeated.
    assignHostDefaultValue(nullptr, 1);
    tvq_defHostLimits = {0, CONF_INFINIT_INT, CONF_INFINIT_FLOAT};
    haveCondHG = 0;
    initCU_info();
    freeJobvmHostsTab();
    if (qgEnabled() && cc) initJobvmHostsTab(cc);
    if (!info) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "tqinfo");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    // Options are what make rows look up cluster hosts, so the cluster data is required just with
    // them.
    if (options && !cc) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "clusterConf");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    if (options && !uConf) {
        tq_syslog(LOG_NOTICE, "%s: default user will be used.", kReader);
        if (setDefaultUser() < 0) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", kReader, "setDefaultUser");
            return nullptr;
        }
    }
    /* Load indices lead the resource table, as the threshold columns
     * expect. */
    tqInfo copy = *info;
    // The first pass takes resources with flag 0x2, the second the rest, each in their old order:
    // a, b, c with just b flagged becomes b, a, c. Each resource is taken once, so nRes still
    // fits. The reordered table hangs on a local copy, and the caller's info is not changed.
    std::vector<resItem> res;
    for (int pass = 0; pass < 2 && info->resTable; pass++)
        for (int i = 0; i < info->nRes; i++)
            if (((info->resTable[i].flags & 0x2) != 0) == (pass == 0)) res.push_back(info->resTable[i]);
    copy.resTable = res.empty() ? nullptr : res.data();
    // A shallow copy: cConf shares its arrays with cc, and the rows keep pointers to cluster
    // hosts, so cc must stay alive while cConf is in use.
    if (cc) cConf = *cc;
    if (!conf) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "conf");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    if (!conf->confhandle) {
        tq_syslog(LOG_ERR, "%s: %s is Null", kReader, "confhandle");
        tvqerrno = TVQE_CONF_FATAL;
        return nullptr;
    }
    if (!hConf) {
        hConf = (hostConf *)calloc(1, sizeof(hostConf));
        if (!hConf) {
            noMem("handleHostMem", "calloc", sizeof(hostConf));
            tvqerrno = TVQE_CONF_FATAL;
            return nullptr;
        }
    } else {
        // The previous result owns the contents that the old working records also point to. They
        // are freed through hConf here, and the records are then released without their contents
        // in freeWorkHost(0); freeing deep in both places would free the same strings twice.
        freeHConf(hConf, 1);
    }
    freeWorkHost(0);
    tvqconf::IndexedRead indexed{tvqconf::hostIndex};
    // Started after freeWorkHost, which stops the index, and before the first host is added, so
    // that addHost can report each new slot to it.
    tvqconf::hostIndex.start(hosts, numofhosts, [](const hostInfoEnt *h, std::string *k) {
        return tvqconf::hostKey(h->hostName, k);
    });
    // Rewinds the parsed file, so that one conf handle can be read more than once.
    conf->confhandle->curNode = conf->confhandle->rootNode;
    conf->confhandle->lineCount = 0;

    int lineNum = 0;
    int hostSections = 0;
    bool hostRead = false;
    std::string section;
    const char *file = nullptr;
    while (tvqconf::nextSectionName(conf, &lineNum, kReader, &section, &file)) {
        int rc = 1;
        if (strcasecmp(section.c_str(), "host") == 0) {
            // The first Host section gets the plain options and later ones the extra flag, by
            // which doHosts finds a default row repeated across sections.
            int opts = hostSections++ ? options | CONF_NEXT_HOST_SECTION : options;
            tvqconf::Stopwatch watch;
            rc = doHosts(conf, file, &lineNum, &copy, opts);
            watch.report("tvq_readhost/do_Hosts");
            if (rc) hostRead = true;
        } else if (strcasecmp(section.c_str(), "hostgroup") == 0) {
            tvqconf::Stopwatch watch;
            rc = do_Groups(hostgroups, conf, file, &lineNum, &numofhgroups, options);
            watch.report("tvq_readhost/do_Groups");
        } else if (strcasecmp(section.c_str(), "computeunit") == 0) {
            tvqconf::Stopwatch watch;
            rc = do_Groups(hostgroups, conf, file, &lineNum, &numofhgroups, options | CONF_CU_SECTION);
            watch.report("tvq_readhost/do_CUs");
        } else if (strcasecmp(section.c_str(), "hostpartition") == 0) {
            rc = doHPartition(conf, file, &lineNum, options);
        } else {
            tq_syslog(LOG_ERR, "%s: File %s at line %d: Invalid section name <%s>; ignoring section", kReader,
                      file, lineNum, section.c_str());
            doSkipSection_conf(conf, &lineNum, file, section.c_str());
            tvqerrno = TVQE_CONF_WARNING;
        }
        // A 0 alone means that a section was ignored. Just together with the memory code does it
        // end the read, because the tables would then be incomplete without a trace in the log of
        // the file.
        if (rc == 0 && tvqerrno == TVQE_NO_MEM) return failRead();
    }
    // A file without a usable Host section still gives a result; the caller sees the warning code
    // and a short or empty host list.
    if (!hostRead) {
        tq_syslog(LOG_ERR, "%s: Host section missing or invalid.", kReader);
        tvqerrno = TVQE_CONF_WARNING;
    }
    if (!buildResult()) return failRead();
    // Comes last because failRead calls freeHConf, which discards re_hosts_pattern; a read that
    // fails earlier leaves no pattern behind.
    compileHostPattern(curConfFile(conf), lineNum);
    return hConf;
}

} // namespace

// Storage failures of the strings and vectors inside arrive here as bad_alloc and end like a
// failed section: the working tables are freed with their contents and null is returned.
struct hostConf *tvq_readhost(struct tqConf *conf, struct tqInfo *info, int options, struct clusterConf *cc) {
    try {
        return readHosts(conf, info, options, cc);
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", kReader, "malloc");
        return failRead();
    }
}

int do_Hosts(struct tqConf *conf, const char *fname, int *lineNum, struct tqInfo *info, int options) {
    if (!conf || !lineNum || !info) return 0;
    return tvqconf::noThrow(0, [&] { return doHosts(conf, fname, lineNum, info, options); });
}

int do_hPartition(struct tqConf *conf, const char *fname, int *lineNum, int options) {
    if (!conf || !lineNum) return 0;
    return tvqconf::noThrow(0, [&] { return doHPartition(conf, fname, lineNum, options); });
}

// Gives each setting the infinite value, so that "not configured" can be told from a configured 0,
// and nulls the pointers, so that freeHostInfo can follow at once. It frees nothing: a record in
// use has to go through freeHostInfo first.
void initHostInfo(struct hostInfoEnt *h) {
    if (!h) return;
    h->hostName = nullptr;
    h->hStatus = CONF_INFINIT_INT;
    h->busySched = h->busyStop = nullptr;
    h->cpuFactor = CONF_INFINIT_FLOAT;
    h->nIdx = 0;
    h->load = h->loadSched = h->loadStop = nullptr;
    h->windows = nullptr;
    h->userJobLimit = h->hostMaxJobs = h->numJobs = h->numRUN = h->numSSUSP = h->numUSUSP = h->mig =
        h->hostAttr = h->chkpntSig = CONF_INFINIT_INT;
    h->exitRate = CONF_INFINIT_FLOAT;
    h->numNetwork = 0;
    h->networkInfoArray = nullptr;
    h->affinity = nullptr;
}

// dst is overwritten without being freed, so it must not own anything. The structure is copied
// whole, then the strings and thresholds are replaced by new copies and the load and busy arrays
// by null, or both records would free the same blocks. Thresholds are copied when nIdx is positive
// and both arrays exist.
int copyHostInfo(struct hostInfoEnt *dst, const struct hostInfoEnt *src) {
    if (!dst || !src) return -1;
    *dst = *src;
    dst->hostName = strdup(src->hostName ? src->hostName : "");
    dst->windows = src->windows ? strdup(src->windows) : nullptr;
    dst->affinity = src->affinity ? strdup(src->affinity) : nullptr;
    dst->load = nullptr;
    dst->busySched = dst->busyStop = nullptr;
    dst->loadSched = dst->loadStop = nullptr;
    bool ok = dst->hostName && (!src->windows || dst->windows) && (!src->affinity || dst->affinity);
    if (ok && src->nIdx > 0 && src->loadSched && src->loadStop) {
        size_t bytes = (size_t)src->nIdx * sizeof(float);
        dst->loadSched = (float *)malloc(bytes);
        dst->loadStop = (float *)malloc(bytes);
        ok = dst->loadSched && dst->loadStop;
        if (ok) {
            memcpy(dst->loadSched, src->loadSched, bytes);
            memcpy(dst->loadStop, src->loadStop, bytes);
        }
    }
    // The pointers were all set before the first test, so each is null or a copy made here and can
    // be freed without touching src.
    if (!ok) {
        free(dst->hostName);
        free(dst->windows);
        free(dst->affinity);
        free(dst->loadSched);
        free(dst->loadStop);
        dst->hostName = dst->windows = dst->affinity = nullptr;
        dst->loadSched = dst->loadStop = nullptr;
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "copyHostInfo", "malloc");
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

// Frees the contents and leaves the record to its owner. The pointers are nulled, so a second call
// finds nothing to free, and the network loop is held back by its null array.
void freeHostInfo(struct hostInfoEnt *h) {
    if (!h) return;
    free(h->hostName);
    free(h->loadSched);
    free(h->loadStop);
    free(h->windows);
    free(h->load);
    for (int i = 0; h->networkInfoArray && i < h->numNetwork; i++)
        freeNetworkInfoEnt(&h->networkInfoArray[i]);
    free(h->networkInfoArray);
    free(h->affinity);
    h->hostName = h->windows = h->affinity = nullptr;
    h->loadSched = h->loadStop = h->load = nullptr;
    h->networkInfoArray = nullptr;
}

// Finds the host's slot or appends one and stores a deep copy, so the caller keeps its record h.
// The return is 1 for success, which includes an existing record left alone because redefine is 0,
// and 0 for a null record or lack of memory.
int addHost(struct hostInfoEnt *h, struct hostInfo *cluster, int redefine) {
    static const char func[] = "addHost";
    if (!h) return 0;
    const char *name = h->hostName ? h->hostName : cluster ? cluster->hostName : nullptr;
    const bool vnode = cluster && isVNode(cluster);
    int slot = -1;
    std::string key;
    const std::vector<int> *at = nullptr;
    // The index gives candidate slots for a name. Without a key, or when memory for the lookup is
    // short, the pointer stays null and the loop scans the whole table, which is slower but has
    // the same result.
    try {
        if (tvqconf::hostKey(name, &key)) at = tvqconf::hostIndex.find(key, hosts, numofhosts);
    } catch (const std::bad_alloc &) {
        at = nullptr;
    }
    for (int k = 0, n = at ? (int)at->size() : numofhosts; name && k < n; k++) {
        int i = at ? (*at)[k] : k;
        // equalHost_ has the last word even for slots from the index. Records without a name are
        // passed over; one can remain after a failed copy.
        if (hosts[i]->hostName && equalHost_(hosts[i]->hostName, name)) {
            slot = i;
            break;
        }
    }
    hostInfoEnt *rec = nullptr;
    if (slot >= 0) {
        rec = hosts[slot];
        // Set before the redefine test, so that a record left unchanged is still marked as a
        // virtual node.
        if (vnode) rec->hostAttr |= HOST_ATTR_VNODE;
        if (!redefine) return 1;
        // The slot is reused and its address stays the same; just the contents are exchanged.
        freeHostInfo(rec);
    } else {
        // Capacity goes from 0 to 5 and then doubles, so many hosts cost few reallocations.
        if (numofhosts >= hostsize) {
            int size = hostsize > 0 ? hostsize * 2 : 5;
            auto **grown = (hostInfoEnt **)realloc(hosts, (size_t)size * sizeof(hostInfoEnt *));
            if (!grown) return noMem(func, "realloc", (size_t)size * sizeof(hostInfoEnt *));
            hosts = grown;
            hostsize = size;
        }
        rec = (hostInfoEnt *)calloc(1, sizeof(hostInfoEnt));
        if (!rec) return noMem(func, "malloc", sizeof(hostInfoEnt));
    }
    initHostInfo(rec);
    if (copyHostInfo(rec, h) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", func, "copyHostInfo");
        if (slot >= 0) {
            /* The slot keeps a record with a name so later lookups stay safe. */
            rec->hostName = strdup(name);
        } else {
            free(rec);
        }
        return 0;
    }
    if (vnode) {
        // Overrides the slot count of the row: a virtual node gets -1 whatever MXJ said.
        rec->hostAttr |= HOST_ATTR_VNODE;
        rec->hostMaxJobs = -1;
    }
    if (slot < 0) {
        // A new record is counted only after its copy succeeded, and the index is told the slot
        // after the count has grown, so both see a complete table.
        hosts[numofhosts++] = rec;
        tvqconf::hostIndex.added(key, numofhosts - 1, hosts, numofhosts);
    }
    // Adds the stored name to the host name cache when that cache is in use and lacks it. The
    // cache gets its own copy of the text, because this record may be freed or redefined first.
    if (validUserHostCacheTab && h_tabReady_(&hostNameTab) && rec->hostName &&
        !h_getEnt_(&hostNameTab, rec->hostName)) {
        hEnt *e = h_addEnt_(&hostNameTab, rec->hostName, nullptr);
        if (e) e->hData = (int *)strdup(rec->hostName);
    }
    return 1;
}

// deep 1 also frees what the entries point to and is right just when no working table will free
// the same contents. In either mode the arrays go and the counts return to 0, while hc itself
// stays for the next read.
void freeHConf(struct hostConf *hc, int deep) {
    if (!hc) return;
    if (deep == 1) {
        for (int i = 0; hc->hostRecList && i < hc->nHosts; i++)
            freeHostInfo(&hc->hostRecList[i]);
        for (int i = 0; hc->hgroupList && i < hc->nHgroups; i++)
            freeGroupInfo(&hc->hgroupList[i]);
        for (int i = 0; hc->hpartList && i < hc->nHparts; i++)
            freeHpart(&hc->hpartList[i], 1);
    }
    free(hc->hostRecList);
    free(hc->hgroupList);
    free(hc->hpartList);
    hc->hostRecList = nullptr;
    hc->hgroupList = nullptr;
    hc->hpartList = nullptr;
    hc->nHosts = hc->nHgroups = hc->nHparts = 0;
    free(re_hosts_pattern);
    re_hosts_pattern = nullptr;
}

// deep 1 is for a failed read, whose contents still belong to these tables. After a successful
// read hConf owns the contents, and deep 0 releases just the records and the pointer tables.
void freeWorkHost(int deep) {
    // Stopped first, since the index refers to slots of the table that is about to go.
    tvqconf::hostIndex.stop();
    for (int i = 0; hosts && i < numofhosts; i++) {
        if (deep == 1) freeHostInfo(hosts[i]);
        free(hosts[i]);
    }
    free(hosts);
    hosts = nullptr;
    numofhosts = hostsize = 0;
    for (int i = 0; hostparts && i < numofhparts; i++) {
        freeHpart(hostparts[i], deep);
        free(hostparts[i]);
    }
    free(hostparts);
    hostparts = nullptr;
    numofhparts = hpartsize = 0;
    // hostgroups has a fixed size and is not freed itself. All slots are nulled, also those behind
    // the count, so that no stale pointer remains for the next read.
    for (int i = 0; i < MAX_GROUPS; i++) {
        if (i < numofhgroups && hostgroups[i]) {
            if (deep == 1) freeGroupInfo(hostgroups[i]);
            free(hostgroups[i]);
        }
        hostgroups[i] = nullptr;
    }
    numofhgroups = 0;
    free(batch_hosts_pattern);
    batch_hosts_pattern = nullptr;
}

int defHostIsSet(void) {
    return tvq_defHostLimits.isSet;
}

// -1 says that no default row was read; a default row without a limit gives the infinite value
// instead.
int getUJLfromDefHost(void) {
    return tvq_defHostLimits.isSet ? tvq_defHostLimits.userJobLimit : -1;
}

// Needs no isSet test: until a default row is read, the field holds the infinite value.
float getMaxJERfromDefHost(void) {
    return tvq_defHostLimits.exitRate;
}

// With keep set, h is stored as the new default, and a null h drops the stored one. Without keep
// the stored default is copied into h, which must not own anything; a null h then just asks
// whether there is a default: 0 for yes, -1 for no.
int assignHostDefaultValue(struct hostInfoEnt *h, int keep) {
    if (!keep) {
        if (!defaultHost) return -1;
        if (!h) return 0;
        return copyHostInfo(h, defaultHost);
    }
    // An existing record is emptied and used again, and a new one is allocated only when there is
    // something to store.
    if (defaultHost) {
        freeHostInfo(defaultHost);
    } else if (h) {
        defaultHost = (hostInfoEnt *)calloc(1, sizeof(hostInfoEnt));
        if (!defaultHost) return noMem("addHost", "malloc", sizeof(hostInfoEnt)) ? 0 : -1;
    }
    if (!h) {
        free(defaultHost);
        defaultHost = nullptr;
        return 0;
    }
    initHostInfo(defaultHost);
    if (copyHostInfo(defaultHost, h) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "assignHostDefaultValue", "copyHostInfo");
        // The record is dropped after a failed copy, so that defaultHost is either complete or
        // null.
        free(defaultHost);
        defaultHost = nullptr;
        return -1;
    }
    return 0;
}

// Leaves isSet alone, so getUJLfromDefHost returns the value only if a default row has been read.
void setUJLtoDefHost(int value) {
    tvq_defHostLimits.userJobLimit = value;
}

namespace {

/* The process-wide tables of type and model rows.  They live as long as the
 * process and are never destroyed: a vector's destructor at exit would
 * free its slots and leave the names and records they own unreachable
 * (and reported as lost by a leak checker). */
TQ_HOT std::vector<ptileEntry> &pTile4HostType = *new std::vector<ptileEntry>;
TQ_HOT std::vector<ptileEntry> &pTile4HostModel = *new std::vector<ptileEntry>;
TQ_HOT std::vector<thresholdEntry> &thresholds4TypeAndModel = *new std::vector<thresholdEntry>;

// Excludes 0, negative marks such as -1, and the infinite "not set" value, leaving real slot
// counts.
bool ptileValueOk(int value) {
    return value >= 1 && value < CONF_INFINIT_INT;
}

void clearPtiles(std::vector<ptileEntry> &table) {
    for (ptileEntry &e : table)
        free(e.name);
    table.clear();
}

// A bad value, a missing name or a full table is passed over with 0, like a success; -1 is for
// lack of memory. Names are not compared, so adding a name twice gives two entries, and
// PTILE_UPDATE changes the first of them.
int addPtile(std::vector<ptileEntry> &table, size_t cap, const ptileEntry *entry) {
    if (!entry->name || !ptileValueOk(entry->value) || table.size() >= cap) return 0;
    ptileEntry e;
    e.name = strdup(entry->name);
    if (!e.name) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    e.value = entry->value;
    // The vector copies the plain structure and takes over the name pointer. If it cannot grow,
    // the name has no owner and is freed here.
    if (!tq_withMemory([&] { table.push_back(e); })) {
        free(e.name);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

// The markers are floats, so they are recognised within 0.0001 of their value and not by exact
// equality.
bool nearly(float a, float b) {
    return fabsf(a - b) < 0.0001f;
}

/* The markers of a merged record: -2 keeps the other value, -3.0 of a
 * threshold stands for no threshold in the other direction. */
void resolveMarkers(hostInfoEnt *h) {
    // Needed when a merge finds no entry to merge into: there is no other value to keep, so -2
    // becomes "not set". -3 in a threshold becomes the negative infinite value.
    if (h->hostMaxJobs == -2) h->hostMaxJobs = CONF_INFINIT_INT;
    if (h->userJobLimit == -2) h->userJobLimit = CONF_INFINIT_INT;
    if (nearly(h->exitRate, -2.0f)) h->exitRate = CONF_INFINIT_FLOAT;
    for (float *arr : {h->loadSched, h->loadStop})
        for (int i = 0; arr && i < h->nIdx; i++) {
            if (nearly(arr[i], -2.0f))
                arr[i] = CONF_INFINIT_FLOAT;
            else if (nearly(arr[i], -3.0f))
                arr[i] = -CONF_INFINIT_FLOAT;
        }
}

int addThreshold(const thresholdEntry *entry) {
    // A full table drops the entry and still returns 0, so a row beyond the limit does not fail
    // the section.
    if (thresholds4TypeAndModel.size() >= THRESH_MAX_TYPES_MODELS) return 0;
    thresholdEntry e;
    memset(&e, 0, sizeof e);
    initHostInfo(&e.host);
    e.name = strdup(entry->name ? entry->name : "");
    if (!e.name) {
        noMem("predefinedThresholdTypeModel", "malloc", entry->name ? strlen(entry->name) + 1 : 1);
        return -1;
    }
    if (copyHostInfo(&e.host, &entry->host) < 0) {
        free(e.name);
        return -1;
    }
    if (!tq_withMemory([&] { thresholds4TypeAndModel.push_back(e); })) {
        /* What the copy made, and only that: the rest is the entry's. */
        free(e.name);
        free(e.host.hostName);
        free(e.host.windows);
        free(e.host.affinity);
        free(e.host.loadSched);
        free(e.host.loadStop);
        noMem("predefinedThresholdTypeModel", "malloc", sizeof e);
        return -1;
    }
    return 0;
}

} // namespace

// Returns the size of the table after the action, and 0 for an unknown action. Lack of memory
// shows in tvqerrno alone, so a caller who cares has to clear that before the call, as rowValues
// does.
int handlePredefinedPtile(struct ptileEntry *entry, int action, int bits) {
    static const char func[] = "handlePredefinedPtile";
    std::vector<ptileEntry> &table = bits & HOST_ROW_TYPE ? pTile4HostType : pTile4HostModel;
    const size_t cap = bits & HOST_ROW_TYPE ? PTILE_MAX_TYPES : PTILE_MAX_MODELS;
    const bool any = bits & (HOST_ROW_TYPE | HOST_ROW_MODEL);
    try {
        switch (action) {
        case PTILE_ADD:
            if (any && entry) addPtile(table, cap, entry);
            break;
        case PTILE_COPY:
            if (any && entry) {
                // One element more than needed: calloc leaves the last name null, which marks the
                // end of the list. The list and its names belong to the caller.
                auto *list = (ptileEntry *)calloc(table.size() + 1, sizeof(ptileEntry));
                if (!list) {
                    noMem(func, "calloc", (table.size() + 1) * sizeof(ptileEntry));
                    break;
                }
                for (size_t i = 0; i < table.size(); i++) {
                    list[i].name = strdup(table[i].name);
                    list[i].value = table[i].value;
                }
                entry->list = list;
            }
            break;
        case PTILE_CLEAR:
            if (bits & HOST_ROW_TYPE) clearPtiles(pTile4HostType);
            if (bits & HOST_ROW_MODEL) clearPtiles(pTile4HostModel);
            break;
        case PTILE_UPDATE: {
            // A name not yet known is added. A known one gets the new value, or is removed when
            // the value is no usable slot count: updating with 0 deletes the entry.
            if (!any || !entry || !entry->name) break;
            size_t i = 0;
            while (i < table.size() && strcmp(table[i].name, entry->name) != 0)
                i++;
            if (i == table.size()) {
                addPtile(table, cap, entry);
            } else if (ptileValueOk(entry->value)) {
                table[i].value = entry->value;
            } else {
                free(table[i].name);
                table.erase(table.begin() + (long)i);
            }
            break;
        }
        default: tq_syslog(LOG_DEBUG, "%s:Bad action(%d), ignored.", func, action); return 0;
        }
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
    }
    return (int)(bits & HOST_ROW_MODEL ? pTile4HostModel.size() : pTile4HostType.size());
}

// What the result means depends on the action: the index of the match for THRESH_FIND, the number
// of entries for THRESH_COUNT, and 0 for the others on success. -1 stands for failure, or for
// nothing found.
int predefinedThresholdTypeModel(struct thresholdEntry *entry, int action, const char *typeName,
                                 const char *modelName) {
    static const char func[] = "predefinedThresholdTypeModel";
    try {
        switch (action) {
        case THRESH_ADD: return entry ? addThreshold(entry) : -1;
        case THRESH_FIND:
            // Searched from the newest entry back, so that of several entries with one name the
            // last one added counts. The caller receives its own copies of name and record and has
            // to free them; what entry held before is overwritten.
            for (int i = (int)thresholds4TypeAndModel.size() - 1; entry && i >= 0; i--) {
                const thresholdEntry &e = thresholds4TypeAndModel[(size_t)i];
                if ((typeName && strcmp(e.name, typeName) == 0) ||
                    (modelName && strcmp(e.name, modelName) == 0)) {
                    entry->name = strdup(e.name);
                    initHostInfo(&entry->host);
                    if (!entry->name || copyHostInfo(&entry->host, &e.host) < 0) {
                        free(entry->name);
                        entry->name = nullptr;
                        noMem(func, "malloc", strlen(e.name) + 1);
                        return -1;
                    }
                    return i;
                }
            }
            return -1;
        case THRESH_CLEAR:
            for (thresholdEntry &e : thresholds4TypeAndModel) {
                free(e.name);
                freeHostInfo(&e.host);
            }
            thresholds4TypeAndModel.clear();
            return 0;
        case THRESH_MERGE: {
            if (!entry || !entry->name) return -1;
            for (thresholdEntry &e : thresholds4TypeAndModel) {
                if (strcmp(e.name, entry->name) != 0) continue;
                hostInfoEnt &to = e.host;
                const hostInfoEnt &from = entry->host;
                // Fields marked -2 keep the stored value: with 4 slots and a user limit of 2
                // stored, an entry with -2 and 3 leaves 4 and 3.
                if (from.hostMaxJobs != -2) to.hostMaxJobs = from.hostMaxJobs;
                if (from.userJobLimit != -2) to.userJobLimit = from.userJobLimit;
                if (!nearly(from.exitRate, -2.0f)) to.exitRate = from.exitRate;
                // Bounded by the shorter of the two records, as their threshold arrays may have
                // different lengths. A threshold marked -2 or -3 leaves the stored one unchanged.
                const int n = std::min(to.nIdx, from.nIdx);
                for (int i = 0; i < n; i++) {
                    if (to.loadSched && from.loadSched && !nearly(from.loadSched[i], -2.0f) &&
                        !nearly(from.loadSched[i], -3.0f))
                        to.loadSched[i] = from.loadSched[i];
                    if (to.loadStop && from.loadStop && !nearly(from.loadStop[i], -2.0f) &&
                        !nearly(from.loadStop[i], -3.0f))
                        to.loadStop[i] = from.loadStop[i];
                }
                return 0;
            }
            // No entry has this name, so the record is stored as a new one. The markers are
            // replaced in the caller's own record before it is copied.
            resolveMarkers(&entry->host);
            return addThreshold(entry);
        }
        case THRESH_COUNT: return (int)thresholds4TypeAndModel.size();
        default: tq_syslog(LOG_DEBUG, "%s:Bad action(%d), ignored.", func, action); return -1;
        }
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
}

// The readiness test comes before the lookup, because the table is not initialised until a read
// with the hook on. The hook is asked again on each call, so switching it off takes effect at
// once.
int isJobvmHost(const char *name) {
    return name && qgEnabled() && jobvmTabReady && h_getEnt_(&jobvmHostsTab, name) != nullptr;
}

int absoluteRunLimit = 0;

int isAbsoluteRunLimitSet(void) {
    return absoluteRunLimit;
}

// A shallow copy: the arrays stay with the caller and have to outlive their use through cConf.
// Null resets cConf to an empty configuration, which the loops over its hosts accept.
void updateClusterConf(struct clusterConf *cc) {
    cConf = cc ? *cc : clusterConf{};
}
