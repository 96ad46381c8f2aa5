/* Compute-unit types, member checks, recording, dynamic members and the
 * EXCLUSIVE queue value. */
#include "batch/tvq.conf/tvq.cucheck.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/batch/tvq.conf/confworld.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::ConfWorld;

TEST(CuTypes, ParsesListsAndRefusesBadWords) {
    const std::string sixty(60, 'x');
    const std::string fiftyNine(59, 'y');
    // A '!' marks the default type, otherwise the first one is the default: "enclosure rack!
    // cabinet" gives 2. The mark must end a word and may appear once. A name may have 59
    // characters, and 60 is too many.
    struct {
        const char *value;
        int rc;
        int numTypes;
        int defType;
        const char *errWord; /* error buffer after a refusal */
    } cases[] = {
        {"enclosure rack cabinet", 0, 3, 1, nullptr},
        {"enclosure rack! cabinet  ", 0, 3, 2, nullptr},
        {fiftyNine.c_str(), 0, 1, 1, nullptr},
        {"a! b!", CU_ERR_TYPE_DEFAULT, 0, 1, "b!"},
        {"ra!ck", CU_ERR_TYPE_DEFAULT, 0, 1, "ra!ck"},
        {"a !", CU_ERR_TYPE_DEFAULT, 0, 1, "!"},
        {sixty.c_str(), CU_ERR_TYPE_LONG, 0, 1, sixty.c_str()},
        {"rack-1", CU_ERR_TYPE_CHAR, 0, 1, "rack-1"},
        {"a b@x", CU_ERR_TYPE_CHAR, 0, 1, "b@x"},
        {"rack! rack", CU_ERR_TYPE_DUP, 0, 1, "rack"},
        {nullptr, CU_ERR_NULL_TYPES, 0, 1, nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(null)");
        // Two types are loaded before each case, so the zero count and the null name after a
        // refusal show that the old list is dropped even when the new one fails.
        ASSERT_EQ(checkCU_param_types("old list", nullptr), 0);
        char err[512] = "untouched";
        EXPECT_EQ(checkCU_param_types(c.value, err), c.rc);
        EXPECT_EQ(getCUNumTypes(), c.numTypes);
        EXPECT_EQ(getCUTypeDefault(), c.defType);
        if (c.errWord) {
            EXPECT_STREQ(err, c.errWord);
        }
        if (c.rc != 0) {
            EXPECT_EQ(getCUTypeName(1), nullptr); /* the old list is gone too */
        }
    }
    ASSERT_EQ(checkCU_param_types("enclosure rack cabinet", nullptr), 0);
    EXPECT_STREQ(getCUTypeName(1), "enclosure");
    EXPECT_STREQ(getCUTypeName(3), "cabinet");
    EXPECT_EQ(getCUTypeName(4), nullptr);
}

TEST(CuTypes, LongOffendingWordIsCutToTheBuffer) {
    std::string huge(2000, 'z');
    huge += "-";
    char err[512];
    // The filler leaves no stray zero byte behind, so the length below is 511 only if the call
    // ends the cut word with its own terminator in the last byte. The word also holds a '-', yet
    // its length is what gets reported: that check comes first.
    memset(err, 'Q', sizeof err);
    EXPECT_EQ(checkCU_param_types(huge.c_str(), err), CU_ERR_TYPE_LONG);
    EXPECT_EQ(strlen(err), 511u);
}

TEST(CuTypes, TypeLookupTrimsAndComparesExactly) {
    int t = 0;
    EXPECT_EQ(checkCU_type("rack", "f", nullptr, 0, &t), 0); /* nothing configured */
    ASSERT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
    // On a match the result is 1 and t gets the position in the list, counted from 1: "rack" is
    // second, hence 2.
    EXPECT_EQ(checkCU_type("  rack ", "f", nullptr, 0, &t), 1);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(checkCU_type("Rack", "f", nullptr, 0, &t), 0);
    EXPECT_EQ(checkCU_type(nullptr, "f", nullptr, 0, &t), 0);
}

TEST(CuNames, RefusesSpecialCharactersAndPartitionNames) {
    ConfWorld w({}, {});
    w.partition("part1", "h1");
    struct {
        const char *name;
        int rc;
    } cases[] = {{"enc1", 1},
                 {"", CU_ERR_NAME_CHAR},
                 {"a@b", CU_ERR_NAME_CHAR},
                 {"a:b", CU_ERR_NAME_CHAR},
                 {"e[1]", CU_ERR_NAME_CHAR},
                 {"x*", CU_ERR_NAME_CHAR},
                 {"part1", CU_ERR_NAME_HPART}};
    for (auto &c : cases)
        EXPECT_EQ(checkCU_name(c.name), c.rc) << c.name;
    EXPECT_EQ(checkCU_name(nullptr), CU_ERR_NAME_CHAR);
}

/* Types enclosure and rack; hosts h1..h6; host groups and units added by
 * the tests; member and unit tables fresh. */
struct CuWorld {
    ConfWorld w{{}, {"h1", "h2", "h3", "h4", "h5", "h6"}};
    CuWorld() {
        // Drops the types and tables an earlier test may have left. It has to run first, because
        // it would also clear the types set on the next line.
        resetCU_info();
        EXPECT_EQ(checkCU_param_types("enclosure rack", nullptr), 0);
        initCU_info();
    }
    // Runs before w is destroyed, so the unit tables go while the group records still exist.
    ~CuWorld() { resetCU_info(); }
    groupInfoEnt *unit(const char *name, int type, const char *members = nullptr) {
        groupInfoEnt *g = w.hostGroup(name, members);
        // The flag and the type are set before addCU_name(), which gets nothing but the record.
        // The members text stays text here: a test that needs a member to count as taken records
        // it with checkCU_member().
        g->options |= GRP_OPT_CU;
        g->cuType = type;
        EXPECT_EQ(addCU_name(g), 0);
        return g;
    }
};

TEST(CuMembers, CheckCodesAndOffendingNames) {
    CuWorld cw;
    cw.w.hostGroup("hgAll", "h5 all");
    cw.w.hostGroup("hgRemote", "allremote");
    cw.w.hostGroup("hgAt", "h6 all@c2");
    cw.w.hostGroup("hgNested", "h6 hgAll");
    // e1 becomes a unit only on the next line. Groups are resolved when a member is checked, so
    // naming it this early is enough.
    cw.w.hostGroup("hgUnit", "h6 e1");
    groupInfoEnt *e1 = cw.unit("e1", 1, "h1");
    groupInfoEnt *e2 = cw.unit("e2", 1);
    // The text of r1 lists e1, but nothing records it, so r2 may still take e1 in the last row.
    cw.unit("r1", 2, "e1");
    groupInfoEnt *r2 = cw.unit("r2", 2);
    ASSERT_EQ(checkCU_member(e1, "h1", "f", 1, CU_RECORD_MEMBER), 1);
    cw.w.hostGroup("hgDup", "h4 h1");
    // An enclosure is the lowest type and takes hosts and host groups; a rack takes units of the
    // type just below. r2 refuses hgAll by its own name, since the kind of member is tested before
    // the group is opened, while e2 opens it and reports the "all" found inside.
    struct {
        groupInfoEnt *cu;
        const char *member;
        int rc;
        const char *bad;
    } cases[] = {
        {e2, "h1", CU_ERR_DUP, "h1"},
        {e2, "h2", 0, nullptr},
        {e2, "all", CU_ERR_ALL, "all"},
        {e2, "allremote", CU_ERR_ALLREMOTE, "allremote"},
        {e2, "all@c2", CU_ERR_ALL_AT, "all@c2"},
        {e2, "hgAll", CU_ERR_GRP_ALL, "all"},
        {e2, "hgRemote", CU_ERR_GRP_ALLREMOTE, "allremote"},
        {e2, "hgAt", CU_ERR_GRP_ALL_AT, "all@c2"},
        {e2, "hgNested", CU_ERR_GRP_ALL, "all"},
        {e2, "hgDup", CU_ERR_GRP_DUP, "h1"},
        {e2, "hgUnit", CU_ERR_CU_IN_LEAF, "e1"},
        {e2, "r1", CU_ERR_CU_IN_LEAF, "r1"},
        {r2, "h3", CU_ERR_HOST_IN_UPPER, "h3"},
        {r2, "hgAll", CU_ERR_HOST_IN_UPPER, "hgAll"},
        {r2, "r1", CU_ERR_WRONG_TYPE, "r1"},
        {r2, "e1", 0, nullptr},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.cu->groupName) + " " + c.member);
        // The sentinel shows that an accepted member sets the pointer to null instead of leaving
        // it alone.
        char *bad = (char *)"sentinel";
        EXPECT_EQ(checkCU_aMember(c.cu, c.member, &bad), c.rc);
        if (c.bad)
            EXPECT_STREQ(bad, c.bad);
        else
            EXPECT_EQ(bad, nullptr);
        // A refusal hands over a heap copy of the name. The sentinel is a literal, so a case
        // without a name passes null to free().
        free(c.bad ? bad : nullptr);
    }
}

TEST(CuMembers, GroupCycleDoesNotLoop) {
    CuWorld cw;
    cw.w.hostGroup("ga", "h1 gb");
    cw.w.hostGroup("gb", "h2 ga");
    groupInfoEnt *e1 = cw.unit("e1", 1);
    char *bad = nullptr;
    // ga leads to gb and back to ga, so the walk must not enter a group a second time. h1 and h2
    // are both free, so the result is 0.
    EXPECT_EQ(checkCU_aMember(e1, "ga", &bad), 0);
    free(bad);
}

TEST(CuMembers, RefusalsWarnWithTheTypeNames) {
    CuWorld cw;
    groupInfoEnt *e1 = cw.unit("e1", 1);
    groupInfoEnt *e2 = cw.unit("e2", 1);
    groupInfoEnt *r1 = cw.unit("r1", 2);
    ASSERT_EQ(checkCU_member(e1, "h1", "tvq.hosts", 7, CU_RECORD_MEMBER), 1);
    struct {
        groupInfoEnt *cu;
        const char *member;
        const char *warning;
    } cases[] = {
        {e2, "h1",
         "checkCU_member: File tvq.hosts at line 7: <h1> appears in more than one compute unit of type "
         "<enclosure> in tvq.hosts. Ignored after first entry."},
        {r1, "h2",
         "checkCU_member: File tvq.hosts at line 7: The compute unit cannot contain host or host group "
         "<h2> as a member. This compute unit can only contain <enclosure> type. Host or host group "
         "entry ignored."},
        {e2, "all", "The keyword \"all\" cannot be a member of a compute unit. It will be ignored."},
    };
    for (auto &c : cases) {
        tqtest::LogCapture log;
        tvqerrno = 0;
        EXPECT_EQ(checkCU_member(c.cu, c.member, "tvq.hosts", 7, CU_RECORD_MEMBER), 0);
        EXPECT_TRUE(log.has(c.warning)) << log.text();
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
    /* No file name: refused without a word. */
    tqtest::LogCapture log;
    EXPECT_EQ(checkCU_member(e2, "h1", nullptr, 0, 0), 0);
    EXPECT_EQ(log.text(), "");
    /* A record without a type is no unit to check against. */
    groupInfoEnt *plain = cw.w.hostGroup("plain", nullptr);
    EXPECT_EQ(checkCU_member(plain, "h3", "f", 1, CU_RECORD_MEMBER), 0);
}

TEST(CuMembers, RecordingAGroupRecordsItsHosts) {
    CuWorld cw;
    cw.w.hostGroup("hgInner", "h3");
    cw.w.hostGroup("hgOuter", "h2 hgInner");
    groupInfoEnt *e1 = cw.unit("e1", 1);
    groupInfoEnt *e2 = cw.unit("e2", 1);
    // The record goes down through hgInner, so h2 and h3 both count as held by e1, and e2 is
    // refused h3 below.
    ASSERT_EQ(checkCU_member(e1, "hgOuter", "f", 1, CU_RECORD_MEMBER), 1);
    char *bad = nullptr;
    EXPECT_EQ(checkCU_aMember(e2, "h3", &bad), CU_ERR_DUP);
    free(bad);
    /* Without the record flag nothing is entered. */
    ASSERT_EQ(checkCU_member(e1, "h4", "f", 1, 0), 1);
    // bad still holds the pointer freed above. An accepted member overwrites it with null, so it
    // is not freed again here.
    EXPECT_EQ(checkCU_aMember(e2, "h4", &bad), 0);
    /* A host that left can join another unit. */
    EXPECT_EQ(removeCU_aHost("h3"), 0);
    EXPECT_EQ(checkCU_aMember(e2, "h3", &bad), 0);
    // addCU_member() enters the name without the checks that would refuse "all"; that is how
    // getCUHasALL() comes to return 1.
    EXPECT_EQ(addCU_member("e2", "all"), 0);
    EXPECT_EQ(getCUHasALL(), 1);
    // A unit name that is not registered gives CU_ERR_MEM. h2 is held by e1 through hgOuter, hence
    // the duplicate in e2.
    EXPECT_EQ(checkCU_dupMember("nosuch", "h5", &bad), CU_ERR_MEM);
    EXPECT_EQ(checkCU_dupMember("e2", "h2", &bad), CU_ERR_DUP);
    EXPECT_STREQ(bad, "h2");
    free(bad);
}

TEST(CuMembers, DynamicMembersMapToBatchErrors) {
    CuWorld cw;
    groupInfoEnt *e1 = cw.unit("e1", 1);
    groupInfoEnt *e2 = cw.unit("e2", 1);
    groupInfoEnt *r1 = cw.unit("r1", 2);
    groupInfoEnt *hg = cw.w.hostGroup("hg", "h2");
    groupInfoEnt *loose = cw.w.hostGroup("loose", "h5");
    ASSERT_EQ(checkCU_member(e1, "h1", "f", 1, CU_RECORD_MEMBER), 1);
    // hg itself becomes a member of e2, so a host added later to hg is checked as if it were added
    // to e2.
    ASSERT_EQ(checkCU_member(e2, "hg", "f", 1, CU_RECORD_MEMBER), 1);
    EXPECT_EQ(checkCU_dynMember(hg, "h1"), 390); /* h1 is in e1 already */
    EXPECT_EQ(checkCU_dynMember(r1, "h4"), 392);
    EXPECT_EQ(checkCU_dynMember(e1, "all"), 232);
    EXPECT_EQ(checkCU_dynMember(loose, "h1"), 0); /* no unit holds the group */
    EXPECT_EQ(checkCU_dynMember(hg, "h3"), 0);    /* joins e2 through hg */
    char *bad = nullptr;
    // h3 is refused to e1 because the dynamic check above also recorded it; checkCU_dynMember()
    // takes no separate flag for that.
    EXPECT_EQ(checkCU_aMember(e1, "h3", &bad), CU_ERR_DUP);
    free(bad);
    resetCU_info();
    EXPECT_EQ(checkCU_dynMember(e1, "h1"), 0); /* no tables: nothing applies */
}

TEST(CuExclusive, QueueValues) {
    // The value is matched without regard to case. "CU" alone takes the default type, 2 for
    // "enclosure rack! cabinet", and "cu[ cabinet ]" the named one, 3, with the blanks trimmed. A
    // CU value refused for its type or form clears a 0x1 bit that was set before. The NQS case is
    // turned down before exclusiveCuType is touched, so 9 stays.
    struct {
        const char *types; /* COMPUTE_UNIT_TYPES, or null for none */
        const char *value;
        int qAttrib; /* before */
        int rc;
        int flagSet;
        int cuType; /* after; 9 is the value before */
        const char *cuTypeName;
        const char *message; /* piece of the log, or null when silent */
    } cases[] = {
        {nullptr, "y", 0, 0, 1, 0, nullptr, nullptr},
        {nullptr, "YES", 0, 0, 1, 0, nullptr, nullptr},
        {nullptr, "n", 0x1, 0, 0, 0, nullptr, nullptr},
        {nullptr, "No", 0x1, 0, 0, 0, nullptr, nullptr},
        {nullptr, "maybe", 0x1, CU_ERR_EXCL_VALUE, 0, 0, nullptr, "EXCLUSIVE value <maybe> is not valid"},
        {nullptr, "CU", 0, -1, 0, 0, nullptr, "You cannot set a queue to EXCLUSIVE=CU until"},
        {nullptr, "CU[rack]", 0, -1, 0, 0, nullptr, "You cannot set a queue to EXCLUSIVE=CU until"},
        {nullptr, "CU[rack] x", 0, CU_ERR_EXCL_VALUE, 0, 0, nullptr, "is not valid"},
        {"enclosure rack! cabinet", "CU", 0, 0, 1, 2, "", nullptr},
        {"enclosure rack cabinet", "cu[ cabinet ]", 0, 0, 1, 3, "cabinet", nullptr},
        {"enclosure rack", "CU[]", 0x1, -1, 0, 0, nullptr, nullptr},
        {"enclosure rack", "CU[rack] x", 0x1, -1, 0, 0, nullptr,
         "Error near \"x\", no value expected after ']'"},
        {"enclosure rack", "CU rack", 0x1, -1, 0, 0, nullptr, "Expected \"[compute unit type]\""},
        {"enclosure rack", "CU[row]", 0x1, -1, 0, 0, nullptr,
         "The type <row> is not defined in COMPUTE_UNIT_TYPES"},
        {"enclosure rack", "CU[rack", 0x1, -1, 0, 0, nullptr, "Expected \"[compute unit type]\""},
        {"enclosure rack", "yes", 0, 0, 1, 0, nullptr, nullptr},
        {"enclosure", "CU", CU_QUEUE_NQS, -1, 0, 9, nullptr, "cannot be specified for an NQS queue"},
        {"enclosure", "", 0x1, -1, 1, 9, nullptr, nullptr},
    };
    int line0 = 1;
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.types ? c.types : "-") + " / " + c.value);
        resetCU_info();
        if (c.types) {
            ASSERT_EQ(checkCU_param_types(c.types, nullptr), 0);
        }
        queueInfoEnt q{};
        q.qAttrib = c.qAttrib;
        q.exclusiveCuType = 9;
        keymap row{(char *)"EXCLUSIVE", (char *)c.value, 0};
        int line = line0++; /* the log drops a line equal to the one before */
        tqtest::LogCapture log;
        EXPECT_EQ(checkCU_exclusive("tvq.queues", &line, &q, &row, 0x1, "EXCLUSIVE"), c.rc);
        EXPECT_EQ(q.qAttrib & 0x1, c.flagSet);
        EXPECT_EQ(q.exclusiveCuType, c.cuType);
        if (c.cuTypeName)
            EXPECT_STREQ(q.exclusiveCuTypeName, c.cuTypeName);
        else
            EXPECT_EQ(q.exclusiveCuTypeName, nullptr);
        if (c.message)
            EXPECT_TRUE(log.has(c.message)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
        // The type name is a heap string that the test has to free; a null one is fine for free().
        free(q.exclusiveCuTypeName);
    }
}

} // namespace
