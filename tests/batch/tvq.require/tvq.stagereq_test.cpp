/*
 * Checks parseStageReq, which splits a staging text at colons into a storage range and two
 * commands. The range and the commands come back through pointers, and callers that only check
 * pass null for the commands.
 */
#include "batch/tvq.require/tvq.stagereq.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

// A single storage number sets both ends of the range, and a text without storage gives 0 and 0.
// Only the first "=" of a term separates, so "out=x=y" yields "x=y". The highest number accepted
// is 2147483645; one more is refused below.
TEST(StageReq, ValidTextsAndTheirParts) {
    struct Case {
        const char *text;
        int64_t minimum, maximum;
        const char *in, *out;
    } cases[] = {
        {"storage=10", 10, 10, nullptr, nullptr},
        {"storage=10,20:in=a:out=b", 10, 20, "a", "b"},
        {"in=x", 0, 0, "x", nullptr},
        {"  STORAGE = 5, 5 : Out = cp a b  ", 5, 5, nullptr, "cp a b"},
        {"out=x=y:In=z", 0, 0, "z", "x=y"},
        {"storage=2147483645", 2147483645, 2147483645, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        int64_t mn = -1, mx = -1;
        char *in = nullptr, *out = nullptr;
        ASSERT_EQ(parseStageReq(c.text, &mn, &mx, &in, &out), 0) << c.text;
        EXPECT_EQ(mn, c.minimum) << c.text;
        EXPECT_EQ(mx, c.maximum) << c.text;
        EXPECT_EQ(std::string(in ? in : "<none>"), c.in ? c.in : "<none>") << c.text;
        EXPECT_EQ(std::string(out ? out : "<none>"), c.out ? c.out : "<none>") << c.text;
        free(in);
        free(out);
        /* The callers only check. */
        EXPECT_EQ(parseStageReq(c.text, &mn, &mx, nullptr, nullptr), 0) << c.text;
    }
}

TEST(StageReq, SyntaxErrors) {
    const char *bad[] = {
        "storage=20,10",
        "storage=0",
        "storage=-5",
        "storage=",
        "storage=5,",
        "storage=x",
        "storage=,5",
        "storage=2147483646",
        ":in=a",
        "in=a:",
        "in=a::out=b",
        "in",
        "in=",
        "in=a:in=b",
        "storage=1:storage=2",
        "size=5",
        "=5",
        "   ",
        "in=a:bogus=1",
    };
    for (const char *t : bad) {
        // Starting from -1 shows that a failure writes 0 to both places. In "in=a:bogus=1" the
        // first term is good, yet nothing of it may be handed back.
        int64_t mn = -1, mx = -1;
        char *in = nullptr, *out = nullptr;
        EXPECT_EQ(parseStageReq(t, &mn, &mx, &in, &out), -2) << t;
        EXPECT_EQ(mn, 0) << t;
        EXPECT_EQ(mx, 0) << t;
        EXPECT_EQ(in, nullptr) << t << ": nothing is handed back on failure";
        EXPECT_EQ(out, nullptr) << t;
    }
}

// A missing argument or an empty text gives -1, whereas a text of blanks counts as a syntax error,
// -2.
TEST(StageReq, MissingTextOrPlaces) {
    int64_t mn = 0, mx = 0;
    EXPECT_EQ(parseStageReq(nullptr, &mn, &mx, nullptr, nullptr), -1);
    EXPECT_EQ(parseStageReq("", &mn, &mx, nullptr, nullptr), -1);
    EXPECT_EQ(parseStageReq("storage=1", nullptr, &mx, nullptr, nullptr), -1);
    EXPECT_EQ(parseStageReq("storage=1", &mn, nullptr, nullptr, nullptr), -1);
}
