/*
 * Exercises how an -env value becomes the job's variable table, processEnvVarTable, together with
 * the snapshot it is compared with and the variables an xsend file brings in. The fixture fills
 * subEnvVarTable from a known environment; a test then changes the environment, calls
 * processEnvVarRequest and reads the outcome through job(). The tables, the saved xsend names and
 * the log text are process-wide, so the fixture drops the tables and names after a test. The last
 * test covers the string helpers without the fixture.
 */
#include "base/lib/lib.clock.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "tests/standins/testutil.h"

using tqtest::EnvGuard;
using tqtest::TempDir;

namespace {

// Keeps growing from test to test, so a test that searches it has to clear it first, or an older
// message would satisfy the search.
std::string logged;
void sink(int, const char *msg) {
    logged += msg;
    logged += '\n';
}

/* A submission that began with a known environment: BASE, KEEP and
 * JSEND_QUIET_INFO set, the snapshot taken, then changes made. */
class EnvOption : public ::testing::Test {
  protected:
    TempDir dir;
    // Built before SetUp runs, so the snapshot taken there already sees these settings. XE_ADDED
    // has to be absent from it, or setting it later would not count as an addition.
    EnvGuard host{"VIRTUAL_HOSTNAME", "hostx"};
    EnvGuard base{"XE_BASE", "orig"};
    EnvGuard keep{"XE_KEEP", "same"};
    EnvGuard quiet{"JSEND_QUIET_INFO", "y"};
    EnvGuard added{"XE_ADDED", nullptr};
    EnvGuard debug{"DEBUG", nullptr};
    void SetUp() override {
        // The xsend file path is built below this directory; envFile() relies on that prefix.
        tqTmpDir_ = strdup(dir.path.c_str());
        tq_setSyslogSink(sink);
        tq_setlogmask(LOG_UPTO(LOG_DEBUG));
        ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
    }
    void TearDown() override {
        // A test may have deleted a table itself, so a null slotPtr is checked before deleting.
        if (subEnvVarTable.slotPtr) h_delTab_(&subEnvVarTable);
        if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
        clearXsendEnvs(nullptr);
    }
    /* The job's value of a variable, or "<unset>". */
    static std::string job(const char *name) {
        hEnt *e = processEnvVarTable.slotPtr ? h_getEnt_(&processEnvVarTable, name) : nullptr;
        return e ? reinterpret_cast<char *>(e->hData) : "<unset>";
    }
    bool saw(const std::string &msg) const { return logged.find(msg) != std::string::npos; }
    void envFile(const std::string &text) {
        // dir.write() takes a name relative to the directory, so the directory and its slash are
        // cut off: with /tmp/ab the name starts at offset 7 + 1 = 8.
        char path[TVQ_XSEND_PATH_LEN];
        xsendModifyFilePath_(path, 1);
        dir.write(path + dir.path.size() + 1, text, 0600);
    }
};

// The comparison with the snapshot ignores letter case: "orig" against "ORIG" counts as unchanged,
// so XE_BASE stays out just like XE_KEEP.
TEST_F(EnvOption, NoneKeepsOnlyWhatChanged) {
    setenv("XE_ADDED", "new", 1);
    setenv("XE_BASE", "ORIG", 1); /* a change of letter case only */
    ASSERT_EQ(processEnvVarRequest("NONE"), 0);
    EXPECT_EQ(job("XE_ADDED"), "new");
    EXPECT_EQ(job("XE_BASE"), "<unset>");
    EXPECT_EQ(job("XE_KEEP"), "<unset>");
    EXPECT_EQ(job("JSEND_QUIET_INFO"), "y"); /* set by the programs themselves */
}

/* The entry point keeps its snapshot as texts: the table made from them
 * when -env reads it is the one the environment of the start gave, not
 * the environment of the time it is read. */
TEST_F(EnvOption, KeptSnapshotIsTheEnvironmentOfTheStart) {
    for (const char *value : {"NONE", "XE_KEEP"}) {
        SCOPED_TRACE(value);
        // Undoes the changes of the round before, so that both snapshots start from the same
        // environment.
        setenv("XE_BASE", "orig", 1);
        unsetenv("XE_ADDED");
        // Also discards the table SetUp made, which is why slotPtr is null right after it.
        ASSERT_EQ(snapshotSubEnv(), 0);
        EXPECT_EQ(subEnvVarTable.slotPtr, nullptr); /* nothing made yet */
        setenv("XE_ADDED", "new", 1);
        setenv("XE_BASE", "changed", 1);
        ASSERT_EQ(processEnvVarRequest(value), 0);
        EXPECT_EQ(job("XE_ADDED"), "new");
        EXPECT_EQ(job("XE_BASE"), "changed");
        EXPECT_EQ(job("XE_KEEP"), std::string(value) == "NONE" ? "<unset>" : "same");
        ASSERT_NE(subEnvVarTable.slotPtr, nullptr);
        hEnt *base = h_getEnt_(&subEnvVarTable, "XE_BASE");
        ASSERT_NE(base, nullptr);
        EXPECT_STREQ(reinterpret_cast<char *>(base->hData), "orig");
        EXPECT_EQ(h_getEnt_(&subEnvVarTable, "XE_ADDED"), nullptr);
        dropSubEnvSnapshot();
        EXPECT_EQ(subEnvVarTable.slotPtr, nullptr);
        EXPECT_EQ(subEnvSnapshotTable(), 0); /* nothing waits any more */
        EXPECT_EQ(subEnvVarTable.slotPtr, nullptr);
        // Without this the second round could find entries of the first.
        h_delTab_(&processEnvVarTable);
    }
}

// The keyword is taken in any letter case. The list starts from the whole environment, then ~
// takes a name out and NAME=value puts one in.
TEST_F(EnvOption, AllWithRemovalsAndSettings) {
    ASSERT_EQ(processEnvVarRequest("All, ~XE_KEEP, DEBUG=1"), 0);
    EXPECT_EQ(job("XE_BASE"), "orig");
    EXPECT_EQ(job("XE_KEEP"), "<unset>");
    EXPECT_EQ(job("DEBUG"), "1");
}

// Quotes protect a comma, so A becomes x,y. Blanks around names and values go, those inside the
// quotes of C too, and the empty pieces after the last comma are skipped.
TEST_F(EnvOption, NamedVariablesAndValues) {
    ASSERT_EQ(processEnvVarRequest(" XE_KEEP , A='x,y', B = 1 ,C=' q ',,"), 0);
    EXPECT_EQ(job("XE_KEEP"), "same");
    EXPECT_EQ(job("XE_BASE"), "<unset>");
    EXPECT_EQ(job("A"), "x,y");
    EXPECT_EQ(job("B"), "1");
    EXPECT_EQ(job("C"), "q");
}

TEST_F(EnvOption, Refusals) {
    struct {
        const char *value;
        const char *log;
    } cases[] = {
        {"none, XE_KEEP", "\"none\" must be used alone"},
        {"~XE_KEEP", "checkEnvParamValidation(): invalid operation: ~XE_KEEP"},
        {"all, XE_KEEP", "invalid operation: XE_KEEP"},
        {"A=", "the value of variable can't be empty"},
        {"~A=1", "invalid operation: A"},
        {"all=1", "\"all\" is a reserved word"},
        {"~none", "\"none\" is a reserved word"},
        {"all, none", "invalid case: 3"},
        {"=1", "variable name can't be empty"},
        {"A='x", "Unmatched '"},
        {" , ", "getAllEnvNameValue() failed"},
        {"XE_MISSING", "addValidEnvOptionToProcEnv: there is no environment variable named XE_MISSING"},
        {"", "the parameter for -env is NULL or empty"},
    };
    for (const auto &c : cases) {
        // Message and error number are reset for each case, so neither can be left over from the
        // case before.
        logged.clear();
        tvqerrno = 0;
        EXPECT_EQ(processEnvVarRequest(c.value), -1) << c.value;
        EXPECT_EQ(tvqerrno, 679) << c.value;
        EXPECT_TRUE(saw(c.log)) << c.value << "\n" << logged;
    }
    EXPECT_EQ(processEnvVarRequest(nullptr), -1);
}

// Once the file has set DEBUG, a request can neither override it, remove it, nor lose it through
// "none".
TEST_F(EnvOption, XsendEnvironmentFileWins) {
    envFile("DEBUG=\"from xsend\"\n");
    ASSERT_EQ(saveXsendEnvContent(), 0);
    ASSERT_NE(savedXsendEnvs, nullptr);
    EXPECT_STREQ(savedXsendEnvs[0], "DEBUG");
    EXPECT_EQ(savedXsendEnvs[1], nullptr);
    xsendModifyEnv(nullptr, nullptr);
    ASSERT_EQ(processEnvVarRequest("all, DEBUG=1"), 0);
    EXPECT_EQ(job("DEBUG"), "from xsend");
    ASSERT_EQ(processEnvVarRequest("all, ~debug"), 0);
    EXPECT_EQ(job("DEBUG"), "from xsend");
    ASSERT_EQ(processEnvVarRequest("none"), 0);
    EXPECT_EQ(job("DEBUG"), "from xsend");
}

// 120 names make the saved list grow while keeping the file's order. Clearing unsets the variables
// and nulls both lists; TearDown then clears once more, on an already empty list.
TEST_F(EnvOption, SavedNamesGrowAndClearWithTheirVariables) {
    std::string text;
    for (int i = 0; i < 120; i++)
        text += "XV_" + std::to_string(i) + "=v\n";
    envFile(text);
    ASSERT_EQ(saveXsendEnvContent(), 0);
    int n = 0;
    while (savedXsendEnvs[n])
        n++;
    EXPECT_EQ(n, 120);
    EXPECT_STREQ(savedXsendEnvs[119], "XV_119");
    LIST_T *names = nullptr;
    xsendModifyEnv(&names, nullptr);
    EXPECT_STREQ(getenv("XV_7"), "v");
    clearXsendEnvs(&names);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(savedXsendEnvs, nullptr);
    EXPECT_EQ(getenv("XV_7"), nullptr);
}

// The comma inside the quotes does not split and the empty piece between ",," is dropped, which
// leaves three parts. Splitting keeps the blanks; trimming is a separate second step, and a string
// of blanks alone trims to null.
TEST(EnvHelpers, SplitAndTrim) {
    char text[] = "a, 'b,c' ,,d";
    int n = 0;
    char **parts = splitString(text, ',', &n);
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(parts[0], "a");
    EXPECT_STREQ(parts[1], " 'b,c' ");
    EXPECT_STREQ(parts[2], "d");
    ASSERT_EQ(trimAllStrings(parts, &n), 0);
    EXPECT_STREQ(parts[1], "'b,c'");
    free(parts);
    char blanks[] = "   ";
    EXPECT_EQ(trimString(blanks), nullptr);
    EXPECT_EQ(trimAllStrings(nullptr, &n), -1);
    EXPECT_TRUE(isVarSetInProgram("tvq_tsjob"));
    EXPECT_FALSE(isVarSetInProgram("PATH"));
}

} // namespace
