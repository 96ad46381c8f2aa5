/* The -json document written record by record (see jlist.jsondoc.h). */
#include "cmd/jlist/jlist.jsondoc.h"

#include <string.h>

#include <json-c/json.h>

#include <string>

namespace {

const int kFlags = JSON_C_TO_STRING_PRETTY;
/* Record text kept in memory before it goes to the spill file. */
const size_t kSpillAt = 256 * 1024;

/* What json-c prints around and between the records of the document: the
 * text before the first record, between two records and after the last,
 * and the indentation of a record's own lines.  Taken from json-c itself,
 * so the streamed document matches its whole-document form. */
struct Frame {
    std::string head, between, tail, indent;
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

bool frameOf(int jobs, Frame *f) {
    json_object *two = json_object_new_array();
    if (!two) return false;
    /* Two nulls mark where the records go: no other part of the document
     * can print that word. */
    json_object_array_add(two, nullptr);
    json_object_array_add(two, nullptr);
    json_object *root = documentRoot(jobs, two);
    if (!root) return false;
    std::string text = json_object_to_json_string_ext(root, kFlags);
    json_object_put(root);
    size_t first = text.find("null");
    size_t second = first == std::string::npos ? first : text.find("null", first + 4);
    if (second == std::string::npos) return false;
    f->head = text.substr(0, first);
    f->between = text.substr(first + 4, second - first - 4);
    f->tail = text.substr(second + 4);
    size_t nl = f->head.rfind('\n');
    f->indent = nl == std::string::npos ? std::string() : f->head.substr(nl + 1);
    return true;
}

struct Document {
    std::string pending; /* serialised records not yet spilled */
    FILE *spill = nullptr;
    size_t spilled = 0;   /* bytes the spill file is known to hold */
    bool noSpill = false; /* the spill file could not be made or written */
    long records = 0;
    std::string between, indent; /* of the frame; the same for every count */
} doc;

void forget() {
    if (doc.spill) fclose(doc.spill);
    doc.spill = nullptr;
    doc.spilled = 0;
    doc.noSpill = false;
    doc.pending.clear();
    doc.pending.shrink_to_fit();
    doc.records = 0;
}

} // namespace

void jlistJsonAddRecord(struct json_object *record) {
    if (!record) return;
    if (doc.between.empty()) {
        Frame f;
        if (!frameOf(0, &f)) {
            json_object_put(record);
            return;
        }
        doc.between = f.between;
        doc.indent = f.indent;
    }
    if (doc.records > 0) doc.pending += doc.between;
    /* json-c prints a nested value by indenting every line of it: the
     * record's own text, one level down. */
    size_t len = 0;
    const char *p = json_object_to_json_string_length(record, kFlags, &len);
    const char *end = p + len;
    while (p < end) {
        const char *nl = static_cast<const char *>(memchr(p, '\n', (size_t)(end - p)));
        if (!nl) {
            doc.pending.append(p, (size_t)(end - p));
            break;
        }
        doc.pending.append(p, (size_t)(nl + 1 - p));
        doc.pending += doc.indent;
        p = nl + 1;
    }
    json_object_put(record);
    doc.records++;
    if (doc.pending.size() < kSpillAt || doc.noSpill) return;
    if (!doc.spill) doc.spill = tmpfile();
    /* Each chunk is flushed at once, so the file holds exactly what was
     * counted.  Without a spill file the text stays in memory: the document
     * is still whole, only larger. */
    if (doc.spill && fwrite(doc.pending.data(), 1, doc.pending.size(), doc.spill) == doc.pending.size() &&
        fflush(doc.spill) == 0) {
        doc.spilled += doc.pending.size();
        doc.pending.clear();
    } else {
        doc.noSpill = true;
    }
}

void jlistJsonPrintDocument(FILE *out, int jobs) {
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
    if (doc.spilled > 0 && fseek(doc.spill, 0, SEEK_SET) == 0) {
        char buf[65536];
        size_t left = doc.spilled, n;
        while (left > 0 && (n = fread(buf, 1, left < sizeof buf ? left : sizeof buf, doc.spill)) > 0) {
            fwrite(buf, 1, n, out);
            left -= n;
        }
    }
    fwrite(doc.pending.data(), 1, doc.pending.size(), out);
    fputs(f.tail.c_str(), out);
    fputs("\n", out);
    fflush(out);
    forget();
}
