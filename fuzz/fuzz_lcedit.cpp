/* Edits of the live-reconfiguration model.  The first byte picks the file
 * (bits 0-1: users, queues, hosts, resources); its text runs up to the
 * first NUL byte and is read line by line.  What follows is a sequence of
 * edits, each four bytes and a value: the operation, the object (one of
 * the file's objects or a new name), the key, and the value's length
 * (bits 0-4) followed by that many value bytes.  Every edit must leave a
 * model that can still be written, searched and released. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "batch/tvq.liveconf/tvq.lcedit.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcread.h"
#include "fuzz/fuzz_lcutil.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

struct FileKind {
    int file;
    std::vector<livConfObject_t> types;
};

const FileKind kinds[] = {
    {F_USERS, {LiC_OBJECT_USER, LiC_OBJECT_USERGROUP}},
    {F_QUEUES, {LiC_OBJECT_QUEUE}},
    {F_HOSTS, {LiC_OBJECT_HOST, LiC_OBJECT_HOSTGROUP}},
    {F_RESOURCES, {LiC_OBJECT_LIMIT}},
};

const char *const keys[] = {"GROUP_MEMBER", "GROUP_ADMIN", "USER_SHARES", "USERS",    "HOSTS",
                            "FAIRSHARE",    "ADMINS",      "PRIORITY",    "MAX_JOBS", "JL/P",
                            "MXJ",          "RESOURCES",   "DESCRIPTION", "NEW_KEY",  "GROUP_NAME",
                            "QUEUE_NAME",   "HOST_NAME",   "model"};

const char *const newNames[] = {"g1", "new", "alice", "q"};

/* The objects edits may name: the file's own, then a few new names. */
std::vector<std::pair<livConfObject_t, std::string>> objectsOf(const FileKind &k) {
    std::vector<std::pair<livConfObject_t, std::string>> out;
    for (livConfObject_t t : k.types) {
        int count = 0;
        char **names = LiC_getKeyList4LinesOfObjectSection(t, &count, 0);
        for (int i = 0; i < count; i++) {
            out.push_back({t, names[i]});
            free(names[i]);
        }
        free(names);
        for (const char *n : newNames)
            out.push_back({t, n});
    }
    return out;
}

void edit(const FileKind &k, uint8_t opByte, uint8_t objByte, uint8_t keyByte, const std::string &value) {
    auto objects = objectsOf(k);
    auto &[type, name] = objects[objByte % objects.size()];
    keymap table[] = {{const_cast<char *>(keys[keyByte % (sizeof keys / sizeof keys[0])]),
                       const_cast<char *>(value.c_str()), -1},
                      {nullptr, nullptr, 0}};
    LiveConfReq req = {};
    req.object_type = type;
    req.identity = const_cast<char *>(name.c_str());
    char sectionType = "\0HV"[(opByte >> 4) % 3];
    LiC_forceCreateFlag = 0;
    LiC_needCreateFlag = 0;
    switch (opByte % 9) {
    case 0: LiC_update(table, &req); break;
    case 1: LiC_addMember(table, &req); break;
    case 2: LiC_rmMember(table, &req); break;
    case 3:
        req.actions = LiC_ACTION_CREATE;
        LiC_create(table, &req, sectionType);
        break;
    case 4:
        req.actions = LiC_ACTION_SET;
        LiC_forceCreateFlag = 1;
        if (LiC_update(table, &req) != 0 && LiC_needCreateFlag) LiC_create(table, &req, sectionType);
        break;
    case 5: LiC_Delete(&req); break;
    case 6: LiC_checkOrderGroup(name.c_str(), value.c_str(), (opByte & 16) ? 'H' : 'U'); break;
    case 7: LiC_orderGroup(name.c_str(), (opByte & 16) ? value.c_str() : nullptr, type, 0); break;
    default: {
        LIST_T *refs = LiC_getRefInfo(value.empty() ? name.c_str() : value.c_str());
        if (refs) listDestroy(refs, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeRefInfoEntry);
    }
    }
    LiC_forceCreateFlag = 0;
    LiC_needCreateFlag = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const FileKind &kind = kinds[data[0] & 3];

    tqfuzz::lcStart();
    tqfuzz::lcAddType(LiC_OBJECT_HOSTGROUP, "HostGroup", F_HOSTS, "tvq.hosts");
    tqfuzz::lcAddType(LiC_OBJECT_LIMIT, "Limit", F_RESOURCES, "tvq.resources");
    for (const FileKind &k : kinds)
        tqfuzz::lcAddLines(k.file, "file");

    const uint8_t *p = data + 1, *end = data + size;
    const uint8_t *nul = static_cast<const uint8_t *>(memchr(p, 0, (size_t)(end - p)));
    std::string text(reinterpret_cast<const char *>(p), (nul ? nul : end) - p);
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        LiC_lineListenerFunc(kind.file, text.substr(start, nl - start).c_str(), 1);
        start = nl + 1;
    }
    LiC_endOfFile(kind.file);

    p = nul ? nul + 1 : end;
    for (int n = 0; n < 64 && end - p >= 4; n++) {
        uint8_t op = p[0], obj = p[1], key = p[2];
        size_t len = p[3] & 31;
        p += 4;
        if (len > (size_t)(end - p)) len = (size_t)(end - p);
        std::string value(reinterpret_cast<const char *>(p), len);
        p += len;
        value = value.substr(0, value.find('\0'));
        edit(kind, op, obj, key, value);
        tqfuzz::lcWritten(kind.file);
    }

    LiC_confMappingFree();
    LiC_setPersistFail(0, nullptr);
    return 0;
}
