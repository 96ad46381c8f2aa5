/* The shared scanner: token codes with their overlaps, reserved words in
 * any case, the token text, skipped input, the error reporters' exact
 * texts and the name check. */
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.resv/tvq.callex.h"

namespace {

struct Tok {
    int code;
    std::string text; /* token after the code, for codes 1, 2, 37, 38 */
};

// Scans input to its end and returns the tokens in order.
std::vector<Tok> scan(const std::string &input) {
    // Static, so the scanner's pointer into the text does not dangle after the return. The next
    // call overwrites it.
    static std::string keep;
    keep = input;
    yybuff = &keep[0];
    std::vector<Tok> out;
    // The limit ends the loop if the scanner never reports the end, which is code 0.
    for (int i = 0; i < 100; i++) {
        int c = yylex();
        if (c == 0) break;
        // Other tokens leave the token text of an earlier one in place, so it is read only for
        // these codes.
        bool hasText = c == 1 || c == 2 || c == 37 || c == 38;
        out.push_back({c, hasText && token ? token : ""});
    }
    return out;
}

std::vector<int> codes(const std::string &input) {
    std::vector<int> out;
    for (const Tok &t : scan(input))
        out.push_back(t.code);
    return out;
}

TEST(Scanner, TokenCodesIncludingTheOverlapsWithSingleCharacters) {
    // An unmatched character is returned as its own char value, which is why '"' and ".." are both
    // 34. Bytes from 0x80 on come out negative: "\x80" is -128. In "1..5" the number takes the
    // first dot, so 2 and '.' come back, not 34. Blanks and '#' yield no token.
    struct {
        const char *input;
        std::vector<int> codes;
    } cases[] = {
        {"||", {29}},
        {"&&", {30}},
        {"<= >=", {31, 32}},
        {"! ==", {33, 33}},
        {"\" ..", {34, 34}},
        {"$ m M", {36, 36, 36}},
        {"h", {35}},
        {"% 'q'", {37, 37}},
        {"& name", {38, 38}},
        {"' range", {39, 39}},
        {"( dates", {40, 40}},
        {") zzzz ZZZZ", {41, 41, 41}},
        {"\r", {13}},
        {"mar", {13}},
        {"[1-10:2,3]%5", {'[', 1, '-', 1, ':', 1, ',', 1, ']', 37, 1}},
        {"1..5", {2, '.', 1}},
        {"|x <x", {'|', 38, '<', 38}},
        {"\x80", {-128}},
        {"a\xff", {38, -1}},
        {"/* x */ # 7", {1}},
        {"/* x", {'/', '*', 38}},
        {"/*/ 1", {'/', '*', '/', 1}},
        /* the longest run on the line, which a newline ends */
        {"/* a */ 2 /* b */", {}},
        {"/* a */ 2\n/* b */", {1}},
        {"'a' , 'b'", {37}},
        {"'a", {39, 38}},
        {"\"open", {34, 38}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(codes(c.input), c.codes);
    }
}

TEST(Scanner, EveryReservedWordInAnyCase) {
    // Includes the last row, "zzzz", since the loop runs over the whole array.
    for (const rwEntry &row : rwtable) {
        std::string lower = row.rw_name, upper = lower, mixed = lower;
        for (char &ch : upper)
            ch = (char)toupper(ch);
        mixed[0] = (char)toupper(mixed[0]);
        for (const std::string &w : {lower, upper, mixed}) {
            SCOPED_TRACE(w);
            std::vector<int> got = codes(w);
            // One code for each word shows that it was matched as a whole; the index below needs
            // it too.
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0], row.rw_yylex);
        }
    }
    // END points at the last row itself, not one past it, so a search bounded by it has to include
    // it.
    EXPECT_EQ(END(rwtable), &rwtable[47]);
    EXPECT_STREQ(END(rwtable)->rw_name, "zzzz");
}

TEST(Scanner, TokenKeepsTheTextOfNumbersNamesAndStrings) {
    // "7." counts as a decimal number without digits after the dot, and the doubled quote does not
    // end the string 'it''s'. Strings keep their quotes in token.
    std::vector<Tok> t = scan("42 3.5 7. Janx 'it''s' \"q\" Jan");
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0].code, 1);
    EXPECT_EQ(t[0].text, "42");
    EXPECT_EQ(t[1].code, 2);
    EXPECT_EQ(t[1].text, "3.5");
    EXPECT_EQ(t[2].text, "7.");
    EXPECT_EQ(t[3].code, 38);
    EXPECT_EQ(t[3].text, "Janx"); /* a name keeps its case */
    EXPECT_EQ(t[4].code, 37);
    EXPECT_EQ(t[4].text, "'it''s'");
    EXPECT_EQ(t[5].text, "\"q\"");
    /* a reserved word leaves token as it was */
    EXPECT_EQ(t[6].code, 11);
    EXPECT_STREQ(token, "\"q\"");
}

TEST(Scanner, AMatchReachesAtMost200Characters) {
    std::string longName(250, 'a');
    std::vector<Tok> t = scan(longName);
    // 250 letters split into names of 200 and 50; nothing is dropped or refused.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].text, std::string(200, 'a'));
    EXPECT_EQ(t[1].text, std::string(50, 'a'));
    /* a quote that closes beyond 200 characters does not make a string */
    std::string q = "'" + std::string(205, 'b') + "'";
    // With both quotes the text has 207 characters, so the opening one is returned alone, as
    // character 39.
    EXPECT_EQ(scan(q)[0].code, 39);
}

TEST(Scanner, LinesAreCountedAndTheEndStaysTheEnd) {
    static char text[] = "1\n\n2";
    yybuff = text;
    // Set by hand, since pointing yybuff at a new text does not restart the count.
    yylineno = 1;
    EXPECT_EQ(yylex(), 1);
    EXPECT_EQ(yylex(), 1);
    // Two newlines were passed on the way to the second number: 1 + 2 = 3.
    EXPECT_EQ(yylineno, 3);
    EXPECT_EQ(yylex(), 0);
    // Reading on after the end gives 0 again, and no pushed-back character remains.
    EXPECT_EQ(yylex(), 0);
    EXPECT_EQ(yysptr, yysbuf);
    EXPECT_EQ(yywrap(), 1);
}

/* Reads tokens of input until one with the given code, then reports. */
std::string reportAt(const char *input, int stopCode, void (*reporter)(const char *), const char *message) {
    // Static for the same reason as in scan: the reporter still reads the unread rest of the text.
    static std::string keep;
    keep = input;
    yybuff = &keep[0];
    yylineno = 1;
    for (int i = 0; i < 50; i++) {
        int c = yylex();
        // A stopCode of 0 reads to the end, for errors at the end of the text.
        if (c == stopCode || c == 0) break;
    }
    reporter(message);
    // Copied into a std::string, so the next report may overwrite yyerr.
    return yyerr;
}

TEST(Scanner, ErrorReportsNameTheLineAndWhatIsNear) {
    EXPECT_EQ(reportAt("[1-x]", 38, idxerror, "syntax error"),
              "[error 1]  line 1  near \"x\":  syntax error");
    EXPECT_EQ(reportAt("[1-", 0, idxerror, "syntax error"), "[error 1]  line 0:  syntax error");
    /* 20 characters of the token, 8 of what is still unread */
    std::string longer = reportAt("abcdefghijklmnopqrstuvwxyz 123456789", 38, idxerror, "boundary error");
    // The token is cut after "t", its 20th letter. The blank before the digits is left out, and
    // the unread part ends at 8.
    EXPECT_EQ(longer, "[error 1]  line 1  near \"abcdefghijklmnopqrst12345678\":  boundary error");
    // The number in the message is this count plus one.
    idxnerrs = 2;
    EXPECT_EQ(reportAt("a\nb", 38, idxerror, "m").substr(0, 19), "[error 3]  line 1  ");
    idxnerrs = 0;
    EXPECT_EQ(yylineno, 1);
    EXPECT_EQ(yysptr, yysbuf);
}

TEST(Scanner, CalendarAndTimeReportersSetTheirErrorNumber) {
    calerrno = 0;
    reportAt("x", 38, calerror, "syntax error");
    EXPECT_EQ(calerrno, 5);
    calerrno = 0;
    reportAt("x", 38, idxerror, "syntax error");
    // idxerror leaves calerrno alone, so the 5 below comes from timerror.
    EXPECT_EQ(calerrno, 0);
    reportAt("x", 38, timerror, "yacc stack overflow");
    EXPECT_EQ(calerrno, 5);
    EXPECT_EQ(std::string(yyerr), "[error 1]  line 1  near \"x\":  yacc stack overflow");
}

TEST(Scanner, TheChainFreesWhatAFailedParseMadeAndKeepsWhatASuccessfulOneMade) {
    void *a = yyalloc(&calAllocHead, 16);
    void *b = yyalloc(&calAllocHead, 0);
    ASSERT_NE(a, nullptr);
    // A size of 0 still gives a block.
    ASSERT_NE(b, nullptr);
    // New blocks go to the head of the chain.
    EXPECT_EQ(calAllocHead->space, b);
    yyfree(&calAllocHead, b);
    // yyfree releases the block but keeps its link, with a null space, so the later clean-up does
    // not free it twice.
    EXPECT_EQ(calAllocHead->space, nullptr);
    reportAt("x", 38, calerror, "syntax error"); /* frees a (ASan would see a leak) */
    EXPECT_EQ(calAllocHead, nullptr);

    char *kept = static_cast<char *>(yyalloc(&timAllocHead, 8));
    ASSERT_NE(kept, nullptr);
    // The last of the 8 bytes; the memory comes zeroed.
    EXPECT_EQ(kept[7], 0);
    // Drops the links but not the blocks, which then belong to the caller. That is why kept is
    // freed by hand.
    yparseSucc(&timAllocHead);
    EXPECT_EQ(timAllocHead, nullptr);
    free(kept);
}

TEST(Scanner, CalendarNameCheck) {
    // "&" passes because the scanner gives the character & the code 38, the same as a name.
    struct {
        const char *name;
        int valid;
        const char *message;
    } cases[] = {
        {"cal1", 1, ""},
        {"cal1@user2", 1, ""},
        {"&", 1, ""},
        {"cal1@", 0, "User name is wrong: \"cal1\""},
        {"cal1@u x", 0, "Name is invalid: \"cal1@u x\""},
        {"2cal", 0, "Name cannot start with digits: \"2cal\""},
        {"Monday", 0, "Name cannot be name of week: \"Monday\""},
        {"feb", 0, "Name cannot be name of month: \"feb\""},
        {"week", 0, "Name cannot be reserved word: \"week\""},
        {"'x'", 0, "Name cannot be const string: \"'x'\""},
        {"a b", 0, "Name is invalid: \"a b\""},
        {"", 0, "Name is invalid: \"\""},
        {"-x", 0, "Name is invalid: \"-x\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char *msg = nullptr;
        // Any value but 1, to show that the check sets the line count back.
        yylineno = 7;
        EXPECT_EQ(checkNameSpec(c.name, &msg), c.valid);
        // The message is set for valid names too, as an empty text.
        ASSERT_NE(msg, nullptr);
        EXPECT_STREQ(msg, c.message);
        EXPECT_EQ(yylineno, 1);
        EXPECT_EQ(yysptr, yysbuf);
    }
}

TEST(Scanner, SmallHelpers) {
    // The list ends at 0, so 0 cannot be looked up as a rule.
    int rules[] = {3, 9, 12, 0};
    EXPECT_EQ(yyback(rules, 9), 1);
    EXPECT_EQ(yyback(rules, 4), 0);
    char s[] = "AbC-1Z";
    set_lower(s);
    EXPECT_STREQ(s, "abc-1z");
    static char text[] = "ab";
    yybuff = text;
    EXPECT_EQ(yyinput(), 'a');
    yyunput('\n');
    // Pushing a newline back takes its line off the count, and reading it again adds it. The 0
    // here assumes that the count stood at 1 on entry.
    EXPECT_EQ(yylineno, 0);
    EXPECT_EQ(yyinput(), '\n');
    EXPECT_EQ(yylineno, 1);
    EXPECT_EQ(yyinput(), 'b');
    EXPECT_EQ(yyinput(), 0);
}

} // namespace
