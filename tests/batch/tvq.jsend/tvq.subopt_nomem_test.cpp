/* Storage that runs out while several -R are merged: the parse fails with
 * the no-memory error of the batch library, and no exception reaches the
 * caller. */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.jsend/fillrun.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "tests/standins/nomem.h"

namespace {

struct Outcome {
    int rc; /* 99: an exception came out */
    int err;
    std::string message, resReq;
};

/* One pass over words with every gate open, the allocation after the
 * first `after` failing. */
Outcome parseFailingAt(const std::vector<std::string> &words, long after) {
    JsendArgs a(words);
    submit req = tqtest::blankSubmit();
    char buf[SUBOPT_ERRMSG_LEN] = "";
    Outcome o{};
    optind = 1;
    {
        nomem::Failing f(after, 1);
        try {
            o.rc = setOption_(a.argc(), a.argv.data(), SUBMIT_TEMPLATE, &req, -1, -1, -1, -1, -1, -1, buf);
        } catch (...) {
            o.rc = 99;
        }
    }
    o.err = tvqerrno;
    o.message = buf;
    if (req.resReq) o.resReq = req.resReq;
    releaseParsed(req);
    return o;
}

} // namespace

TEST(SubOptWithoutStorage, EveryAllocationOfAMergeFailingInTurnGivesTheNoMemoryError) {
    ASSERT_EQ(bExceptionTabInit(), 0);
    /* texts too long to be held in place, so that each step of the merge
     * allocates */
    const std::vector<std::string> words = {
        "-R", "select[type==any && mem>100] rusage[licence_one=1||licence_two=1]",
        "-R", "rusage[licence_three=1||licence_four=1] order[r15s:pg:ut]",
        "-R", "same[model_of_host] rusage[licence_five=1]",
        "-R", "select[swap_space>2]"};
    const std::string merged =
        " select[(type==any && mem>100)&&(swap_space>2)] order[r15s:pg:ut] "
        "rusage[licence_one=1,licence_three=1,licence_five=1||licence_two=1,licence_three=1,licence_five=1||"
        "licence_one=1,licence_four=1,licence_five=1||licence_two=1,licence_four=1,licence_five=1] "
        "same[model_of_host]";
    tvqerrno = TVQE_NO_MEM;
    const std::string noMemory = tvq_sysmsg();
    long refused = 0;
    for (long after = 0; after < 10000; after++) {
        SCOPED_TRACE(after);
        nomem::failed = 0;
        Outcome o = parseFailingAt(words, after);
        if (o.rc == 0) {
            /* past the last allocation of the parse, or one whose failure
             * costs nothing (the unit conversion of a text without units) */
            EXPECT_EQ(o.resReq, merged);
            if (nomem::failed != 0) continue;
            EXPECT_GT(refused, 0);
            return;
        }
        refused++;
        ASSERT_EQ(o.rc, -1);
        EXPECT_EQ(o.err, TVQE_NO_MEM);
        EXPECT_EQ(o.message, noMemory);
    }
    FAIL() << "the parse never ended without a failure";
}
