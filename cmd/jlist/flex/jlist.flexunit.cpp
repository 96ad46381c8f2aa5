/* Resource columns of the flexible-output engine: the format parser with
 * wildcards and unit labels, the printers that append the labels, and the
 * resource and GPU value tables of the host being printed. */
#include "cmd/jlist/flex/jlist.flexunit.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <json-c/json.h>

#include <string>
#include <vector>

#include "base/intlib/intlibout.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "cmd/jlist/flex/jlist.flex.int.h"
#include "base/lib/lib.nomem.h"

// Set before each column is fetched by the text printer and by display_JSON_Records_ForUnit.
// display_JSON_Records does not touch it, so after a record it still holds the index of the last
// column reached.
int flexColumnPosition = 0;

namespace {

// The two name tables are used as sets and carry no data. allRscHT maps a resource name to a
// string copy that the table owns, which is why it is dropped differently.
hTab _keywordsDR, _keywordsGPU, allRscHT;
// Each flag says that its table has been initialised. Lookups and frees test the flag first, so a
// table that was never set up, or was already dropped, is not touched.
bool drReady = false, gpuReady = false, rscReady = false;
bool unitHeaderPending = true;

// Entered once under the plain name, while the names of gpuPerGpu get a GPU number appended, as in
// gpu_temp0 and gpu_temp1.
const char *const gpuHostWide[] = {"gpu_driver",   "gpu_shared_avg_ut", "gpu_shared_avg_mut",
                                   "gpu_topology", "gpu_maxfactor",     "gpu_matrix"};
const char *const gpuPerGpu[] = {"gpu_mode",   "gpu_temp",  "gpu_ecc",    "gpu_model", "gpu_ut",
                                 "gpu_mut",    "gpu_power", "gpu_mtotal", "gpu_mused", "gpu_pstate",
                                 "gpu_status", "gpu_error", "gpu_factor", "gpu_busid"};
const int MIN_GPU_NAMES = 8;

/* Names that may carry neither "S" nor "D", and the further ones that may
 * not carry "D". */
const char *const noUnitS[] = {"HOST_NAME", "status", "r15s",     "r1m",        "r15m",   "ut",
                               "pg",        "io",     "ls",       "it",         "type",   "model",
                               "cpuf",      "ncpus",  "server",   "RESOURCES",  "ndisks", "rexpri",
                               "nprocs",    "ncores", "nthreads", "RUN_WINDOWS"};
const char *const noUnitD[] = {"mem", "tmp", "swp", "maxmem", "maxswp", "maxtmp"};

// The names must equal the keys that fillAllRscHT stored, because mode 1 of fillGpuRscVals looks
// them up unchanged. The array itself is handed out and refilled, so its rows start with null
// values and no slots.
gpuRscVal gpuRVs[] = {{"ngpus", 0, nullptr, 0, 0},
                      {"ngpus_shared", 0, nullptr, 0, 0},
                      {"ngpus_excl_t", 0, nullptr, 0, 0},
                      {"ngpus_excl_p", 0, nullptr, 0, 0},
                      {"ngpus_prohibited", 0, nullptr, 0, 0},
                      {"gpu_shared_avg_mut", 0, nullptr, 0, 0},
                      {"gpu_shared_avg_ut", 0, nullptr, 0, 0},
                      {"ngpus_physical", 0, nullptr, 0, 0}};
// These names are only the stems of keys: mode 2 of fillGpuRscVals appends the GPU number before
// the lookup.
gpuRscVal gpuLoadRVs[] = {
    {"gpu_model", 0, nullptr, 0, 0},  {"gpu_mode", 0, nullptr, 0, 0},  {"gpu_temp", 0, nullptr, 0, 0},
    {"gpu_ecc", 0, nullptr, 0, 0},    {"gpu_ut", 0, nullptr, 0, 0},    {"gpu_mut", 0, nullptr, 0, 0},
    {"gpu_mtotal", 0, nullptr, 0, 0}, {"gpu_mused", 0, nullptr, 0, 0}, {"gpu_pstate", 0, nullptr, 0, 0},
    {"gpu_status", 0, nullptr, 0, 0}, {"gpu_error", 0, nullptr, 0, 0}};
const int N_GPU_RVS = (int)(sizeof gpuRVs / sizeof gpuRVs[0]);
const int N_GPU_LOAD_RVS = (int)(sizeof gpuLoadRVs / sizeof gpuLoadRVs[0]);

bool inList(const char *name, const char *const *list, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (strcasecmp(name, list[i]) == 0) return true;
    return false;
}

// Clearing the flag makes a second call do nothing. freeData is set only for allRscHT, whose
// entries own their strings; the name tables have no data to release.
void dropTable(hTab &t, bool &ready, bool freeData) {
    if (!ready) return;
    h_freeTab_(&t, freeData ? nullptr : HTAB_KEEP_DATA);
    ready = false;
}

// True only when the name was not there before. AddDynamicResourceName reports a repeat from this
// result, while AddGpuResourceName ignores it.
bool addName(hTab &t, const char *name) {
    int isNew = 0;
    hEnt *e = h_addEnt_(&t, name, &isNew);
    return e && isNew;
}

bool hasName(hTab &t, bool ready, const char *name) {
    return ready && h_getEnt_(&t, name) != nullptr;
}

/* Names of a table in its own iteration order. */
std::vector<std::string> namesOf(hTab &t, bool ready) {
    // The names are copied out, so the caller can look up entries while it goes through the list
    // without depending on the table's cursor.
    std::vector<std::string> v;
    if (!ready) return v;
    sTab cur;
    for (hEnt *e = h_firstEnt_(&t, &cur); e; e = h_nextEnt_(&cur))
        v.push_back(e->keyname);
    return v;
}

/* The records of the parse being built, grown by doubling: the first time
 * into a new array (the caller's stays the caller's), then in place. */
struct Parse {
    // Points at the caller's array until the first growth, and from then on at an array this parse
    // owns.
    struct colFmt *recs = nullptr;
    int capacity = 0;
    int count = 0;
    // Chooses between a fresh array with a copy and a realloc, and tells the failure path whether
    // recs may be freed. Setting it while recs is still the caller's would free memory the parse
    // does not own.
    bool grown = false;
    bool noheader = false;
    char delimiter = ' ';
    std::vector<const struct column *> rows; /* rows already in the format */
    std::vector<std::string> resources;      /* resources already in the format */
};

/* Appends one column of row (for the resource res, or the row itself). */
struct colFmt *_getColumnFormatWithUnit(Parse &p, const struct column *row, const char *res,
                                        const char *typed) {
    // A capacity of 4 becomes 8 when the fifth column arrives; a capacity of 0, as with a null
    // array, starts at 8.
    if (p.count >= p.capacity) {
        int bigger = p.capacity > 0 ? 2 * p.capacity : 8;
        struct colFmt *n;
        if (!p.grown) {
            n = (struct colFmt *)calloc((size_t)bigger, sizeof(struct colFmt));
            if (!n) {
                fprintf(stderr, "%s: %s() failed.", "_getColumnFormatWithUnit", "calloc");
                return nullptr;
            }
            if (p.count > 0) memcpy(n, p.recs, (size_t)p.count * sizeof(struct colFmt));
        } else {
            // The result goes into n first: when realloc fails the old block is still valid,
            // p.recs still points at it, and the caller's cleanup can free it.
            n = (struct colFmt *)realloc(p.recs, (size_t)bigger * sizeof(struct colFmt));
            if (!n) {
                fprintf(stderr, "%s: %s() failed.", "_getColumnFormatWithUnit", "realloc");
                return nullptr;
            }
        }
        p.recs = n;
        p.capacity = bigger;
        p.grown = true;
    }
    // The returned pointer is good only until the next append, since growth may move the array.
    struct colFmt *rec = &p.recs[p.count++];
    // Needed for every record, because both realloc and the caller's own array can hand over
    // memory with old contents.
    memset(rec, 0, sizeof(*rec));
    const char *name = res ? res : typed;
    snprintf(rec->name, sizeof(rec->name), "%s", name);
    // With noheader the field stays empty, and display_flexibleOutput_ForUnit takes an empty
    // header in the first column as the sign to print no header line.
    if (!p.noheader) snprintf(rec->header, sizeof(rec->header), "%s", res ? res : flexCanonicalName(row));
    rec->align = FLEX_ALIGN_LEFT;
    rec->fill = '-';
    rec->delimiter = p.delimiter;
    rec->row = const_cast<struct column *>(row);
    return rec;
}

// Tests and records in one step, so it must be called once for each candidate column. Resources
// are compared by name because all those of one kind share the same pseudo-row; comparing rows
// would let only the first of them in.
bool alreadyIn(Parse &p, const struct column *row, const char *res) {
    if (res) {
        for (const std::string &r : p.resources)
            if (r == res) return true;
        p.resources.push_back(res);
        return false;
    }
    for (const struct column *r : p.rows)
        if (r == row) return true;
    p.rows.push_back(row);
    return false;
}

// The pseudo-rows come from the caller's own column table. Without one, a resource name has no
// renderer, so the parse ends here with a message.
const struct column *pseudoRow(hTab *kw, const char *name) {
    hEnt *e = kw ? h_getEnt_(kw, name) : nullptr;
    if (!e || !e->hData) {
        fprintf(stderr, "%s failed to initialize.\n", name);
        return nullptr;
    }
    return (const struct column *)e->hData;
}

bool isPseudo(const char *name) {
    return strcmp(name, FLEX_DYNAMIC_ROW) == 0 || strcmp(name, FLEX_GPU_ROW) == 0;
}

// With no resource table, or a name that is not in it, the answer is true and the unit is
// accepted.
bool numericResource(const struct tqInfo *rsc, const char *name) {
    for (int i = 0; rsc && rsc->resTable && i < rsc->nRes; i++)
        if (strcmp(rsc->resTable[i].name, name) == 0) return rsc->resTable[i].valueType == TQ_NUMERIC;
    return true; /* unknown to the table: nothing says it is not a number */
}

/* The width and unit after the first colon into rec; false after a
 * message. */
bool widthAndUnit(const std::string &tok, const std::string &after, struct colFmt *rec,
                  const std::string &field, bool dynamicRes, const struct tqInfo *rsc) {
    // Accepted forms are a width, a unit, or a width and a unit, each with an optional leading
    // minus. "-10:MB" gives right alignment, width 10 and unit MB; "10" sets only the width and
    // "MB" only the unit.
    const char *q = after.c_str();
    if (*q == '-') {
        rec->align = FLEX_ALIGN_RIGHT;
        q++;
    }
    const char *unitText = nullptr;
    if (*q == '\0') {
        fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n",
                tok.c_str());
        return false;
    }
    if (isdigit((unsigned char)*q)) {
        long w = 0;
        const char *d = q;
        // Reading stops as soon as the value passes the maximum, so a long run of digits cannot
        // overflow w; the range test below then refuses it.
        while (isdigit((unsigned char)*d) && w <= FLEX_MAX_WIDTH) {
            w = w * 10 + (*d - '0');
            d++;
        }
        // Refuses text stuck to the number ("12x"), a width of zero, one above the maximum, and a
        // second colon after the unit ("5:a:b").
        bool bad =
            (*d != ':' && *d != '\0') || w < 1 || w > FLEX_MAX_WIDTH || (*d == ':' && strchr(d + 1, ':'));
        if (bad) {
            fprintf(stderr,
                    "Error in <%s>: The specified width in the format string must be an integer between 1 "
                    "and %d.\n",
                    tok.c_str(), FLEX_MAX_WIDTH);
            return false;
        }
        rec->width = (int)w;
        if (*d == ':') {
            unitText = d + 1;
            if (*unitText == '\0') {
                fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n",
                        tok.c_str());
                return false;
            }
        }
    } else {
        // The width has to come before the unit, so "MB:10" is refused here.
        if (strchr(q, ':')) {
            fprintf(stderr,
                    "Error in <%s>: The specified width in the format string must be an integer between 1 "
                    "and %d.\n",
                    tok.c_str(), FLEX_MAX_WIDTH);
            return false;
        }
        unitText = q;
    }
    if (!unitText) return true;
    if (_CheckUnit(unitText, rec, field.c_str()) != 0) return false;
    // _CheckUnit has just stored the label in rec, so it can be compared here. It knows only the
    // built-in names; whether a run-time resource is numeric has to come from rsc.
    if (dynamicRes && (strcmp(rec->unit, "S") == 0 || strcmp(rec->unit, "D") == 0) &&
        !numericResource(rsc, field.c_str())) {
        fprintf(stderr,
                "Error in <%s>: This field cannot use the specified unit \"%s\" because it is not a numeric "
                "type.\n",
                field.c_str(), rec->unit);
        return false;
    }
    return true;
}

/* Unit label appended unless it stands for no label or the value is none. */
std::string withUnit(const char *value, const struct colFmt *fmt) {
    // "S" and "D" are accepted as units but leave the text as it is. With unit "GB" the value "12"
    // becomes "12GB", while "-" stays "-".
    std::string v = value;
    if (v.empty() || v == "-" || !fmt->unit[0] || strcmp(fmt->unit, "S") == 0 || strcmp(fmt->unit, "D") == 0)
        return v;
    return v + fmt->unit;
}

// Builds one object for the record, which the caller then owns and must release with
// json_object_put. The units flag turns on three things together: the column position, the labels
// and the emptying of "-".
struct json_object *jsonRecord(const struct jobInfoEnt *rec, struct colFmt *recs, int count, bool units,
                               const char *who) {
    if (!rec || !recs || count < 1) return nullptr;
    struct json_object *obj = json_object_new_object();
    if (!obj) flexAllocFailed(who, "malloc");
    std::vector<char> &buf = flexValueBuffer(who);
    for (int i = 0; i < count; i++) {
        if (units) flexColumnPosition = i;
        if (flexFetchValue(rec, &recs[i], buf, who) < 0) {
            // Releases the object together with the values already added, so a failed column
            // yields null and not a partial record.
            json_object_put(obj);
            return nullptr;
        }
        // The buffer is reused for the next column, so the text is copied into a string before
        // anything else is fetched.
        std::string v = units ? withUnit(buf.data(), &recs[i]) : std::string(buf.data());
        if (units && v == "-") v.clear();
        struct json_object *val = json_object_new_string(v.c_str());
        if (!val) flexAllocFailed(who, "malloc");
        // The object takes over the reference to val, which therefore needs no release of its own.
        json_object_object_add(obj, recs[i].header, val);
    }
    return obj;
}

// Drops the previous host's values and gives each row empty slots. calloc leaves the slots null,
// so they can be freed or printed before they are filled; with zero slots values stays null.
void clearRows(gpuRscVal *rows, int count, int slots) {
    freeGpuRscVal(rows, count);
    for (int i = 0; i < count; i++) {
        rows[i].numSlots = slots;
        rows[i].values = slots > 0 ? (char **)calloc((size_t)slots, sizeof(char *)) : nullptr;
        if (slots > 0 && !rows[i].values) flexAllocFailed("fillGpuRscVals", "calloc");
    }
}

} // namespace

// Calling it again discards the names added so far. It has to run before AddDynamicResourceName,
// which returns -1 without a table.
int init_DynamicResource_HashTab(int count) {
    dropTable(_keywordsDR, drReady, false);
    h_initTab_(&_keywordsDR, 2 * (count > 0 ? count : 1));
    drReady = true;
    return 0;
}

int init_GpuResource_HashTab(int count) {
    dropTable(_keywordsGPU, gpuReady, false);
    h_initTab_(&_keywordsGPU, count > 0 ? count : 1);
    gpuReady = true;
    return 0;
}

int AddDynamicResourceName(const char *name) {
    if (!drReady || !name || !*name) return -1;
    if (addName(_keywordsDR, name)) return 0;
    fprintf(stderr, "One name(%s) can not be used twice.\n", name);
    return -1;
}

void AddGpuResourceName(struct hostInfoEnt *hosts, int count) {
    if (!gpuReady || !hosts || count < 1) return;
    // The cap of FLEX_MAX_GPUS wins over the largest host. If the largest host has 10 GPUs, each
    // per-GPU name is entered with 0 to 9, which makes 14 * 10 + 6 = 146 names.
    int most = MIN_GPU_NAMES;
    for (int i = 0; i < count; i++)
        if (hosts[i].gpuData && hosts[i].gpuData->ngpus > most) most = hosts[i].gpuData->ngpus;
    if (most > FLEX_MAX_GPUS) most = FLEX_MAX_GPUS;
    for (const char *n : gpuHostWide)
        addName(_keywordsGPU, n);
    for (const char *n : gpuPerGpu)
        for (int g = 0; g < most; g++)
            addName(_keywordsGPU, (std::string(n) + std::to_string(g)).c_str());
}

// The checks run in a fixed order and the first that fails gives the message. rec is written only
// after all have passed and may be null when only the check is wanted.
int _CheckUnit(const char *unit, struct colFmt *rec, const char *field) {
    size_t len = unit ? strlen(unit) : 0;
    const char *f = field ? field : "";
    if (len < 1) {
        fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n", f);
        return 1;
    }
    if (!isalpha((unsigned char)unit[0])) {
        fprintf(stderr, "Error in <%s>:  The first character in the unit string must be a letter.\n", f);
        return 1;
    }
    /* the characters a label may hold are checked before its length */
    for (size_t i = 1; i < len && i < 3; i++) {
        // Looks at no more than the second and third characters. "M-BX" is therefore reported for
        // its dash, and "MBXY" passes this loop to be reported for its length.
        if (!isalnum((unsigned char)unit[i])) {
            fprintf(
                stderr,
                "Error in <%s>:  The second and third characters in the unit string must be alphanumeric.\n",
                f);
            return 1;
        }
    }
    if (len > 3) {
        fprintf(stderr, "Error in <%s>: The unit string must be between 1 and 3 characters wide.\n", f);
        return 1;
    }
    // Field names are compared without regard to case, but the units are not: a lower-case "s" is
    // an ordinary label and is appended to the values.
    bool builtIn = inList(f, noUnitS, sizeof noUnitS / sizeof noUnitS[0]);
    if (strcmp(unit, "S") == 0 && builtIn) {
        fprintf(stderr, "Error in <%s>: This built-in resource cannot use the specified unit \"S\".\n", f);
        return 1;
    }
    // The names of noUnitD are refused only here, so "mem" accepts "S" but not "D".
    if (strcmp(unit, "D") == 0 && (builtIn || inList(f, noUnitD, sizeof noUnitD / sizeof noUnitD[0]))) {
        fprintf(stderr, "Error in <%s>: This built-in resource cannot use the specified unit \"D\".\n", f);
        return 1;
    }
    if (rec) snprintf(rec->unit, sizeof(rec->unit), "%s", unit);
    return 0;
}

namespace {

// Each token is turned into a list of matching columns, and each match is appended once with the
// token's width and unit. *recs and *count are assigned only at the end, so a failure leaves both
// as the caller set them.
int parseFormatSteps(const char *format, int noheader, int *count, struct colFmt **recs,
                     const struct tqInfo *rsc, int keepCase) {
    if (!count || !recs) return -1;
    std::vector<std::string> tokens;
    char delimiter = ' ';
    if (flexSplitFormat(format, &delimiter, tokens) < 0) return -1;
    hTab *kw = flexKeywordTable();
    Parse p;
    p.recs = *recs;
    // On entry *count means capacity and counts only when there is an array. Records are written
    // from index 0, over whatever the array held.
    p.capacity = *recs ? *count : 0;
    p.noheader = noheader != 0;
    p.delimiter = delimiter;
    /* The columns this call grew are released on every failure, storage
     * running out on the way included. */
    struct Release {
        Parse &p;
        bool kept = false;
        // Also runs when an exception unwinds the function. An array that was never grown belongs
        // to the caller and is left alone.
        ~Release() {
            if (!kept && p.grown) free(p.recs);
        }
    } release{p};
    for (const std::string &tok : tokens) {
        size_t colon = tok.find(':');
        // Without a colon, find returns npos and substr takes the whole token. typed keeps the
        // user's spelling for messages and for the column name, while name is cut to length and
        // lowered for lookups.
        std::string typed = tok.substr(0, colon);
        std::string name = typed.substr(0, FLEX_MAX_NAMELEN);
        if (!keepCase)
            for (char &c : name)
                c = (char)tolower((unsigned char)c);
        // The pseudo-rows share the keyword table with real fields, so they must be refused by
        // name; they are reached only through the resources they stand for.
        if (name == FLEX_DYNAMIC_ROW || name == FLEX_GPU_ROW) {
            fprintf(stderr, "<%s> in the format string is not a valid field name.\n", typed.c_str());
            return -1;
        }
        size_t stars = 0;
        for (char c : name)
            stars += c == '*';
        if (stars > 1) {
            fprintf(stderr, "The <%s> field cannot contain more than one wildcard (*) character.\n",
                    typed.c_str());
            return -1;
        }
        /* The columns this token stands for: a row, or a resource of one of
         * the pseudo-rows. */
        struct Match {
            const struct column *row;
            std::string res; /* empty for a row of its own */
            std::string shown;
            bool dynamicRes;
        };
        std::vector<Match> matches;
        // An exact name is tried as a keyword, then as a dynamic resource, then as a GPU name. The
        // first hit wins, so a keyword hides a resource of the same name.
        if (stars == 0) {
            hEnt *e = kw ? h_getEnt_(kw, name.c_str()) : nullptr;
            if (e && e->hData) {
                matches.push_back({(const struct column *)e->hData, "", typed, false});
            } else if (hasName(_keywordsDR, drReady, name.c_str())) {
                const struct column *row = pseudoRow(kw, FLEX_DYNAMIC_ROW);
                if (!row) return -1;
                matches.push_back({row, name, name, true});
            } else if (hasName(_keywordsGPU, gpuReady, name.c_str())) {
                const struct column *row = pseudoRow(kw, FLEX_GPU_ROW);
                if (!row) return -1;
                matches.push_back({row, name, name, false});
            } else {
                fprintf(stderr, "<%s> in the format string is not a valid field name.\n", typed.c_str());
                return -1;
            }
        } else {
            // A wildcard collects from all three tables, keywords first. One that matches nothing
            // gives no message of its own; only a format that ends with no column at all is
            // refused.
            for (const std::string &k : namesOf(*kw, kw != nullptr)) {
                if (isPseudo(k.c_str()) || !matchNameEx(name.c_str(), k.c_str())) continue;
                matches.push_back({(const struct column *)h_getEnt_(kw, k.c_str())->hData, "", k, false});
            }
            for (int set = 0; set < 2; set++) {
                std::vector<std::string> names =
                    set == 0 ? namesOf(_keywordsDR, drReady) : namesOf(_keywordsGPU, gpuReady);
                const struct column *row = nullptr;
                for (const std::string &r : names) {
                    if (!matchNameEx(name.c_str(), r.c_str())) continue;
                    // The pseudo-row is looked up at the first match, so a listing without that
                    // row fails only when a resource of that kind is really selected.
                    if (!row && !(row = pseudoRow(kw, set == 0 ? FLEX_DYNAMIC_ROW : FLEX_GPU_ROW))) return -1;
                    matches.push_back({row, r, r, set == 0});
                }
            }
        }
        for (const Match &m : matches) {
            // The first mention of a column decides its width and unit. In "mem:10 m*" the
            // wildcard skips mem, and mem keeps width 10.
            if (alreadyIn(p, m.row, m.res.empty() ? nullptr : m.res.c_str())) continue;
            struct colFmt *rec =
                _getColumnFormatWithUnit(p, m.row, m.res.empty() ? nullptr : m.res.c_str(), m.shown.c_str());
            if (!rec) return -1;
            // The same specification applies to each column of a wildcard, so "ngpus*:5" gives
            // width 5 to all of its matches. One refusal ends the whole parse.
            if (colon != std::string::npos && !widthAndUnit(tok, tok.substr(colon + 1), rec,
                                                            m.res.empty() ? typed : m.res, m.dynamicRes, rsc))
                return -1;
        }
    }
    if (p.count == 0) {
        fprintf(stderr, "There are no output fields that match the specified output field string.\n");
        return -1;
    }
    // From here the array belongs to the caller, so the cleanup must no longer free it.
    release.kept = true;
    *recs = p.recs;
    *count = p.count;
    flexSetParsed(p.recs, p.count);
    return p.count;
}

} // namespace

/* A format that cannot be held for want of memory is refused. */
int parseFormatStringForUnit(const char *format, int noheader, int *count, struct colFmt **recs,
                             const struct tqInfo *rsc, int keepCase) {
    // Strings and vectors report lack of memory by an exception. By the time the second function
    // runs, unwinding has already released a grown array.
    return tq_onNoMemory([&] { return parseFormatSteps(format, noheader, count, recs, rsc, keepCase); },
                         [&]() -> int {
                             fprintf(stderr, "%s: %s\n", "parseFormatString", strerror(ENOMEM));
                             return -1;
                         });
}

void display_flexibleOutput_ForUnit(const struct jobInfoEnt *rec, struct colFmt *recs, int count) {
    const char *who = "display_flexibleOutput_ForUnit";
    if (!rec || !recs || count < 1) return;
    if (unitHeaderPending) {
        // Cleared even when the header turns out to be empty, so only the first record of the
        // process can bring a header line.
        unitHeaderPending = false;
        if (recs[0].header[0]) {
            for (int i = 0; i < count; i++) {
                // A header given by the column's row comes before the one the parser stored, which
                // serves as the fallback.
                const char *h = recs[i].row->header ? recs[i].row->header : recs[i].header;
                print_default(h, &recs[i]);
                if (i < count - 1) putchar(recs[i].delimiter);
            }
            putchar('\n');
        }
    }
    std::vector<char> &buf = flexValueBuffer(who);
    for (int i = 0; i < count; i++) {
        // Must be set before the fetch, because the renderer of a pseudo-row finds its resource
        // through this position.
        flexColumnPosition = i;
        if (flexFetchValue(rec, &recs[i], buf, who) < 0) {
            fflush(stdout);
            return;
        }
        std::string v = withUnit(buf.data(), &recs[i]);
        // The label is joined to the value before printing, so the row's printer and print_default
        // both receive it as part of the text.
        if (recs[i].row->print)
            recs[i].row->print(v.c_str(), &recs[i]);
        else
            print_default(v.c_str(), &recs[i]);
        if (i < count - 1) putchar(recs[i].delimiter);
    }
    putchar('\n');
}

struct json_object *display_JSON_Records_ForUnit(const struct jobInfoEnt *rec, struct colFmt *recs,
                                                 int count) {
    return jsonRecord(rec, recs, count, true, "display_JSON_Records_ForUnit");
}

struct json_object *display_JSON_Records(const struct jobInfoEnt *rec, struct colFmt *recs, int count) {
    return jsonRecord(rec, recs, count, false, "display_JSON_Records");
}

// Builds the table for one host in place of the last one, so pointers got earlier from
// getAllRscValue are no longer valid. All values are copied, and the caller may release its lists
// afterwards.
void fillAllRscHT(int size, char **names, char **values, int count, char **names2, const float *values2,
                  char **formats2, int count2, int fit) {
    freeAllRscHT();
    h_initTab_(&allRscHT, 2 * (size > 0 ? size : 1));
    rscReady = true;
    auto add = [](const char *name, const char *value) {
        int isNew = 0;
        hEnt *e = h_addEnt_(&allRscHT, name, &isNew);
        if (!e) flexAllocFailed("fillAllRscHT", "malloc");
        if (!isNew) {
            fprintf(stderr, "Duplicate resource name(%s).Its value(%s) is ignored .\n", name, value);
            return;
        }
        char *copy = strdup(value);
        if (!copy) flexAllocFailed("fillAllRscHT", "malloc");
        e->hData = (int *)copy;
    };
    for (int i = 0; names && values && i < count; i++)
        if (names[i] && values[i]) add(names[i], values[i]);
    for (int i = 0; names2 && values2 && formats2 && i < count2; i++) {
        if (!names2[i] || !formats2[i]) continue;
        char text[512];
        /* The formats are the caller's own column formats. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(text, sizeof text, formats2[i], (double)values2[i]);
#pragma GCC diagnostic pop
        // For "mem" the field is 4, so any text under 5 characters is padded: "12" becomes one
        // blank plus "  12", five characters in all. With fit at 0 a longer text is padded too,
        // and the precision cuts it to its first 4 characters.
        int field = (int)strlen(names2[i]) + 1;
        if ((int)strlen(text) < field + 1 || !fit) {
            char again[512];
            snprintf(again, sizeof again, " %*.*s", field, field, text);
            add(names2[i], again);
        } else {
            add(names2[i], text);
        }
    }
}

void freeAllRscHT(void) {
    dropTable(allRscHT, rscReady, true);
}

// The string still belongs to the table and lasts until the next fillAllRscHT or freeAllRscHT; a
// caller that needs it longer must copy it, as fillGpuRscVals does.
const char *getAllRscValue(const char *name) {
    hEnt *e = rscReady && name ? h_getEnt_(&allRscHT, name) : nullptr;
    return e ? (const char *)e->hData : nullptr;
}

int getNgpus(void) {
    const char *v = getAllRscValue("ngpus");
    // atoi skips leading blanks, so a value that fillAllRscHT padded is read correctly. Text that
    // does not start with a number gives 0.
    return v ? atoi(v) : 0;
}

void fillGpuRscVals(struct gpuRscVal *rows, int count, int ngpus, int mode) {
    if (!rows) return;
    // The mask has 64 bits, and shifting by 64 or more would be undefined.
    if (ngpus > FLEX_MAX_GPUS) ngpus = FLEX_MAX_GPUS;
    for (int r = 0; r < count; r++) {
        gpuRscVal &row = rows[r];
        if (mode == 1) {
            const char *v = getAllRscValue(row.name);
            // A row that is already valid keeps its value. A row whose name the host lacks stays
            // invalid, so getValidGpuRscHeaders leaves it out.
            if (row.valid || !v || row.numSlots < 1 || !row.values) continue;
            free(row.values[0]);
            if (!(row.values[0] = strdup(v))) flexAllocFailed("fillGpuRscVals", "strdup");
            row.mask = 1;
            row.valid = 1;
        } else if (mode == 2) {
            for (int g = 0; g < ngpus && g < row.numSlots && row.values; g++) {
                // Row "gpu_temp" and GPU 3 give the key "gpu_temp3".
                std::string key = std::string(row.name) + std::to_string(g);
                const char *v = getAllRscValue(key.c_str());
                std::string text;
                if (v) {
                    text = v;
                } else {
                    int len = (int)strlen(row.name);
                    char buf[128];
                    // Puts the dash at the end of a field three wider than the name: for "gpu_ut",
                    // 8 blanks and "-", 9 characters. The slot is marked filled like a real value,
                    // so the GPU still gets an entry in this column.
                    snprintf(buf, sizeof buf, "%*.*s", len + 3, len + 1, "-");
                    text = buf;
                }
                free(row.values[g]);
                if (!(row.values[g] = strdup(text.c_str()))) flexAllocFailed("fillGpuRscVals", "strdup");
                // The cast comes before the shift because a plain 1 is an int, too narrow for the
                // upper GPU numbers.
                row.mask |= (uint64_t)1 << g;
                row.valid = 1;
            }
        }
    }
}

// Leaves the rows empty but reusable: the names stay, and a second call finds nothing to free.
// values must be null or come from malloc, calloc or strdup.
void freeGpuRscVal(struct gpuRscVal *rows, int count) {
    for (int r = 0; rows && r < count; r++) {
        for (int i = 0; rows[r].values && i < rows[r].numSlots; i++)
            free(rows[r].values[i]);
        free(rows[r].values);
        rows[r].values = nullptr;
        rows[r].numSlots = 0;
        rows[r].mask = 0;
        rows[r].valid = 0;
    }
}

// Returns the module's own array, which the caller must not free. The next call replaces its
// strings, so a host's values have to be used before the next host is filled.
struct gpuRscVal *fillTqgaugeGpuRVs(int *count, int *ngpus) {
    clearRows(gpuRVs, N_GPU_RVS, 1);
    fillGpuRscVals(gpuRVs, N_GPU_RVS, 0, 1);
    if (count) *count = N_GPU_RVS;
    if (ngpus) *ngpus = getNgpus();
    return gpuRVs;
}

struct gpuRscVal *fillTqgaugeGpuloadRVs(int *count, int *ngpus) {
    int n = getNgpus();
    // The count comes from text and serves as the number of slots, so it is brought into 0 to
    // FLEX_MAX_GPUS first. With 0 GPUs no row becomes valid.
    if (n < 0) n = 0;
    if (n > FLEX_MAX_GPUS) n = FLEX_MAX_GPUS;
    clearRows(gpuLoadRVs, N_GPU_LOAD_RVS, n);
    fillGpuRscVals(gpuLoadRVs, N_GPU_LOAD_RVS, n, 2);
    if (count) *count = N_GPU_LOAD_RVS;
    if (ngpus) *ngpus = n;
    return gpuLoadRVs;
}

char **getValidGpuRscHeaders(struct gpuRscVal *rows, int count) {
    static char **list = nullptr;
    static int listSize = 0;
    if (count < 0) count = 0;
    // One extra place holds the closing null. The list grows when needed and does not shrink, and
    // its entries point at the rows' names without copying them, so neither list nor names may be
    // freed by the caller.
    if (!list || listSize < count + 1) {
        char **n = (char **)realloc(list, (size_t)(count + 1) * sizeof(char *));
        if (!n) {
            fprintf(stderr, "%s: %s() failed.", "getValidGpuRscHeaders()", "calloc");
            exit(-1);
        }
        list = n;
        listSize = count + 1;
    }
    int k = 0;
    for (int i = 0; rows && i < count; i++)
        if (rows[i].valid) list[k++] = const_cast<char *>(rows[i].name);
    list[k] = nullptr;
    return list;
}

void displayGpuRscValues(struct gpuRscVal *rows, int count, int ngpus, int gpu, int space1, int space2) {
    if (!rows || gpu < 0 || gpu >= FLEX_MAX_GPUS) return;
    auto digits = [](int n) {
        int d = 1;
        while (n >= 10) {
            n /= 10;
            d++;
        }
        return d;
    };
    // Blanks that make up for a shorter GPU number: with 12 GPUs the highest number is 11, so GPU
    // 3 gets 2 - 1 = 1 blank before each value. With 10 GPUs the highest is 9 and none is needed.
    int missing = ngpus >= 10 ? digits(ngpus - 1) - digits(gpu) : 0;
    for (int r = 0; r < count; r++) {
        const gpuRscVal &row = rows[r];
        // Host-wide rows filled by mode 1 have only bit 0 set, so their values are printed for GPU
        // 0 alone.
        if (!(row.mask & ((uint64_t)1 << gpu))) continue;
        int slot = row.numSlots == 1 ? 0 : gpu;
        const char *v = row.values && slot < row.numSlots && row.values[slot] ? row.values[slot] : "";
        for (int i = 0; i < missing; i++)
            putchar(' ');
        // Values padded when they were stored already start with a blank, so the separator is
        // added only to those that do not.
        if ((space1 || space2) && v[0] != ' ') putchar(' ');
        fputs(v, stdout);
    }
}
