/* Storage that runs out inside the CPUSET checker: the check fails with
 * the text of the copy it could not make, and no exception reaches the
 * caller. */
#include <errno.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "tests/standins/nomem.h"
#include "tests/standins/testutil.h"

namespace {

const std::string noMemoryText = strerror(ENOMEM);

/* The check with the allocation after the first `after` failing; the
 * result, or 99 when an exception came out. */
int checkFailingAt(const char *text, long after) {
    cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
    if (obj == nullptr) return 98;
    int rc;
    {
        nomem::Failing f(after, 1);
        try {
            rc = cpusetSyntaxCheck(text, obj);
        } catch (...) {
            rc = 99;
        }
    }
    freeCpusetExtSchedOptObj(obj);
    return rc;
}

TEST(CpusetCheckWithoutStorage, TheCopyThatFailedIsNamed) {
    struct {
        const char *text;
        const char *fn; /* the function whose copy failed */
    } cases[] = {
        /* the whole text is copied first */
        {"CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3]", "cpusetSyntaxCheck()"},
        /* a text short enough to be held in place: the first storage is
         * the old syntax's list of items */
        {"CPU_LIST=1,2", "checkOldSyntax()"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checkFailingAt(c.text, 0), -1);
        EXPECT_EQ(nomem::failed, 1);
        nomem::failed = 0;
        EXPECT_EQ(std::string(cpusetStrError()),
                  std::string(c.fn) + ": calloc() failed, " + noMemoryText + ".");
    }
}

TEST(CpusetCheckWithoutStorage, EveryAllocationFailingInTurnGivesAFailureNotAnException) {
    const char *text = "CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8;CPUSET_OPTIONS=CPUSET_CPU_EXCLUSIVE];"
                       "MAX_CPU_PER_NODE=2;OTHER_KEY=x";
    const std::string section = "cpusetSyntaxCheck(): calloc() failed, " + noMemoryText + ".";
    const std::string old = "checkOldSyntax(): calloc() failed, " + noMemoryText + ".";
    bool sawSection = false, sawOld = false;
    for (long after = 0; after < 10000; after++) {
        SCOPED_TRACE(after);
        nomem::failed = 0;
        int rc = checkFailingAt(text, after);
        if (nomem::failed == 0) {
            /* past the last allocation of the check */
            EXPECT_EQ(rc, 0) << cpusetStrError();
            EXPECT_TRUE(sawSection && sawOld);
            return;
        }
        ASSERT_EQ(rc, -1);
        std::string err = cpusetStrError();
        sawSection = sawSection || err == section;
        sawOld = sawOld || err == old;
        EXPECT_TRUE(err == section || err == old) << err;
    }
    ADD_FAILURE() << "the check never ran without a failure";
}

TEST(CpusetCheckWithoutStorage, PrintingTheOptionsNeedsNoStorage) {
    cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
    ASSERT_NE(obj, nullptr);
    obj->given = CPUSET_GIVEN_OPTIONS;
    obj->options = 0x7f;
    bool thrown = false;
    {
        nomem::Failing every(0, -1);
        try {
            prtCpusetExtSchedOpt(obj);
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    freeCpusetExtSchedOptObj(obj);
}

TEST(CpusetCheckWithoutStorage, FindingASectionNeedsNoStorage) {
    /* a name[ out of place and a name without its bracket come first */
    const char *text = "xCPUSET_LONG_NAME[b];CPUSET_LONG_NAME_X;CPUSET_LONG_NAME[a=1]";
    const char *found = nullptr;
    bool thrown = false;
    {
        nomem::Failing every(0, -1);
        try {
            found = extSchedSection(text, "CPUSET_LONG_NAME");
        } catch (...) {
            thrown = true;
        }
    }
    EXPECT_FALSE(thrown);
    EXPECT_EQ(found, strstr(text, "CPUSET_LONG_NAME[a"));
}

} // namespace
