/* A transfer record filled from two transfer arguments, with the copy
 * buffer, for the tests of job file transfer. */
#ifndef TQ_TESTS_XFERTEST_H
#define TQ_TESTS_XFERTEST_H

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.xfer.h"

namespace tqtest {

struct Transfer {
    xFer xf;
    std::vector<char> buf = std::vector<char>(XF_BUF_LEN);
    Transfer(const std::string &src, const std::string &dst) {
        createXfer(&xf);
        xf.srcArg = strdup(src.c_str());
        xf.dstArg = strdup(dst.c_str());
        EXPECT_EQ(parseXferArg(xf.srcArg, &xf.srcUser, &xf.srcHost, &xf.srcPath), 0);
        EXPECT_EQ(parseXferArg(xf.dstArg, &xf.dstUser, &xf.dstHost, &xf.dstPath), 0);
    }
    ~Transfer() { destroyXfer(&xf); }
    Transfer(const Transfer &) = delete;
    Transfer &operator=(const Transfer &) = delete;
    int copy(int flags) { return copyFile(&xf, buf.data(), flags); }
};

} // namespace tqtest

#endif
