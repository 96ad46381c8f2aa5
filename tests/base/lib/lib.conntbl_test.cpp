/*
 * Exercises the table that ties a host to two sockets and a sequence number, and the reverse index
 * that leads from a socket back to its host. Entries go in through connected_ and are read back,
 * removed or listed by the other calls, so most tests follow the same path of fill, query, remove
 * and query again. Table and index are shared by the whole process, which is why the fixture sets
 * both up anew before each test. Names are resolved by a fake resolver that knows two hosts and
 * one alias.
 */
#include "base/lib/keplib.h"

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/kernel/modules/util/nstestutil.h"
#include "tests/standins/fakeresolver.h"

using namespace tqtest;

class ConnTable : public ::testing::Test {
  protected:
    void SetUp() override {
        fakeResolverInstall();
        fakeResolverAdd("hosta", {"hosta", {"10.0.0.1"}});
        // The alias carries the official name and address of hosta, so one entry can be asked for
        // under two names.
        fakeResolverAdd("alias-a", {"hosta", {"10.0.0.1"}});
        fakeResolverAdd("hostb", {"hostb", {"10.0.0.2"}});
        ns_initarg_t a = noArgs();
        ns_init_(&a);
        initconntbl_();
        inithostsock_();
    }
};

TEST_F(ConnTable, NegativeValuesKeepWhatIsStored) {
    EXPECT_EQ(connected_("hosta", 7, -1, -1), 0);
    // The pointer leads into the table entry itself: the update made below shows up through d
    // without a second lookup.
    int *d = _gethostdata_("hosta");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[1], -1);
    EXPECT_EQ(d[2], -1);
    // A value of -1 leaves its field alone, so {7, -1, -1} updated with (-1, 9, 3) becomes {7, 9,
    // 3}.
    EXPECT_EQ(connected_("hosta", -1, 9, 3), 0);
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[1], 9);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(_getcurseqno_("hosta"), 3);
    _setcurseqno_("hosta", 4);
    EXPECT_EQ(_getcurseqno_("hosta"), 4);
    int socks[2] = {0, 0};
    EXPECT_EQ(_isconnected_("hosta", socks), 1);
    EXPECT_EQ(socks[0], 7);
    EXPECT_EQ(socks[1], 9);
}

TEST_F(ConnTable, AliasFindsTheEntryOfTheOfficialName) {
    connected_("hosta", 5, 6, 0);
    EXPECT_EQ(tq_isconnected("alias-a"), 1);
    EXPECT_EQ(tq_isconnected("hostb"), 0);
    EXPECT_EQ(tq_isconnected("unknown-host"), 0);
    EXPECT_EQ(_getcurseqno_("unknown-host"), -1);
    EXPECT_EQ(_gethostdata_(nullptr), nullptr);
    _setcurseqno_("hostb", 3); /* no entry: nothing happens */
    EXPECT_EQ(_gethostdata_("hostb"), nullptr);
}

TEST_F(ConnTable, ReverseLookupOfSockets) {
    connected_("hosta", 5, 6, 0);
    char name[1025];
    EXPECT_EQ(gethostbysock_(5, name), 0);
    EXPECT_STREQ(name, "hosta");
    EXPECT_EQ(gethostbysock_(6, name), -1); /* only first sockets are indexed */
    // A failed lookup still overwrites the buffer with this marker, so a caller has to go by the
    // return value.
    EXPECT_STREQ(name, "TAV_HOST_NULL");
    EXPECT_EQ(gethostbysock_(5, nullptr), -1);

    EXPECT_EQ(delhostbysock_(5), 0);
    EXPECT_EQ(delhostbysock_(5), -1);
    EXPECT_EQ(gethostbysock_(5, name), -1);
    inithostsock_();
    EXPECT_EQ(delhostbysock_(1), -1);
}

TEST_F(ConnTable, RemovingAConnectionForgetsHostAndSocket) {
    connected_("hosta", 11, 12, 1);
    connected_("hosta", 13, -1, -1); /* a second first socket, indexed too */
    connected_("hostb", 21, 22, 1);
    // The call hands back the current first socket, 13, and drops the entry along with both
    // indexed sockets, 11 and 13. Asking a second time therefore gives -1.
    EXPECT_EQ(getConnectionNum_("alias-a"), 13);
    int socks[2];
    EXPECT_EQ(_isconnected_("hosta", socks), 0);
    char name[1025];
    EXPECT_EQ(gethostbysock_(11, name), -1);
    EXPECT_EQ(gethostbysock_(13, name), -1);
    EXPECT_EQ(gethostbysock_(21, name), 0);
    EXPECT_STREQ(name, "hostb");
    EXPECT_EQ(getConnectionNum_("hosta"), -1);
    EXPECT_EQ(getConnectionNum_("unknown-host"), -1);
}

TEST_F(ConnTable, ListingsOfAllConnections) {
    EXPECT_EQ(tq_findmyconnections()[0], nullptr);
    connected_("hostb", 21, 22, 1);
    connected_("hosta", 11, 12, 1);
    connectEnt *rows = nullptr;
    ASSERT_EQ(_findmyconnections_(&rows), 2);
    std::string seen;
    // The rows are joined and searched because their order is not part of what is checked.
    for (int i = 0; i < 2; i++)
        seen += std::string(rows[i].hostname) + ":" + std::to_string(rows[i].csock[0]) + "," +
                std::to_string(rows[i].csock[1]) + " ";
    EXPECT_NE(seen.find("hosta:11,12 "), std::string::npos);
    EXPECT_NE(seen.find("hostb:21,22 "), std::string::npos);
    char **names = tq_findmyconnections();
    ASSERT_NE(names[0], nullptr);
    ASSERT_NE(names[1], nullptr);
    EXPECT_EQ(names[2], nullptr);

    /* More hosts than the listing holds: it stops at its size. */
    for (int i = 0; i < TQ_MAXCONNECT + 10; i++)
        connected_(("h" + std::to_string(i)).c_str(), -1, -1, -1);
    EXPECT_EQ(_findmyconnections_(&rows), TQ_MAXCONNECT);
    names = tq_findmyconnections();
    // The list of names ends with a null pointer even when full, so it takes TQ_MAXCONNECT + 1
    // slots.
    EXPECT_EQ(names[TQ_MAXCONNECT], nullptr);
}
