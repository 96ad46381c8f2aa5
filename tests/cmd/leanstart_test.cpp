/* The commands start without the libraries only some of their runs use:
 * the HTTP client (and OpenSSL, which only it needs), the XML parser, the
 * JSON library and the YAML scanner are opened when first called (each
 * costs every start its loading and relocation, the first two milliseconds
 * and megabytes).  A caller of a function of theirs that has no forwarding
 * entry links the library back in, which this catches. */
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/cmd/clusterfixture.h"

namespace {

/* The shared libraries the dynamic loader maps for the program before it
 * runs (the loader lists them and exits instead of starting it). */
std::string loadedBy(const std::string &prog) {
    std::string cmd = "LD_TRACE_LOADED_OBJECTS=1 '" + prog + "' 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "";
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

TEST(LeanStart, CommandsLoadTheOccasionalLibrariesOnlyWhenUsed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer build links every library it names, used or not";
#endif
    for (const char *name : {"jsend", "jlist"}) {
        std::string prog = tqtest::binary(name);
        if (access(prog.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << prog;
        std::string libs = loadedBy(prog);
        ASSERT_NE(libs.find("libc.so"), std::string::npos) << name << ":\n" << libs;
        for (const char *lazy : {"libcurl", "libxml2", "libcjson", "libyaml", "libcrypto", "libssl"})
            EXPECT_EQ(libs.find(lazy), std::string::npos) << name << " loads " << lazy << ":\n" << libs;
    }
}

/* A submission whose message headers carry an encrypted body digest goes
 * through as one whose headers carry none. */
TEST(LeanStart, EnhancedHeadersCipherWithoutTheStartUpProbe) {
    std::string prog = tqtest::binary("jsend");
    if (access(prog.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << prog;
    tqtest::Cluster c;
    ASSERT_TRUE(c.ready);
    for (const char *strict : {"enhanced", "n"}) {
        tqtest::CmdRun r = tqtest::runCmd(c, "jsend", {"-q", "normal", "-J", "lean", "sleep", "1"}, true,
                                          {std::string("TAV_STRICT_CHECKING=") + strict});
        EXPECT_EQ(r.status, 0) << strict << ": " << r.err;
        EXPECT_NE(r.out.find("is submitted to queue <normal>"), std::string::npos) << strict << ": " << r.out;
    }
}

} // namespace
