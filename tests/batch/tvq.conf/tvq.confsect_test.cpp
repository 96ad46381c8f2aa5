/* Section helpers: keyword tables, Begin and End lines of files and
 * handles, horizontal sections of files, the administrators list and the
 * UDP port range check. */
#include "batch/tvq.conf/tvq.confsect.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "tests/standins/testutil.h"

namespace {

/* Keys NAME, MAX and USERS with their values freed at the end. */
struct Table {
    // Position -1 means that no header column has been assigned to the key yet. The row with the
    // null key ends the table; loops over the keys stop or skip there, so it must stay last.
    keymap rows[4] = {{(char *)"NAME", nullptr, -1},
                      {(char *)"MAX", nullptr, -1},
                      {(char *)"USERS", nullptr, -1},
                      {nullptr, nullptr, -1}};
    // Works after a test has already called freekeyval itself, because that call leaves the values
    // null. A value that did not come from the heap must be out of the table before this runs.
    ~Table() { freekeyval(rows); }
    // Shows a key without a value as "<null>", so that it differs from a key holding the empty
    // string, which is what a lone "-" stores.
    std::vector<std::string> vals() const {
        std::vector<std::string> out;
        for (const keymap &k : rows)
            if (k.key) out.push_back(k.val ? k.val : "<null>");
        return out;
    }
    // Columns in the order of the rows, not of the header: for the header "users name" this gives
    // {1, -1, 0}, as NAME is in column 1, MAX is absent and USERS is in column 0.
    std::vector<int> positions() const { return {rows[0].position, rows[1].position, rows[2].position}; }
};

/* An open file over text. */
struct File {
    // Declared first and so destroyed last: the destructor body closes the stream before the
    // directory object goes away.
    tqtest::TempDir dir;
    std::string path;
    FILE *fp = nullptr;
    // Shared by next() and the helpers under test, which get its address. Each read through either
    // advances the same count, so a test can check how far a helper read.
    int line = 0;
    explicit File(const std::string &text) {
        path = dir.write("tav.cluster.c1", text);
        fp = fopen(path.c_str(), "r");
    }
    ~File() {
        if (fp) fclose(fp);
    }
    // Copies the line into a string, so the result stays valid when a later read reuses the
    // reader's storage. The end of the file comes back as "<eof>", which keeps it apart from an
    // empty line.
    std::string next() {
        char *l = getNextLineC_(fp, &line, 1);
        return l ? l : "<eof>";
    }
};

// The counterpart of File for the helpers that read from a tqConf handle. The handle is made from
// a file written first, and line again counts across next() and the helper under test.
struct Handle {
    tqtest::TempDir dir;
    std::string path;
    tqConf *conf = nullptr;
    int line = 0;
    explicit Handle(const std::string &text) {
        path = dir.write("tvq.queues", text);
        conf = tq_getconf(path.c_str());
    }
    ~Handle() { tq_freeconf(conf); }
    std::string next() {
        char *l = getNextLineC_conf(conf, &line, 1);
        return l ? l : "<eof>";
    }
};

TEST(KeywordTables, PutValueIgnoresCaseAndStoresCopies) {
    Table t;
    // The result is the index of the matching row, here 2 for USERS. The whole word must match, so
    // "USER" finds nothing, and a null table gives -1 as an unknown keyword does.
    EXPECT_EQ(LiC_checkKeywords(t.rows, "users"), 2);
    EXPECT_EQ(LiC_checkKeywords(t.rows, "USER"), -1);
    EXPECT_EQ(LiC_checkKeywords(nullptr, "NAME"), -1);
    char value[] = "first";
    EXPECT_EQ(putValue(t.rows, "name", value), 0);
    // Changing the caller's buffer after the call shows that the table holds a copy: the value
    // read back below is still "first".
    value[0] = 'X';
    // A dash standing alone means an empty value. In "-5" the dash is part of the value, so that
    // text is stored unchanged.
    EXPECT_EQ(putValue(t.rows, "Max", "-"), 0);
    EXPECT_EQ(putValue(t.rows, "USERS", "-5"), 0);
    EXPECT_EQ(putValue(t.rows, "OTHER", "x"), -1);
    EXPECT_EQ(t.vals(), (std::vector<std::string>{"first", "", "-5"}));
    EXPECT_EQ(putValue(t.rows, "NAME", "second"), 0); /* the first copy is freed */
    EXPECT_STREQ(t.rows[0].val, "second");
    // Besides freeing, this sets the values to null. The destructor of Table calls it again on the
    // same rows, and without the reset that would free each value twice.
    freekeyval(t.rows);
    EXPECT_EQ(t.vals(), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
}

// With exact set, each key of the table must be in the header; without it a subset in any order is
// enough. A repeated key or an unknown word fails even without exact.
TEST(KeywordTables, HeaderLinesGiveColumns) {
    const struct {
        const char *header;
        int exact;
        int result;
        std::vector<int> positions; /* when it matched */
    } cases[] = {
        {"NAME MAX USERS", 1, 1, {0, 1, 2}},
        {"users name", 0, 1, {1, -1, 0}},
        {"users name", 1, 0, {}},
        {"NAME name", 0, 0, {}},
        {"NAME OTHER", 0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        Table t;
        // keyMatch takes a writable char pointer, so it gets a copy of the header and not the
        // literal.
        std::string header = c.header;
        EXPECT_EQ(keyMatch(t.rows, header.data(), c.exact), c.result);
        // Positions are compared only after a match; after a failure the test makes no promise
        // about what the table holds.
        if (c.result) {
            EXPECT_EQ(t.positions(), c.positions);
        }
    }
    // A table with nothing but its end row matches no header, even when exact is 0 and a subset
    // would do.
    keymap empty[] = {{nullptr, nullptr, 0}};
    char header[] = "NAME";
    EXPECT_EQ(keyMatch(empty, header, 0), 0);
}

// A row is mapped as a whole or not at all. Parentheses group several words into one value: in "q1
// 10 (a b  c)" the third column is the group without its parentheses. mapValues squeezes the
// double blank inside it to one, mapValuesNoStrip keeps it.
TEST(KeywordTables, RowsMapOntoTheColumns) {
    const struct {
        const char *row;
        int result;
        std::vector<std::string> vals;
        std::vector<std::string> noStrip; /* what mapValuesNoStrip stores */
    } cases[] = {
        {"q1 10 (a b  c)", 0, {"q1", "10", "a b c"}, {"q1", "10", "a b  c"}},
        {"q1 - x", 0, {"q1", "", "x"}, {"q1", "", "x"}},
        /* Too few or too many values map nothing. */
        {"q1 10", -1, {"<null>", "<null>", "<null>"}, {"<null>", "<null>", "<null>"}},
        {"q1 10 x y", -1, {"<null>", "<null>", "<null>"}, {"<null>", "<null>", "<null>"}},
        /* A group that is never closed ends the row. */
        {"q1 10 (a b", -1, {"<null>", "<null>", "<null>"}, {"<null>", "<null>", "<null>"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        Table t;
        char header[] = "NAME MAX USERS";
        // The header has to be matched before a row is mapped, since the positions set here tell
        // which value belongs to which key.
        ASSERT_EQ(keyMatch(t.rows, header, 1), 1);
        // The rejected rows expect "<null>" for NAME too, so the old value is dropped even when
        // the new row maps nothing.
        putValue(t.rows, "NAME", "old"); /* freed by mapValues */
        std::string row = c.row;
        EXPECT_EQ(mapValues(t.rows, row.data()), c.result);
        EXPECT_EQ(t.vals(), c.vals);

        /* mapValuesNoStrip leaves what the table held to its owner. */
        char owned[] = "owned";
        // Frees what mapValues stored before the pointer is overwritten in the next line;
        // otherwise that value would leak.
        freekeyval(t.rows);
        // An array on the stack must never reach free. The row works only because mapValuesNoStrip
        // replaces the pointer without freeing it, and by the time Table is destroyed NAME holds a
        // heap value or null.
        t.rows[0].val = owned;
        // The text is set afresh because the first call worked on this same writable buffer and
        // may have cut it up.
        row = c.row;
        EXPECT_EQ(mapValuesNoStrip(t.rows, row.data()), c.result);
        EXPECT_EQ(t.vals(), c.noStrip);
        EXPECT_STREQ(owned, "owned");
    }
}

TEST(SectionLines, BeginLinesInAnyCase) {
    for (const char *begin : {"Begin", "BEGIN", "begin"}) {
        SCOPED_TRACE(begin);
        File f(std::string("junk line\n\n# comment\n") + begin + "  Queue extra\nnext\n");
        char *rest = getBeginLine(f.fp, &f.line);
        ASSERT_NE(rest, nullptr);
        EXPECT_STREQ(rest, "Queue extra");
        EXPECT_EQ(f.line, 4);
        // Reading goes on directly after the Begin line, so the helper has not read ahead.
        EXPECT_EQ(f.next(), "next");
    }
    // Without any Begin line the search runs to the end of the file and returns null.
    File none("a\nb\n");
    EXPECT_EQ(getBeginLine(none.fp, &none.line), nullptr);
}

TEST(SectionLines, BeginLineWarningReportsSkippedLines) {
    File f("junk line\nBegin Host\n");
    tqtest::LogCapture log;
    // Finds the same line as getBeginLine but also logs each line of text it passes over, with the
    // file and line number, which is why it needs the path.
    char *rest = getBeginLineWarning(f.fp, &f.line, f.path.c_str());
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "Host");
    EXPECT_TRUE(
        log.has("getBeginLineWarning: line 1 at file " + f.path + ": section begin expected, ignore line."));
}

TEST(SectionLines, IncludeLinesOnlyBeforeSections) {
    const struct {
        // begin is nonzero once a section has been seen, included when the file being read was
        // itself included. Either one makes an #include line an error.
        int begin, included;
        bool returned;
        const char *message;
    } cases[] = {
        {0, 0, true, nullptr},
        {1, 0, false, "All configuration #include lines must come before any sections"},
        {0, 1, false, "Cannot use #include syntax in a file that is already included"},
    };
    for (const auto &c : cases) {
        File f("  #INCLUDE \"/etc/x\"\nBegin \\\n  Cluster\nrest\n");
        int begin = c.begin, included = c.included, err = 0;
        tqtest::LogCapture log;
        // An accepted #include line is returned whole, with its leading blanks, so a second call
        // is needed to reach Begin. A refused one is logged and sets err, and the same call goes
        // on to the Begin line.
        char *l = getBeginLineFilterInclude(f.fp, &f.line, &begin, f.path.c_str(), &included, &err);
        ASSERT_NE(l, nullptr);
        if (c.returned) {
            EXPECT_STREQ(l, "  #INCLUDE \"/etc/x\"");
            EXPECT_EQ(err, 0);
            l = getBeginLineFilterInclude(f.fp, &f.line, &begin, f.path.c_str(), &included, &err);
            ASSERT_NE(l, nullptr);
        } else {
            EXPECT_EQ(err, 1);
            EXPECT_TRUE(log.has(std::string("getBeginLineFilterInclude(): ") + f.path +
                                " around line 1: " + c.message))
                << log.text();
        }
        /* The Begin line is joined with its continuation. */
        EXPECT_STREQ(l, "Cluster");
        // The helper sets the flag itself when it meets Begin, so an #include line further down
        // would be refused on the next call.
        EXPECT_EQ(begin, 1);
        EXPECT_EQ(f.line, 3);
    }
}

// The result tells whether the line ends a section, not whether it is well formed: a wrong or
// missing name is logged but still gives 1. The keyword must be a whole word, so "Ending Queue"
// gives 0.
TEST(SectionLines, EndLinesEndTheSectionWhateverTheName) {
    const struct {
        const char *line;
        int result;
        const char *message; /* after "<file>(7): section Queue ended " */
    } cases[] = {
        {"End Queue", 1, nullptr},
        {"end QUEUE", 1, nullptr},
        {"END Host", 1,
         "with wrong section name, Host. Section should end with 'End Queue'. Incorrect section name "
         "ignored, "
         "creating Queue."},
        {"End", 1,
         "without section name. Section should end with 'End Queue'. Missing section name ignored, creating "
         "Queue"},
        {"Ending Queue", 0, nullptr},
        {"Begin Queue", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Starts each case with the variable unset. A warning sets it to "y", and a value left
        // from the case before would hide a warning that failed to set it or spoil the silent
        // cases.
        tqtest::EnvGuard env("TAV_CONF_WARNING", nullptr);
        tqtest::LogCapture log;
        std::string line = c.line;
        int n = 7;
        EXPECT_EQ(isSectionEnd(line.data(), "tvq.queues", &n, "Queue"), c.result);
        // The line is passed in a writable buffer, yet it must come back unchanged, because a
        // caller goes on to parse it when it is no End line.
        EXPECT_EQ(line, c.line);
        if (c.message) {
            EXPECT_TRUE(log.has(std::string("tvq.queues(7): section Queue ended ") + c.message))
                << log.text();
            EXPECT_STREQ(getenv("TAV_CONF_WARNING"), "y");
        } else {
            EXPECT_EQ(log.text(), "");
            EXPECT_EQ(getenv("TAV_CONF_WARNING"), nullptr);
        }
    }
}

TEST(SectionLines, SkippingASection) {
    const struct {
        const char *text;
        const char *message; /* null when silent */
        const char *after;
    } cases[] = {
        {"a = 1\nb\nEnd Queue\nnext\n", nullptr, "next"},
        {"a\nEND\nnext\n", "%f(2): Section ended without section name, ignored", "next"},
        {"a\nend Host\nnext\n", "%f(2): Section Queue ended with wrong section name: Host, ignored", "next"},
        {"a\nb\n", "%s: %f(2): Premature EOF in section Queue", "<eof>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Flavour 0 reads through a FILE and flavour 1 through a handle; both must stop at the
        // same line and log the same text.
        for (int flavour = 0; flavour < 2; flavour++) {
            tqtest::LogCapture log;
            /* Each flavour names its own file: the log counts a repeated
             * message instead of writing it again. */
            std::string got, name = flavour ? "doSkipSection_conf" : "doSkipSection";
            const char *file = flavour ? "F1" : "F0";
            if (flavour) {
                Handle h(c.text);
                doSkipSection_conf(h.conf, &h.line, file, "Queue");
                got = h.next();
            } else {
                File f(c.text);
                doSkipSection(f.fp, &f.line, file, "Queue");
                got = f.next();
            }
            // The next line read shows where skipping stopped: just after the End line, whatever
            // name it carried, or at the end of the file.
            EXPECT_EQ(got, c.after);
            if (c.message) {
                std::string msg = c.message;
                // Only the message about the early end starts with the function's name. For
                // flavour 1 it becomes "doSkipSection_conf: F1(2): Premature EOF in section
                // Queue".
                if (msg.rfind("%s", 0) == 0) msg = name + msg.substr(2);
                msg.replace(msg.find("%f"), 2, file);
                EXPECT_TRUE(log.has(msg)) << log.text();
            } else {
                EXPECT_EQ(log.text(), "");
            }
        }
    }
    // A null handle must return before the line counter is used, as that is null as well.
    doSkipSection_conf(nullptr, nullptr, "F", "Queue");
}

// Sections may be nested, and names are compared without regard to case. When two sections are
// involved the outer one that is still open is named: "Begin A", "End B" reports A, not B. An End
// with no open section reports its own name.
TEST(SectionLines, IntegrityNamesTheFirstUnbalancedSection) {
    const struct {
        const char *text;
        int result;
        const char *name;
    } cases[] = {
        {"Begin A\nx\nEnd a\nbegin B\nEND B\n", 1, nullptr},
        {"Begin A\nEnd A\nBegin B\nx\n", 0, "B"},
        {"x\nEnd C\n", 0, "C"},
        {"Begin A\nBegin B\nEnd B\n", 0, "A"},
        {"Begin A\nEnd B\n", 0, "A"},
        /* Begin and End without a name are passed over. */
        {"Begin\nBegin A\nEnd\nEnd A\nEnd\n", 1, nullptr},
        {"", 1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        File f(c.text);
        // Starts as null because a balanced file leaves it that way.
        char *name = nullptr;
        EXPECT_EQ(checkSectionIntegrity(f.fp, &f.line, &name), c.result);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr);
        // The name belongs to the caller and has to be freed here; for a balanced file this frees
        // null, which does nothing.
        free(name);
    }
    char *name = nullptr;
    // No file at all counts as balanced, and the line counter may then be null too.
    EXPECT_EQ(checkSectionIntegrity(nullptr, nullptr, &name), 1);
}

// A faulty line costs only itself: it is logged, its key stays null and reading continues to the
// End line. In a group, '=' is plain text and what follows the closing parenthesis is dropped; a
// group that is never closed still gives its text.
TEST(HorizontalSections, ValuesAndIgnoredLines) {
    const struct {
        const char *line;
        std::vector<std::string> vals;
        const char *message; /* after "readHvalues: F(2): " */
    } cases[] = {
        {"NAME=q1", {"q1", "<null>", "<null>"}, nullptr},
        {"NAME = (a b = c) d", {"a b = c", "<null>", "<null>"}, nullptr},
        {"NAME = (a b", {"a b", "<null>", "<null>"}, nullptr},
        {"max = -", {"<null>", "", "<null>"}, nullptr},
        {"MAX = -5", {"<null>", "-5", "<null>"}, nullptr},
        {"NAME q1",
         {"<null>", "<null>", "<null>"},
         "missing '=' after keyword NAME, section Queue ignoring the line"},
        {"NAME =",
         {"<null>", "<null>", "<null>"},
         "null value after keyword NAME, section Queue ignoring the line"},
        {"USERS = ()",
         {"<null>", "<null>", "<null>"},
         "null value after keyword USERS, section Queue ignoring the line"},
        {"OTHER= 1", {"<null>", "<null>", "<null>"}, "bad keyword OTHER in section Queue, ignoring the line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        File f(std::string("Begin Queue\n") + c.line + "\nEnd Queue\nnext\n");
        // Passes over the Begin line, since readHvalues expects to start inside the section.
        f.next();
        // The caller reads the first line of the section and hands it over; readHvalues takes the
        // following ones from the file itself. The copy in a string also gives it a writable
        // buffer of its own.
        std::string first = f.next();
        Table t;
        tqtest::EnvGuard env("TAV_CONF_WARNING", nullptr);
        tqtest::LogCapture log;
        // The result is 0 even for an ignored line, so the log and the environment variable are
        // the only signs of it.
        EXPECT_EQ(readHvalues(t.rows, first.data(), f.fp, "F", &f.line, 0, "Queue"), 0);
        EXPECT_EQ(t.vals(), c.vals);
        EXPECT_EQ(f.line, 3);
        EXPECT_EQ(f.next(), "next");
        if (c.message) {
            EXPECT_TRUE(log.has(std::string("readHvalues: F(2): ") + c.message)) << log.text();
            EXPECT_STREQ(getenv("TAV_CONF_WARNING"), "y");
        } else {
            EXPECT_EQ(log.text(), "");
            EXPECT_EQ(getenv("TAV_CONF_WARNING"), nullptr);
        }
    }
}

TEST(HorizontalSections, RequiredKeysAndPrematureEnd) {
    {
        // BOGUS has neither '=' nor a known keyword and is passed over without ending the section,
        // so the second NAME and MAX are still read.
        File f("NAME = a\nBOGUS\nNAME = b\nMAX = 3\nEnd Queue\n");
        std::string first = f.next();
        Table t;
        EXPECT_EQ(readHvalues(t.rows, first.data(), f.fp, "F", &f.line, 0, "Queue"), 0);
        EXPECT_EQ(t.vals(),
                  (std::vector<std::string>{"b", "3", "<null>"})); /* the last value of a key wins */
    }
    {
        File f("NAME = a\nMAX = 3\nEnd Queue\n");
        std::string first = f.next();
        Table t;
        tqtest::LogCapture log;
        EXPECT_EQ(readHvalues(t.rows, first.data(), f.fp, "F", &f.line, 1, "Queue"), -1);
        // With the required flag set, a section lacking USERS is refused as a whole: the values
        // already read for NAME and MAX are removed from the table too.
        EXPECT_EQ(t.vals(), (std::vector<std::string>{"<null>", "<null>", "<null>"}));
        EXPECT_TRUE(
            log.has("readHvalues: F(3): required keyword USERS is missing in section Queue, ignoring the "
                    "section"));
        EXPECT_FALSE(log.has("keyword NAME is missing"));
    }
    {
        File f("NAME = a\nUSERS = u\n");
        std::string first = f.next();
        Table t;
        tqtest::LogCapture log;
        EXPECT_EQ(readHvalues(t.rows, first.data(), f.fp, "F", &f.line, 1, "Queue"), -1);
        // An early end also returns -1 but leaves the values in the table, unlike a missing key. A
        // caller has to free them in both cases or rely on freekeyval accepting nulls.
        EXPECT_EQ(t.vals(), (std::vector<std::string>{"a", "<null>", "u"})); /* kept */
        EXPECT_TRUE(log.has("readHvalues: F(2): Premature EOF in section Queue"));
    }
}

TEST(HandleSections, LinesBeforeBeginAreReportedAndCounted) {
    Handle h("stray words here\n#if A\nhidden\n#else\nshown\n#endif\n\nbegin Queue\n");
    ASSERT_NE(h.conf, nullptr);
    tqtest::LogCapture log;
    // Starts at a value that is no valid count, so the test sees that the helper writes it.
    int ignored = -1;
    char *rest = getBeginLine_conf(h.conf, &h.line, &ignored);
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, "Queue");
    EXPECT_EQ(h.line, 8);
    // Counts "stray words here" and "shown"; the directives, the hidden line and the empty line do
    // not count.
    EXPECT_EQ(ignored, 2);
    EXPECT_TRUE(log.has("Line 1 file " + h.path +
                        " <stray words here> is incorrect, expect 'Begin' keyword, "
                        "ignored."));
    EXPECT_TRUE(log.has("Line 5 file " + h.path + " <shown> is incorrect"));
    EXPECT_FALSE(log.has("hidden"));
    EXPECT_EQ(getBeginLine_conf(h.conf, &h.line, &ignored), nullptr);
    EXPECT_EQ(ignored, 0);
    // A stale count from an earlier call must not survive, so even a null handle sets it to 0.
    ignored = 3;
    EXPECT_EQ(getBeginLine_conf(nullptr, &h.line, &ignored), nullptr);
    EXPECT_EQ(ignored, 0);
}

struct Admins {
    admins list{};
    // Kept beside the list because putInLists takes it by address and raises it when it enlarges
    // the arrays; nAdmins counts the used entries.
    int capacity;
    explicit Admins(int cap) : capacity(cap) {
        // With no capacity the arrays stay null, which is the starting state for the caller
        // without room.
        if (cap > 0) {
            list.adminIds = (int *)calloc(cap, sizeof(int));
            list.adminGIds = (int *)calloc(cap, sizeof(int));
            list.adminNames = (char **)calloc(cap, sizeof(char *));
        }
    }
    // The list owns a copy of each name, and the arrays are read from the list here because
    // growing may have moved them. Only the first nAdmins names are freed.
    ~Admins() {
        for (int i = 0; i < list.nAdmins; i++)
            free(list.adminNames[i]);
        free(list.adminIds);
        free(list.adminGIds);
        free(list.adminNames);
    }
};

TEST(AdminLists, NamesAreAddedOnceAndTheListGrows) {
    Admins a(2);
    EXPECT_EQ(putInLists("root", &a.list, &a.capacity, "in ClusterAdmins"), 0);
    EXPECT_EQ(a.list.adminIds[0], 0);
    EXPECT_EQ(a.list.adminGIds[0], 0);
    EXPECT_EQ(a.capacity, 2);
    {
        tqtest::LogCapture log;
        // A duplicate is reported but is not an error: the result is 0 and the count stays at 1.
        EXPECT_EQ(putInLists("root", &a.list, &a.capacity, "in ClusterAdmins"), 0);
        EXPECT_EQ(a.list.nAdmins, 1);
        EXPECT_TRUE(log.has("putInLists: Duplicate user name <root> in ClusterAdmins; ignored"));
    }
    /* Filling the list doubles its capacity. */
    EXPECT_EQ(putInLists("no_such_user_w81", &a.list, &a.capacity, "x"), 0);
    // Growth happens as soon as the last place is taken, not at the next call: the second entry
    // fills 2 places and gives 4, and the fourth fills those and gives 8.
    EXPECT_EQ(a.capacity, 4);
    // A name the system does not know is added all the same, with -1 for both ids.
    EXPECT_EQ(a.list.adminIds[1], -1);
    EXPECT_EQ(a.list.adminGIds[1], -1);
    EXPECT_EQ(putInLists("third", &a.list, &a.capacity, "x"), 0);
    EXPECT_EQ(putInLists("fourth", &a.list, &a.capacity, "x"), 0);
    EXPECT_EQ(a.capacity, 8);
    EXPECT_EQ(a.list.nAdmins, 4);
    EXPECT_STREQ(a.list.adminNames[3], "fourth");
    EXPECT_EQ(isInlist(a.list.adminNames, "third", 4), 1);
    // The last argument limits the search: "fourth" is at index 3, outside the first 3 names.
    // Unlike keywords, names are compared with case.
    EXPECT_EQ(isInlist(a.list.adminNames, "fourth", 3), 0);
    EXPECT_EQ(isInlist(a.list.adminNames, "Root", 4), 0);
    EXPECT_EQ(isInlist(a.list.adminNames, "root", 0), 0);
}

TEST(AdminLists, ACallerWithoutRoomGetsIt) {
    Admins a(0);
    EXPECT_EQ(putInLists("root", &a.list, &a.capacity, "x"), 0);
    EXPECT_EQ(a.list.nAdmins, 1);
    // Doubling 0 would stay 0, so an empty list needs a starting size of its own. One entry is
    // stored and there must be room left after it.
    EXPECT_GT(a.capacity, 1);
    EXPECT_STREQ(a.list.adminNames[0], "root");
}

TEST(PortRanges, LowAndHighWithinThePortsOfUsers) {
    // A parameter that is not given is accepted, while text that is no range is refused.
    EXPECT_EQ(checkTAVUDPPortRangeParam(nullptr), 1);
    // Both bounds belong to the range, and low and high may be equal.
    for (const char *ok : {"1024-1024", "2000-3000", "1024-65535"})
        EXPECT_EQ(checkTAVUDPPortRangeParam(ok), 1) << ok;
    // Starts like a valid range, but the 600 zeros run on from "3000" and make the upper number
    // far too large. The string must outlive the loop that uses its c_str().
    std::string longText = "2000-3000" + std::string(600, '0');
    for (const char *bad : {"1023-2000", "3000-2000", "2000-65536", "5000", "abc", "2000-", "-3000",
                            "20x0-3000", "2000-99999999999", longText.c_str()})
        EXPECT_EQ(checkTAVUDPPortRangeParam(bad), 0) << bad;
}

} // namespace
