/* Resource definitions: the built-in table, Resource-section lines, the
 * predefined external resources and the GPU switches, read through the
 * shared file reader. */
#include "base/lib/lib.resdef.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.sharedconf.h"
#include "tests/standins/testutil.h"

namespace {

// Holds a temporary directory, the captured log and the result of the latest read. Reading again
// rewrites the same file and replaces conf, so resource pointers should be fetched anew after each
// read.
struct Shared {
    tqtest::TempDir dir;
    tqtest::LogCapture log;
    sharedConf *conf = nullptr;
    std::string path;
    sharedConf *read(const std::string &text) {
        path = dir.write("tav.shared", text);
        // Clearing first means that later checks see only the messages of this read.
        log.clear();
        conf = tq_readshared(path.c_str());
        return conf;
    }
    /* A Resource section with the given header and rows. */
    sharedConf *resources(const std::string &header, const std::string &rows) {
        return read("Begin Resource\n" + header + "\n" + rows + "End Resource\n");
    }
    // The lookup takes a name but no configuration, and the index it returns is applied to conf.
    // Call this only after a successful read; a name that is not found gives null.
    const resItem *res(const char *name) const {
        int at = findSharedRes_(name);
        return at < 0 ? nullptr : &conf->tqinfo->resTable[at];
    }
};

// Sets the list of predefined resources to enable, before the read or query that is to use it. The
// slot owns a heap string, so the old one is freed and the new one copied; null clears it. The
// value stays for later tests, and enabling further names would change the totals of 26 expected
// by the tests above those that call this.
void setPredefined(const char *value) {
    free(genParams_[KEP_PREDEFINED_RESOURCES].paramValue);
    genParams_[KEP_PREDEFINED_RESOURCES].paramValue = value ? strdup(value) : nullptr;
}

TEST(BuiltInResources, TheTableStartsWithTheLoadIndices) {
    Shared s;
    // An empty file is accepted and yields just the built-in resources.
    ASSERT_NE(s.read(""), nullptr);
    const tqInfo *t = s.conf->tqinfo;
    // Rows name a position as well as a resource, because the order of the table is part of what
    // is checked. Flags are compared as plain numbers, so a change to the value of a flag constant
    // shows up here too.
    const struct {
        int at;
        const char *name;
        int type, order, flags, interval;
    } rows[] = {
        {0, "r15s", TQ_NUMERIC, INCR, 0x47, 15}, {3, "ut", TQ_NUMERIC, INCR, 0x07, 15},
        {7, "it", TQ_NUMERIC, DECR, 0x07, 30},   {8, "tmp", TQ_NUMERIC, DECR, 0x07, 120},
        {10, "mem", TQ_NUMERIC, DECR, 0x07, 15}, {11, "ncpus", TQ_NUMERIC, DECR, 0x105, 0},
        {17, "type", TQ_STRING, NA, 0x105, 0},   {21, "server", TQ_BOOLEAN, NA, 0x105, 0},
        {22, "hname", TQ_STRING, NA, 0x105, 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const resItem &item = t->resTable[r.at];
        EXPECT_STREQ(item.name, r.name);
        EXPECT_EQ(item.valueType, r.type);
        EXPECT_EQ(item.orderType, r.order);
        EXPECT_EQ(item.flags, r.flags);
        EXPECT_EQ(item.interval, r.interval);
    }
    // Positions 0 to 10 are the load indices and must be dynamic; the 12 after them, 11 to 22,
    // must not be.
    for (int i = 0; i < 23; i++)
        EXPECT_EQ((t->resTable[i].flags & RESF_DYNAMIC) != 0, i < 11) << t->resTable[i].name;
    EXPECT_STREQ(t->resTable[1].des, "1-minute CPU run queue length (alias: cpu)");
    /* The predefined ones enabled from the start follow. */
    EXPECT_STREQ(t->resTable[23].name, "nprocs");
    EXPECT_EQ(t->resTable[23].flags, RESF_GLOBAL);
    EXPECT_STREQ(t->resTable[25].name, "nthreads");
    // 23 table rows plus the three predefined resources at 23 to 25 make 26, the base for the
    // other totals in these tests.
    EXPECT_EQ(t->nRes, 26);
}

// A "-" leaves a column unset, and the rows show the defaults. An unset type means Boolean. A
// numeric resource is released and consumable unless told otherwise: load gets RESF_RELEASE from
// its "-", while the "n" of lic takes it away. An interval adds RESF_DYNAMIC, and the types other
// than numeric come out as not consumable.
TEST(ResourceSection, AcceptedResourcesGetTheirFlags) {
    Shared s;
    // 38 characters is the longest name accepted; the test of refused lines tries 39.
    const std::string name38(38, 'a');
    ASSERT_NE(s.resources("RESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE DESCRIPTION",
                          "load Numeric 60 N - - (site load)\n"
                          "lic numeric - y n y licences\n"
                          "quota NUMERIC - N - N -\n"
                          "fs Boolean - Y - - -\n"
                          "os String - - - - -\n"
                          "ext ! 30 - - - -\n" +
                              name38 +
                              " - - - - - -\n"
                              "setnprocs Numeric - N - - -\n"),
              nullptr);
    const struct {
        const char *name;
        int type, order, flags, interval;
    } want[] = {
        {"load", TQ_NUMERIC, DECR, RESF_GLOBAL | RESF_DYNAMIC | RESF_RELEASE, 60},
        {"lic", TQ_NUMERIC, INCR, RESF_GLOBAL, 0},
        {"quota", TQ_NUMERIC, DECR, RESF_GLOBAL | RESF_RELEASE | RESF_NOT_CONSUMABLE, 0},
        /* A Boolean resource keeps its line; INCREASING is ignored. */
        {"fs", TQ_BOOLEAN, NA, RESF_GLOBAL | RESF_NOT_CONSUMABLE, 0},
        {"os", TQ_STRING, NA, RESF_GLOBAL | RESF_NOT_CONSUMABLE, 0},
        {"ext", TQ_EXTERNAL, NA, RESF_GLOBAL | RESF_DYNAMIC | RESF_NOT_CONSUMABLE, 30},
        {name38.c_str(), TQ_BOOLEAN, NA, RESF_GLOBAL | RESF_NOT_CONSUMABLE, 0},
        /* Built in, yet a site may define it. */
        {"setnprocs", TQ_NUMERIC, DECR, RESF_GLOBAL | RESF_RELEASE, 0},
    };
    for (const auto &w : want) {
        SCOPED_TRACE(w.name);
        const resItem *r = s.res(w.name);
        // A missing resource prints the log, which holds the reason for the refusal.
        ASSERT_NE(r, nullptr) << s.log.text();
        EXPECT_EQ(r->valueType, w.type);
        EXPECT_EQ(r->orderType, w.order);
        EXPECT_EQ(r->flags, w.flags);
        EXPECT_EQ(r->interval, w.interval);
    }
    // The parentheses around a description are dropped, and a "-" becomes an empty text.
    EXPECT_STREQ(s.res("load")->des, "site load");
    EXPECT_STREQ(s.res("fs")->des, "");
    EXPECT_TRUE(
        s.log.has("(6): INCREASING <Y> is not used by the resource <fs> with type <BOOLEAN>; ignoring "
                  "INCREASING"));
    /* Only the numeric resource with an interval is a load index. */
    EXPECT_EQ(s.conf->tqinfo->numIndx, 12);
    // load is the one index added by the site, so the total above is the 11 built-in indices plus
    // 1.
    EXPECT_EQ(s.conf->tqinfo->numUsrIndx, 1);
    // All eight rows were added, including the one with the ignored INCREASING value.
    EXPECT_EQ(s.conf->tqinfo->nRes, 26 + 8);
}

// Each row breaks one rule and must leave the table at its 26 entries, with a message that gives
// the reason. Names already in the table are refused, and so is "cpu", which the table mentions
// only as an alias in a description. The last row has seven values for six columns.
TEST(ResourceSection, RefusedLines) {
    const std::string name39(39, 'b');
    const struct {
        const char *row; /* RESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE */
        const char *message;
    } cases[] = {
        {"num Numeric - - - -",
         "No INCREASING specified for a numeric resource <num>; ignoring resource <num>"},
        {"cpu Boolean - - - -", "Resource name cpu reserved or previously defined. Ignoring line"},
        {"login Boolean - - - -", "Resource name login reserved or previously defined. Ignoring line"},
        {"swap Boolean - - - -", "Resource name swap reserved or previously defined. Ignoring line"},
        {"idle Boolean - - - -", "Resource name idle reserved or previously defined. Ignoring line"},
        {"mem Boolean - - - -", "Resource name mem reserved or previously defined. Ignoring line"},
        {"slots Numeric - Y - -", "Batch built-in resource <slots> cannot be defined. Ignoring line"},
        {"maxslots Numeric - Y - -", "Batch built-in resource <maxslots> cannot be defined. Ignoring line"},
        {"nprocs Numeric - Y - -",
         "Predefined external resource <nprocs> cannot be overridden. Ignoring line"},
        {"a+b Boolean - - - -",
         "illegal character (one of ,.!-=+*/[]@:&|{}'`\"): in resource name:a+b, section "
         "resource, ignoring line"},
        {"9lives Boolean - - - -", "Resource name <9lives> begun with a digit is illegal; ignored"},
        {"t Float - - - -", "resource type <Float> for resource <t> is not valid; ignoring resource <t>"},
        {"i Numeric 0 Y - -", "INTERVAL <0> for resource <i> should be a integer greater than 0; ignoring"},
        {"o Numeric - maybe - -", "INCREASING <maybe> for resource <o> is not valid; ignoring resource <o>"},
        {"r Boolean - - Y -", "doresources:%f(3): RELEASE cannot be defined for resource <r> which isn't a "
                              "numeric resource; ignoring resource <r> in section resource"},
        {"r2 Numeric - Y x -", "RELEASE defined for resource <r2> should be 'Y', 'y', 'N' or 'n' not <x>"},
        {"c String - - - Y",
         "doresources: %f(3): CONSUMABLE cannot be defined for resource <c>. CONSUMABLE must "
         "be a numeric resource; ignoring resource <c> in section Resource"},
        {"c2 Numeric - Y - q", "CONSUMABLE defined for resource <c2> should be 'Y', 'y', 'N' or 'n' not <q>"},
        {"too many values here for the columns",
         "values do not match keys for section resource, ignoring line"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        // A new fixture for each row keeps the log and the file path apart from those of the other
        // rows.
        Shared s;
        ASSERT_NE(s.resources("RESOURCENAME TYPE INTERVAL INCREASING RELEASE CONSUMABLE",
                              std::string(c.row) + "\n"),
                  nullptr);
        EXPECT_EQ(s.conf->tqinfo->nRes, 26);
        std::string msg = c.message;
        // "%f" stands for the path of the temporary file, which is known only at run time.
        // Messages without it are compared as they are.
        if (size_t f = msg.find("%f"); f != std::string::npos) msg.replace(f, 2, s.path);
        EXPECT_TRUE(s.log.has(msg)) << s.log.text();
    }
    Shared s;
    // With the name as the only column no other rule can refuse the row, so the length of 39 alone
    // decides.
    ASSERT_NE(s.resources("RESOURCENAME", name39 + "\n"), nullptr);
    EXPECT_EQ(s.res(name39.c_str()), nullptr);
    EXPECT_TRUE(
        s.log.has("Resource name " + name39 +
                  " too long in section resource. Should be less than 39 characters,  ignoring line"));
    /* A header without names refuses every row. */
    ASSERT_NE(s.resources("TYPE", "Boolean\n"), nullptr);
    EXPECT_EQ(s.conf->tqinfo->nRes, 26);
    // The section is still read to its end, but without a name column no row can be used.
    EXPECT_TRUE(s.log.has("No RESOURCENAME given in section resource, ignoring line"));
}

TEST(ResourceSection, SectionForms) {
    Shared s;
    ASSERT_NE(s.read("Begin Resource\nRESOURCENAME = x\nEnd Resource\n"), nullptr);
    // The "KEY = value" form is recognised at the header line. The whole section is dropped, so
    // the general message about a missing section follows as well.
    EXPECT_TRUE(s.log.has("do_Resources: File " + s.path +
                          " at line 2: Horizontal resource section not implemented yet; use vertical format; "
                          "section ignored"));
    EXPECT_TRUE(s.log.has("Resource section missing or invalid"));
    ASSERT_NE(s.read("Begin Resource\n"), nullptr);
    EXPECT_TRUE(s.log.has("do_Resources: " + s.path + "(1): Premature EOF in section resource"));
    EXPECT_TRUE(s.log.has("Resource section missing or invalid"));
    /* Cut short after a row: the row stays and the section counts. */
    ASSERT_NE(s.read("Begin Resource\nRESOURCENAME\nfs\n"), nullptr);
    // Only the End line is missing here. The row was stored before the end of the file was
    // noticed.
    EXPECT_NE(s.res("fs"), nullptr);
    EXPECT_FALSE(s.log.has("Resource section missing or invalid"));
}

TEST(PredefinedResources, EnabledByNameWithoutCase) {
    // Must come before the read, during which the enabled resources are added. The three words
    // cover a name in the wrong case, one that the site may define itself, and one that matches
    // nothing.
    setPredefined("TLU setnprocs bogus");
    Shared s;
    ASSERT_NE(s.resources("RESOURCENAME TYPE INCREASING", "setnprocs Numeric Y\n"), nullptr);
    EXPECT_EQ(tq_isBuiltInExtRes("tlu"), 1);
    /* The later test is exact. */
    EXPECT_EQ(tq_isBuiltInExtRes("TLU"), 0);
    /* setnprocs may still be defined by the site. */
    EXPECT_EQ(tq_isBuiltInExtRes("setnprocs"), 0);
    // A predefined name that the list does not mention stays disabled.
    EXPECT_EQ(tq_isBuiltInExtRes("llu"), 0);
    // Enabled from the start, so it need not be in the list.
    EXPECT_EQ(tq_isBuiltInExtRes("nprocs"), 1);
    const resItem *tlu = s.res("tlu");
    ASSERT_NE(tlu, nullptr);
    EXPECT_EQ(tlu->flags, RESF_GLOBAL | RESF_DYNAMIC);
    EXPECT_EQ(tlu->interval, 15);
    // tlu has an interval and so counts as a load index; the site's setnprocs has none.
    EXPECT_EQ(s.conf->tqinfo->numUsrIndx, 1);
    /* The site's setnprocs stays; its predefined row is passed over. */
    EXPECT_EQ(s.res("setnprocs")->orderType, INCR);
    EXPECT_TRUE(
        s.log.has("tq_addBuiltInExtRes: resource setnprocs has defined in external resource, xvuk will "
                  "override predefined external resource"));
    // The two additions are tlu and the site's setnprocs. "bogus" adds nothing, and setnprocs is
    // not entered twice.
    EXPECT_EQ(s.conf->tqinfo->nRes, 26 + 2);
}

TEST(PredefinedResources, NoValidNameIsReportedUnderDebug) {
    setPredefined("nothing here");
    // Turns on the debug class that lets the message through. It is a global, so it goes back to 0
    // at the end.
    logclass = LC_EXEC;
    tqtest::LogCapture log;
    // No file is read in this test, so the query itself has to work through the list and log the
    // message.
    EXPECT_EQ(tq_isBuiltInExtRes("tlu"), 0);
    EXPECT_TRUE(log.has("There is no valid predefined resource in KEP_PREDEFINED_RESOURCES"));
    logclass = 0;
}

// -1 means undecided, and reading the file settles it. An undecided autoconfiguration becomes 1 if
// the file defines no GPU resource and 0 if it does, as with ngpus or gpu_model0. An undecided
// syntax then takes the same value: fs gives 1 and 1, ngpus gives 0 and 0. Values that were
// already decided stay, and with autoconfiguration at 0 an undecided syntax stays at -1.
TEST(GpuSwitches, SettleAfterTheFile) {
    const struct {
        int autoBefore, syntaxBefore;
        const char *rows;
        int autoAfter, syntaxAfter;
    } cases[] = {
        {-1, 0, "fs\n", 1, 0},         {-1, -1, "fs\n", 1, 1}, {-1, -1, "ngpus\n", 0, 0},
        {-1, 0, "gpu_model0\n", 0, 0}, {0, -1, "fs\n", 0, -1}, {1, 1, "ngpus\n", 1, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        // Both switches outlive a read, so each case sets them again, and does so before the file
        // is read.
        setGpuAutoConfigInLib(c.autoBefore);
        setTvqGpuNewSyntax(c.syntaxBefore);
        Shared s;
        ASSERT_NE(s.resources("RESOURCENAME", c.rows), nullptr);
        EXPECT_EQ(getGpuAutoConfigInLib(), c.autoAfter);
        EXPECT_EQ(getTvqGpuNewSyntax(), c.syntaxAfter);
    }
}

// Autoconfiguration reserves ngpus for itself. The new syntax rules out ngpus_shared, and its
// absence rules out ngpus_physical. An undecided syntax of -1 counts as disabled here, because
// with autoconfiguration at 0 the read does not settle it.
TEST(GpuSwitches, DecideWhichGpuNamesMayBeDefined) {
    const struct {
        int autoConfig, syntax;
        const char *name;
        const char *refusal; /* null when accepted */
    } cases[] = {
        {1, 0, "ngpus",
         "is already specified as a predefined external resource when TAV_GPU_AUTOCONFIG is enabled"},
        {0, 1, "ngpus_shared", "is uneffective when TVQ_GPU_NEW_SYNTAX is enabled"},
        {0, 1, "ngpus_physical", nullptr},
        {0, 0, "ngpus_physical", "is uneffective when TVQ_GPU_NEW_SYNTAX is disabled"},
        {0, -1, "ngpus_physical", "is uneffective when TVQ_GPU_NEW_SYNTAX is disabled"},
        {0, 0, "ngpus_shared", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setGpuAutoConfigInLib(c.autoConfig);
        setTvqGpuNewSyntax(c.syntax);
        Shared s;
        ASSERT_NE(s.resources("RESOURCENAME", std::string(c.name) + "\n"), nullptr);
        if (c.refusal) {
            EXPECT_EQ(s.res(c.name), nullptr);
            EXPECT_TRUE(s.log.has(std::string("do_Resource: ") + s.path + "(3): Resource <" + c.name + "> " +
                                  c.refusal))
                << s.log.text();
            // The refusal is logged as a warning.
            EXPECT_EQ(s.log.level(c.refusal), LOG_WARNING);
        } else {
            EXPECT_NE(s.res(c.name), nullptr);
        }
    }
    // With autoconfiguration off, both names below may be defined. The syntax switch still holds
    // the 0 of the last case.
    setGpuAutoConfigInLib(0);
    Shared s;
    ASSERT_NE(s.resources("RESOURCENAME", "gpu_model0\nngpus\n"), nullptr);
    // The numbered model name is marked as a GPU device; plain ngpus is not. Neither row gives a
    // type, so both are Boolean and hence not consumable.
    EXPECT_EQ(s.res("gpu_model0")->flags, RESF_GLOBAL | RESF_GPU_DEVICE | RESF_NOT_CONSUMABLE);
    EXPECT_EQ(s.res("ngpus")->flags, RESF_GLOBAL | RESF_NOT_CONSUMABLE);
}

} // namespace
