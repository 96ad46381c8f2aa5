/* Shared by the fuzz targets of the live-reconfiguration model: the
 * object types the daemon registers and the text the writer makes of a
 * file. */
#ifndef TQ_FUZZ_LCUTIL_H
#define TQ_FUZZ_LCUTIL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"

namespace tqfuzz {

inline void lcAddType(livConfObject_t type, const char *section, int file, const char *name) {
    auto *op = static_cast<_operationEntry *>(calloc(1, sizeof(_operationEntry)));
    op->objectType = type;
    op->strObjectType = strdup(section);
    op->fileIdentity = file;
    op->confFileName = strdup(name);
    LiC_registerOperation(op);
}

inline std::string lcWritten(int file) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    LiC_writeLineList(LiC_getFileLineList(file), fp);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

} // namespace tqfuzz

#endif
