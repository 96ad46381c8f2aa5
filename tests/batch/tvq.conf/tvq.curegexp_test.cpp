/* Rewriting compute-unit member lists with patterns and exclusions. */
#include "batch/tvq.conf/tvq.curegexp.h"

#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confint.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;

/* Types enclosure and rack, hosts h1..h5, fresh unit tables. */
struct CuWorld {
    ConfWorld w{{}, {"h1", "h2", "h3", "h4", "h5"}};
    CuWorld() {
        EXPECT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
        initCU_info();
    }
    ~CuWorld() {
        // Rewrites leave compiled patterns on the group records. They are released and nulled
        // here, before w and its records are destroyed.
        for (int i = 0; i < numofhgroups; i++) {
            releaseRegExp(hostgroups[i]->regExp);
            releaseRegExp(hostgroups[i]->negRegExp);
            hostgroups[i]->regExp = hostgroups[i]->negRegExp = nullptr;
        }
        resetCU_info();
    }
    groupInfoEnt *unit(const char *name, int type, bool registered = true) {
        groupInfoEnt *g = w.hostGroup(name, nullptr);
        g->options |= GRP_OPT_CU;
        g->cuType = type;
        if (registered) {
            EXPECT_EQ(addCU_name(g), 0);
        }
        return g;
    }
    /* The rewrite of text for cu; *rc receives the result. */
    std::string rewrite(groupInfoEnt *cu, const char *text, int *rc) {
        // The call may replace the list, so it gets a heap copy, and whatever pointer comes back
        // is freed.
        char *list = strdup(text);
        *rc = checkCU_memberRegExp(&list, cu, "tvq.hosts", 4, hosts, numofhosts, hostgroups, numofhgroups);
        std::string s = list;
        free(list);
        return s;
    }
};

TEST(CuRewrite, ListsAndTheirRewrites) {
    // Declared before cw and so destroyed after it: cw's destructor still releases its patterns
    // while the hooks are in place.
    tqtest::RegexHooks hooks;
    CuWorld cw;
    cw.w.hostGroup("hg", "h2 h9");
    cw.w.hostGroup("inner", "h4 h5");
    cw.w.hostGroup("outer", "h3 inner");
    groupInfoEnt *e1 = cw.unit("e1", 1);
    // Exclusions act on what the patterns yield: h[4-5] gives h4 and h5, and ~h5 leaves h4 beside
    // h1.
    struct {
        const char *list;
        const char *out;
    } cases[] = {
        {"h1 h2", "h1 h2"},            /* nothing to rewrite: left as written */
        {"h1 h2 h3 ~h2", "h1 h3 "},    /* ends with a blank */
        {"h[1-3,5]", "h1 h2 h3 h5 "},  /* comma alternatives */
        {"h* ~h2", "h9 h1 h3 h4 h5 "}, /* hg holds h2: its other members instead of itself */
        {"h[4-5] h1 ~h5", "h4 h1 "},
        {"h1 all h2 ~h9", "h1 h2 "}, /* a refused plain name goes alone */
        /* a group with an excluded member gives its other members, and a
         * group nested in it its own members */
        {"outer ~h3", "h4 h5 "},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.list);
        tqtest::LogCapture log;
        int rc = -99;
        EXPECT_EQ(cw.rewrite(e1, c.list, &rc), c.out);
        EXPECT_EQ(rc, 0);
    }
    // One unit serves all the rows, so the flag set by a pattern row is still there at the end.
    EXPECT_TRUE(e1->options & GRP_OPT_REGEXP);
}

TEST(CuRewrite, RefusedUnits) {
    tqtest::RegexHooks hooks;
    CuWorld cw;
    groupInfoEnt *e0 = cw.unit("e0", 1);
    groupInfoEnt *e1 = cw.unit("e1", 1);
    // h3 now belongs to e0. When a pattern brings in a taken host the whole line is refused,
    // whereas a plain name that is refused is dropped alone.
    ASSERT_EQ(checkCU_member(e0, "h3", "f", 1, CU_RECORD_MEMBER), 1);
    struct {
        const char *list;
        int rc;
        const char *warning;
    } cases[] = {
        {"*", CU_ERR_STAR, "<*> includes the member \"all\" and cannot be a member of any compute unit."},
        {"h1 ~*", CU_ERR_NEG_STAR, "<h1 ~*> contains \"~*\" which removes all compute unit members"},
        {"h*", CU_ERR_DUP,
         "checkCU_memberRegExp: File tvq.hosts at line 4: <h3> multiply specified. Ignoring line."},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.list);
        tqtest::LogCapture log;
        int rc = 0;
        cw.rewrite(e1, c.list, &rc);
        EXPECT_EQ(rc, c.rc);
        EXPECT_TRUE(log.has(c.warning)) << log.text();
    }
}

TEST(CuRewrite, PatternsNeedACompiler) {
    // No RegexHooks here, so there is nothing to compile a pattern with, and the rewrite fails
    // instead of taking the pattern for a plain name.
    CuWorld cw;
    groupInfoEnt *e1 = cw.unit("e1", 1);
    tqtest::LogCapture log;
    int rc = 0;
    cw.rewrite(e1, "h[1-2]", &rc);
    EXPECT_EQ(rc, CU_ERR_BAD_PATTERN);
    EXPECT_TRUE(log.has("Regular expression <h[1-2]> not valid; ignoring line.")) << log.text();
}

TEST(CuRewrite, HigherTypesSelectRegisteredUnits) {
    tqtest::RegexHooks hooks;
    CuWorld cw;
    // This unit has a type but is not in the unit table, so the first rewrite of "e*" finds no
    // registered unit at all.
    groupInfoEnt *r1 = cw.unit("r1", 2, false);
    int rc = 0;
    tqtest::LogCapture log;
    cw.rewrite(r1, "e*", &rc);
    EXPECT_EQ(rc, CU_ERR_HOST_IN_UPPER); /* no unit registered yet: silent */
    EXPECT_EQ(log.text(), "");
    cw.unit("e1", 1);
    cw.unit("e2", 1);
    cw.unit("e3", 1);
    // ex matches "e*" but is a rack like r1; a rack takes units of the type just below, so ex is
    // left out. With e2 excluded, e1 and e3 remain.
    cw.unit("ex", 2);
    std::string out = cw.rewrite(r1, "e* ~e2", &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), ' ');
    // A set, as the order in which the units come out is not part of what is checked.
    std::set<std::string> got;
    for (const std::string &w : tvqconf::blankWords(out))
        got.insert(w);
    EXPECT_EQ(got, (std::set<std::string>{"e1", "e3"}));
}

} // namespace
