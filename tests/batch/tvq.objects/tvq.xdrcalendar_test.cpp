#include "batch/tvq.objects/tvq.xdrcalendar.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.util.h"
#include "tests/base/lib/golden.h"
#include "tests/base/lib/golden_codec.h"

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

/* The status reply: time and int first, then the seven texts in their wire
 * order; a reply cut short leaves every buffer it did not reach empty. */
TEST(CalendarsAndEvents, NqsStatusReplyOrderAndShortReply) {
    char b1[65] = "a", b2[61] = "b", b4[513] = "c", b5[513] = "d", b6[61] = "e", b8[513] = "f", b9[513] = "g";
    struct nqsStatusReply out = {b1, b2, 77, b4, b5, b6, 3, b8, b9};
    TAVHeader v34 = hdrV(34);
    EncBuf e;
    ASSERT_TRUE(xdr_nqsStatusReply(&e.x, &out, &v34));
    const std::vector<unsigned char> want = {
        0, 0, 0, 77, 0,   0, 0, 3,                           /* time, int */
        0, 0, 0, 1,  'a', 0, 0, 0, 0, 0, 0, 1, 'b', 0, 0, 0, /* 64, 60 */
        0, 0, 0, 1,  'c', 0, 0, 0, 0, 0, 0, 1, 'd', 0, 0, 0, /* 512, 512 */
        0, 0, 0, 1,  'g', 0, 0, 0, 0, 0, 0, 1, 'f', 0, 0, 0, /* 512 of v9, then of v8 */
        0, 0, 0, 1,  'e', 0, 0, 0,                           /* 60 */
    };
    EXPECT_EQ(e.bytes(), want);

    char c1[65] = "old", c2[61] = "old", c4[513] = "old", c5[513] = "old", c6[61] = "old", c8[513] = "old",
         c9[513] = "old";
    struct nqsStatusReply in = {c1, c2, 0, c4, c5, c6, 0, c8, c9};
    DecBuf d(std::vector<unsigned char>(want.begin(), want.begin() + 28)); /* v4 without its text */
    EXPECT_FALSE(xdr_nqsStatusReply(&d.x, &in, &v34));
    EXPECT_STREQ(c1, "a");
    EXPECT_STREQ(c2, "b");
    for (const char *t :
         {(const char *)c4, (const char *)c5, (const char *)c6, (const char *)c8, (const char *)c9})
        EXPECT_STREQ(t, "");
}

/* Every record in its wire order, which differs from its memory order. */
TEST(CalendarsAndEvents, GoldenRecordsBothWays) {
    using tqtest::expectGoldenBothWays;
    auto vec = [](const char *name) { return tqtest::golden("smallobjects.hex", name); };
    TAVHeader h = hdrV(34);
    char c3[] = "c3", c6[] = "c6", c7[] = "c7", n[] = "n";
    char *names[] = {n};
    {
        SCOPED_TRACE("calendar request");
        expectGoldenBothWays(vec("calendar_req"), xdr_calendarReq,
                             calendarReq{1, 2, c3, 1, names, c6, c7, 8, 9}, h);
    }
    char a[] = "a", b[] = "b", c[] = "c", d[] = "d", e[] = "e";
    struct calendarInfoEnt cal = {a, b, c, d, {5, 6, 7, 8}, 9, 10};
    {
        SCOPED_TRACE("calendar information reply");
        expectGoldenBothWays(vec("calendar_info_reply"), xdr_calendarInfoReply, calendarInfoReply{5, 1, &cal},
                             h);
    }
    int occs[] = {3, 4};
    {
        SCOPED_TRACE("calendar occurrences");
        expectGoldenBothWays(vec("calendar_occs"), xdr_calendarOccsReply, calendarOccsReply{2, occs}, h);
    }
    char ok[] = "ok";
    {
        SCOPED_TRACE("calendar operation reply");
        expectGoldenBothWays(vec("calendar_op"), xdr_calendarOpReply, calendarOpReply{ok}, h);
    }
    char x[] = "x", y[] = "y";
    char *evNames[] = {x, y};
    {
        SCOPED_TRACE("event request");
        expectGoldenBothWays(vec("event_req"), xdr_eventReq, eventReq{1, e, 2, evNames}, h);
    }
    struct eventInfoEnt ev = {a, 2, 3, d, e, 6, 7, 0, 99};
    jobId32To64(&ev.jobId, 9, 4);
    {
        SCOPED_TRACE("event information reply");
        expectGoldenBothWays(vec("event_info_reply"), xdr_eventInfoReply, eventInfoReply{3, 1, &ev}, h);
    }
}

} // namespace
