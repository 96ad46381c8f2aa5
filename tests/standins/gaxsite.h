/* Points the remote execution client of the base library at a stand-in GAX
 * (StandinGax) on 127.0.0.1: a scratch /etc, a TAV_ENVDIR and a server
 * directory of the test's own, the variables the client reads unset, this
 * host named "gaxlocal" and the hosts gaxhost, gaxhost2 and gaxhost3 all
 * on the loopback (the stand-in under several names).
 *
 *     tqtest::StandinGax gax;
 *     tqtest::GaxSite site;
 *     site.writeConf(gax.port(), "TAV_AUTH=none\n");
 *     gax.start();
 *     ASSERT_EQ(tq_initrex(1, 0), 1) << tqerrno;
 *     ... tq_connect("gaxhost") ...
 *     auto seen = tqtest::decodeGaxBody(gax.requests()[0].body, xdr_gaxChdir); */
#ifndef TQ_TESTS_GAXSITE_H
#define TQ_TESTS_GAXSITE_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.kephdr.h"
#include "tests/standins/testutil.h"

namespace tqtest {

struct GaxSite {
    TempDir etc, envdir, serverdir;
    std::vector<std::unique_ptr<EnvGuard>> env;
    GaxSite();
    GaxSite(const GaxSite &) = delete;
    GaxSite &operator=(const GaxSite &) = delete;
    /* Sets (null: unsets) a variable until the object goes away. */
    void setEnv(const char *name, const char *value);
    /* tav.conf naming the stand-in's port, with a time-out of 5 seconds,
     * then the lines of extra. */
    void writeConf(uint16_t port, const std::string &extra) const;
};

/* A request body as the stand-in received it, decoded with the codec under
 * a header of version 34; the decoding must succeed.  The caller releases
 * the record. */
template <typename T> T decodeGaxBody(const std::string &body, bool_t (*codec)(XDR *, T *, TAVHeader *)) {
    T rec;
    memset(&rec, 0, sizeof rec);
    std::vector<char> buf(body.begin(), body.end());
    buf.push_back(0);
    TAVHeader h;
    memset(&h, 0, sizeof h);
    h.version = 34;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)body.size(), XDR_DECODE);
    EXPECT_TRUE(codec(&x, &rec, &h));
    xdr_destroy(&x);
    return rec;
}

} // namespace tqtest

#endif
