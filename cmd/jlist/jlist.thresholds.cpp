/* Threshold, resource-limit and GPU allocation blocks (see
 * jlist.thresholds.h). */
#include "cmd/jlist/jlist.thresholds.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.unit.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.proto/tvq.strutil.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobquery.h"

namespace {

const int NBUILTIN = 11;
const int IDX_UT = 3, IDX_PG = 4, IDX_IO = 5, IDX_LS = 6, IDX_IT = 7, IDX_TMP = 8, IDX_SWP = 9, IDX_MEM = 10;
const char *const HEADING = "           r15s   r1m  r15m   ut      pg    io   ls    it    tmp    swp    mem";

/* Rows of cells, grown when a call needs more and kept for later calls. */
char (*schedCells)[THRESHOLD_CELL_LEN] = nullptr;
char (*stopCells)[THRESHOLD_CELL_LEN] = nullptr;
// Number of rows in each of the two buffers; one figure serves both because printThresholds always
// replaces them together. 0 means both pointers are null.
int cellCapacity = 0;

// Tests bit i of the mask, e.g. i = 33 reads bit 1 of word 1. A null mask marks nothing; any other
// must have words enough for every index asked.
bool marked(const int *mask, int i) {
    return mask && (mask[i / 32] & (1 << (i % 32)));
}

// The bounds are exclusive, so a threshold of exactly 2 to the 31st counts as undefined under the
// ordinary limit. The three sizes tmp, swp and mem get the wider limit of 2 to the 63rd when
// g_hub_support_3Thost is on. A NaN fails both comparisons and is undefined too.
bool defined(int index, float t) {
    double M =
        (index >= IDX_TMP && index <= IDX_MEM && g_hub_support_3Thost) ? 9223372036854775808.0 : 2147483648.0;
    return t > -M && t < M;
}

bool unitSet() {
    return unifiedUnit != UNIT_UNCHECKED && unifiedUnit != UNIT_UNDEFINED;
}

// The tmp column is scaled only on an explicit "Y" in either case; swp and mem in fill_load do not
// depend on this parameter.
bool tmpHasUnit() {
    const char *v = genParams_[TAV_ENABLE_TMP_UNIT].paramValue;
    return v && strcasecmp(v, "Y") == 0;
}

/* printf formats are built from a unit letter here, so the letter may
 * never be a conversion. */
char safeLetter(int unit) {
    // The range check comes before the lookup, so a unit outside the table gives a blank instead
    // of a read past TAV_UNIT_C.
    if (unit < 0 || unit > UNIT_ZB) return ' ';
    return TAV_UNIT_C[unit];
}

/* Moves a leading "*" past the blanks that follow it. */
void moveStar(char *cell) {
    // Example: "* 5.0 " has one blank after the star, so i stops at 2, one blank moves to the
    // front and the star lands at 1, giving " *5.0 ". The cell keeps its length, so the columns
    // stay aligned.
    if (cell[0] != '*' || cell[1] != ' ') return;
    size_t i = 1;
    while (cell[i] == ' ')
        i++;
    memmove(cell, cell + 1, i - 1);
    cell[i - 1] = '*';
}

// Column width of a further index: at least 7, or the length of a longer name, with "llu" fixed at
// 13. printCell and getPrtFmt share it so that names and values line up.
int nameWidth(const char *name) {
    if (name && strcasecmp(name, "llu") == 0) return 13;
    int len = name ? (int)strlen(name) : 0;
    return len > 7 ? len : 7;
}

// A placeholder from fillDefal holds just dashes and blanks, so any other character means a real
// threshold. A negative number still passes by its digits.
bool hasValue(const char *cell) {
    for (const char *p = cell; *p; p++)
        if (*p != '-' && *p != ' ') return true;
    return false;
}

// Right-aligns the text in the column of its name; the width is a minimum, so longer text is not
// cut. Without a name the text is printed at its own length.
void printCell(const char *name, const char *text) {
    if (!name || !*name)
        printf("%s ", text);
    else
        printf("%*s ", nameWidth(name), text);
}

} // namespace

// The format must take exactly one double. The placeholder depends on the index since the columns
// differ in width: pg prints with "%7.1f ", eight characters, and its placeholder is eight
// characters as well.
void fillDefal(char *cell, const char *format, int index, float threshold) {
    if (defined(index, threshold)) {
        snprintf(cell, THRESHOLD_CELL_LEN, format, (double)threshold);
        return;
    }
    const char *place;
    if (index <= 2)
        place = "   -  ";
    else if (index == IDX_UT || index == IDX_LS)
        place = "   - ";
    else if (index == IDX_PG)
        place = "      - ";
    else if (index == IDX_IO || index == IDX_IT)
        place = "    - ";
    else if (index <= IDX_MEM)
        place = "    -  ";
    else
        place = "     - ";
    snprintf(cell, THRESHOLD_CELL_LEN, "%s", place);
}

// Picks a plain and a starred format for each index. In most pairs the starred number is one
// narrower to make room for the star, as "%5.1f " against "*%4.1f ". Marked cells are formatted
// here, unmarked ones go to fillDefal, which handles undefined thresholds.
void fill_load(const float *thresholds, char (*cells)[THRESHOLD_CELL_LEN], const int *marks, int nIdx,
               const char *const *names) {
    for (int i = 0; i < nIdx; i++) {
        // With no threshold array each index takes 2 to the 31st, which a float holds exactly and
        // which lies just outside the ordinary range of defined().
        float t = thresholds ? thresholds[i] : 2147483648.0f;
        const char *plain, *star;
        bool scaled = unitSet() && (i == IDX_SWP || i == IDX_MEM || (i == IDX_TMP && tmpHasUnit()));
        // Names are looked at from index 11 on only, so the entries for the built-in indices may
        // be null.
        const char *name = (names && i >= NBUILTIN) ? names[i] : nullptr;
        if (i <= 2)
            plain = "%5.1f ", star = "*%4.1f ";
        else if (i == IDX_UT)
            plain = " %3.2f ", star = "*%2.2f ";
        else if (i == IDX_PG)
            plain = "%7.1f ", star = "*%6.1f ";
        else if (i == IDX_IO || i == IDX_IT)
            plain = "%5.0f ", star = "*%4.0f ";
        else if (i == IDX_LS)
            plain = " %3.0f ", star = "* %2.0f ";
        else if (i <= IDX_MEM)
            plain = "%5.0fM ", star = "*%4.0fM ";
        else if (name && strcmp(name, "tlu") == 0)
            plain = "%6.0f", star = "*%6.0f";
        else if (name && strcmp(name, "llu") == 0)
            plain = "%12.0f", star = "*%13.0f";
        else
            plain = "%6.1f", star = "*%6.1f";
        char plainBuf[16], starBuf[16];
        // Undefined thresholds are kept away from scaling: dividing the marker value could bring
        // it into the valid range, and it would then print as a number.
        if (scaled && defined(i, t)) {
            float f = t;
            int reached = unifiedUnit;
            adjScaledFloat2Float(t, unifiedUnit, &f, &reached);
            char letter = safeLetter(reached);
            // The doubled percent signs survive this first formatting, so the letter G yields
            // "%5gG " and "*%4gG ". The results fit the 16-byte buffers, which must outlive the
            // snprintf below because plain and star point into them.
            snprintf(plainBuf, sizeof plainBuf, "%%5g%c ", letter);
            snprintf(starBuf, sizeof starBuf, "*%%4g%c ", letter);
            plain = plainBuf, star = starBuf;
            // The formats now carry the letter of the reached unit, so the value has to be the
            // scaled one too.
            t = f;
        }
        if (marked(marks, i))
            snprintf(cells[i], THRESHOLD_CELL_LEN, star, (double)t);
        else
            fillDefal(cells[i], plain, i, t);
    }
    // Formats pad between the star and a short number; this pass brings the star up against the
    // digits. Cells without a leading star are left as they are.
    for (int i = 0; i < nIdx; i++)
        moveStar(cells[i]);
}

// Fills both rows first, then prints the built-in indices under the fixed heading, then the
// further indices in blocks of at most 80 columns. The cells sit in static buffers, so calls must
// not overlap in threads.
int printThresholds(const float *sched, const float *stop, const int *schedMarks, const int *stopMarks,
                    int nIdx, const struct tqInfo *info, int showAll) {
    // At least eleven rows are prepared because the heading has eleven fixed columns, even when
    // the record holds fewer indices. The masks are read up to this n as well, so a mask must
    // cover bits 0 to 10 at least.
    int n = nIdx > NBUILTIN ? nIdx : NBUILTIN;
    // Old rows are freed, not copied: every call fills all the cells it prints, so nothing from an
    // earlier call is needed.
    if (n > cellCapacity) {
        free(schedCells);
        free(stopCells);
        schedCells = static_cast<char(*)[THRESHOLD_CELL_LEN]>(calloc((size_t)n, THRESHOLD_CELL_LEN));
        stopCells = static_cast<char(*)[THRESHOLD_CELL_LEN]>(calloc((size_t)n, THRESHOLD_CELL_LEN));
        if (!schedCells || !stopCells) {
            // One of the two allocations may have succeeded. Freeing both, clearing the pointers
            // and setting the capacity to 0 makes the next call start afresh instead of using a
            // freed buffer.
            free(schedCells);
            free(stopCells);
            schedCells = stopCells = nullptr;
            cellCapacity = 0;
            fprintf(stderr, "%s: %s() failed.\n", "printThresholds", "calloc");
            return -1;
        }
        cellCapacity = n;
    }
    /* Thresholds beyond what the record holds stay undefined. */
    std::vector<float> s((size_t)n, 2147483648.0f), p((size_t)n, 2147483648.0f);
    for (int i = 0; i < nIdx; i++) {
        if (sched) s[(size_t)i] = sched[i];
        if (stop) p[(size_t)i] = stop[i];
    }
    std::vector<const char *> names((size_t)n, nullptr);
    // The resource table is indexed by the same number as the thresholds. An index past nRes keeps
    // a null name and is printed with an empty label.
    for (int i = NBUILTIN; i < n; i++) {
        if (info && info->resTable && i < info->nRes) names[(size_t)i] = info->resTable[i].name;
    }
    fill_load(s.data(), schedCells, schedMarks, n, names.data());
    fill_load(p.data(), stopCells, stopMarks, n, names.data());

    printf("%s\n", HEADING);
    fputs(" loadSched", stdout);
    for (int i = 0; i < NBUILTIN; i++)
        fputs(schedCells[i], stdout);
    // Here the loadStop line is left out when there are no stop thresholds; the blocks further
    // down keep its label and print empty cells.
    if (stop) {
        fputs("\n loadStop ", stdout);
        for (int i = 0; i < NBUILTIN; i++)
            fputs(stopCells[i], stdout);
    }
    putchar('\n');

    // A further index is worth a column when either of its rows has a threshold, or when the
    // caller wants all of them.
    auto selected = [&](int i) {
        return showAll || hasValue(schedCells[i]) || (stop && hasValue(stopCells[i]));
    };
    int next = NBUILTIN;
    for (;;) {
        while (next < n && !selected(next))
            next++;
        if (next >= n) break;
        std::vector<int> group;
        int width = 10;
        for (int i = next; i < n; i++) {
            if (!selected(i)) continue;
            int len = names[(size_t)i] ? (int)strlen(names[(size_t)i]) : 0;
            int add = (len > 7 ? len : 7) + 1;
            // Width starts at 10 for the row label and a short name adds 8, so eight of them reach
            // 74 and the ninth, at 82, opens a new block.
            if (width + add > 80) break;
            width += add;
            group.push_back(i);
        }
        // Happens for a name of 70 characters or more, since 10 + 71 exceeds 80. The table ends
        // there; going on would call back() on an empty vector.
        if (group.empty()) break; /* a single name wider than the line */
        printf("\n%10s", "");
        for (int i : group)
            printCell(names[(size_t)i], names[(size_t)i] ? names[(size_t)i] : "");
        fputs("\n loadSched", stdout);
        for (int i : group)
            printCell(names[(size_t)i], schedCells[i]);
        fputs("\n loadStop ", stdout);
        for (int i : group)
            printCell(names[(size_t)i], stop ? stopCells[i] : "");
        putchar('\n');
        // Continues after the last printed index; those skipped in between were not selected, so
        // none is lost.
        next = group.back() + 1;
    }
    return 0;
}

/* ---- Resource limits ---- */

namespace {

// Positions in both the 32-bit and the 64-bit limit array. Position 7 is not printed and has no
// name here.
enum {
    L_CPU = 0,
    L_FILE = 1,
    L_DATA = 2,
    L_STACK = 3,
    L_CORE = 4,
    L_MEM = 5,
    L_OPEN = 6,
    L_SWAP = 8,
    L_RUN = 9,
    L_PROC = 10,
    L_THREAD = 11
};

// Divides by the CPU factor, so callers check for 0 first. 3600 seconds at factor 2 give 30.0 min.
void minutes(int seconds, const char *hostSpec, float cpuFactor) {
    double m = (double)seconds / ((double)cpuFactor * 60.0);
    if (hostSpec && *hostSpec)
        printf(" %-.1f min of %s", m, hostSpec);
    else
        printf(" %-.1f min", m);
}

// Both values below 1 and INT_MAX stand for a count that was not set.
bool validCount(int v) {
    return v >= 1 && v != INT_MAX;
}

} // namespace

void prtLimit(int seconds, const char *hostSpec, float cpuFactor) {
    if (cpuFactor == 0) return;
    minutes(seconds, hostSpec, cpuFactor);
}

// CPU, run, task and host limits each get a heading and a line of their own. The remaining limits
// share one heading line and one value line, built by two loops over the same table.
void prtResourceLimit(const int *rl, const int64_t *rl64, const char *hostSpec, const int *taskLimits,
                      const int *hostLimits, int options, float cpuFactor) {
    if (!rl || !rl64) return;
    // Negative means no limit, so 0 is still shown. With a factor of 0 the heading stays and the
    // value line is empty.
    if (rl[L_CPU] >= 0) {
        printf(" %-24s\n", "CPULIMIT");
        if (cpuFactor != 0) minutes(rl[L_CPU], hostSpec, cpuFactor);
        putchar('\n');
    }
    if (rl[L_RUN] >= 0) {
        printf(" %-24s\n", "RUNLIMIT");
        if (cpuFactor != 0) minutes(rl[L_RUN], (options & (1 | 8 | 128)) ? nullptr : hostSpec, cpuFactor);
        putchar('\n');
    }
    // The third entry decides whether the section appears at all; the first two are not shown
    // without it.
    if (taskLimits && validCount(taskLimits[2])) {
        printf(" %-24s\n", "TASKLIMIT");
        // Limits 1, 1, 8 print as a lone 8, while 2, 4, 8 print all three.
        if (taskLimits[0] == 1 && taskLimits[1] == 1) {
            printf(" %-d", taskLimits[2]);
        } else {
            for (int i = 0; i < 3; i++)
                if (validCount(taskLimits[i])) printf(" %-d", taskLimits[i]);
        }
        putchar('\n');
    }
    if (hostLimits && validCount(hostLimits[1])) {
        printf("\n %-24s\n", "HOSTLIMIT_PER_JOB");
        for (int i = 0; i < 2; i++)
            if (validCount(hostLimits[i])) printf(" %-d", hostLimits[i]);
        putchar('\n');
    }

    struct Row {
        const char *heading;
        int which;
        int min32;     /* the 32-bit value counts from here */
        int64_t min64; /* the 64-bit value from here */
        bool sized;    /* data, stack, core, memory, swap */
    };
    // Order here is the column order. CORELIMIT counts from 0 because a core size of 0 is a limit
    // in its own right. INT64_MAX as the 64-bit start leaves the three count limits to their
    // 32-bit values.
    static const Row rows[] = {
        {"FILELIMIT", L_FILE, 1, 1, false},
        {"DATALIMIT", L_DATA, 1, 1, true},
        {"STACKLIMIT", L_STACK, 1, 1, true},
        {"CORELIMIT", L_CORE, 0, 0, true},
        {"MEMLIMIT", L_MEM, 1, 1, true},
        {"SWAPLIMIT", L_SWAP, 1, 1, true},
        {"PROCESSLIMIT", L_PROC, 1, INT64_MAX, false},
        {"THREADLIMIT", L_THREAD, 1, INT64_MAX, false},
        {"OPENFILELIMIT", L_OPEN, 1, INT64_MAX, false},
    };
    // Both loops below use this one test; if they differed, values would slide under the wrong
    // headings.
    auto isSet = [&](const Row &r) { return rl[r.which] >= r.min32 || rl64[r.which] >= r.min64; };
    bool any = false;
    for (const Row &r : rows) {
        if (!isSet(r)) continue;
        if (!any) putchar('\n');
        any = true;
        printf(" %s", r.heading);
    }
    if (any) putchar('\n');
    for (const Row &r : rows) {
        if (!isSet(r)) continue;
        int v32 = rl[r.which];
        int64_t v64 = rl64[r.which];
        bool use32 = v32 >= r.min32;
        const char *hard = (r.which == L_MEM && (options & 2)) ? "!" : "";
        if (r.which == L_PROC || r.which == L_THREAD || r.which == L_OPEN) {
            printf(" %6d      ", v32);
        } else if (r.sized && unifiedUnit >= UNIT_KB) {
            float f = 0;
            int reached = unifiedUnit;
            if (v32 >= 0)
                adjScaledInt2Float(v32, unifiedUnit, &f, &reached);
            else
                adjScaledLongInt2Float(v64, unifiedUnit, &f, &reached);
            printf(" %6g %c%s ", (double)f, safeLetter(reached), hard);
        } else if (use32) {
            printf(" %6d K%s ", v32, hard);
        } else {
            printf(" %6lld K%s ", (long long)v64, hard);
        }
    }
    if (any) putchar('\n');
}

/* ---- GPU allocation ---- */

namespace {

// Without a configured unit the figure is taken as megabytes.
std::string gpuMemory(int mb) {
    int from = unitSet() ? (int)unifiedUnit : (int)UNIT_MB;
    float f = 0;
    int reached = from;
    adjScaledInt2Float(mb, from, &f, &reached);
    return tvqFormat("%g%c", (double)f, safeLetter(reached));
}

// Returns the value of the first matching key, still owned by the entry, or null when the key is
// absent.
const char *kvValue(const struct keyVal *kvs, int n, const char *key) {
    for (int i = 0; kvs && i < n; i++)
        if (kvs[i].key && strcmp(kvs[i].key, key) == 0) return kvs[i].val;
    return nullptr;
}

// True when the link mask of this GPU has the bit of the other GPU's ID. Missing details, a
// negative ID or one beyond the mask's num_seg words count as not linked.
bool linked(const struct gpuData *g, int otherId) {
    if (!g || !g->bdata || otherId < 0) return false;
    const struct nvbits &nv = g->bdata->nvbits;
    int word = otherId / 32;
    return nv.mask && word < nv.num_seg && (nv.mask[word] & (1 << (otherId % 32)));
}

} // namespace

// Goes over each host twice: first to collect its distinct GPUs, then to print a row per GPU of
// each task. The link column has one letter per collected GPU, so the table must be complete
// before the first row.
void prtGpuAllocation(const struct jobInfoEnt *job, int indent) {
    const struct gpuJobData *g = job ? job->ext.gpuAlloc : nullptr;
    if (!g || g->num_hosts <= 0 || !g->hData) return;
    prtLine(tvqFormat(indent == 1 ? "\n %s\n" : "\n%s\n", "GPU_ALLOCATION:").c_str());
    putchar(' ');
    static const struct {
        const char *text;
        int width;
    } heads[] = {{"HOST", 16},  {"TASK", 4}, {"ID", 3},     {"MODEL", 12},      {"MTOTAL", 7},
                 {"FACTOR", 6}, {"MRSV", 7}, {"SOCKET", 6}, {"NVLINK/XGMI", 32}};
    for (const auto &h : heads)
        prtWord(h.width, h.text, 0);
    putchar('\n');
    for (int hi = 0; hi < g->num_hosts; hi++) {
        const struct gpuJobHostData &h = g->hData[hi];
        /* The host's GPUs with details, each once, in the order met. */
        std::vector<const struct gpuData *> table;
        for (int t = 0; h.tdata && t < h.num_task; t++) {
            for (int k = 0; h.tdata[t].gdata && k < h.tdata[t].ngpus; k++) {
                const struct gpuData *gd = h.tdata[t].gdata[k];
                // A GPU without details gets no place in the link column, yet it still has its own
                // row below, with dashes and zeros.
                if (!gd || !gd->bdata) continue;
                bool seen = false;
                for (const struct gpuData *o : table)
                    seen = seen || o->id == gd->id;
                // Tasks may share a GPU; entering it once by ID keeps one letter per device.
                if (!seen) table.push_back(gd);
            }
        }
        bool firstLine = true;
        for (int t = 0; h.tdata && t < h.num_task; t++) {
            const struct gpuTaskData &task = h.tdata[t];
            const char *rsv = kvValue(task.kvs, task.numkvs, "GPU_MEM_RSV");
            for (int k = 0; task.gdata && k < task.ngpus; k++) {
                const struct gpuData *gd = task.gdata[k];
                if (!gd) continue;
                const struct gpuBasicData *bd = gd->bdata;
                std::string link;
                // With GPUs 0, 1 and 2 in the table, the row of GPU 1 linked only to GPU 0 reads
                // "Y/-/N".
                for (const struct gpuData *o : table) {
                    if (!link.empty()) link.push_back('/');
                    link.push_back(o->id == gd->id ? '-' : linked(gd, o->id) ? 'Y' : 'N');
                }
                if (link.empty()) link.push_back('-');
                // A reservation given by the task replaces the host's figure and is printed as
                // text, without scaling.
                std::string mrsv = rsv ? std::string(rsv).substr(0, 9) : gpuMemory(h.memrsv);
                std::string factor = bd ? tvqFormat("%d.%d", bd->major_factor, bd->minor_factor) : "0.0";
                printf(" %-16.16s %-4d %-3d %-12.12s %-7.7s %-6.6s %-7.7s %-6.6s %-32.32s\n",
                       firstLine ? (h.hostname ? h.hostname : "") : " ", task.taskid, gd->id,
                       bd && bd->model ? bd->model : "-", gpuMemory(bd ? bd->mtotal : 0).c_str(),
                       factor.c_str(), mrsv.c_str(), bd && bd->socketid ? bd->socketid : "-", link.c_str());
                // Cleared only after a printed row, so a null GPU at the start does not swallow
                // the host name.
                firstLine = false;
            }
        }
    }
}

/* ---- Printers of other reports ---- */

void prtAppMemLimitType(int bits) {
    // INT_MAX means no type was given and prints nothing; 0 still prints the title over an empty
    // line.
    if (bits == INT_MAX) return;
    printf("\nMEMLIMIT_TYPE: ");
    putchar('\n');
    if (bits & 1) fputs("JOB ", stdout);
    if (bits & 2) fputs("TASK ", stdout);
    if (bits & 4) fputs("PROCESS ", stdout);
    putchar('\n');
}

void prtJobSizeList(int count, const int *sizes, int defaultSize) {
    if (count <= 0 || !sizes) return;
    printf(" JOB_SIZE_LIST\n");
    for (int i = 0; i < count; i++)
        printf(" %d", sizes[i]);
    printf("\n Default size is %d\n\n", defaultSize);
}

void prtPamInfo(int pamSwitch, int bits) {
    // Nothing is printed for a switch of -1 without bits. A switch of 0 reads as disabled only
    // when no bit is set; otherwise the bits choose the text.
    if (pamSwitch == -1 && bits == 0) return;
    const char *text;
    if (pamSwitch == 0 && bits == 0)
        text = " LINUX-PAM: disable";
    else if ((bits & 2) && (bits & 4) && !(bits & 1))
        text = " LINUX-PAM: enable (limits session)";
    else if (bits & 2)
        text = " LINUX-PAM: enable (limits)";
    else if (bits & 4)
        text = " LINUX-PAM: enable (session)";
    else
        text = " LINUX-PAM: enable";
    printf("\n%s\n", text);
}

// With eight-column names and first = 11, eight of them fit and the result is 19. It equals count
// when the rest fits, and first itself when the first selected name is too wide, so a calling loop
// must allow for no progress.
int getDispEnd(const char *const *names, int first, int count, const int *flags) {
    int width = 10;
    int i = first;
    for (; i < count; i++) {
        if (flags && !flags[i]) continue;
        int len = names && names[i] ? (int)strlen(names[i]) : 0;
        width += (len > 7 ? len : 7) + 1;
        if (width > 80) break;
    }
    return i;
}

// The next call with a name overwrites the result, so two formats cannot be held at once. "llu"
// gives "%13s ".
const char *getPrtFmt(const char *name) {
    static char fmt[16];
    if (!name || !*name) return "%s ";
    snprintf(fmt, sizeof fmt, "%%%ds ", nameWidth(name));
    return fmt;
}
