/* Host lists of event records: plain and run forms on the way out, and
 * the expansion of runs on the way in. */
#include "batch/tvq.log/tvq.evhosts.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

/* A host list as the readers hand it over: heap names in a heap array. */
struct HeapList {
    int num = 0;
    char **names = nullptr;
    explicit HeapList(const std::vector<const char *> &v) {
        num = (int)v.size();
        names = static_cast<char **>(calloc(v.size() + 1, sizeof(char *)));
        for (size_t i = 0; i < v.size(); i++)
            names[i] = v[i] ? strdup(v[i]) : nullptr;
    }
    ~HeapList() {
        for (int i = 0; i < num; i++)
            free(names[i]);
        free(names);
    }
    std::vector<std::string> get() const {
        std::vector<std::string> out;
        for (int i = 0; i < num; i++)
            out.push_back(names[i] ? names[i] : "(null)");
        return out;
    }
};

std::string written(std::vector<const char *> v, int *rc = nullptr) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int r = writeHostList(fp, (int)v.size(), const_cast<char **>(v.data()));
    fclose(fp);
    if (rc) *rc = r;
    std::string s(buf, len);
    free(buf);
    return s;
}

TEST(HostListWriter, RunsOnlyWhenTheOptionAsksForThem) {
    std::vector<const char *> repeated = {"h1", "h1", "h1", "h2"};
    EXPECT_EQ(written(repeated), " 4 \"h1\" \"h1\" \"h1\" \"h2\"");
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    struct {
        std::vector<const char *> in;
        const char *out;
    } cases[] = {
        {repeated, " 2 \"3*h1\" \"h2\""},
        {{"a", "b", "c"}, " 3 \"a\" \"b\" \"c\""},
        /* Equal names merge wherever they stand, in order of first
         * appearance. */
        {{"a", "b", "a"}, " 2 \"2*a\" \"b\""},
        {{"a", "a", "b", "a", "a"}, " 2 \"4*a\" \"b\""},
        {{"b", "a", "c", "a", "b"}, " 3 \"2*b\" \"2*a\" \"c\""},
        {{"q\"x", "q\"x"}, " 1 \"2*q\"\"x\""},
        /* An empty name has no run the reader takes back ("2*" is one
         * name): it goes out once for each time it is held, and a list
         * with no run goes out as held. */
        {{"", "", "h"}, " 3 \"\" \"\" \"h\""},
        {{"a", "", "b", ""}, " 4 \"a\" \"\" \"b\" \"\""},
        {{"", "a", "", "a"}, " 3 \"\" \"\" \"2*a\""},
        {{}, " 0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(c.in), c.out);
    /* A negative mask keeps the option, 0 clears it. */
    setTavHpcExtension(-1);
    EXPECT_EQ(written(repeated), " 2 \"3*h1\" \"h2\"");
    setTavHpcExtension(0);
    EXPECT_EQ(written(repeated), " 4 \"h1\" \"h1\" \"h1\" \"h2\"");
}

TEST(HostListWriter, ANameTooLongForARunIsWrittenForEachRepeat) {
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    std::string fits(EVENT_HOSTRUN_MAXLEN - 2, 'n'), tooLong(EVENT_HOSTRUN_MAXLEN - 1, 'n');
    EXPECT_EQ(written({fits.c_str(), fits.c_str(), "x", "x"}), " 2 \"2*" + fits + "\" \"2*x\"");
    EXPECT_EQ(written({tooLong.c_str(), tooLong.c_str(), "x", "x"}),
              " 3 \"" + tooLong + "\" \"" + tooLong + "\" \"2*x\"");
}

TEST(HostListWriter, BadListsFail) {
    setTavHpcExtension(0);
    int rc = 0;
    std::string text = written({"a", nullptr}, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(text, " 2 \"a\"");
    EXPECT_EQ(writeHostList(nullptr, 0, nullptr), -1);
    char *names[] = {(char *)"a"};
    EXPECT_EQ(writeHostList(stdout, -1, names), -1);
    EXPECT_EQ(writeHostList(stdout, 1, nullptr), -1);
    int n = 5;
    char **out = names;
    EXPECT_EQ(compressHostList(1, nullptr, &n, &out), -1);
    EXPECT_EQ(compressHostList(1, names, nullptr, &out), -1);
    EXPECT_EQ(compressHostList(1, names, &n, &out), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
}

TEST(HostListReader, RunsExpandAboveVersionFiveOne) {
    struct {
        const char *ver;
        std::vector<const char *> in;
        std::vector<std::string> out;
    } cases[] = {
        {"5.1", {"2*h1"}, {"2*h1"}},
        {"10.108", {"2*h1", "h2"}, {"h1", "h1", "h2"}},
        {"5.2", {"h0", "3*h1"}, {"h0", "h1", "h1", "h1"}},
        /* Texts that are no run stay whole. */
        {"10.108",
         {"0*h", "*h", "h*", "x*h", "-2*h", "99999999999999999999*h"},
         {"0*h", "*h", "h*", "x*h", "-2*h", "99999999999999999999*h"}},
        /* Only the first asterisk counts. */
        {"10.108", {"2*a*b"}, {"a*b", "a*b"}},
        /* Null entries add nothing and leave null slots at the end. */
        {"10.108", {nullptr, "h", nullptr}, {"h", "(null)", "(null)"}},
        {"10.108", {nullptr, "3*h"}, {"h", "h", "h"}},
    };
    for (const auto &c : cases) {
        version = (float)strtod(c.ver, nullptr);
        HeapList l(c.in);
        ASSERT_EQ(uncompressHostList(&l.num, &l.names), 0) << c.ver;
        EXPECT_EQ(l.get(), c.out) << c.ver;
    }
}

TEST(HostListReader, WrittenRunsReadBackWithTheirCounts) {
    setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
    std::string longName(600, 'L');
    std::vector<const char *> hosts = {"first", "b", "b", "a", "a", "a", "first", longName.c_str()};
    std::string text = written(hosts);
    /* Back from the text: the count, then the quoted entries. */
    int num = atoi(text.c_str());
    std::vector<std::string> entries;
    for (size_t p = text.find('"'); p != std::string::npos; p = text.find('"', text.find('"', p + 1) + 1))
        entries.push_back(text.substr(p + 1, text.find('"', p + 1) - p - 1));
    ASSERT_EQ((int)entries.size(), num);
    std::vector<const char *> raw;
    for (auto &e : entries)
        raw.push_back(e.c_str());
    HeapList l(raw);
    version = 10.108f;
    ASSERT_EQ(uncompressHostList(&l.num, &l.names), 0);
    /* Each name as often as it was held, grouped in order of first
     * appearance. */
    EXPECT_EQ(l.get(), (std::vector<std::string>{"first", "first", "b", "b", "a", "a", "a", longName}));
}

TEST(HostListReader, BadArgumentsAndHugeRunsLeaveTheListAlone) {
    version = 10.108f;
    int n = 1;
    char **none = nullptr;
    EXPECT_EQ(uncompressHostList(nullptr, &none), TVQE_BAD_ARG);
    EXPECT_EQ(uncompressHostList(&n, nullptr), TVQE_BAD_ARG);
    EXPECT_EQ(uncompressHostList(&n, &none), TVQE_BAD_ARG);
    n = -1;
    EXPECT_EQ(uncompressHostList(&n, &none), TVQE_BAD_ARG);
    n = 0;
    EXPECT_EQ(uncompressHostList(&n, &none), 0);
    EXPECT_EQ(none, nullptr);

    /* A repeat count from the line does not get to size the list. */
    std::string huge = std::to_string((long long)EVENT_HOSTLIST_MAX + 1) + "*h";
    HeapList l({"a", huge.c_str()});
    char **before = l.names;
    EXPECT_EQ(uncompressHostList(&l.num, &l.names), TVQE_NO_MEM);
    EXPECT_EQ(l.names, before);
    EXPECT_EQ(l.get(), (std::vector<std::string>{"a", huge}));
}

} // namespace
