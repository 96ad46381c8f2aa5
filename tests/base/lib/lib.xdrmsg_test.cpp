/*
 * Checks how messages and their headers are encoded, sent, received and decoded, comparing the
 * encoder's bytes with stored vectors and running the readers over socket pairs. Test headers come
 * from request(), go through encode() into a byte vector, and are either compared directly or fed
 * to a reader through a Pipe. The header form (16, 24 or 72 bytes) depends on the
 * TAV_STRICT_CHECKING row of the global parameter table, so a test that relies on one form depends
 * on that row's value. Global variables also carry the sequence number, the error code and the
 * captured output of the fake write function.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.xdr.h"
#include "golden.h"

using tqtest::DecBuf;
using tqtest::golden;

namespace {

// The table row owns a heap string, so the old value is freed and the new one duplicated; a null
// value leaves the row unset. Nothing restores the row, and a mode set here lasts in this process
// until the next call.
void setKey(int row, const char *v) {
    free(genParams_[row].paramValue);
    genParams_[row].paramValue = v ? strdup(v) : nullptr;
}

/* Exact-length reads and writes over a plain descriptor. */
int readAll(int fd, char *buf, int len) {
    // Keeps reading because a stream may deliver fewer bytes than asked. End of stream and errors
    // both stop the loop, so the caller sees a failure only as a count below len.
    int got = 0;
    while (got < len) {
        ssize_t n = read(fd, buf + got, (size_t)(len - got));
        if (n <= 0) break;
        got += (int)n;
    }
    return got;
}

int writeAll(int fd, char *buf, int len) {
    int put = 0;
    while (put < len) {
        ssize_t n = write(fd, buf + put, (size_t)(len - put));
        if (n <= 0) break;
        put += (int)n;
    }
    return put;
}

// Zeroed first so that the options field starts at 0; a test can then tell that the encoder itself
// stored 2 there.
struct tavAuth alice() {
    struct tavAuth a;
    memset(&a, 0, sizeof a);
    a.uid = 1000;
    a.gid = 100;
    strcpy(a.tavUserName, "alice");
    a.kind = CLIENT_SETUID;
    return a;
}

bool_t xdrIntBody(XDR *x, int *v, TAVHeader *) {
    return tq_xdrInt(x, v);
}

// Encodes one message with an optional int body and optional authentication record, and returns
// just the bytes produced. The header is passed by pointer because encoding may rewrite its
// length. A failed encode is reported and yields an empty vector.
std::vector<unsigned char> encode(TAVHeader *h, int *body, int options, struct tavAuth *auth) {
    std::vector<char> buf(1024, 0);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool_t ok = xdr_encodeMsg(&x, body, h, (xdrFunc_t)xdrIntBody, options, auth);
    // The position has to be taken before the stream is destroyed; it is the message size.
    u_int n = xdr_getpos(&x);
    xdr_destroy(&x);
    EXPECT_TRUE(ok);
    return {buf.begin(), buf.begin() + (ok ? n : 0)};
}

TAVHeader request(int op) {
    TAVHeader h;
    memset(&h, 0, sizeof h);
    initTAVHeader_(&h);
    h.opCode = (int16_t)op;
    return h;
}

TEST(EncodeMsg, GoldenMessages) {
    TAVHeader h = request(1);
    struct tavAuth a = alice();
    int seven = 7;
    EXPECT_EQ(encode(&h, &seven, 0, &a), golden("message.hex", "msg_normal_auth_int"));
    EXPECT_EQ(a.options, 2);

    // Option 1 keeps the length the caller put in the header, here 500. Without it the encoder
    // computes the length itself, so the 99 below becomes 0 when no body follows.
    TAVHeader k = request(2);
    k.length = 500;
    EXPECT_EQ(encode(&k, nullptr, 1, nullptr), golden("message.hex", "msg_keep_length"));

    TAVHeader alone = request(2);
    alone.length = 99;
    auto b = encode(&alone, nullptr, 0, nullptr);
    EXPECT_EQ(b.size(), 16u);
    EXPECT_EQ(alone.length, 0u);
}

TEST(EncodeMsg, OldWayIgnoresEnhancedMode) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    TAVHeader h = request(3);
    struct tavAuth a = alice();
    auto b = encode(&h, nullptr, -1, nullptr);
    EXPECT_EQ(b, golden("message.hex", "msg_oldway_normal"));
    TAVHeader h2 = request(3);
    auto withAuth = encode(&h2, nullptr, -1, &a);
    // 16 bytes of normal header plus 36 of authentication record. Option -1 selects this form
    // although the table asks for enhanced checking.
    EXPECT_EQ(withAuth.size(), 16u + 36u);
    EXPECT_EQ((uint32_t)h2.reserved1 & 0xE0000000u, 0u);
}

TEST(EncodeMsg, BodyCodecsSeeTheCallersVersionOnlyWithOption2) {
    // Static so that the lambda can use it without a capture; only a captureless lambda converts
    // to the plain function pointer the encoder takes.
    static int seen;
    auto codec = [](XDR *x, void *, TAVHeader *h) -> bool_t {
        seen = h->version;
        int z = 0;
        return tq_xdrInt(x, &z);
    };
    for (int options : {0, 2}) {
        TAVHeader h = request(4);
        h.version = 20;
        std::vector<char> buf(256);
        XDR x;
        tq_xdrMemCreate(&x, buf.data(), 256, XDR_ENCODE);
        int dummy = 0;
        ASSERT_TRUE(xdr_encodeMsg(&x, &dummy, &h, codec, options, nullptr));
        xdr_destroy(&x);
        EXPECT_EQ(seen, options ? 20 : 34);
        EXPECT_EQ(buf[4], 34); /* the header itself always goes out with 34 */
    }
}

TEST(EncodeMsg, EnhancedBodyChecksumOnlyWithAuth) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    int seven = 7;
    TAVHeader h = request(1);
    struct tavAuth a = alice();
    auto with = encode(&h, &seven, 0, &a);
    // A 72-byte enhanced header, then 36 bytes of authentication record and 4 bytes for the int.
    ASSERT_EQ(with.size(), 72u + 40u);
    // Byte 12 is the top byte of the flag word. 0xE0 is 0xC0 plus the bit 0x20, which appears here
    // with the authentication record and is absent from the message without one below.
    EXPECT_EQ(with[12], 0xE0);

    DecBuf d(with);
    TAVHeader r;
    ASSERT_TRUE(xdr_TAVHeader(&d.x, &r));
    EXPECT_EQ(r.length, 40u);
    // Needs its own stream at the start of the message, since d has already moved past the header.
    DecBuf whole(with);
    EXPECT_EQ(validateCheckSum(&whole.x, &r, 1), 1);

    TAVHeader h2 = request(1);
    auto without = encode(&h2, &seven, 0, nullptr);
    EXPECT_EQ(without[12], 0xC0);
    DecBuf d2(without);
    ASSERT_TRUE(xdr_TAVHeader(&d2.x, &r));
    DecBuf whole2(without);
    EXPECT_EQ(validateCheckSum(&whole2.x, &r, 1), 0);

    /* the load-daemon encoder never carries a body checksum */
    TAVHeader h3 = request(1);
    std::vector<char> buf(256);
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), 256, XDR_ENCODE);
    ASSERT_TRUE(xdr_encodeMsg_KEP(&x, &seven, &h3, (xdrFunc_t)xdrIntBody, 0, nullptr));
    xdr_destroy(&x);
    // The cast matters where char is signed: 0xC0 would otherwise compare as a negative number.
    EXPECT_EQ((unsigned char)buf[12], 0xC0);
}

/* A socket pair with the peer's bytes written up front. */
struct Pipe {
    int fd[2];
    explicit Pipe(const std::vector<unsigned char> &bytes) {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0);
        std::vector<char> b(bytes.begin(), bytes.end());
        EXPECT_EQ(writeAll(fd[1], b.data(), (int)b.size()), (int)b.size());
    }
    void closePeer() {
        if (fd[1] >= 0) close(fd[1]);
        // Marks the descriptor as closed, so that the destructor does not close the same number
        // twice.
        fd[1] = -1;
    }
    ~Pipe() {
        close(fd[0]);
        closePeer();
    }
    // Counts the bytes the reader left behind, up to 256. The peer is closed first, because
    // readAll would otherwise wait for more data instead of seeing the end.
    int leftover() {
        closePeer();
        char b[256];
        return readAll(fd[0], b, sizeof b);
    }
};

// One header vector read under one checking mode (null for unset), with the expected return code
// and the number of bytes the reader may take from the socket.
struct ReadCase {
    const char *strict;
    const char *vector;
    int rc;
    int consumed;
};

void PrintTo(const ReadCase &c, std::ostream *os) {
    *os << c.vector << " read in mode " << (c.strict ? c.strict : "normal");
}

class ReadHdr : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadHdr, ConsumesExactlyTheHeader) {
    setKey(TAV_STRICT_CHECKING, GetParam().strict);
    auto v = golden("header.hex", GetParam().vector);
    size_t sent = v.size();
    // Four extra bytes stand for the message body and reveal a reader that takes more than the
    // header.
    v.insert(v.end(), {'B', 'O', 'D', 'Y'});
    Pipe p(v);
    char buf[72];
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
    TAVHeader h;
    tqerrno = 0;
    EXPECT_EQ(readDecodeHdr_(p.fd[0], buf, readAll, &x, &h), GetParam().rc);
    xdr_destroy(&x);
    if (GetParam().rc == 0) {
        EXPECT_EQ(h.opCode, 5);
        EXPECT_EQ(h.refCode, 0x15);
    } else {
        EXPECT_EQ(tqerrno, 1);
    }
    // A refused header must also stop at the right place: for a 72-byte vector refused after 24
    // bytes, 72 + 4 - 24 = 52 bytes remain.
    EXPECT_EQ(p.leftover(), (int)(sent + 4) - GetParam().consumed);
}

// With the key unset, the longer enhanced form is still accepted. In mode "y" the same vector is
// refused once 24 bytes have been read.
INSTANTIATE_TEST_SUITE_P(Forms, ReadHdr,
                         ::testing::Values(ReadCase{nullptr, "normal", 0, 16}, ReadCase{"y", "strict", 0, 24},
                                           ReadCase{nullptr, "enhanced", 0, 72},
                                           ReadCase{"enhanced", "enhanced", 0, 72},
                                           ReadCase{"y", "enhanced", -1, 24}));

TEST(ReadHdr, ShortReadsAndBadHeaders) {
    auto v = golden("header.hex", "enhanced");
    struct {
        size_t keep;
        int rc;
        int err;
    } cases[] = {{10, -2, 2}, {16 + 20, -2, 2}};
    // The two cuts fall in different reads: 10 bytes end inside the first 16, and 36 bytes end in
    // the rest of the enhanced header. Both count as a failed read (-2), not as a bad header (-1).
    for (auto &c : cases) {
        Pipe p(std::vector<unsigned char>(v.begin(), v.begin() + (long)c.keep));
        p.closePeer();
        char buf[72];
        XDR x;
        tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
        TAVHeader h;
        tqerrno = 0;
        EXPECT_EQ(readDecodeHdr_(p.fd[0], buf, readAll, &x, &h), c.rc);
        EXPECT_EQ(tqerrno, c.err);
        xdr_destroy(&x);
    }
    auto bad = v;
    // Flips the lowest bit of the length word in bytes 8 to 11. All the bytes still arrive, so the
    // result is -1 and not the -2 of a short read.
    bad[11] ^= 1;
    Pipe p(bad);
    char buf[72];
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
    TAVHeader h;
    EXPECT_EQ(readDecodeHdr_(p.fd[0], buf, readAll, &x, &h), -1);
    EXPECT_EQ(tqerrno, 1);
    xdr_destroy(&x);

    char enc[4];
    XDR ex;
    tq_xdrMemCreate(&ex, enc, 4, XDR_ENCODE);
    EXPECT_EQ(xdr_PreDecodeHeader(&ex, &h), -1);
    xdr_destroy(&ex);
}

TEST(SendRecv, OneRequestOneReply) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    char buf[256];
    int body = 42;
    // The sender puts the current sequence number in the header, where the receiver finds it as
    // refCode.
    currentSN = 17;
    ASSERT_EQ(tqSendMsg_(sv[0], 9, 0, &body, buf, sizeof buf, (xdrFunc_t)xdrIntBody, writeAll, nullptr), 0);
    char rbuf[256];
    TAVHeader h;
    int got = 0;
    ASSERT_EQ(tqRecvMsg_(sv[1], rbuf, sizeof rbuf, &h, &got, (xdrFunc_t)xdrIntBody, readAll), 0);
    EXPECT_EQ(h.opCode, 9);
    EXPECT_EQ(h.refCode, 17);
    EXPECT_EQ(got, 42);

    /* raw bytes: the header announces them, the caller sends them itself */
    ASSERT_EQ(tqSendMsg_(sv[0], 10, 3, nullptr, buf, sizeof buf, nullptr, writeAll, nullptr), 0);
    ASSERT_EQ(writeAll(sv[0], (char *)"raw", 3), 3);
    // A marker no reply here carries; it is still -1 after the empty reply below only if the body
    // codec did not store anything.
    got = -1;
    // With no record to fill, only the header is consumed, and the 3 announced bytes stay in the
    // socket for the caller.
    ASSERT_EQ(tqRecvMsg_(sv[1], rbuf, sizeof rbuf, &h, nullptr, (xdrFunc_t)xdrIntBody, readAll), 0);
    EXPECT_EQ(h.length, 3u);
    char raw[3];
    EXPECT_EQ(readAll(sv[1], raw, 3), 3);
    EXPECT_EQ(memcmp(raw, "raw", 3), 0);

    /* a reply of length 0 leaves the record alone */
    TAVHeader empty = request(11);
    ASSERT_EQ(writeEncodeHdr_(sv[0], &empty, writeAll), 0);
    ASSERT_EQ(tqRecvMsg_(sv[1], rbuf, sizeof rbuf, &h, &got, (xdrFunc_t)xdrIntBody, readAll), 0);
    EXPECT_EQ(got, -1);
    close(sv[0]);
    close(sv[1]);
}

/* What a header writer hands to its write function; a limit below the
 * size asked makes the write come up short. */
std::vector<unsigned char> written;
int writeLimit = 1 << 20;
// The descriptor is ignored, so the 3 passed by the test below is never touched. Results go
// through globals because the writers take a plain function pointer with no context argument.
int captureWrite(int, char *buf, int len) {
    int n = len < writeLimit ? len : writeLimit;
    written.assign(buf, buf + n);
    return n;
}

TEST(WriteHdr, EachWriterSendsItsFormWithLengthZero) {
    setKey(TAV_STRICT_CHECKING, "enhanced");
    struct {
        const char *name;
        int (*writer)(int, TAVHeader *, tqIoFunc_t);
        size_t size;
        uint32_t flags; /* bits 31 and 30 of the flag word */
    } cases[] = {
        {"writeEncodeHdr_", writeEncodeHdr_, 72, 0xC0000000u},
        {"writeEncodeHdr_KEP_", writeEncodeHdr_KEP_, 72, 0xC0000000u},
        {"writeEncodeHdr_oldWay", writeEncodeHdr_oldWay, 16, 0},
    };
    for (auto &c : cases) {
        TAVHeader h = request(7);
        h.length = 99;
        writeLimit = 1 << 20;
        written.clear();
        EXPECT_EQ(c.writer(3, &h, captureWrite), 0) << c.name;
        ASSERT_EQ(written.size(), c.size) << c.name;
        EXPECT_EQ(h.length, 0u) << c.name;
        uint32_t length = (uint32_t)written[8] << 24 | written[9] << 16 | written[10] << 8 | written[11];
        EXPECT_EQ(length, 0u) << c.name;
        EXPECT_EQ(written[12] & 0xC0, (int)(c.flags >> 24)) << c.name;
        EXPECT_EQ(written[0] << 8 | written[1], 7) << c.name;

        // One byte less than the header (71 or 15) is enough to make the writer report -2 with
        // error 2.
        writeLimit = (int)c.size - 1;
        tqerrno = 0;
        EXPECT_EQ(c.writer(3, &h, captureWrite), -2) << c.name;
        EXPECT_EQ(tqerrno, 2) << c.name;
    }
    setKey(TAV_STRICT_CHECKING, nullptr);
}

TEST(SendRecv, AnnouncedBodyLargerThanTheBufferIsRefused) {
    TAVHeader big = request(12);
    big.length = 100000;
    // Sixteen bytes hold a header in the normal form only, so the strict checking key must not be
    // set to "enhanced" here.
    std::vector<char> b(16);
    XDR x;
    tq_xdrMemCreate(&x, b.data(), 16, XDR_ENCODE);
    // Option 1 lets the header announce 100000 bytes although none follow. The receiver has to
    // refuse this from the header alone: its buffer has 128 bytes, and waiting for the body would
    // block while the peer stays open.
    ASSERT_TRUE(xdr_encodeMsg(&x, nullptr, &big, nullptr, 1, nullptr));
    xdr_destroy(&x);
    Pipe p(std::vector<unsigned char>(b.begin(), b.end()));
    char rbuf[128];
    TAVHeader h;
    int got = 0;
    tqerrno = 0;
    EXPECT_EQ(tqRecvMsg_(p.fd[0], rbuf, sizeof rbuf, &h, &got, (xdrFunc_t)xdrIntBody, readAll), -1);
    EXPECT_EQ(tqerrno, 1);
}

TEST(SendRecv, ReadDecodeMsgWithAuth) {
    TAVHeader h = request(1);
    struct tavAuth a = alice();
    int seven = 7;
    auto msg = encode(&h, &seven, 0, &a);
    // Skips the 16-byte normal header. The reader gets h instead, in which the encoder has already
    // stored the body length.
    std::vector<unsigned char> body(msg.begin() + 16, msg.end());
    Pipe p(body);
    char buf[128];
    XDR x;
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
    struct tavAuth got;
    int v = 0;
    ASSERT_EQ(readDecodeMsg_(p.fd[0], buf, &h, readAll, &x, &v, (xdrFunc_t)xdrIntBody, &got), 0);
    xdr_destroy(&x);
    EXPECT_STREQ(got.tavUserName, "alice");
    EXPECT_EQ(got.options, 2);
    EXPECT_EQ(v, 7);

    // Only 5 bytes of the body arrive before the peer closes, which has to end as a short read
    // with -2 and not as a decoding error.
    Pipe shortPeer(std::vector<unsigned char>(body.begin(), body.begin() + 5));
    shortPeer.closePeer();
    tq_xdrMemCreate(&x, buf, sizeof buf, XDR_DECODE);
    EXPECT_EQ(readDecodeMsg_(shortPeer.fd[0], buf, &h, readAll, &x, &v, (xdrFunc_t)xdrIntBody, &got), -2);
    EXPECT_EQ(tqerrno, 2);
    xdr_destroy(&x);
}

} // namespace
