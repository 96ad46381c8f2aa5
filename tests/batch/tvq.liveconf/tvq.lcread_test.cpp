/*
 * Gives configuration lines to the reader and checks both the structure it builds and the text
 * written back from it. Each file has its own list of line entries; a section entry holds a second
 * list with header, titles, objects and footer. A line that fits no section or object is kept as a
 * comment entry, so fed text comes back byte for byte. Most tests hand over plain lines, while the
 * tree tests parse a real file first and let the walk pass on its lines together with the
 * conditions around them.
 */
#include "batch/tvq.liveconf/tvq.lcread.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "tests/batch/tvq.liveconf/lcengine.h"
#include "tests/standins/testutil.h"

using lctest::Engine;

namespace {

/* The kinds of a file's line entries, with the kinds of each section's
 * own entries in brackets. */
std::string shape(int file) {
    // Indexed by the entry's kind, so the order must match the numbering of the kinds. A kind
    // added in between would shift the letters, and one added at the end would read past the
    // array.
    static const char *const names[] = {"C", "E", "S", "H", "T", "I", "F", "O"};
    std::string out;
    LIST_T *list = LiC_getFileLineList(file);
    // The list is a ring whose head is not an entry, so the walk ends on coming back to the head.
    for (LIST_ENTRY_T *e = list->forw; e != reinterpret_cast<LIST_ENTRY_T *>(list); e = e->forw) {
        auto *le = reinterpret_cast<_lineEntry *>(e);
        out += names[le->name];
        // Only for a section may data be read as a _section, which the next lines do.
        if (le->name != L_SECTION) continue;
        auto *sec = static_cast<_section *>(le->data);
        out += std::string("(") + sec->sectionType + ":";
        for (LIST_ENTRY_T *s = sec->lineList->forw; s != reinterpret_cast<LIST_ENTRY_T *>(sec->lineList);
             s = s->forw)
            out += names[reinterpret_cast<_lineEntry *>(s)->name];
        out += ")";
    }
    return out;
}

struct Shape {
    const char *name;
    int file;
    const char *text;
    // "CEES(V:HTCEIF)" reads: a comment, two empty lines, then a vertical section with header,
    // titles, comment, empty line, one object and footer. In a section of type H the whole body is
    // one object, so comments after its first keyword have no letter of their own.
    const char *shape;
};

// A section is accepted only as a whole. Without its footer, or with titles that cannot be read,
// its lines end up as comments, and a second header turns the lines before it into comments and
// starts afresh. A row with too many values costs only that row.
TEST(LiveConfReader, EveryLineIsKeptWhereverItStands) {
    const Shape cases[] = {
        {"comments, empty lines and a vertical section", F_USERS,
         "# c\n\n  \nBegin User\nUSER_NAME MAX_JOBS\n# mid\n\na 1\nEnd User\n", "CEES(V:HTCEIF)"},
        {"horizontal body with comments before and inside", F_QUEUES,
         "Begin Queue\n# before\nQUEUE_NAME = q\n# inside\n\nPRIORITY = 1\nEnd Queue\n", "S(H:HCIF)"},
        {"a stray keyword line and a footer outside sections", F_QUEUES, "PRIORITY = 1\nEnd Queue\n", "CC"},
        {"a header while a section is open", F_USERS,
         "Begin User\nUSER_NAME MAX_JOBS\nBegin User\nUSER_NAME MAX_JOBS\na 1\nEnd User\n", "CCS(V:HTIF)"},
        {"a section the file never closes", F_USERS, "Begin User\nUSER_NAME MAX_JOBS\na 1\n", "CCC"},
        {"a horizontal body of inactive lines only", F_QUEUES,
         "Begin Queue\n#if x\nQUEUE_NAME = q\n#endif\nEnd Queue\n", "S(H:HCCCF)"},
        {"a title whose group never closes", F_USERS, "Begin User\nUSER_NAME (MAX\na 1\nEnd User\n", "CCCC"},
        {"a row with a value too many", F_USERS, "Begin User\nUSER_NAME MAX_JOBS\na 1 2\nb 2\nEnd User\n",
         "S(V:HTCIF)"},
        {"an inactive row and an inactive line outside", F_USERS,
         "#if x\n# off\nstray = 1\n#endif\nBegin User\nUSER_NAME MAX_JOBS\n#if x\nc 1 2\nb 2\n#endif\nEnd "
         "User\n",
         "CCCCS(V:HTCCICF)"},
        {"a whole section inside a condition that is off", F_USERS,
         "#if x\nBegin User\nUSER_NAME MAX_JOBS\na 1\nEnd User\n#endif\n", "CCCCCC"},
    };
    for (const Shape &c : cases) {
        SCOPED_TRACE(c.name);
        // One Engine per case, because an unclosed section would otherwise reach into the next
        // case.
        Engine e;
        Engine::feed(c.file, c.text);
        EXPECT_EQ(shape(c.file), c.shape);
        EXPECT_EQ(Engine::text(c.file), c.text);
    }
}

TEST(LiveConfReader, InactiveLinesAreKeptAndMarkTheFile) {
    Engine e;
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\na 1\n#if night\nb 2\n#endif\nEnd User\n");
    // The mark is kept per file: the condition in the users file leaves the queues file at 0.
    EXPECT_EQ(LiC_getTimebaseFlag(F_USERS), 1);
    EXPECT_EQ(LiC_getTimebaseFlag(F_QUEUES), 0);
    EXPECT_EQ(Engine::item(LiC_OBJECT_USER, "b"), nullptr);
    // The inactive row is stored under a placeholder name, so a search for "b" finds nothing while
    // its text is still there to be written back.
    EXPECT_EQ(Engine::itemText(LiC_OBJECT_USER, "#NO_NAME_OUTOFTIME"), "b 2\n");

    Engine::feed(F_QUEUES, "Begin Queue\nQUEUE_NAME = q\n#if night\nPRIORITY = 9\n#endif\nEnd Queue\n");
    _item *q = Engine::item(LiC_OBJECT_QUEUE, "q");
    ASSERT_NE(q, nullptr);
    auto *tok = reinterpret_cast<_itemInfoEntry *>(q->itemInfoList->forw);
    std::string kinds;
    for (LIST_ENTRY_T *t = q->itemInfoList->forw; t != reinterpret_cast<LIST_ENTRY_T *>(q->itemInfoList);
         t = t->forw) {
        tok = reinterpret_cast<_itemInfoEntry *>(t);
        // Inside a horizontal section inactive lines become comment entries of the object itself,
        // in file order, including the #if and #endif lines.
        if (tok->name == C_COMMENTS) kinds += std::string(static_cast<char *>(tok->data)) + "|";
    }
    EXPECT_EQ(kinds, "#if night|PRIORITY = 9|#endif|");
    // The only PRIORITY line is inactive, so the queue has no such value.
    EXPECT_EQ(Engine::value(LiC_OBJECT_QUEUE, "q", "PRIORITY"), "(null)");
}

// Blanks after the backslash still continue a line, and the line that follows belongs to the
// object even if it is blank or begins with '#'.
TEST(LiveConfReader, ContinuedLinesFormOneObject) {
    Engine e;
    const char *text = "Begin Queue\nPRIORITY = 3 \\\n   \nQUEUE_NAME = q1 \\\n    # not continued\n"
                       "USERS = a \\  \n  b\nEnd Queue\n";
    Engine::feed(F_QUEUES, text);
    EXPECT_EQ(Engine::itemText(LiC_OBJECT_QUEUE, "q1"),
              "PRIORITY = 3 \\\n   \nQUEUE_NAME = q1 \\\n    # not continued\nUSERS = a \\  \n  b\n");
    // The value keeps backslash, blanks and line break as written, since the file text is rebuilt
    // from it.
    EXPECT_EQ(Engine::value(LiC_OBJECT_QUEUE, "q1", "USERS"), "a \\  \n  b");
    EXPECT_EQ(Engine::text(F_QUEUES), text);

    /* A backslash inside a value does not continue its line. */
    Engine::feed(F_USERS, "Begin User\nUSER_NAME MAX_JOBS\na\\ b\nc 1\nEnd User\n");
    // Had the backslash continued the row, "c 1" would have become part of it and there would be
    // no object c.
    EXPECT_NE(Engine::item(LiC_OBJECT_USER, "c"), nullptr);
}

TEST(LiveConfReader, EndClosesTheOpenSectionAndIsIgnoredOtherwise) {
    Engine e;
    // With no section open the line is accepted but leaves no entry, as the shape below shows by
    // starting with S.
    ASSERT_EQ(LiC_lineListenerFunc(F_USERS, "End", 1), 0);
    for (const char *l : {"Begin User", "USER_NAME MAX_JOBS", "a 1", "End"})
        ASSERT_EQ(LiC_lineListenerFunc(F_USERS, l, 1), 0);
    EXPECT_EQ(shape(F_USERS), "S(V:HTIF)");
    // The bare "End" is written back with the section's name added.
    EXPECT_EQ(Engine::text(F_USERS), "Begin User\nUSER_NAME MAX_JOBS\na 1\nEnd User\n");
    EXPECT_EQ(LiC_lineListenerFunc(F_USERS, nullptr, 1), -1);
}

char *const generatedNames[] = {(char *)"limit1", (char *)"limit2"};
// -1 tells that the callback has not run; the first call stores the flag it was given.
int namesGiven = 0, firstCallFlag = -1;
// Writes the row's name into buf. No buffer size is passed, so names must be short. The two names
// alternate, one for each row of the text below.
void nameRows(const char *section, int newStart, char *buf) {
    if (namesGiven == 0) firstCallFlag = newStart;
    EXPECT_STREQ(section, "Limit");
    strcpy(buf, generatedNames[namesGiven++ % 2]);
}

TEST(LiveConfReader, RowsWithoutNameColumnAreNamedByTheCallback) {
    const char *text = "Begin Limit\nUSERS QUEUES SLOTS\nu1 q1 2\n- q2 4\nEnd Limit\n";
    {
        // Without a callback the rows cannot be named and stay comments, but the text is still
        // complete. The inner block ends this Engine before the next one is made.
        Engine e;
        Engine::feed(F_RESOURCES, text);
        EXPECT_EQ(shape(F_RESOURCES), "S(V:HTCCF)");
        EXPECT_EQ(Engine::text(F_RESOURCES), text);
    }
    Engine e;
    // Must be registered before the text is fed, since rows are named as they are read.
    ASSERT_EQ(LiC_registerGetNameFunc(nameRows), 0);
    Engine::feed(F_RESOURCES, text);
    EXPECT_EQ(firstCallFlag, 1);
    // The first call saw 1; by the end the flag has dropped to 0.
    EXPECT_EQ(LiC_Psis_newStart, 0);
    EXPECT_EQ(Engine::value(LiC_OBJECT_LIMIT, "limit1", "QUEUES"), "q1");
    EXPECT_EQ(Engine::value(LiC_OBJECT_LIMIT, "limit2", "SLOTS"), "4");
}

TEST(LiveConfReader, LinesOfOneFileStayInThatFile) {
    Engine e;
    // The last line ends in a backslash, so the users file is still waiting for its continuation
    // when a line for another file arrives.
    for (const char *l : {"Begin User", "USER_NAME MAX_JOBS", "a 1 \\"})
        ASSERT_EQ(LiC_lineListenerFunc(F_USERS, l, 1), 0);
    ASSERT_EQ(LiC_lineListenerFunc(F_QUEUES, "# queues", 1), 0);
    EXPECT_EQ(Engine::text(F_USERS), "Begin User\nUSER_NAME MAX_JOBS\na 1 \\\n");
    EXPECT_EQ(Engine::text(F_QUEUES), "# queues\n");
}

TEST(LiveConfReader, TheTreeWalkFollowsEveryConditionAroundALine) {
    tqtest::TempDir dir;
    std::string path = dir.write("tvq.users", "Begin User\n"
                                              "USER_NAME MAX_JOBS # titles\n"
                                              "#define NIGHT night\n"
                                              "#if day\n"
                                              "d 1\n"
                                              "#if NIGHT\n"
                                              "n 1\n"
                                              "#endif\n"
                                              "x 1\n"
                                              "#elif NIGHT # comment\n"
                                              "e 1\n"
                                              "#else\n"
                                              "#if other\n"
                                              "o 1\n"
                                              "#else\n"
                                              "y 1\n"
                                              "#endif\n"
                                              "z 1\n"
                                              "#endif\n"
                                              "End User\n");
    Engine e;
    Engine::readTree(F_USERS, path);
    // The walk writes conditions with the defined name replaced, NIGHT becoming night, and without
    // their comments. The #define line does not come back, while the comment on the title line
    // does.
    EXPECT_EQ(Engine::text(F_USERS), "Begin User\n"
                                     "USER_NAME MAX_JOBS # titles\n"
                                     "#if day\n"
                                     "d 1\n"
                                     "#if night\n"
                                     "n 1\n"
                                     "#endif\n"
                                     "x 1\n"
                                     "#elif night\n"
                                     "e 1\n"
                                     "#else\n"
                                     "#if other\n"
                                     "o 1\n"
                                     "#else\n"
                                     "y 1\n"
                                     "#endif\n"
                                     "z 1\n"
                                     "#endif\n"
                                     "End User\n");
    /* Only the lines of branches selected all the way out are objects. */
    for (const char *name : {"d", "n", "x", "e", "o"})
        EXPECT_EQ(Engine::item(LiC_OBJECT_USER, name), nullptr) << name;
    // y needs both the outer #else and the #else of the nested #if to be selected; z needs only
    // the outer one.
    for (const char *name : {"y", "z"})
        EXPECT_NE(Engine::item(LiC_OBJECT_USER, name), nullptr) << name;
}

TEST(LiveConfReader, TheTreeWalkRefusesNothingToWalkAndDoesNothingWithoutPersistence) {
    Engine e;
    tqtest::TempDir dir;
    std::string path = dir.write("q", "# q\n");
    struct tqConf *c = tq_getconf(path.c_str());
    ASSERT_NE(c, nullptr);
    // Tried while persistence is still on, because with it off the walk returns 0 without doing
    // anything.
    EXPECT_EQ(LiC_readFileByConf(F_QUEUES, nullptr, c->confhandle->rootNode, 1), -1);
    EXPECT_EQ(LiC_readFileByConf(F_QUEUES, c, nullptr, 1), -1);
    LiC_disablePersist();
    EXPECT_EQ(LiC_readFileByConf(F_QUEUES, c, c->confhandle->rootNode, 1), 0);
    EXPECT_EQ(Engine::text(F_QUEUES), "");
    LiC_enablePersist();
    tq_freeconf(c);

    // An array rather than a pointer to a literal, because the text is cut in place: the comment
    // and the blanks before it go.
    char cond[] = "night # why \t";
    LiC_trimCommentsOneCond(cond);
    EXPECT_STREQ(cond, "night");
}

} // namespace
