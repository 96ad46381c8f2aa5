/*
 * Reads log files that may contain runs of zero bytes, by line, by word or as raw bytes. The three
 * readers work on one handler and share its buffer and position, so calls can be mixed, and each
 * advances the caller's line count and sets the end-of-file flag. Small buffers are used so that
 * lines and padding cross refills.
 */
#include "base/lib/lib.region.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

// Closes the file even when an ASSERT leaves the test early. A failed open may be held too, since
// _closefile_ accepts null.
struct Handler {
    filehandler *fh;
    explicit Handler(filehandler *h) : fh(h) {}
    ~Handler() { _closefile_(fh); }
};

} // namespace

TEST(RegionFile, ZeroPaddingNeverBecomesALine) {
    tqtest::TempDir dir;
    std::string text;
    for (int i = 0; i < 10; i++)
        text += "record " + std::to_string(i) + "\n"; /* 9 bytes each: 90 */
    text += "tail line";                              /* 100 bytes in all, no newline */
    std::string path = dir.write("log", text + std::string(4000, '\0'));
    // Size 0 is accepted as well; with 7, shorter than a record, a line has to be put together
    // from several fills.
    for (int bufsize : {0, 64, 7}) {
        SCOPED_TRACE(bufsize);
        Handler h(_openfile_(path.c_str(), "r", bufsize, 0, 0));
        ASSERT_NE(h.fh, nullptr);
        std::vector<std::string> lines;
        int lineNum = 0, eof = 0;
        while (char *l = _getNextLine3_(h.fh, &lineNum, 0, &eof))
            lines.push_back(l);
        ASSERT_EQ(lines.size(), 11u);
        EXPECT_EQ(lines[3], "record 3");
        EXPECT_EQ(lines[10], "tail line");
        EXPECT_EQ(eof, 1);
        // Only newlines are counted, so the unfinished last line leaves the count at 10 although
        // 11 lines came back.
        EXPECT_EQ(lineNum, 10);
    }
}

TEST(RegionFile, PaddingBetweenBlocksIsSkipped) {
    tqtest::TempDir dir;
    /* A region written with a hole, as a log whose writer died mid-block. */
    std::string path = dir.write("log", "first\n" + std::string(300, '\0') + "second\n");
    // With 32-byte fills, the 300 zeros cover eight whole buffers that hold no text at all, and
    // reading must go on past them.
    Handler h(_openfile_(path.c_str(), "r", 32, 0, 0));
    ASSERT_NE(h.fh, nullptr);
    int lineNum = 0, eof = 0;
    EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), "first");
    EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), "second");
    EXPECT_EQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), nullptr);
    EXPECT_EQ(eof, 1);
}

TEST(RegionFile, EndMarkStopsWithoutEndOfFile) {
    tqtest::TempDir dir;
    std::string path = dir.write("log", "0123456789abcdefghij\nnext\n");
    // The last argument is the position to stop at. At 10 it cuts the first line short, and the
    // part before it is still returned.
    Handler h(_openfile_(path.c_str(), "r", 0, 0, 10));
    ASSERT_NE(h.fh, nullptr);
    int lineNum = 0, eof = 0;
    EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), "0123456789");
    EXPECT_EQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), nullptr);
    // A null line with eof still 0 means the range is used up, not the file.
    EXPECT_EQ(eof, 0);
    char word[16];
    EXPECT_EQ(getNextWord3_(h.fh, word, sizeof word, &lineNum, &eof), nullptr);
    EXPECT_EQ(eof, 0);
}

TEST(RegionFile, StartPositionAndBadArguments) {
    tqtest::TempDir dir;
    std::string path = dir.write("log", "skip me\nkeep me\n");
    {
        Handler h(_openfile_(path.c_str(), "r", 0, 0, 0));
        int lineNum = 0;
        EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, nullptr), "skip me");
    }
    {
        // "skip me" and its newline are 8 bytes, so offset 8 is the start of the second line.
        Handler h(_openfile_(path.c_str(), "r", 0, 8, 0));
        int lineNum = 0;
        EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, nullptr), "keep me");
    }
    EXPECT_EQ(_openfile_(path.c_str(), "r", -1, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(nullptr, "r", 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(path.c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(_openfile_(dir.file("missing").c_str(), "r", 0, 0, 0), nullptr);
    _closefile_(nullptr);
}

TEST(RegionFile, WordsComeInPiecesOfTheBuffer) {
    tqtest::TempDir dir;
    std::string path = dir.write("log", "abcdef\n\t x\n");
    Handler h(_openfile_(path.c_str(), "r", 0, 0, 0));
    // Room for three characters and the terminator, so "abcdef" arrives as "abc" and "def".
    char word[4];
    int lineNum = 0, eof = 0;
    EXPECT_STREQ(getNextWord3_(h.fh, word, sizeof word, &lineNum, &eof), "abc");
    EXPECT_STREQ(getNextWord3_(h.fh, word, sizeof word, &lineNum, &eof), "def");
    EXPECT_EQ(lineNum, 0); /* the newline after a full buffer is left unread */
    EXPECT_STREQ(getNextWord3_(h.fh, word, sizeof word, &lineNum, &eof), "x");
    EXPECT_EQ(getNextWord3_(h.fh, word, sizeof word, &lineNum, &eof), nullptr);
    EXPECT_EQ(eof, 1);
    // The first newline was counted on the way to "x", the second while looking for a further
    // word.
    EXPECT_EQ(lineNum, 2);
    // A buffer of 1 has room for the terminator only and is refused, as is a null line counter.
    EXPECT_EQ(getNextWord3_(h.fh, word, 1, &lineNum, &eof), nullptr);
    EXPECT_EQ(getNextWord3_(h.fh, word, sizeof word, nullptr, &eof), nullptr);
}

TEST(RegionFile, RawReadsShareTheBufferWithLines) {
    tqtest::TempDir dir;
    // The explicit length is needed because the text contains a zero byte, where a plain literal
    // would end.
    std::string path = dir.write("log", std::string("ab\ncd\nef\n\0z\n", 12));
    Handler h(_openfile_(path.c_str(), "r", 4, 0, 0));
    char raw[16] = {};
    int lineNum = 0, eof = 0;
    // Five bytes with a buffer of 4 force a refill in the middle of the read.
    EXPECT_EQ(read3_(h.fh, raw, 5, &lineNum, &eof), 5);
    EXPECT_EQ(std::string(raw, 5), "ab\ncd");
    EXPECT_EQ(lineNum, 1);
    EXPECT_EQ(h.fh->offset, 5);
    // The raw read stopped right before the newline after "cd", so the rest of that line is empty.
    EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), "");
    EXPECT_STREQ(_getNextLine3_(h.fh, &lineNum, 0, &eof), "ef");
    // Fewer bytes than asked for are left. Unlike the line reader, the raw one passes zero bytes
    // through.
    EXPECT_EQ(read3_(h.fh, raw, 10, &lineNum, &eof), 3); /* the zero byte too */
    EXPECT_EQ(std::string(raw, 3), std::string("\0z\n", 3));
    EXPECT_EQ(read3_(h.fh, raw, 10, &lineNum, &eof), 0);
    EXPECT_EQ(eof, 1);
    // -1 marks a bad argument, as distinct from the 0 at end of file.
    EXPECT_EQ(read3_(h.fh, raw, 0, &lineNum, &eof), -1);
    EXPECT_EQ(read3_(h.fh, nullptr, 3, &lineNum, &eof), -1);
}
