/*
 * Checks the tokenizers that walk a text through a char pointer cursor: word readers,
 * delimited-value readers and a few string helpers. Each reader returns the next piece and moves
 * the cursor, so a caller loops until it gets null. For the value readers null alone does not tell
 * the end from an error; tqerrno does. The tests compare the returned text, the remaining text at
 * the cursor and the error number.
 */
#include "base/lib/keplib.h"

#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

/* Runs a reader over the whole text and collects its results. */
template <typename F> std::vector<std::string> allWords(const std::string &text, F reader) {
    // Readers take a writable cursor, so the walk runs on a copy. Each word is copied into the
    // vector before the next call, which may reuse the same buffer.
    std::string buf = text;
    char *cursor = buf.data();
    std::vector<std::string> out;
    char *w;
    while ((w = reader(&cursor)) != nullptr)
        out.push_back(w);
    return out;
}

using Words = std::vector<std::string>;

} // namespace

TEST(WordReaders, SplitOnTheirSeparators) {
    EXPECT_EQ(allWords("  alpha\tbeta\n", getNextWord_), (Words{"alpha", "beta"}));
    // getNextWord2_ drops blanks inside brackets, so a host range written with blanks stays one
    // word.
    EXPECT_EQ(allWords("h[1 - 3] x", getNextWord2_), (Words{"h[1-3]", "x"}));
    EXPECT_EQ(allWords("host[1, 3-5]x rest", getNextWord2_), (Words{"host[1,3-5]x", "rest"}));
    // Two separators in a row give no empty word between b and c.
    EXPECT_EQ(allWords("a:b::c", [](char **c) { return getNextWordSet(c, ":"); }), (Words{"a", "b", "c"}));
    EXPECT_EQ(allWords("a:b::c", [](char **c) { return getNextWordSet2(c, ":"); }), (Words{"a", "b", "c"}));
    EXPECT_EQ(allWords("", getNextWord_), Words{});

    char *nullCursor = nullptr;
    EXPECT_EQ(getNextWord_(&nullCursor), nullptr);
    EXPECT_EQ(getNextWord_(nullptr), nullptr);
}

TEST(WordReaders, CursorStopsWhereTheReaderStopped) {
    struct {
        std::string text;
        char *(*reader)(char **);
        const char *word; /* null: no word */
        std::string rest;
    } cases[] = {
        {"a,b", getNextWord1_, "a", ",b"},
        {",a", getNextWord1_, nullptr, ",a"},
        {"h[1 - 3] x", getNextWord2_, "h[1-3]", " x"},
        {"  abc def", getNextWordNoStrip_, "  abc", " def"},
    };
    for (auto &c : cases) {
        std::string buf = c.text;
        char *cursor = buf.data();
        char *w = c.reader(&cursor);
        if (c.word)
            EXPECT_STREQ(w, c.word) << c.text;
        else
            EXPECT_EQ(w, nullptr) << c.text;
        EXPECT_EQ(std::string(cursor), c.rest) << c.text;
    }
}

TEST(WordReaders, LongWordsComeInPieces) {
    // A word longer than 4095 characters is split, not cut off: 4095 + 905 = 5000.
    std::string word(5000, 'x');
    Words got = allWords(word, getNextWord_);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].size(), 4095u);
    EXPECT_EQ(got[1].size(), 905u);

    std::string buf = "abcdef";
    char *cursor = buf.data();
    char small[4];
    // A buffer of 4 holds 3 characters and the terminator; the cursor stops right after them, so
    // the rest can be read next.
    EXPECT_STREQ(getNextWord_r(&cursor, small, sizeof small), "abc");
    EXPECT_STREQ(cursor, "def");
    EXPECT_EQ(getNextWord_r(&cursor, nullptr, 4), nullptr);
    EXPECT_EQ(getNextWord_r(&cursor, small, 0), nullptr);
}

TEST(GetNextStr, DelimitedAndBareTokens) {
    {
        std::string buf = "  abc def";
        char *cursor = buf.data();
        EXPECT_STREQ(getNextStr_(&cursor, " "), "abc");
        EXPECT_STREQ(getNextStr_(&cursor, " "), "def");
        tqerrno = 0;
        EXPECT_EQ(getNextStr_(&cursor, " "), nullptr);
        EXPECT_EQ(tqerrno, 0); /* the end of the text is no error */
    }

    /* With a quote in the set a delimited token keeps its leading blanks. */
    std::string buf = "' a b' rest";
    char *cursor = buf.data();
    EXPECT_STREQ(getNextStr_(&cursor, "'"), " a b");
    EXPECT_STREQ(cursor, " rest");

    // Empty, all-blank and unclosed tokens are refused with TQE_BAD_STRING, which tells them from
    // the end of the text, where tqerrno stays 0.
    for (const char *bad : {"'' x", "'   ' x", "'unclosed"}) {
        std::string b = bad;
        char *c = b.data();
        tqerrno = 0;
        EXPECT_EQ(getNextStr_(&c, "'"), nullptr) << bad;
        EXPECT_EQ(tqerrno, TQE_BAD_STRING) << bad;
    }
    // True if any character of the first string occurs in the second: here the y matches, the x
    // does not.
    EXPECT_EQ(setInStr("xy", "abcy"), 1);
    EXPECT_EQ(setInStr("", "abc"), 0);
    EXPECT_EQ(setInStr("xz", "abc"), 0);
}

// Q joins words with single blanks and wants white space after the closing character. Ex also
// counts nested pairs and Long keeps the blanks as written; both accept text directly after the
// close. Q2 removes blanks altogether. Without an opening character Q returns the bare word as a
// success, while Q2 returns it with TQE_BAD_STRING, so an error number does not imply a null
// result.
TEST(ValueReaders, QuotedValues) {
    // The table below keeps c_str pointers into these two strings, so they must outlive it.
    const std::string longWord(5000, 'w'), longValue = std::string(700, 'v') + " " + std::string(900, 'u');
    struct {
        const char *name;
        char *(*reader)(char **, char, char);
        std::string text;
        char ch1, ch2;
        const char *value; /* null: refused */
        int err;
        const char *rest; /* null: not checked */
    } cases[] = {
        {"Q", getNextValueQ_, "(a  b) c", '(', ')', "a b", 0, " c"},
        {"Q", getNextValueQ_, "(a b", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q", getNextValueQ_, "(a)b", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q", getNextValueQ_, "plain rest", '(', ')', "plain", 0, " rest"},
        {"Q", getNextValueQ_, "( a )", '(', ')', "a", 0, nullptr},
        {"Q", getNextValueQ_, "(", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q", getNextValueQ_, "\"x  y\"", '"', '"', "x y", 0, nullptr},
        {"Q", getNextValueQ_, "\"\"", '"', '"', "", 0, nullptr},
        /* the close quote in a later word: the last one of that word, and
         * only white space may follow it */
        {"Q", getNextValueQ_, "(a b)c) d", '(', ')', "a b)c", 0, " d"},
        {"Q", getNextValueQ_, "(a b c)d e", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q", getNextValueQ_, "(a\tb ) c", '(', ')', "a b", 0, " c"},
        /* words of any length, a value of many words */
        {"Q", getNextValueQ_, longWord + " rest", '(', ')', longWord.c_str(), 0, " rest"},
        {"Q", getNextValueQ_, "(" + longValue + ")", '(', ')', longValue.c_str(), 0, ""},
        /* The value ends at the last closing character of the word that
         * holds one, however many words came before it. */
        {"Q", getNextValueQ_, "(a b c d e) r", '(', ')', "a b c d e", 0, " r"},
        {"Q", getNextValueQ_, "(a b)c) r", '(', ')', "a b)c", 0, " r"},
        {"Q", getNextValueQ_, "(a b c)d", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Ex", getNextValueQEx_, "(a (b c) d e) f", '(', ')', "a (b c) d e", 0, " f"},
        {"Ex", getNextValueQEx_, "(a (b (c d)) e) f", '(', ')', "a (b (c d)) e", 0, " f"},
        {"Ex", getNextValueQEx_, "(a (b c) d", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Long", getNextValueQLong_, "(a b c)x", '(', ')', "a b c", 0, nullptr},
        {"Long", getNextValueQLong_, "(a  b)c) d", '(', ')', "a  b)c", 0, nullptr},
        {"Ex", getNextValueQEx_, "(a (b) c) d", '(', ')', "a (b) c", 0, " d"},
        {"Ex", getNextValueQEx_, "(a (b", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Ex", getNextValueQEx_, "(a)tail", '(', ')', "a", 0, nullptr},
        {"Long", getNextValueQLong_, "(a   b)", '(', ')', "a   b", 0, nullptr},
        {"Long", getNextValueQLong_, "(a   b", '(', ')', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q2", getNextValueQ2_, "[ a b ]", '[', ']', "ab", 0, ""},
        {"Q2", getNextValueQ2_, "[]", '[', ']', "", 0, ""},
        {"Q2", getNextValueQ2_, "abc def", '[', ']', "abc", TQE_BAD_STRING, " def"},
        {"Q2", getNextValueQ2_, "[ a b", '[', ']', nullptr, TQE_CONF_SYNTAX, nullptr},
        {"Q2", getNextValueQ2_, "   ", '[', ']', nullptr, 0, "   "},
    };
    for (auto &c : cases) {
        std::string buf = c.text;
        char *cursor = buf.data();
        // A preset that no case expects: success has to store 0 itself.
        tqerrno = 99;
        char *v = c.reader(&cursor, c.ch1, c.ch2);
        std::string label = std::string(c.name) + " <" + c.text + ">";
        if (c.value)
            EXPECT_STREQ(v, c.value) << label;
        else
            EXPECT_EQ(v, nullptr) << label;
        EXPECT_EQ(tqerrno, c.err) << label;
        if (c.rest) {
            EXPECT_STREQ(cursor, c.rest) << label;
        }
    }
}

TEST(ValueReaders, AListOfManyWords) {
    // Every third word is followed by two blanks, and a blank precedes the closing character. The
    // expected value has single blanks between words and none at the end.
    std::string words, line = "(";
    for (int i = 0; i < 20000; i++) {
        std::string w = "w" + std::to_string(i);
        words += (i ? " " : "") + w;
        line += w + (i % 3 ? " " : "  ");
    }
    line += ") rest";
    for (auto reader : {getNextValueQ_, getNextValueQEx_}) {
        std::string buf = line;
        char *cursor = buf.data();
        char *v = reader(&cursor, '(', ')');
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::string(v), words);
        EXPECT_STREQ(cursor, " rest");
    }
}

TEST(QuotedStrings, StripAndAddAreInverse) {
    const char text[] = "x \"ab\"\"c\" rest";
    ASSERT_EQ(sizeof text - 1, 14u);
    // Stripping can only shorten the text, so a buffer of the same size is enough.
    char out[sizeof text];
    // Reading starts at the first quote, at index 2. The doubled quote becomes one, and 9 is the
    // index just behind the closing quote at 8.
    EXPECT_EQ(stripQStr(text, out), 9);
    EXPECT_STREQ(out, "ab\"c");
    EXPECT_EQ(stripQStr("no quote", out), -1);
    EXPECT_EQ(stripQStr("\"open", out), -1);

    tqtest::TempDir dir;
    std::string path = dir.file("q");
    FILE *fp = fopen(path.c_str(), "w");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(addQStr(fp, "ab\"c"), 0);
    EXPECT_EQ(addQStr(fp, nullptr), -1);
    fclose(fp);
    // addQStr puts a blank before the opening quote and doubles the inner one; the call with null
    // wrote nothing.
    EXPECT_EQ(tqtest::readFile(path), " \"ab\"\"c\"");
}

TEST(StringHelpers, NewLinesReverseSearchAndBrackets) {
    char s[] = "a\nb\n";
    subNewLine_(s);
    EXPECT_STREQ(s, "ab");
    subNewLine_(nullptr);

    const char aaa[] = "aaa";
    // Finds the last occurrence, even where it overlaps an earlier one: "aa" also starts at index
    // 1.
    EXPECT_EQ(reverse_strstr(aaa, "aa"), aaa + 1);
    EXPECT_EQ(reverse_strstr(aaa, "b"), nullptr);

    EXPECT_STREQ(stripBlanksBetweenBrackets("h[1, 2] a b"), "h[1,2] a b");
    char *copy = stripBlanksBetweenBrackets("no brackets here");
    EXPECT_STREQ(copy, "no brackets here");
    free(copy); /* owned by the caller when there is no '[' */
    EXPECT_EQ(stripBlanksBetweenBrackets(nullptr), nullptr);
}
