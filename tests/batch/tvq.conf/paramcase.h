/* Cases of the Parameters keys: a section body, the fields of the record
 * it must leave, the lines the read must log with their levels, and the
 * batch error number after the read. */
#ifndef TQ_TESTS_PARAMCASE_H
#define TQ_TESTS_PARAMCASE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.paramkeys.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace tqtest::paramcase {

const int kNotSet = CONF_INFINIT_INT;
const float kNotSetF = CONF_INFINIT_FLOAT;

/* One field of the record and the value it must hold (str: the text, or
 * null for a null field). */
struct Field {
    paramKind kind;
    size_t offset;
    double num;
    const char *str;
    const char *name;
};
#define INT_IS(member, v)                                                                                    \
    Field {                                                                                                  \
        PK_INT, offsetof(parameterInfo, member), (double)(v), nullptr, #member                               \
    }
#define I64_IS(member, v)                                                                                    \
    Field {                                                                                                  \
        PK_INT64, offsetof(parameterInfo, member), (double)(v), nullptr, #member                             \
    }
#define FLT_IS(member, v)                                                                                    \
    Field {                                                                                                  \
        PK_FLOAT, offsetof(parameterInfo, member), (double)(v), nullptr, #member                             \
    }
#define STR_IS(member, s)                                                                                    \
    Field {                                                                                                  \
        PK_STR, offsetof(parameterInfo, member), 0, s, #member                                               \
    }

/* A line the read must log: a piece of it and its level. */
struct Logged {
    std::string text;
    int level;
};

struct KeyCase {
    std::string lines; /* the section's body; "End/Begin" lines split it */
    std::vector<Field> want;
    std::vector<Logged> logged; /* none: the read is clean */
    int err;                    /* tvqerrno after the read */
};

inline void expectField(const parameterInfo *p, const Field &f) {
    const char *base = reinterpret_cast<const char *>(p) + f.offset;
    SCOPED_TRACE(f.name);
    switch (f.kind) {
    case PK_INT: EXPECT_EQ(*reinterpret_cast<const int *>(base), (int)f.num); break;
    case PK_INT64: EXPECT_EQ(*reinterpret_cast<const int64_t *>(base), (int64_t)f.num); break;
    case PK_FLOAT: EXPECT_EQ(*reinterpret_cast<const float *>(base), (float)f.num); break;
    case PK_STR: {
        const char *s = *reinterpret_cast<char *const *>(base);
        if (!f.str)
            EXPECT_EQ(s, nullptr) << s;
        else
            EXPECT_STREQ(s, f.str);
        break;
    }
    case PK_NONE: break;
    }
}

/* Reads the case's file and checks the record, the log and tvqerrno. */
inline void runCase(const KeyCase &c) {
    SCOPED_TRACE(c.lines);
    tqtest::ParamFile f("Begin Parameters\n" + c.lines + "\nEnd Parameters\n");
    ASSERT_NE(f.conf, nullptr);
    /* A line of its own, so that a message equal to the last case's is not
     * folded into a repeat count. */
    tq_syslog(LOG_DEBUG, "case %s", c.lines.c_str());
    tqtest::LogCapture log;
    parameterInfo *p = f.read();
    ASSERT_NE(p, nullptr);
    for (const Field &w : c.want)
        expectField(p, w);
    for (const Logged &l : c.logged) {
        EXPECT_TRUE(log.has(l.text)) << l.text << "\n--- log:\n" << log.text();
        /* A piece may end with the line's end, to show a final blank. */
        std::string piece = l.text.substr(0, l.text.find_last_not_of('\n') + 1);
        EXPECT_EQ(log.level(piece), l.level) << l.text;
    }
    EXPECT_EQ(tvqerrno, c.err) << log.text();
    if (c.logged.empty()) {
        EXPECT_EQ(log.level(": File"), -1) << log.text();
    }
}

/* The common message head after the file name, for a section whose End
 * line is endLine. */
inline std::string head(int endLine = 3) {
    return " in section Parameters ending at line " + std::to_string(endLine) + ": ";
}

/* A key of a shared rule, its field and default. */
struct RuleRow {
    const char *key;
    paramKind kind;
    size_t offset;
    double def; /* the default, also what a refused value leaves */
};
#define RULE_ROW(key, kind, member, def)                                                                     \
    RuleRow {                                                                                                \
        key, kind, offsetof(parameterInfo, member), (double)(def),                                           \
    }

inline Field fieldOf(const RuleRow &r, double v) {
    return Field{r.kind, r.offset, v, nullptr, r.key};
}

} // namespace tqtest::paramcase

#endif
