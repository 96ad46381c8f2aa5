/* The commands the end-to-end tests run are those of the build the tests
 * belong to: in a sanitizer build they carry the sanitizers, so that the
 * tests see what the sanitizers find in the commands' own runs (runBuilt
 * fails a test on any report, a leak included). */
#include <gtest/gtest.h>

#include <string>

#include "tests/cmd/clusterfixture.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

TEST(SanitizerBuild, CommandsAreBuiltAsTheTestsAre) {
    for (const char *name : {"jsend", "jlist"}) {
        SCOPED_TRACE(name);
        /* A sanitized program lists the sanitizer's settings when asked to
         * (and then runs); any other takes the variable for nothing. */
        tqtest::CmdRun r = tqtest::runBuilt(name, {"-V"}, {.env = {"ASAN_OPTIONS=help=1"}});
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.err.find("Available flags for AddressSanitizer") != std::string::npos, kSanitizerBuild)
            << r.err;
    }
}

} // namespace
