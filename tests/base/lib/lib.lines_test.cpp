#include "base/lib/keplib.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.textfile.h"
#include "tests/standins/testutil.h"

namespace {

using Lines = std::vector<std::string>;

struct Read {
    Lines lines;
    int count = 0;
};

/* Feeds text to a stream reader through a real file. */
Read readFileLines(const std::string &text, int confFormat, char *(*reader)(FILE *, int *, int)) {
    tqtest::TempDir dir;
    std::string path = dir.write("f", text);
    FILE *fp = fopen(path.c_str(), "r");
    Read r;
    char *l;
    while ((l = reader(fp, &r.count, confFormat)) != nullptr)
        r.lines.push_back(l);
    fclose(fp);
    return r;
}

Read readBufLines(const std::string &text, int confFormat, char *(*reader)(char **, int *, int)) {
    std::string buf = text;
    char *cursor = buf.data();
    Read r;
    char *l;
    while ((l = reader(&cursor, &r.count, confFormat)) != nullptr)
        r.lines.push_back(l);
    return r;
}

} // namespace

TEST(LogicalLines, ConfigurationFormat) {
    struct {
        std::string text;
        Lines lines;
        int count;
    } cases[] = {
        {"", {}, 0},
        {"key = value  # note\n", {"key = value"}, 1},
        {"k=\"a # b\" # c\n", {"k=\"a # b\""}, 1},
        {"a \\\n b\n", {"a   b"}, 2},
        {"path\\#1\n", {"path\\#1"}, 1},
        {"q=\\\"x # y\n", {"q=\\\"x"}, 1},
        {"a\tb\r\n", {"a b"}, 1},
        {"x\\\r\ny\n", {"x", "y"}, 2},
        {"   \n", {" "}, 1},
        {"\n", {""}, 1},
        {"  lead\n", {"  lead"}, 1},
        {"# only a comment", {""}, 1},
    };
    for (auto &c : cases) {
        Read r = readFileLines(c.text, 1, getNextLineD_);
        EXPECT_EQ(r.lines, c.lines) << c.text;
        EXPECT_EQ(r.count, c.count) << c.text;
    }
}

TEST(LogicalLines, PlainFormatKeepsHashAndBackslash) {
    Read r = readFileLines("a # b\na\\\n", 0, getNextLineD_);
    EXPECT_EQ(r.lines, (Lines{"a # b", "a\\"}));
}

TEST(LogicalLines, LastLineWithoutNewlineCountsOnlyForStreams) {
    Read f = readFileLines("x  ", 1, getNextLineD_);
    EXPECT_EQ(f.lines, (Lines{"x"}));
    EXPECT_EQ(f.count, 1);
    Read b = readBufLines("x  ", 1, getBufNextLineD_);
    EXPECT_EQ(b.lines, (Lines{"x"}));
    EXPECT_EQ(b.count, 0);
    Read a = readFileLines("x  ", 1, _getNextLine_);
    EXPECT_EQ(a.lines, (Lines{"x"}));
    EXPECT_EQ(a.count, 0);
}

TEST(LogicalLines, BlankLinesAreSkippedByTheCReaders) {
    const std::string text = "a\n   \n\n  b\n";
    Read f = readFileLines(text, 1, getNextLineC_);
    EXPECT_EQ(f.lines, (Lines{"a", "  b"}));
    EXPECT_EQ(f.count, 4);
    Read b = readBufLines(text, 1, getBufNextLineC_);
    EXPECT_EQ(b.lines, f.lines);
}

TEST(LogicalLines, RawTextKeepsWhatWasRead) {
    tqtest::TempDir dir;
    std::string path = dir.write("f", "a\tb \\\n c # note\n");
    FILE *fp = fopen(path.c_str(), "r");
    int n = 0;
    char *raw = nullptr;
    EXPECT_STREQ(getNextLineD2_(fp, &n, 1, &raw, 1), "a b   c");
    EXPECT_STREQ(raw, "a\tb \n c ");
    fclose(fp);
}

TEST(LogicalLines, HighBytesAndLongLinesPassThrough) {
    std::string text = "a\xff"
                       "b\n";
    EXPECT_EQ(readBufLines(text, 1, getBufNextLineD_).lines, (Lines{"a\xff"
                                                                    "b"}));
    std::string lng(20000, 'z');
    Read r = readFileLines(lng + "\n" + lng, 1, _getNextLine_);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], lng);
    EXPECT_EQ(r.lines[1], lng);

    /* Both buffers of the raw reader grow past their start and give the
     * storage back after a very long line; the next short line is whole. */
    std::string mid(3000, 'm');
    tqtest::TempDir dir;
    FILE *fp = fopen(dir.write("raw", mid + "\n" + lng + "\nshort \\\n tail\n").c_str(), "r");
    int n = 0;
    char *raw = nullptr;
    EXPECT_EQ(std::string(getNextLineD2_(fp, &n, 1, &raw, 1)), mid);
    EXPECT_EQ(std::string(raw), mid);
    EXPECT_EQ(std::string(getNextLineD2_(fp, &n, 1, &raw, 1)), lng);
    EXPECT_EQ(std::string(raw), lng);
    EXPECT_STREQ(getNextLineD2_(fp, &n, 1, &raw, 1), "short   tail");
    EXPECT_STREQ(raw, "short \n tail");
    EXPECT_EQ(n, 4);
    fclose(fp);

    char empty[] = "";
    char *p = empty;
    EXPECT_EQ(getbufc(&p), -1);
    EXPECT_EQ(p, empty);
}

TEST(SpliceLine, JoinsBackslashEndedLines) {
    tqtest::TempDir dir;
    std::string path = dir.write("f", "first \\\n\n  second \\\nthird\nfourth\n");
    FILE *fp = fopen(path.c_str(), "r");
    int n = 0;
    char *l = getNextLineC_(fp, &n, 0);
    EXPECT_STREQ(spliceLine(l, fp, &n), "first    second  third");
    EXPECT_EQ(n, 4);
    EXPECT_STREQ(getNextLineC_(fp, &n, 0), "fourth");
    fclose(fp);
    EXPECT_EQ(checkLineFeed("a\\"), 1);
    EXPECT_EQ(checkLineFeed("a\\\rb"), 1);
    EXPECT_EQ(checkLineFeed("a\\b"), 0);
}

TEST(FilterInclude, SectionLinesAndRefusedIncludes) {
    tqtest::TempDir dir;
    std::string path = dir.write("f", "# comment\n  key value # tail\n#INCLUDE \"/x\"\nlast\n");
    FILE *fp = fopen(path.c_str(), "r");
    int n = 0, included = 0, err = 0;
    EXPECT_STREQ(getNextLineFilterInclude(fp, &n, 0, "f", &included, &err), "key value ");
    EXPECT_EQ(err, 0);
    EXPECT_STREQ(getNextLineFilterInclude(fp, &n, 0, "f", &included, &err), "last");
    EXPECT_EQ(err, 1);
    EXPECT_EQ(getNextLineFilterInclude(fp, &n, 0, "f", &included, &err), nullptr);
    fclose(fp);
}

TEST(IncludeFileName, QuotedPathsOnly) {
    struct {
        std::string text;
        int result;
        const char *name;
    } cases[] = {
        {" \"/etc/x.conf\" # c", 1, "/etc/x.conf"},
        {" /etc/x.conf", 0, nullptr},
        {" \"\"", 1, ""},
        {"   ", 0, nullptr},
        {" \"/etc/x.conf", 0, nullptr},
        {" \"/a\\", 0, nullptr},
        {" \"" + std::string(5000, 'p') + "\"", 0, nullptr},
    };
    for (auto &c : cases) {
        std::string buf = c.text;
        char *cursor = buf.data();
        char name[4096] = "untouched";
        EXPECT_EQ(getIncludeFileName(&cursor, name, "tvq.conf", 3), c.result) << c.text.substr(0, 40);
        if (c.name) {
            EXPECT_STREQ(name, c.name);
        }
    }
}

TEST(IncludePathCheck, OnlyExistingRegularAbsoluteFiles) {
    tqtest::TempDir dir;
    std::string file = dir.write("inc", "x\n");
    EXPECT_EQ(checkFilePathAndPermission("f", file.c_str(), 1), 0);
    EXPECT_EQ(checkFilePathAndPermission("f", dir.path.c_str(), 1), -1);
    EXPECT_EQ(checkFilePathAndPermission("f", "relative/inc", 1), -1);
    EXPECT_EQ(checkFilePathAndPermission("f", "", 1), -1);
    EXPECT_EQ(checkFilePathAndPermission("f", dir.file("missing").c_str(), 1), -1);
    EXPECT_EQ(isRelativePath("a/b"), 1);
    EXPECT_EQ(isRelativePath("/a"), 0);
}

namespace {

/* What a reader gave and said over a text that holds a line of n bytes
 * between two short lines. */
struct Bounded {
    Lines lines;
    int count = 0;
    int err = 0;
    std::string said, path;
};

enum class Reader { StreamC, StreamRaw, Descriptor, Buffer };

Bounded readAroundLongLine(Reader how, size_t n) {
    std::string text = "a\n" + std::string(n, 'x') + "\nb\n";
    tqtest::TempDir dir;
    Bounded b;
    b.path = dir.write("f", text);
    std::string buf = text;
    char *cursor = buf.data();
    FILE *fp = tqOpenText(b.path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    tqtest::FdCapture cap(2);
    for (;;) {
        char *raw = nullptr;
        char *l = how == Reader::StreamC      ? getNextLineC_(fp, &b.count, 1)
                  : how == Reader::StreamRaw  ? getNextLineD2_(fp, &b.count, 1, &raw, 1)
                  : how == Reader::Descriptor ? _getNextLine_(fp, &b.count, 0)
                                              : getBufNextLineC_(&cursor, &b.count, 0);
        if (!l) break;
        b.lines.push_back(l);
    }
    b.err = tqerrno;
    b.said = cap.stop();
    fclose(fp);
    return b;
}

} // namespace

TEST(LogicalLines, ALineIsBoundedAndEndsTheReadWithItsFileNamed) {
    const size_t most = TQ_TEXT_LINE_MAX - 1;
    for (Reader how : {Reader::StreamC, Reader::StreamRaw, Reader::Descriptor, Reader::Buffer}) {
        SCOPED_TRACE((int)how);
        /* the longest line taken is whole, and reading goes on after it */
        Bounded fits = readAroundLongLine(how, most);
        ASSERT_EQ(fits.lines.size(), 3u);
        EXPECT_EQ(fits.lines[1].size(), most);
        EXPECT_EQ(fits.said, "");

        /* one byte more: the file is read no further, and it is said */
        Bounded over = readAroundLongLine(how, most + 1);
        EXPECT_EQ(over.lines, (Lines{"a"}));
        EXPECT_EQ(over.err, TQE_FILE_SYS);
        std::string name = how == Reader::Buffer ? "(text in memory)" : over.path;
        EXPECT_EQ(over.said, "Line 2 of file <" + name +
                                 "> is longer than 1048575 bytes; the file is read no further.\n");
    }
}

TEST(TextFiles, OnlyRegularFilesOpenAndNoneWaits) {
    tqtest::TempDir dir;
    std::string fifo = dir.file("fifo"), zero = dir.file("zero"), sub = dir.file("sub");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    struct Case {
        std::string path;
        int err, notRegular;
    } cases[] = {{fifo, EINVAL, 1}, {zero, EINVAL, 1}, {sub, EISDIR, 1}, {dir.file("none"), ENOENT, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        int notRegular = -1;
        errno = 0;
        EXPECT_EQ(tqOpenText(c.path.c_str(), TQ_TEXT_AS_REAL_USER, &notRegular), nullptr);
        EXPECT_EQ(errno, c.err);
        EXPECT_EQ(notRegular, c.notRegular);
    }
    /* a regular file reached through a link opens, and reads blocking */
    std::string file = dir.write("f", "x\n");
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    int notRegular = -1;
    FILE *fp = tqOpenText(link.c_str(), TQ_TEXT_AS_PROCESS, &notRegular);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(notRegular, 0);
    EXPECT_EQ(fcntl(fileno(fp), F_GETFL) & O_NONBLOCK, 0);
    fclose(fp);
}

namespace {

/* What a reader in the configuration format said and gave over a text
 * that holds a comment of n bytes (its '#' included) on line 2. */
Bounded readAroundLongComment(Reader how, size_t n) {
    std::string text = "a\n#" + std::string(n - 1, 'x') + "\nb\n";
    tqtest::TempDir dir;
    Bounded b;
    b.path = dir.write("f", text);
    std::string buf = text;
    char *cursor = buf.data();
    FILE *fp = tqOpenText(b.path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    tqtest::FdCapture cap(2);
    for (;;) {
        char *l = how == Reader::StreamC      ? getNextLineC_(fp, &b.count, 1)
                  : how == Reader::Descriptor ? _getNextLine_(fp, &b.count, 1)
                                              : getBufNextLineC_(&cursor, &b.count, 1);
        if (!l) break;
        b.lines.push_back(l);
    }
    b.said = cap.stop();
    fclose(fp);
    return b;
}

} // namespace

TEST(LogicalLines, ACommentLongerThanALineIsSkippedAndSaid) {
    const size_t most = TQ_TEXT_LINE_MAX - 1;
    for (Reader how : {Reader::StreamC, Reader::Descriptor, Reader::Buffer}) {
        SCOPED_TRACE((int)how);
        /* the descriptor reader gives the comment's line as an empty one */
        const Lines around = how == Reader::Descriptor ? Lines{"a", "", "b"} : Lines{"a", "b"};
        Bounded fits = readAroundLongComment(how, most);
        EXPECT_EQ(fits.lines, around);
        EXPECT_EQ(fits.said, "");

        /* one byte more: still skipped, and the reading goes on, but said */
        Bounded over = readAroundLongComment(how, most + 1);
        EXPECT_EQ(over.lines, around);
        std::string name = how == Reader::Buffer ? "(text in memory)" : over.path;
        EXPECT_EQ(over.said, "Line 2 of file <" + name +
                                 "> holds a comment longer than 1048575 bytes; the comment is skipped.\n");
    }
}

/* The parameter-file reader: a line longer than its bound comes back
 * empty and marked, read to its end (continuation included), and the
 * lines after it come as ever; blanks past the bound do not make a line
 * too long, as they are dropped from its end. */
TEST(LogicalLines, AParameterLineLongerThanItsBoundIsReadOverAndMarked) {
    const size_t keep = 4094;
    const std::string fill(keep - 2, 'v'); /* "K=" + fill is keep bytes */
    struct Case {
        const char *what;
        std::string line;
        bool tooLong;
        size_t kept; /* the length of the line given, when not too long */
        int count;   /* the line counter after it */
    } cases[] = {
        {"at the bound", "K=" + fill, false, keep, 2},
        {"one byte over", "K=" + fill + "w", true, 0, 2},
        {"over by far", "K=" + fill + std::string((size_t)2 << 20, 'w'), true, 0, 2},
        {"blanks past the bound", "K=" + fill + std::string(10000, ' '), false, keep, 2},
        {"a blank, then more text", "K=" + fill + " w", true, 0, 2},
        {"over through a continuation", "K=" + fill + "\\\nmore", true, 0, 3},
        {"a comment after it", "K=" + fill + " #" + std::string(100, 'c'), false, keep, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tqtest::TempDir dir;
        FILE *fp = fopen(dir.write("f", "A=1\n" + c.line + "\nB=2").c_str(), "r");
        ASSERT_NE(fp, nullptr);
        int count = 0, tooLong = -1;
        char *l = getNextParamLine_(fp, &count, keep, &tooLong);
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l, "A=1");
        EXPECT_EQ(tooLong, 0);
        l = getNextParamLine_(fp, &count, keep, &tooLong);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(tooLong, c.tooLong ? 1 : 0);
        EXPECT_EQ(strlen(l), c.kept);
        EXPECT_EQ(count, c.count);
        l = getNextParamLine_(fp, &count, keep, &tooLong);
        ASSERT_NE(l, nullptr);
        EXPECT_STREQ(l, "B=2");
        EXPECT_EQ(tooLong, 0);
        EXPECT_EQ(count, c.count + 1);
        EXPECT_EQ(getNextParamLine_(fp, &count, keep, &tooLong), nullptr);
        fclose(fp);
    }
}
