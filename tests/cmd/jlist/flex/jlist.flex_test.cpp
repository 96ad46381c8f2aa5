/* The flexible-output engine over a small column table of its own. */
#include <gtest/gtest.h>

#include <json-c/json.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cmd/jlist/flex/jlist.flex.h"
#include "cmd/jlist/jlist.jsondoc.h"
#include "tests/standins/testutil.h"

namespace {

/* A cell of the given width and alignment, filled with '-' where empty. */
colFmt cellFormat(int width, int align) {
    // Value-initialised so the members not set here start out zero or null; print_default gets
    // this struct directly, without a parse that would fill them.
    colFmt f{};
    f.width = width;
    f.align = align;
    f.fill = '-';
    return f;
}

/* The engine hands the record through untouched; the fixture's record is a
 * plain struct of texts. */
struct FakeRec {
    // Each text feeds the renderer of the same name, and gvUsage and gvFailOnEmptyQueue also
    // branch on mem and queue being empty.
    std::string id, user, queue, mem;
    // Counts the calls of gvBig, so a test can tell how often the engine asked for one value.
    int calls = 0;
};
// Undoes asJob, and is valid only for pointers that asJob made. It also drops the const, which
// lets gvBig count its calls in the record.
FakeRec *rec(const jobInfoEnt *job) {
    return (FakeRec *)job;
}
// The result is a disguised FakeRec and no real jobInfoEnt. It may be passed along and turned back
// by rec, but reading a jobInfoEnt member through it would read the bytes of the strings.
const jobInfoEnt *asJob(FakeRec &r) {
    return (const jobInfoEnt *)&r;
}

// The renderer contract in small. A text that fits is copied with its terminator and its length
// returned, so the result is below size. One that doesn't fit leaves buf alone and returns the
// room needed, which is above size. "abc" gives 3 with size 4, but 4 with size 3.
int putText(const std::string &s, char *buf, int size) {
    if ((int)s.size() + 1 > size) return (int)s.size() + 1;
    memcpy(buf, s.c_str(), s.size() + 1);
    return (int)s.size();
}
int gvId(const jobInfoEnt *j, char *b, int n) {
    return putText(rec(j)->id, b, n);
}
int gvUser(const jobInfoEnt *j, char *b, int n) {
    return putText(rec(j)->user, b, n);
}
int gvQueue(const jobInfoEnt *j, char *b, int n) {
    return putText(rec(j)->queue, b, n);
}
int gvMem(const jobInfoEnt *j, char *b, int n) {
    return putText(rec(j)->mem, b, n);
}
// The value is 5003 characters long and so needs 5004 bytes. With a smaller buffer the first call
// reports that number and a second call has to fetch the text.
int gvBig(const jobInfoEnt *j, char *b, int n) {
    rec(const_cast<jobInfoEnt *>(j))->calls++;
    return putText(std::string(5000, 'x') + "END", b, n);
}
/* Claims more room every time it is asked. */
int gvGreedy(const jobInfoEnt *, char *, int n) {
    // The answer is above n for whatever n is offered, so no retry can satisfy it and the engine
    // has to give up by itself.
    return n + 10;
}
int gvFail(const jobInfoEnt *, char *b, int n) {
    // The call is made for its side effect: the text left in the buffer is the reason the engine
    // quotes in its error message. The result is -1 whatever putText returns.
    return putText("no such thing", b, n) < 0 ? -1 : -1;
}

/* A column printer of its own: the cell marked, through print_default. */
void prStarred(const char *text, const colFmt *fmt) {
    // The star becomes part of the text before layout, so it counts towards the width: "alice" in
    // a cell of 8 gives "*alice" and two blanks. An empty value would no longer count as empty
    // either.
    print_default((std::string("*") + text).c_str(), fmt);
}

// Field markers set the flags of the record fields a column needs. This one sets none, so its
// columns are not reported by getUnsuptKeyword.
void sfNone(int *, int) {}
void sfLow(int *f, int) {
    f[3] = 1;
}
// Flag 100 is the one UnsupportedFieldsAreNamedOnceAsTyped asks about; queue and mem carry it.
void sfHigh(int *f, int) {
    f[100] = 1;
}

// After the number, a row holds the field marker, the renderer, an optional printer, the
// recommended width, the names and an optional fixed header. The first name is the canonical one,
// so "id" gets the header JOBID. Keep jobid at index 0 and mem at index 3, because the token test
// looks the rows up there.
std::vector<column> fixtureTable() {
    return {
        {0, sfLow, gvId, nullptr, 7, {"jobid", "id"}, nullptr},
        {1, sfLow, gvUser, nullptr, 7, {"user"}, nullptr},
        {2, sfHigh, gvQueue, nullptr, 10, {"queue"}, nullptr},
        {3, sfHigh, gvMem, nullptr, 15, {"mem"}, nullptr},
        {4, sfNone, gvBig, nullptr, 10, {"big"}, nullptr},
        {5, sfNone, gvFail, nullptr, 10, {"fail"}, nullptr},
        {6, sfNone, gvGreedy, nullptr, 10, {"greedy"}, nullptr},
        {7, sfNone, gvQueue, nullptr, 9, {"fixed"}, "FIX_HDR"},
        {8, sfNone, gvUser, prStarred, 6, {"starred"}, nullptr},
    };
}

// Initialises the engine anew before each test. The tests then call parse, which fills recs, and
// hand recs with the returned column count to the display functions.
struct Engine : ::testing::Test {
    // Must live as long as recs is in use, since the parsed columns point back into these rows
    // through their row member.
    std::vector<column> table = fixtureTable();
    // Sized for the largest column count because parseFormatString is given no length for the
    // array.
    std::vector<colFmt> recs = std::vector<colFmt>(FLEX_MAX_COLUMNS);
    // A fatal failure here keeps the test body from running against an engine without a table.
    void SetUp() override { ASSERT_EQ(0, init_flexibleoutput(table.data(), (int)table.size())); }
    // Returns the number of columns parsed, or -1 when the format is refused.
    int parse(const char *fmt, int noheader = 0) { return parseFormatString(fmt, noheader, recs.data()); }
};

// Each case changes one thing in an otherwise acceptable row, and the limits are tried on both
// sides: 4096 and 4097 for the width, 64 and 65 for a name, eight and nine names.
TEST(FlexInit, RefusesFaultyTablesWithTheirMessage) {
    // The rows hold just the c_str() pointers of these two strings, so the strings have to outlive
    // the cases.
    static const std::string longName(65, 'a');
    static const std::string maxName(64, 'a');
    struct Case {
        const char *what;
        column row;
        const char *message; /* null: accepted */
    } cases[] = {
        {"width 0",
         {9, sfNone, gvId, nullptr, 0, {"w"}, nullptr},
         "Recomended width for w must be between 1 and 4096.\n"},
        {"width 4097",
         {9, sfNone, gvId, nullptr, 4097, {"w"}, nullptr},
         "Recomended width for w must be between 1 and 4096.\n"},
        {"width 4096", {9, sfNone, gvId, nullptr, 4096, {"w"}, nullptr}, nullptr},
        {"no renderer",
         {9, sfNone, nullptr, nullptr, 5, {"r"}, nullptr},
         "Except print(), other callback functions of r cannot be NULL.\n"},
        {"no field marker",
         {9, nullptr, gvId, nullptr, 5, {"r"}, nullptr},
         "Except print(), other callback functions of r cannot be NULL.\n"},
        {"no name", {9, sfNone, gvId, nullptr, 5, {nullptr}, nullptr}, "No.1 column has no name.\n"},
        {"ninth name",
         {9, sfNone, gvId, nullptr, 5, {"a", "b", "c", "d", "e", "f", "g", "h", "ninth"}, nullptr},
         "Number of name(ninth) must be between 1 and 8.\n"},
        {"eight names",
         {9, sfNone, gvId, nullptr, 5, {"a", "b", "c", "d", "e", "f", "g", "h"}, nullptr},
         nullptr},
        {"empty name",
         {9, sfNone, gvId, nullptr, 5, {"x", ""}, nullptr},
         "Length of name() must be between 1 and 64.\n"},
        {"65 characters",
         {9, sfNone, gvId, nullptr, 5, {longName.c_str()}, nullptr},
         nullptr /* message checked below */},
        {"64 characters", {9, sfNone, gvId, nullptr, 5, {maxName.c_str()}, nullptr}, nullptr},
        {"delimiter inside",
         {9, sfNone, gvId, nullptr, 5, {"mydelimiter"}, nullptr},
         "delimiter can not occur in keyword(mydelimiter).\n"},
        {"name of an earlier row",
         {9, sfNone, gvId, nullptr, 5, {"other", "first"}, nullptr},
         "One name(first) can not be used twice.\n"},
        {"name twice in its row",
         {9, sfNone, gvId, nullptr, 5, {"dup", "dup"}, nullptr},
         "One name(dup) can not be used twice.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The row under test comes second, so that it can clash with the name "first" of the row
        // before it. This is also why the message for a missing name says No.1: the count starts
        // at 0.
        column rows[2] = {{0, sfNone, gvId, nullptr, 5, {"first"}, nullptr}, c.row};
        tqtest::FdCapture err(2);
        int r = init_flexibleoutput(rows, 2);
        std::string msg = err.stop();
        // This case has a null message although it is refused, because its message contains
        // longName and is built here. The check must therefore come before the branches that read
        // null as accepted.
        if (std::string(c.what) == "65 characters") {
            EXPECT_EQ(-1, r);
            EXPECT_EQ("Length of name(" + longName + ") must be between 1 and 64.\n", msg);
        } else if (c.message) {
            EXPECT_EQ(-1, r);
            EXPECT_EQ(c.message, msg);
        } else {
            EXPECT_EQ(0, r);
            EXPECT_EQ("", msg);
        }
    }
    EXPECT_EQ(-1, init_flexibleoutput(nullptr, 3));
    column one = {0, sfNone, gvId, nullptr, 5, {"x"}, nullptr};
    EXPECT_EQ(-1, init_flexibleoutput(&one, 0));
}

// The engine's state is global, so a refused table must leave nothing that a later parse could
// use. It does without the Engine fixture, whose SetUp would install a good table first.
TEST(FlexInit, AFailedTableLeavesTheEngineUninitialised) {
    column bad = {0, sfNone, gvId, nullptr, 0, {"jobid"}, nullptr};
    tqtest::FdCapture err(2);
    EXPECT_EQ(-1, init_flexibleoutput(&bad, 1));
    std::vector<colFmt> recs(FLEX_MAX_COLUMNS);
    EXPECT_EQ(-1, parseFormatString("jobid", 0, recs.data()));
    // Searches instead of comparing, because the capture also holds the message about the width 0
    // that came first.
    EXPECT_NE(std::string::npos, err.stop().find("Flexible output framework is not initialized.\n"));
}

TEST_F(Engine, RefusesBadFormatsWithTheirMessage) {
    // The %s in these three messages stands for the field name and is filled in by the loop below.
    const char *width =
        "The specified width of the <%s> field in the format string is incorrect. The width must be "
        "an integer between 1 and 4096.\n";
    const char *unit =
        "The specified unit of the <%s> field in the format string is incorrect. You can use the "
        "following units: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB (or "
        "Z), S.\n";
    const char *noUnit = "The <%s> field does not support to specify a unit.\n";
    // One character over the limit of 2048.
    std::string tooLong(2049, 'a');
    struct Case {
        std::string format;
        std::string message;
    } cases[] = {
        {"", "The length of format string must be an integer between 1 and 2048.\n"},
        {tooLong, "The length of format string must be an integer between 1 and 2048.\n"},
        {" \t ",
         "You cannot specify just the space in the format string. Specify at least one field to display.\n"},
        {"delimiter=','",
         "You cannot specify just the delimiter in the format string. Specify at least one field to "
         "display.\n"},
        {"jobid delimiter=','x", "The delimiter in the format string is invalid.\n"},
        {"jobid delimiter=',,'", "The delimiter in the format string is invalid.\n"},
        {"jobid delimiter=',\"", "The delimiter in the format string is invalid.\n"},
        {"jobid delimiter='", "The delimiter in the format string is invalid.\n"},
        {"jobiddelimiter=','", "The delimiter in the format string is invalid.\n"},
        {"jobid delimiter=',' delimiter=';'",
         "You cannot specify the delimiter more than once in the format string.\n"},
        {"jobid nosuch", "<nosuch> in the format string is not a valid field name.\n"},
        {"NoSuch:5", "<NoSuch> in the format string is not a valid field name.\n"},
        {"jobid:0", width},
        {"jobid:4097", width},
        {"jobid:99999999999999999999", width},
        {"jobid:12a", width},
        {"jobid:--5", width},
        {"jobid:x", width},
        {"jobid::G", noUnit},
        {"queue:10:", noUnit},
        {"mem:10:mb", unit},
        {"mem:10:SB", unit},
        {"mem::GBB", unit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        tqtest::FdCapture err(2);
        EXPECT_EQ(-1, parse(c.format.c_str()));
        std::string expected = c.message;
        // The field name is the part of the format before the first colon, so "jobid:12a" puts
        // "jobid" into the message. Messages without %s are compared as they stand.
        size_t at = expected.find("%s");
        if (at != std::string::npos) {
            std::string name = c.format.substr(0, c.format.find(':'));
            expected.replace(at, 2, name);
        }
        EXPECT_EQ(expected, err.stop());
    }
    EXPECT_EQ(-1, parseFormatString("jobid", 0, nullptr));
}

// Width 0 means that no width was asked for, while a bare colon takes the recommended width of the
// row: "jobid" gives 0 and "jobid:" gives 7. A minus sign selects right alignment with or without
// a number. Units are stored as digit texts with the numbers of string2TavUnit, and "0" means
// none.
TEST_F(Engine, TokensGiveWidthAlignmentUnitAndHeader) {
    struct Case {
        const char *token;
        const char *header;
        int width, align;
        const char *unit;
    } cases[] = {
        {"jobid", "JOBID", 0, FLEX_ALIGN_LEFT, "0"},
        {"jobid:", "JOBID", 7, FLEX_ALIGN_LEFT, "0"},
        {"jobid:-", "JOBID", 7, FLEX_ALIGN_RIGHT, "0"},
        {"jobid:-12", "JOBID", 12, FLEX_ALIGN_RIGHT, "0"},
        {"jobid:4096", "JOBID", 4096, FLEX_ALIGN_LEFT, "0"},
        {"JobId:3", "JOBID", 3, FLEX_ALIGN_LEFT, "0"},
        {"ID", "JOBID", 0, FLEX_ALIGN_LEFT, "0"},
        {"mem::G", "MEM", 15, FLEX_ALIGN_LEFT, "3"},
        {"mem:10:MB", "MEM", 10, FLEX_ALIGN_LEFT, "2"},
        {"MEM:-:S", "MEM", 15, FLEX_ALIGN_RIGHT, "8"},
        {"mem:-20:ZB", "MEM", 20, FLEX_ALIGN_RIGHT, "7"},
        {"mem:5:", "MEM", 5, FLEX_ALIGN_LEFT, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.token);
        ASSERT_EQ(1, parse(c.token));
        EXPECT_STREQ(c.header, recs[0].header);
        EXPECT_EQ(c.width, recs[0].width);
        EXPECT_EQ(c.align, recs[0].align);
        EXPECT_STREQ(c.unit, recs[0].unit);
        EXPECT_EQ('-', recs[0].fill);
        EXPECT_EQ(' ', recs[0].delimiter);
        // The headers in the cases are JOBID and MEM, so the first letter is enough to choose
        // between row 0 and row 3.
        EXPECT_EQ(&table[c.header[0] == 'J' ? 0 : 3], recs[0].row);
    }
    // A tab separates fields as a blank does. With noheader set the header is empty, but name
    // still keeps the spelling that was typed.
    ASSERT_EQ(2, parse("Id\tuser", 1));
    EXPECT_STREQ("Id", recs[0].name);
    EXPECT_STREQ("", recs[0].header);
    EXPECT_STREQ("", recs[1].header);
}

TEST_F(Engine, LongestFormatIsAcceptedAndTheDelimiterMayStandAnywhere) {
    std::string fmt;
    // Stops after 409 rounds at 2045 characters, since a further "user " would make 2050.
    while (fmt.size() + 5 <= 2048)
        fmt += "user ";
    // Pads the last three characters up to 2048. The next lines turn them into " id", so the
    // format ends in a field right at the limit and holds 410 fields.
    fmt.append(2048 - fmt.size(), ' ');
    fmt.back() = 'd';
    fmt[fmt.size() - 2] = 'i';
    fmt[fmt.size() - 3] = ' ';
    ASSERT_EQ(2048u, fmt.size());
    EXPECT_GT(parse(fmt.c_str()), 400);

    // The delimiter clause may come first and take either kind of quote. It is not counted as a
    // column, hence 2.
    ASSERT_EQ(2, parse("delimiter=\";\" jobid user"));
    EXPECT_EQ(';', recs[0].delimiter);
    ASSERT_EQ(2, parse("jobid\tdelimiter='|'\tuser"));
    EXPECT_EQ('|', recs[1].delimiter);
}

TEST_F(Engine, RowsPadCutAndCentreCellsAndTheHeaderComesOnce) {
    FakeRec a{"101", "alice", "normal", ""};
    FakeRec b{"102", "bartholomew", "", "5 G"};
    // Covers four layouts at once: right-aligned in 5, cut to 4, natural length, and the
    // recommended width of 15. The empty mem value shows as a centred '-' with seven blanks on
    // each side, and the empty queue without a width as a single '-'.
    ASSERT_EQ(4, parse("jobid:-5 user:4 queue mem: delimiter='|'"));
    tqtest::FdCapture out(1);
    display_flexibleOutput(asJob(a), recs.data(), 4);
    // The second call must not print the header again; it belongs to the first row after a parse.
    display_flexibleOutput(asJob(b), recs.data(), 4);
    EXPECT_EQ("JOBID|USER|QUEUE|MEM            \n"
              "  101|alic|normal|       -       \n"
              "  102|bart|-|5 G            \n",
              out.stop());
}

// prStarred writes its cell itself through print_default, so whatever the engine has gathered for
// the cells to its left must be out before it is called. Otherwise the starred cells would come
// out of order.
TEST_F(Engine, AColumnsOwnPrinterKeepsItsPlaceInTheRow) {
    FakeRec a{"101", "alice", "normal", ""};
    FakeRec b{"102", "bo", "short", ""};
    ASSERT_EQ(4, parse("jobid starred queue:-7 starred:8"));
    tqtest::FdCapture out(1);
    display_flexibleOutput(asJob(a), recs.data(), 4);
    display_flexibleOutput(asJob(b), recs.data(), 4);
    EXPECT_EQ("JOBID STARRED   QUEUE STARRED \n"
              "101 *alice  normal *alice  \n"
              "102 *bo   short *bo     \n",
              out.stop());
}

/* A renderer's text is laid out in the row where it was rendered; every
 * cell must come out as print_default lays out the same text, and the
 * cells before and after it as they are. */
TEST_F(Engine, CellsOfARowAreLaidOutAsTheCellPrinterLaysThemOut) {
    // One character short of the greatest width, so a cell of 4096 has a single blank of padding
    // to place.
    const std::string wide(4095, 'w');
    struct Case {
        int width, align;
        std::string text;
    } cases[] = {
        {0, FLEX_ALIGN_LEFT, "abc"},     {0, FLEX_ALIGN_RIGHT, ""},       {5, FLEX_ALIGN_LEFT, "ab"},
        {5, FLEX_ALIGN_RIGHT, "ab"},     {6, FLEX_ALIGN_CENTER, "ab"},    {7, FLEX_ALIGN_CENTER, "ab"},
        {3, FLEX_ALIGN_LEFT, "abcdef"},  {3, FLEX_ALIGN_RIGHT, "abcdef"}, {3, FLEX_ALIGN_CENTER, "abcdef"},
        {4, FLEX_ALIGN_RIGHT, ""},       {1, FLEX_ALIGN_RIGHT, "x"},      {4096, FLEX_ALIGN_RIGHT, wide},
        {4096, FLEX_ALIGN_CENTER, wide}, {4096, FLEX_ALIGN_LEFT, "z"},    {2, FLEX_ALIGN_RIGHT, wide},
        {0, FLEX_ALIGN_LEFT, wide},
    };
    for (const Case &c : cases) {
        colFmt f = cellFormat(c.width, c.align);
        tqtest::FdCapture cell(1);
        print_default(c.text.c_str(), &f);
        std::string expect = cell.stop();

        FakeRec a{c.text, "before", "after", ""};
        ASSERT_EQ(3, parse("user jobid queue delimiter='|'", 1));
        // Overwrites the parsed column, which lets the test use centre alignment and the same
        // width and alignment that print_default was given above.
        recs[1].width = c.width;
        recs[1].align = c.align;
        tqtest::FdCapture out(1);
        display_flexibleOutput(asJob(a), recs.data(), 3);
        // Printing the same record twice shows whether the first row leaves anything behind that
        // changes the second.
        display_flexibleOutput(asJob(a), recs.data(), 3);
        std::string row = "before|" + expect + "|after\n";
        EXPECT_EQ(row + row, out.stop()) << c.width << " " << c.align << " " << c.text.size();
    }
}

TEST_F(Engine, NoHeaderMeansTheFirstRowIsTheFirstLine) {
    FakeRec a{"7", "u", "q", ""};
    // The 7 is followed by six blanks of padding, the delimiter and six more blanks before the
    // right-aligned u, thirteen in all.
    ASSERT_EQ(2, parse("jobid: user:-", 1));
    tqtest::FdCapture out(1);
    display_flexibleOutput(asJob(a), recs.data(), 2);
    display_flexibleOutput(asJob(a), recs.data(), 2);
    EXPECT_EQ("7             u\n7             u\n", out.stop());
}

TEST_F(Engine, FixedHeaderOfARowWinsOverTheCanonicalName) {
    FakeRec a{"7", "u", "q", ""};
    // The fixed column shows the queue text in its recommended width of 9, so FIX_HDR gets two
    // blanks of padding and then the delimiter.
    ASSERT_EQ(2, parse("fixed: jobid"));
    tqtest::FdCapture out(1);
    display_flexibleOutput(asJob(a), recs.data(), 2);
    EXPECT_EQ("FIX_HDR   JOBID\nq         7\n", out.stop());
}

TEST_F(Engine, AValueLargerThanTheBufferIsFetchedAgainAndPrintedWhole) {
    FakeRec a{"7", "u", "q", ""};
    ASSERT_EQ(2, parse("big jobid", 1));
    tqtest::FdCapture out(1);
    display_flexibleOutput(asJob(a), recs.data(), 2);
    EXPECT_EQ(std::string(5000, 'x') + "END 7\n", out.stop());
    // Two calls are expected: one that reports the room needed and one that delivers the text.
    EXPECT_EQ(2, a.calls);
}

TEST_F(Engine, AFailingRendererAbandonsTheRow) {
    FakeRec a{"7", "u", "q", ""};
    ASSERT_EQ(3, parse("jobid fail user", 1));
    tqtest::FdCapture out(1);
    tqtest::FdCapture err(2);
    display_flexibleOutput(asJob(a), recs.data(), 3);
    EXPECT_EQ("\ndisplay_flexibleOutput: Failed to get the value of fail: no such thing.\n", err.stop());
    // The cell before the failure has already gone out with its delimiter. Nothing follows it,
    // neither the user cell nor a newline.
    EXPECT_EQ("7 ", out.stop());

    // The greedy renderer never reports an error, so here it is the limit of two attempts that
    // ends the row.
    ASSERT_EQ(2, parse("jobid greedy", 1));
    tqtest::FdCapture out2(1);
    tqtest::FdCapture err2(2);
    display_flexibleOutput(asJob(a), recs.data(), 2);
    EXPECT_EQ("\ndisplay_flexibleOutput: Failed to get the value of greedy after two attempts.\n",
              err2.stop());
    EXPECT_EQ("7 ", out2.stop());
}

TEST_F(Engine, JsonObjectsAreKeyedByTheUpperCaseCanonicalName) {
    FakeRec a{"7", "", "q", ""};
    // Widths play no part in the JSON: "id:3" yields the unpadded "7" under JOBID, and the empty
    // user stays "" where a table row would show '-'.
    ASSERT_EQ(3, parse("id:3 user big"));
    json_object *obj = displayJobsWithJson(asJob(a), recs.data(), 3);
    ASSERT_NE(nullptr, obj);
    std::string expected = "{\"JOBID\":\"7\",\"USER\":\"\",\"BIG\":\"" + std::string(5000, 'x') + "END\"}";
    EXPECT_EQ(expected, json_object_to_json_string_ext(obj, JSON_C_TO_STRING_PLAIN));
    json_object_put(obj);

    ASSERT_EQ(2, parse("jobid fail"));
    tqtest::FdCapture err(2);
    // One failing renderer costs the whole object, so the caller gets null and not a partly filled
    // record.
    EXPECT_EQ(nullptr, displayJobsWithJson(asJob(a), recs.data(), 2));
    EXPECT_EQ("\ndisplayJobs_CJSON: Failed to get the value of fail: no such thing.\n", err.stop());
    EXPECT_EQ(nullptr, displayJobsWithJson(nullptr, recs.data(), 2));
}

/* The host usage column hands over a JSON array when the record has usage
 * (the mem text here) and an empty text otherwise; two more columns share
 * one fixed header. */
int gvUsage(const jobInfoEnt *j, char *b, int n) {
    if (!rec(j)->mem.empty()) {
        // The array is handed over through the global json_hrusage and not through the buffer. An
        // array still held there is released first, or it would leak when the pointer is replaced.
        if (json_hrusage) json_object_put(json_hrusage);
        json_hrusage = json_object_new_array();
        json_object_array_add(json_hrusage, json_object_new_string(rec(j)->mem.c_str()));
    }
    return putText("", b, n);
}
// Succeeds or fails depending on the record, so one format can meet a failing record between good
// ones.
int gvFailOnEmptyQueue(const jobInfoEnt *j, char *b, int n) {
    if (rec(j)->queue.empty()) return putText("no queue", b, n) < 0 ? -1 : -1;
    return putText(rec(j)->queue, b, n);
}

// Replaces the SetUp of Engine without calling it, so the table is built and the engine
// initialised here.
struct ReusedJson : Engine {
    void SetUp() override {
        table = fixtureTable();
        table.push_back({8, sfNone, gvUsage, nullptr, 10, {"hrusage"}, nullptr});
        table.push_back({9, sfNone, gvId, nullptr, 10, {"first"}, "SAME"});
        table.push_back({10, sfNone, gvUser, nullptr, 10, {"second"}, "SAME"});
        table.push_back({11, sfNone, gvFailOnEmptyQueue, nullptr, 10, {"strict"}, nullptr});
        // Must come after the last push_back, since growing the vector may move the rows that the
        // engine points to.
        ASSERT_EQ(0, init_flexibleoutput(table.data(), (int)table.size()));
    }
    /* The text of a fresh object of the record, or "null". */
    std::string fresh(FakeRec &r, int n) {
        json_object *obj = displayJobsWithJson(asJob(r), recs.data(), n);
        std::string text = obj ? json_object_to_json_string_ext(obj, JSON_C_TO_STRING_PRETTY) : "null";
        // The text belongs to the object, so it was copied into the std::string before this
        // release. json_object_put accepts the null of a failed record.
        json_object_put(obj);
        return text;
    }
    std::string reused(FakeRec &r, int n) {
        // The object stays with the engine, which refills it for the next record, so it is not
        // released here. The const_cast is needed because the json-c printer takes a non-const
        // pointer.
        const json_object *obj = displayJobsWithJsonReused(asJob(r), recs.data(), n);
        return obj ? json_object_to_json_string_ext(const_cast<json_object *>(obj), JSON_C_TO_STRING_PRETTY)
                   : "null";
    }
};

TEST_F(ReusedJson, TheRefilledObjectPrintsLikeAFreshOneRecordAfterRecord) {
    /* texts growing, shrinking and emptied, host usage coming and going,
     * a failing record in between, text that needs escaping */
    std::vector<FakeRec> records = {
        {"1", "alice", "normal", ""},
        {std::string(300, '9'), "", "q", "h1 gpu"},
        {"7", "bob \"x\"\n\t/", "short", ""},
        {"8", "carol", "", "h2"},
        {"9", "", "long queue name here", "h3"},
        {"", "d", "x", ""},
    };
    const struct {
        const char *format;
        int noheader;
    } formats[] = {
        {"jobid user hrusage strict", 0},
        /* the same key twice: JOBID, and two fixed SAME headers, where the
         * later column's value wins */
        {"first jobid user second id hrusage strict", 0},
        /* without headers every column has the empty key */
        {"jobid user strict", 1},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        int n = parse(f.format, f.noheader);
        ASSERT_GT(n, 0);
        for (size_t i = 0; i < records.size(); i++) {
            SCOPED_TRACE(i);
            tqtest::FdCapture err(2);
            // For the record with the empty queue both sides give "null", and the next record
            // shows whether the reused object recovered from the failure.
            std::string want = fresh(records[i], n);
            EXPECT_EQ(want, reused(records[i], n));
            err.stop();
            // The engine must have taken or dropped the usage array by now, also when a later
            // column failed. An array left here could turn up in the next record.
            EXPECT_EQ(nullptr, json_hrusage);
        }
    }
}

/* The -json document as jlist prints it after the records were added. */
std::string printedDocument(int jobs) {
    // The document covers the records added since the last printing. The tests rely on printing to
    // empty the store, as they print one document after another.
    return tqtest::printedBy([jobs](FILE *out) { jlistJsonPrintDocument(out, jobs); });
}

TEST_F(ReusedJson, TextRecordsGoInAsTheDocumentOfTheirObjects) {
    /* texts growing past the usual buffer, emptied, escaped; a failing
     * record in between; keys that repeat */
    std::vector<FakeRec> records = {
        {"1", "alice", "normal", ""},
        {std::string(300, '9'), "", "q", "h1"},
        {"7", "bob \"x\"\n\t/\x01\xc3\xa9", "short", ""},
        {"8", "carol", "", "h2"},
        {"9", "", "long queue name here", "h3"},
        {"", "d", "x", ""},
    };
    const struct {
        const char *format;
        int noheader;
    } formats[] = {
        {"jobid user strict big", 0},
        {"first jobid user second id strict", 0},
        {"jobid user strict", 1},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.format);
        int n = parse(f.format, f.noheader);
        ASSERT_GT(n, 0);
        tqtest::FdCapture err(2);
        int objects = 0, texts = 0;
        for (FakeRec &r : records) {
            // Gives null for the failing record, which is passed on all the same but not counted,
            // so the job count covers just the records that succeeded.
            json_object *obj = displayJobsWithJson(asJob(r), recs.data(), n);
            if (obj) objects++;
            jlistJsonAddRecord(obj);
        }
        std::string want = printedDocument(objects);
        for (FakeRec &r : records) {
            // There are three outcomes: 1 when the record was added, 0 when the columns can't go
            // in as texts, and another value when a renderer failed.
            int added = displayJobsJsonTexts(asJob(r), recs.data(), n);
            EXPECT_NE(0, added);
            if (added == 1) texts++;
        }
        EXPECT_EQ(objects, texts);
        // The texts must produce the same document, byte for byte, as the objects did.
        EXPECT_EQ(want, printedDocument(texts));
        err.stop();
    }
    /* a host usage column may hold an array: such records go as objects */
    ASSERT_EQ(2, parse("jobid hrusage"));
    // The first record has an empty mem and so no array, yet the answer is 0: the hrusage column
    // in the format decides, not the value. The empty document below shows that nothing was added.
    EXPECT_EQ(0, displayJobsJsonTexts(asJob(records[0]), recs.data(), 2));
    EXPECT_EQ("{\n  \"COMMAND\":\"jlist\",\n  \"JOBS\":0,\n  \"RECORDS\":[\n  ]\n}\n", printedDocument(0));
}

TEST_F(ReusedJson, ANewFormatInTheSameColumnsGetsItsOwnKeys) {
    FakeRec a{"5", "eve", "night", ""};
    ASSERT_EQ(2, parse("jobid user"));
    EXPECT_EQ(fresh(a, 2), reused(a, 2));
    // The new format has the same column count and fills the same recs array, so neither can tell
    // the engine that the keys changed. The expected text is spelled out to catch keys kept from
    // "jobid user".
    ASSERT_EQ(2, parse("queue mem"));
    EXPECT_EQ("{\n  \"QUEUE\":\"night\",\n  \"MEM\":\"\"\n}", reused(a, 2));
    EXPECT_EQ(nullptr, displayJobsWithJsonReused(nullptr, recs.data(), 2));
    EXPECT_EQ(nullptr, displayJobsWithJsonReused(asJob(a), recs.data(), 0));
}

TEST_F(Engine, UnsupportedFieldsAreNamedOnceAsTyped) {
    EXPECT_EQ(nullptr, getUnsuptKeyword(50));
    // Queue is typed twice but must be named once, and MEM keeps its upper case. Jobid and user
    // set flag 3 and are left out.
    ASSERT_EQ(5, parse("queue jobid MEM queue user"));
    char *text = getUnsuptKeyword(100);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("queue MEM", text);
    free(text);
    // A flag that no column sets gives an empty text, which the caller still has to free. Null is
    // the answer for flag 0, and before anything was parsed.
    text = getUnsuptKeyword(101);
    EXPECT_STREQ("", text);
    free(text);
    EXPECT_EQ(nullptr, getUnsuptKeyword(0));
}

TEST(FlexUnits, UnitWordsAreUpperCaseOnly) {
    struct Case {
        const char *word;
        int unit; /* -1: refused */
    } cases[] = {{"K", 1}, {"KB", 1},  {"M", 2},   {"GB", 3}, {"T", 4}, {"PB", 5},   {"E", 6}, {"ZB", 7},
                 {"S", 8}, {"SB", -1}, {"mb", -1}, {"k", -1}, {"", -1}, {"KBB", -1}, {"B", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        // Starts at a value that is no unit, so a call that returns 0 without storing one is
        // noticed.
        int u = -5;
        if (c.unit < 0) {
            EXPECT_EQ(-1, string2TavUnit(c.word, &u));
        } else {
            EXPECT_EQ(0, string2TavUnit(c.word, &u));
            EXPECT_EQ(c.unit, u);
        }
    }
}

TEST_F(Engine, ColumnUnitComesFromTheFormatThenFromTheDefault) {
    ASSERT_EQ(2, parse("mem::M user"));
    // The M from the format gives 2 and wins over the default G, which would give 3.
    EXPECT_EQ(2, getColumnUnitExt(gvMem, "G"));
    EXPECT_EQ(0, getColumnUnitExt(gvUser, nullptr));
    // The order of these calls matters. A refused default must not be kept, so the G that follows
    // still counts; after that it stays, and T doesn't change the 3 to 4.
    EXPECT_EQ(-1, getColumnUnitExt(gvUser, "bad"));
    EXPECT_EQ(3, getColumnUnitExt(gvUser, "G"));
    EXPECT_EQ(3, getColumnUnitExt(gvUser, "T")); /* kept once parsed */
}

// An empty value becomes the fill character and is centred even in a right-aligned cell. Odd
// padding puts the extra blank on the right: width 4 leaves three blanks, one before the '-' and
// two after. Longer texts are cut at the width, except that width 0 prints them whole.
TEST_F(Engine, CellPrinterCentresEmptyValuesWhateverTheAlignment) {
    struct Case {
        int width, align;
        const char *text;
        const char *out;
    } cases[] = {
        {5, FLEX_ALIGN_LEFT, "", "  -  "},       {4, FLEX_ALIGN_RIGHT, "", " -  "},
        {0, FLEX_ALIGN_LEFT, "", "-"},           {0, FLEX_ALIGN_RIGHT, "long text", "long text"},
        {3, FLEX_ALIGN_RIGHT, "abcdef", "abc"},  {6, FLEX_ALIGN_CENTER, "ab", "  ab  "},
        {7, FLEX_ALIGN_CENTER, "ab", "  ab   "}, {4, FLEX_ALIGN_RIGHT, "ab", "  ab"},
    };
    for (const Case &c : cases) {
        colFmt f = cellFormat(c.width, c.align);
        tqtest::FdCapture out(1);
        print_default(c.text, &f);
        EXPECT_EQ(c.out, out.stop()) << c.width << " " << c.text;
    }
}

} // namespace
