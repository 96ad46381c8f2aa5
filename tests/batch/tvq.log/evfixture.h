/* What the tests of the record bodies share beside the record line
 * helpers: golden round trips with the copy they must allow, refused
 * lines, and a user-name lookup that the test controls. */
#ifndef TQ_TESTS_EVFIXTURE_H
#define TQ_TESTS_EVFIXTURE_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.id.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "tests/batch/tvq.log/evrecio.h"

namespace evtest {

/* A record filled by fill, the line its writer must give, and what its
 * reader must make of that line again (check). */
struct Golden {
    const char *what;
    int type;
    std::function<void(union eventLog *)> fill;
    std::string line;
    std::function<void(const union eventLog &)> check;
    /* Releases what fill allocated, once the line is written. */
    std::function<void(union eventLog *)> cleanup = nullptr;
};

/* How a copy of the record read back must come out. */
enum class Copied {
    Deep,       /* whole, and still so once the read record is released */
    HeaderOnly, /* version, type and time only */
    Not,        /* the copy is refused */
};

inline void expectGolden(const std::vector<Golden> &cases, Copied copied) {
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        struct logRec rec = record(c.type);
        c.fill(&rec.eventLog);
        int rc;
        std::string line = put(&rec, &rc);
        if (c.cleanup) c.cleanup(&rec.eventLog);
        ASSERT_EQ(rc, 0) << tvqerrno;
        EXPECT_EQ(line, c.line);
        Read back(line);
        ASSERT_EQ(back.rc, 0) << tvqEventErrMsg;
        ASSERT_EQ(back.rec.type, c.type);
        c.check(back.rec.eventLog);

        struct logRec copy;
        memset(&copy, 0, sizeof copy);
        int copyRc = cpEventRecord(&copy, &back.rec);
        if (copied == Copied::Not) {
            EXPECT_EQ(copyRc, -1);
            EXPECT_EQ(copy.type, 0) << "the destination is left alone";
            continue;
        }
        ASSERT_EQ(copyRc, 0);
        EXPECT_EQ(copy.type, c.type);
        EXPECT_EQ(copy.eventTime, back.rec.eventTime);
        if (copied == Copied::HeaderOnly) {
            struct logRec zero;
            memset(&zero, 0, sizeof zero);
            EXPECT_EQ(memcmp(&copy.eventLog, &zero.eventLog, sizeof zero.eventLog), 0);
        } else {
            /* The copy owns its storage: releasing both frees each once. */
            freeLogRec(&back.rec);
            c.check(copy.eventLog);
        }
        freeLogRec(&copy);
    }
}

/* Lines the readers refuse: the error number and a piece of the detail
 * (none to check when null). */
struct Refused {
    std::string line;
    int err;
    const char *detail;
};

inline void expectRefused(const std::vector<Refused> &cases) {
    for (auto &c : cases) {
        SCOPED_TRACE(c.line.substr(0, 80));
        Read r(c.line);
        EXPECT_EQ(r.rc, -1);
        EXPECT_EQ(tvqerrno, c.err);
        if (c.detail != nullptr) {
            EXPECT_NE(strstr(tvqEventErrMsg, c.detail), nullptr) << tvqEventErrMsg;
        }
    }
}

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
