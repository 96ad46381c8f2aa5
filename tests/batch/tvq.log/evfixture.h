/* What the tests of the record bodies share: a record of the newest
 * version, writing one to a string, reading a line back into a record the
 * test owns, and a user-name lookup that the test controls. */
#ifndef TQ_TESTS_EVFIXTURE_H
#define TQ_TESTS_EVFIXTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"

namespace evtest {

inline struct logRec record(int type, const char *version = EVENT_NEWEST_VERSION) {
    struct logRec r;
    memset(&r, 0, sizeof r);
    r.type = type;
    snprintf(r.version, sizeof r.version, "%s", version);
    r.eventTime = 1700000000;
    return r;
}

/* The line tvq_puteventrec writes for rec; *rc its result. */
inline std::string put(struct logRec *rec, int *rc) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    *rc = tvq_puteventrec(fp, rec);
    fclose(fp);
    std::string s(buf, len);
    free(buf);
    return s;
}

/* A line read into a record the test owns; released on scope exit. */
struct Read {
    struct logRec rec;
    int rc;
    explicit Read(std::string line) {
        if (!line.empty() && line.back() == '\n') line.pop_back();
        rc = tvq_readeventrecord(line.c_str(), &rec);
    }
    ~Read() { freeLogRec(&rec); }
    Read(const Read &) = delete;
    Read &operator=(const Read &) = delete;
};

/* The user-name lookup of the identity library, answered here: uid 666
 * has no cluster name; any other uid is "u<uid>".  lastUid is the uid of
 * the last lookup (-2 before any). */
struct FakeUsers {
    static inline int lastUid = -2;
    static int byUid(uid_t uid, char *name, unsigned int size) {
        lastUid = (int)uid;
        if ((int)uid == 666) {
            tqerrno = TQE_BADUSER;
            return -1;
        }
        snprintf(name, size, "u%d", (int)uid);
        return 0;
    }
    FakeUsers() {
        idLib.initialized = 1;
        idLib.initFailed = 0;
        idLib.getTAVUserByUid_ = byUid;
    }
};

} // namespace evtest

#endif
