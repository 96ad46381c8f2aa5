/* The job ID text forms, both ways. */
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.query/tvq.jobid.h"

namespace {

int64_t id(int64_t number, int64_t index) {
    return index << 32 | number;
}

TEST(JobIdText, ToText) {
    struct {
        int64_t id;
        const char *text;
        const char *whole;
    } cases[] = {
        {id(123, 4), "123[4]", "17179869307"},
        {123, "123", "123"},
        {-1, "-1", "-1"},
        {id(5, 0x7fffffff), "5[2147483647]", "9223372032559808517"},
        /* the job number prints as the signed value it is on the wire */
        {0xffffffffLL, "-1", "4294967295"},
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(tvq_jobid2str(c.id), c.text);
        EXPECT_STREQ(tvq_jobidinstr(c.id), c.whole);
        char buf[TVQ_JOBID_TEXTLEN];
        EXPECT_EQ(tvq_jobid2str_r(c.id, buf), buf);
        EXPECT_STREQ(buf, c.text);
        EXPECT_STREQ(tvq_jobidinstr_r(c.id, buf), c.whole);
    }
}

TEST(JobIdText, FromText) {
    struct {
        const char *text;
        int64_t id;
    } cases[] = {
        {"123[4]", id(123, 4)}, {"123", 123}, {"12abc", 12}, {"12[3]x", id(12, 3)}, {"0", -1},   {"12[", -1},
        {"12[-1]", -1},         {"-4", -1},   {"abc", -1},   {"[3]", -1},           {"7[0]", 7},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tvq_str2jobid(c.text), c.id) << c.text;
    EXPECT_EQ(tvq_str2jobid(nullptr), -1);
}

} // namespace
