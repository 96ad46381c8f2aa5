#include "batch/tvq.objects/tvq.xdrcalendar.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::hdrV;

namespace {

TEST(CalendarsAndEvents, GatesRoundTripsAndStaticBuffers) {
    TAVHeader v4 = hdrV(4), v5 = hdrV(5), v7 = hdrV(7), v34 = hdrV(34);
    char n1[] = "cal", x[] = "x";
    char *names[] = {n1};
    struct calendarReq c = {1, 2, x, 1, names, x, x, 8, 9};
    EncBuf e;
    ASSERT_TRUE(xdr_calendarReq(&e.x, &c, &v4));
    std::vector<unsigned char> fromV4 = e.bytes();
    fromV4.resize(fromV4.size() - 8); /* a version-4 peer sends no fields 8 and 9 */
    DecBuf d(fromV4);
    struct calendarReq back = {};
    back.v8 = 42;
    ASSERT_TRUE(xdr_calendarReq(&d.x, &back, &v4));
    EXPECT_STREQ(back.names[0], "cal");
    EXPECT_EQ(back.v8, 42) << "fields 8 and 9 are left alone for a version-4 peer";
    xdr_tavfree((xdrFunc_t)xdr_calendarReq, &back, &v4);
    /* an encoder always sends them; a version-5 reader takes them */
    DecBuf d5(e.bytes());
    struct calendarReq back5 = {};
    ASSERT_TRUE(xdr_calendarReq(&d5.x, &back5, &v5));
    EXPECT_EQ(back5.v9, 9);
    EXPECT_EQ(d5.pos(), e.bytes().size());
    xdr_tavfree((xdrFunc_t)xdr_calendarReq, &back5, &v5);

    char s1[] = "e", s4[] = "a", s5[] = "u";
    struct eventInfoEnt ev = {s1, 1, 2, s4, s5, 3, 100, 0, 200};
    jobId32To64(&ev.jobId, 9, 4);
    struct eventInfoReply er = {0, 1, &ev};
    EncBuf e7;
    ASSERT_TRUE(xdr_eventInfoReply(&e7.x, &er, &v34));
    DecBuf d7(e7.bytes());
    struct eventInfoReply eb = {};
    ASSERT_TRUE(xdr_eventInfoReply(&d7.x, &eb, &v34));
    ASSERT_EQ(eb.numEvents, 1);
    EXPECT_EQ(eb.events[0].jobId >> 32, 4);
    EXPECT_EQ(eb.events[0].v9, 200);
    xdr_tavfree((xdrFunc_t)xdr_eventInfoReply, &eb, &v34);
    /* an entry of a version-7 peer has no array index */
    struct eventInfoEnt one = {};
    EncBuf e8;
    ASSERT_TRUE(xdr_eventInfoEnt(&e8.x, &ev, &v7));
    DecBuf d8(e8.bytes());
    ASSERT_TRUE(xdr_eventInfoEnt(&d8.x, &one, &v7));
    EXPECT_EQ(one.jobId, 9);
    xdr_tavfree((xdrFunc_t)xdr_eventInfoEnt, &one, &v7);

    /* two decoded NQS requests share the codec's name buffers */
    char q1[] = "q1", u1[] = "u1", hA[] = "hostA", q2[] = "q2", u2[] = "u2", hB[] = "hostB";
    struct nqsStatusReq n1r = {1, 2, 3, q1, 5, u1, hA}, n2r = {1, 2, 3, q2, 5, u2, hB};
    EncBuf ea, eb2;
    ASSERT_TRUE(xdr_nqsStatusReq(&ea.x, &n1r, &v34));
    ASSERT_TRUE(xdr_nqsStatusReq(&eb2.x, &n2r, &v34));
    DecBuf da(ea.bytes()), db(eb2.bytes());
    struct nqsStatusReq ra = {}, rb = {};
    ASSERT_TRUE(xdr_nqsStatusReq(&da.x, &ra, &v34));
    EXPECT_STREQ(ra.fromHostName, "hostA");
    ASSERT_TRUE(xdr_nqsStatusReq(&db.x, &rb, &v34));
    EXPECT_STREQ(ra.fromHostName, "hostB");
    EXPECT_EQ(ra.nqsQueue, rb.nqsQueue);
}

} // namespace
