/* What the record line tests share: a record written to a line, a fresh
 * record of a type, and a line read into a record released on scope exit. */
#ifndef TESTS_EVRECIO_H
#define TESTS_EVRECIO_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"

namespace evtest {

/* The line the writer makes of rec; its result in *rc when given. */
inline std::string put(struct logRec *rec, int *rc = nullptr) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    int r = tvq_puteventrec(fp, rec);
    fclose(fp);
    if (rc != nullptr) *rc = r;
    std::string s(buf, len);
    free(buf);
    return s;
}

/* A zeroed record of type at the newest version. */
inline struct logRec record(int type) {
    struct logRec r;
    memset(&r, 0, sizeof r);
    r.type = type;
    snprintf(r.version, sizeof r.version, "%s", EVENT_NEWEST_VERSION);
    r.eventTime = 1700000000;
    return r;
}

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

} // namespace evtest

#endif
