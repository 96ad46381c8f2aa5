/* A configuration file read again in the same process: served from memory
 * only while it is the same, settled file.  Opens are counted through an
 * open of this program that stands in front of the C library's. */
#include "base/lib/keplib.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {
std::string watched; /* opens of this path are counted */
int opens = 0;
} // namespace

extern "C" int open(const char *path, int flags, ...) {
    using fn_t = int (*)(const char *, int, ...);
    static fn_t real = (fn_t)dlsym(RTLD_NEXT, "open");
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (!watched.empty() && watched == path) opens++;
    return real(path, flags, mode);
}

namespace {

/* The value of KEY_A that one read of the file gives, or "(failed)". */
std::string readA(const std::string &path) {
    struct config_param t[] = {{"KEY_A", nullptr}, {"KEY_B", nullptr}, {nullptr, nullptr}};
    int rc = readfileconfenv(t, nullptr, path.c_str(), nullptr);
    std::string v = rc == 0 && t[0].paramValue ? t[0].paramValue : "(failed)";
    if (rc == 0 && t[1].paramValue) v += std::string("/") + t[1].paramValue;
    FREEUP(t[0].paramValue);
    FREEUP(t[1].paramValue);
    return v;
}

/* A file's times count as settled once they are a few seconds old. */
void letSettle() {
    sleep(3);
}

struct ConfReread : ::testing::Test {
    tqtest::TempDir dir;
    std::string path;
    void SetUp() override {
        path = dir.write("tav.conf", "KEY_A=one\n# a comment\nKEY_B=\"two words\"\n");
        watched = path;
    }
};

} // namespace

TEST_F(ConfReread, FreshlyWrittenFileIsReadEveryTime) {
    /* Written this very moment: its times cannot tell a change in the same
     * tick from none. */
    EXPECT_EQ(readA(path), "one/two words");
    dir.write("tav.conf", "KEY_A=ONE\n# a comment\nKEY_B=\"two words\"\n");
    EXPECT_EQ(readA(path), "ONE/two words");
    EXPECT_EQ(opens, 2);
}

TEST_F(ConfReread, SettledUnchangedFileIsReadOnce) {
    letSettle();
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(readA(path), "one/two words") << i;
    EXPECT_EQ(opens, 1);

    /* Rewritten in place with the same length and its old times put back:
     * the change time still moves, so the new text is read. */
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    dir.write("tav.conf", "KEY_A=uno\n# a comment\nKEY_B=\"two words\"\n");
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(readA(path), "uno/two words");
    EXPECT_EQ(opens, 2);

    /* Another file in its place. */
    std::string other = dir.write("new.conf", "KEY_A=dos\n# a comment\nKEY_B=\"two words\"\n");
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_EQ(readA(path), "dos/two words");
    EXPECT_EQ(opens, 3);

    /* Gone: the open fails as it always did. */
    ASSERT_EQ(unlink(path.c_str()), 0);
    tqerrno = 0;
    EXPECT_EQ(readA(path), "(failed)");
    EXPECT_EQ(tqerrno, TQE_TAV_CONF);
}

TEST_F(ConfReread, BadLineIsReportedOnEveryRead) {
    path = dir.write("bad.conf", "KEY_A=one\nno equals sign\nKEY_B=two\n");
    watched = path;
    letSettle();
    for (int i = 0; i < 2; i++) {
        struct config_param t[] = {{"KEY_A", nullptr}, {"KEY_B", nullptr}, {nullptr, nullptr}};
        tqerrno = 0;
        errLineNum_ = 0;
        EXPECT_EQ(readfileconfenv(t, nullptr, path.c_str(), nullptr), -1) << i;
        EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX) << i;
        EXPECT_EQ(errLineNum_, 2) << i;
        EXPECT_STREQ(t[0].paramValue, "one") << i;
        EXPECT_STREQ(t[1].paramValue, "two") << i;
        FREEUP(t[0].paramValue);
        FREEUP(t[1].paramValue);
    }
    EXPECT_EQ(opens, 1);
}

/* A read from memory takes the lines as the first read found them: each
 * read applies its own filter and fills its own tables, and ends with no
 * error set. */
TEST_F(ConfReread, ReadsFromMemoryApplyTheirOwnFilterAndTables) {
    path = dir.write("f.conf", "KEY_A=one\nKEY_B=\"two words\"\nKEY_A=last\nKEY_C=c\n");
    watched = path;
    letSettle();
    struct Case {
        const char *filter;
        const char *a, *b, *c; /* expected, null: unset */
    } cases[] = {{nullptr, "last", "two words", "c"},
                 {"KEY_B", "last", nullptr, "c"},
                 {"KEY_", nullptr, nullptr, nullptr},
                 {nullptr, "last", "two words", "c"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter ? c.filter : "(none)");
        struct config_param t1[] = {{"KEY_A", nullptr}, {"KEY_B", nullptr}, {nullptr, nullptr}};
        struct config_param t2[] = {{"KEY_C", nullptr}, {"KEY_A", nullptr}, {nullptr, nullptr}};
        tqerrno = 99;
        EXPECT_EQ(readfileconfenv(t1, t2, path.c_str(), c.filter), 0);
        EXPECT_EQ(tqerrno, 0);
        auto same = [](const char *got, const char *want) {
            return want ? got && std::string(got) == want : got == nullptr;
        };
        EXPECT_TRUE(same(t1[0].paramValue, c.a));
        EXPECT_TRUE(same(t1[1].paramValue, c.b));
        EXPECT_TRUE(same(t2[0].paramValue, c.c));
        EXPECT_TRUE(same(t2[1].paramValue, c.a));
        for (auto *t : {t1, t2})
            for (; t->paramName; t++)
                FREEUP(t->paramValue);
    }
    EXPECT_EQ(opens, 1);
}
