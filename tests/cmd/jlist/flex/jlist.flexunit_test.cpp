/* Resource columns of the flexible-output engine: the format parser with
 * wildcards, unit labels and run-time resource names, the printers that
 * append the labels, and the host's resource and GPU value tables. */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <json-c/json.h>

#include <set>
#include <string>
#include <vector>

#include "base/vuk/vukout.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "cmd/jlist/flex/jlist.flexunit.h"
#include "tests/standins/testutil.h"

namespace {

/* The parsed format the pseudo-rows look their resource up in. */
struct colFmt *current = nullptr;

// Returns the text's length when text and terminator fit. Otherwise it leaves the buffer untouched
// and returns the size needed. "hostA" returns 5 for a size of 6 or more, and 6 for a size of 5,
// so a result above the given size means nothing was written.
int putText(const char *text, char *buf, int size) {
    int len = (int)strlen(text);
    if (len + 1 > size) return len + 1;
    memcpy(buf, text, (size_t)len + 1);
    return len;
}
void noFields(int *, int) {}
int hostName(const struct jobInfoEnt *, char *b, int n) {
    return putText("hostA", b, n);
}
int status(const struct jobInfoEnt *, char *b, int n) {
    return putText("ok", b, n);
}
int mem(const struct jobInfoEnt *, char *b, int n) {
    return putText("12", b, n);
}
int swp(const struct jobInfoEnt *, char *b, int n) {
    return putText("-", b, n);
}
// The name comes from the record at flexColumnPosition in current, so current must point at the
// records being printed. One printer can thus serve every run-time resource name. A name without a
// value prints as empty text.
int resource(const struct jobInfoEnt *, char *b, int n) {
    const char *v = getAllRscValue(current[flexColumnPosition].name);
    return putText(v ? v : "", b, n);
}

// Each list of names ends with a null pointer. "mem" and "memory" are two spellings of one row, so
// asking for both yields a single column. The two pseudo-rows stand for names known only at run
// time and share the resource printer. The last member, where set, is a fixed header for the
// header line.
struct column table[] = {
    {0, noFields, hostName, nullptr, 10, {"HOST_NAME", nullptr}, nullptr},
    {1, noFields, status, nullptr, 6, {"status", nullptr}, nullptr},
    {2, noFields, mem, nullptr, 6, {"mem", "memory", nullptr}, nullptr},
    {3, noFields, swp, nullptr, 6, {"swp", nullptr}, nullptr},
    {4, noFields, resource, nullptr, 8, {FLEX_DYNAMIC_ROW, nullptr}, nullptr},
    {5, noFields, resource, nullptr, 8, {FLEX_GPU_ROW, nullptr}, nullptr},
    {6, noFields, status, nullptr, 8, {"load", nullptr}, "LOAD_NOW"},
};

struct tqInfo rscInfo;
struct resItem rscItems[2];

struct FlexUnit : ::testing::Test {
    // Room for four records, offered to the parser first. When a format yields more columns the
    // parser puts an array of its own in recs, so comparing recs with own.data() tells who owns
    // the records.
    std::vector<struct colFmt> own = std::vector<struct colFmt>(4);
    struct colFmt *recs = nullptr;
    int count = 0;
    // The hash tables must exist before names are added to them. Both registrations must return 0,
    // which also checks that neither name is still known from an earlier test, since a repeated
    // name returns -1.
    void SetUp() override {
        ASSERT_EQ(0, init_flexibleoutput(table, (int)(sizeof table / sizeof table[0])));
        init_DynamicResource_HashTab(4);
        init_GpuResource_HashTab(64);
        strcpy(rscItems[0].name, "licA");
        rscItems[0].valueType = TQ_NUMERIC;
        strcpy(rscItems[1].name, "site");
        rscItems[1].valueType = TQ_STRING;
        rscInfo.nRes = 2;
        rscInfo.resTable = rscItems;
        ASSERT_EQ(0, AddDynamicResourceName("licA"));
        ASSERT_EQ(0, AddDynamicResourceName("site"));
    }
    void TearDown() override {
        // Only an array made by the parser may be freed here; the vector releases its own storage.
        if (recs && recs != own.data()) free(recs);
        freeAllRscHT();
    }
    /* Parses into the test's own four records; the result and stderr. */
    int parse(const char *format, std::string *err = nullptr, int keepCase = 0) {
        if (recs && recs != own.data()) free(recs);
        // The pointer and the capacity are set anew for each parse because the parser receives
        // both by address and may change them. Without this a second parse would start from the
        // array just freed.
        recs = own.data();
        count = (int)own.size();
        tqtest::FdCapture e(2);
        int n = parseFormatStringForUnit(format, 0, &count, &recs, &rscInfo, keepCase);
        std::string text = e.stop();
        if (err) *err = text;
        current = recs;
        return n;
    }
    // Expects the result of the latest parse. A refused format's -1 gives an empty list, as the
    // loop then never runs.
    std::vector<std::string> names(int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; i++)
            v.push_back(recs[i].name);
        return v;
    }
};

TEST_F(FlexUnit, WidthsAndUnitLabels) {
    // A part that starts with a letter is read as a unit and leaves the width at 0. The minus sign
    // of "-8" is not kept in the width: it becomes right alignment, with a width of 8.
    ASSERT_EQ(2, parse("mem:GB status:-8"));
    EXPECT_EQ(0, recs[0].width);
    EXPECT_STREQ("GB", recs[0].unit);
    EXPECT_STREQ("mem", recs[0].header); /* the canonical name as it stands */
    EXPECT_EQ(8, recs[1].width);
    EXPECT_EQ(FLEX_ALIGN_RIGHT, recs[1].align);
    ASSERT_EQ(1, parse("memory:10:S"));
    EXPECT_EQ(10, recs[0].width);
    EXPECT_STREQ("S", recs[0].unit);
    EXPECT_STREQ("memory", recs[0].name);

    struct {
        const char *format, *message;
    } refused[] = {
        {"status:S", "Error in <status>: This built-in resource cannot use the specified unit \"S\".\n"},
        {"mem:D", "Error in <mem>: This built-in resource cannot use the specified unit \"D\".\n"},
        {"mem:0", "Error in <mem:0>: The specified width in the format string must be an integer between 1 "
                  "and 4096.\n"},
        {"mem:4097", "must be an integer between 1 and 4096"},
        {"mem:GB:x", "must be an integer between 1 and 4096"},
        {"mem:10x", "must be an integer between 1 and 4096"},
        {"mem:", "Error in <mem:>: The unit string must be between 1 and 3 characters wide.\n"},
        {"mem:10:", "The unit string must be between 1 and 3 characters wide"},
        {"mem:10:abcd", "Error in <mem>: The unit string must be between 1 and 3 characters wide.\n"},
        {"mem:10:9x", "Error in <mem>:  The first character in the unit string must be a letter.\n"},
        {"mem:a-b", "The second and third characters in the unit string must be alphanumeric"},
        /* a label's characters are judged before its length */
        {"mem:10:9abc", "Error in <mem>:  The first character in the unit string must be a letter.\n"},
        {"mem:10:a-cd", "Error in <mem>:  The second and third characters in the unit string must be "
                        "alphanumeric.\n"},
        {"site:S", "Error in <site>: This field cannot use the specified unit \"S\" because it is not a "
                   "numeric type.\n"},
        {"nosuch", "<nosuch> in the format string is not a valid field name.\n"},
        {"#dynamic_resource", "<#dynamic_resource> in the format string is not a valid field name.\n"},
        {"m*m*", "The <m*m*> field cannot contain more than one wildcard (*) character.\n"},
        {"zz*", "There are no output fields that match the specified output field string.\n"},
    };
    // Each message is searched for as a part of the captured error text, so an entry may give just
    // the words that tell its refusal from the others.
    for (const auto &c : refused) {
        std::string err;
        EXPECT_EQ(-1, parse(c.format, &err)) << c.format;
        EXPECT_NE(std::string::npos, err.find(c.message)) << c.format << ": " << err;
    }
    EXPECT_EQ(1, parse("licA:D", nullptr, 1)); /* a numeric resource may (its name in its own case) */
}

TEST_F(FlexUnit, WildcardsAndRunTimeNames) {
    std::vector<hostInfoEnt> hosts(2);
    // The braces zero both records, so the second host reports no GPUs and the first has nothing
    // but its count set.
    gpuHostData four{}, none{};
    four.ngpus = 4;
    hosts[0].gpuData = &four;
    hosts[1].gpuData = &none;
    AddGpuResourceName(hosts.data(), 2);
    int n = parse("gpu_mode*");
    ASSERT_EQ(16, n); /* at least eight GPUs are named; the pattern also matches gpu_model */
    std::vector<std::string> got = names(n);
    // Compared as a set because the order of wildcard matches is not part of the check. Two base
    // names with the numbers 0 to 7 make 16 entries, and as the parser also returned 16 columns,
    // equal sets prove that none came twice.
    std::set<std::string> want;
    for (const char *base : {"gpu_mode", "gpu_model"})
        for (int g = 0; g < 8; g++)
            want.insert(base + std::to_string(g));
    EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), want);
    EXPECT_STREQ(FLEX_GPU_ROW, recs[0].row->names[0]);
    EXPECT_NE(recs, own.data()); /* more columns than the four records: a new array */

    /* rows first, each once; then the dynamic resources */
    n = parse("s* mem memory licA lic* gpu_driver", nullptr, 1);
    // "s*" gives status, swp and site. "mem" adds one column and "memory" none, being the same
    // row; "licA" adds one and "lic*" only finds it again; "gpu_driver" is the sixth. The first
    // two are compared as a set, so their mutual order is left open, while the rest must come in
    // this order.
    got = names(n);
    ASSERT_EQ(6u, got.size());
    EXPECT_EQ(std::set<std::string>(got.begin(), got.begin() + 2), (std::set<std::string>{"status", "swp"}));
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()),
              (std::vector<std::string>{"site", "mem", "licA", "gpu_driver"}));

    std::string err;
    // SetUp has already registered this name, so a second registration is refused.
    EXPECT_EQ(-1, AddDynamicResourceName("licA"));
    EXPECT_EQ(1, parse("HOST_NAME", &err, 1));
    EXPECT_EQ(-1, parse("HOST_NAME", &err)); /* folded to lower case, no such name */
}

TEST_F(FlexUnit, PrintersAppendTheLabels) {
    char *rn[] = {(char *)"licA"};
    char *rv[] = {(char *)"3"};
    fillAllRscHT(4, rn, rv, 1, nullptr, nullptr, nullptr, 0, 0);
    /* a row with a fixed header shows it in the header line, as the job
     * rows do; the JSON keys stay the record's headers */
    ASSERT_EQ(5, parse("HOST_NAME:8 load:8 mem:G swp:KB licA:4:lic", nullptr, 1));
    tqtest::FdCapture out(1);
    // The printers in the table never read the job record, so the address of any object will do.
    int dummy = 0;
    // Printed twice to show that the header line appears once, before the first row, and not again
    // for the second.
    display_flexibleOutput_ForUnit((const struct jobInfoEnt *)&dummy, recs, 5);
    display_flexibleOutput_ForUnit((const struct jobInfoEnt *)&dummy, recs, 5);
    // Standard output is buffered, so the rows must be flushed while the capture still holds the
    // descriptor.
    fflush(stdout);
    // A width cuts the header as well: HOST_NAME at 8 becomes HOST_NAM. The label follows the
    // value directly, 12 with G giving 12G, but a "-" stays without one.
    EXPECT_EQ("HOST_NAM LOAD_NOW mem swp licA\nhostA    ok       12G - 3lic\nhostA    ok       12G - 3lic\n",
              out.stop());

    // The unit form adds the labels and turns the "-" of swp into an empty string. The plain form
    // further down gives the same records without labels and keeps the "-".
    json_object *o = display_JSON_Records_ForUnit((const struct jobInfoEnt *)&dummy, recs, 5);
    ASSERT_NE(nullptr, o);
    EXPECT_STREQ("{ \"HOST_NAME\": \"hostA\", \"load\": \"ok\", \"mem\": \"12G\", \"swp\": \"\", "
                 "\"licA\": \"3lic\" }",
                 json_object_to_json_string(o));
    // The text returned by json_object_to_json_string belongs to the object, so it has to be
    // compared before the object is released.
    json_object_put(o);
    o = display_JSON_Records((const struct jobInfoEnt *)&dummy, recs, 5);
    EXPECT_STREQ("{ \"HOST_NAME\": \"hostA\", \"load\": \"ok\", \"mem\": \"12\", \"swp\": \"-\", "
                 "\"licA\": \"3\" }",
                 json_object_to_json_string(o));
    json_object_put(o);
}

TEST_F(FlexUnit, HostValuesKeepTheFirstOfTwoNames) {
    char *names[] = {(char *)"licA", (char *)"licA", (char *)"site"};
    char *values[] = {(char *)"1", (char *)"2", nullptr};
    char *names2[] = {(char *)"r15s", (char *)"ut", (char *)"io"};
    float values2[] = {0.5f, 1234567.0f, 7.0f};
    char *formats[] = {(char *)"%.1f", (char *)"%.0f", (char *)"%.0f"};
    tqtest::FdCapture e(2);
    // Two sources fill one table: names with ready text, then names with numbers and a print
    // format each. The second licA is reported and dropped, and site, whose value is null, gets no
    // entry.
    fillAllRscHT(8, names, values, 3, names2, values2, formats, 3, 1);
    std::string err = e.stop();
    EXPECT_EQ("Duplicate resource name(licA).Its value(2) is ignored .\n", err);
    EXPECT_STREQ("1", getAllRscValue("licA"));
    EXPECT_EQ(nullptr, getAllRscValue("site"));
    EXPECT_STREQ("   0.5", getAllRscValue("r15s")); /* short: right-aligned after a blank */
    EXPECT_STREQ("1234567", getAllRscValue("ut"));  /* long enough to stand as it is */
    EXPECT_STREQ("   7", getAllRscValue("io"));
    // The field of ut is four characters wide, a blank and three digits, so 1234567 is cut to "
    // 123". The first call kept all seven digits because its last argument was 1.
    fillAllRscHT(8, nullptr, nullptr, 0, names2, values2, formats, 3, 0);
    EXPECT_STREQ(" 123", getAllRscValue("ut")); /* without fit everything is cut to its field */
    EXPECT_EQ(nullptr, getAllRscValue("licA")); /* the table was rebuilt */
}

TEST_F(FlexUnit, GpuValueTables) {
    char *names[] = {(char *)"ngpus", (char *)"ngpus_shared", (char *)"gpu_mode0", (char *)"gpu_temp1"};
    char *values[] = {(char *)"2", (char *)"1", (char *)"Shared", (char *)" 40C"};
    fillAllRscHT(8, names, values, 4, nullptr, nullptr, nullptr, 0, 0);
    EXPECT_EQ(2, getNgpus());
    int count = 0, ngpus = 0;
    gpuRscVal *host = fillTqgaugeGpuRVs(&count, &ngpus);
    EXPECT_EQ(8, count);
    EXPECT_EQ(2, ngpus);
    // Only entries that have a value get a header, and a null pointer ends the list. Here two of
    // the eight entries qualify.
    char **headers = getValidGpuRscHeaders(host, count);
    ASSERT_NE(nullptr, headers[1]);
    EXPECT_STREQ("ngpus", headers[0]);
    EXPECT_STREQ("ngpus_shared", headers[1]);
    EXPECT_EQ(nullptr, headers[2]);

    gpuRscVal *load = fillTqgaugeGpuloadRVs(&count, &ngpus);
    EXPECT_EQ(11, count);
    EXPECT_STREQ("gpu_mode", load[1].name);
    // The number at the end of a resource name selects the GPU: gpu_mode0 fills values[0]. No
    // gpu_mode1 was given, so values[1] holds a placeholder of 8 + 3 = 11 characters.
    EXPECT_STREQ("Shared", load[1].values[0]);
    EXPECT_STREQ("          -", load[1].values[1]); /* width of the name plus three */
    // Binary 11: both low bits are set although only the first GPU has a value for this resource.
    EXPECT_EQ(3u, load[1].mask);
    tqtest::FdCapture out(1);
    displayGpuRscValues(load + 1, 2, ngpus, 1, 1, 0);
    fflush(stdout);
    // This is the line of the second GPU: the 11-character placeholder of gpu_mode, then " 40C"
    // from gpu_temp1 with its own leading blank.
    EXPECT_EQ("          - 40C", out.stop());
    freeGpuRscVal(host, 8);
    freeGpuRscVal(load, 11);
    EXPECT_EQ(nullptr, getValidGpuRscHeaders(load, 11)[0]);
}

} // namespace
