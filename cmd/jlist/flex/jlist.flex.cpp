/* The flexible-output engine: format parsing, header and rows, JSON records. */
#include "cmd/jlist/flex/jlist.flex.h"
#include "cmd/jlist/flex/jlist.flex.int.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <json-c/json.h>

#include <new>
#include <string>
#include <vector>

#include "cmd/jlist/jlist.jsondoc.h"
#include "kernel/modules/util/lib.table.h"

struct json_object *json_hrusage = nullptr;

namespace {

hTab keywordsHT;
bool keywordsReady = false;
struct colFmt *parsedFmt = nullptr;
int nParsedFmt = -1;
bool defaultUnitParsed = false;
int defaultUnit = 0;
bool headerPending = true;

const char *const unitFields[] = {"mem",       "max_mem",   "avg_mem",    "memlimit", "swap",
                                  "swaplimit", "corelimit", "stacklimit", "hrusage"};

} // namespace

const char *flexCanonicalName(const struct column *row) {
    return row->names[0] ? row->names[0] : "";
}

[[noreturn]] void flexAllocFailed(const char *who, const char *call) {
    fprintf(stderr, "%s: %s() failed.", who, call);
    exit(-1);
}

namespace {

void dropKeywords() {
    if (keywordsReady) h_freeTab_(&keywordsHT, HTAB_KEEP_DATA);
    keywordsReady = false;
}

bool isBlankOrTab(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

namespace {

/* The renderer's first attempt, into first: its answer, with the text
 * ended within the buffer whatever the renderer did. */
inline int firstAttempt(const struct jobInfoEnt *job, const struct colFmt *fmt, char *first, int size) {
    first[0] = '\0';
    int r = fmt->row->getValue(job, first, size);
    first[size - 1] = '\0'; /* a renderer that overran its own contract still ends here */
    return r;
}

/* What follows a first attempt that did not give a text that fits: its
 * message, or the second attempt into buf enlarged to what it asked. */
const char *afterFirstAttempt(const struct jobInfoEnt *job, const struct colFmt *fmt, int r, char *first,
                              std::vector<char> &buf, const char *who, size_t *length) {
    if (r < 0) {
        fprintf(stderr, "\n%s: Failed to get the value of %s: %s.\n", who, flexCanonicalName(fmt->row),
                first);
        return nullptr;
    }
    try {
        buf.assign((size_t)r, '\0');
    } catch (const std::bad_alloc &) {
        flexAllocFailed(who, "malloc");
    }
    int size = r;
    r = firstAttempt(job, fmt, buf.data(), size);
    if (r < 0) {
        fprintf(stderr, "\n%s: Failed to get the value of %s: %s.\n", who, flexCanonicalName(fmt->row),
                buf.data());
        return nullptr;
    }
    if (r < size) {
        if (length) *length = strlen(buf.data());
        return buf.data();
    }
    fprintf(stderr, "\n%s: Failed to get the value of %s after two attempts.\n", who,
            flexCanonicalName(fmt->row));
    return nullptr;
}

} // namespace

const char *flexRenderValue(const struct jobInfoEnt *job, const struct colFmt *fmt, char *first,
                            int firstSize, std::vector<char> &buf, const char *who, size_t *length) {
    int r = firstAttempt(job, fmt, first, firstSize);
    if (r >= 0 && r < firstSize) {
        /* the text as it stands in the buffer, whatever length the
         * renderer claimed */
        if (length) *length = strlen(first);
        return first;
    }
    return afterFirstAttempt(job, fmt, r, first, buf, who, length);
}

int flexFetchValue(const struct jobInfoEnt *job, const struct colFmt *fmt, std::vector<char> &buf,
                   const char *who, size_t *length) {
    return flexRenderValue(job, fmt, buf.data(), (int)buf.size(), buf, who, length) ? 0 : -1;
}

/* The value buffer of one record's columns, kept from record to record;
 * each record starts with it at its usual size (a long value of the last
 * record grew it). */
std::vector<char> &flexValueBuffer(const char *who) {
    static std::vector<char> buf;
    if (buf.size() != FLEX_VALUE_BUFSIZE) {
        try {
            buf.assign(FLEX_VALUE_BUFSIZE, '\0');
        } catch (const std::bad_alloc &) {
            flexAllocFailed(who, "malloc");
        }
    }
    return buf;
}

namespace {

bool hasWord(const std::string &list, const char *word) {
    size_t len = strlen(word);
    size_t pos = 0;
    while ((pos = list.find(word, pos)) != std::string::npos) {
        bool startOk = pos == 0 || list[pos - 1] == ' ';
        bool endOk = pos + len == list.size() || list[pos + len] == ' ';
        if (startOk && endOk) return true;
        pos++;
    }
    return false;
}

} // namespace

int string2TavUnit(const char *text, int *unit) {
    static const char *const words[] = {"K",  "M",  "G",  "T",  "P",  "E",  "Z", "S",
                                        "KB", "MB", "GB", "TB", "PB", "EB", "ZB"};
    static const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7};
    if (!text || !unit) return -1;
    for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); i++) {
        if (strcmp(text, words[i]) == 0) {
            *unit = numbers[i];
            return 0;
        }
    }
    return -1;
}

int init_flexibleoutput(struct column *table, int count) {
    if (!table || count < 1) return -1;
    dropKeywords();
    h_initTab_(&keywordsHT, 2 * count);
    keywordsReady = true;
    for (int i = 0; i < count; i++) {
        struct column *row = &table[i];
        if (row->width < 1 || row->width > FLEX_MAX_WIDTH) {
            fprintf(stderr, "Recomended width for %s must be between 1 and %d.\n", flexCanonicalName(row),
                    FLEX_MAX_WIDTH);
            dropKeywords();
            return -1;
        }
        if (!row->setFields || !row->getValue) {
            fprintf(stderr, "Except print(), other callback functions of %s cannot be NULL.\n",
                    flexCanonicalName(row));
            dropKeywords();
            return -1;
        }
        if (!row->names[0]) {
            fprintf(stderr, "No.%d column has no name.\n", i);
            dropKeywords();
            return -1;
        }
        for (int j = 0; j <= FLEX_MAX_NAMES && row->names[j]; j++) {
            const char *name = row->names[j];
            size_t len = strlen(name);
            if (j == FLEX_MAX_NAMES) {
                fprintf(stderr, "Number of name(%s) must be between 1 and %d.\n", name, FLEX_MAX_NAMES);
            } else if (len < 1 || len > FLEX_MAX_NAMELEN) {
                fprintf(stderr, "Length of name(%s) must be between 1 and %d.\n", name, FLEX_MAX_NAMELEN);
            } else if (strstr(name, "delimiter")) {
                fprintf(stderr, "%s can not occur in keyword(%s).\n", "delimiter", name);
            } else {
                int isNew = 0;
                hEnt *ent = h_addEnt_(&keywordsHT, name, &isNew);
                if (!ent) flexAllocFailed("init_flexibleoutput", "malloc");
                if (isNew) {
                    ent->hData = (int *)row;
                    continue;
                }
                fprintf(stderr, "One name(%s) can not be used twice.\n", name);
            }
            dropKeywords();
            return -1;
        }
    }
    return 0;
}

int flexSplitFormat(const char *format, char *delimiterOut, std::vector<std::string> &tokens) {
    size_t flen = format ? strlen(format) : 0;
    if (flen == 0 || flen > FLEX_MAX_FORMAT) {
        fprintf(stderr, "The length of format string must be an integer between 1 and %d.\n",
                FLEX_MAX_FORMAT);
        return -1;
    }
    if (!keywordsReady || keywordsHT.numEnts == 0) {
        fprintf(stderr, "Flexible output framework is not initialized.\n");
        return -1;
    }
    bool allSpace = true;
    for (size_t i = 0; i < flen; i++) {
        if (!isspace((unsigned char)format[i])) allSpace = false;
    }
    if (allSpace) {
        fprintf(stderr,
                "You cannot specify just the space in the format string. Specify at least one field to "
                "display.\n");
        return -1;
    }

    std::string copy(format);
    char delimiter = ' ';
    size_t dpos = copy.find("delimiter");
    if (dpos != std::string::npos) {
        const char *p = copy.c_str() + dpos;
        bool ok = (dpos == 0 || isspace((unsigned char)copy[dpos - 1])) && p[9] == '=' &&
                  (p[10] == '\'' || p[10] == '"') && p[11] != '\0' && p[12] == p[10] &&
                  (p[13] == '\0' || isspace((unsigned char)p[13]));
        if (!ok) {
            fprintf(stderr, "The delimiter in the format string is invalid.\n");
            nParsedFmt = -1;
            return -1;
        }
        delimiter = p[11];
        copy.erase(dpos, 13);
        if (copy.find("delimiter") != std::string::npos) {
            fprintf(stderr, "You cannot specify the delimiter more than once in the format string.\n");
            nParsedFmt = -1;
            return -1;
        }
    }

    tokens.clear();
    for (size_t i = 0; i < copy.size();) {
        while (i < copy.size() && isBlankOrTab(copy[i]))
            i++;
        size_t start = i;
        while (i < copy.size() && !isBlankOrTab(copy[i]))
            i++;
        if (i > start) tokens.push_back(copy.substr(start, i - start));
    }
    if (tokens.empty()) {
        fprintf(stderr,
                "You cannot specify just the delimiter in the format string. Specify at least one field to "
                "display.\n");
        nParsedFmt = -1;
        return -1;
    }
    if (tokens.size() > FLEX_MAX_COLUMNS)
        tokens.resize(FLEX_MAX_COLUMNS); /* cannot happen within 2048 characters */
    *delimiterOut = delimiter;
    return 0;
}

hTab *flexKeywordTable() {
    return keywordsReady ? &keywordsHT : nullptr;
}

void flexSetParsed(struct colFmt *recs, int count) {
    parsedFmt = recs;
    nParsedFmt = count;
}

int parseFormatString(const char *format, int noheader, struct colFmt *recs) try {
    std::vector<std::string> tokens;
    char delimiter = ' ';
    /* A null record array is refused after the format's own checks. */
    if (flexSplitFormat(format, &delimiter, tokens) < 0 || !recs) return -1;

    int n = 0;
    for (const std::string &tok : tokens) {
        size_t colon = tok.find(':');
        std::string typed = tok.substr(0, colon);
        std::string key = typed.substr(0, FLEX_MAX_NAMELEN);
        for (char &c : key) {
            if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        }
        hEnt *ent = h_getEnt_(&keywordsHT, key.c_str());
        if (!ent || !ent->hData) {
            fprintf(stderr, "<%s> in the format string is not a valid field name.\n", typed.c_str());
            nParsedFmt = -1;
            return -1;
        }
        struct column *row = (struct column *)ent->hData;
        int width = 0;
        int align = FLEX_ALIGN_LEFT;
        int unit = 0;
        if (colon != std::string::npos) {
            width = row->width;
            const char *q = tok.c_str() + colon + 1;
            if (*q == '-') {
                align = FLEX_ALIGN_RIGHT;
                q++;
            }
            const char *unitColon = strchr(q, ':');
            if (unitColon) {
                bool unitField = false;
                for (const char *f : unitFields) {
                    if (strcasecmp(typed.c_str(), f) == 0) unitField = true;
                }
                if (!unitField) {
                    fprintf(stderr, "The <%s> field does not support to specify a unit.\n", typed.c_str());
                    nParsedFmt = -1;
                    return -1;
                }
            }
            if (*q != ':' && *q != '\0') {
                long w = 0;
                const char *d = q;
                while (isdigit((unsigned char)*d) && w <= FLEX_MAX_WIDTH) {
                    w = w * 10 + (*d - '0');
                    d++;
                }
                if (d == q || (*d != ':' && *d != '\0') || w < 1 || w > FLEX_MAX_WIDTH) {
                    fprintf(
                        stderr,
                        "The specified width of the <%s> field in the format string is incorrect. The width "
                        "must be an integer between 1 and %d.\n",
                        typed.c_str(), FLEX_MAX_WIDTH);
                    nParsedFmt = -1;
                    return -1;
                }
                width = (int)w;
            }
            if (unitColon && unitColon[1] != '\0' && string2TavUnit(unitColon + 1, &unit) != 0) {
                fprintf(
                    stderr,
                    "The specified unit of the <%s> field in the format string is incorrect. You can use the "
                    "following units: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB "
                    "(or "
                    "Z), S.\n",
                    typed.c_str());
                nParsedFmt = -1;
                return -1;
            }
        }
        struct colFmt *rec = &recs[n];
        memset(rec, 0, sizeof(*rec));
        snprintf(rec->name, sizeof(rec->name), "%s", typed.c_str());
        if (!noheader) {
            snprintf(rec->header, sizeof(rec->header), "%s", flexCanonicalName(row));
            for (char *c = rec->header; *c; c++) {
                if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
            }
        }
        snprintf(rec->unit, sizeof(rec->unit), "%d", unit);
        rec->width = width;
        rec->align = align;
        rec->fill = '-';
        rec->delimiter = delimiter;
        rec->row = row;
        n++;
    }
    flexSetParsed(recs, n);
    return n;
} catch (const std::bad_alloc &) {
    flexAllocFailed("parseFormatString", "malloc");
}

namespace {

/* The row display_flexibleOutput is building: its cells, those a column's
 * own printer gives through print_default included, are gathered here and
 * written in one piece, not a write per cell and delimiter.  A renderer
 * writes its text straight behind the row's bytes, where most cells then
 * stay as they are.  Empty between rows. */
bool rowOpen = false;
struct RowText {
    char *p = nullptr;
    size_t len = 0, cap = 0;
    /* Room for more bytes behind the row's (left as they are). */
    void reserve(size_t more) {
        if (cap - len < more) grow(more);
    }
    void grow(size_t more) {
        size_t want = len + more > 2 * cap ? len + more : 2 * cap;
        char *q = static_cast<char *>(realloc(p, want));
        if (!q) throw std::bad_alloc();
        p = q;
        cap = want;
    }
    void put(const char *s, size_t n) {
        if (n == 0) return; /* nothing to copy, and no buffer yet perhaps */
        reserve(n);
        memcpy(p + len, s, n);
        len += n;
    }
    void pad(size_t n) {
        if (n == 0) return;
        reserve(n);
        memset(p + len, ' ', n);
        len += n;
    }
    void push(char c) {
        reserve(1);
        p[len++] = c;
    }
} rowText;

/* Where a text of len bytes starts within a cell of the record's width, and
 * how much of it the cell shows. */
size_t cellStart(size_t len, int align, size_t width, size_t *shown) {
    size_t n = len < width ? len : width;
    *shown = n;
    if (align == FLEX_ALIGN_RIGHT) return width - n;
    if (align == FLEX_ALIGN_CENTER) return (width - n) / 2;
    return 0;
}

/* Appends one cell of text (len bytes, no nul among them) to the row. */
void addCell(const char *text, size_t len, const struct colFmt *fmt) {
    char fill = fmt->fill ? fmt->fill : '-';
    int align = fmt->align;
    if (len == 0) {
        text = &fill;
        len = 1;
        align = FLEX_ALIGN_CENTER;
    }
    if (fmt->width <= 0) {
        rowText.put(text, len);
        return;
    }
    size_t width = (size_t)fmt->width, n = 0;
    size_t start = cellStart(len, align, width, &n);
    rowText.pad(start);
    rowText.put(text, n);
    rowText.pad(width - n - start);
}

/* The cell whose text (len bytes) a renderer left right behind the row,
 * laid out where it stands, as addCell would lay it out; the room behind
 * the row holds the widest cell. */
void placeCell(size_t len, const struct colFmt *fmt) {
    if (len == 0) {
        addCell("", 0, fmt);
        return;
    }
    if (fmt->width <= 0) {
        rowText.len += len;
        return;
    }
    char *slot = rowText.p + rowText.len;
    size_t width = (size_t)fmt->width, n = 0;
    size_t start = cellStart(len, fmt->align, width, &n);
    if (start) memmove(slot + start, slot, n);
    memset(slot, ' ', start);
    memset(slot + start + n, ' ', width - n - start);
    rowText.len += width;
}

/* Writes out what the row holds so far. */
void flushRow() {
    if (rowText.len) fwrite(rowText.p, 1, rowText.len, stdout);
    rowText.len = 0;
}

/* The room a renderer writes in behind the row: a value of the usual size,
 * and a cell of the widest width laid out in place. */
constexpr size_t kCellRoom = FLEX_VALUE_BUFSIZE > FLEX_MAX_WIDTH ? FLEX_VALUE_BUFSIZE : FLEX_MAX_WIDTH;

} // namespace

void print_default(const char *text, const struct colFmt *fmt) try {
    addCell(text ? text : "", text ? strlen(text) : 0, fmt);
    if (!rowOpen) flushRow(); /* a cell on its own */
} catch (const std::bad_alloc &) {
    flexAllocFailed("print_default", "malloc");
}

void display_flexibleOutput(const struct jobInfoEnt *job, struct colFmt *recs, int count) try {
    if (!job || !recs || count < 1) return;
    if (headerPending) {
        headerPending = false;
        if (recs[0].header[0]) {
            for (int i = 0; i < count; i++) {
                const char *h = recs[i].row->header ? recs[i].row->header : recs[i].header;
                print_default(h, &recs[i]);
                if (i < count - 1) putchar(recs[i].delimiter);
            }
            putchar('\n');
        }
    }
    std::vector<char> &buf = flexValueBuffer("display_flexibleOutput");
    rowOpen = true;
    for (int i = 0; i < count; i++) {
        size_t len = 0;
        rowText.reserve(kCellRoom);
        char *slot = rowText.p + rowText.len;
        /* the usual case (a text that fits the room) without a call */
        const char *text = slot;
        int r = firstAttempt(job, &recs[i], slot, FLEX_VALUE_BUFSIZE);
        if (r >= 0 && r < FLEX_VALUE_BUFSIZE)
            len = strlen(slot);
        else
            text = afterFirstAttempt(job, &recs[i], r, slot, buf, "display_flexibleOutput", &len);
        if (!text) {
            rowOpen = false;
            flushRow();
            fflush(stdout);
            return;
        }
        if (recs[i].row->print) {
            /* the column's printer appends to the row, over the room the
             * text is in */
            if (text == slot) {
                memcpy(buf.data(), slot, len + 1);
                text = buf.data();
            }
            recs[i].row->print(text, &recs[i]);
        } else if (text == slot) {
            placeCell(len, &recs[i]);
        } else {
            addCell(text, len, &recs[i]);
        }
        if (i < count - 1) rowText.push(recs[i].delimiter);
    }
    rowOpen = false;
    rowText.push('\n');
    flushRow();
} catch (const std::bad_alloc &) {
    flexAllocFailed("display_flexibleOutput", "malloc");
}

namespace {

/* The host usage array the renderer left for a HRUSAGE column, taken over;
 * null for any other column, which is a text. */
struct json_object *takeHostUsage(const struct colFmt &rec) {
    if (!json_hrusage || strcmp(rec.header, "HRUSAGE") != 0) return nullptr;
    struct json_object *val = json_hrusage;
    json_hrusage = nullptr;
    return val;
}

void dropHostUsage() {
    if (json_hrusage) json_object_put(json_hrusage);
    json_hrusage = nullptr;
}

struct json_object *newText(const char *text) {
    struct json_object *val = json_object_new_string(text);
    if (!val) flexAllocFailed("displayJobs_CJSON", "malloc");
    return val;
}

/* The value of one key of the refilled object.  A text column keeps two
 * strings of its own: one refilled with every non-empty text and one that
 * stays empty.  An empty text switches the key to the second instead of
 * setting the first to "": json-c 0.16 loses the heap buffer of a string
 * set to "" (a leak per record). */
struct Slot {
    struct json_object *text = nullptr, *blank = nullptr; /* references of our own */
    struct json_object *held = nullptr;                   /* what the key holds now */
};

/* The one object displayJobsWithJsonReused refills: its keys, in format
 * order, made once per format.  Columns of the same header share the key
 * of the first of them (the later value wins, as adding it again would). */
struct Reused {
    struct json_object *obj = nullptr;
    const struct colFmt *recs = nullptr;
    std::vector<std::string> headers;
    std::vector<int> owner;  /* the first column of the same header */
    std::vector<Slot> slots; /* by owner column */

    void drop() {
        json_object_put(obj);
        obj = nullptr;
        for (Slot &s : slots) {
            json_object_put(s.text);
            json_object_put(s.blank);
        }
        slots.clear();
    }
    ~Reused() { drop(); }
} reused;

bool reusedFits(const struct colFmt *recs, int count) {
    if (!reused.obj || reused.recs != recs || (int)reused.headers.size() != count) return false;
    for (int i = 0; i < count; i++) {
        if (strcmp(reused.headers[(size_t)i].c_str(), recs[i].header) != 0) return false;
    }
    return true;
}

void buildReused(const struct colFmt *recs, int count) try {
    reused.drop();
    reused.obj = json_object_new_object();
    if (!reused.obj) flexAllocFailed("displayJobs_CJSON", "malloc");
    reused.recs = recs;
    reused.headers.assign((size_t)count, std::string());
    reused.owner.assign((size_t)count, 0);
    reused.slots.assign((size_t)count, Slot());
    for (int i = 0; i < count; i++) {
        reused.headers[(size_t)i] = recs[i].header;
        int o = i;
        for (int j = 0; j < i; j++) {
            if (reused.headers[(size_t)j] == recs[i].header) {
                o = j;
                break;
            }
        }
        reused.owner[(size_t)i] = o;
        if (o != i) continue;
        Slot &s = reused.slots[(size_t)i];
        s.text = newText("");
        s.blank = newText("");
        s.held = json_object_get(s.blank);
        json_object_object_add(reused.obj, recs[i].header, s.held);
    }
} catch (const std::bad_alloc &) {
    flexAllocFailed("displayJobs_CJSON", "malloc");
}

/* Makes the key of column i hold val (a reference handed over). */
void holdValue(Slot &s, const struct colFmt &rec, struct json_object *val) {
    s.held = val;
    json_object_object_add(reused.obj, rec.header, val);
}

} // namespace

struct json_object *displayJobsWithJson(const struct jobInfoEnt *job, struct colFmt *recs, int count) {
    if (!job || !recs || count < 1) return nullptr;
    struct json_object *obj = json_object_new_object();
    if (!obj) flexAllocFailed("displayJobs_CJSON", "malloc");
    std::vector<char> &buf = flexValueBuffer("displayJobs_CJSON");
    for (int i = 0; i < count; i++) {
        if (flexFetchValue(job, &recs[i], buf, "displayJobs_CJSON") < 0) {
            json_object_put(obj);
            dropHostUsage();
            return nullptr;
        }
        struct json_object *val = takeHostUsage(recs[i]);
        json_object_object_add(obj, recs[i].header, val ? val : newText(buf.data()));
    }
    return obj;
}

const struct json_object *displayJobsWithJsonReused(const struct jobInfoEnt *job, struct colFmt *recs,
                                                    int count) {
    if (!job || !recs || count < 1) return nullptr;
    if (!reusedFits(recs, count)) buildReused(recs, count);
    std::vector<char> &buf = flexValueBuffer("displayJobs_CJSON");
    for (int i = 0; i < count; i++) {
        size_t len = 0;
        if (flexFetchValue(job, &recs[i], buf, "displayJobs_CJSON", &len) < 0) {
            dropHostUsage();
            return nullptr;
        }
        Slot &s = reused.slots[(size_t)reused.owner[(size_t)i]];
        struct json_object *val = takeHostUsage(recs[i]);
        if (val) {
            holdValue(s, recs[i], val);
        } else if (!buf[0]) {
            if (s.held != s.blank) holdValue(s, recs[i], json_object_get(s.blank));
        } else {
            /* the text goes into the string kept for it: no new object,
             * key or allocation while it fits */
            if (!json_object_set_string_len(s.text, buf.data(), (int)len))
                flexAllocFailed("displayJobs_CJSON", "malloc");
            if (s.held != s.text) holdValue(s, recs[i], json_object_get(s.text));
        }
    }
    return reused.obj;
}

namespace {

/* What displayJobsJsonTexts keeps per format: its distinct headers in
 * format order, the one each column fills (the later column of a header
 * wins, as in the object), and the document's layout of those keys. */
struct TextRecord {
    const struct colFmt *recs = nullptr;
    std::vector<std::string> headers; /* of every column, to tell the format again */
    std::vector<const char *> keys;   /* distinct, into headers */
    std::vector<size_t> keyOf;        /* by column */
    long layout = 0;                  /* 0: the format's records go as objects */
    /* By key: the buffer its column's renderer writes in (the text goes
     * from there to the document, not through another copy), and the
     * text's length. */
    std::vector<std::vector<char>> bufs;
    std::vector<size_t> lens;
    std::vector<const char *> texts;
} textRecord;

bool textRecordFits(const struct colFmt *recs, int count) {
    if (textRecord.recs != recs || (int)textRecord.headers.size() != count) return false;
    for (int i = 0; i < count; i++) {
        if (strcmp(textRecord.headers[(size_t)i].c_str(), recs[i].header) != 0) return false;
    }
    return true;
}

void makeTextRecord(const struct colFmt *recs, int count) {
    TextRecord &t = textRecord;
    t.recs = recs;
    t.headers.clear();
    t.keys.clear();
    t.keyOf.assign((size_t)count, 0);
    t.layout = 0;
    bool texts = true;
    for (int i = 0; i < count; i++)
        t.headers.emplace_back(recs[i].header);
    for (int i = 0; i < count; i++) {
        /* a host usage column holds an array, not a text */
        if (t.headers[(size_t)i] == "HRUSAGE") texts = false;
        size_t k = 0;
        while (k < t.keys.size() && strcmp(t.keys[k], t.headers[(size_t)i].c_str()) != 0)
            k++;
        if (k == t.keys.size()) t.keys.push_back(t.headers[(size_t)i].c_str());
        t.keyOf[(size_t)i] = k;
    }
    t.bufs.assign(t.keys.size(), std::vector<char>(FLEX_VALUE_BUFSIZE, '\0'));
    t.lens.assign(t.keys.size(), 0);
    t.texts.assign(t.keys.size(), nullptr);
    if (texts) t.layout = jlistJsonTextLayout(t.keys.data(), t.keys.size());
}

} // namespace

int displayJobsJsonTexts(const struct jobInfoEnt *job, struct colFmt *recs, int count) try {
    if (!job || !recs || count < 1) return 0;
    TextRecord &t = textRecord;
    if (!textRecordFits(recs, count)) makeTextRecord(recs, count);
    if (t.layout == 0) return 0;
    for (int i = 0; i < count; i++) {
        const size_t k = t.keyOf[(size_t)i];
        std::vector<char> &buf = t.bufs[k];
        /* each record starts at the usual size (a long value of the last
         * record grew it) */
        if (buf.size() != FLEX_VALUE_BUFSIZE) buf.assign(FLEX_VALUE_BUFSIZE, '\0');
        if (flexFetchValue(job, &recs[i], buf, "displayJobs_CJSON", &t.lens[k]) < 0) {
            dropHostUsage();
            return -1;
        }
        t.texts[k] = buf.data();
    }
    if (jlistJsonAddTextRecord(t.layout, t.texts.data(), t.lens.data(), t.keys.size())) return 1;
    /* another layout was made since (or a text could not be printed): the
     * next record asks for the layout again, this one goes as an object */
    t.recs = nullptr;
    return 0;
} catch (const std::bad_alloc &) {
    flexAllocFailed("displayJobs_CJSON", "malloc");
}

char *getUnsuptKeyword(int supported) try {
    if (supported <= 0 || !parsedFmt || nParsedFmt < 1) return nullptr;
    std::string list;
    for (int i = 0; i < nParsedFmt; i++) {
        int flags[FLEX_NFIELDS] = {0};
        parsedFmt[i].row->setFields(flags, i);
        bool unsupported = false;
        for (int f = supported; f < FLEX_NFIELDS; f++) {
            if (flags[f]) unsupported = true;
        }
        if (unsupported && !hasWord(list, parsedFmt[i].name)) {
            list += parsedFmt[i].name;
            list += ' ';
        }
    }
    if (!list.empty()) list.pop_back();
    char *out = strdup(list.c_str());
    if (!out) flexAllocFailed("getUnsupportKeyword", "malloc");
    return out;
} catch (const std::bad_alloc &) {
    flexAllocFailed("getUnsupportKeyword", "malloc");
}

int getColumnUnitExt(flexGetValue_t getValue, const char *defaultUnitText) {
    if (parsedFmt) {
        for (int i = 0; i < nParsedFmt; i++) {
            if (parsedFmt[i].row->getValue == getValue) {
                int u = atoi(parsedFmt[i].unit);
                if (u != 0) return u;
                break;
            }
        }
    }
    if (!defaultUnitText) return 0;
    if (!defaultUnitParsed) {
        if (string2TavUnit(defaultUnitText, &defaultUnit) != 0) return -1;
        defaultUnitParsed = true;
    }
    return defaultUnit;
}
