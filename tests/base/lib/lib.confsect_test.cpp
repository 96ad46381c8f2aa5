/* The horizontal section reader of the configuration files: what it
 * leaves in the key table when the section does not end properly. */
#include "base/lib/lib.confsect.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(HorizontalValues, AFailedReadLeavesNoValues) {
    struct {
        const char *rest;
        int exact, rc;
    } cases[] = {
        {"B = 2\nEnd Sect\n", 1, 0},
        {"B = 2\n", 0, -1},             /* the file ends inside the section */
        {"C = 3\nEnd Sect\n", 1, -1},   /* B never got a value */
        {"B = 2\nEndep Sect\n", 0, -1}, /* a broken End line is no end */
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rest);
        std::string text = c.rest;
        FILE *fp = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(fp, nullptr);
        char a[] = "A", b[] = "B";
        keymap keys[] = {{a, nullptr, -1}, {b, nullptr, -1}, {nullptr, nullptr, -1}};
        char first[] = "A = 1";
        int line = 1;
        EXPECT_EQ(c.rc, readHvalues(keys, first, fp, "f", &line, c.exact, "Sect"));
        if (c.rc == 0) {
            EXPECT_STREQ(keys[0].val, "1");
            EXPECT_STREQ(keys[1].val, "2");
            freekeyval(keys);
        }
        EXPECT_EQ(keys[0].val, nullptr);
        EXPECT_EQ(keys[1].val, nullptr);
        fclose(fp);
    }
}

} // namespace
