#include "batch/tvq.require/tvq.gpureq.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "base/lib/lib.unit.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

struct Parsed {
    int rc;
    struct GpuReq req;
};

Parsed parse(const char *text) {
    Parsed p;
    initGpuReq(&p.req);
    p.rc = getGpuReqFromString(text, &p.req);
    return p;
}

/* The writer's text, "<null>" for none. */
std::string written(const struct GpuReq &req) {
    char *t = getGpuReqAsString(&req);
    std::string out = t ? t : "<null>";
    free(t);
    return out;
}

bool sameReq(const struct GpuReq &a, const struct GpuReq &b) {
    return a.num == b.num && a.mode == b.mode && a.mps == b.mps && a.jExclusive == b.jExclusive &&
           strcmp(a.gmodel, b.gmodel) == 0 && strcmp(a.gmem, b.gmem) == 0 && strcmp(a.gtile, b.gtile) == 0 &&
           a.aff == b.aff && a.block == b.block && a.gpack == b.gpack && a.numUnit == b.numUnit &&
           a.glink == b.glink && a.gvendor == b.gvendor;
}

} // namespace

TEST(GpuReq, InitGivesEveryUnsetValue) {
    struct GpuReq g;
    memset(&g, 0x5a, sizeof g);
    initGpuReq(&g);
    EXPECT_EQ(g.num, -1);
    EXPECT_EQ(g.mode, 4);
    EXPECT_EQ(g.mps, -1);
    EXPECT_EQ(g.jExclusive, -1);
    EXPECT_EQ(g.aff, -1);
    EXPECT_EQ(g.block, -1);
    EXPECT_EQ(g.gpack, -1);
    EXPECT_EQ(g.glink, -1);
    EXPECT_EQ(g.gvendor, -1);
    EXPECT_EQ(g.numUnit, 0);
    EXPECT_EQ(g.reservedInt, 0);
    EXPECT_STREQ(g.gmodel, "");
    EXPECT_STREQ(g.gtile, "");
    EXPECT_EQ(written(g), "<null>");
}

/* Accepted texts and how they are written back. */
TEST(GpuReq, AcceptedTextsAndTheirWrittenForm) {
    struct Case {
        const char *text;
        const char *out;
    } cases[] = {
        {"num=2", "num=2"},
        {"num=4/task", "num=4/task"},
        {"NUM=3/host:Mode=Exclusive_Process", "num=3/host:mode=exclusive_process"},
        {"num=1:mps=yes,shared,nocvd", "num=1:mps=yes,shared,nocvd"},
        {"num=1:mps=default", "num=1:mps=yes"},
        {"num=1:mps=per_socket, nocvd", "num=1:mps=per_socket,nocvd"},
        {"num=1:mps= per_gpu ,shared", "num=1:mps=per_gpu,shared"},
        {"num=1:mps=no,nocvd", "num=1:mps=no"},
        {"num=1:mode=shared:j_exclusive=no", "num=1:mode=shared:j_exclusive=no"},
        {"num=4:gtile=2", "num=4:gtile=2"},
        {"num=5:gtile='!'", "num=5:gtile='!'"},
        {"num=1:nvlink=yes", "num=1:glink=yes"},
        {"num=1:glink=YES", "num=1:glink=yes"},
        {"num=1:gvendor=AMD", "num=1:gvendor=amd"},
        {"num=1:aff=no:block=yes:gpack=no", "num=1:aff=no:block=yes:gpack=no"},
        {"num=1:aff=yes", "num=1"},
        {"num=1:gmodel=TeslaK80", "num=1:gmodel=TeslaK80"},
        {"num=1:gmodel=K80-12.5", "num=1:gmodel=K80-12.50"},
        {"num=1:gmem=2048", "num=1:gmem=2048.00"},
        {"\"num=2:mode=shared\"", "num=2:mode=shared"},
        {"num=2::mode=shared:", "num=2:mode=shared"},
        {" num = 2 ", "num=2"},
        {"mode=shared", "mode=shared"},
        {"", "<null>"},
    };
    for (const auto &c : cases) {
        Parsed p = parse(c.text);
        ASSERT_EQ(p.rc, 0) << c.text;
        EXPECT_EQ(written(p.req), c.out) << c.text;
        /* The written form reads back into the same record. */
        if (strcmp(c.out, "<null>") == 0) continue;
        Parsed again = parse(c.out);
        ASSERT_EQ(again.rc, 0) << c.out;
        EXPECT_EQ(written(again.req), c.out);
    }
}

TEST(GpuReq, FieldsOfAParsedText) {
    Parsed p = parse("num=2");
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.req.num, 2);
    EXPECT_EQ(p.req.mode, 4);
    EXPECT_EQ(p.req.mps, -1);
    EXPECT_EQ(p.req.jExclusive, -1);
    EXPECT_EQ(p.req.block, -1);
    EXPECT_EQ(p.req.gpack, -1);
    EXPECT_EQ(p.req.aff, -1);
    EXPECT_EQ(p.req.glink, -1);
    EXPECT_EQ(p.req.gvendor, -1);
    EXPECT_EQ(p.req.numUnit, 0);

    p = parse("num=8/host:mode=exclusive_process:mps=per_gpu,shared,nocvd:j_exclusive=yes:gtile=4:aff=no:"
              "block=no:gpack=yes:glink=yes:gvendor=nvidia");
    ASSERT_EQ(p.rc, 0);
    EXPECT_EQ(p.req.num, 8);
    EXPECT_EQ(p.req.numUnit, GPU_NUM_UNIT_HOST);
    EXPECT_EQ(p.req.mode, 3);
    EXPECT_EQ(p.req.mps, GPU_MPS_PER_GPU | GPU_MPS_SHARED | GPU_MPS_NOCVD);
    EXPECT_EQ(p.req.jExclusive, 1);
    EXPECT_STREQ(p.req.gtile, "4");
    EXPECT_EQ(p.req.aff, 0);
    EXPECT_EQ(p.req.block, 0);
    EXPECT_EQ(p.req.gpack, 1);
    EXPECT_EQ(p.req.glink, 1);
    EXPECT_EQ(p.req.gvendor, 2);
    EXPECT_EQ(written(p.req), "num=8/host:mode=exclusive_process:mps=per_gpu,shared,nocvd:j_exclusive=yes:"
                              "glink=yes:gtile=4:aff=no:block=no:gpack=yes:gvendor=nvidia");
    Parsed again = parse(written(p.req).c_str());
    ASSERT_EQ(again.rc, 0);
    EXPECT_TRUE(sameReq(p.req, again.req));

    p = parse("num=1:mps=yes,shared,nocvd");
    EXPECT_EQ(p.req.mps, GPU_MPS_YES | GPU_MPS_SHARED | GPU_MPS_NOCVD);
    p = parse("num=1:mps=no,nocvd");
    EXPECT_EQ(p.req.mps, 0);
}

/* Every refusal, with the number it gives. */
TEST(GpuReq, RefusedTextsGiveTheirErrorNumber) {
    std::string longModel(60, 'm'), longTile(60, '1');
    std::string model59 = "num=1:gmodel=" + std::string(59, 'm');
    struct Case {
        std::string text;
        int rc;
    } cases[] = {
        {"num", TVQE_GPUREQ_SYNTAX},
        {"num=", TVQE_GPUREQ_SYNTAX},
        {"=2", TVQE_GPUREQ_SYNTAX},
        {"num=1:colour=red", TVQE_GPUREQ_SYNTAX},
        {"num=4/Task", TVQE_GPUREQ_SYNTAX},
        {"num=4/tasks", TVQE_GPUREQ_SYNTAX},
        {"num=x/host", TVQE_GPUREQ_NUM},
        {"num=0", TVQE_GPUREQ_NUM},
        {"num=abc", TVQE_GPUREQ_NUM},
        {"num=-1", TVQE_GPUREQ_NUM},
        {"num=2147483647", TVQE_GPUREQ_NUM},
        {"num=1:mode=exclusive", TVQE_GPUREQ_MODE},
        {"num=1:mps=no,shared", TVQE_GPUREQ_MPS},
        {"num=1:mps=,shared", TVQE_GPUREQ_MPS},
        {"num=1:mps=yes,", TVQE_GPUREQ_MPS},
        {"num=1:mps=yes,shared,", TVQE_GPUREQ_MPS},
        {"num=1:mps=yes,shared, nocvd", TVQE_GPUREQ_MPS},
        {"num=1:mps=yes,other", TVQE_GPUREQ_MPS},
        {"num=1:mps=maybe", TVQE_GPUREQ_MPS},
        {"num=1:j_exclusive=1", TVQE_GPUREQ_JEXCLUSIVE},
        {"gmodel=TeslaK80", TVQE_GPUREQ_SYNTAX},
        {"gmem=1G", TVQE_GPUREQ_SYNTAX},
        {"gtile=1", TVQE_GPUREQ_SYNTAX},
        {"nvlink=yes", TVQE_GPUREQ_SYNTAX},
        {"glink=yes", TVQE_GPUREQ_SYNTAX},
        {"num=1:gmodel=-K80", TVQE_GPUREQ_MODEL},
        {"num=1:gmodel=K80-", TVQE_GPUREQ_MODEL},
        {"num=1:gmodel=K80-0", TVQE_GPUREQ_MODEL},
        {"num=1:gmodel=K80-12X", TVQE_GPUREQ_MODEL},
        {"num=1:gmodel=" + longModel, TVQE_GPUREQ_MODEL},
        {"num=1:gmem=0", TVQE_GPUREQ_MEM},
        {"num=1:gmem=lots", TVQE_GPUREQ_MEM},
        {"num=1:gmem=" + longModel, TVQE_GPUREQ_MEM},
        {"num=1:gtile=0", TVQE_GPUREQ_TILE},
        {"num=1:gtile=!", TVQE_GPUREQ_TILE},
        {"num=1:gtile=" + longTile, TVQE_GPUREQ_TILE},
        {"num=5:gtile=2", TVQE_GPUREQ_TILE},
        {"num=1:nvlink=no", TVQE_GPUREQ_NVLINK},
        {"num=1:glink=no", TVQE_GPUREQ_GLINK},
        {"num=1:nvlink=yes:glink=yes", TVQE_GPUREQ_GLINK_NVLINK},
        {"num=1:aff=maybe", TVQE_GPUREQ_AFF},
        {"num=1:block=1", TVQE_GPUREQ_BLOCK},
        {"num=1:gpack=on", TVQE_GPUREQ_GPACK},
        {"num=1:gvendor=intel", TVQE_GPUREQ_VENDOR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(c.text.c_str()).rc, c.rc) << c.text;
    EXPECT_EQ(parse(model59.c_str()).rc, 0);

    struct GpuReq g;
    initGpuReq(&g);
    EXPECT_EQ(getGpuReqFromString(nullptr, &g), TVQE_BAD_ARG);
    EXPECT_EQ(getGpuReqFromString("num=1", nullptr), TVQE_BAD_ARG);
}

TEST(GpuReq, AFailedParseKeepsWhatTheEarlierTermsSet) {
    Parsed p = parse("num=2:mode=shared:mps=maybe:j_exclusive=yes");
    EXPECT_EQ(p.rc, TVQE_GPUREQ_MPS);
    EXPECT_EQ(p.req.num, 2);
    EXPECT_EQ(p.req.mode, 0);
    EXPECT_EQ(p.req.jExclusive, -1);
}

/* A term is read up to its 767th character: what lies beyond is dropped. */
TEST(GpuReq, LongTermsAreCut) {
    std::string pad(800, ' ');
    EXPECT_EQ(parse(("num=1:mode=shared" + pad + "x").c_str()).rc, 0);
    EXPECT_EQ(parse(("num=1:mode=shared" + std::string(700, ' ') + "x").c_str()).rc, TVQE_GPUREQ_MODE);
}

/* Sizes with a unit are stored in the cluster's memory unit. */
TEST(GpuReq, MemorySizesTakeTheClusterUnit) {
    Parsed p = parse("num=1:gmodel=K80-12G:gmem=1G");
    ASSERT_EQ(p.rc, 0);
    EXPECT_STREQ(p.req.gmodel, "K80-12288.000000");
    EXPECT_STREQ(p.req.gmem, "1024.000000");
    EXPECT_EQ(written(p.req), "num=1:gmodel=K80-12288.00:gmem=1024.00");

    unifiedUnit = UNIT_GB;
    p = parse("num=1:gmodel=K80-512M:gmem=2048MB");
    ASSERT_EQ(p.rc, 0);
    EXPECT_STREQ(p.req.gmodel, "K80-0.500000");
    EXPECT_STREQ(p.req.gmem, "2.000000");
}

/* A short size can grow past the field when it is converted: it is
 * refused instead of running over the record. */
TEST(GpuReq, ConvertedSizesMustStillFitTheirField) {
    struct Case {
        const char *text;
        int rc;
    } cases[] = {
        {"num=1:gmodel=K80-3e38Z", TVQE_GPUREQ_MODEL},
        {"num=1:gmem=3e38Z", TVQE_GPUREQ_MEM},
        {"num=1:gmem=1e30Z", 0},
    };
    for (const auto &c : cases) {
        Parsed p = parse(c.text);
        EXPECT_EQ(p.rc, c.rc) << c.text;
        EXPECT_LT(strlen(p.req.gmodel), sizeof p.req.gmodel);
        EXPECT_LT(strlen(p.req.gmem), sizeof p.req.gmem);
    }
}

/* A record filled by a caller, texts to the brim and odd values. */
TEST(GpuReq, WriterOfACallersRecord) {
    struct GpuReq g;
    initGpuReq(&g);
    g.num = 1;
    g.mode = 0;
    g.mps = 0;
    g.jExclusive = 0;
    EXPECT_EQ(written(g), "num=1:mode=shared:mps=no:j_exclusive=no");

    initGpuReq(&g);
    g.num = 2;
    g.jExclusive = 7; /* any non-zero value is yes */
    g.gvendor = 9;    /* unknown vendors are not written */
    memset(g.gtile, '3', sizeof g.gtile);
    std::string text = written(g);
    EXPECT_EQ(text, "num=2:j_exclusive=yes:gtile=" + std::string(GPUREQ_TEXTLEN, '3'));

    initGpuReq(&g);
    g.num = 1;
    snprintf(g.gmem, sizeof g.gmem, "%s", "1e300");
    text = written(g);
    EXPECT_EQ(text.compare(0, 11, "num=1:gmem="), 0);
    EXPECT_EQ(text.size(), 11u + 301 + 3) << "the whole number, not a cut one";

    EXPECT_EQ(getGpuReqAsString(nullptr), nullptr);
}

TEST(GpuReq, VendorTable) {
    EXPECT_EQ(getGpuVendorByStr("NVIDIA"), 2);
    EXPECT_EQ(getGpuVendorByStr("amd"), 1);
    EXPECT_EQ(getGpuVendorByStr("intel"), -1);
    EXPECT_EQ(getGpuVendorByStr(nullptr), -1);
    EXPECT_STREQ(getGpuVendorStr(2), "nvidia");
    EXPECT_STREQ(getGpuVendorStr(1), "amd");
    EXPECT_EQ(getGpuVendorStr(0), nullptr);
}

TEST(GpuReq, VendorReconciliation) {
    struct Case {
        int mps, mode, vendor;
        const char *name;
        int rc;
        int vendorAfter;
    } cases[] = {
        {-1, 0, -1, "amd", 0, 1},
        {-1, 4, -1, "NVIDIA", 0, 2},
        {-1, 0, 2, "amd", TVQE_GPUREQ_VENDOR_CONFLICT, 2},
        {-1, 0, 1, "amd", 0, 1},
        {-1, 0, 1, nullptr, 0, 1},
        {1, 0, -1, "amd", TVQE_GPUREQ_VENDOR_CONFLICT, 2},
        {1, 0, -1, nullptr, 0, 2},
        {0, 3, -1, "nvidia", 0, 2},
        {0, 1, -1, nullptr, 0, 2},
        {-1, 3, 1, nullptr, TVQE_GPUREQ_VENDOR_CONFLICT, 1},
    };
    for (const auto &c : cases) {
        struct GpuReq g;
        initGpuReq(&g);
        g.mps = c.mps;
        g.mode = c.mode;
        g.gvendor = c.vendor;
        EXPECT_EQ(checkGpuVendor(&g, c.name), c.rc) << c.mps << " " << c.mode << " " << c.vendor;
        EXPECT_EQ(g.gvendor, c.vendorAfter) << c.mps << " " << c.mode << " " << c.vendor;
    }
    EXPECT_EQ(checkGpuVendor(nullptr, "amd"), 0);
}
