/* Resource definitions: the built-in table, the Resource section, the
 * predefined external resources and the GPU switches. */
#include "base/lib/lib.resdef.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "base/lib/lib.confsect.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"

namespace {

/* The eleven load indices come first, so they take the first entries of
 * the table and of every load-index list built from it. */
const struct resItem builtInRes[] = {
    {"r15s", "15-second CPU run queue length", TQ_NUMERIC, INCR, 0x47, 15},
    {"r1m", "1-minute CPU run queue length (alias: cpu)", TQ_NUMERIC, INCR, 0x47, 15},
    {"r15m", "15-minute CPU run queue length", TQ_NUMERIC, INCR, 0x47, 15},
    {"ut", "1-minute CPU utilization (0.0 to 1.0)", TQ_NUMERIC, INCR, 0x07, 15},
    {"pg", "Paging rate (pages/second)", TQ_NUMERIC, INCR, 0x07, 15},
    {"io", "Disk IO rate (Kbytes/second)", TQ_NUMERIC, INCR, 0x07, 15},
    {"ls", "Number of login sessions (alias: login)", TQ_NUMERIC, INCR, 0x07, 30},
    {"it", "Idle time (minutes) (alias: idle)", TQ_NUMERIC, DECR, 0x07, 30},
    {"tmp", "Disk space in /tmp (Mbytes)", TQ_NUMERIC, DECR, 0x07, 120},
    {"swp", "Available swap space (Mbytes) (alias: swap)", TQ_NUMERIC, DECR, 0x07, 15},
    {"mem", "Available memory (Mbytes)", TQ_NUMERIC, DECR, 0x07, 15},
    {"ncpus", "Number of CPUs", TQ_NUMERIC, DECR, 0x105, 0},
    {"ndisks", "Number of local disks", TQ_NUMERIC, DECR, 0x105, 0},
    {"maxmem", "Maximum memory (Mbytes)", TQ_NUMERIC, DECR, 0x105, 0},
    {"maxswp", "Maximum swap space (Mbytes)", TQ_NUMERIC, DECR, 0x105, 0},
    {"maxtmp", "Maximum /tmp space (Mbytes)", TQ_NUMERIC, DECR, 0x105, 0},
    {"cpuf", "CPU factor", TQ_NUMERIC, DECR, 0x105, 0},
    {"type", "Host type", TQ_STRING, NA, 0x105, 0},
    {"model", "Host model", TQ_STRING, NA, 0x105, 0},
    {"status", "Host status", TQ_STRING, NA, 0x105, 0},
    {"rexpri", "Remote execution priority", TQ_NUMERIC, NA, 0x105, 0},
    {"server", "TAV server host", TQ_BOOLEAN, NA, 0x105, 0},
    {"hname", "Host name", TQ_STRING, NA, 0x105, 0},
};
constexpr int kNumBuiltIn = (int)(sizeof builtInRes / sizeof builtInRes[0]);
// Entries the table gets at first; growResTable doubles from here.
constexpr int kFirstTableSize = 1000;

// The process-wide resource table and its counters; sharedTqInfo_ hands out this very object, not
// a copy.
struct tqInfo sharedInfo;
// Entries allocated in sharedInfo.resTable, while sharedInfo.nRes counts those in use. The two
// must change together with the table pointer.
int resTableSize;

// -1 while undecided; settleGpuSwitches_ then turns it into 0 or 1.
int gpuAutoConfig = -1;
// May be set to -1 as well, in which case settleGpuSwitches_ lets it follow gpuAutoConfig.
int gpuNewSyntax = 0;
// Set when a GPU name gets through gpuNameAllowed while gpuAutoConfig is undecided; the evidence
// settleGpuSwitches_ decides on.
bool gpuDefined;

bool predefApplied;

// Cuts an overlong text to fit and terminates it; null becomes the empty text.
void copyName(char *to, size_t size, const char *from) {
    snprintf(to, size, "%s", from ? from : "");
}

/* A value that is present: "-" and the empty text count as absent. */
const char *given(const keymap &k) {
    // Position -1 marks a key that the section's header line did not name.
    return k.position != -1 && k.val && *k.val ? k.val : nullptr;
}

/* Settles the enabled state of the predefined rows from
 * KEP_PREDEFINED_RESOURCES (once a process). */
void applyPredefined() {
    if (predefApplied) return;
    // Set before the parameter is looked at, so the parameters must be loaded before the first
    // call; a value set later goes unnoticed.
    predefApplied = true;
    const char *value = genParams_[KEP_PREDEFINED_RESOURCES].paramValue;
    if (!value) return;
    char text[4096];
    // Works on a copy, as the word reader gets a cursor into the text to move along.
    copyName(text, sizeof text, value);
    bool any = false;
    char *cursor = text;
    char word[4096];
    for (int n = 0; n < 256 && getNextWord_r(&cursor, word, sizeof word); n++)
        for (struct predefExtRes *p = predefExtRes_; p->res.name[0]; p++)
            if (strcasecmp(word, p->res.name) == 0) {
                // The parameter can only switch rows on: a row that starts out enabled stays so
                // whether it is listed or not.
                p->enabled = 1;
                any = true;
            }
    if (!any && (logclass & LC_EXEC))
        tq_syslog(LOG_DEBUG, "There is no valid predefined resource in KEP_PREDEFINED_RESOURCES");
}

// Short names that stand for built-in load indices. They have no entry of their own in the table,
// so findSharedRes_ would miss them and they need a test apart.
const char *const kAliases[] = {"login", "swap", "idle", "cpu", nullptr};

bool isAlias(const char *name) {
    for (const char *const *a = kAliases; *a; a++)
        if (strcmp(*a, name) == 0) return true;
    return false;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/* The GPU checks of a Resource-section name; false when the line is to
 * be refused. */
bool gpuNameAllowed(const char *name, const char *fname, int lineNum, bool *perDevice) {
    static const char fn[] = "do_Resource";
    int device = 0;
    *perDevice = false;
    // Names that are no GPU keys pass without further tests. For the others, device tells whether
    // the key is a per-device one, which do_Resources turns into RESF_GPU_DEVICE.
    if (!isGpuConfKey(name, &device)) return true;
    *perDevice = device != 0;
    // With autoconfiguration on, GPU names are refused whatever the syntax switch says.
    if (gpuAutoConfig == 1) {
        tq_syslog(LOG_WARNING,
                  "%s: %s(%d): Resource <%s> is already specified as a predefined external resource when "
                  "TAV_GPU_AUTOCONFIG is enabled; ignoring <%s> as a shared resource",
                  fn, fname, lineNum, name, name);
        return false;
    }
    // Names that the new syntax makes void; the last test below does the reverse for
    // ngpus_physical, which needs the new syntax.
    static const char *const oldSyntax[] = {"ngpus_shared", "ngpus_excl_p", "ngpus_excl_t",
                                            "ngpus_prohibited", nullptr};
    bool old = false;
    for (const char *const *o = oldSyntax; *o; o++)
        old = old || strcmp(*o, name) == 0;
    if (gpuNewSyntax == 1 && old) {
        tq_syslog(
            LOG_WARNING,
            "%s: %s(%d): Resource <%s> is uneffective when TVQ_GPU_NEW_SYNTAX is enabled; ignoring <%s> as "
            "a shared resource",
            fn, fname, lineNum, name, name);
        return false;
    }
    if (gpuNewSyntax != 1 && strcmp(name, "ngpus_physical") == 0) {
        tq_syslog(
            LOG_WARNING,
            "%s: %s(%d): Resource <%s> is uneffective when TVQ_GPU_NEW_SYNTAX is disabled; ignoring <%s> "
            "as a shared resource",
            fn, fname, lineNum, name, name);
        return false;
    }
    // Only an undecided switch needs the evidence; once gpuAutoConfig is 0 or 1, a GPU definition
    // no longer influences it.
    if (gpuAutoConfig == -1) gpuDefined = true;
    return true;
}

/* The tests a Resource-section name passes before it gets an entry. */
bool resourceNameAllowed(const char *name, const char *fname, int lineNum, bool *perDevice) {
    static const char fn[] = "do_Resources";
    *perDevice = false;
    // The length is tested first, so the later tests and copyName see only names that fit the
    // entry; otherwise two long names could be cut to the same text.
    if (strlen(name) >= TQ_MAXLSFNAMELEN - 1) {
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): Resource name %s too long in section resource. Should be less than %d "
                  "characters,  ignoring line",
                  fn, fname, lineNum, name, TQ_MAXLSFNAMELEN - 1);
        return false;
    }
    // Reaches applyPredefined on its first call, so KEP_PREDEFINED_RESOURCES takes effect before
    // the first row is judged.
    if (tq_isBuiltInExtRes(name)) {
        tq_syslog(LOG_WARNING,
                  "%s: %s(%d): Predefined external resource <%s> cannot be overridden. Ignoring line",
                  "do_Resource", fname, lineNum, name);
        return false;
    }
    if (!gpuNameAllowed(name, fname, lineNum, perDevice)) return false;
    if (strcmp(name, "slots") == 0 || strcmp(name, "maxslots") == 0) {
        tq_syslog(LOG_WARNING, "%s: %s(%d): Batch built-in resource <%s> cannot be defined. Ignoring line",
                  "do_Resource", fname, lineNum, name);
        return false;
    }
    // Covers the built-in resources as well as earlier rows, provided initResTable has filled the
    // table. The first definition of a name wins.
    if (isAlias(name) || findSharedRes_(name) >= 0) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Resource name %s reserved or previously defined. Ignoring line", fn,
                  fname, lineNum, name);
        return false;
    }
    if (hasReservedChar(name)) {
        tq_syslog(
            LOG_ERR,
            "%s: %s(%d): illegal character (one of %s): in resource name:%s, section resource, ignoring "
            "line",
            fn, fname, lineNum, TQ_RESERVED_CHARS, name);
        return false;
    }
    // Only the first character matters here: "2fast" is refused, "fast2" is not.
    if (isDigit(name[0])) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Resource name <%s> begun with a digit is illegal; ignored", fn, fname,
                  lineNum, name);
        return false;
    }
    return true;
}

// Indices into the keys array of do_Resources; the order here and there must stay the same.
enum ResKey { RK_NAME, RK_TYPE, RK_INTERVAL, RK_INCREASING, RK_RELEASE, RK_CONSUMABLE, RK_DESCRIPTION };

/* Fills the prepared entry r from the row; false (with the message) when
 * a value refuses the resource. */
bool fillResource(struct resItem &r, const keymap *keys, const char *fname, int lineNum) {
    static const char fn[] = "do_Resources";
    const char *name = r.name;
    if (const char *type = given(keys[RK_TYPE])) {
        if (strcasecmp(type, "Boolean") == 0)
            r.valueType = TQ_BOOLEAN;
        else if (strcasecmp(type, "String") == 0)
            r.valueType = TQ_STRING;
        else if (strcasecmp(type, "Numeric") == 0)
            r.valueType = TQ_NUMERIC;
        else if (strcmp(type, "!") == 0)
            r.valueType = TQ_EXTERNAL;
        else {
            tq_syslog(
                LOG_ERR,
                "%s: %s(%d): resource type <%s> for resource <%s> is not valid; ignoring resource <%s> in "
                "section resource",
                fn, fname, lineNum, type, name, name);
            return false;
        }
    }
    // Taken after TYPE is settled. A row without TYPE is Boolean and so may carry neither RELEASE
    // nor CONSUMABLE.
    const bool numeric = r.valueType == TQ_NUMERIC;
    if (const char *interval = given(keys[RK_INTERVAL])) {
        // atoi stops at the first non-digit: "30s" gives 30, while "abc" gives 0 and is refused
        // below.
        int seconds = atoi(interval);
        if (seconds < 1) {
            tq_syslog(
                LOG_ERR,
                "%s: %s(%d): INTERVAL <%s> for resource <%s> should be a integer greater than 0; ignoring "
                "resource <%s> in section resource",
                fn, fname, lineNum, interval, name, name);
            return false;
        }
        r.interval = seconds;
        // An interval marks the resource as dynamic whatever its type; do_Resources counts only
        // numeric ones as load indices.
        r.flags |= RESF_DYNAMIC;
    }
    const char *increasing = given(keys[RK_INCREASING]);
    if (!increasing && numeric) {
        tq_syslog(
            LOG_ERR,
            "%s: %s(%d): No INCREASING specified for a numeric resource <%s>; ignoring resource <%s> in "
            "section resource",
            fn, fname, lineNum, name, name);
        return false;
    }
    // Merely a message: the resource is kept, and its order stays NA.
    if (increasing && !numeric) {
        tq_syslog(LOG_ERR,
                  "%s: %s(%d): INCREASING <%s> is not used by the resource <%s> with type <%s>; ignoring "
                  "INCREASING",
                  fn, fname, lineNum, increasing, name, r.valueType == TQ_BOOLEAN ? "BOOLEAN" : "STRING");
    } else if (increasing) {
        if (strcasecmp(increasing, "Y") == 0)
            r.orderType = INCR;
        else if (strcasecmp(increasing, "N") == 0)
            r.orderType = DECR;
        else {
            tq_syslog(LOG_ERR,
                      "%s: %s(%d): INCREASING <%s> for resource <%s> is not valid; ignoring resource <%s> in "
                      "section resource",
                      fn, fname, lineNum, increasing, name, name);
            return false;
        }
    }
    // For a numeric resource an absent RELEASE means the same as Y. N is accepted by leaving the
    // flag off, and any other text refuses the resource.
    if (const char *release = given(keys[RK_RELEASE])) {
        if (!numeric) {
            tq_syslog(LOG_ERR,
                      "doresources:%s(%d): RELEASE cannot be defined for resource <%s> which isn't a numeric "
                      "resource; ignoring resource <%s> in section resource",
                      fname, lineNum, name, name);
            return false;
        }
        if (strcasecmp(release, "Y") == 0)
            r.flags |= RESF_RELEASE;
        else if (strcasecmp(release, "N") != 0) {
            tq_syslog(
                LOG_ERR,
                "doresources:%s(%d): RELEASE defined for resource <%s> should be 'Y', 'y', 'N' or 'n' not "
                "<%s>; ignoring resource <%s> in section resource",
                fname, lineNum, name, release, name);
            return false;
        }
    } else if (numeric) {
        r.flags |= RESF_RELEASE;
    }
    // The flag is the negative one: Y leaves it off, N sets it. Without the key, a numeric
    // resource is consumable, as its order is INCR or DECR by now, and any other type is not.
    if (const char *consumable = given(keys[RK_CONSUMABLE])) {
        if (!numeric) {
            tq_syslog(
                LOG_ERR,
                "%s: %s(%d): CONSUMABLE cannot be defined for resource <%s>. CONSUMABLE must be a numeric "
                "resource; ignoring resource <%s> in section Resource",
                "doresources", fname, lineNum, name, name);
            return false;
        }
        if (strcasecmp(consumable, "N") == 0)
            r.flags |= RESF_NOT_CONSUMABLE;
        else if (strcasecmp(consumable, "Y") != 0) {
            tq_syslog(
                LOG_ERR,
                "%s: %s(%d): CONSUMABLE defined for resource <%s> should be 'Y', 'y', 'N' or 'n' not <%s>; "
                "ignoring resource <%s> in section Resource",
                "doresources", fname, lineNum, name, consumable, name);
            return false;
        }
    } else if (!(numeric && r.orderType != NA)) {
        r.flags |= RESF_NOT_CONSUMABLE;
    }
    if (const char *des = given(keys[RK_DESCRIPTION])) copyName(r.des, sizeof r.des, des);
    return true;
}

} // namespace

// The row with the empty name ends the walks over this table and must stay last. The table is not
// const because applyPredefined switches rows on in place.
struct predefExtRes predefExtRes_[] = {
    {{"tlu", "Time span since last update (Seconds)", TQ_NUMERIC, INCR, 0x106, 15}, "[default]", 0},
    {{"llu", "Last date and time of VUK update (Seconds)", TQ_NUMERIC, INCR, 0x106, 15}, "[default]", 0},
    {{"nprocs", "Number of physical processors", TQ_NUMERIC, DECR, 0x105, 0}, nullptr, 1},
    {{"ncores", "Number of cores per physical processor", TQ_NUMERIC, DECR, 0x105, 0}, nullptr, 1},
    {{"nthreads", "Number of threads per processor core", TQ_NUMERIC, DECR, 0x105, 0}, nullptr, 1},
    {{"setnprocs", "Set the number of processors", TQ_NUMERIC, DECR, 0x305, 0}, nullptr, 0},
    {{"setncores", "Set the total number of cores", TQ_NUMERIC, DECR, 0x305, 0}, nullptr, 0},
    {{"", "", 0, 0, 0, 0}, nullptr, 0},
};

struct tqInfo *sharedTqInfo_(void) {
    return &sharedInfo;
}

// Leaves a state from which growResTable can start afresh: no table, size 0. Pointers into the old
// table are dead afterwards.
void resetSharedTqInfo_(void) {
    free(sharedInfo.resTable);
    sharedInfo.resTable = nullptr;
    resTableSize = 0;
    sharedInfo.nRes = sharedInfo.nTypes = sharedInfo.nModels = 0;
    sharedInfo.numIndx = sharedInfo.numUsrIndx = 0;
}

int initResTable(void) {
    // The new table is allocated before the old one is freed, so on failure the previous
    // definitions stay usable.
    auto *table = (struct resItem *)calloc(kFirstTableSize, sizeof(struct resItem));
    if (!table) return -1;
    free(sharedInfo.resTable);
    sharedInfo.resTable = table;
    resTableSize = kFirstTableSize;
    sharedInfo.numIndx = 0;
    for (int i = 0; i < kNumBuiltIn; i++) {
        table[i] = builtInRes[i];
        // numIndx counts the built-in entries that carry the dynamic flag; do_Resources and
        // tq_addBuiltInExtRes add their own to it later.
        if (table[i].flags & RESF_DYNAMIC) sharedInfo.numIndx++;
    }
    sharedInfo.nRes = kNumBuiltIn;
    return 0;
}

// Makes sure that resTable[nRes] may be written. Sizes go 1000, 2000, 4000 and so on; a size above
// the limit is refused with the table unchanged. Growing may move the table, so references to
// entries have to be taken after this call.
bool growResTable(void) {
    if (sharedInfo.nRes < resTableSize && sharedInfo.resTable) return true;
    int size = resTableSize > 0 ? resTableSize * 2 : kFirstTableSize;
    if (size > TQ_MAXRESOURCES * 64) return false;
    auto *table = (struct resItem *)realloc(sharedInfo.resTable, (size_t)size * sizeof(struct resItem));
    if (!table) return false;
    // realloc leaves the added part undefined; it is cleared to match the zeroed entries calloc
    // gave.
    memset(table + resTableSize, 0, (size_t)(size - resTableSize) * sizeof(struct resItem));
    sharedInfo.resTable = table;
    resTableSize = size;
    return true;
}

const struct resItem *builtInResTable_(int *count) {
    if (count) *count = kNumBuiltIn;
    return builtInRes;
}

// Exact, case-sensitive comparison, unlike the words of KEP_PREDEFINED_RESOURCES. A table not yet
// built gives -1, as an unknown name does.
int findSharedRes_(const char *name) {
    if (!name || !sharedInfo.resTable) return -1;
    for (int i = 0; i < sharedInfo.nRes; i++)
        if (strcmp(sharedInfo.resTable[i].name, name) == 0) return i;
    return -1;
}

bool hasReservedChar(const char *name) {
    return name && strpbrk(name, TQ_RESERVED_CHARS) != nullptr;
}

// Tells whether a Resource section is barred from defining the name. A row that is disabled or
// flagged as redefinable does not bar it.
int tq_isBuiltInExtRes(const char *name) {
    applyPredefined();
    if (!name) return 0;
    for (const struct predefExtRes *p = predefExtRes_; p->res.name[0]; p++)
        if (p->enabled && !(p->res.flags & RESF_REDEFINABLE) && strcmp(p->res.name, name) == 0) return 1;
    return 0;
}

// Appends the enabled predefined rows to the shared table. It has to run after the Resource
// sections are read if their definitions are to take precedence.
int tq_addBuiltInExtRes(void) {
    applyPredefined();
    for (const struct predefExtRes *p = predefExtRes_; p->res.name[0]; p++) {
        if (!p->enabled) continue;
        // The definition already in the table stays and the predefined one is skipped. This also
        // keeps a second call from adding the same rows again.
        if (findSharedRes_(p->res.name) >= 0) {
            tq_syslog(
                LOG_WARNING,
                "%s: resource %s has defined in external resource, xvuk will override predefined external "
                "resource",
                "tq_addBuiltInExtRes", p->res.name);
            continue;
        }
        if (!growResTable()) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "tq_addBuiltInExtRes", "realloc");
            return -1;
        }
        struct resItem &r = sharedInfo.resTable[sharedInfo.nRes++];
        r = p->res;
        // The row's own flags are replaced, not added to: the entry starts as global only, and the
        // dynamic flag is worked out from its interval.
        r.flags = RESF_GLOBAL;
        // With the rows above, tlu and llu have interval 15 and become load indices once enabled;
        // nprocs has 0 and stays static.
        if (r.interval >= 1 && r.valueType == TQ_NUMERIC) {
            r.flags |= RESF_DYNAMIC;
            sharedInfo.numIndx++;
            sharedInfo.numUsrIndx++;
        }
    }
    return 0;
}

int getGpuAutoConfigInLib(void) {
    return gpuAutoConfig;
}

void setGpuAutoConfigInLib(int value) {
    gpuAutoConfig = value;
}

int getTvqGpuNewSyntax(void) {
    return gpuNewSyntax;
}

void setTvqGpuNewSyntax(int value) {
    gpuNewSyntax = value;
}

// Forgets the GPU definitions seen so far, for a fresh reading of the configuration. Once the
// switch is settled the evidence is left alone.
void clearGpuDefined_(void) {
    if (gpuAutoConfig == -1) gpuDefined = false;
}

// Decides once, after the Resource sections were read: GPU resources defined by hand turn
// autoconfiguration off, none turn it on. With gpuNewSyntax at -1 and no GPU resource defined,
// both switches end as 1. Later calls return at the first test.
void settleGpuSwitches_(void) {
    if (gpuAutoConfig != -1) return;
    gpuAutoConfig = gpuDefined ? 0 : 1;
    if (gpuNewSyntax == -1) gpuNewSyntax = gpuAutoConfig;
}

// Frees the values of one row but keeps the positions, so the next row can be mapped with the same
// header.
void freeKeyList(struct keymap *keyList) {
    if (!keyList) return;
    for (keymap *k = keyList; k->key; k++)
        if (k->position != -1) {
            free(k->val);
            k->val = nullptr;
        }
}

// Reads one Resource section: a header line of keywords, then a row per resource. True means the
// rows were gone through, even if some or all were refused with a message; false means the section
// had no usable header or rows, or the table could not grow.
bool do_Resources(FILE *fp, int *lineNum, const char *fname, int includeFlag) {
    static const char fn[] = "do_Resources";
    const char *f = fname ? fname : "";
    int errFlag = 0;
    // In the order of ResKey, as given(keys[RK_...]) relies on it; the null key ends the list.
    keymap keys[] = {{(char *)"RESOURCENAME", nullptr, -1}, {(char *)"TYPE", nullptr, -1},
                     {(char *)"INTERVAL", nullptr, -1},     {(char *)"INCREASING", nullptr, -1},
                     {(char *)"RELEASE", nullptr, -1},      {(char *)"CONSUMABLE", nullptr, -1},
                     {(char *)"DESCRIPTION", nullptr, -1},  {nullptr, nullptr, -1}};
    // Takes includeFlag and errFlag by reference, so what the line reader notes in them carries
    // over from one line to the next.
    auto next = [&]() { return getNextLineFilterInclude(fp, lineNum, 1, f, &includeFlag, &errFlag); };
    char *line = next();
    if (!line) {
        tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, *lineNum, "resource");
        return false;
    }
    // A section that ends before its header line is a failure, unlike one with a header and no
    // rows.
    if (isSectionEnd(line, f, lineNum, "resource")) return false;
    if (tqconf::horizontalRefused(line, fp, lineNum, fn, f, "resource", "resource")) return false;
    if (!keyMatch(keys, line, 0)) {
        tq_syslog(LOG_ERR, "%s: %s(%d): keyword line format error for section resource, ignoring section", fn,
                  f, *lineNum);
        tq_syslog(LOG_ERR, "do_Resources: %s", line);
        // Moves past the rest of the section, whose rows mean nothing without a header.
        doSkipSection(fp, lineNum, f, "resource");
        return false;
    }
    struct tqInfo &info = sharedInfo;
    while ((line = next()) != nullptr) {
        if (isSectionEnd(line, f, lineNum, "resource")) return true;
        if (mapValues(keys, line) < 0) {
            tq_syslog(LOG_ERR, "%s: %s(%d): values do not match keys for section resource, ignoring line", fn,
                      f, *lineNum);
            continue;
        }
        // Points into the mapped values, so the row must not be released before name is last used.
        const char *name = given(keys[RK_NAME]);
        bool perDevice = false;
        if (!name) {
            /* A header without RESOURCENAME leaves every row nameless. */
            tq_syslog(LOG_ERR, "%s: %s(%d): No RESOURCENAME given in section resource, ignoring line", fn, f,
                      *lineNum);
        } else if (resourceNameAllowed(name, f, *lineNum, &perDevice)) {
            if (!growResTable()) {
                tq_syslog(LOG_ERR, "%s: %s() failed, %m.", fn, "realloc");
                freeKeyList(keys);
                return false;
            }
            // The entry is built in the first free slot and counted only when fillResource accepts
            // it. A refused row leaves nRes alone, and the next candidate clears the slot and
            // takes it.
            struct resItem &r = info.resTable[info.nRes];
            memset(&r, 0, sizeof r);
            copyName(r.name, sizeof r.name, name);
            r.flags = RESF_GLOBAL | (perDevice ? RESF_GPU_DEVICE : 0);
            r.valueType = TQ_BOOLEAN;
            r.orderType = NA;
            if (fillResource(r, keys, f, *lineNum)) {
                info.nRes++;
                // Both counters rise, as a load index defined here is a user-defined one. A
                // numeric row with INTERVAL 60 counts; the same row without INTERVAL does not.
                if (r.valueType == TQ_NUMERIC && r.interval > 0) {
                    info.numIndx++;
                    info.numUsrIndx++;
                }
            }
        }
        freeKeyList(keys);
    }
    // The file ended inside the section: that is reported, but the resources read so far are kept
    // and the result is true.
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, *lineNum, "resource");
    freekeyval(keys);
    return true;
}
