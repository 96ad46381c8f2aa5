/*
 * Runs texts through getVakReqFromString and compares the return code and the filled VakReq with
 * tables of expected values. Each text gets its own Vak, which presets the request, parses in its
 * constructor and frees the strings in its destructor. A field that still holds its preset was
 * left alone by the parser, so one table row checks both what a text sets and what it must not
 * set.
 */
#include "batch/tvq.require/tvq.vakreq.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.proto/tvq.error.h"

namespace {

/* A record with marker values in the fields no key touches, released
 * after use. */
struct Vak {
    struct VakReq req;
    int rc;
    explicit Vak(const char *text) {
        // Zero would not do as the marker for the numbers: "smt=0" and "core_isolation=0" are
        // accepted and store 0, which must differ from a field left alone.
        req = {0, -7, nullptr, -7, nullptr, -7};
        rc = getVakReqFromString(text, &req);
    }
    ~Vak() {
        // Both strings belong to the request and come from malloc. A text without alloc_flags
        // leaves null there, which free ignores.
        free(req.allocFlags);
        free(req.reqText);
    }
};

} // namespace

TEST(VakReq, AcceptedTextsSetOnlyTheirKeys) {
    struct Case {
        const char *text;
        int options, cnMem, coreIsolation, smt;
        const char *allocFlags;
        const char *reqText;
    } cases[] = {
        {"kuz=Y:step_cgroup=n", VAKREQ_KUZ_YES | VAKREQ_STEP_CGROUP_NO, -7, -7, -7, nullptr,
         "kuz=Y:step_cgroup=n"},
        {"kuz=n:step_cgroup=Y", VAKREQ_KUZ_NO | VAKREQ_STEP_CGROUP_YES, -7, -7, -7, nullptr,
         "kuz=n:step_cgroup=Y"},
        {"core_isolation=0", VAKREQ_CORE_ISOLATION0, -7, 0, -7, nullptr, "core_isolation=0"},
        {"core_isolation=6", VAKREQ_CORE_ISOLATION, -7, 6, -7, nullptr, "core_isolation=6"},
        {"cn_mem=12abc", 0, 12, -7, -7, nullptr, "cn_mem=12abc"},
        {"smt=0", VAKREQ_SMT, -7, -7, 0, nullptr, "smt=0"},
        {"alloc_flags=gpumps smt4:alloc_flags=x", 0, -7, -7, -7, "x",
         "alloc_flags=gpumps smt4:alloc_flags=x"},
        {"  \"kuz=y : cn_mem = 1024 :smt=4\"  ", VAKREQ_KUZ_YES | VAKREQ_SMT, 1024, -7, 4, nullptr,
         "kuz=y : cn_mem = 1024 :smt=4"},
        {":", 0, -7, -7, -7, nullptr, ":"},
    };
    for (const auto &c : cases) {
        Vak v(c.text);
        ASSERT_EQ(v.rc, 0) << c.text;
        // Not each key leaves a bit here: "cn_mem=12abc" gives options 0 and shows only in cnMem,
        // as 12, the digits before the first letter.
        EXPECT_EQ(v.req.options, c.options) << c.text;
        EXPECT_EQ(v.req.cnMem, c.cnMem) << c.text;
        EXPECT_EQ(v.req.coreIsolation, c.coreIsolation) << c.text;
        EXPECT_EQ(v.req.smt, c.smt) << c.text;
        if (c.allocFlags)
            EXPECT_STREQ(v.req.allocFlags, c.allocFlags) << c.text;
        else
            EXPECT_EQ(v.req.allocFlags, nullptr) << c.text;
        EXPECT_STREQ(v.req.reqText, c.reqText) << c.text;
    }
}

TEST(VakReq, RefusedTextsGiveTheirErrorNumber) {
    struct Case {
        const char *text;
        int rc;
    } cases[] = {
        {"kuz", TVQE_VAKREQ_SYNTAX},
        {"kuz=", TVQE_VAKREQ_SYNTAX},
        {"=y", TVQE_VAKREQ_SYNTAX},
        {"kuz=yes", TVQE_VAKREQ_KUZ},
        {"step_cgroup=1", TVQE_VAKREQ_STEP_CGROUP},
        {"core_isolation=7", TVQE_VAKREQ_CORE_ISOLATION},
        {"core_isolation=-1", TVQE_VAKREQ_CORE_ISOLATION},
        {"core_isolation=two", TVQE_VAKREQ_CORE_ISOLATION},
        {"cn_mem=0", TVQE_VAKREQ_CN_MEM},
        {"cn_mem=abc", TVQE_VAKREQ_CN_MEM},
        {"cn_mem=99999999999", TVQE_VAKREQ_CN_MEM},
        {"KUZ=y", TVQE_VAKREQ_KEY},
        {"memory=1", TVQE_VAKREQ_KEY},
        {"smt=-1", TVQE_VAKREQ_SMT},
        {"smt=x", TVQE_VAKREQ_SMT},
        {"", TVQE_BAD_ARG},
        {"  \"\"  ", TVQE_BAD_ARG},
    };
    for (const auto &c : cases) {
        Vak v(c.text);
        EXPECT_EQ(v.rc, c.rc) << c.text;
    }
    struct VakReq r = {};
    // A null text and a null request give the same number as an empty text.
    EXPECT_EQ(getVakReqFromString(nullptr, &r), TVQE_BAD_ARG);
    EXPECT_EQ(getVakReqFromString("kuz=y", nullptr), TVQE_BAD_ARG);
}

/* The parse stops at the bad term; what came before stays. */
TEST(VakReq, AFailureKeepsTheEarlierTermsAndTheText) {
    Vak v("kuz=y:alloc_flags=f:smt=bad:cn_mem=5");
    EXPECT_EQ(v.rc, TVQE_VAKREQ_SMT);
    EXPECT_EQ(v.req.options, VAKREQ_KUZ_YES);
    EXPECT_STREQ(v.req.allocFlags, "f");
    // cn_mem=5 follows the refused smt=bad, so the marker is still there.
    EXPECT_EQ(v.req.cnMem, -7);
    // The stored text is the whole input, with the terms after the failure.
    EXPECT_STREQ(v.req.reqText, "kuz=y:alloc_flags=f:smt=bad:cn_mem=5");
}
