/*
 * Checks how network requirement texts become records, how records are written back as text, and
 * how both kinds of record are copied and released. getNetworkReqFromString fills a record with
 * option bits, an instance count, a protocol total and an allocated protocol list.
 * getNetworkReqAsString writes the full form, which must read back to the same record. The record
 * owns its list, so each parsed or copied record needs freeNetworkReq.
 */
#include "batch/tvq.require/tvq.netreq.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.proto/tvq.error.h"

namespace {

/* A parsed record that releases its list. */
struct Net {
    struct networkReq req;
    int rc;
    explicit Net(const char *text) {
        // Clears the record first, so the destructor has a null list to release even if the parser
        // returns before writing anything.
        memset(&req, 0, sizeof req);
        rc = getNetworkReqFromString(text, &req);
    }
    ~Net() { freeNetworkReq(&req); }
    // Copies the result into a string at once; the returned text is not the caller's to free.
    std::string text() const { return getNetworkReqAsString(&req); }
};

} // namespace

// The rows show the option bits: 1 is sn_all, 2 is US, 4 is shared and 8 is no type given. The
// default is 1 + 2 + 4 = 7, and mode=IP alone gives 8 + 4 = 12. nProtocol adds up the counts, a
// missing count being 1: mpi(7),lapi(128),x gives 7 + 128 + 1 = 136. A repeated protocol term
// replaces the earlier list. In IP mode the written form leaves out the instance, though the
// record still holds 1.
TEST(NetworkReq, AcceptedTextsTheirRecordAndWrittenForm) {
    struct Case {
        const char *text;
        int options, nInstance, nProtocol;
        const char *protocols;
        const char *out;
    } cases[] = {
        {"protocol=mpi", 7, 1, 1, "mpi", "type=sn_all:protocol=mpi:mode=US:usage=shared:instance=1"},
        {"", 7, 1, 1, "mpi", "type=sn_all:protocol=mpi:mode=US:usage=shared:instance=1"},
        {"mode=IP", 12, 1, 1, "mpi", "protocol=mpi:mode=IP:usage=shared"},
        {"type=sn_single:mode=IP", 4, 1, 1, "mpi", "type=sn_single:protocol=mpi:mode=IP:usage=shared"},
        {"type=sn_all:protocol=mpi(2),abc:mode=US:usage=dedicated:instance=2", 3, 2, 3, "mpi(2),abc",
         "type=sn_all:protocol=mpi(2),abc:mode=US:usage=dedicated:instance=2"},
        {"TYPE=SN_SINGLE:Usage=Dedicated", 2, 1, 1, "mpi",
         "type=sn_single:protocol=mpi:mode=US:usage=dedicated:instance=1"},
        {"protocol= mpi ( 007 ) , lapi(128),x", 7, 1, 136, "mpi(7),lapi(128),x",
         "type=sn_all:protocol=mpi(7),lapi(128),x:mode=US:usage=shared:instance=1"},
        {"protocol=mpi,", 7, 1, 1, "mpi", "type=sn_all:protocol=mpi:mode=US:usage=shared:instance=1"},
        {"\"instance=3:protocol=a,b\"", 7, 3, 2, "a,b",
         "type=sn_all:protocol=a,b:mode=US:usage=shared:instance=3"},
        {"protocol=a:protocol=b(2)", 7, 1, 2, "b(2)",
         "type=sn_all:protocol=b(2):mode=US:usage=shared:instance=1"},
    };
    for (const auto &c : cases) {
        /* The text, and its written form read back, give the same record. */
        for (const char *text : {c.text, c.out}) {
            Net n(text);
            ASSERT_EQ(n.rc, 0) << text;
            EXPECT_EQ(n.req.options, c.options) << text;
            EXPECT_EQ(n.req.nInstance, c.nInstance) << text;
            EXPECT_EQ(n.req.nProtocol, c.nProtocol) << text;
            EXPECT_STREQ(n.req.protocols, c.protocols) << text;
            EXPECT_EQ(n.text(), c.out) << text;
        }
    }
}

// A count that is not one number is TVQE_NETREQ_COUNT, while a number outside 1 to 128 is
// TVQE_NETREQ_COUNT_RANGE, including -1 and one too long for an integer. Terms that exclude each
// other, such as mode=IP with instance=2, give the same error in either order. One trailing comma
// after a name is accepted, but an empty name before or between commas is not.
TEST(NetworkReq, RefusedTextsGiveTheirErrorNumber) {
    struct Case {
        const char *text;
        int rc;
    } cases[] = {
        {"protocol", TVQE_NETREQ_SYNTAX},
        {"protocol=", TVQE_NETREQ_SYNTAX},
        {"=mpi", TVQE_NETREQ_SYNTAX},
        {"speed=fast", TVQE_NETREQ_SYNTAX},
        {"type=sn_some", TVQE_NETREQ_TYPE},
        {"protocol=my mpi", TVQE_NETREQ_PROTOCOL},
        {"protocol=mpi,,abc", TVQE_NETREQ_PROTOCOL},
        {"protocol=,mpi", TVQE_NETREQ_PROTOCOL},
        {"protocol=(2)", TVQE_NETREQ_PROTOCOL},
        {"protocol=mpi)", TVQE_NETREQ_PROTOCOL},
        {"protocol=my mpi(2)", TVQE_NETREQ_PROTOCOL},
        {"protocol=,", TVQE_NETREQ_PROTOCOL},
        {"protocol=mpi(x)", TVQE_NETREQ_COUNT},
        {"protocol=mpi()", TVQE_NETREQ_COUNT},
        {"protocol=mpi(1 2)", TVQE_NETREQ_COUNT},
        {"protocol=mpi(0)", TVQE_NETREQ_COUNT_RANGE},
        {"protocol=mpi(129)", TVQE_NETREQ_COUNT_RANGE},
        {"protocol=mpi(-1)", TVQE_NETREQ_COUNT_RANGE},
        {"protocol=mpi(99999999999999999999)", TVQE_NETREQ_COUNT_RANGE},
        {"mode=IP:instance=2", TVQE_NETREQ_INSTANCE_IP},
        {"instance=2:mode=IP", TVQE_NETREQ_INSTANCE_IP},
        {"usage=dedicated:mode=IP", TVQE_NETREQ_DEDICATED_IP},
        {"mode=IP:usage=dedicated", TVQE_NETREQ_DEDICATED_IP},
        {"usage=private", TVQE_NETREQ_USAGE},
        {"instance=0", TVQE_NETREQ_INSTANCE},
        {"instance=two", TVQE_NETREQ_INSTANCE},
        {"mode=RDMA", TVQE_NETREQ_MODE},
    };
    for (const auto &c : cases) {
        Net n(c.text);
        EXPECT_EQ(n.rc, c.rc) << c.text;
        EXPECT_EQ(n.req.protocols, nullptr) << c.text << ": a refused text keeps no list";
    }
    struct networkReq r = {};
    EXPECT_EQ(getNetworkReqFromString(nullptr, &r), TVQE_BAD_ARG);
    // The text is valid here, so the missing record is the only reason for the refusal.
    EXPECT_EQ(getNetworkReqFromString("mode=US", nullptr), TVQE_BAD_ARG);
}

/* The list of an earlier term is released when a later one fails. */
TEST(NetworkReq, AFailureAfterTheProtocolListReleasesIt) {
    // The protocol term is good and read first, so a list already exists when the usage term
    // fails.
    Net n("protocol=mpi(2),abc:usage=private");
    EXPECT_EQ(n.rc, TVQE_NETREQ_USAGE);
    EXPECT_EQ(n.req.protocols, nullptr);
}

TEST(NetworkReq, WriterOfRecordsWithoutARequirement) {
    // An instance count of -1 marks a record without a requirement: the writer gives an empty text
    // although the other fields are filled. These records point at memory they do not own, so they
    // are never passed to freeNetworkReq.
    struct networkReq none = {7, -1, 1, const_cast<char *>("mpi")};
    EXPECT_STREQ(getNetworkReqAsString(&none), "");
    EXPECT_STREQ(getNetworkReqAsString(nullptr), "");
    // A null list is written as nothing after "protocol=", and a mode bit that is not set is
    // written as IP.
    struct networkReq noList = {NETREQ_NO_TYPE | NETREQ_SHARED, 1, 0, nullptr};
    EXPECT_STREQ(getNetworkReqAsString(&noList), "protocol=:mode=IP:usage=shared");
    /* The buffer holds at most 511 characters. */
    std::string big(600, 'p');
    struct networkReq longList = {7, 1, 1, big.data()};
    EXPECT_EQ(strlen(getNetworkReqAsString(&longList)), (size_t)NETREQ_TEXTLEN - 1);
}

TEST(NetworkReq, CopyAndRelease) {
    Net n("protocol=a(3):instance=4");
    ASSERT_EQ(n.rc, 0);
    struct networkReq copy;
    ASSERT_EQ(copyNetworkReq(&copy, &n.req), 0);
    EXPECT_EQ(copy.options, n.req.options);
    EXPECT_EQ(copy.nInstance, 4);
    EXPECT_EQ(copy.nProtocol, 3);
    // The copy must have its own list, because both records are released: the copy below and the
    // original by its destructor.
    ASSERT_NE(copy.protocols, n.req.protocols);
    EXPECT_STREQ(copy.protocols, "a(3)");
    freeNetworkReq(&copy);
    EXPECT_EQ(copy.protocols, nullptr);
    // The first release set the list to null, so a second one on the same record does nothing
    // harmful.
    freeNetworkReq(&copy);
    freeNetworkReq(nullptr);
    EXPECT_EQ(copyNetworkReq(nullptr, &n.req), -1);
    EXPECT_EQ(copyNetworkReq(&copy, nullptr), -1);
}

TEST(NetworkAlloc, CopyAndRelease) {
    // The second entry has no networkID, which the copy must keep as null while still taking over
    // num_window.
    struct networkAlloc src[2] = {{const_cast<char *>("net0"), 2}, {nullptr, 5}};
    struct networkAlloc *copy = copyNetworkAlloc(2, src);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[0].networkID, "net0");
    EXPECT_NE(copy[0].networkID, src[0].networkID);
    EXPECT_EQ(copy[0].num_window, 2);
    EXPECT_EQ(copy[1].networkID, nullptr);
    EXPECT_EQ(copy[1].num_window, 5);
    // The count is passed again because every entry holds its own copy of the networkID text.
    freeNetworkAlloc(2, copy);
    EXPECT_EQ(copyNetworkAlloc(0, src), nullptr);
    EXPECT_EQ(copyNetworkAlloc(1, nullptr), nullptr);
    freeNetworkAlloc(0, nullptr);
}
