/*
 * Feeds configuration text into the in-memory model of the configuration files, looks objects and
 * values up in it, and writes it back as text. Text enters line by line through Engine::feed or
 * through the conditional tree with Engine::readTree; lookups then go through a hash table keyed
 * by object name and section, while writing uses the list of lines kept for each file. The model
 * is process-wide state whose life is bound to an Engine, so a test creates one before it feeds
 * anything, and the model is gone when the Engine is destroyed. Fake resolver entries stand in for
 * host lookups and have to be added before host sections are fed.
 */
#include "batch/tvq.liveconf/tvq.lcmodel.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

using lctest::Engine;
using tqtest::readFile;

namespace {

// Ties a file number of the model to its sample text; the same name with ".tree" appended holds
// the text expected after reading through the tree.
struct Golden {
    int file;
    const char *name;
};

const Golden goldens[] = {{F_USERS, "tvq.users"}, {F_QUEUES, "tvq.queues"}, {F_HOSTS, "tvq.hosts"}};

TEST(LiveConfModel, FilesReadLineByLineAreWrittenBackByteForByte) {
    for (const Golden &g : goldens) {
        SCOPED_TRACE(g.name);
        // A new Engine in each round, so that the files are read into an empty model one at a
        // time.
        Engine e;
        std::string text = readFile(lctest::vector(g.name));
        // An empty text would come back unchanged without testing anything.
        ASSERT_FALSE(text.empty());
        Engine::feed(g.file, text);
        EXPECT_EQ(Engine::text(g.file), text);
        EXPECT_EQ(LiC_getTimebaseFlag(g.file), 1);
    }
}

TEST(LiveConfModel, FilesReadThroughTheConditionalTreeAreWrittenBackAsTheTreeHoldsThem) {
    /* The tree keeps lines with white space turned into blanks and no
     * directive lines; the directives come back from its conditions. */
    for (const Golden &g : goldens) {
        SCOPED_TRACE(g.name);
        Engine e;
        // The tree reader is given the path, not the text, because it opens the file itself.
        Engine::readTree(g.file, lctest::vector(g.name));
        EXPECT_EQ(Engine::text(g.file), readFile(lctest::vector(std::string(g.name) + ".tree")));
    }
}

TEST(LiveConfModel, ObjectsOfTheGoldenFilesAreFoundWithTheirValues) {
    Engine e;
    // Both names resolve to the same official name, so the host is found by "hostA" as well as by
    // "hosta.dom" in the cases below.
    tqtest::fakeResolverAdd("hostA", {"hosta.dom", {"10.0.0.1"}});
    tqtest::fakeResolverAdd("hosta.dom", {"hosta.dom", {"10.0.0.1"}});
    Engine::feed(F_USERS, readFile(lctest::vector("tvq.users")));
    Engine::feed(F_QUEUES, readFile(lctest::vector("tvq.queues")));
    Engine::feed(F_HOSTS, readFile(lctest::vector("tvq.hosts")));

    // "(null)" stands for an object that has no value for the key. Values that run over several
    // lines keep the backslash, the newline and the indentation, since the model holds them as
    // written.
    struct {
        int type;
        const char *identity, *key, *value;
    } cases[] = {
        {LiC_OBJECT_USER, "alice", "MAX_JOBS", "10"},
        {LiC_OBJECT_USER, "bob", "JL/P", "2"},
        /* the row of the inactive branch is not the one found */
        {LiC_OBJECT_USER, "carol", "MAX_JOBS", "8"},
        {LiC_OBJECT_USERGROUP, "eng", "GROUP_MEMBER", "alice bob \\\n               carol dave"},
        {LiC_OBJECT_USERGROUP, "eng", "USER_SHARES", "[alice, 2] [bob, 1]"},
        {LiC_OBJECT_USERGROUP, "ops", "USER_SHARES", "(null)"},
        {LiC_OBJECT_QUEUE, "normal", "PRIORITY", "30"},
        {LiC_OBJECT_QUEUE, "normal", "users", "alice bob \\\n               carol"},
        {LiC_OBJECT_QUEUE, "normal", "DESCRIPTION", "For normal low priority jobs"},
        {LiC_OBJECT_QUEUE, "normal", "RUN_WINDOW", "(null)"},
        {LiC_OBJECT_QUEUE, "short", "FAIRSHARE", "[[alice, 2] [default, 1]]"},
        {LiC_OBJECT_HOST, "hostA", "RESOURCES", "linux bigmem"},
        {LiC_OBJECT_HOST, "hosta.dom", "r1m", "(null)"},
        {LiC_OBJECT_HOSTGROUP, "hg2", "GROUP_MEMBER", "hostb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.identity) + " " + c.key);
        EXPECT_EQ(Engine::value(c.type, c.identity, c.key), c.value);
    }
    // Queue sections give one "KEY = value" line per keyword and answer 'H'; user sections give
    // one row per object under a header line and answer 'V'. An object that is not found answers
    // 0.
    EXPECT_EQ(LiC_getItemFormat("normal", LiC_OBJECT_QUEUE), 'H');
    EXPECT_EQ(LiC_getItemFormat("alice", LiC_OBJECT_USER), 'V');
    EXPECT_EQ(LiC_getItemFormat("nobody", LiC_OBJECT_USER), 0);
}

TEST(LiveConfModel, AValueOfOnlyParenthesesIsNullAndSaysSo) {
    Engine e;
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS JL/P\nalice 10 (  )\nEnd User\n");
    // The null alone would look like a missing value, so the flag checked next tells that the
    // field was there but held only parentheses.
    EXPECT_EQ(LiC_queryItemAttrValue(LiC_OBJECT_USER, "alice", "JL/P"), nullptr);
    EXPECT_EQ(LiC_OnlyParenthesesValue, 1);
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "alice", "MAX_JOBS"), "10");
    // The next lookup resets the flag, so a caller has to read it before asking for another value.
    EXPECT_EQ(LiC_OnlyParenthesesValue, 0);
}

TEST(LiveConfModel, TheLastLineOfAKeyThatHasValuesWins) {
    Engine e;
    // Of "a b", "c" and nothing, the last line has no value and is passed over, which leaves "c".
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nUSERS = a b\nUSERS = c\nUSERS =\nEnd Queue\n");
    EXPECT_EQ(Engine::value(LiC_OBJECT_QUEUE, "q", "USERS"), "c");
}

TEST(LiveConfModel, DuplicateUsersAndHostsKeepTheLastAndOtherObjectsTheFirst) {
    Engine e;
    // For users the later row takes over the plain key, so u1 gives 2; for queues the first
    // definition keeps it, so q gives 1.
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\nu1 1\nu1 2\nEnd User\n");
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nPRIORITY = 1\nEnd Queue\n"
                           "Begin Queue\nQUEUE_NAME = q\nPRIORITY = 2\nEnd Queue\n");
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "u1", "MAX_JOBS"), "2");
    EXPECT_EQ(Engine::value(LiC_OBJECT_QUEUE, "q", "PRIORITY"), "1");

    /* The other definition stays in the table under a key with its address,
     * and its line entry carries that key. */
    int count = 0;
    // The last argument 0 leaves the section ends out of the list. Both the array and the names in
    // it belong to the caller.
    char **names = LiC_getKeyList4LinesOfObjectSection(LiC_OBJECT_USER, &count, 0);
    ASSERT_EQ(count, 2);
    // rfind with position 0 can match only at the start, so this is a prefix test; the address
    // that follows differs from run to run.
    EXPECT_EQ(std::string(names[0]).rfind("u1_0x", 0), 0u) << names[0];
    EXPECT_STREQ(names[1], "u1");
    for (int i = 0; i < count; i++)
        free(names[i]);
    free(names);
    // Two user rows and two queue sections: each displaced definition still counts as an entry.
    EXPECT_EQ(LiC_Psis_confMappingFile->itemTbl.numEnts, 4);
    /* Both are still written. */
    EXPECT_EQ(Engine::text(F_USERS), "Begin User\nUSER_NAME MAX_JOBS\nu1 1\nu1 2\nEnd User\n");
}

TEST(LiveConfModel, SectionsOfAnotherFileOrOfNoTypeNeverMeetLookups) {
    Engine e;
    // A Host section is fed as part of the cluster file, and below it a section whose name matches
    // no object type is fed as part of the users file.
    Engine::feed(F_CLUSTER, "Begin Host\nHOSTNAME model\nh1 x\nEnd Host\n");
    Engine::feed(F_USERS, "Begin Odd\nNAME v\nn1 1\nEnd Odd\n");
    EXPECT_EQ(LiC_findEntryFromHashTbl(LiC_OBJECT_HOST, "h1"), nullptr);
    // Such entries are stored with an underscore before the '@', as "h1_@Host" where a proper host
    // would be "h1@Host". A lookup by type never builds that key, so it cannot hit them.
    EXPECT_NE(h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, "h1_@Host"), nullptr);
    EXPECT_NE(h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, "n1_@Odd"), nullptr);
}

TEST(LiveConfModel, ASectionNameInAnyCaseIsKeyedByItsTypesName) {
    Engine e;
    // Section name and column names are all in lower case, yet the lookups by type and by
    // "MAX_JOBS" have to find the row.
    Engine::feed(F_USERS, "begin user\nuser_name max_jobs\nalice 3\nend user\n");
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "alice", "MAX_JOBS"), "3");
    int count = 0;
    char **names = LiC_getKeyList4LinesOfObjectSection(LiC_OBJECT_USER, &count, 0);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(names[0], "alice");
    free(names[0]);
    free(names);
}

TEST(LiveConfModel, AHostNamedByAnAliasIsKeyedByItsOfficialName) {
    Engine e;
    // alias1 has real1 as its official name, while unknown9 is deliberately given no entry.
    tqtest::fakeResolverAdd("alias1", {"real1", {"10.0.0.7"}});
    tqtest::fakeResolverAdd("real1", {"real1", {"10.0.0.7"}});
    Engine::feed(F_HOSTS, "Begin Host\nHOST_NAME MXJ\nalias1 4\nunknown9 1\nEnd Host\n");
    // The key is built from the official name, not from the name in the file.
    EXPECT_NE(h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, "real1@Host"), nullptr);
    EXPECT_EQ(Engine::value(LiC_OBJECT_HOST, "real1", "MXJ"), "4");
    // The lookup resolves its argument as well, so the alias reaches the same row.
    EXPECT_EQ(Engine::value(LiC_OBJECT_HOST, "alias1", "MXJ"), "4");
    // A name that does not resolve is keyed as it is written.
    EXPECT_NE(h_getEnt_(&LiC_Psis_confMappingFile->itemTbl, "unknown9@Host"), nullptr);
}

TEST(LiveConfModel, ATooLongKeyIsRefusedKeptAsTextAndDisablesPersistence) {
    Engine e;
    std::string name(4300 - 4, 'u'); /* with "User": 4300 characters */
    std::string text = "Begin User\nUSER_NAME MAX_JOBS\n" + name + " 1\nok 2\nEnd User\n";
    Engine::feed(F_USERS, text);
    // The refusal is remembered for the whole model and turns persistence off, not just for the
    // row at fault.
    EXPECT_EQ(LiC_checkPersistFail(), LIC_PSIS_INTERNAL);
    EXPECT_EQ(LiC_isPersistDisabled(), 1);
    // The long name has no entry, but the row after it is still entered, and the text written back
    // contains both.
    EXPECT_EQ(Engine::item(LiC_OBJECT_USER, name.c_str()), nullptr);
    EXPECT_NE(Engine::item(LiC_OBJECT_USER, "ok"), nullptr);
    EXPECT_EQ(Engine::text(F_USERS), text);
}

TEST(LiveConfModel, KeysAndObjectsAreTestedPerSectionKind) {
    Engine e;
    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\nPRIORITY = 1\nEnd Queue\n");
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\nalice 1\nEnd User\n");
    // Arrays rather than literals, because a request carries its name as a writable char pointer.
    char q[] = "q", alice[] = "alice", ghost[] = "ghost";
    LiveConfReq queue{LiC_ACTION_UPDATE, LiC_OBJECT_QUEUE, q, nullptr, nullptr, 0};
    LiveConfReq user{LiC_ACTION_UPDATE, LiC_OBJECT_USER, alice, nullptr, nullptr, 0};
    LiveConfReq missing{LiC_ACTION_UPDATE, LiC_OBJECT_USER, ghost, nullptr, nullptr, 0};
    // These tests return 0 for "exists" and -1 for "does not", so the result must not be used as a
    // truth value.
    EXPECT_EQ(LiC_itemExist(&queue), 0);
    EXPECT_EQ(LiC_itemExist(&missing), -1);
    EXPECT_EQ(LiC_keyExistInItem(&queue, "PRIORITY"), 0);
    EXPECT_EQ(LiC_keyExistInItem(&queue, "priority"), -1); /* keywords compare with case */
    EXPECT_EQ(LiC_keyExistInItem(&user, "MAX_JOBS"), 0);
    // For a row under a header the key must be one of that section's columns, and this section has
    // only USER_NAME and MAX_JOBS.
    EXPECT_EQ(LiC_keyExistInItem(&user, "PRIORITY"), -1);
    // The column exists in the file, but without the object the answer is still -1.
    EXPECT_EQ(LiC_keyExistInItem(&missing, "MAX_JOBS"), -1);
}

TEST(LiveConfModel, ObjectNamesAreListedInFileOrderWithSectionEnds) {
    Engine e;
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\na 1\nb 2\nEnd User\n"
                          "Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ng (a)\nEnd UserGroup\n"
                          "Begin User\nUSER_NAME MAX_PEND\nc 1\nEnd User\n");
    // Starts at -1 so that a count the call fails to set cannot pass for an empty list.
    int count = -1;
    // With 1 as last argument each section end adds an "End User" entry, which keeps the two User
    // sections apart: a and b belong to the first, c to the second. The UserGroup section between
    // them contributes nothing.
    char **names = LiC_getKeyList4LinesOfObjectSection(LiC_OBJECT_USER, &count, 1);
    ASSERT_NE(names, nullptr);
    std::string joined;
    for (int i = 0; i < count; i++) {
        joined += names[i] + std::string("|");
        free(names[i]);
    }
    free(names);
    EXPECT_EQ(joined, "a|b|End User|c|End User|");
    // Without a section of the type there is no list at all, so callers must expect null.
    EXPECT_EQ(LiC_getKeyList4LinesOfObjectSection(LiC_OBJECT_APPLICATION, &count, 1), nullptr);
}

TEST(LiveConfModel, AShortWriteIsReported) {
    Engine e;
    Engine::feed(F_USERS, "# one line\n");
    // Every write to /dev/full fails with "no space left", which imitates a full disk.
    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Without buffering the failure shows up in the write itself; otherwise a short line would sit
    // in the buffer until fclose.
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(LiC_writeLineList(LiC_getFileLineList(F_USERS), full), -1);
    // The failure is also left in a global flag besides the return value.
    EXPECT_EQ(LiC_Psis_writeFailed, 1);
    fclose(full);
}

TEST(LiveConfModel, AFileIsReplacedWholeWithoutFollowingALink) {
    Engine e;
    tqtest::TempDir dir;
    Engine::feed(F_USERS, "# new text\n");
    std::string other = dir.write("other", "keep me\n");
    std::string link = dir.file("tvq.users");
    // The destination is a link to another file. Writing through it would change "other"; the dump
    // has to put a regular file in the link's place instead.
    ASSERT_EQ(symlink(other.c_str(), link.c_str()), 0);
    ASSERT_EQ(LiC_dumpFileToPath(F_USERS, link.c_str()), 0);
    struct stat st;
    // lstat does not follow links, so a link left in place would be seen as one.
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // A link has no mode worth keeping, so the new file gets 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(readFile(link), "# new text\n");
    EXPECT_EQ(readFile(other), "keep me\n");

    /* A file that is replaced keeps its mode. */
    std::string plain = dir.write("plain", "old\n", 0600);
    ASSERT_EQ(LiC_dumpFileToPath(F_USERS, plain.c_str()), 0);
    ASSERT_EQ(stat(plain.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFile(plain), "# new text\n");
    /* A directory that cannot take the new file leaves nothing behind. */
    EXPECT_EQ(LiC_dumpFileToPath(F_USERS, dir.file("missing/x").c_str()), -1);
    // The path is writable, but no text was ever fed for F_APPS, so there is nothing to dump.
    EXPECT_EQ(LiC_dumpFileToPath(F_APPS, plain.c_str()), -1);
}

TEST(LiveConfModel, ReleasingTheModelFreesEverythingAndAllowsANewStart) {
    {
        // The inner scope ends this Engine, and with it the model, before the next check looks at
        // the global pointer.
        Engine e;
        Engine::feed(F_USERS, readFile(lctest::vector("tvq.users")));
        Engine::feed(F_QUEUES, readFile(lctest::vector("tvq.queues")));
    }
    EXPECT_EQ(LiC_Psis_confMappingFile, nullptr);
    // A second start in the same process must work from scratch, with no remains of the first
    // model.
    Engine again;
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\nx 1\nEnd User\n");
    EXPECT_EQ(Engine::value(LiC_OBJECT_USER, "x", "MAX_JOBS"), "1");
}

} // namespace
