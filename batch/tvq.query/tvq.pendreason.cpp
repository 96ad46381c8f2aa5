/* Pending reason texts: the old form (reason words) and the detailed form
 * (per-host reason entries), with the custom texts of the open query and
 * the computed wording of the load-index and limit families. */
#include "batch/tvq.query/tvq.reasons.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.util.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.query/tvq.reasons.int.h"
#include "kernel/modules/util/lib.table.h"

struct tqInfo *(*tvqReasonClusterInfo_)(void) = tq_info;

namespace {

/* Cached detailed texts of all records together stay below this. */
constexpr int kReasonCacheCap = 104857600;
constexpr int kObjectBufSize = 4096;

const char *const kBuiltInIndex[] = {"r15s", "r1m", "r15m", "ut",  "pg", "io",
                                     "ls",   "it",  "tmp",  "swp", "mem"};
constexpr int kNumBuiltIn = 11;
constexpr int kMaxBuiltInWording = 46;

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (n > 0) {
        out.resize((size_t)n + 1);
        vsnprintf(out.data(), out.size(), fmt, again);
        out.resize((size_t)n);
    }
    va_end(again);
    return out;
}

bool ready(const hTab *t) {
    return t->slotPtr != nullptr && t->numEnts > 0;
}

const char *lookup(hTab *t, const char *key) {
    if (!ready(t) || key == nullptr) return nullptr;
    hEnt *e = h_getEnt_(t, key);
    return e != nullptr ? reinterpret_cast<const char *>(e->hData) : nullptr;
}

/* String number n of string table t of the open query's head. */
const char *getStrFromStringTable(int t, int n) {
    const char *found = nullptr;
    if (ready(&strRefTab)) {
        hEnt *e = h_getEnt_(&strRefTab, std::to_string(t).c_str());
        if (e != nullptr && e->hData != nullptr)
            found = lookup(reinterpret_cast<hTab *>(e->hData), std::to_string(n).c_str());
    }
    if (found == nullptr)
        tq_syslog(LOG_DEBUG, "%s: can not find the specific string", "getStrFromStringTable");
    return found;
}

bool isLimitBase(int base) {
    switch (base) {
    case 3201:
    case 3501:
    case 3801:
    case 4101:
    case 4401:
    case 6400:
    case 7700: return true;
    default: return false;
    }
}

/* The scope words of a limit base. */
const char *limitScope(int base) {
    switch (base) {
    case 3201: return "on user or user group";
    case 3501: return "on queue";
    case 3801: return "on project";
    case 4101: return "cluster-wide";
    case 4401: return "on host(s) and/or host group";
    case 6400: return "on license project";
    case 7700: return "on application";
    default: return nullptr;
    }
}

/* While a detailed record is rendered, the resource of its current entry
 * names a load-index or limit reason instead of the load index table. */
struct ReasonSource {
    const struct pendingReasonInfo *info = nullptr;
    int entry = -1;
} reasonSource;

const char *sourceResource() {
    const struct pendingReasonInfo *p = reasonSource.info;
    if (p == nullptr || reasonSource.entry < 0 || reasonSource.entry >= p->numRefEntries) return nullptr;
    int id = p->refEntries[reasonSource.entry].rsrcStrId;
    return id >= 0 ? getStrFromStringTable(p->strTableId, id) : nullptr;
}

const char *indexName(int i, const struct loadIndexLog *ld) {
    if (reasonSource.info != nullptr) return sourceResource();
    if (ld == nullptr || ld->name == nullptr || i < 0 || i >= ld->nIdx) return nullptr;
    return ld->name[i];
}

/* The custom text lookup; objects (when given) receives "Resource: %s". */
const char *customText(int code, const char *resource, std::string *objects) {
    if (objects != nullptr) objects->clear();
    if (resource != nullptr && code >= 2601 && code <= 2900) {
        const char *t = lookup(&rsrcMsgTab, resource);
        if (t != nullptr) return t;
        if (objects != nullptr) *objects = format("Resource: %s", resource);
    }
    const char *t = lookup(&reasonMsgTab, std::to_string(code).c_str());
    if (t != nullptr && resource != nullptr && objects != nullptr)
        *objects = format("Resource: %s", resource);
    return t;
}

const char *tableText(int code) {
    for (const struct pendMsgEnt *row = pendMsg; row->message != nullptr; row++)
        if (row->reasonCode == code) return row->message;
    return nullptr;
}

/* Custom text, else the table's, else the unknown-code text. */
std::string otherText(int code) {
    const char *t = customText(code, nullptr, nullptr);
    if (t == nullptr) t = tableText(code);
    if (t != nullptr) return t;
    return format("Unknown pending reason code <%d>", code);
}

std::string jobLimitText(int code) {
    const char *t = customText(code, nullptr, nullptr);
    if (t != nullptr) return t;
    switch (code) {
    case 4701: return "JOBS limit defined for the user or user group has been reached";
    case 4702: return "JOBS limit defined for the queue has been reached";
    case 4703: return "JOBS limit defined for the project has been reached";
    case 4704: return "JOBS limit defined cluster-wide has been reached";
    case 4705: return "JOBS limit defined on host or host group has been reached";
    case 4706: return "JOBS limit defined for the license project has been reached";
    case 4707: return "JOBS limit defined for the application has been reached";
    case 4801: return "FWD_TASKS limit defined for the queue has been reached";
    case 4802: return "FWD_TASKS limit defined for the user or user group has been reached";
    case 4803: return "FWD_TASKS limit defined for the project has been reached";
    case 4804: return "FWD_TASKS limit defined for remote cluster has been reached";
    case 4805: return "FWD_TASKS limit defined for the application has been reached";
    default: return "";
    }
}

/* A reason about a resource that is not one of the built-in indexes. */
std::string userIndexText(int i, int base, const struct loadIndexLog *ld) {
    const char *name = indexName(i, ld);
    if (name == nullptr) return "External load index is beyond threshold";
    switch (base) {
    case 2001: return format("External load index (%s) is beyond threshold", name);
    case 2301: return format("Queue requirements for reserving resource (%s) not satisfied", name);
    case 7101: return format("Job requirements for threshold of resource (%s) not satisfied", name);
    case 2601: return format("Job's requirements for reserving resource (%s) not satisfied", name);
    case 6000:
        return format("Resource (%s) reserved for SLA guarantees, or not enough resources available", name);
    default:
        if (isLimitBase(base))
            return format("Resource (%s) limit defined %s has been reached", name, limitScope(base));
        return "";
    }
}

/* The text of a load-index, reservation or limit reason: index i under
 * the family's base. */
std::string resourceText(int i, int base, const struct loadIndexLog *ld) {
    const char *name;
    if (reasonSource.info != nullptr) {
        name = sourceResource();
    } else {
        if (ld == nullptr) return "Invalid argument (loadIndexLog) specified for tqlib call (tvq_pendreason)";
        name = indexName(i, ld);
    }
    if (name != nullptr && isLimitBase(base) && strcmp(name, "r15s") == 0) name = "slot";
    std::string objects;
    const char *custom = customText(base, name, &objects);
    if (custom != nullptr)
        return objects.empty() ? std::string(custom) : format("%s (%s)", custom, objects.c_str());
    if (i > kMaxBuiltInWording || (i >= kNumBuiltIn && i < 45)) return userIndexText(i, base, ld);
    if (i == 45) return "ELIGIBLE_PEND_JOBS defined for the user or user group has been reached";
    if (i == 46) return "ELIGIBLE_PEND_JOBS defined for the queue has been reached";
    static const char *const loadWording[kNumBuiltIn] = {
        "The 15s effective CPU queue length (r15s) is beyond threshold",
        "The 1 min effective CPU queue length (r1m) is beyond threshold",
        "The 15 min effective CPU queue length (r15m) is beyond threshold",
        "The CPU utilization (ut) is beyond threshold",
        "The paging rate (pg) is beyond threshold",
        "The disk IO rate (io) is beyond threshold",
        "There are too many login users (ls)",
        "The idle time (it) is not long enough",
        "The available /tmp space (tmp) is low",
        "The available swap space (swp) is low",
        "The available memory (mem) is low"};
    const char *builtIn = kBuiltInIndex[i];
    switch (base) {
    case 2001: return loadWording[i];
    case 2301:
        return format("Queue requirements for reserving resource (%s) not satisfied%s", builtIn,
                      i <= 3 ? " " : "");
    case 2601: return format("Job requirements for reserving resource (%s) not satisfied", builtIn);
    case 7101: return format("Job requirements for threshold of resource (%s) not satisfied", builtIn);
    default:
        if (isLimitBase(base) && (i == 0 || i >= 8))
            return format("Resource (%s) limit defined %s has been reached", i == 0 ? "slot" : builtIn,
                          limitScope(base));
        return "";
    }
}

/* The computed families of reason codes: index = code - offset under the
 * base; hostOther sends a host reason of the range to the table text. */
enum FamilyKind { FAM_RESOURCE, FAM_JOBLIMIT, FAM_CUSTOM };
struct Family {
    int lo, hi;
    FamilyKind kind;
    int offset, base;
    bool hostOther;
};
const Family kFamilies[] = {
    {2001, 2300, FAM_RESOURCE, 2001, 2001, false},    {2301, 2600, FAM_RESOURCE, 2301, 2301, false},
    {2601, 2900, FAM_RESOURCE, 2601, 2601, false},    {3201, 3500, FAM_RESOURCE, 3201, 3201, false},
    {3501, 3800, FAM_RESOURCE, 3501, 3501, false},    {3801, 4100, FAM_RESOURCE, 3801, 3801, false},
    {4101, 4400, FAM_RESOURCE, 4101, 4101, false},    {4401, 4700, FAM_RESOURCE, 4401, 4401, false},
    {4701, 4706, FAM_JOBLIMIT, 0, 0, false},          {4707, 4707, FAM_JOBLIMIT, 0, 0, true},
    {4751, 4800, FAM_RESOURCE, 4706, 4751, false},    {4801, 4899, FAM_JOBLIMIT, 0, 0, true},
    {6000, 6299, FAM_RESOURCE, 6000, 6000, true},     {6400, 6699, FAM_RESOURCE, 6400, 6400, true},
    {7700, 7999, FAM_RESOURCE, 7700, 7700, false},    {20001, 25000, FAM_CUSTOM, 0, 0, false},
    {10001, 11000, FAM_RESOURCE, 9701, 2001, false},  {12001, 13000, FAM_RESOURCE, 11701, 2601, false},
    {13001, 14000, FAM_RESOURCE, 12701, 3201, false}, {14001, 15000, FAM_RESOURCE, 13701, 3501, false},
    {15001, 16000, FAM_RESOURCE, 14701, 3801, false}, {16001, 17000, FAM_RESOURCE, 15701, 4101, false},
    {17001, 18000, FAM_RESOURCE, 16701, 4401, false}, {18001, 19000, FAM_RESOURCE, 17701, 6000, false},
    {19001, 20000, FAM_RESOURCE, 18701, 6400, false}, {8001, 9000, FAM_RESOURCE, 7701, 7700, false},
    {7101, 7400, FAM_RESOURCE, 7101, 7101, false},    {9001, 10000, FAM_RESOURCE, 8701, 7101, false},
};

/* The old form's text of a code, as a job reason or a host reason. */
std::string oldFormText(int code, bool hostReason, const struct loadIndexLog *ld) {
    for (const Family &f : kFamilies) {
        if (code < f.lo || code > f.hi) continue;
        if (hostReason && f.hostOther) break;
        switch (f.kind) {
        case FAM_RESOURCE: return resourceText(code - f.offset, f.base, ld);
        case FAM_JOBLIMIT: return jobLimitText(code);
        case FAM_CUSTOM: {
            const char *t = customText(code, nullptr, nullptr);
            return t != nullptr ? std::string(t) : format("Customized pending reason number %d", code);
        }
        }
    }
    return otherText(code);
}

/* A computed family without wording for the index leaves the text empty:
 * the line then names the code by the table's text, else as unknown. */
std::string nonEmpty(std::string text, int code) {
    if (!text.empty()) return text;
    const char *t = tableText(code);
    return t != nullptr ? std::string(t) : format("Unknown pending reason code <%d>", code);
}

bool traced() {
    return (logclass & (LC_SCHED | LC_EXEC | LC_TRACE)) != 0;
}

/* The old form of a list of reason words. */
std::string renderOldForm(int numReasons, const int *reasons, struct jobInfoHead *head,
                          const struct loadIndexLog *ld, int clusterIdx) {
    std::vector<int> words(reasons, reasons + numReasons);
    char **names = nullptr;
    int numNames = 0;
    if (head != nullptr) {
        if (clusterIdx < 0) {
            names = head->hostNames;
            numNames = head->numHosts;
        } else if (clusterIdx < head->numClusters && head->numRemoteHosts != nullptr &&
                   head->remoteHosts != nullptr && head->numRemoteHosts[clusterIdx] > 0) {
            names = head->remoteHosts[clusterIdx];
            numNames = head->numRemoteHosts[clusterIdx];
        }
    }
    bool haveNames = names != nullptr && numNames > 0;
    if (traced()) tq_syslog(LOG_DEBUG, "%s: numReasons=%d", "tvq_pendreason", numReasons);
    std::string out;
    for (int i = 0; i < numReasons; i++) {
        unsigned word = (unsigned)words[i];
        int code = (int)(word & 0xffff);
        int host = (int)(word >> 16);
        if (code == 0 || code == 1014) continue;
        if (traced())
            tq_syslog(LOG_DEBUG2, "%s: hostId=%d, reason=%d reasonTb[%d]=%d", "tvq_pendreason", host, code, i,
                      words[i]);
        if (host == 0) {
            out += " " + nonEmpty(oldFormText(code, false, ld), code) + ";\n";
            continue;
        }
        std::string list;
        int count = 1, remote = 0;
        auto add = [&](int h) {
            if (haveNames && h <= numNames && names[h - 1] != nullptr) {
                if (!list.empty()) list += ", ";
                list += names[h - 1];
            } else {
                remote++;
            }
        };
        add(host);
        for (int j = i + 1; j < numReasons; j++) {
            unsigned other = (unsigned)words[j];
            if ((int)(other & 0xffff) != code) continue;
            if (traced()) {
                tq_syslog(LOG_DEBUG3, "%s: reasonJ=%d reasonTb[j]=%d", "tvq_pendreason", code, words[j]);
                tq_syslog(LOG_DEBUG3, "%s: j=%d, hostIdJ=%d", "tvq_pendreason", j, (int)(other >> 16));
            }
            words[j] = 0;
            if ((other >> 16) == 0) continue;
            add((int)(other >> 16));
            count++;
        }
        if (remote > 0) list += format(list.empty() ? "%d remoteHost" : ", %d remoteHost", remote);
        std::string text = oldFormText(code, true, ld);
        if (text.empty()) text = format("Unknown pending reason code <%d>", code);
        if (head != nullptr && haveNames)
            out += format(" %s: %s;\n", text.c_str(), list.c_str());
        else if (count == 1)
            out += format(" %s: 1 host;\n", text.c_str());
        else
            out += format(" %s: %d hosts;\n", text.c_str(), count);
    }
    return out;
}

/* ---- Load index names ---- */

struct LoadIndexNames {
    bool built = false;
    std::vector<std::string> names;
    std::vector<char *> pointers;
    struct loadIndexLog log = {0, nullptr};
};

/* Built once, from the cluster information (or the built-in names), with
 * copies of the record's extra names. */
struct loadIndexLog *buildLoadIndex(LoadIndexNames &ld, const struct jobInfoEnt *job, struct tqInfo *info) {
    if (ld.built) return &ld.log;
    ld.names.clear();
    if (info == nullptr) {
        ld.names.assign(kBuiltInIndex, kBuiltInIndex + kNumBuiltIn);
    } else {
        for (int i = 0; info->resTable != nullptr && i < info->nRes; i++)
            ld.names.emplace_back(info->resTable[i].name);
        for (int i = 0; job != nullptr && job->auxNames != nullptr && i < job->numAuxNames; i++)
            ld.names.emplace_back(job->auxNames[i] != nullptr ? job->auxNames[i] : "");
    }
    ld.pointers.clear();
    for (std::string &s : ld.names)
        ld.pointers.push_back(s.data());
    ld.log.nIdx = (int)ld.pointers.size();
    ld.log.name = ld.pointers.data();
    ld.built = true;
    return &ld.log;
}

/* ---- Detailed form ---- */

struct HostReason {
    int count;
    std::string text;
};

/* Working state of one family of entry points. */
struct ReasonWork {
    std::string text;
    std::string objects;
    std::string result;
    std::vector<char> merged;
    bool wantHosts = false;
    bool candTab = false, nonCandTab = false, titleOnly = false, noNonCand = false;
    std::vector<HostReason> cand, nonCand;
    std::set<std::string> candKeys, nonCandKeys;
    LoadIndexNames loadIndex;
};

ReasonWork exWork, hubWork;

const char *entryString(const struct pendingReasonInfo *info, int id) {
    return id >= 0 ? getStrFromStringTable(info->strTableId, id) : nullptr;
}

void getReasonMsg(ReasonWork &w, int code, const char *resource) {
    bool named = resource != nullptr && strcmp(resource, "-job-") != 0;
    const char *t = nullptr;
    if (ready(&rsrcMsgTab) && resource != nullptr && code >= 2601 && code <= 2900) {
        t = lookup(&rsrcMsgTab, resource);
        if (t == nullptr) w.objects = format("Resource: %s", resource);
    }
    if (t == nullptr && ready(&reasonMsgTab) &&
        (t = lookup(&reasonMsgTab, std::to_string(code).c_str())) != nullptr) {
        if (named) w.objects = format("Resource: %s", resource);
    }
    std::string text;
    if (t != nullptr) {
        text = t;
    } else {
        const char *custom = customText(code, resource, &w.objects);
        if (custom != nullptr)
            text = custom;
        else if (code >= 20001 && code <= 25000)
            text = format("Customized pending reason number %d", code);
        else if ((custom = tableText(code)) != nullptr)
            text = custom;
        else
            text = format("Unknown pending reason code <%d>", code);
        if (named) w.objects = format("Resource: %s", resource);
    }
    w.text += text;
}

void getObjectsInfo(ReasonWork &w, const struct pendingReasonInfo *info, int i) {
    const struct reasonRefEntry &e = info->refEntries[i];
    auto add = [&](const char *s) {
        if (!w.objects.empty()) w.objects += ", ";
        w.objects += s;
    };
    if (info->selector == -2 && e.hostStrId >= 0) {
        const char *h = entryString(info, e.hostStrId);
        if (h != nullptr) add(format("Host: %s", h).c_str());
    }
    for (int k = 0; e.refs != nullptr && k < e.numRefs; k++) {
        const char *s = e.refs[k] >= 0 ? entryString(info, e.refs[k]) : nullptr;
        if (s != nullptr) add(s);
    }
    if (!w.objects.empty()) w.text += format(" (%s)", w.objects.c_str());
}

bool sameReason(const struct reasonRefEntry &a, const struct reasonRefEntry &b) {
    if (a.reasonId != b.reasonId || a.rsrcStrId != b.rsrcStrId || a.numRefs != b.numRefs) return false;
    for (int k = 0; k < a.numRefs; k++)
        if (a.refs == nullptr || b.refs == nullptr || a.refs[k] != b.refs[k]) return false;
    return true;
}

/* Groups the later entries of the same reason with entry i and writes the
 * host part; at levels 2 and 3 files the line into its section. */
void getHostListInfo(ReasonWork &w, int level, const struct pendingReasonInfo *info, int i) {
    const struct reasonRefEntry &e = info->refEntries[i];
    std::string hosts;
    auto add = [&](int id) {
        const char *h = w.wantHosts && id >= 0 ? entryString(info, id) : nullptr;
        if (h == nullptr) return;
        if (!hosts.empty()) hosts += ", ";
        hosts += h;
    };
    add(e.hostStrId);
    int count = 1;
    for (int j = i + 1; j < info->numRefEntries; j++) {
        if (w.merged[j] || !sameReason(e, info->refEntries[j])) continue;
        w.merged[j] = 1;
        count++;
        add(info->refEntries[j].hostStrId);
    }
    if (w.wantHosts)
        w.text += format(": %s;", hosts.c_str());
    else if (count == 1)
        w.text += ": 1 host;";
    else
        w.text += format(": %d hosts;", count);
    if (level < 2) return;
    bool candidate = i < info->numCandidates;
    if ((candidate && w.candTab) || (!candidate && w.nonCandTab)) {
        std::set<std::string> &keys = candidate ? w.candKeys : w.nonCandKeys;
        if (keys.insert(w.text + std::to_string(e.reasonId)).second)
            (candidate ? w.cand : w.nonCand).push_back({count, w.text});
        else
            tq_syslog(LOG_WARNING, "%s: Reason message already exists. Ignored.", "getHostListInfo");
        w.text.clear();
    }
}

void putLines(std::string &out, std::vector<HostReason> &lines) {
    std::stable_sort(lines.begin(), lines.end(), [](const HostReason &a, const HostReason &b) {
        struct sortReasonMsg x = {a.count, nullptr}, y = {b.count, nullptr};
        return compareHostReason(&x, &y) < 0;
    });
    for (const HostReason &r : lines)
        out += "  " + r.text + "\n";
}

void puthostReasonsIntoMsg(ReasonWork &w, const struct pendingReasonInfo *info) {
    int n = info->numRefEntries, c = info->numCandidates;
    const char *word = n == 1 ? "host" : "hosts";
    std::string out;
    if (w.candTab) {
        out += format(" Candidate host pending reasons (%d of %d %s):\n", c, n, word);
        putLines(out, w.cand);
        if (w.noNonCand) out += format("\n Non-candidate host pending reasons (%d of %d %s).\n", 0, n, word);
    }
    if (w.nonCandTab) {
        if (w.candTab) {
            out += "\n";
            out += format(" Non-candidate host pending reasons (%d of %d %s):\n", n - c, n, word);
        } else {
            out += format(c != 0 ? " Candidate host pending reasons (%d of %d %s):\n"
                                 : " Candidate host pending reasons (%d of %d %s).\n",
                          c, n, word);
            out += format("\n Non-candidate host pending reasons (%d of %d %s):\n", n - c, n, word);
        }
        putLines(out, w.nonCand);
    }
    w.text = out;
}

/* Clears the buffers and settles which sections the level shows. */
void allocMemForReasonMsg(ReasonWork &w, int level, const struct jobInfoHead *head,
                          const struct pendingReasonInfo *info) {
    int n = info->numRefEntries, c = info->numCandidates;
    w.text.clear();
    w.objects.clear();
    w.merged.assign((size_t)n, 0);
    w.cand.clear();
    w.nonCand.clear();
    w.candKeys.clear();
    w.nonCandKeys.clear();
    w.wantHosts = info->selector != -2 && head != nullptr && head->numHosts >= 1;
    w.candTab = w.nonCandTab = w.titleOnly = w.noNonCand = false;
    if (level < 2 || info->selector == -2 || c < 0) return;
    if (info->selector == -1) {
        if (level == 2) w.titleOnly = true;
    } else {
        w.candTab = true;
    }
    if (level == 3) {
        if (c >= n)
            w.noNonCand = true;
        else
            w.nonCandTab = true;
    }
}

const char *renderDetailed(ReasonWork &w, int level, const struct jobInfoEnt *job, struct jobInfoHead *head) {
    struct pendingReasonInfo *info = job->pendReasonInfo;
    if (info->reasonMsg != nullptr) return info->reasonMsg;
    allocMemForReasonMsg(w, level, head, info);
    int n = info->numRefEntries;
    if (w.titleOnly) {
        w.result = format(" Candidate host pending reasons (0 of %d %s).\n", n, n == 1 ? "host" : "hosts");
        return w.result.c_str();
    }
    bool sections = w.candTab || w.nonCandTab;
    for (int i = 0; i < n; i++) {
        if (w.merged[i]) continue;
        const struct reasonRefEntry &e = info->refEntries[i];
        reasonSource.entry = i;
        w.text += " ";
        getReasonMsg(w, e.reasonId, entryString(info, e.rsrcStrId));
        getObjectsInfo(w, info, i);
        bool hostPart = !(info->selector == -2 || (level == 1 && info->selector == -1));
        if (hostPart) getHostListInfo(w, level, info, i);
        if (level == 1 || !sections) w.text += hostPart ? "\n" : ";\n";
        w.objects.clear();
    }
    if (sections) puthostReasonsIntoMsg(w, info);
    w.result.swap(w.text);
    int len = (int)w.result.size();
    if (curSizeForReasonMsg + len < kReasonCacheCap) {
        info->reasonMsg = strdup(w.result.c_str());
        if (info->reasonMsg == nullptr)
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "tvq_pendreason_ex", "strdup");
        else
            curSizeForReasonMsg += len;
    }
    return info->reasonMsg != nullptr ? info->reasonMsg : w.result.c_str();
}

bool hasDetailed(const struct jobInfoEnt *job) {
    const struct pendingReasonInfo *p = job->pendReasonInfo;
    return p != nullptr && p->numRefEntries > 0 && p->refEntries != nullptr && p->refEntries[0].reasonId != 0;
}

const char *pendReasonWith(ReasonWork &w, const char *fn, int level, const struct jobInfoEnt *job,
                           struct jobInfoHead *head, int clusterIdx, bool askInfo, struct tqInfo *info) {
    if (level < 0 || level > 3 || job == nullptr) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", fn);
        return "";
    }
    try {
        if (head != nullptr && level >= 1 && hasDetailed(job)) {
            reasonSource.info = job->pendReasonInfo;
            const char *text = renderDetailed(w, level, job, head);
            reasonSource = ReasonSource();
            return text;
        }
        if (level >= 1)
            tq_syslog(
                LOG_DEBUG,
                "%s: This function dose not support analyzing the pending reason info from old HUB(Job Id: "
                "%lld). The old api will be used instead.",
                fn, (long long)job->jobId);
        if (!w.loadIndex.built) {
            if (askInfo) {
                info = tvqReasonClusterInfo_ != nullptr ? tvqReasonClusterInfo_() : nullptr;
                if (info != nullptr) addBatchBuiltInResource(info);
            }
            buildLoadIndex(w.loadIndex, job, info);
        }
        if (job->numPendReasons <= 0 || job->pendReasonCodes == nullptr) {
            tvqerrno = TVQE_BAD_ARG;
            return "";
        }
        w.result =
            renderOldForm(job->numPendReasons, job->pendReasonCodes, head, &w.loadIndex.log, clusterIdx);
        return w.result.c_str();
    } catch (const std::bad_alloc &) {
        reasonSource = ReasonSource();
        tvqerrno = TVQE_NO_MEM;
        return "";
    }
}

/* ---- Reasons one by one ---- */

ReasonWork oneWork;

/* The parts of entry i: its message, its objects and its host. */
struct OneReason {
    std::string message, objects, host;
    bool hasHost = false;
};

void oneReason(const struct pendingReasonInfo *info, int i, OneReason *out) {
    const struct reasonRefEntry &e = info->refEntries[i];
    ReasonWork &w = oneWork;
    w.text.clear();
    w.objects.clear();
    reasonSource.info = info;
    reasonSource.entry = i;
    getReasonMsg(w, e.reasonId, entryString(info, e.rsrcStrId));
    out->message = w.text;
    getObjectsInfo(w, info, i);
    out->objects = w.objects;
    const char *h = entryString(info, e.hostStrId);
    out->hasHost = h != nullptr;
    out->host = h != nullptr ? h : "";
    reasonSource = ReasonSource();
}

/* A job-level reason named by its code alone. */
std::string jobLevelText(int code) {
    const char *t = customText(code, nullptr, nullptr);
    if (t != nullptr) return t;
    if (code >= 20001 && code <= 25000) return format("Customized pending reason number %d", code);
    return otherText(code);
}

char *dupOrNull(const char *s) {
    return s != nullptr ? strdup(s) : nullptr;
}

void releaseReason(struct pendReasonMsg *r) {
    free(r->message);
    free(r->objects);
    free(r->host);
    memset(r, 0, sizeof *r);
}

/* Fills a record with heap copies; false when out of memory. */
bool setReason(struct pendReasonMsg *r, int code, const std::string &message, const char *objects,
               const char *host) {
    r->reasonCode = code;
    r->message = strdup(message.c_str());
    r->objects = dupOrNull(objects);
    r->host = dupOrNull(host);
    return r->message != nullptr && (objects == nullptr || r->objects != nullptr) &&
           (host == nullptr || r->host != nullptr);
}

} // namespace

struct pendReasonMsg *tvq_getOneReason(struct jobInfoHead *head, struct pendingReasonInfo *info, int i) {
    static OneReason parts;
    static struct pendReasonMsg one;
    (void)head;
    if (info == nullptr || info->refEntries == nullptr || i < 0 || i >= info->numRefEntries) {
        tq_syslog(LOG_ERR, "%s: A valid input parameter is expected.", "tvq_getOneReason");
        return nullptr;
    }
    try {
        oneReason(info, i, &parts);
    } catch (const std::bad_alloc &) {
        reasonSource = ReasonSource();
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_ERR, "%s: %s() failed.", "tvq_pendreason_ex", "getReasonMsg");
        return nullptr;
    }
    one.reasonCode = info->refEntries[i].reasonId;
    one.message = parts.message.data();
    one.objects = parts.objects.data();
    one.host = parts.hasHost ? parts.host.data() : nullptr;
    return &one;
}

int copyReasonMessage(struct pendReasonMsg *to, const struct pendReasonMsg *from) {
    if (to == nullptr || from == nullptr) return -1;
    if (!setReason(to, from->reasonCode, from->message != nullptr ? from->message : "", from->objects,
                   from->host)) {
        releaseReason(to);
        tvqerrno = TVQE_NO_MEM;
        return -1;
    }
    return 0;
}

struct allLevelReasons *tvq_getAllLevelReason(const struct jobInfoEnt *job, struct jobInfoHead *head) {
    static struct allLevelReasons all;
    /* Never destroyed: the texts of the last call stay reachable until the
     * process ends. */
    static auto &oldStore = *new std::vector<struct pendReasonMsg>;
    static auto &candStore = *new std::vector<struct pendReasonMsg>;
    static auto &nonCandStore = *new std::vector<struct pendReasonMsg>;
    if (job == nullptr) {
        tq_syslog(LOG_ERR, "%s: The input parameters are invalid.", "tvq_getAllLevelReason");
        return nullptr;
    }
    for (auto *store : {&oldStore, &candStore, &nonCandStore})
        for (struct pendReasonMsg &r : *store)
            releaseReason(&r);
    releaseReason(&all.mainReason);
    memset(&all, 0, sizeof all);
    bool ok = true;
    try {
        int n = job->pendReasonCodes != nullptr && job->numPendReasons > 0 ? job->numPendReasons : 0;
        if ((int)oldStore.size() < n) oldStore.resize((size_t)n);
        if (n > 0 && !exWork.loadIndex.built) {
            struct tqInfo *info = tvqReasonClusterInfo_ != nullptr ? tvqReasonClusterInfo_() : nullptr;
            if (info != nullptr) addBatchBuiltInResource(info);
            buildLoadIndex(exWork.loadIndex, job, info);
        }
        for (int i = 0; ok && i < n; i++) {
            unsigned w = (unsigned)job->pendReasonCodes[i];
            int code = (int)(w & 0xffff), host = (int)(w >> 16);
            const char *name =
                head != nullptr && host > 0 && host <= head->numHosts && head->hostNames != nullptr
                    ? head->hostNames[host - 1]
                    : nullptr;
            ok =
                setReason(&oldStore[(size_t)i], code,
                          nonEmpty(oldFormText(code, host != 0, &exWork.loadIndex.log), code), nullptr, name);
        }
        all.numOldReasons = n;
        all.oldReasons = oldStore.data();
        if (ok && head != nullptr && hasDetailed(job)) {
            struct pendingReasonInfo *info = job->pendReasonInfo;
            int total = info->numRefEntries;
            int c = std::clamp(info->numCandidates, 0, total);
            auto take = [&](int i, struct pendReasonMsg *to) {
                struct pendReasonMsg *one = tvq_getOneReason(head, info, i);
                return one != nullptr && copyReasonMessage(to, one) == 0;
            };
            if (info->selector == -2 || (info->selector >= 0 && info->selector < total)) {
                ok = take(info->selector == -2 ? 0 : info->selector, &all.mainReason);
            } else if (info->selector == -1) {
                ok = setReason(&all.mainReason, 62, jobLevelText(62), nullptr, nullptr);
            } else if (info->selector < -2) {
                int code = -info->selector - 10;
                ok = setReason(&all.mainReason, code, jobLevelText(code), nullptr, nullptr);
            }
            if ((int)candStore.size() < c) candStore.resize((size_t)c);
            if ((int)nonCandStore.size() < total - c) nonCandStore.resize((size_t)(total - c));
            for (int i = 0; ok && i < c; i++)
                ok = take(i, &candStore[(size_t)i]);
            for (int i = c; ok && i < total; i++)
                ok = take(i, &nonCandStore[(size_t)(i - c)]);
            all.numCandidates = c;
            all.candidates = candStore.data();
            all.numNonCandidates = total - c;
            all.nonCandidates = nonCandStore.data();
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        tvqerrno = TVQE_NO_MEM;
        tq_syslog(LOG_ERR, "%s: %s() failed.", "tvq_getAllLevelReason", "copyReasonMessage");
        return nullptr;
    }
    return &all;
}

const char *tvq_pendreason_ex(int level, const struct jobInfoEnt *job, struct jobInfoHead *head,
                              int clusterIdx) {
    return pendReasonWith(exWork, "tvq_pendreason_ex", level, job, head, clusterIdx, true, nullptr);
}

const char *tvq_pendreason_ex_hub(int level, const struct jobInfoEnt *job, struct jobInfoHead *head,
                                  int clusterIdx, struct tqInfo *info) {
    return pendReasonWith(hubWork, "tvq_pendreason_ex_hub", level, job, head, clusterIdx, false, info);
}

const char *tvq_pendreason(int numReasons, const int *reasons, struct jobInfoHead *head,
                           struct loadIndexLog *ld, int clusterIdx) {
    static std::string retMsg;
    if (numReasons <= 0 || reasons == nullptr) {
        tvqerrno = TVQE_BAD_ARG;
        return "";
    }
    try {
        retMsg = renderOldForm(numReasons, reasons, head, ld, clusterIdx);
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        return "";
    }
    return retMsg.c_str();
}

const char *getCustomReasonMsg(int code, const char *resource, char **objects) {
    std::string obj;
    const char *t = customText(code, resource, &obj);
    if (objects != nullptr && *objects != nullptr) (*objects)[0] = '\0';
    if (objects != nullptr && resource != nullptr) {
        if (*objects == nullptr && (*objects = static_cast<char *>(calloc(kObjectBufSize, 1))) == nullptr) {
            tvqerrno = TVQE_NO_MEM;
            tq_syslog(LOG_ERR, "%s: %s() failed.", "getCustomReasonMsg", "calloc");
            return nullptr;
        }
        snprintf(*objects, kObjectBufSize, "%s", obj.c_str());
    }
    return t;
}

void getMsgByRes(int index, int base, char *out, size_t size, struct loadIndexLog *ld) {
    if (out == nullptr || size == 0) return;
    try {
        snprintf(out, size, "%s", resourceText(index, base, ld).c_str());
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        out[0] = '\0';
    }
}

void userIndexReasons(char *out, size_t size, int index, int base, struct loadIndexLog *ld) {
    if (out == nullptr || size == 0) return;
    try {
        snprintf(out, size, "%s", userIndexText(index, base, ld).c_str());
    } catch (const std::bad_alloc &) {
        tvqerrno = TVQE_NO_MEM;
        out[0] = '\0';
    }
}

int compareHostReason(const void *a, const void *b) {
    const struct sortReasonMsg *x = static_cast<const struct sortReasonMsg *>(a);
    const struct sortReasonMsg *y = static_cast<const struct sortReasonMsg *>(b);
    /* Most hosts first. */
    if (x->numHosts > y->numHosts) return -1;
    if (x->numHosts < y->numHosts) return 1;
    return 0;
}

void freeSortReasonMsg(struct sortReasonMsg *msgs, int count) {
    for (int i = 0; msgs != nullptr && i < count; i++) {
        free(msgs[i].reasonMsg);
        msgs[i].reasonMsg = nullptr;
        msgs[i].numHosts = 0;
    }
}

void getMsgForJobLimit(int code, char *out, size_t size) {
    if (out == nullptr || size == 0) return;
    snprintf(out, size, "%s", jobLimitText(code).c_str());
}

std::string externalIndexText_(int i, const struct loadIndexLog *ld) {
    return userIndexText(i, 2001, ld);
}
