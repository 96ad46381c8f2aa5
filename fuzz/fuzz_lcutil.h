/* Shared by the fuzz targets of the live-reconfiguration model: the
 * engine with the object types the daemon registers, and the text the
 * writer makes of a file. */
#ifndef TQ_FUZZ_LCUTIL_H
#define TQ_FUZZ_LCUTIL_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace tqfuzz {

inline void lcAddType(livConfObject_t type, const char *section, int file, const char *name) {
    auto *op = static_cast<_operationEntry *>(calloc(1, sizeof(_operationEntry)));
    if (op == nullptr) return;
    op->objectType = type;
    op->strObjectType = strdup(section);
    op->fileIdentity = file;
    op->confFileName = strdup(name);
    if (op->strObjectType == nullptr || op->confFileName == nullptr) {
        free(op->strObjectType);
        free(op->confFileName);
        free(op);
        return;
    }
    if (LiC_registerOperation(op) < 0) {
        /* A refused entry stays the caller's. */
        free(op->strObjectType);
        free(op->confFileName);
        free(op);
    }
}

/* A fresh line list registered for file; one the engine refuses stays
 * ours and is released. */
inline void lcAddLines(int file, const char *name) {
    LIST_T *list = listCreate(name);
    if (list != nullptr && LiC_registerLineList(file, list) < 0) listDestroy(list, nullptr);
}

/* An engine as the master batch daemon starts it, host names kept as
 * written (no lookups), with the user, user-group, host and queue types. */
inline void lcStart() {
    ns_setIgnoreHostNameCheck();
    LiC_setPersistCheckMode(1);
    LiC_confMappingInit("/nonexistent", 0, "hub");
    lcAddType(LiC_OBJECT_USER, "User", F_USERS, "tvq.users");
    lcAddType(LiC_OBJECT_USERGROUP, "UserGroup", F_USERS, "tvq.users");
    lcAddType(LiC_OBJECT_HOST, "Host", F_HOSTS, "tvq.hosts");
    lcAddType(LiC_OBJECT_QUEUE, "Queue", F_QUEUES, "tvq.queues");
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
