/* What the record line tests share: a record written to a line, a fresh
 * record of a type, and a line read into a record released on scope exit. */
#ifndef TESTS_EVRECIO_H
#define TESTS_EVRECIO_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"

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

/* The types cpEventRecord copies. */
inline bool copied(int type) {
    return getEventKind(type) == 1 || type == EVENT_LOAD_INDEX || type == EVENT_JGRP_ADD ||
           type == EVENT_JGRP_MOD || type == EVENT_JGRP_CTRL || type == EVENT_JGRP_STATUS;
}

/* A record of type, filled by fill, is written as line, reads back to
 * what check wants, and so does a deep copy of what was read (of a type
 * that is copied at all). */
inline void roundTrip(int type, const std::function<void(union eventLog *)> &fill, const std::string &line,
                      const std::function<void(const union eventLog &)> &check) {
    struct logRec rec = record(type);
    fill(&rec.eventLog);
    int rc;
    std::string got = put(&rec, &rc);
    ASSERT_EQ(rc, 0) << tvqerrno;
    EXPECT_EQ(got, line);
    Read back(got);
    ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
    ASSERT_EQ(back.rec.type, type);
    check(back.rec.eventLog);
    struct logRec copy;
    memset(&copy, 0, sizeof copy);
    if (!copied(type)) {
        /* Records that are neither job events nor load-index or job group
         * records are never copied. */
        EXPECT_EQ(cpEventRecord(&copy, &back.rec), -1);
        return;
    }
    ASSERT_EQ(cpEventRecord(&copy, &back.rec), 0);
    freeLogRec(&back.rec);
    check(copy.eventLog);
    freeLogRec(&copy);
}

/* A line refused as a bad format whose detail ends with detail; an empty
 * detail means the reader added no offset clause. */
inline void expectBadLine(const std::string &line, const std::string &detail) {
    SCOPED_TRACE(line);
    Read r(line);
    ASSERT_EQ(r.rc, -1);
    EXPECT_EQ(tvqerrno, TVQE_EVENT_FORMAT);
    std::string got = tvqEventErrMsg;
    if (detail.empty()) {
        EXPECT_EQ(got.find("offset"), std::string::npos) << got;
        return;
    }
    ASSERT_GE(got.size(), detail.size()) << got;
    EXPECT_EQ(got.substr(got.size() - detail.size()), detail) << got;
}

} // namespace evtest

#endif
