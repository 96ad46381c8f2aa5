/* Group administrators: rights, reserved words, unknown names, duplicates,
 * and the live form of the complaints. */
#include "batch/tvq.conf/tvq.confadmin.h"

#include <stdint.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/batch/tvq.conf/fakegroups.h"
#include "tests/standins/testutil.h"

/* Memory that runs out on demand: once armed, the skip-th next allocation
 * (counting from 0) of at least failFrom bytes fails, once.  Every form of
 * the allocation goes through malloc and free, so that the pairs match. */
namespace {
size_t failFrom = SIZE_MAX;
int failSkip = 0;

void *allocate(size_t n) noexcept {
    if (n >= failFrom && failSkip-- == 0) {
        failFrom = SIZE_MAX;
        return nullptr;
    }
    return malloc(n ? n : 1);
}

/* Out of line, so that the compiler does not pair a free with the new it
 * sees inlined in a caller. */
__attribute__((noinline)) void release(void *p) noexcept {
    free(p);
}
} // namespace

void *operator new(size_t n) {
    if (void *p = allocate(n)) return p;
    throw std::bad_alloc();
}
void *operator new[](size_t n) {
    return operator new(n);
}
void *operator new(size_t n, const std::nothrow_t &) noexcept {
    return allocate(n);
}
void *operator new[](size_t n, const std::nothrow_t &) noexcept {
    return allocate(n);
}
void operator delete(void *p) noexcept {
    release(p);
}
void operator delete[](void *p) noexcept {
    release(p);
}
void operator delete(void *p, size_t) noexcept {
    release(p);
}
void operator delete[](void *p, size_t) noexcept {
    release(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept {
    release(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept {
    release(p);
}

namespace {

using tqtest::ConfWorld;
using tqtest::LogCapture;

struct Case {
    const char *entry;
    int result;
    const char *stored; /* groupAdmin afterwards */
    const char *logged; /* piece of the log, null when silent */
};

TEST(GroupAdmins, RightsAndNames) {
    const Case cases[] = {
        {"root[full]", 1, "root[full]", nullptr},
        {"root[full,usershares]", 1, "root[full,usershares]", nullptr},
        {"root[full,owner]", 1, "root",
         "checkAdminString: File tvq.users at line 9: GROUP_ADMIN rights <owner> in <root[full,owner]> for "
         "GROUP "
         "<ug> is not valid. GROUP_ADMIN rights ignored."},
        {"root[ ]", 1, "root",
         "GROUP_ADMIN rights <[ ]> in <root[ ]> for GROUP <ug> is not valid syntax. GROUP_ADMIN rights "
         "ignored."},
        {"[full]root", 0, nullptr,
         "checkAdminString: File tvq.users at line 9: Format error. GROUP_ADMIN rights of <[full]root> for "
         "GROUP <ug> "
         "ignored."},
        {"root[full]x", 0, nullptr, "Format error"},
        {"root[full", 0, nullptr, "Format error"},
        {"daemon", 1, "daemon", nullptr},
        {"ghost9", 1, "ghost9",
         "tvq_addAdminMember: File tvq.users at line 9: The user or user group  <ghost9> in group <ug> is "
         "unknown. If "
         "it is a Windows user or belongs to another domain, include the domain name in all caps: "
         "DOMAIN/user."},
        {"staff", 1, "staff", nullptr}, /* a UNIX group */
        {"others", 0, nullptr,
         "Reserved word <others> is not permitted in GROUP_ADMIN of group <ug>; It will be ignored."},
        {"default", 0, nullptr, "Reserved word <default>"},
        {"all", 0, nullptr,
         "Reserved word <all> is not permitted directly or recursively in GROUP_ADMIN of group <ug>; It will "
         "be "
         "ignored."},
        {"x!", 0, nullptr, "The use of xmembers is not supported as a group administrator."},
        {"ug", 1, "ug", nullptr}, /* the group itself, whose members are not everyone */
    };
    for (const Case &c : cases) {
        ConfWorld w({}, {});
        groupInfoEnt *g = w.userGroup("ug", "root daemon");
        LogCapture log;
        EXPECT_EQ(tvq_addAdminMember(g, c.entry, "tvq.users", 9, 0, nullptr), c.result) << c.entry;
        if (c.stored)
            EXPECT_STREQ(g->groupAdmin, c.stored) << c.entry;
        else
            EXPECT_EQ(g->groupAdmin, nullptr) << c.entry;
        if (c.logged) {
            EXPECT_TRUE(log.has(c.logged)) << c.entry << "\n" << log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING) << c.entry;
        } else {
            EXPECT_EQ(log.text(), "") << c.entry;
        }
    }
}

TEST(GroupAdmins, DuplicatesAndTheGroupOfEveryone) {
    ConfWorld w({}, {});
    groupInfoEnt *g = w.userGroup("ug", "root");
    w.userGroup("sub", "daemon");
    LogCapture log;
    EXPECT_EQ(tvq_addAdminMember(g, "root[full]", "f", 1, 0, nullptr), 1);
    EXPECT_EQ(tvq_addAdminMember(g, "sub", "f", 1, 0, nullptr), 1);
    EXPECT_EQ(tvq_addAdminMember(g, "root[usershares]", "f", 1, 0, nullptr), 0);
    EXPECT_TRUE(
        log.has("You specified user <root> more than once in the GROUP_ADMIN field for group <ug>. The "
                "duplicate will be ignored."));
    EXPECT_EQ(tvq_addAdminMember(g, "sub", "f", 1, 0, nullptr), 0);
    EXPECT_TRUE(log.has("You specified group <sub> more than once"));
    EXPECT_STREQ(g->groupAdmin, "root[full] sub");

    /* A group of everyone cannot name itself. */
    groupInfoEnt *all = w.userGroup("everyone", "all");
    EXPECT_EQ(tvq_addAdminMember(all, "everyone", "f", 1, 0, nullptr), 0);
    EXPECT_TRUE(
        log.has("Reserved word <all> is not permitted directly or recursively in GROUP_ADMIN of group "
                "<everyone>"));
    EXPECT_EQ(all->groupAdmin, nullptr);
}

/* Memory that runs out while an entry is taken is logged with the step
 * that failed: the copy of the entry for its rights check, the first
 * value of the list, or the list grown by one more administrator.  The
 * entry is long so that only these allocations reach the failing size. */
TEST(GroupAdmins, MemoryThatRunsOutIsLoggedWithTheStepThatFailed) {
    struct {
        const char *before; /* groupAdmin beforehand */
        int skip;           /* which large allocation fails */
        const char *step;   /* what the line names */
        size_t more;        /* the size asked beyond the entry's length */
    } const cases[] = {
        {nullptr, 0, "checkAdminString: putstr_", 1},
        {"daemon", 0, "checkAdminString: putstr_", 1},
        {nullptr, 1, "tvq_addAdminMember: malloc", 1},
        {"daemon", 1, "tvq_addAdminMember: myrealloc", 8},
    };
    std::string entry = "root[full";
    while (entry.size() < 3000)
        entry += ",full";
    for (const auto &c : cases) {
        /* A line equal to the one before it is held back: each case asks
         * for a size of its own. */
        entry += ",full";
        const std::string text = entry + "]";
        std::string logged = std::string(c.step) + "(" + std::to_string(text.size() + c.more) + ") failed, " +
                             strerror(ENOMEM) + ".\n";
        SCOPED_TRACE(logged);
        ConfWorld w({}, {});
        groupInfoEnt *g = w.userGroup("ug", "root daemon");
        if (c.before) {
            ASSERT_EQ(tvq_addAdminMember(g, c.before, "tvq.users", 9, 0, nullptr), 1);
        }
        LogCapture log;
        tvqerrno = 0;
        failSkip = c.skip;
        failFrom = text.size() + 1;
        int rc = tvq_addAdminMember(g, text.c_str(), "tvq.users", 9, 0, nullptr);
        bool fired = failFrom == SIZE_MAX;
        failFrom = SIZE_MAX;
        EXPECT_TRUE(fired);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(tvqerrno, TVQE_NO_MEM);
        EXPECT_EQ(log.text(), logged);
        if (c.before)
            EXPECT_STREQ(g->groupAdmin, c.before);
        else
            EXPECT_EQ(g->groupAdmin, nullptr);
    }
}

TEST(GroupAdmins, LiveModeRepliesInsteadOfLogging) {
    ConfWorld w({}, {});
    groupInfoEnt *g = w.userGroup("ug", "root");
    char msg[4096] = "";
    EXPECT_EQ(tvq_addAdminMember(g, "others", "f", 1, 1, msg), 0);
    EXPECT_STREQ(msg, "Reserved word <others> is not permitted in GROUP_ADMIN of group <ug>");
    EXPECT_EQ(tvqerrno, 431);

    msg[0] = '\0';
    EXPECT_EQ(tvq_addAdminMember(g, "ghost9", "f", 1, 1, msg), 1); /* still stored */
    EXPECT_STREQ(msg, "The user or user group  <ghost9> in group <ug> is unknown");

    msg[0] = '\0';
    EXPECT_EQ(tvq_addAdminMember(g, "nobodies", "f", 1, 1, msg), 1);
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(tvq_addAdminMember(g, "ug", "f", 1, 1, msg), 1); /* itself: accepted, not stored */
    EXPECT_STREQ(g->groupAdmin, "ghost9 nobodies");

    EXPECT_EQ(tvq_addAdminMember(g, "[x]", "f", 1, 1, msg), 0);
    EXPECT_STREQ(msg, "The format error in group administrator");
}

} // namespace
