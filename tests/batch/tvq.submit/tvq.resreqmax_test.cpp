/*
 * Checks the reading of resource requirement texts in layers: which shape a text has, where its
 * sections lie, and which largest mem and swp values its rusage sections ask for. The tests are
 * mostly tables of texts and expected results, and each row starts from zeroed maxima. Refused
 * rows expect -1 and untouched maxima. Tests that look at log lines switch LC_RESREQ on in the
 * global logclass and put the old mask back afterwards.
 */
#include "batch/tvq.submit/tvq.resreqmax.h"

#include <gtest/gtest.h>

#include <string>

#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"

namespace {

// The shape codes are 0 for a simple text, 1 for brace groups with counts or joined by +, 2 for
// brace groups joined by ||, 3 for a single bar, 4 for a single ampersand and -1 for an unbalanced
// brace. A || without brace groups, as in select[a&&b] || c, still counts as simple.
TEST(ResReqShape, SimpleCompoundAlternativeAndRefusals) {
    struct {
        const char *text;
        int shape;
    } cases[] = {
        {"select[type==any] rusage[mem=1]", 0},
        {"2*{rusage[mem=1]} + {select[a]}", 1},
        {"{rusage[mem=1]} || {rusage[mem=2]}", 2},
        {"{rusage[mem=1]} @2 || {rusage[mem=2]}", 2},
        {"select[a|b]", 3},
        {"select[a&b]", 4},
        {"select[a&&b] || c", 0},
        {"{select[a]", -1},
        /* a bar inside an affinity section takes no part in the shape */
        {"affinity[core(1)|x] select[y]", 0},
        /* rusage alternatives inside one brace group are no alternative */
        {"2*{rusage[mem=1||mem=2]}", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(checkResReqStr_r(c.text), c.shape) << c.text;
}

TEST(ResReqSections, FirstSectionFindsTheEarliestKeyword) {
    const char *start = nullptr;
    int len = 0;
    // The result is the keyword's index, 2 for rusage here. The start lies behind the opening
    // bracket and the length takes in the closing one, so mem=5] is 6 characters long.
    EXPECT_EQ(getFirstSection_r("  rusage[mem=5] select[a]", &start, &len), 2);
    EXPECT_EQ(std::string(start, len), "mem=5]");
    // Text in front of the first keyword is a section of its own, which runs up to that keyword
    // and keeps its trailing blank, 10 characters here.
    EXPECT_EQ(getFirstSection_r("type==any order[r15s]", &start, &len), RESREQ_SECTION_PLAIN);
    EXPECT_EQ(std::string(start, len), "type==any ");
    /* "xrusage" is not the keyword: a keyword follows a blank, "]" or the start */
    EXPECT_EQ(getFirstSection_r("xrusage[a]", &start, &len), RESREQ_SECTION_PLAIN);
    // An opened but unclosed section gives -2, which sets it apart from the -1 for a blank or null
    // text.
    EXPECT_EQ(getFirstSection_r("rusage[mem=5", &start, &len), -2);
    EXPECT_EQ(getFirstSection_r("   ", &start, &len), -1);
    EXPECT_EQ(getFirstSection_r(nullptr, &start, &len), -1);
}

TEST(ResReqMaxima, ReadsTheLargestMemAndSwapOfEveryShape) {
    // A list in parentheses counts with its largest member, (10 300 20) giving 300, and of two
    // alternatives the larger one counts. The value 2147483648 is one past the largest signed
    // 32-bit number and is refused.
    struct {
        const char *text;
        int rc;
        float mem, swp;
    } cases[] = {
        {"rusage[mem=100:swp=200]", 0, 100, 200},
        {"rusage[mem=(10 300 20)]", 0, 300, 0},
        {"rusage[swap=64]", 0, 0, 64},
        {"select[type==any] rusage[mem=100||mem=300]", 0, 300, 0},
        {"rusage[mem=10:duration=10m:decay=1]", 0, 10, 0},
        {"rusage[mem=10,mem=40:duration=(5 2h)]", 0, 40, 0},
        {"'rusage[mem=7]'", 0, 7, 0},
        {"select[type==any]", 0, 0, 0},
        /* a maximum over the terms, not a sum */
        {"2*{rusage[mem=100]} + 4*{rusage[mem=50]}", 0, 100, 0},
        {"{2*{rusage[mem=7]} + {rusage[mem=9]}} same[type]", 0, 9, 0},
        {"{rusage[mem=10]} || {rusage[mem=20]} @5", 0, 20, 0},
        {"{same[type] {2*{rusage[mem=5]}+{rusage[mem=6]}}} || {rusage[mem=3]} @1", 0, 6, 0},
        /* refusals leave the maxima alone */
        {"{rusage[mem=10]} @5 || {rusage[mem=20]}", -1, 0, 0},
        {"{rusage[mem=10]} @5 || {rusage[mem=20]} @2", -1, 0, 0},
        {"2*{rusage[mem=100||mem=300]}", -1, 0, 0},
        {"rusage[mem=-5]", -1, 0, 0},
        {"rusage[mem=abc]", -1, 0, 0},
        {"rusage[mem=2147483648]", -1, 0, 0},
        {"rusage[mem=1|mem=2]", -1, 0, 0},
        {"rusage[mem=1|||mem=2]", -1, 0, 0},
        {"rusage[mem]", -1, 0, 0},
        {"rusage[threshold=(1 2)]", -1, 0, 0},
        {"rusage[duration=5x]", -1, 0, 0},
        {"select[a|b] rusage[mem=5]", -1, 0, 0},
        {"0*{select[type==any]}", -1, 0, 0},
        {"{a} + {b}", -1, 0, 0},
        {"2*{a} 3", -1, 0, 0},
        {"same[a] {2*{a}} same[b]", -1, 0, 0},
    };
    for (const auto &c : cases) {
        struct resReqMax max = {0, 0};
        EXPECT_EQ(getResReqMaxima_r(c.text, &max, RESREQ_START_FLAGS), c.rc) << c.text;
        EXPECT_FLOAT_EQ(max.mem, c.mem) << c.text;
        EXPECT_FLOAT_EQ(max.swp, c.swp) << c.text;
    }
    struct resReqMax max = {0, 0};
    EXPECT_EQ(getResReqMaxima_r(nullptr, &max, RESREQ_START_FLAGS), -1);
}

/* The walk of an alternative requirement, branch by branch. */
TEST(ResReqMaxima, AlternativeWalk) {
    struct {
        const char *text;
        int rc;
        float mem;
    } cases[] = {
        /* weights: none or 0 on the first, never falling after it */
        {"{rusage[mem=10]} @0 || {rusage[mem=20]}", 0, 20},
        {"{rusage[mem=10]} || {rusage[mem=20]} @5 || {rusage[mem=30]} @5", 0, 30},
        {"{rusage[mem=10]} || {rusage[mem=20]} @5 || {rusage[mem=30]}", -1, 0},
        {"{rusage[mem=7]} @ || {rusage[mem=1]}", -1, 0},
        {"{rusage[mem=7]} x || {rusage[mem=1]}", -1, 0},
        /* an empty alternative is skipped */
        {"{rusage[mem=10]} || {  } ", 0, 10},
        /* the counted form: one part, several parts, something after a part */
        {"{3*{rusage[mem=40]}} || {rusage[mem=5]} @1", 0, 40},
        {"{2*{rusage[mem=7]} + 3*{rusage[mem=8]}} || {rusage[mem=1]}", 0, 8},
        {"{2*{rusage[mem=7]} 3} || {rusage[mem=1]}", -1, 0},
        /* at most three levels of braces */
        {"{{{{rusage[mem=7]}}}} || {rusage[mem=1]}", -1, 0},
        /* a same section in front of or behind the inner group, not both */
        {"{{rusage[mem=5]} same[type]} || {rusage[mem=1]}", 0, 5},
        {"{same[type] 2*{rusage[mem=5]}} || {rusage[mem=1]}", 0, 5},
        {"{same[type] {rusage[mem=5]} same[model]} || {rusage[mem=1]}", -1, 0},
        {"{same[type] {rusage[mem=5]} x} || {rusage[mem=1]}", -1, 0},
        /* inside an alternative "||" within rusage is refused */
        {"{rusage[mem=1||mem=9]} || {rusage[mem=2]}", -1, 0},
        {"{rusage[mem=1]} || {rusage[mem=2]} ||", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Refused texts must be classified as alternatives too; otherwise the -1 below could come
        // from the branch of another shape.
        EXPECT_EQ(checkResReqStr_r(c.text), 2);
        struct resReqMax max = {0, 0};
        EXPECT_EQ(getResReqMaxima_r(c.text, &max, RESREQ_START_FLAGS), c.rc);
        // A late refusal must leave nothing behind: with the weights none, 5 and none, the third
        // alternative fails and mem stays 0, although the first two ask for 10 and 20.
        EXPECT_FLOAT_EQ(max.mem, c.mem);
    }
}

/* A refused alternative names the step that refused it. */
TEST(ResReqMaxima, RefusedAlternativeNamesTheFailingStep) {
    struct {
        const char *text;
        const char *step;
    } cases[] = {
        {"{rusage[mem=7]} x || {rusage[mem=1]}", "getNextAlternativeResTerm_r"},
        {"{{{{rusage[mem=7]}}}} || {rusage[mem=1]}", "getNextAlternativeResTerm_r"},
        {"{same[type] {rusage[mem=5]} same[model]} || {rusage[mem=1]}", "extractGlobalSame4Alt_r"},
        {"{same[type] {rusage[mem=5]} x} || {rusage[mem=1]}", "extractGlobalSame4Alt_r"},
        {"{rusage[mem=abc]} || {rusage[mem=1]}", "genRTreeNode"},
    };
    // logclass outlives the test, so its old mask is kept for the end. The EXPECT checks in the
    // loop do not leave the test, so a mismatch cannot skip the restoring line.
    int kept = logclass;
    logclass |= LC_RESREQ;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // One capture per row, so that the step logged for an earlier text cannot satisfy the
        // check for this one.
        tqtest::LogCapture log;
        struct resReqMax max = {0, 0};
        EXPECT_EQ(getResReqMaxima_r(c.text, &max, RESREQ_START_FLAGS), -1);
        EXPECT_TRUE(log.has(std::string("checkAlternativeResReq_r: ") + c.step + "() failed.")) << log.text();
    }
    logclass = kept;
}

/* Both section parsers refuse a section that is never closed, whichever
 * section it is. */
TEST(ResReqSections, AnUnclosedSectionFailsUnderBothParsers) {
    // In the first two texts the rusage section is closed and readable, and the fault comes only
    // after it. The maxima must still stay 0, so a value read before a late failure may not get
    // through.
    const char *texts[] = {"rusage[mem=100] order[r15s", "rusage[mem=100] span[hosts=1",
                           "select[a rusage[mem=100"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        for (int parser : {RESREQ_SECTION_PARSER, 0}) {
            struct resReqMax max = {0, 0};
            EXPECT_EQ(parseResReq_r(t, &max, RESREQ_READ_USAGE | parser), -1) << parser;
            EXPECT_FLOAT_EQ(max.mem, 0);
        }
        struct resReqMax max = {0, 0};
        EXPECT_EQ(getResReqMaxima_r(t, &max, RESREQ_START_FLAGS), -1);
    }
    /* closed sections read under either parser */
    for (int parser : {RESREQ_SECTION_PARSER, 0}) {
        struct resReqMax max = {0, 0};
        EXPECT_EQ(parseResReq_r("type==any rusage[mem=100] order[r15s]", &max, RESREQ_READ_USAGE | parser),
                  0);
        EXPECT_FLOAT_EQ(max.mem, 100);
    }
}

TEST(ResReqMaxima, CheckOnlyModeReadsNoValues) {
    struct resReqMax max = {0, 0};
    // The text is accepted, hence the 0, but its 100 must not reach max.
    EXPECT_EQ(getResReqMaxima_r("rusage[mem=100]", &max, RESREQ_START_FLAGS | RESREQ_START_CHECK_ONLY), 0);
    EXPECT_EQ(max.mem, 0);
}

TEST(ResReqMaxima, EarlierValuesAreNeverLowered) {
    // Each field is compared for itself: 100 stays below the 500 already there, while 9 replaces
    // 7.
    struct resReqMax max = {500, 7};
    EXPECT_EQ(getResReqMaxima_r("rusage[mem=100:swp=9]", &max, RESREQ_START_FLAGS), 0);
    EXPECT_FLOAT_EQ(max.mem, 500);
    EXPECT_FLOAT_EQ(max.swp, 9);
}

TEST(ResReqMaxima, RefusedSimpleRequirementNamesItsTextInBothLines) {
    tqtest::LogCapture log;
    int kept = logclass;
    logclass |= LC_RESREQ;
    struct resReqMax max = {0, 0};
    int rc = genRTreeNode_r("rusage[mem=abc]", &max, RESREQ_START_FLAGS, 0, 0, 0);
    logclass = kept;
    EXPECT_EQ(rc, -1);
    EXPECT_TRUE(log.has("genRTreeNode_r: parseResReq_r(rusage[mem=abc]) failed")) << log.text();
    EXPECT_TRUE(log.has("genRTreeNode_r: checkResReq(rusage[mem=abc]) failed.")) << log.text();
}

TEST(ResReqPieces, HelpersOnTheirOwn) {
    EXPECT_EQ(isGlobalSame_r("  same[type:model] "), 1);
    EXPECT_EQ(isGlobalSame_r("same[]"), 0);
    EXPECT_EQ(isGlobalSame_r("same[a] x"), 0);
    const char *alt = "{a} @3 || {b}";
    // Offset 7 is the first bar behind the weight, offset 13 the terminating null, and offset 1
    // lies inside the first brace group. Both a || and the end of the text close an alternative.
    EXPECT_EQ(isEndOfAlt_r(alt, alt + 7), 1);
    EXPECT_EQ(isEndOfAlt_r(alt, alt + 1), 0);
    EXPECT_EQ(isEndOfAlt_r(alt, alt + 13), 1);
    EXPECT_EQ(isEndOfAlt_r(nullptr, alt), -1);
    // The function takes the address of a cursor into a writable buffer and hands back an
    // allocated array, which the caller frees.
    char text[] = "(1 2.5 3)";
    char *cursor = text;
    float *values = nullptr;
    int n = 0;
    EXPECT_EQ(getMultiVals_r(&cursor, &n, &values), 3);
    ASSERT_NE(values, nullptr);
    EXPECT_FLOAT_EQ(values[1], 2.5f);
    free(values);
    char bad[] = "()";
    cursor = bad;
    values = nullptr;
    EXPECT_EQ(getMultiVals_r(&cursor, &n, &values), -1);
    EXPECT_EQ(parseUsage_r("  ", nullptr, RESREQ_READ_USAGE), 0);
    // Each of the 256 entries is valid on its own, so the refusal has to come from their number.
    std::string many;
    for (int i = 0; i < 256; i++)
        many += i ? ",mem=1" : "mem=1";
    EXPECT_EQ(parseUsage_r(many.c_str(), nullptr, RESREQ_READ_USAGE), -1);
}

} // namespace
