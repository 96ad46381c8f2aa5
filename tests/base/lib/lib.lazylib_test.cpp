#include "base/lib/lib.lazylib.h"

#include <zlib.h>

#include <string>

#include <gtest/gtest.h>

namespace {

/* A library opened on demand hands out its own functions: the same ones
 * the program reaches when it is linked against that library. */
TEST(LazySym, FindsTheLibrarysOwnFunction) {
    void *p = tq_lazySym("libz.so.1", "zlibVersion");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, reinterpret_cast<void *>(&zlibVersion));
    EXPECT_STREQ(reinterpret_cast<const char *(*)(void)>(p)(), zlibVersion());
}

/* What cannot be had is NULL and said on the standard error; a library
 * that failed to open is not tried again. */
TEST(LazySym, MissingLibraryOrSymbol) {
    struct {
        const char *lib, *sym;
        const char *said; /* part of the message, or null when none is due */
    } cases[] = {
        {"libtq-not-there.so.9", "anything", "libtq-not-there.so.9"},
        {"libtq-not-there.so.9", "other", nullptr},
        {"libz.so.1", "tqNoSuchFunction", "tqNoSuchFunction"},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(tq_lazySym(c.lib, c.sym), nullptr) << c.lib << " " << c.sym;
        std::string err = testing::internal::GetCapturedStderr();
        if (c.said != nullptr)
            EXPECT_NE(err.find(c.said), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
    }
}

} // namespace
