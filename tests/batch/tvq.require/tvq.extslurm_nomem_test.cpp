/* Storage that runs out inside the SLURM, X1 and CRAYLINUX section
 * checkers: each check fails with its own no-memory code, no exception
 * reaches the caller and nothing gathered on the way is lost. */
#include <stdlib.h>

#include <gtest/gtest.h>

#include "batch/tvq.require/tvq.extcheck.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "tests/standins/nomem.h"

namespace {

const long kNoFailure = -1000;

/* body() with the allocation after the first `after` failing; kNoFailure
 * when no allocation failed, 99 when an exception came out. */
template <typename Body> int failingAt(long after, Body body) {
    nomem::failed = 0;
    int rc;
    {
        nomem::Failing f(after, 1);
        try {
            rc = body();
        } catch (...) {
            rc = 99;
        }
    }
    return nomem::failed == 0 ? (int)kNoFailure : rc;
}

/* Every allocation of body failing in turn gives noMemory; the run past
 * the last one gives done. */
template <typename Body> void everyFailureGives(int noMemory, int done, Body body) {
    for (long after = 0; after < 10000; after++) {
        SCOPED_TRACE(after);
        int rc = failingAt(after, body);
        if (rc == kNoFailure) {
            EXPECT_EQ(body(), done);
            EXPECT_GT(after, 0) << "the check makes no allocation at all";
            return;
        }
        ASSERT_EQ(rc, noMemory);
    }
    ADD_FAILURE() << "the check never ran without a failure";
}

TEST(SectionChecksWithoutStorage, SlurmFailsWithTheMemoryCode) {
    const char *text = "OTHER[x];SLURM[ nodes=2-4; mincpus=2; mem=100; tmp=; constraint=intel; "
                       "nodelist=hosta,hostb; exclude=hostc; contiguous=yes ]";
    EXPECT_STREQ(extschedStrError(-2), "Failed to allocate memory");
    everyFailureGives(-2, 1, [&] {
        slurmExtOptions rec = {};
        int rc = slurmSyntaxCheck(text, &rec);
        if (rc == 1) {
            EXPECT_EQ(rec.nodesMin, 2);
            EXPECT_EQ(rec.nodesMax, 4);
            EXPECT_EQ(rec.mincpus, 2);
            EXPECT_EQ(rec.contiguous, 1);
            EXPECT_STREQ(rec.constraint, "intel");
        }
        free(rec.constraint);
        free(rec.nodelist);
        free(rec.exclude);
        return rc;
    });
}

TEST(SectionChecksWithoutStorage, X1AndCraylinuxFailWithTheMemoryCode) {
    EXPECT_STREQ(crayX1StrError(-1), "Failed to allocate memory");
    EXPECT_STREQ(craylinuxStrError(-1), "Failed to allocate memory");
    /* a section name out of place comes first, so that the search goes on */
    everyFailureGives(-1, 1, [] {
        int mode = 0;
        int rc = crayX1SyntaxCheck("aX1[MSP];OTHER[y]; X1[ SSP ]", &mode, nullptr);
        if (rc == 1) {
            EXPECT_EQ(mode, 2);
        }
        return rc;
    });
    everyFailureGives(-1, 1, [] {
        craylinuxExtOptions rec = {nullptr, 5};
        int rc = craylinuxSyntaxCheck("aCRAYLINUX[b];OTHER[y];CRAYLINUX[anything at all]", &rec, nullptr);
        if (rc == 1) {
            EXPECT_STREQ(rec.text, "anything at all");
        }
        free(rec.text);
        return rc;
    });
}

} // namespace
