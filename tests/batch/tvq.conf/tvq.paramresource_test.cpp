/* The keys about resources and their requirements: the memory hooks of
 * virtual machine jobs, the default requirement order, the SMT modes, the
 * rounding of resource values and the requeue codes of setup errors. */
#include "batch/tvq.conf/tvq.paramresource.h"

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Error number expected in tvqerrno after a read that refused a value. It is the same for messages
// at LOG_WARNING and at LOG_ERR, so the level has to be checked separately.
const int kWarn = TVQE_CONF_WARNING;

const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

/* Keys whose value only a hosting program can judge: without its hooks
 * they are passed over, with them the reader reports the hook's verdict. */
TEST(ResourceKeys, VirtualMachineMemoryHooks) {
    // Has to run before the setters below install the hooks. The value 100 is well formed for both
    // keys, yet the fields stay at 512 and 1024, nothing is logged and the error number is 0.
    runCase({"ZQ_VM_MEMSIZE_STEP = 100\nZQ_VMJOB_MEM_REQ = 100",
             {INT_IS(zqVmMemsizeStep, 512), I64_IS(zqVmjobMemReq, 1024)},
             {},
             0});
    /* The hooks answer the code the value names and leave a size. */
    setQgMemSizeRoundupUnitFunc([](const char *value, void *field) {
        *static_cast<int *>(field) = 256;
        // The number in the file doubles as the hook's return code, so "ZQ_VM_MEMSIZE_STEP = -3"
        // makes the hook answer -3. That lets the table below pick each verdict by text alone. The
        // field is written first, so 256 is there whatever the code is.
        return atoi(value);
    });
    // This field is 64 bits wide, unlike the int of the step hook. The pointer arrives as void *,
    // so the cast has to match the member or the write would cover the wrong number of bytes.
    setQgVmJobDefaultMemSizeFunc([](const char *value, void *field) {
        *static_cast<int64_t *>(field) = 2048;
        return atoi(value);
    });
    // The path comes back in the expected messages for the codes -4, -5 and -7, so the literal
    // here and the ones in the table must change together.
    setQgConfClusterXmlPathFunc([]() -> const char * { return "/conf/prov.xml"; });
    // Both texts stop at the first slash of the file's path, so the expectation doesn't depend on
    // where the parameter file was written.
    const std::string step = "setMemsizeRoundupUnit: File /", req = "setVmJobDefaultMemsize: File /";
    // One row per hook answer, with the messages it must cause. An empty list is used both for 0,
    // which is accepted, and for -9, which has no text of its own but still counts as a refusal.
    const struct {
        const char *line;
        std::vector<Logged> logged;
    } cases[] = {
        {"ZQ_VM_MEMSIZE_STEP = 0", {}},
        {"ZQ_VM_MEMSIZE_STEP = -3",
         {{step, LOG_WARNING},
          {head() +
               "Value <-3> of ZQ_VM_MEMSIZE_STEP isn't a positive integer between 1 and 2147483646; use the "
               "default value 512.",
           LOG_WARNING}}},
        {"ZQ_VM_MEMSIZE_STEP = -4",
         {{head() + "ZQ_VM_MEMSIZE_STEP cannot be configured when ZQ_VM_MEMSIZE_DEFINED is configured in "
                    "/conf/prov.xml; Ignored.",
           LOG_WARNING}}},
        {"ZQ_VM_MEMSIZE_STEP = -2", {{"setMemsizeRoundupUnit: malloc() failed.", LOG_ERR}}},
        {"ZQ_VM_MEMSIZE_STEP = -9", {}},
        {"ZQ_VMJOB_MEM_REQ = -3",
         {{req, LOG_WARNING},
          {head() +
               "Value <-3> of ZQ_VMJOB_MEM_REQ isn't a positive integer between 1 and 9223372036854775806; "
               "setting to the default value 2048.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -5",
         {{head() + "Value <-5> of ZQ_VMJOB_MEM_REQ is greater than the largest memory size 2048 in "
                    "ZQ_VM_MEMSIZE_DEFINED configured in /conf/prov.xml; setting to the largest value 2048.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -6",
         {{head() + "Value <-6> of ZQ_VMJOB_MEM_REQ is less than minimum value (512), setting to 2048.",
           LOG_ERR}}},
        {"ZQ_VMJOB_MEM_REQ = -7",
         {{head() + "Value <-7> of ZQ_VMJOB_MEM_REQ is not found in ZQ_VM_MEMSIZE_DEFINED configured in "
                    "/conf/prov.xml; setting to 2048 which is the closest value greater than or equal to -7.",
           LOG_WARNING}}},
        {"ZQ_VMJOB_MEM_REQ = -2", {{"setVmJobDefaultMemsize: malloc() failed.", LOG_ERR}}},
    };
    for (const auto &c : cases) {
        // Tells the two keys apart: "STEP" occurs in the name of the first and not in that of the
        // second. It decides which member is compared and with which of the hooks' sizes, 256 or
        // 2048.
        bool isStep = strstr(c.line, "STEP") != nullptr;
        // No key name has a hyphen, so a '-' in the line can come only from a negative value. "=
        // 0" thus expects error number 0 and "= -9" expects the warning.
        bool refused = strchr(c.line, '-') != nullptr;
        /* Every refusal is a warning of the read, also those the hook gives
         * no text for. */
        runCase({c.line,
                 {isStep ? INT_IS(zqVmMemsizeStep, 256) : I64_IS(zqVmjobMemReq, 2048)},
                 c.logged,
                 refused ? kWarn : 0});
    }
    // The hooks outlive this test because the setters keep them for the process. Without this
    // reset later reads would go on calling them, and the hookless case above would fail on a
    // repeated run.
    setQgMemSizeRoundupUnitFunc(nullptr);
    setQgVmJobDefaultMemSizeFunc(nullptr);
    setQgConfClusterXmlPathFunc(nullptr);
}

/* A resource requirement order of blanks configures none, and the keys
 * after it in the table still count. */
TEST(ResourceKeys, DefaultResreqOrder) {
    // The result goes to the global config_resreq_order and not to a member of parameterInfo, so
    // the field list is empty and the text is compared after the run. The blanks around the value
    // are cut: "  r15s:pg  " becomes "r15s:pg".
    runCase({"DEFAULT_RESREQ_ORDER =  r15s:pg  ", {}, {}, 0});
    ASSERT_NE(config_resreq_order, nullptr);
    EXPECT_STREQ(config_resreq_order, "r15s:pg");
    runCase({"DEFAULT_RESREQ_ORDER = ut", {}, {}, 0});
    EXPECT_STREQ(config_resreq_order, "ut"); /* a new read keeps only its own */
    runCase({"DEFAULT_RESREQ_ORDER = (   )\nSECURE_JOB_INFO_LEVEL = 3\nADAPTIVE_CHUNKING = y",
             {INT_IS(secureJobInfoLevel, 3), INT_IS(adaptiveChunking, 1)},
             {},
             0});
    // Null here also shows that "ut" from the read before is gone, not just that the blanks were
    // skipped.
    EXPECT_EQ(config_resreq_order, nullptr);
}

// The list keeps the order of the text and drops repeats with a warning: "1 2 2 4" gives 1, 2, 4
// and a count of 3. One bad word refuses the whole list, so "1 x" stores nothing, not even the 1.
// Zero is a valid entry, -1 is not.
TEST(ResourceKeys, ValidSmtList) {
    struct Case {
        std::string value;
        // Empty stands for a count of 0 together with a null list pointer.
        std::vector<int> want;
        const char *logged; /* the message, or none */
        int level;
    } cases[] = {
        {"1 2 2 4",
         {1, 2, 4},
         "duplicate values <1 2 2 4> of <VAK_VALID_SMT> : duplicates ignored;",
         LOG_WARNING},
        {"\"0 8\"", {0, 8}, nullptr, 0},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, nullptr, 0},
        {"1 x", {}, "invalid value <1 x> of <VAK_VALID_SMT> : ignored;", LOG_ERR},
        {"4 -1", {}, "invalid value <4 -1> of <VAK_VALID_SMT> : ignored;", LOG_ERR},
        {"\"\"", {}, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        /* An earlier section's list is replaced, also by none. */
        ParamFile f(
            "Begin Parameters\nVAK_VALID_SMT = 7\nEnd Parameters\nBegin Parameters\nVAK_VALID_SMT = " +
            c.value + "\nEnd Parameters\n");
        // Must exist before the read, since it can collect only what is logged while it is alive.
        tqtest::LogCapture log;
        parameterInfo *p = f.read();
        ASSERT_NE(p, nullptr);
        // A wrong count ends the test here, before the loop indexes the stored list by the size of
        // the expected one.
        ASSERT_EQ(p->vakValidSmtCount, (int)c.want.size());
        EXPECT_EQ(p->vakValidSmtList == nullptr, c.want.empty());
        for (size_t i = 0; i < c.want.size(); i++)
            EXPECT_EQ(p->vakValidSmtList[i], c.want[i]) << i;
        if (c.logged) {
            EXPECT_EQ(log.level(c.logged), c.level) << log.text();
            // A dropped duplicate sets the same error number as a refused list, although one is
            // logged as a warning and the other as an error.
            EXPECT_EQ(tvqerrno, kWarn);
        } else {
            EXPECT_EQ(tvqerrno, 0) << log.text();
        }
    }
}

// The stored form has names in upper case, no blanks inside an entry and one blank after each
// entry, the last included. So "mem [ 1 0 ]swap[1]" becomes "MEM[10] SWAP[1] ", where the digits 1
// and 0 join to 10. A lone y or n is stored as one capital without a blank, and a refused value
// leaves "Y".
TEST(ResourceKeys, RoundupDigitsIsNormalised) {
    const std::string key = "ROUNDUP_DIGITS = ";
    const std::string bad =
        " for the keyword ROUNDUP_DIGITS. Valid values are Y|N, <attribute>[n] where n is a "
        "positive integer between 1 and 10. Ignoring.";
    const KeyCase cases[] = {
        {key + "mem[2] io[3]", {STR_IS(roundupDigits, "MEM[2] IO[3] ")}, {}, 0},
        {key + "mem [ 1 0 ]swap[1]", {STR_IS(roundupDigits, "MEM[10] SWAP[1] ")}, {}, 0},
        {key + "y", {STR_IS(roundupDigits, "Y")}, {}, 0},
        {key + "n", {STR_IS(roundupDigits, "N")}, {}, 0},
        {key + "mem[11]",
         {STR_IS(roundupDigits, "Y")},
         {{head() + "You specified an incorrect value <mem[11]>" + bad, LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
    // Values outside 1 to 10 and broken brackets all end the same way: the text is quoted as
    // written, in its own case, and the field holds "Y".
    for (const char *value : {"mem[0]", "mem[011]", "mem[2", "mem]", "mem[[2]]", "mem[]", "mem[x]"})
        runCase({key + value,
                 {STR_IS(roundupDigits, "Y")},
                 {{"You specified an incorrect value <" + std::string(value) + ">" + bad, LOG_ERR}},
                 kWarn});
}

// The stored form lists the codes to requeue on first, sorted and merged, then the exclusions with
// their tilde, each followed by a blank. Exclusions are kept beside the codes and not subtracted,
// so "1-10 ~5" stays as it is. If the exclusions cover every code, as in "3 ~1-5", nothing is
// effective and the field is null.
TEST(ResourceKeys, RequeueCodesAreNormalised) {
    const std::string key = "RESCHED_UPON_VAK_SETUP_ERROR = ";
    const std::string disabled = " for the keyword REQUEUE_SETUP_VAK_API_ERROR; ";
    // In "7 3-5 1-2 ~25 ~20-30 7" the ranges 1-2 and 3-5 touch and become 1-5, the second 7 is
    // dropped without a warning, and ~25 vanishes inside ~20-30. In the row with two sections the
    // 5 of the first doesn't help the ~5 of the second: each value is judged alone.
    const KeyCase cases[] = {
        {key + "1-10 ~5", {STR_IS(reschedUponVakSetupError, "1-10 ~5 ")}, {}, 0},
        /* Ranges that touch or overlap become one, lowest first. */
        {key + "7 3-5 1-2 ~25 ~20-30 7", {STR_IS(reschedUponVakSetupError, "1-5 7 ~20-30 ")}, {}, 0},
        {key + "9 2-4 ~3", {STR_IS(reschedUponVakSetupError, "2-4 9 ~3 ")}, {}, 0},
        {key + "5" + kTwoSections + key + "~5",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{head(6) + "Configured value <~5>" + disabled +
               "There are no effective requeue values configured; feature disabled",
           LOG_ERR}},
         kWarn},
        {key + "3 ~1-5",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <3 ~1-5>" + disabled + "There are no effective requeue values configured;",
           LOG_ERR}},
         kWarn},
        {key + "2 4-4",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <2 4-4>" + disabled +
               "Error parsing <4-4> expecting the start of a range to be smaller than the end; feature "
               "disabled",
           LOG_ERR}},
         kWarn},
        {key + "x",
         {STR_IS(reschedUponVakSetupError, nullptr)},
         {{"Configured value <x>" + disabled +
               "Error parsing <x> expecting a digit or tilde (~); feature disabled",
           LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);

    /* A text too long for its room keeps the list as written. */
    std::string list;
    // Builds "400 398 ... 4 2", 200 codes of which no two touch, so merging can't shorten them.
    // The text has 746 characters once the last blank is gone. The order is descending on purpose
    // of the check: a normalised list would start with 2.
    for (int code = 400; code > 0; code -= 2)
        list += std::to_string(code) + " ";
    // Removes the blank after the last code, so that the same string can serve as the value in the
    // file and as the stored text expected back.
    list.pop_back();
    runCase({key + list,
             {STR_IS(reschedUponVakSetupError, list.c_str())},
             {{"checkRequeueSetupVakApiError: snprintf() failed.", LOG_ERR}},
             kWarn});
}

TEST(ResourceKeys, RequeueCodeTraces) {
    // The word by word traces are logged at LOG_DEBUG under this class, so it has to be set before
    // the read.
    logclass = LC_EXEC;
    // The second 5 is reported as a duplicate, and ~1-9 covers 5 as well as 2-3. No code is left
    // to requeue on, which is why the read ends with the warning number though every listed
    // message is a debug line.
    runCase({"RESCHED_UPON_VAK_SETUP_ERROR = 5 5 2-3 ~1-9",
             {},
             {{"checkRequeueSetupVakApiError: word=<5> requeue on 5", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<5> is a duplicate", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<2-3> requeue on 2-3", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: word=<~1-9> exclude 1-9", LOG_DEBUG},
              {"checkRequeueSetupVakApiError: requeue <", LOG_DEBUG},
              {"> masked by excluded <~1-9>", LOG_DEBUG}},
             kWarn});
    // logclass is global; left set, it would make the reads of later tests trace too.
    logclass = 0;
}

} // namespace
