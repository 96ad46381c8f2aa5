/* Renderers of the job field table for process and host lists, the GPU
 * columns and the per-host resource usage (a text in the table, an array
 * of host objects in JSON output). */
#include <json-c/json.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.diag.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.require/tvq.gpureq.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/fields/jlist.fieldutil.h"
#include "cmd/jlist/jlist.h"

using jlfield::putEmpty;
using jlfield::putText;
using jlfield::shownHostName;

namespace {

// gpuRequirement() passes this key to get_pairFromSubmit_ext() and has the text it gets back
// parsed for the j_exclusive and gpu_mode columns.
const int EXT_GPU_REQ = 1042;
// Just this mode value prints as "exclusive_process" in getValue_gpuMode(); any other mode prints
// as "shared".
const int GPU_MODE_EXCLUSIVE_PROCESS = 3;

// Empty pieces are kept: "1,,2" gives "1", "" and "2", and empty input gives one empty string. The
// result thus has at least one element, and callers that do not want blanks must drop them
// themselves.
std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    size_t from = 0;
    for (;;) {
        size_t at = s.find(sep, from);
        // After a trailing separator, from equals s.size(). substr() allows that position and
        // returns an empty string, so the last empty piece is still added.
        out.push_back(s.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

// A non-null result guarantees a positive host count and a host array, so callers index hData
// without further checks. The job itself must not be null; the callers test that first.
const struct gpuJobData *gpuAllocation(const struct jobInfoEnt *j) {
    const struct gpuJobData *g = j->ext.gpuAlloc;
    return (g && g->num_hosts > 0 && g->hData) ? g : nullptr;
}

/* The job's GPU requirement, when it has an allocation and one. */
bool gpuRequirement(const struct jobInfoEnt *j, struct GpuReq *req) {
    const char *text = get_pairFromSubmit_ext(j->submit.submitExt, EXT_GPU_REQ);
    // A requirement without an allocation counts as none, so the columns that parse it stay empty
    // for such a job. On false the caller must not read req, which may still be uninitialised.
    if (!gpuAllocation(j) || !text) return false;
    // The callers pass an uninitialised local struct, so it has to be filled before the parser
    // runs over it.
    initGpuReq(req);
    return getGpuReqFromString(text, req) == 0;
}

} // namespace

int getValue_pids(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->runUsage.npids <= 0 || !j->runUsage.pidInfo) return putEmpty(b, n);
    std::string s;
    for (int i = 0; i < j->runUsage.npids; i++)
        s += std::to_string(j->runUsage.pidInfo[i].pid) + ",";
    // The guard ensured at least one process, so there is always a trailing comma to remove: PIDs
    // 12 and 15 build "12,15," and end as "12,15".
    s.pop_back();
    return putText(s, b, n);
}

// The record names a host once for each slot. Slots on hostA, hostA and hostB print as
// "hostA:hostA:hostB", or in the short form as "2*hostA:1*hostB".
int getValue_allocSlot(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->numAllocSlots <= 0 || !j->allocSlots) return putEmpty(b, n);
    std::vector<std::string> hosts;
    for (int i = 0; i < j->numAllocSlots; i++) {
        if (j->allocSlots[i]) hosts.push_back(shownHostName(j->allocSlots[i]));
    }
    if (hosts.empty()) return putEmpty(b, n);
    std::string s;
    // A single slot prints as the bare host name even in the short form, without a "1*" in front.
    if (jlfield::shortHostList() && hosts.size() >= 2) {
        // A vector keeps the hosts in order of first appearance, and repeats are merged even when
        // they are not adjacent. A map would sort them by name.
        std::vector<std::pair<std::string, int>> distinct;
        for (const std::string &h : hosts) {
            bool found = false;
            for (auto &d : distinct)
                if (d.first == h) found = ++d.second;
            if (!found) distinct.emplace_back(h, 1);
        }
        for (size_t i = 0; i < distinct.size(); i++)
            s += (i ? ":" : "") + std::to_string(distinct[i].second) + "*" + distinct[i].first;
    } else {
        for (size_t i = 0; i < hosts.size(); i++)
            s += (i ? ":" : "") + hosts[i];
    }
    return putText(s, b, n);
}

int getValue_askHosts(const struct jobInfoEnt *j, char *b, int n) {
    if (!j || j->submit.numAskedHosts <= 0 || !j->submit.askedHosts) return putEmpty(b, n);
    std::string s;
    for (int i = 0; i < j->submit.numAskedHosts; i++) {
        if (!j->submit.askedHosts[i]) continue;
        // Testing the text rather than the index avoids a leading blank when the first entries are
        // null and skipped.
        if (!s.empty()) s += ' ';
        s += shownHostName(j->submit.askedHosts[i]);
    }
    return putText(s, b, n);
}

int getValue_jExclusive(const struct jobInfoEnt *j, char *b, int n) {
    struct GpuReq req;
    if (!j || !gpuRequirement(j, &req)) return putEmpty(b, n);
    // Any value other than 1 prints as "no"; the cell is empty only when gpuRequirement() fails or
    // there is no job.
    return putText(req.jExclusive == 1 ? "yes" : "no", b, n);
}
int getValue_gpuMode(const struct jobInfoEnt *j, char *b, int n) {
    struct GpuReq req;
    if (!j || !gpuRequirement(j, &req)) return putEmpty(b, n);
    return putText(req.mode == GPU_MODE_EXCLUSIVE_PROCESS ? "exclusive_process" : "shared", b, n);
}
int getValue_gpuNum(const struct jobInfoEnt *j, char *b, int n) {
    const struct gpuJobData *g = j ? gpuAllocation(j) : nullptr;
    if (!g) return putEmpty(b, n);
    long long sum = 0;
    for (int i = 0; i < g->num_hosts; i++)
        sum += g->hData[i].ngpus;
    // A total of zero gives an empty cell, not "0".
    return sum == 0 ? putEmpty(b, n) : putText(std::to_string(sum), b, n);
}
// Each host gives its name, a colon and the GPU IDs of all its tasks, as in "hostA:0,1;hostB:2".
// An ID held by two tasks of a host is listed twice. The function-level try also covers the
// building of the string; the handler can still use b and n because parameters stay in scope
// there.
int getValue_gpuAlloc(const struct jobInfoEnt *j, char *b, int n) try {
    const struct gpuJobData *g = j ? gpuAllocation(j) : nullptr;
    if (!g) return putEmpty(b, n);
    std::string s;
    for (int i = 0; i < g->num_hosts; i++) {
        const struct gpuJobHostData &h = g->hData[i];
        if (i) s += ';';
        s += shownHostName(h.hostname) + ":";
        // Reset for each host but kept across its tasks, so a comma also separates the IDs of two
        // different tasks.
        bool firstId = true;
        for (int t = 0; h.tdata && t < h.num_task; t++) {
            const struct gpuTaskData &task = h.tdata[t];
            for (int k = 0; task.gdata && k < task.ngpus; k++) {
                if (!task.gdata[k]) continue;
                s += (firstId ? "" : ",") + std::to_string(task.gdata[k]->id);
                firstId = false;
            }
        }
    }
    return putText(s, b, n);
} catch (const std::bad_alloc &) {
    /* the cell is left empty; the rest of the row can still be shown */
    tq_syslog(LOG_ERR, "%s: %s() failed, %s.", "getValue_gpuAlloc()", "calloc", "gpuAlloc");
    return putEmpty(b, n);
}

/* ---- Per-host resource usage ---- */

namespace {

// The status is a bit mask, so one matching bit out of the three is enough.
bool liveStatus(int s) {
    return (s & (JOB_STAT_RUN | JOB_STAT_SSUSP | JOB_STAT_USUSP)) != 0;
}

/* The usage unit: as for the size columns, but the short form is a plain
 * number without the "bytes" suffix. */
struct UsageUnit {
    int unit;
    const char *suffix;
};
UsageUnit usageUnit() {
    // The renderer's own address tells columnUnit() which column is meant, so it must stay the
    // function that the field table lists for hrusage.
    int U = jlfield::columnUnit(getValue_hrusage);
    if (U == FLEX_UNIT_SHORT) return {0, ""};
    return {U, "bytes"};
}

// Three forms are tried in turn: the unit chosen for the column, then the configured unit with
// scaling, then KB or MB. The stored amount counts in unifiedUnit when a unit is configured, and
// in KB otherwise.
std::string usageAmount(int64_t amount, const UsageUnit &u, bool json) {
    if (u.unit >= UNIT_KB && u.unit <= UNIT_ZB) {
        int from = jlfield::unitSet() ? (int)unifiedUnit : (int)UNIT_KB;
        return tvqFormat(json ? " %g %c" : "%g %c", (double)convertLongInt2FloatByUnit(amount, from, u.unit),
                         jlfield::unitLetter(u.unit));
    }
    if (jlfield::unitSet()) {
        float f = 0;
        int reached = unifiedUnit;
        adjScaledLongInt2Float(amount, unifiedUnit, &f, &reached);
        return tvqFormat("%g%c %s", (double)f, jlfield::unitLetter(reached), u.suffix);
    }
    // Integer division drops the remainder. With the "bytes" suffix 1024 prints as "1024 Kbytes",
    // 1025 as "1 Mbytes" and 2048 as "2 Mbytes".
    if (amount >= 1025) return tvqFormat("%lld M%s", (long long)(amount / 1024), u.suffix);
    return tvqFormat("%lld K%s", (long long)amount, u.suffix);
}

/* Values of the entry's items named key, in order. */
std::vector<std::string> itemValues(const struct hRusage &h, const char *key) {
    std::vector<std::string> out;
    for (int i = 0; h.pkvps.param && i < h.pkvps.num_params; i++) {
        const struct param_entry &p = h.pkvps.param[i];
        // Null and empty values are dropped, so a non-empty result means that its first element
        // holds text.
        if (p.key && strcmp(p.key, key) == 0 && p.value && *p.value) out.push_back(p.value);
    }
    return out;
}

// Callers pass the name as the usage record holds it, not the shown form, because it is compared
// with the record's own execution hosts.
int slotCount(const struct jobInfoEnt *j, const char *host) {
    return countHostnameTimes_Forextern(host, j->exHosts, j->numExHosts, isServGridBroker ? 1 : 0);
}

std::string hrusageText(const struct jobInfoEnt *j) {
    std::string s;
    // Jobs that are neither running nor suspended give an empty text.
    if (!liveStatus(j->status) || !j->hostRusage) return s;
    UsageUnit u = usageUnit();
    for (int i = 0; i < j->numHostRusage; i++) {
        const struct hRusage &h = j->hostRusage[i];
        std::string host = shownHostName(h.hostName);
        s += tvqFormat("HOST_NAME(%s) SLOT_NUM(%d) RU_UTIME(%lld) RU_STIME(%lld)", host.c_str(),
                       slotCount(j, h.hostName), (long long)h.utime, (long long)h.stime);
        s += " MEM_USAGE(" + usageAmount(h.mem, u, false) + ")";
        s += " SWAP_USAGE(" + usageAmount(h.swap, u, false) + ")";
        // Every PIDs item gets its own PIDS(...) group here, while the JSON form takes the first
        // item only.
        for (const std::string &p : itemValues(h, "PIDs"))
            s += " PIDS(" + p + ")";
        s += ";";
    }
    return s;
}

void addString(json_object *obj, const char *key, const std::string &value) {
    // json-c copies the string, so temporaries may be passed, and obj becomes the owner of the new
    // value.
    json_object_object_add(obj, key, json_object_new_string(value.c_str()));
}

// Takes over the reference to usage. With null an empty object is stored, so GPU_USAGE is present
// in each GPU object.
json_object *gpuObject(const std::string &id, json_object *usage) {
    json_object *g = json_object_new_object();
    addString(g, "GPU_ID", id);
    json_object_object_add(g, "GPU_USAGE", usage ? usage : json_object_new_object());
    return g;
}

std::string trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return "";
    size_t z = s.find_last_not_of(' ');
    return s.substr(a, z - a + 1);
}

/* One statistic "name: value" into the usage object. */
void addStatistic(json_object *usage, const std::string &stat) {
    // The order matters: the loop below treats index 0 as a time and index 3 and up as
    // percentages. A new row put in between would shift those cases. A statistic whose name is not
    // listed is dropped.
    static const struct {
        const char *name;
        const char *key;
    } names[] = {{"Total Execution Time", "Total_Execution_Time"},
                 {"Energy Consumed", "Energy_Consumed"},
                 {"Max GPU Memory Used", "Max_GPU_Memory_Used"},
                 {"SM Utilization", "SM_Utilization"},
                 {"Memory Utilization", "Memory_Utilization"}};
    size_t colon = stat.find(':');
    if (colon == std::string::npos) return;
    std::string name = trimmed(stat.substr(0, colon));
    std::string value = stat.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    for (size_t k = 0; k < sizeof names / sizeof names[0]; k++) {
        if (name != names[k].name) continue;
        if (k == 0) {
            /* seconds followed by a blank */
            std::string secs = value.substr(0, value.find(' '));
            // The value "12.5 seconds" becomes "12.5 s", or the clock form of 12.5 when that is
            // switched on.
            value =
                jlfield::clockForm() ? convertTimeFormat_float(strtod(secs.c_str(), nullptr)) : secs + " s";
        } else if (k >= 3) {
            std::string out;
            // Each part gets its own percent sign: "45, 50" becomes "45%,50%".
            for (const std::string &part : split(value, ','))
                out += (out.empty() ? "" : ",") + trimmed(part) + "%";
            value = out;
        }
        addString(usage, names[k].key, value);
        return;
    }
}

/* The GPU objects of a finished host from its usage text. */
json_object *gpusFromUsage(const std::string &text) {
    json_object *arr = json_object_new_array();
    size_t dash = text.find('-');
    // A dash anywhere selects the plain form: the text before the first dash is a list of IDs, so
    // "0,1-" gives GPUs 0 and 1 with empty usage.
    if (dash != std::string::npos) {
        for (const std::string &id : split(text.substr(0, dash), ','))
            if (!trimmed(id).empty()) json_object_array_add(arr, gpuObject(trimmed(id), nullptr));
        return arr;
    }
    // Entries look like "label: id#statistic!statistic". From "x: 0#Energy Consumed: 20!SM
    // Utilization: 45" come GPU_ID "0", Energy_Consumed "20" and SM_Utilization "45%". An entry
    // without ": " is skipped, as is the empty piece after a final semicolon.
    for (const std::string &entry : split(text, ';')) {
        size_t colon = entry.find(": ");
        if (colon == std::string::npos) continue;
        std::string rest = entry.substr(colon + 2);
        size_t hash = rest.find('#');
        json_object *usage = json_object_new_object();
        if (hash != std::string::npos) {
            for (const std::string &stat : split(rest.substr(hash + 1), '!'))
                addStatistic(usage, stat);
        }
        // Without a '#', hash is npos and the whole rest is taken as the ID.
        json_object_array_add(arr, gpuObject(trimmed(rest.substr(0, hash)), usage));
    }
    return arr;
}

/* The hosts and GPU IDs of the job's allocation message: "host:gpus=1,2;..." */
std::vector<std::pair<std::string, std::vector<std::string>>> allocationText(const struct jobInfoEnt *j) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    const char *desc = nullptr;
    // The first message with index 0 that contains ":gpus=" wins; setting desc ends the loop.
    for (int i = 0; j->externalMsg && i < j->numExternalMsg && !desc; i++) {
        const struct jobExternalMsg *m = j->externalMsg[i];
        if (m && m->msgIdx == 0 && m->desc && strstr(m->desc, ":gpus=")) desc = m->desc;
    }
    if (!desc) return out;
    std::string text = desc;
    size_t eff = text.find("EFFECTIVE GPU REQ");
    // Cuts the copy, not the record's message, so that nothing from the marker on is read as a
    // host entry.
    if (eff != std::string::npos) text.resize(eff);
    for (const std::string &entry : split(text, ';')) {
        size_t at = entry.find(":gpus=");
        if (at == std::string::npos) continue;
        std::vector<std::string> ids;
        // The 6 is the length of ":gpus=". A host whose list is empty is still kept, with no IDs.
        for (const std::string &id : split(entry.substr(at + 6), ','))
            if (!trimmed(id).empty()) ids.push_back(trimmed(id));
        out.emplace_back(trimmed(entry.substr(0, at)), ids);
    }
    return out;
}

json_object *hostObject(const std::string &host, json_object *gpus) {
    json_object *o = json_object_new_object();
    addString(o, "HOST_NAME", host);
    // With null the "GPU" key is left out, so that hrusageJson() can add it after "RESOURCE";
    // json-c keeps keys in the order of insertion.
    if (gpus) json_object_object_add(o, "GPU", gpus);
    return o;
}

/* The GPU objects of one host of the allocation text, from its GPU IDs. */
json_object *putHostGPUInfo2Json(const std::vector<std::string> &ids) {
    json_object *arr = json_object_new_array();
    for (const std::string &id : ids)
        json_object_array_add(arr, gpuObject(id, nullptr));
    return arr;
}

// Merges two sources: the usage records set the order and the resource figures, and the allocation
// message supplies GPU IDs and any hosts that have no usage record.
json_object *hrusageJson(const struct jobInfoEnt *j) {
    json_object *arr = json_object_new_array();
    auto alloc = allocationText(j);
    bool finished = (j->status & (JOB_STAT_DONE | JOB_STAT_EXIT)) != 0;
    UsageUnit u = usageUnit();
    for (int i = 0; j->hostRusage && i < j->numHostRusage; i++) {
        const struct hRusage &h = j->hostRusage[i];
        std::string host = shownHostName(h.hostName);
        json_object *gpus = nullptr;
        std::vector<std::string> usage =
            finished ? itemValues(h, HOST_GPU_USAGE) : std::vector<std::string>();
        if (!usage.empty()) gpus = gpusFromUsage(usage[0]);
        for (size_t a = 0; a < alloc.size(); a++) {
            // The message may carry the host name either as shown or as stored in the record, so
            // both are compared.
            if (alloc[a].first != host && !(h.hostName && alloc[a].first == h.hostName)) continue;
            if (!gpus) gpus = putHostGPUInfo2Json(alloc[a].second);
            // The entry is removed even when the usage text already supplied the GPUs; otherwise
            // the last loop would list the host again. The break must follow, since erasing shifts
            // the indexes.
            alloc.erase(alloc.begin() + (long)a);
            break;
        }
        // A finished job lists only hosts with GPU information; a live one lists every host of its
        // usage records.
        if (finished && !gpus) continue;
        json_object *o = hostObject(host, nullptr);
        if (liveStatus(j->status)) {
            json_object *r = json_object_new_object();
            addString(r, "SLOT_NUM", std::to_string(slotCount(j, h.hostName)));
            addString(r, "RU_UTIME", std::to_string((long long)h.utime));
            addString(r, "RU_STIME", std::to_string((long long)h.stime));
            addString(r, "MEM_USAGE", usageAmount(h.mem, u, true));
            addString(r, "SWAP_USAGE", usageAmount(h.swap, u, true));
            std::vector<std::string> pids = itemValues(h, "PIDs");
            if (!pids.empty()) addString(r, "PIDS", pids[0]);
            json_object_object_add(o, "RESOURCE", r);
        }
        json_object_object_add(o, "GPU", gpus ? gpus : json_object_new_array());
        json_object_array_add(arr, o);
    }
    // What is left are hosts of the allocation message that no usage record matched.
    for (const auto &rest : alloc)
        json_object_array_add(arr, hostObject(rest.first, putHostGPUInfo2Json(rest.second)));
    return arr;
}

} // namespace

int getValue_hrusage(const struct jobInfoEnt *j, char *b, int n) {
    if (!j) return putEmpty(b, n);
    if (Jflag) {
        // json_hrusage holds a reference to the tree of an earlier call, which has to be dropped
        // before the pointer is overwritten. In JSON mode the result travels through this global
        // and the text cell stays empty.
        if (json_hrusage) json_object_put(json_hrusage);
        json_hrusage = hrusageJson(j);
        return putEmpty(b, n);
    }
    return putText(hrusageText(j), b, n);
}
