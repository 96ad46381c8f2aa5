/* The -json document written record by record (see jlist.jsondoc.h). */
#include "cmd/jlist/jlist.jsondoc.h"

#include <errno.h>
#include <string.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <json-c/json.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

const int kFlags = JSON_C_TO_STRING_PRETTY;
/* Record text kept in memory before it goes to the spill file. */
const size_t kSpillAt = 256 * 1024;
/* Record text kept in memory before it goes out, when the document streams. */
const size_t kStreamAt = 64 * 1024;

/* The bytes json-c prints in a text as they are: printable ASCII but the
 * quote, the backslash and the slash, which it escapes. */
constexpr struct PlainBytes {
    unsigned char of[256] = {};
    constexpr PlainBytes() {
        for (int c = 0x20; c < 0x7f; c++)
            of[c] = c != '"' && c != '\\' && c != '/';
    }
    constexpr unsigned char operator[](unsigned char c) const { return of[c]; }
} kPlainByte;

/* What json-c prints around and between the records of the document: the
 * text before the first record, between two records and after the last.
 * Taken from json-c itself, so the streamed document matches its
 * whole-document form. */
struct Frame {
    std::string head, between, tail;
};

json_object *documentRoot(int jobs, json_object *records) {
    json_object *root = json_object_new_object();
    if (!root) {
        json_object_put(records);
        return nullptr;
    }
    json_object_object_add(root, "COMMAND", json_object_new_string("jlist"));
    json_object_object_add(root, "JOBS", json_object_new_int(jobs));
    json_object_object_add(root, "RECORDS", records);
    return root;
}

/* Splits a text around the places two nulls were printed: no other part of
 * the texts used here can print that word. */
bool cutAtNulls(const std::string &text, Frame *f) {
    size_t first = text.find("null");
    size_t second = first == std::string::npos ? first : text.find("null", first + 4);
    if (second == std::string::npos) return false;
    f->head = text.substr(0, first);
    f->between = text.substr(first + 4, second - first - 4);
    f->tail = text.substr(second + 4);
    return true;
}

bool frameOf(int jobs, Frame *f) {
    json_object *two = json_object_new_array();
    if (!two) return false;
    json_object_array_add(two, nullptr);
    json_object_array_add(two, nullptr);
    json_object *root = documentRoot(jobs, two);
    if (!root) return false;
    bool ok = cutAtNulls(json_object_to_json_string_ext(root, kFlags), f);
    json_object_put(root);
    return ok;
}

struct Document {
    /* A record is printed inside two arrays, [[record]], so json-c itself
     * indents it as deep as the records of the document sit (the document
     * object, then its RECORDS array); the wrapper's text around the record
     * is cut off.  The wrapper and its print buffer live for the whole
     * listing. */
    json_object *wrapper = nullptr, *inner = nullptr;
    size_t before = 0, after = 0;
    std::string between;

    std::string pending;       /* serialised records not yet spilled */
    FILE *spillFile = nullptr; /* written and read through its descriptor */
    size_t spilled = 0;        /* bytes the spill file holds */
    bool noSpill = false;      /* the spill file could not be made or written */
    long records = 0;

    FILE *streamOut = nullptr; /* where the document streams, if it does */
    int announced = 0;         /* the count its head gives */
    bool headOut = false;      /* its head and some records are out */
    std::string tail;          /* what closes it then */
} doc;

bool makeWrapper() {
    Frame f, w;
    if (!frameOf(0, &f)) return false;
    json_object *outer = json_object_new_array();
    json_object *inner = json_object_new_array();
    if (!outer || !inner || json_object_array_add(outer, inner) != 0) {
        json_object_put(outer);
        json_object_put(inner);
        return false;
    }
    json_object_array_add(inner, nullptr);
    json_object_array_add(inner, nullptr);
    if (!cutAtNulls(json_object_to_json_string_ext(outer, kFlags), &w) || w.between != f.between) {
        json_object_put(outer);
        return false;
    }
    json_object_array_del_idx(inner, 1, 1);
    doc.wrapper = outer;
    doc.inner = inner;
    doc.before = w.head.size();
    doc.after = w.tail.size();
    doc.between = f.between;
    return true;
}

void forget() {
    if (doc.spillFile) fclose(doc.spillFile);
    doc.spillFile = nullptr;
    doc.spilled = 0;
    doc.noSpill = false;
    doc.pending.clear();
    doc.pending.shrink_to_fit();
    doc.records = 0;
    doc.streamOut = nullptr;
    doc.announced = 0;
    doc.headOut = false;
    doc.tail.clear();
    /* the wrapper stays: the next document prints records the same way */
    if (doc.inner) json_object_array_put_idx(doc.inner, 0, nullptr);
}

/* Moves the pending text to the spill file.  What a failed write leaves
 * stays in memory: the document is still whole, only larger. */
void spillPending() {
    if (!doc.spillFile && !(doc.spillFile = tmpfile())) {
        doc.noSpill = true;
        return;
    }
    const int fd = fileno(doc.spillFile);
    size_t done = 0;
    while (done < doc.pending.size()) {
        ssize_t n = write(fd, doc.pending.data() + done, doc.pending.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            doc.noSpill = true;
            break;
        }
        done += (size_t)n;
    }
    doc.spilled += done;
    doc.pending.erase(0, done);
}

/* Sends the pending text to the streamed document, after its head the first
 * time.  Where json-c cannot print the head (no memory), the document is
 * held to the end as an unstreamed one is. */
void streamPending() {
    if (!doc.headOut) {
        Frame f;
        if (!frameOf(doc.announced, &f)) {
            doc.streamOut = nullptr;
            return;
        }
        fputs(f.head.c_str(), doc.streamOut);
        doc.tail = f.tail;
        doc.headOut = true;
    }
    fwrite(doc.pending.data(), 1, doc.pending.size(), doc.streamOut);
    doc.pending.clear();
}

/* Copies the spill file to out: straight from file to file by the kernel
 * where it can (no pass through this process's memory), the rest in large
 * reads. */
void printSpill(FILE *out) {
    off_t off = 0;
    const int outFd = fileno(out);
    if (outFd >= 0 && fflush(out) == 0) {
        while ((size_t)off < doc.spilled) {
            ssize_t n = sendfile(outFd, fileno(doc.spillFile), &off, doc.spilled - (size_t)off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
        }
    }
    char buf[65536];
    while ((size_t)off < doc.spilled) {
        size_t want = doc.spilled - (size_t)off < sizeof buf ? doc.spilled - (size_t)off : sizeof buf;
        ssize_t n = pread(fileno(doc.spillFile), buf, want, off);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        fwrite(buf, 1, (size_t)n, out);
        off += n;
    }
}

/* json-c's text of obj as a record of the document: obj printed inside the
 * wrapper, which holds it (a reference of its own) until another is printed
 * or the document ends; the text lives until the wrapper is printed again.
 * false where json-c cannot print it (no memory). */
bool recordText(const json_object *obj, std::string_view *text) {
    if (json_object_array_get_idx(doc.inner, 0) != obj)
        json_object_array_put_idx(doc.inner, 0, json_object_get(const_cast<json_object *>(obj)));
    size_t len = 0;
    const char *p = json_object_to_json_string_length(doc.wrapper, kFlags, &len);
    if (!p || len < doc.before + doc.after) return false;
    *text = std::string_view(p + doc.before, len - doc.before - doc.after);
    return true;
}

/* How json-c lays out a record whose values are all texts: its text
 * around each value, taken from json-c's own print of a record of the same
 * keys with every value null (at the depth of the document's records, as
 * addText prints them).  A record of that shape is then printed value by
 * value, each text by json-c, between those pieces: the same bytes, without
 * json-c indenting and escaping the same keys again for every record. */
struct Layout {
    std::vector<std::string> keys;   /* the keys, in json-c's order */
    std::vector<std::string> pieces; /* keys.size() + 1 texts */
    bool made = false, cuttable = false;
    /* Per key, the last value's text and json-c's print of it: a listing
     * repeats most values from record to record (the user, the state, the
     * queue, the submission minute), and json-c prints a text the same way
     * every time. */
    struct Printed {
        std::string raw, text;
        bool valid = false;
    };
    std::vector<Printed> last;
    /* Changes with every layout made: a caller's handle of a layout */
    long generation = 0;
    size_t piecesSize = 0; /* the pieces' bytes together */
} layout;

/* The record's values, in json-c's order, where each is a text; *same
 * tells whether its keys are those of the layout made last.  One pass over
 * the record does both. */
bool flatTexts(const json_object *record, std::vector<json_object *> *vals, bool *same) {
    vals->clear();
    if (!json_object_is_type(record, json_type_object)) return false;
    *same = layout.made && layout.keys.size() == (size_t)json_object_object_length(record);
    size_t i = 0;
    json_object_object_foreach(const_cast<json_object *>(record), key, val) {
        if (!json_object_is_type(val, json_type_string)) return false;
        vals->push_back(val);
        /* the terminator is compared too: a longer key is another key */
        if (*same && strncmp(key, layout.keys[i].c_str(), layout.keys[i].size() + 1) != 0) *same = false;
        i++;
    }
    return true;
}

/* Makes the layout of the keys; it is not cuttable where json-c's print of
 * them cannot be cut at its values alone (a key that prints "null"), and
 * such a record goes the whole way through json-c. */
void makeLayoutOf(std::vector<std::string> keys) {
    layout.keys = std::move(keys);
    layout.pieces.clear();
    layout.last.clear();
    layout.made = layout.cuttable = false;
    layout.generation++;
    json_object *shape = json_object_new_object();
    if (!shape) {
        layout.keys.clear();
        return;
    }
    for (const std::string &key : layout.keys) {
        if (json_object_object_add(shape, key.c_str(), nullptr) != 0) {
            json_object_put(shape);
            layout.keys.clear();
            return;
        }
    }
    std::string_view text;
    std::vector<std::string> pieces;
    if (recordText(shape, &text)) {
        size_t from = 0, at;
        while ((at = text.find("null", from)) != std::string_view::npos) {
            pieces.emplace_back(text.substr(from, at - from));
            from = at + 4;
        }
        pieces.emplace_back(text.substr(from));
    }
    json_object_array_put_idx(doc.inner, 0, nullptr);
    json_object_put(shape);
    layout.made = true;
    layout.cuttable = pieces.size() == layout.keys.size() + 1;
    if (layout.cuttable) {
        layout.pieces = std::move(pieces);
        layout.last.resize(layout.keys.size());
        layout.piecesSize = 0;
        for (const std::string &piece : layout.pieces)
            layout.piecesSize += piece.size();
    }
}

void makeLayout(const json_object *record) {
    std::vector<std::string> keys;
    json_object_object_foreach(const_cast<json_object *>(record), key, val) {
        (void)val;
        keys.emplace_back(key);
    }
    makeLayoutOf(std::move(keys));
}

/* json-c's print of the text raw (rawLen bytes), as the key at i printed
 * it last where the text is the same; null where json-c cannot print it.
 * val is json-c's string of that text, or null where the caller has none. */
const std::string *printedText(size_t i, const char *raw, size_t rawLen, json_object *val) {
    Layout::Printed &last = layout.last[i];
    if (last.valid && last.raw.size() == rawLen && memcmp(last.raw.data(), raw, rawLen) == 0)
        return &last.text;
    /* A text of printable characters that json-c leaves as they are is
     * printed as json-c does, between quotes; any other goes through
     * json-c for its escapes. */
    bool plain = true;
    for (size_t k = 0; k < rawLen && plain; k++) {
        unsigned char c = (unsigned char)raw[k];
        plain = c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '/';
    }
    if (plain) {
        last.raw.assign(raw, rawLen);
        last.text.assign(1, '"');
        last.text.append(raw, rawLen);
        last.text += '"';
        last.valid = true;
        return &last.text;
    }
    json_object *own = nullptr;
    if (!val && !(val = own = json_object_new_string_len(raw, (int)rawLen))) return nullptr;
    size_t len = 0;
    const char *p = json_object_to_json_string_length(val, kFlags, &len);
    if (p) {
        last.raw.assign(raw, rawLen);
        last.text.assign(p, len);
        last.valid = true;
    }
    json_object_put(own);
    return p ? &last.text : nullptr;
}

/* Appends the record's text by its layout; false, with nothing appended,
 * where the record does not have that shape or json-c could not print a
 * value. */
bool addByLayout(const json_object *record) {
    static std::vector<json_object *> vals;
    bool same = false;
    if (!flatTexts(record, &vals, &same)) return false;
    if (!same) makeLayout(record);
    if (!layout.cuttable) return false;
    const size_t was = doc.pending.size();
    if (doc.records > 0) doc.pending += doc.between;
    for (size_t i = 0; i < vals.size(); i++) {
        doc.pending += layout.pieces[i];
        const std::string *text = printedText(i, json_object_get_string(vals[i]),
                                              (size_t)json_object_get_string_len(vals[i]), vals[i]);
        if (!text) {
            doc.pending.resize(was);
            return false;
        }
        doc.pending += *text;
    }
    doc.pending += layout.pieces.back();
    return true;
}

/* Counts the record just appended and moves the text on where enough of
 * it is held. */
void recordAdded() {
    doc.records++;
    if (doc.streamOut) {
        if (doc.pending.size() >= kStreamAt) streamPending();
    } else if (doc.pending.size() >= kSpillAt && !doc.noSpill) {
        spillPending();
    }
}

void addText(const json_object *record) {
    if (!addByLayout(record)) {
        std::string_view text;
        /* A record json-c cannot print (no memory) is left out whole, so
         * the document still parses. */
        if (!recordText(record, &text)) return;
        if (doc.records > 0) doc.pending += doc.between;
        doc.pending.append(text);
    }
    recordAdded();
}

} // namespace

void jlistJsonAddRecord(struct json_object *record) {
    if (!record) return;
    jlistJsonAddKeptRecord(record);
    json_object_put(record);
}

void jlistJsonAddKeptRecord(const struct json_object *record) {
    if (!record || (!doc.wrapper && !makeWrapper())) return;
    addText(record);
}

long jlistJsonTextLayout(const char *const *keys, size_t count) {
    if (!doc.wrapper && !makeWrapper()) return 0;
    std::vector<std::string> list(keys, keys + count);
    if (!layout.made || layout.keys != list) makeLayoutOf(std::move(list));
    return layout.cuttable ? layout.generation : 0;
}

bool jlistJsonAddTextRecord(long layoutHandle, const char *const *texts, const size_t *lens, size_t count) {
    if (layoutHandle == 0 || layoutHandle != layout.generation || !layout.cuttable ||
        count != layout.keys.size())
        return false;
    const size_t was = doc.pending.size();
    /* Most records hold only texts json-c prints between quotes as they
     * are: such a record is copied in one pass, without the per-text cache
     * and its copies, which only pay for the texts json-c escapes. */
    size_t need = (doc.records > 0 ? doc.between.size() : 0) + layout.piecesSize + 2 * count;
    for (size_t i = 0; i < count; i++)
        need += lens[i];
    doc.pending.resize(was + need);
    char *w = doc.pending.data() + was;
    if (doc.records > 0) {
        memcpy(w, doc.between.data(), doc.between.size());
        w += doc.between.size();
    }
    bool plain = true;
    for (size_t i = 0; i < count && plain; i++) {
        const std::string &piece = layout.pieces[i];
        memcpy(w, piece.data(), piece.size());
        w += piece.size();
        *w++ = '"';
        const unsigned char *raw = (const unsigned char *)texts[i];
        unsigned char all = 1;
        for (size_t k = 0; k < lens[i]; k++) {
            const unsigned char c = raw[k];
            all &= kPlainByte[c];
            w[k] = (char)c;
        }
        plain = all != 0;
        w += lens[i];
        *w++ = '"';
    }
    if (plain) {
        const std::string &last = layout.pieces.back();
        memcpy(w, last.data(), last.size());
        recordAdded();
        return true;
    }
    doc.pending.resize(was);
    if (doc.records > 0) doc.pending += doc.between;
    for (size_t i = 0; i < count; i++) {
        doc.pending += layout.pieces[i];
        const std::string *text = printedText(i, texts[i], lens[i], nullptr);
        if (!text) {
            doc.pending.resize(was);
            return false;
        }
        doc.pending += *text;
    }
    doc.pending += layout.pieces.back();
    recordAdded();
    return true;
}

void jlistJsonStreamTo(FILE *out, int jobs) {
    /* records already held stay held, with the rest after them */
    if (doc.records > 0 || !out) return;
    doc.streamOut = out;
    doc.announced = jobs;
}

void jlistJsonPrintDocument(FILE *out, int jobs) {
    if (doc.headOut) {
        /* The head went out with the announced count: only the records
         * still held and the close are left, so the document parses
         * whatever the count given now. */
        out = doc.streamOut;
    } else {
        Frame f;
        if (doc.records == 0 || !frameOf(jobs, &f)) {
            json_object *root = documentRoot(jobs, json_object_new_array());
            if (root) {
                fputs(json_object_to_json_string_ext(root, kFlags), out);
                fputs("\n", out);
                json_object_put(root);
            }
            fflush(out);
            forget();
            return;
        }
        fputs(f.head.c_str(), out);
        if (doc.spilled > 0) printSpill(out);
        doc.tail = f.tail;
    }
    fwrite(doc.pending.data(), 1, doc.pending.size(), out);
    fputs(doc.tail.c_str(), out);
    fputs("\n", out);
    fflush(out);
    forget();
}
