/*
 * Checks the XDR routines of the administration messages against byte strings kept under names in
 * a golden file. A test usually fills a struct from local char arrays, encodes it and compares the
 * bytes, then decodes the same entry into a second, zeroed struct and releases that one. Only
 * decoded structs are released, because the others point at arrays on the stack. Damaged counts,
 * null arguments and an empty stream are tried beside the good records, and the lock record is
 * also tried in two wire versions.
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "base/vuk/vukout.h"
#include "tests/base/lib/golden.h"
#include "tests/base/vuk/xdrbytes.h"

using tqtest::Bytes;
using tqtest::golden;

namespace {
Bytes vec(const char *name) {
    return golden("vukadmin.hex", name);
}
} // namespace

TEST(VukAdminCodecs, LockCarriesTheNameFromVersionNine) {
    struct vukLock lock = {1001, 1, 0x5F000000, "admin"};
    // The entry written at version 9 is decoded at version 34 below, so the two versions have to
    // share one layout for this record.
    EXPECT_EQ(tqtest::encode(xdr_vukLock, &lock, 9), vec("lock_v9"));
    struct vukLock back = {};
    ASSERT_TRUE(tqtest::decode(xdr_vukLock, &back, vec("lock_v9"), 34));
    EXPECT_EQ(back.uid, 1001);
    EXPECT_EQ(back.time, 0x5F000000);
    EXPECT_STREQ(back.tavUserName, "admin");

    /* An older peer's lock gets the cluster name of its uid. */
    char expect[TAV_USERNAME_LEN + 1];
    // The expected name is looked up for uid 0 instead of being written out, since it depends on
    // the system the test runs on.
    ASSERT_EQ(getTAVUserByUid_(0, expect, sizeof expect), 0);
    struct vukLock old = {};
    ASSERT_TRUE(tqtest::decode(xdr_vukLock, &old, vec("lock_v8"), 8));
    EXPECT_STREQ(old.tavUserName, expect);
    EXPECT_EQ(old.time, 16);
    // At version 8 the name stays off the wire: the text "ignored" must leave no trace in the
    // bytes.
    struct vukLock oldOut = {0, 0, 16, "ignored"};
    EXPECT_EQ(tqtest::encode(xdr_vukLock, &oldOut, 8), vec("lock_v8"));
}

TEST(VukAdminCodecs, PasswordsAlwaysTakeTheirWholeBuffer) {
    struct userpass up = {};
    char user[] = "bob";
    up.username = user;
    strcpy(up.oldpass, "hello");
    strcpy(up.newpass, "world!");
    EXPECT_EQ(tqtest::encode(xdr_userPasswd, &up), vec("userpass"));
    struct userpass back = {};
    ASSERT_TRUE(tqtest::decode(xdr_userPasswd, &back, vec("userpass")));
    EXPECT_STREQ(back.username, "bob");
    EXPECT_STREQ(back.newpass, "world!");
    // The release has to reset the pointer as well as free it, which the null check shows.
    tqtest::release(xdr_userPasswd, &back);
    EXPECT_EQ(back.username, nullptr);

    /* A counted opaque above 64 bytes does not fit the buffer. */
    Bytes tooLong = vec("userpass");
    // "bob" takes 4 bytes of length and 4 of padded text, so bytes 8 to 11 hold the count of the
    // first password. Setting the last of them to 0x41 makes that count 65, one more than the
    // limit.
    tooLong[11] = 0x41;
    struct userpass bad = {};
    EXPECT_FALSE(tqtest::decode(xdr_userPasswd, &bad, tooLong));
    // The user name comes before the bad count and may already be allocated when decoding fails,
    // so the half-filled struct is released too.
    tqtest::release(xdr_userPasswd, &bad);
}

TEST(VukAdminCodecs, PairListsAndHostAnnouncements) {
    // The second pair has an empty value, which must come back as an empty string and not as a
    // null pointer.
    char h1[] = "h1", a[] = "A", one[] = "1", b[] = "B", empty[] = "";
    char *names[] = {a, b}, *values[] = {one, empty};
    struct tavAddHost add = {h1, 2, names, values};
    EXPECT_EQ(tqtest::encode(xdr_tavAddHost, &add), vec("addhost"));
    struct tavAddHost back = {};
    ASSERT_TRUE(tqtest::decode(xdr_tavAddHost, &back, vec("addhost")));
    ASSERT_EQ(back.numParams, 2);
    EXPECT_STREQ(back.paramNames[1], "B");
    EXPECT_STREQ(back.paramValues[1], "");
    tqtest::release(xdr_tavAddHost, &back);
    EXPECT_EQ(back.numParams, 0);
    EXPECT_EQ(back.paramNames, nullptr);

    struct tavAddHost huge = {};
    // The refused count must leave no array behind: paramNames is still null when the struct goes
    // to the release.
    EXPECT_FALSE(tqtest::decode(xdr_tavAddHost, &huge, vec("addhost_hugecount")));
    EXPECT_EQ(huge.paramNames, nullptr);
    tqtest::release(xdr_tavAddHost, &huge);

    /* The same pair layout without the host name is a configuration update. */
    struct tavUpdConf conf = {2, names, values};
    Bytes confBytes = tqtest::encode(xdr_tavUpdConf, &conf);
    Bytes hostBytes = vec("addhost");
    // The host name "h1" fills the first 8 bytes, 4 of length and 4 of padded text. What follows
    // them has to equal the whole configuration update.
    EXPECT_EQ(confBytes, Bytes(hostBytes.begin() + 8, hostBytes.end()));

    // The two names cover both padding cases: "a" is padded to a 4-byte word, while "abcd" fills
    // one exactly.
    char abcd[] = "abcd";
    char lowA[] = "a";
    char *hosts[] = {lowA, abcd};
    struct vukHostAnnReq ann = {2, hosts, 7};
    EXPECT_EQ(tqtest::encode(xdr_vukHostAnnReq, &ann), vec("hostann"));
    EXPECT_EQ(xdrsize_vukHostAnnReq(&ann), 28);
    EXPECT_EQ(xdrsize_vukHostAnnReq(nullptr), 0);
    struct vukHostAnnReq annBack = {};
    ASSERT_TRUE(tqtest::decode(xdr_vukHostAnnReq, &annBack, vec("hostann")));
    EXPECT_EQ(annBack.count, 7);
    EXPECT_STREQ(annBack.hostnames[1], "abcd");
    tqtest::release(xdr_vukHostAnnReq, &annBack);
    EXPECT_EQ(annBack.hostnames, nullptr);

    char *admins[] = {a, abcd};
    struct tavUpdAdmins adm = {2, admins};
    // This record has no golden entry, so the round trip shows only that encoding and decoding
    // agree with each other.
    Bytes admBytes = tqtest::encode(xdr_tavUpdAdmins, &adm);
    struct tavUpdAdmins admBack = {};
    ASSERT_TRUE(tqtest::decode(xdr_tavUpdAdmins, &admBack, admBytes));
    EXPECT_STREQ(admBack.admins[0], "A");
    tqtest::release(xdr_tavUpdAdmins, &admBack);
}

TEST(VukAdminCodecs, SmallRecords) {
    char gpu[] = "GPU", on[] = "on", host[] = "notsent";
    struct kepXvukEnv env = {host, gpu, on};
    EXPECT_EQ(tqtest::encode(xdr_kepXvukEnv, &env), vec("xvukenv"));
    struct kepXvukEnv envBack = {};
    ASSERT_TRUE(tqtest::decode(xdr_kepXvukEnv, &envBack, vec("xvukenv")));
    EXPECT_STREQ(envBack.envValue, "on");
    tqtest::release(xdr_kepXvukEnv, &envBack);

    struct kepActivatePriority act = {host, 42};
    EXPECT_EQ(tqtest::encode(xdr_kepActivate, &act), vec("activate"));

    struct tavRemoveHost rm = {host};
    struct tavRemoveHost rmBack = {};
    ASSERT_TRUE(tqtest::decode(xdr_tavRemoveHost, &rmBack, tqtest::encode(xdr_tavRemoveHost, &rm)));
    EXPECT_STREQ(rmBack.hostName, "notsent");
    tqtest::release(xdr_tavRemoveHost, &rmBack);
}

TEST(VukAdminCodecs, LiveReconfigurationAndLiveHostReply) {
    char normal[] = "normal", prio[] = "PRIORITY", forty[] = "40";
    char *names[] = {prio}, *values[] = {forty};
    struct tavLiveConf conf = {LiC_ACTION_UPDATE, LiC_OBJECT_QUEUE, normal, 1, names, values};
    EXPECT_EQ(tqtest::encode(xdr_tavLiveConf, &conf), vec("liveconf"));
    struct tavLiveConf back = {};
    ASSERT_TRUE(tqtest::decode(xdr_tavLiveConf, &back, vec("liveconf")));
    EXPECT_EQ(back.actions, LiC_ACTION_UPDATE);
    EXPECT_EQ(back.object_type, LiC_OBJECT_QUEUE);
    EXPECT_STREQ(back.paramValues[0], "40");
    // Here the struct is emptied by its own free function instead of tqtest::release, and its
    // pointers must be null afterwards as well.
    freeupTavLiveConf(&back);
    EXPECT_EQ(back.identity, nullptr);
    EXPECT_EQ(back.paramNames, nullptr);
    // A null argument has to be accepted. The call returns nothing to check, so a crash is the
    // only way this line can fail.
    freeupTavLiveConf(nullptr);

    /* A count without arrays is refused by the free function, not crashed on. */
    struct tavLiveConf broken = {};
    broken.numParams = 3;
    freeupTavLiveConf(&broken);

    // A reply of type 3 brings an error text and no host information; the reply of type 0 further
    // down brings host information and no text.
    struct liveHostReply err = {};
    ASSERT_TRUE(tqtest::decode(xdr_liveHostReplay, &err, vec("livehost_err")));
    EXPECT_EQ(err.type, 3);
    EXPECT_EQ(err.hostInfo, nullptr);
    EXPECT_STREQ(err.errMsg, "no such h");
    tqtest::release(xdr_liveHostReplay, &err);

    // An all-zero hostInfoReply describes zero hosts. Decoding must still give a hostInfo struct
    // with nHost 0, so that an empty answer differs from an error, where the pointer is null.
    struct hostInfoReply hi = {};
    struct liveHostReply ok = {0, &hi, nullptr};
    Bytes okBytes = tqtest::encode(xdr_liveHostReplay, &ok);
    struct liveHostReply okBack = {};
    ASSERT_TRUE(tqtest::decode(xdr_liveHostReplay, &okBack, okBytes));
    ASSERT_NE(okBack.hostInfo, nullptr);
    EXPECT_EQ(okBack.hostInfo->nHost, 0);
    tqtest::release(xdr_liveHostReplay, &okBack);

    XDR x;
    // The stream holds no bytes and the header passed below is null, so the decoder has nothing to
    // read and must return FALSE.
    tq_xdrMemCreate(&x, nullptr, 0, XDR_DECODE);
    EXPECT_FALSE(xdr_liveHostReplay(&x, &okBack, nullptr));
}
