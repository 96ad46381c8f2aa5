/* The container image inventory: its query against a stand-in VUK, its
 * free functions and its settings. */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.table.h"
#include "tests/base/vuk/vukhosts.h"

namespace {

/* A heap inventory: two hosts, one image in two versions. */
clsDockerImgs *twoHostInventory() {
    // The records are zeroed and all their parts are separate heap blocks, because the tests hand
    // them to the library's free functions. A field that is not set here stays null or 0.
    clsDockerImgs *c = (clsDockerImgs *)calloc(1, sizeof *c);
    c->hostNum = 2;
    c->hosts = (char **)calloc(2, sizeof(char *));
    c->hosts[0] = strdup("hosta");
    c->hosts[1] = strdup("hostb");
    c->imageNum = 1;
    c->images = (DockerImgInfo *)calloc(1, sizeof(DockerImgInfo));
    c->images[0].imageName = strdup("ubuntu");
    c->images[0].versionNum = 2;
    c->images[0].versions = (DockerImgVer *)calloc(2, sizeof(DockerImgVer));
    const char *tags[] = {"20.04", "22.04"};
    for (int i = 0; i < 2; i++) {
        DockerImgVer &v = c->images[0].versions[i];
        v.version = strdup(tags[i]);
        v.bitMapLen = 1;
        v.hostBitMap = (int *)calloc(1, sizeof(int));
        // Each version gets a different map: 1 << 0 = 1 for "20.04" and 1 << 1 = 2 for "22.04". A
        // decoded 2 therefore shows that the second version kept its own map.
        v.hostBitMap[0] = 1 << i;
    }
    return c;
}

} // namespace

using Images = tqtest::VukHosts;

// The answer follows the low bit of reserved0 alone: 3 gives 1, 2 gives 0 and 1 gives 1 again.
TEST_F(Images, TheMasterReplySaysWhetherImagesAreReported) {
    for (int bits : {3, 2, 1}) {
        tqtest::VukReply mi = tqtest::okReply(tqtest::masterInfoBody("vukmaster", "127.0.0.1", vuk.port()));
        mi.reserved0 = bits;
        vuk.on(VUK_GET_MASTINFO, mi);
        // The library starts once, after the first reply is in place. Later rounds only swap the
        // reply, so the expected change from round to round depends on tq_getmastername reading
        // the new one.
        if (bits == 3) startWith();
        ASSERT_NE(tq_getmastername(), nullptr) << tqerrno;
        EXPECT_EQ(tq_vukReportDockerImg(), bits & 1) << bits;
    }
    // The last round left the answer at 1. 0xFE has every bit but the lowest set, so 0 shows that
    // the other bits do not count.
    tq_setDockerImgXDRFlag(0xFE);
    EXPECT_EQ(tq_vukReportDockerImg(), 0);
}

TEST_F(Images, InventoryComesOverTcp) {
    clsDockerImgs *src = twoHostInventory();
    std::vector<char> buf(1 << 16);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    TAVHeader h = tqtest::hdrV(34);
    ASSERT_TRUE(xdr_clsDockerImgs(&x, src, &h));
    // XDR data contains zero bytes, so the body is built from the position reached in the buffer
    // and not as a C string. It is copied out before the stream is destroyed.
    std::string body(buf.data(), xdr_getpos(&x));
    xdr_destroy(&x);
    freeClsDockerImgs(&src);
    EXPECT_EQ(src, nullptr);

    // The first request gets the inventory and the second a refusal, so the order of the two
    // tq_getDockerImgs calls below matters.
    vuk.onSequence(VUK_IMAGE_REQ, {tqtest::okReply(body), tqtest::codeReply(VUKE_DENIED)});
    startWith();
    clsDockerImgs *got = tq_getDockerImgs(nullptr);
    ASSERT_NE(got, nullptr) << tqerrno;
    ASSERT_EQ(got->hostNum, 2);
    EXPECT_STREQ(got->hosts[1], "hostb");
    ASSERT_EQ(got->imageNum, 1);
    ASSERT_EQ(got->images[0].versionNum, 2);
    EXPECT_STREQ(got->images[0].versions[1].version, "22.04");
    EXPECT_EQ(got->images[0].versions[1].hostBitMap[0], 2);
    freeClsDockerImgs(&got);
    EXPECT_EQ(got, nullptr);

    EXPECT_EQ(tq_getDockerImgs(nullptr), nullptr);
    EXPECT_EQ(tqerrno, TQE_VUK_DENIED);
    vuk.stop();
    // One answered and one refused call make 2: the refusal was not retried, and the second call
    // was not met from a kept copy.
    EXPECT_EQ(vuk.count(VUK_IMAGE_REQ, true), 2);
}

// The Fields functions release what a record holds and leave the record itself to the caller,
// hence the plain free of c. The others take the address of the pointer, free the record too and
// set the pointer to null.
TEST(ImageRecords, FieldFreesEmptyTheRecordsAndIgnoreNull) {
    clsDockerImgs *c = twoHostInventory();
    freeClsDockerImgsFields(c);
    EXPECT_EQ(c->hosts, nullptr);
    EXPECT_EQ(c->images, nullptr);
    EXPECT_EQ(c->imageNum, 0);
    free(c);

    // Only the name is set here, so the free must also cope with no versions at all.
    DockerImgInfo *info = (DockerImgInfo *)calloc(1, sizeof *info);
    info->imageName = strdup("alpine");
    freeDockerImgInfo(&info);
    EXPECT_EQ(info, nullptr);
    DockerImgVer *ver = (DockerImgVer *)calloc(1, sizeof *ver);
    ver->version = strdup("1");
    ver->bitMapLen = 1;
    ver->hostBitMap = (int *)calloc(1, sizeof(int));
    freeDockerImgVer(&ver);
    EXPECT_EQ(ver, nullptr);
    hostDockerImgs *hd = (hostDockerImgs *)calloc(1, sizeof *hd);
    freeHostDockerImgs(&hd);
    EXPECT_EQ(hd, nullptr);

    freeDockerImgVerFields(nullptr);
    freeDockerImgInfoFields(nullptr);
    freeHostDockerImgsFields(nullptr);
    freeClsDockerImgsFields(nullptr);
    freeClsDockerImgs(nullptr);
    // Both kinds of null must be accepted: no address at all, as above, and the address of a
    // pointer that is already null.
    clsDockerImgs *none = nullptr;
    freeClsDockerImgs(&none);
}

TEST(ImageRecords, SettingsAndTheDockerResource) {
    tq_setDockerImgUpdInterval(90);
    EXPECT_EQ(tq_getDockerImgUpdInterval(), 90);
    hTab t;
    h_initTab_(&t, 8);
    // The answer depends on an entry with the key "docker": an empty table gives 0, the added key
    // gives 1, and a null table counts as having none.
    EXPECT_EQ(isDockerEnv(&t), 0);
    int isNew = 0;
    h_addEnt_(&t, "docker", &isNew);
    EXPECT_EQ(isDockerEnv(&t), 1);
    EXPECT_EQ(isDockerEnv(nullptr), 0);
    h_freeTab_(&t, HTAB_KEEP_DATA);
}
