/*
 * Checks how message headers are encoded, decoded and checksummed in three forms: 16 bytes in
 * normal mode, 24 in strict and 72 in enhanced. Configuration rows set through setKey choose the
 * form, and the codecs' output is compared with golden bytes. The body checksum tests build a
 * message with Msg, run calculateCheckSum on it and hand copies to validateCheckSum. The code
 * under test remembers its mode for the process and the keys are not restored after a test, so
 * each test counts on starting with no mode remembered, as in a process of its own.
 */
#include "base/lib/lib.kephdr.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "base/lib/md5.h"
#include "golden.h"

using tqtest::DecBuf;
using tqtest::EncBuf;
using tqtest::golden;

namespace {

// The row owns its string: the old value is freed and the new one duplicated, so a value placed
// there by other means must come from malloc too. A null v unsets the key, which differs from
// setting it to "".
void setKey(int row, const char *v) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = v ? strdup(v) : nullptr;
}

// The 0x5A fill exposes a field that initKEPHeader_ leaves unset. That function does not touch
// opCode, so the fields the golden vectors depend on are given fixed values afterwards.
TAVHeader mastInfo() {
    TAVHeader h;
    memset(&h, 0x5A, sizeof h);
    initKEPHeader_(&h);
    h.opCode = 5;
    h.refCode = 0x15;
    h.reserved2 = 0;
    h.checkSum = 0;
    memset(h.bodyCheckSum, 0, sizeof h.bodyCheckSum);
    return h;
}

struct ModeCase {
    const char *strict;
    const char *secure;
    int len;
};

// GoogleTest finds this by overload to print a parameter. The null checks are needed because a
// null char pointer must not be streamed.
void PrintTo(const ModeCase &c, std::ostream *os) {
    *os << "strict=" << (c.strict ? c.strict : "unset") << " secure=" << (c.secure ? c.secure : "unset");
}

class HeaderMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(HeaderMode, KeysSelectTheHeaderSize) {
    setKey(TAV_STRICT_CHECKING, GetParam().strict);
    setKey(TAV_SECURE_COMM, GetParam().secure);
    EXPECT_EQ(getTavHeaderLen(), GetParam().len);
    // The secure flag goes with the 24-byte form alone; it is false in enhanced mode as well as in
    // normal mode. TAV_SECURE_COMM counts only while TAV_STRICT_CHECKING is unset: "n" or "" with
    // "y" still gives 16.
    EXPECT_EQ(base_isTavSecureDaemon(), GetParam().len == 24);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeaderMode,
                         ::testing::Values(ModeCase{nullptr, nullptr, 16}, ModeCase{nullptr, "Y", 24},
                                           ModeCase{"y", nullptr, 24}, ModeCase{"n", "y", 16},
                                           ModeCase{"ENHANCED", nullptr, 72}, ModeCase{"enhanced", "y", 72},
                                           ModeCase{"", "y", 16}));

struct VectorCase {
    const char *strict;
    const char *vector;
    bool nogpu;
};

void PrintTo(const VectorCase &c, std::ostream *os) {
    *os << c.vector;
}

class HeaderVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(HeaderVector, EncodesAndDecodesTheGoldenBytes) {
    setKey(TAV_STRICT_CHECKING, GetParam().strict);
    auto want = golden("header.hex", GetParam().vector);
    // Both codecs must produce and accept the same bytes in each of these modes.
    for (auto codec : {xdr_TAVHeader, xdr_KEPHeader}) {
        TAVHeader h = mastInfo();
        if (GetParam().nogpu) h.reserved0 = 1;
        h.version = 7; /* always sent as 34 */
        EncBuf e;
        ASSERT_TRUE(codec(&e.x, &h));
        EXPECT_EQ(e.bytes(), want);

        DecBuf d(want);
        TAVHeader r;
        memset(&r, 0, sizeof r);
        ASSERT_TRUE(codec(&d.x, &r));
        EXPECT_EQ(d.pos(), want.size());
        EXPECT_EQ(r.opCode, 5);
        EXPECT_EQ(r.refCode, 0x15);
        EXPECT_EQ(r.version, 34);
        EXPECT_EQ(r.reserved0, GetParam().nogpu ? 1 : 0);
        EXPECT_EQ(r.length, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, HeaderVector,
                         ::testing::Values(VectorCase{nullptr, "normal", false},
                                           VectorCase{nullptr, "normal_nogpu", true},
                                           VectorCase{"y", "strict", false},
                                           VectorCase{"enhanced", "enhanced", false}));

TEST(Header, StrictSignedFieldsAndChecksum) {
    setKey(TAV_STRICT_CHECKING, "y");
    auto want = golden("header.hex", "strict_negative_op");
    TAVHeader h;
    memset(&h, 0, sizeof h);
    initTAVHeader_(&h);
    // opCode -1 and reserved0 -2 must come back negative while refCode 65535 must stay positive,
    // so signs are handled field by field.
    h.opCode = -1;
    h.refCode = 65535;
    h.pktNum = 7;
    h.reserved0 = -2;
    h.length = 0x1234;
    h.reserved2 = 0x0BADF00D;
    EncBuf e;
    ASSERT_TRUE(xdr_TAVHeader(&e.x, &h));
    EXPECT_EQ(e.bytes(), want);
    EXPECT_EQ(base_crtCheckSum(&h), 0xF657FFFEu);

    DecBuf d(want);
    TAVHeader r;
    ASSERT_TRUE(xdr_TAVHeader(&d.x, &r));
    EXPECT_EQ(r.opCode, -1);
    EXPECT_EQ(r.refCode, 65535);
    EXPECT_EQ(r.pktNum, 7);
    EXPECT_EQ(r.reserved0, -2);
    EXPECT_EQ(r.length, 0x1234u);
    EXPECT_EQ(r.reserved2, 0x0BADF00Du);
    EXPECT_EQ(validateTavHeaderCheckSum(&r), 1);
}

TEST(Header, StrictDecodeRefusesAnyChangedBit) {
    setKey(TAV_STRICT_CHECKING, "y");
    auto good = golden("header.hex", "strict");
    /* low bit of length, a bit of opCode, of the flags and of the checksum */
    for (size_t byte : {11u, 1u, 14u, 23u}) {
        auto bad = good;
        bad[byte] ^= 1;
        for (auto codec : {xdr_TAVHeader, xdr_KEPHeader, xdr_TAVHeader_oldWay, xdr_KEPHeader_oldWay}) {
            DecBuf d(bad);
            TAVHeader r;
            EXPECT_FALSE(codec(&d.x, &r)) << "byte " << byte;
        }
    }
}

TEST(Header, NormalReceiverChecksAnEnhancedHeaderWhole) {
    auto good = golden("header.hex", "enhanced");
    DecBuf d(good);
    TAVHeader r;
    // No key is set, so this receiver's own headers have 16 bytes, yet it consumes all 72: the
    // form is taken from the header received, not from the receiver's mode.
    ASSERT_TRUE(xdr_KEPHeader(&d.x, &r));
    EXPECT_EQ(d.pos(), 72u);
    auto bad = good;
    bad[11] ^= 1;
    DecBuf d2(bad);
    EXPECT_FALSE(xdr_TAVHeader(&d2.x, &r));
}

TEST(Header, EnhancedBatchCodecRefusesOldSenders) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    /* a strict header from an old codec: no bit 30, no bit 31 */
    auto v = golden("header.hex", "normal");
    // Byte 12 is the top byte of the flag word, so clearing it removes bits 30 and 31 together.
    // The batch codec then refuses the header, while xdr_KEPHeader accepts the same bytes.
    v[12] = 0;
    DecBuf d(v);
    TAVHeader r;
    EXPECT_FALSE(xdr_TAVHeader(&d.x, &r));
    DecBuf d2(v);
    EXPECT_TRUE(xdr_KEPHeader(&d2.x, &r));
}

TEST(Header, OldCodecsLeaveTheFlagsAlone) {
    setKey(TAV_STRICT_CHECKING, "y");
    TAVHeader h = mastInfo();
    EncBuf e;
    ASSERT_TRUE(xdr_TAVHeader_oldWay(&e.x, &h));
    auto b = e.bytes();
    ASSERT_EQ(b.size(), 24u);
    // xdr_TAVHeader would set bit 30 and send 0x40 here.
    EXPECT_EQ(b[12], 0);
    DecBuf d(b);
    TAVHeader r;
    EXPECT_TRUE(xdr_KEPHeader_oldWay(&d.x, &r));
}

TEST(Header, NormalModeNeverClaimsTheEnhancedForm) {
    TAVHeader h = mastInfo();
    h.reserved1 = (int32_t)0xA0000004; /* stale bits 31 and 29 from elsewhere */
    EncBuf e;
    ASSERT_TRUE(xdr_TAVHeader(&e.x, &h));
    auto b = e.bytes();
    ASSERT_EQ(b.size(), 16u);
    // The top byte 0xA0 goes out as 0x40: bits 31 and 29 are dropped and bit 30 is set. The low
    // bits of the word, here 4, pass through.
    EXPECT_EQ(b[12], 0x40);
    EXPECT_EQ(b[15], 0x04);
}

TEST(Header, SizeNeverShrinks) {
    // Asking first in normal mode does not fix the answer at 16. The size may still grow to 72,
    // but it then stays there even after the key is unset.
    EXPECT_EQ(getTavHeaderLen(), 16);
    setKey(TAV_STRICT_CHECKING, "enhanced");
    EXPECT_EQ(getTavHeaderLen(), 72);
    setKey(TAV_STRICT_CHECKING, nullptr);
    EXPECT_EQ(getTavHeaderLen(), 72);
}

TEST(Header, InitialisersPerMode) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    TAVHeader h;
    memset(&h, 0x77, sizeof h);
    initTAVHeader_(&h);
    EXPECT_EQ(h.opCode, 0);
    EXPECT_EQ(h.version, 34);
    EXPECT_EQ(h.reserved1, 0);
    // In enhanced mode initTAVHeader_ clears the header and puts the process id in reserved2,
    // whereas initKEPHeader_ zeroes reserved2 and keeps the opCode already there.
    EXPECT_EQ(h.reserved2, (uint32_t)getpid());
    EXPECT_EQ(h.bodyCheckSum[47], 0);
    h.opCode = 9;
    initKEPHeader_(&h);
    EXPECT_EQ(h.opCode, 9);
    EXPECT_EQ(h.reserved2, 0u);
}

TEST(Header, PackAndExtension) {
    TAVHeader h = mastInfo();
    // 72 bytes hold the largest form; in normal mode only the first 16 are compared.
    char buf[72];
    ASSERT_TRUE(xdr_packKEPHeader(buf, &h));
    auto want = golden("header.hex", "normal");
    EXPECT_EQ(memcmp(buf, want.data(), want.size()), 0);

    struct headerExt ext = {1, 2, 3};
    EncBuf e;
    ASSERT_TRUE(xdr_headerExt(&e.x, &ext, &h));
    EXPECT_EQ(e.bytes(), golden("header.hex", "header_ext"));
    EXPECT_EQ(xdrsize_headerExt(&ext), 72);
    EXPECT_EQ(xdrsize_headerExt(nullptr), 0);
}

/* A whole message in a buffer: header area, then body bytes. */
struct Msg {
    std::vector<char> buf = std::vector<char>(512, 0);
    XDR x;
    TAVHeader h;
    explicit Msg(const std::string &body) {
        tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        initTAVHeader_(&h);
        h.opCode = 1;
        memcpy(buf.data() + getTavHeaderLen(), body.data(), body.size());
        h.length = (uint32_t)body.size();
    }
    ~Msg() { xdr_destroy(&x); }
};

// Presents the first n bytes as a received message and returns the result of validateCheckSum. n
// must not exceed the size of bytes. Offset 1 is used when the header area precedes the body, and
// 0 when the bytes are the body alone. The copy keeps the caller's bytes out of the decoder's
// reach.
int validateOver(const std::vector<char> &bytes, size_t n, TAVHeader *h, int offset) {
    std::vector<char> copy(bytes.begin(), bytes.begin() + (long)n);
    XDR d;
    tq_xdrMemCreate(&d, copy.data(), (u_int)n, XDR_DECODE);
    int rc = validateCheckSum(&d, h, offset);
    xdr_destroy(&d);
    return rc;
}

TEST(BodyChecksum, RoundTripAndTamper) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    Msg m("the body of a request");
    ASSERT_EQ(calculateCheckSum(&m.x, &m.h), 1);
    // The mask covers bits 31, 30 and 29, and all three must be set once the body checksum is in
    // place.
    EXPECT_EQ((uint32_t)m.h.reserved1 & 0xE0000000u, 0xE0000000u);

    /* reserved2 holds digest bytes 1, 6, 11, 12 */
    unsigned char d[16];
    MD5_CTX c;
    MD5Init(&c);
    // The digest covers the 21 body bytes only, starting after the 72-byte header.
    MD5Update(&c, (const unsigned char *)m.buf.data() + 72, m.h.length);
    MD5Final(d, &c);
    // Digest bytes 0x11, 0x22, 0x33 and 0x44 at those four positions would give 0x11223344.
    EXPECT_EQ(m.h.reserved2, (uint32_t)d[1] << 24 | (uint32_t)d[6] << 16 | (uint32_t)d[11] << 8 | d[12]);

    /* the header as xdr_TAVHeader sends it carries the same checksum */
    TAVHeader sent = m.h;
    // Encoding stores a checksum in the header it is given, so a copy is sent and then compared
    // with the original.
    EncBuf e;
    ASSERT_TRUE(xdr_TAVHeader(&e.x, &sent));
    EXPECT_EQ(sent.checkSum, m.h.checkSum);
    m.h.checkSum = sent.checkSum;

    size_t total = 72 + m.h.length;
    EXPECT_EQ(validateOver(m.buf, total, &m.h, 1), 1);
    std::vector<char> body(m.buf.begin() + 72, m.buf.begin() + (long)total);
    EXPECT_EQ(validateOver(body, body.size(), &m.h, 0), 1);

    auto changed = m.buf;
    // The fourth body byte, the space after "the", becomes 0, and the digest no longer matches:
    // -1.
    changed[72 + 3] ^= 0x20;
    EXPECT_EQ(validateOver(changed, total, &m.h, 1), -1);

    /* A changed byte of the vector or of the digest's block changes the
     * digest read back.  (Not one of the padding block: decryption reads
     * only its last byte, which a changed ciphertext byte makes random, so
     * one time in 256 it reads as a whole block of padding again.) */
    for (int at : {3, 20, 31}) {
        // Index 3 lies in the 16-byte vector, 20 and 31 in the digest's block that follows it.
        SCOPED_TRACE(at);
        TAVHeader forged = m.h;
        forged.bodyCheckSum[at] ^= 1;
        EXPECT_NE(validateOver(m.buf, total, &forged, 1), 1);
    }

    /* a body announced longer than the bytes received */
    TAVHeader longer = m.h;
    longer.length = 4000;
    // Only 21 body bytes are present against 4000 announced. The result -2 means the body could
    // not be read, as with a null stream, and is distinct from the -1 of a mismatch.
    EXPECT_EQ(validateOver(m.buf, total, &longer, 1), -2);
    EXPECT_EQ(validateCheckSum(nullptr, &m.h, 0), -2);
}

TEST(BodyChecksum, NothingOutsideEnhancedMode) {
    setKey(TAV_STRICT_CHECKING, "y");
    Msg m("body");
    m.h.reserved1 = (int32_t)0xA0000000;
    // 0 means that no body checksum applies in this mode. The call still clears stale bits 31 and
    // 29, so the header does not claim one.
    EXPECT_EQ(calculateCheckSum(&m.x, &m.h), 0);
    EXPECT_EQ((uint32_t)m.h.reserved1 & 0xA0000000u, 0u);
    EXPECT_EQ(validateOver(m.buf, 100, &m.h, 1), 0);
    EXPECT_EQ(calculateCheckSum(nullptr, &m.h), -1);
}

} // namespace

namespace {

// The length of a freshly encoded header reveals which mode the codec is working in. EXPECT is
// used because ASSERT cannot be used in a function that returns a value.
size_t encodedSize(bool_t (*codec)(XDR *, TAVHeader *)) {
    TAVHeader h = mastInfo();
    EncBuf e;
    EXPECT_TRUE(codec(&e.x, &h));
    return e.bytes().size();
}

TEST(Header, StrictFlagCaching) {
    setKey(TAV_STRICT_CHECKING, "y");
    // The first use of each codec fixes its decision, so these calls must come before the key is
    // changed.
    EXPECT_EQ(encodedSize(xdr_KEPHeader), 24u);
    EXPECT_EQ(encodedSize(xdr_TAVHeader), 24u);

    /* the key changes: both keep their decision ... */
    setKey(TAV_STRICT_CHECKING, "n");
    EXPECT_EQ(encodedSize(xdr_KEPHeader), 24u);
    EXPECT_EQ(encodedSize(xdr_TAVHeader), 24u);

    /* ... until the debug classes change, which only the batch codec
     * follows; the load-daemon codec decided once for the process */
    logclass |= LC_COMM;
    EXPECT_EQ(encodedSize(xdr_TAVHeader), 16u);
    EXPECT_EQ(encodedSize(xdr_KEPHeader), 24u);
    EXPECT_EQ(base_isTavSecureDaemon(), 1);
}

} // namespace

namespace {

TEST(Header, StrictInitialiserSendsNoStaleWord) {
    setKey(TAV_STRICT_CHECKING, "y");
    TAVHeader h;
    memset(&h, 0xEE, sizeof h);
    initTAVHeader_(&h);
    h.opCode = 5;
    h.refCode = 0x15;
    EncBuf e;
    ASSERT_TRUE(xdr_TAVHeader(&e.x, &h));
    // HeaderVector gets this same vector from a header whose reserved2 is 0, so no byte of the
    // 0xEE fill may reach the output.
    EXPECT_EQ(e.bytes(), golden("header.hex", "strict"));
}

} // namespace

namespace {

// Text gathers here for the whole test, one message per line, and is not cleared between the two
// refusals. The searches still tell them apart because the wording differs.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += '\n';
}

TEST(Header, RefusalsSayWhy) {
    tq_setSyslogSink(sink);
    // Lets messages of every level through, so that none is filtered out before it reaches the
    // sink.
    tq_setlogmask(LOG_UPTO(LOG_DEBUG));
    setKey(TAV_STRICT_CHECKING, "y");
    auto bad = golden("header.hex", "strict");
    bad[11] ^= 1; /* low bit of length */
    DecBuf d(bad);
    TAVHeader r;
    EXPECT_FALSE(xdr_TAVHeader(&d.x, &r));
    EXPECT_NE(logged.find("xdr_TAVHeader: Decode failed. Checksum validation failed. This occurs when "
                          "TAV_STRICT_CHECKING is not enabled properly or any listen port is scanned by an "
                          "unexpected program (for example, a security scanner)."),
              std::string::npos)
        << logged;

    // Moving from "y" to "enhanced" takes effect on the next decode without a change of logclass,
    // unlike the move from "y" to "n" in StrictFlagCaching.
    setKey(TAV_STRICT_CHECKING, "enhanced");
    auto old = golden("header.hex", "normal");
    old[12] = 0;
    DecBuf d2(old);
    EXPECT_FALSE(xdr_TAVHeader(&d2.x, &r));
    EXPECT_NE(
        logged.find("xdr_TAVHeader: Decode failed. This occurs when TAV_STRICT_CHECKING=enhanced is not "
                    "supported for old command or library."),
        std::string::npos)
        << logged;
}

} // namespace
