/* The streamed -json document: whatever the records, its bytes are those
 * json-c prints for the whole document built in memory. */
#include <gtest/gtest.h>

#include <json-c/json.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "cmd/jlist/jlist.jsondoc.h"
#include "tests/standins/testutil.h"

namespace {

/* A record as the column printer makes it: flat texts (most records
 * only these, in runs of one shape and another), and a nested value as the
 * host usage column gives. */
json_object *record(int i) {
    json_object *o = json_object_new_object();
    json_object_object_add(o, "JOBID", json_object_new_string(std::to_string(i).c_str()));
    json_object_object_add(o, "JOB_NAME",
                           json_object_new_string(i % 3 == 2 ? "plain name" : "a \"quoted\"\nname\t/x"));
    /* texts that print as null would, and keys json-c escapes or that
     * print null themselves */
    if (i % 5 == 2) json_object_object_add(o, "NOTE", json_object_new_string(i % 2 ? "null" : ""));
    if (i % 7 == 3) json_object_object_add(o, "nullable", json_object_new_string("\u00e9\\"));
    if (i % 11 == 4) json_object_object_add(o, "A/\"B", json_object_new_string("\x01 \xc3\xa9"));
    if (i % 3 == 1) {
        json_object *hosts = json_object_new_array();
        json_object *h = json_object_new_object();
        json_object_object_add(h, "HOST", json_object_new_string("h1"));
        json_object_object_add(h, "MEM", json_object_new_string("1 G"));
        json_object_array_add(hosts, h);
        json_object_object_add(o, "HRUSAGE", hosts);
    }
    if (i % 4 == 3) json_object_object_add(o, "EMPTY", json_object_new_array());
    if (i % 13 == 6) json_object_object_add(o, "NONE", nullptr);
    /* every byte from below the printable ones to above them in turn, alone
     * and inside a text: each prints as json-c prints it */
    char c = (char)(0x1e + i % 100);
    if (c != 0) json_object_object_add(o, "CHAR", json_object_new_string_len(&c, 1));
    std::string in = std::string("ab") + c + "cd";
    json_object_object_add(o, "IN", json_object_new_string_len(in.data(), (int)in.size()));
    return o;
}

std::string wholeDocument(int records, int jobs) {
    json_object *root = json_object_new_object();
    json_object_object_add(root, "COMMAND", json_object_new_string("jlist"));
    json_object_object_add(root, "JOBS", json_object_new_int(jobs));
    json_object *array = json_object_new_array();
    for (int i = 0; i < records; i++)
        json_object_array_add(array, record(i));
    json_object_object_add(root, "RECORDS", array);
    std::string text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PRETTY);
    json_object_put(root);
    return text + "\n";
}

enum class How { handedOver, kept, texts };

/* Adds a record of texts alone by its keys and texts; false where it has
 * another value or the document takes it only as an object. */
bool addAsTexts(json_object *r) {
    std::vector<std::string> keys, texts;
    json_object_object_foreach(r, key, val) {
        if (!json_object_is_type(val, json_type_string)) return false;
        keys.emplace_back(key);
        texts.emplace_back(json_object_get_string(val), (size_t)json_object_get_string_len(val));
    }
    std::vector<const char *> keyp, textp;
    std::vector<size_t> lens;
    for (size_t k = 0; k < keys.size(); k++) {
        keyp.push_back(keys[k].c_str());
        textp.push_back(texts[k].data());
        lens.push_back(texts[k].size());
    }
    long layout = jlistJsonTextLayout(keyp.data(), keyp.size());
    return layout != 0 && jlistJsonAddTextRecord(layout, textp.data(), lens.data(), keyp.size());
}

/* Adds the records as the listing does: one object the caller keeps and
 * refills for every record (kept), a new object handed over each time, or
 * the texts of a record of texts alone (the others handed over). */
void addRecords(int records, How how) {
    json_object *same = how == How::kept ? json_object_new_object() : nullptr;
    for (int i = 0; i < records; i++) {
        json_object *r = record(i);
        if (how == How::texts) {
            if (addAsTexts(r))
                json_object_put(r);
            else
                jlistJsonAddRecord(r);
            continue;
        }
        if (how == How::handedOver) {
            jlistJsonAddRecord(r);
            continue;
        }
        /* Refill the kept object in place, so only the text taken at each
         * add can be right. */
        for (const char *key :
             {"JOBID", "JOB_NAME", "NOTE", "nullable", "A/\"B", "HRUSAGE", "EMPTY", "NONE", "CHAR", "IN"})
            json_object_object_del(same, key);
        json_object_object_foreach(r, key, val) json_object_object_add(same, key, json_object_get(val));
        json_object_put(r);
        jlistJsonAddKeptRecord(same);
    }
    json_object_put(same);
}

std::string streamedDocument(int records, int jobs, How how = How::handedOver) {
    addRecords(records, how);
    return tqtest::printedBy([jobs](FILE *out) { jlistJsonPrintDocument(out, jobs); });
}

TEST(JlistJsonDoc, MatchesTheWholeDocument) {
    /* none, one, a few, and enough to go through the spill file; records
     * handed over, one kept object refilled, or texts alone */
    const struct { int records, jobs; } cases[] = {{0, 0}, {0, 3}, {1, 1}, {4, 2}, {5000, 5000}};
    for (How how : {How::handedOver, How::kept, How::texts}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::to_string(c.records) + " way " + std::to_string((int)how));
            EXPECT_EQ(wholeDocument(c.records, c.jobs), streamedDocument(c.records, c.jobs, how));
        }
    }
}

/* The document printed to a real descriptor: a file (the spill copied by
 * the kernel), a file opened for appending (which the kernel's copy
 * refuses, so the copy goes through this process) and a pipe. */
std::string fileDocument(int records, int jobs, bool append) {
    addRecords(records, How::handedOver);
    char path[] = "/tmp/tqjsondocXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    unlink(path);
    if (append) fcntl(fd, F_SETFL, O_APPEND);
    FILE *out = fdopen(fd, "w");
    fputs("before\n", out); /* what stdio holds goes first */
    jlistJsonPrintDocument(out, jobs);
    fflush(out);
    std::string text;
    char buf[65536];
    ssize_t n;
    for (off_t off = 0; (n = pread(fd, buf, sizeof buf, off)) > 0; off += n)
        text.append(buf, (size_t)n);
    fclose(out);
    return text;
}

std::string pipeDocument(int records, int jobs) {
    addRecords(records, How::handedOver);
    int p[2];
    EXPECT_EQ(pipe(p), 0);
    std::string text;
    std::thread reader([&] {
        char buf[65536];
        ssize_t n;
        while ((n = read(p[0], buf, sizeof buf)) > 0)
            text.append(buf, (size_t)n);
    });
    FILE *out = fdopen(p[1], "w");
    jlistJsonPrintDocument(out, jobs);
    fclose(out);
    reader.join();
    close(p[0]);
    return text;
}

TEST(JlistJsonDoc, TheSameBytesOnEveryKindOfOutput) {
    for (int records : {3, 5000}) {
        SCOPED_TRACE(records);
        std::string want = wholeDocument(records, records);
        EXPECT_EQ("before\n" + want, fileDocument(records, records, false));
        EXPECT_EQ("before\n" + want, fileDocument(records, records, true));
        EXPECT_EQ(want, pipeDocument(records, records));
    }
}

TEST(JlistJsonDoc, EachPrintStartsAFreshDocument) {
    /* A failure part way prints what came so far; a later document does
     * not repeat those records. */
    EXPECT_EQ(wholeDocument(2, 0), streamedDocument(2, 0));
    EXPECT_EQ(wholeDocument(3, 7), streamedDocument(3, 7));
    std::string cut = streamedDocument(6000, 0);
    json_object *parsed = json_tokener_parse(cut.c_str());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(json_object_array_length(json_object_object_get(parsed, "RECORDS")), 6000u);
    json_object_put(parsed);
}

/* A document announced with its count: the records go out as they come,
 * and the bytes are still those of the whole document; a print with
 * another count (a listing cut short) still closes it. */
struct Streamed {
    std::string text;
    size_t outBeforePrint = 0; /* bytes out before the document was printed */
};

Streamed announcedDocument(int records, int announced, int printed, How how) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    jlistJsonStreamTo(out, announced);
    addRecords(records, how);
    fflush(out);
    Streamed s;
    s.outBeforePrint = len;
    jlistJsonPrintDocument(out, printed);
    fclose(out);
    s.text.assign(buf, len);
    free(buf);
    return s;
}

TEST(JlistJsonDoc, AnAnnouncedDocumentStreams) {
    for (How how : {How::handedOver, How::kept, How::texts}) {
        SCOPED_TRACE("way " + std::to_string((int)how));
        for (int records : {1, 3, 5000}) {
            SCOPED_TRACE(records);
            Streamed s = announcedDocument(records, records, records, how);
            EXPECT_EQ(wholeDocument(records, records), s.text);
            /* a long document does not wait for its end */
            if (records == 5000) {
                EXPECT_GT(s.outBeforePrint, 0u);
            }
        }
    }
    /* Cut short before anything went out: the same as unannounced. */
    EXPECT_EQ(wholeDocument(3, 0), announcedDocument(3, 9, 0, How::handedOver).text);
    /* Cut short after: the head has the announced count, the document holds
     * every record added and parses. */
    Streamed cut = announcedDocument(5000, 9000, 0, How::handedOver);
    json_object *parsed = json_tokener_parse(cut.text.c_str());
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(json_object_get_int(json_object_object_get(parsed, "JOBS")), 9000);
    EXPECT_EQ(json_object_array_length(json_object_object_get(parsed, "RECORDS")), 5000u);
    json_object_put(parsed);
    /* the next document is not announced */
    EXPECT_EQ(wholeDocument(2, 2), streamedDocument(2, 2));
}

} // namespace
