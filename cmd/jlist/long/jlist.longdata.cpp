/* Small tables of the long report, also used by the default table for its
 * data lines: CPU and memory binding of the tasks, the host file the user
 * gave, the data requirements and the stage requirement. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "batch/tvq.require/tvq.stagereq.h"
#include "cmd/jlist/long/jlist.longrep.h"
#include "cmd/jlist/long/jlist.longutil.h"

using namespace jllong;

namespace {

// Optional strings of the job record go through here before they reach a std::string or a %s,
// neither of which may be given a null pointer.
const char *orEmpty(const char *s) {
    return s ? s : "";
}

// Serves the TYPE, LEVEL and EXCL columns alike. Codes other than 2 to 5, 0 and 1 included, come
// out as "-", so a column is never left blank.
const char *bindingName(int kind) {
    switch (kind) {
    case 2: return "numa";
    case 3: return "socket";
    case 4: return "core";
    case 5: return "thread";
    default: return "-";
    }
}

const char *policyName(int policy) {
    return policy == 1 ? "local" : policy == 2 ? "pref" : "-";
}

/* A text cut from the left to width characters, marked with a leading "*". */
std::string leftCut(const std::string &s, size_t width) {
    // The star counts towards width: 15 characters cut to 12 give "*" and the last 11. The end is
    // kept and the start is lost. width must be at least 1, as width - 1 is unsigned.
    if (s.size() <= width) return s;
    return "*" + s.substr(s.size() - (width - 1));
}

// A negative size stands for an unknown one and prints as "-"; a size of 0 is still converted and
// shown.
std::string sizeText(const struct stinfile &f) {
    const int64_t size = (int64_t)f.size;
    return size < 0 ? "-" : orEmpty(dataSize2String(size, 0));
}

} // namespace

// Prints one row for each task that has processor ids, and nothing at all, not even the headings,
// when the job has no affinity allocation. longForm only shifts the lines by one blank; the
// columns are the same in both forms.
void prtJobAffinity(struct jobInfoEnt *job, int longForm, int showClusterNames, int unformatted) {
    if (!job || job->numAffinityAlloc < 1 || !job->affinityAlloc) return;
    const std::string lead = longForm ? " " : "";
    put(lead + "\n");
    put(lead + "AFFINITY:");
    put("\n");
    put(lead + std::string(20, ' ') + "CPU BINDING" + std::string(26, ' ') + "MEMORY BINDING\n");
    put(lead + std::string(20, ' ') + std::string(24, '-') + std::string(13, ' ') + std::string(20, '-') +
        "\n");
    put(lead + "HOST" + std::string(16, ' ') + "TYPE   LEVEL  EXCL   IDS" + std::string(13, ' ') +
        "POL   NUMA SIZE\n");
    for (int h = 0; h < job->numAffinityAlloc; h++) {
        const struct hostAffinityAlloc &a = job->affinityAlloc[h];
        // An entry with tasks but no host name is still listed, with an empty HOST column.
        if (!set(a.hostName) && a.numTasks < 1) continue;
        std::string host = orEmpty(a.hostName);
        // Without an '@' find gives npos and substr keeps the whole name; "hostA@c1" becomes
        // "hostA".
        if (!showClusterNames) host = host.substr(0, host.find('@'));
        // %-19s pads but does not cut, so a longer name would push the other columns to the right.
        // Unformatted output accepts that and keeps the full name.
        if (!unformatted && host.size() > 19) host.resize(19);
        for (int t = 0; a.tasks && t < a.numTasks; t++) {
            const struct taskAffinityAlloc &task = a.tasks[t];
            if (!set(task.puIds)) continue;
            const std::string ids = task.puIds;
            // With a single id comma is npos: the row below then takes the whole text and the
            // continuation loop is not entered.
            const size_t comma = ids.find(',');
            std::string line = tvqFormat("%-19s %-6s %-6s %-6s %-14s  ", host.c_str(),
                                         bindingName(task.puType), bindingName(task.bindLevel),
                                         bindingName(task.exclType), ids.substr(0, comma).c_str());
            line += tvqFormat("%-5s ", policyName(task.memPolicy));
            // A numaId with all bits set, -1 as a signed number, means that no node is given.
            line += (unsigned)task.numaId == 0xffffffffu
                        ? tvqFormat("%-4s ", "-")
                        : tvqFormat("%-4s ", tvqFormat("%d", task.numaId).c_str());
            // Policy 0 has no bound memory to report. For the other policies the size comes from
            // the host entry, so the tasks of one host that have a policy show the same figure.
            if (task.memPolicy == 0) {
                line += "-";
            } else if (limitUnitSet()) {
                /* with a limit unit configured the master gives the bound
                 * memory in that unit */
                float f = 0;
                int reached = unifiedUnit;
                // reached receives the unit the value ended up in and picks the letter, so it must
                // be read after this call.
                adjScaledFloatValue(a.memSize, unifiedUnit, &f, &reached);
                line += tvqFormat("%-3.1f%cB", (double)f, TAV_UNIT_C[reached]);
            } else {
                line += tvqFormat("%-3.1fMB", (double)a.memSize);
            }
            put(lead + line + "\n");
            size_t from = comma;
            // Puts each further id on a line of its own. For "0,4,8" the row above shows 0 and
            // comma is 1; the first pass prints 4 and moves from to 3, the second prints 8, finds
            // no comma and ends the loop.
            while (from != std::string::npos) {
                size_t next = ids.find(',', from + 1);
                std::string id =
                    ids.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
                // The empty fields repeat the widths of the task row, which keeps the id under the
                // IDS heading.
                put(lead + tvqFormat("%-19s %-6s %-6s %-6s %-14s", "", "", "", "", id.c_str()) + "\n");
                from = next;
            }
        }
    }
}

// Lists the hosts in the order of the record. Without a file, or with an empty one, nothing is
// printed.
void prtJobAllocFile(struct jobInfoEnt *job, int longForm) {
    const allocHostInfo *f = job ? job->allocHostFile : nullptr;
    if (!f || f->num < 1) return;
    const std::string lead = longForm ? " " : "";
    put(lead + "\n");
    put(lead + "USER-SPECIFIED HOST FILE:");
    put("\n");
    // HOST and 61 blanks make 65 columns, the 64 of the name field below and its separating blank.
    put(lead + "HOST" + std::string(61, ' ') + (taskWording() ? "TASKS" : "SLOTS"));
    put("\n");
    for (int i = 0; f->hosts && i < f->num; i++) {
        // Hosts and slots are parallel arrays, so a missing name is skipped by index and the later
        // pairs stay matched. Without a slots array the count shows as 0.
        if (!f->hosts[i]) continue;
        put(lead + tvqFormat("%-64.64s ", f->hosts[i]) + tvqFormat("%-6d ", f->slots ? f->slots[i] : 0));
        put("\n");
    }
}

// Mode 1 prints a block of labelled lines per file, mode 2 a table with full-length texts, and
// other modes a table cut to fixed widths. With header set an empty list still shows its title and
// "-"; without it nothing is printed.
void prtJobDataStagingInfo(const struct stinfile *entries, int count, int header, int mode) {
    const bool none = !entries || count < 1;
    if (header) {
        put("\n");
        put(" DATA REQUIREMENTS:");
        if (none) {
            put(" -\n");
            return;
        }
        put("\n");
    }
    if (none) return;
    // The first entry decides for the whole list whether it is shown as tags or as files, so the
    // two kinds must not be mixed. It may be read only after the check for an empty list.
    const bool tags = entries[0].options & 0x2;
    if (mode == 1) {
        for (int i = 0; i < count; i++) {
            const struct stinfile &f = entries[i];
            if (tags) {
                if (f.name) put(tvqFormat(" %s: %-s", "TAG", f.name) + "\n");
                continue;
            }
            if (!f.name) continue;
            put(tvqFormat("\n %s: ", "FILE"));
            put(f.host ? tvqFormat("%s%-s:%-s", "", f.host, f.name) : std::string(f.name));
            put(tvqFormat("\n %s: ", "SIZE") + sizeText(f));
            put(tvqFormat("\n %s: ", "MODIFIED") +
                (f.modifyTime < 1 ? std::string("-") : stamp(f.modifyTime)));
            put("\n");
        }
        return;
    }
    if (tags) {
        put(" TAG");
        put("\n");
        for (int i = 0; i < count; i++) {
            if (!entries[i].name) continue;
            // Mode 2 keeps names longer than 78 characters whole, where the other table modes keep
            // only their end.
            if (mode == 2) {
                fflush(stdout);
                printf(" %-78s\n", entries[i].name);
            } else {
                put(tvqFormat(" %-78.78s\n", leftCut(entries[i].name, 78).c_str()));
            }
        }
        return;
    }
    put(tvqFormat(" %-52s %-12s %-12s\n", "FILE", "SIZE", "MODIFIED"));
    for (int i = 0; i < count; i++) {
        const struct stinfile &f = entries[i];
        if (!f.name) continue;
        const std::string file = f.host ? tvqFormat("%s:%s", f.host, f.name) : std::string(f.name);
        time_t t = f.modifyTime;
        const std::string when = t > 0 ? orEmpty(i18n_ctime(0, 4, &t)) : "-";
        if (mode == 2) {
            fflush(stdout);
            printf(" %-52s %-12s %-12s\n", file.c_str(), sizeText(f).c_str(), when.c_str());
        } else {
            // Path and size are shortened by leftCut first, so the precision in the format has
            // nothing more to cut from them. This keeps the file name at the end of a long path
            // visible. The time is cut on the right instead.
            put(tvqFormat(" %-52.52s %-12.12s %-12.12s\n", leftCut(file, 52).c_str(),
                          leftCut(sizeText(f), 12).c_str(), when.c_str()));
        }
    }
    put("\n");
}

// Prints nothing when the text is missing or parseStageReq rejects it.
void prtJobStageReq(const char *stageReq, int header, int mode) {
    int64_t minimum = 0, maximum = 0;
    char *in = nullptr, *out = nullptr;
    if (!set(stageReq) || parseStageReq(stageReq, &minimum, &maximum, &in, &out) != 0) return;
    // The strings are copied before the buffers are released, as this function owns what the
    // parser hands back. free accepts a pointer that stayed null.
    const std::string stageIn = set(in) ? in : "-", stageOut = set(out) ? out : "-";
    free(in);
    free(out);
    if (header) {
        put(" STAGE REQUIREMENTS:");
        put("\n");
    }
    // Both bounds 0 mean no storage request. Equal bounds print as one number, others as a pair: 4
    // and 8 give "STORAGE: 4, 8".
    if (minimum == 0 && maximum == 0)
        put(tvqFormat(" %s: %-s", "STORAGE", "-"));
    else if (minimum == maximum)
        put(tvqFormat(" %s: %-lld", "STORAGE", (long long)minimum));
    else
        put(tvqFormat(" %s: %-lld, %-lld", "STORAGE", (long long)minimum, (long long)maximum));
    put("\n");
    if (mode == 1) {
        put(tvqFormat(" %s: %-s", "STAGE-IN", stageIn.c_str()));
        put("\n");
        put(tvqFormat(" %s: %-s", "STAGE-OUT", stageOut.c_str()));
        put("\n");
    } else if (mode == 2) {
        fflush(stdout);
        printf(" %s: %s\n %s: %s\n\n", "STAGE-IN", stageIn.c_str(), "STAGE-OUT", stageOut.c_str());
    } else {
        // The label takes 11 columns here and 12 for STAGE-OUT, hence the limits of 68 and 67:
        // both lines end by column 79.
        put(tvqFormat(" %s: %s", "STAGE-IN", leftCut(stageIn, 68).c_str()));
        put("\n");
        put(tvqFormat(" %s: %s", "STAGE-OUT", leftCut(stageOut, 67).c_str()));
        put("\n");
        put("\n");
    }
}
