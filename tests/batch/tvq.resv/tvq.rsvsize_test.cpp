/* Encode-buffer estimates of reservation records, against figures worked
 * out by hand from the size rules for a small record and its growth. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <gtest/gtest.h>

#include "batch/tvq.resv/tvq.rsvent.h"
#include "tests/batch/tvq.resv/fakemisc.h"

namespace {

TEST(RsvEntSize, SmallRecordAndWhatEachPartAdds) {
    setenv("TZ", "UTC", 1);
    RsvEnt *r = fakemisc::make("r1", "u", "");
    /* 56 fixed; strings 12 (version) + 6 x 8; exec command 40; creator 8;
     * one user 12; empty parameter set 12 */
    EXPECT_EQ(xdrsize_RsvEnt(r), 188);
    fakemisc::setAlloc(r, {{"hostA", 1, 0, 0}}); /* 4 + 20 + 4 */
    r->jobList = listCreate("jobList");          /* 12 per job */
    listInsertEntryAtBack(r->jobList, (LIST_ENTRY_T *)calloc(1, sizeof(rsvJobEnt)));
    ASSERT_EQ(tvq_parseRsvExecOption("pre[shift=1]=/bin/x", &r->execCmd), 0); /* 4 + 12 + 8 + 4 */
    r->disabledDurations = listCreate("disabledDurations");                   /* 32 per period */
    listInsertEntryAtBack(r->disabledDurations, (LIST_ENTRY_T *)calloc(1, sizeof(rsvDisabledDuration)));
    EXPECT_EQ(xdrsize_RsvEnt(r), 188 + 28 + 12 + 28 + 32);
    strcpy(r->creator, "bob"); /* 4 more */
    EXPECT_EQ(xdrsize_RsvEnt(r), 292);

    RsvEnt *vec[] = {r, r};
    EXPECT_EQ(xdrsize_RsvEnt_Vector(vec, 2), 4 + 2 * (4 + 292));
    EXPECT_EQ(xdrsize_RsvEnt_Vector(nullptr, 0), 4);
    EXPECT_EQ(xdrsize_RsvEnt(nullptr), 0);
    fakemisc::release(r);
}

} // namespace
