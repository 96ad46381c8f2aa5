/* ENV_VARS values of application profiles. */
#include "batch/tvq.conf/tvq.confenv.h"

#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "batch/tvq.proto/tvq.error.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;

// Shared ending of the rejections that have no message of their own. The cases look for it inside
// the log text, so whatever is logged in front of it is not checked here.
const char kGeneral[] =
    "must have no space around =. The value should be inside '' and the value should not contain "
    "a comma (,), single quotes (') or double quotes (\"). Parameter ENV_VARS ignored.";

// The result is 0 for a usable item, -1 for a malformed one and -2 for a reserved name. A null
// logged means that the log must stay empty, as it does for -2.
struct PairCase {
    const char *item;
    int result;
    const char *logged;
};

TEST(EnvVars, Items) {
    // Blanks around the whole item are accepted, but one on either side of = is an error. B=x'1'
    // has only two quotes and still gets the "too many" message, because text stands before the
    // opening quote. Reserved names match in any case: tvq_jobid and home are both refused.
    const PairCase cases[] = {
        {"A='1'", 0, nullptr},
        {"  B='x y'  ", 0, nullptr},
        {nullptr, 0, nullptr},
        {"   ", 0, nullptr},
        {"B ='x'", -1, kGeneral},
        {"B= 'x'", -1, kGeneral},
        {"B=x", -1, kGeneral},
        {"B'=x'", -1, kGeneral},
        {"B'", -1, "checkEnvPair: The defined environment variable <B'> in the <prof> did not contain =."},
        {"='x'", -1, "did not contain a name."},
        {"B='1'2'", -1, "contains too many '."},
        {"B=x'1'", -1, "contains too many '."},
        {"tvq_jobid='1'", -2, nullptr},
        {"TVQ_SUB_='1'", -2, nullptr},
        {"TVQ_SUB_X='1'", 0, nullptr}, /* reserved names match whole */
        {"home='/tmp'", -2, nullptr},
    };
    for (const PairCase &c : cases) {
        LogCapture log;
        EXPECT_EQ(checkEnvPair(c.item, "prof"), c.result) << (c.item ? c.item : "(null)");
        if (c.logged)
            EXPECT_TRUE(log.has(c.logged)) << c.item << "\n" << log.text();
        else
            EXPECT_EQ(log.text(), "") << (c.item ? c.item : "(null)");
    }
}

struct ValueCase {
    const char *value;
    int result;
    const char *cleaned; /* null when none */
    const char *logged;
};

TEST(EnvVars, Values) {
    // A -2 from one pair drops just that pair, while a -1 fails the whole value.
    // A='1',TVQ_JOBID='7' gives 0 and "A='1'"; with Tvq_JobId='7' alone nothing is left, so the
    // result is still 0 but cleaned is null.
    const ValueCase cases[] = {
        {"\"A='1',B='x y'\"", 0, "\"A='1',B='x y'\"", nullptr},
        {"\" A='1' , , B='2' \"", 0, "\"A='1',B='2'\"", nullptr},
        {"\"A='1',B ='x y'\"", -1, nullptr, kGeneral},
        {"\"A='1',TVQ_JOBID='7'\"", 0, "\"A='1'\"",
         "checkEnvVars: The value for ENV_VARS <\"A='1',TVQ_JOBID='7'\"> in the application profile <prof> "
         "is not "
         "valid. Ignoring TAV internal/local specific environment variable TVQ_JOBID='7'"},
        {"\"Tvq_JobId='7'\"", 0, nullptr,
         "The value for ENV_VARS is empty in the application profile <prof>."},
        {"\"A=1\"", -1, nullptr, kGeneral},
        {"A='1'", -1, nullptr, "is not defined inside \"\"."},
        {"\"A='\"1'\"", -1, nullptr,
         "The value for ENV_VARS  <\"A='\"1'\"> in the application profile <prof> "
         "contains too many \"."},
        {"", 0, nullptr, nullptr},
    };
    for (const ValueCase &c : cases) {
        LogCapture log;
        // A writable copy, because checkEnvVars may edit its argument; c.value stays intact for
        // the failure messages.
        std::string value = c.value;
        // Starts non-null, so a null afterwards proves that the function stored it, on failure
        // too.
        char *cleaned = (char *)"untouched";
        EXPECT_EQ(checkEnvVars(value.data(), "prof", &cleaned), c.result) << c.value;
        if (c.cleaned)
            EXPECT_STREQ(cleaned, c.cleaned) << c.value;
        else
            EXPECT_EQ(cleaned, nullptr) << c.value;
        free(cleaned);
        if (c.logged)
            EXPECT_TRUE(log.has(c.logged)) << c.value << "\n" << log.text();
        else
            EXPECT_EQ(log.text(), "") << c.value;
    }
}

// The edit is made in the caller's buffer: five characters become the two quotes. The return value
// is 0 all the same, so only tvqerrno, the log and the null cleaned tell that nothing was set.
TEST(EnvVars, BlankValueIsRewrittenToAnEmptyOne) {
    LogCapture log;
    std::string value = "\"   \"";
    char *cleaned = nullptr;
    EXPECT_EQ(checkEnvVars(value.data(), "prof", &cleaned), 0);
    EXPECT_STREQ(value.c_str(), "\"\"");
    EXPECT_EQ(cleaned, nullptr);
    EXPECT_TRUE(
        log.has("The value for ENV_VARS is empty in the application profile <prof>. Parameter ENV_VARS "
                "ignored."));
    EXPECT_EQ(tvqerrno, 98);
}

} // namespace
