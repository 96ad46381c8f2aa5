/* Scrambled event record lines: the scrambler and its inverse, the writer,
 * and the unscrambling of a line before its body is read. */
#include "batch/tvq.log/tvq.evscramble.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace {

const char kSignal[] =
    "\"JOB_SIGNAL\" \"10.108\" 1700000000 12 1001 2 \"KILL\" 3 \"alice\" \"east\" 4294967297 "
    "\"west\" 9 1 1 10 2 4 1 \"k\" \"v\"\n";

// Writes rec through the scrambling writer into a memory stream and gives back the text, with the
// writer's result in rc. A refused record gives an empty string, as the refused-type test expects.
std::string scrambled(struct logRec *rec, int *rc) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    *rc = tvq_puteventrec_encrypt(fp, rec);
    // The stream must be closed before buf and len are used, since open_memstream settles them
    // only on a flush or close. The buffer then belongs to this function and is freed after the
    // copy.
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

TEST(Scramble, TextsComeBackAndStayPrintable) {
    const std::string plain = "\"JOB_NEW\" 1700000000 \"a b\" ~x";
    for (int key : {0, 1, 93, 1700000000, -5, TVQ_EVENT_HEADER_KEY}) {
        std::string t = plain;
        ASSERT_EQ(1, encryptRecord(t.data(), key));
        for (char c : t) {
            // The range 33 to 126 leaves out the blank and the newline, so a scrambled text stays
            // one word on one line and the reader can split header from body at a blank.
            EXPECT_GE(c, 33) << key;
            EXPECT_LE(c, 126) << key;
        }
        ASSERT_EQ(1, decryptRecord(t.data(), key, (int)t.size()));
        /* '~' comes back as a blank (past the first position), as the scheme has it */
        EXPECT_EQ(t, "\"JOB_NEW\" 1700000000 \"a b\"  x") << key;
    }
    std::string empty;
    EXPECT_EQ(-1, encryptRecord(empty.data(), 1));
    EXPECT_EQ(-1, encryptRecord(nullptr, 1));
    EXPECT_EQ(-1, decryptRecord(nullptr, 1, 3));
}

TEST(Scramble, ALineWrittenScrambledReadsBackAsThePlainOne) {
    evtest::Read plain(kSignal);
    ASSERT_EQ(0, plain.rc);
    int rc = -1;
    std::string line = scrambled(&plain.rec, &rc);
    ASSERT_EQ(0, rc) << tvqerrno;
    ASSERT_EQ('_', line[0]);
    EXPECT_EQ(std::string::npos, line.find("JOB_SIGNAL"));
    EXPECT_EQ(std::string(kSignal, strlen(kSignal) - 1), jscribedEventBuf);

    // The newline goes first, because decryptLine is given the bare line. It works on a writable
    // copy and moves p on to the plain body, which readEventRecord then takes.
    std::string copy = line.substr(0, line.size() - 1);
    char *p = copy.data();
    struct logRec rec;
    memset(&rec, 0, sizeof rec);
    ASSERT_EQ(1, decryptLine(&p, &rec));
    EXPECT_EQ(EVENT_JOB_SIGNAL, rec.type);
    EXPECT_STREQ("10.108", rec.version);
    EXPECT_EQ(1700000000, rec.eventTime);
    EXPECT_STREQ("JOB_SIGNAL", tvqEventErrMsg);
    readEventRecord(p, &rec);
    ASSERT_EQ(0, tvqerrno);
    EXPECT_EQ(evtest::put(&rec), kSignal);
    freeLogRec(&rec);
}

TEST(Scramble, TheHeaderKeyIsASetting) {
    evtest::Read plain(kSignal);
    int rc = -1;
    std::string byDefault = scrambled(&plain.rec, &rc);
    setenv("TVQ_EVENT_SCRAMBLE_KEY", "12345", 1);
    EXPECT_EQ(12345, tvqEventHeaderKey());
    std::string other = scrambled(&plain.rec, &rc);
    // Just the header words, up to the first blank, are compared, since the header is the part
    // scrambled with the configured key.
    EXPECT_NE(byDefault.substr(0, byDefault.find(' ')), other.substr(0, other.find(' ')));
    std::string copy = other;
    char *p = copy.data();
    struct logRec rec;
    memset(&rec, 0, sizeof rec);
    EXPECT_EQ(1, decryptLine(&p, &rec));
    // The key is looked up at each use, so dropping the variable here brings back the default and
    // the line written under 12345 no longer reads.
    unsetenv("TVQ_EVENT_SCRAMBLE_KEY");
    copy = other;
    p = copy.data();
    memset(&rec, 0, sizeof rec);
    EXPECT_EQ(-1, decryptLine(&p, &rec)); /* read with another key */
    EXPECT_EQ(TVQE_EVENT_FORMAT, tvqerrno);
}

TEST(Scramble, BodyDetailsCountColumnsFromThePlainKeyword) {
    /* A JOB_SIGNAL whose idx is not a number: the column is that of the
     * scan within the plain keyword and body. */
    struct logRec rec = evtest::record(EVENT_JOB_SIGNAL);
    // The x stands where idx should be. The quoted keyword takes columns 0 to 11 and the x is at
    // column 30, so the detail must hold offset[30:1].
    const std::string body = "\"JOB_SIGNAL\" 12 1001 2 \"KILL\" x";
    std::string head = "\"10.108\" 1700000000", text = body;
    ASSERT_EQ(1, encryptRecord(head.data(), TVQ_EVENT_HEADER_KEY));
    // The body's key is the event time given in the header, so this number must equal the one in
    // head or the body would not come back.
    ASSERT_EQ(1, encryptRecord(text.data(), 1700000000));
    std::string line = "_" + head + " " + text;
    char *p = line.data();
    ASSERT_EQ(1, decryptLine(&p, &rec));
    readEventRecord(p, &rec);
    EXPECT_EQ(TVQE_EVENT_FORMAT, tvqerrno);
    const std::string want = " offset[" + std::to_string(body.find('x')) + ":1]: idx";
    EXPECT_NE(std::string(tvqEventErrMsg).find(want), std::string::npos) << tvqEventErrMsg;
    freeLogRec(&rec);
}

TEST(Scramble, RefusedTypesAndLines) {
    struct logRec usage = evtest::record(EVENT_JOB_RUN_RUSAGE);
    int rc = 0;
    // A refusal must leave nothing in the stream, not even the leading '_', so a log never holds
    // half a record.
    EXPECT_EQ("", scrambled(&usage, &rc));
    EXPECT_EQ(-1, rc);
    EXPECT_EQ(TVQE_UNKNOWN_EVENT, tvqerrno);
    EXPECT_EQ("", evtest::put(&usage, &rc));
    EXPECT_EQ(0, rc); /* the plain writer passes it over */

    struct {
        const char *line;
        int err;
    } bad[] = {
        {"_abcdefghijklmnopqrst x", TVQE_EVENT_FORMAT}, /* header word of 21 characters */
        {"plain", TVQE_EVENT_FORMAT},
        {"_abc", TVQE_EVENT_FORMAT},
    };
    for (const auto &c : bad) {
        std::string copy = c.line;
        char *p = copy.data();
        struct logRec rec;
        memset(&rec, 0, sizeof rec);
        EXPECT_EQ(-1, decryptLine(&p, &rec)) << c.line;
        EXPECT_EQ(c.err, tvqerrno) << c.line;
    }
}

} // namespace
