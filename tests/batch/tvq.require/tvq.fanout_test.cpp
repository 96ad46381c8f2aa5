/*
 * Checks the binary and the text form of the fan-out records against fixed expectations. The codec
 * tests encode hand-built records, compare the bytes with vectors from fanout.hex, decode those
 * vectors again and feed shortened copies to the decoder. The text tests call
 * handleFanoutFileStream, one routine that both writes and reads, so the global fileHandleType has
 * to be set before each call. Records that come back with lists or strings own heap storage, and
 * the test that read them releases it.
 */
#include "batch/tvq.require/tvq.fanout.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;
using tqtest::hdrV;

namespace {

TEST(FanoutCodec, TaskSpecIdsAreTwoBytesLowFirst) {
    uint16_t ids[3] = {1, 0x0102, 0x0A0B};
    struct taskAffSpec spec = {1, 0, 2, 1, 3, ids};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_taskAffSpec(&e.x, &spec, &h));
    auto want = golden("fanout.hex", "taskaffspec_3cpus");
    EXPECT_EQ(e.bytes(), want);
    EXPECT_EQ((size_t)xdrsize_taskAffSpec(&spec), want.size());

    DecBuf d(want);
    struct taskAffSpec out;
    // The 0xff fill leaves pus as a wild pointer, so the decoder has to set it from the stream
    // without following or freeing the old value.
    memset(&out, 0xff, sizeof out);
    ASSERT_TRUE(xdr_taskAffSpec(&d.x, &out, &h));
    EXPECT_EQ(d.pos(), want.size());
    ASSERT_EQ(out.numPus, 3);
    EXPECT_EQ(out.pus[1], 0x0102);
    EXPECT_EQ(out.pus[2], 0x0A0B);
    EXPECT_EQ(out.threadFactorA, 2);
    // The release goes through the same codec function that did the decoding. It frees the id
    // array and nulls pus, while out itself stays on the stack.
    xdr_tavfree((xdrFunc_t)xdr_taskAffSpec, &out, &h);
    EXPECT_EQ(out.pus, nullptr);

    /* Every cut of the vector fails without leaving storage behind. */
    for (size_t n = 0; n < want.size(); n++) {
        // The padding counts too: the three ids end at byte 26 of 28, yet cuts at 26 and 27 must
        // still fail.
        DecBuf dc(std::vector<unsigned char>(want.begin(), want.begin() + (long)n));
        struct taskAffSpec tmp;
        // Starting from zero makes a null pus the right answer both when decoding stops before the
        // ids and when a partly read array has to be released.
        memset(&tmp, 0, sizeof tmp);
        EXPECT_FALSE(xdr_taskAffSpec(&dc.x, &tmp, &h)) << n;
        EXPECT_EQ(tmp.pus, nullptr);
    }
    /* A count the stream cannot hold is refused before allocating. */
    std::vector<unsigned char> huge(want.begin(), want.begin() + 20);
    // Byte 16 is the high byte of the fifth big-endian integer, the id count, so 3 becomes
    // 0x7f000003 while no id bytes follow at all.
    huge[16] = 0x7f;
    DecBuf dh(huge);
    struct taskAffSpec tmp;
    EXPECT_FALSE(xdr_taskAffSpec(&dh.x, &tmp, &h));
}

TEST(FanoutCodec, InfoWithTaskElementsAndPairs) {
    uint16_t id = 5;
    struct taskAffSpec spec = {2, 1, 1, 1, 1, &id};
    struct keyVal kv = {(char *)"k", (char *)"vv"};
    struct fanoutInfo info = {1, &spec, 7, 1, &kv};
    TAVHeader h = hdrV(27);
    EncBuf e;
    ASSERT_TRUE(xdr_fanoutInfo(&e.x, &info, &h));
    auto want = golden("fanout.hex", "fanoutinfo");
    EXPECT_EQ(e.bytes(), want);
    EXPECT_EQ((size_t)xdrsize_fanoutInfo(&info), want.size());

    DecBuf d(want);
    struct fanoutInfo out;
    memset(&out, 0, sizeof out);
    ASSERT_TRUE(xdr_fanoutInfo(&d.x, &out, &h));
    EXPECT_EQ(d.pos(), want.size());
    EXPECT_EQ(out.infoSpare, 7);
    ASSERT_EQ(out.numTaskAffSpec, 1);
    EXPECT_EQ(out.taskAffSpecs[0].pus[0], 5);
    ASSERT_EQ(out.numKeyVal, 1);
    EXPECT_STREQ(out.keyVals[0].val, "vv");
    // Releases both lists with everything under them and nulls the two pointers; the record itself
    // belongs to the caller.
    freeFanoutInfo(&out);
    EXPECT_EQ(out.taskAffSpecs, nullptr);
    EXPECT_EQ(out.keyVals, nullptr);

    // XDR items fill whole four-byte units, so the cuts step by 4. The cuts that fall between the
    // task list and the end of the pairs matter most: taskAffSpecs is already decoded there and
    // has to be freed and nulled again.
    for (size_t n = 0; n < want.size(); n += 4) {
        DecBuf dc(std::vector<unsigned char>(want.begin(), want.begin() + (long)n));
        struct fanoutInfo tmp;
        memset(&tmp, 0, sizeof tmp);
        EXPECT_FALSE(xdr_fanoutInfo(&dc.x, &tmp, &h)) << n;
        EXPECT_EQ(tmp.taskAffSpecs, nullptr);
        EXPECT_EQ(tmp.keyVals, nullptr);
    }
}

TEST(FanoutCodec, OlderPeersGetAZeroedRecordAndNothingIsRead) {
    auto bytes = golden("fanout.hex", "fanoutinfo");
    TAVHeader h26 = hdrV(26);
    DecBuf d(bytes);
    struct fanoutInfo out;
    // The fill makes stale values visible: the zeros and nulls checked below can only come from
    // the decoder, which succeeds for version 26 without consuming a byte.
    memset(&out, 0xab, sizeof out);
    ASSERT_TRUE(xdr_fanoutInfo(&d.x, &out, &h26));
    EXPECT_EQ(d.pos(), 0u);
    EXPECT_EQ(out.numTaskAffSpec, 0);
    EXPECT_EQ(out.taskAffSpecs, nullptr);
    EXPECT_EQ(out.keyVals, nullptr);

    /* Missing arguments fail in every direction. */
    EXPECT_FALSE(xdr_fanoutInfo(&d.x, &out, nullptr));
    EXPECT_FALSE(xdr_fanoutInfo(nullptr, &out, &h26));
    EXPECT_FALSE(xdr_generic(&d.x, &out, &h26, nullptr));
}

TEST(FanoutCodec, RequestCarriesTheJobIdHalves) {
    // The id packs two 32-bit halves, 5 in the high one and 12 in the low one. They travel as two
    // four-byte integers, which gives the size of 8 below.
    struct fanoutInfoReq req = {(5LL << 32) | 12};
    TAVHeader h = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_fanoutInfoReq(&e.x, &req, &h));
    auto want = golden("fanout.hex", "fanoutinforeq");
    EXPECT_EQ(e.bytes(), want);
    DecBuf d(want);
    struct fanoutInfoReq out = {0};
    ASSERT_TRUE(xdr_fanoutInfoReq(&d.x, &out, &h));
    EXPECT_EQ(out.jobId, req.jobId);
    EXPECT_EQ(xdrsize_fanoutInfoReq(&req), 8);
}

TEST(FanoutCodec, Sizes) {
    uint16_t ids[4] = {0, 1, 2, 3};
    struct {
        int numPus;
        int size;
    } cases[] = {{0, 20}, {1, 24}, {3, 28}, {4, 28}, {5, 32}};
    // Five integers take 20 bytes and the two-byte ids are padded together to a multiple of four.
    // Three ids need 6 bytes, padded to 8, giving 28; a fourth fits into the same padding, and a
    // fifth makes 10, padded to 12, giving 32.
    for (auto c : cases) {
        struct taskAffSpec s = {0, 0, 1, 1, c.numPus, ids};
        EXPECT_EQ(xdrsize_taskAffSpec(&s), c.size) << c.numPus;
    }
    EXPECT_EQ(xdrsize_taskAffSpec(nullptr), 0);
    EXPECT_EQ(xdrsize_fanoutInfo(nullptr), 0);
    EXPECT_EQ(xdrsize_fanoutHostSpec(nullptr), 0);
    struct taskAffSpec s = {0, 0, 1, 1, 3, ids};
    struct keyVal kv = {(char *)"k", (char *)"vv"};
    // Strings cost a four-byte length plus padded characters: "hostA" takes 4 + 8, and "k" and
    // "vv" take 4 + 4 each. The element in the task list costs 4 bytes more than
    // xdrsize_taskAffSpec reports for it.
    struct fanoutHostSpec hs = {(char *)"hostA", 1, &s, 1, &kv};
    /* host 12, counts 8, the task 28 + 4, the pair 16 */
    EXPECT_EQ(xdrsize_fanoutHostSpec(&hs), 12 + 8 + 32 + 16);
}

/* Writes an entry through the text form into a string. */
std::string writeText(struct fanoutInfoEntry *e, int *rc) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    // The direction is global state that the other helper changes, so it is set again on each
    // call.
    fileHandleType = FANOUT_FILE_WRITE;
    *rc = handleFanoutFileStream(fp, e);
    // The stream has to be closed before buf and len are used, since open_memstream only
    // guarantees them after a flush or close. The buffer then belongs to the caller, hence the
    // free below.
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

// Clears the record without freeing it, so a record read earlier must be released before it is
// passed in again. The stream argument is the text itself here, not a FILE pointer as in writing.
int readText(const std::string &text, struct fanoutInfoEntry *e) {
    memset(e, 0, sizeof *e);
    fileHandleType = FANOUT_FILE_READ;
    return handleFanoutFileStream((void *)text.c_str(), e);
}

TEST(FanoutText, ExampleRecordWritesAndReadsBack) {
    uint16_t cpus[2] = {0, 1};
    struct taskAffSpec spec = {1, 0, 2, 1, 2, cpus};
    struct keyVal kv = {(char *)"JOB_GPU_VENDOR", (char *)"2"};
    struct fanoutHostSpec hs = {(char *)"hostA", 1, &spec, 1, &kv};
    struct fanoutInfoEntry e = {1234, 0, &hs, 1, 2, 3};
    int rc = 0;
    std::string text = writeText(&e, &rc);
    ASSERT_EQ(rc, 0);
    // In order: job id 1234 and index 0, the entry value 0, the integers 1 2 3, the host as length
    // 5 and quoted name, one task with its four numbers 1 0 2 1 and 2 ids (0 and 1), then one pair
    // whose strings have lengths 14 and 1.
    EXPECT_EQ(text, " 1234 0 0 1 2 3 5 \"hostA\" 1 1 0 2 1 2 0 1 1 14 \"JOB_GPU_VENDOR\" 1 \"2\" ");

    struct fanoutInfoEntry r;
    ASSERT_EQ(readText(text, &r), 0);
    EXPECT_EQ(r.jobId, 1234);
    EXPECT_EQ(r.entryInt3, 3);
    ASSERT_NE(r.hostSpec, nullptr);
    EXPECT_STREQ(r.hostSpec->host, "hostA");
    ASSERT_EQ(r.hostSpec->numTaskAffSpec, 1);
    const struct taskAffSpec *t = &r.hostSpec->taskAffSpecs[0];
    EXPECT_EQ(t->threadFactorA, 2);
    ASSERT_EQ(t->numPus, 2);
    EXPECT_EQ(t->pus[1], 1);
    ASSERT_EQ(r.hostSpec->numKeyVal, 1);
    EXPECT_STREQ(r.hostSpec->keyVals[0].key, "JOB_GPU_VENDOR");
    EXPECT_STREQ(r.hostSpec->keyVals[0].val, "2");
    std::string again = writeText(&r, &rc);
    EXPECT_EQ(again, text);
    freeFanoutInfoEntry(&r);
    EXPECT_EQ(r.hostSpec, nullptr);
}

TEST(FanoutText, JobIdsEmptyNamesAndAwkwardStrings) {
    // Quotes inside a string are not escaped. The reader must take the end of a string from its
    // length, because the value even contains text that looks like another length and quoted item.
    struct keyVal kv = {(char *)"a key \"quoted\"", (char *)"v \" 3 \"x\" "};
    struct fanoutHostSpec hs = {(char *)"", 0, nullptr, 1, &kv};
    struct {
        int64_t jobId;
        const char *head;
    } cases[] = {{-1, " -1 0 "}, {(5LL << 32) | 12, " 12 5 "}};
    // A job id is written low half first, then the high half. The id -1 is written with 0 as its
    // second number and must come back as -1, not as 4294967295.
    for (auto c : cases) {
        struct fanoutInfoEntry e = {c.jobId, -7, &hs, 0, 0, 0};
        int rc = 0;
        std::string text = writeText(&e, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(text.compare(0, strlen(c.head), c.head), 0) << text;
        EXPECT_NE(text.find(" 0 0 "), std::string::npos); /* the empty host */
        struct fanoutInfoEntry r;
        ASSERT_EQ(readText(text, &r), 0) << text;
        EXPECT_EQ(r.jobId, c.jobId);
        EXPECT_EQ(r.entryValue, -7);
        EXPECT_STREQ(r.hostSpec->host, "");
        EXPECT_STREQ(r.hostSpec->keyVals[0].key, kv.key);
        EXPECT_STREQ(r.hostSpec->keyVals[0].val, kv.val);
        freeFanoutInfoEntry(&r);
    }
}

/* Where a number is missing it reads as 0 and the reading stays where it
 * is, so every later number reads as 0 too; a missing entry value keeps
 * the one the record had. */
TEST(FanoutText, MissingNumbersReadAsZero) {
    // In the first row the reading stops at x, so the 2 and 3 behind it are lost as well. In the
    // last row the minus sign has no digits, so the one pair gets a key and a value of length 0.
    const struct {
        const char *text, *readBack;
    } cases[] = {
        {" 1 0 0 x 2 3 0 0 0 ", " 1 0 0 0 0 0 0 0 0 "},
        {" 1 0 + 4", " 1 0 99 0 0 0 0 0 0 "},
        {" 12 5 3 1 2 3 5 \"hostA\" 1 1 0 2 1 2 7 x", " 12 5 3 1 2 3 5 \"hostA\" 1 1 0 2 1 2 7 0 0 "},
        {" 12 5 3 1 2 3 5 \"hostA\" 0 1 -", " 12 5 3 1 2 3 5 \"hostA\" 0 1 0 0 "},
    };
    for (const auto &c : cases) {
        struct fanoutInfoEntry r;
        memset(&r, 0, sizeof r);
        // The 99 shows up in the second row, where the plus sign stands in place of the entry
        // value. readText would clear it, so the call is made directly.
        r.entryValue = 99;
        fileHandleType = FANOUT_FILE_READ;
        ASSERT_EQ(handleFanoutFileStream((void *)c.text, &r), 0) << c.text;
        ASSERT_NE(r.hostSpec, nullptr);
        int rc = 0;
        EXPECT_EQ(writeText(&r, &rc), c.readBack) << c.text;
        EXPECT_EQ(rc, 0);
        freeFanoutInfoEntry(&r);
    }
}

TEST(FanoutText, CutAndMalformedTextsFailAndLeaveNothing) {
    std::string good = " 1234 0 0 1 2 3 5 \"hostA\" 1 1 0 2 1 2 0 1 1 14 \"JOB_GPU_VENDOR\" 1 \"2\" ";
    /* Every cut before the last item fails. */
    size_t last = good.rfind("1 \"2\"");
    // Running out of text is an error, unlike stopping at a character that is no number, which
    // reads as 0.
    for (size_t n = 0; n < last; n++) {
        struct fanoutInfoEntry r;
        EXPECT_EQ(readText(good.substr(0, n), &r), -1) << n;
        EXPECT_EQ(r.hostSpec, nullptr);
    }
    const char *bad[] = {
        " 1 0 0 1 2 3",                        /* ends after the third integer */
        " 1 0 0 1 2 3 99 \"hostA\" 0 0 ",      /* length past the end */
        " 1 0 0 1 2 3 5 \"hostAB\" 0 0 ",      /* no closing quote where the length says */
        " 1 0 0 1 2 3 5 hostA 0 0 ",           /* no opening quote */
        " 1 0 0 1 2 3 -5 \"hostA\" 0 0 ",      /* negative length */
        " 1 0 0 1 2 3 0 1 1 0 2 1 2 0 ",       /* id list cut short */
        " 1 0 0 1 2 3 0 1 1 0 2 1 1 70000 0 ", /* id out of range */
        " 1 0 0 1 2 3 0 999999 ",              /* a count the text cannot hold */
        " 1 0 0 1 2 3 0 0 1 3 \"abc\" ",       /* pair without value */
    };
    for (const char *text : bad) {
        struct fanoutInfoEntry r;
        // A failure can come after the host name or some tasks were already stored, so a null
        // hostSpec shows that the partial record was dropped.
        EXPECT_EQ(readText(text, &r), -1) << text;
        EXPECT_EQ(r.hostSpec, nullptr) << text;
    }
    /* Writing needs a host specification and its strings. */
    struct fanoutInfoEntry none = {1, 0, nullptr, 0, 0, 0};
    int rc = 0;
    writeText(&none, &rc);
    EXPECT_EQ(rc, -1);
    struct fanoutHostSpec noHost = {nullptr, 0, nullptr, 0, nullptr};
    struct fanoutInfoEntry e = {1, 0, &noHost, 0, 0, 0};
    writeText(&e, &rc);
    EXPECT_EQ(rc, -1);
}

} // namespace
