/* JSDL documents translated and applied to a submission record: the first
 * byte picks the mode (odd: extensions allowed), the rest is the document,
 * read from a temporary file as the command would read it. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.jsdl.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/subrecord.h"

namespace {

void ignoreUsage(void *) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static char path[] = "/tmp/fuzz_jsdl.XXXXXX";
    static int fd = [] {
        bExceptionTabInit();
        tvq_catch(TVQ_BAD_JSENDARGS_NAME, ignoreUsage);
        return mkstemp(path);
    }();
    if (fd < 0 || size < 1) return 0;
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data + 1, size - 1, 0) != (ssize_t)(size - 1)) return 0;
    struct submit req {};
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++)
        req.rLimits[i] = req.rLimits64[i] = -1;
    req.jsdlDoc = path;
    req.jsdlFlag = data[0] & 1;
    (void)tvq_jsdl2submit(&req, data[0] & 2 ? "DEFAULT" : SUBMIT_TEMPLATE);
    releaseParsed(req);
    return 0;
}
