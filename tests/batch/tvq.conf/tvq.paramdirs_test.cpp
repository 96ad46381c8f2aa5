/* The keys that name directories: the attachment directory and the
 * velmot accounting directory. */
#include "batch/tvq.conf/tvq.paramdirs.h"

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/standins/testutil.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

const int kWarn = TVQE_CONF_WARNING;

/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

TEST(DirectoryKeys, AttachmentDirectoryMustExist) {
    tqtest::TempDir d;
    runCase({"JOB_ATTA_DIR = " + d.path + "/", {STR_IS(jobAttaDir, d.path.c_str())}, {}, 0});
    std::string file = d.write("plain", "x");
    runCase({"JOB_ATTA_DIR = " + file,
             {STR_IS(jobAttaDir, nullptr)},
             {{"Invalid JOB_ATTA_DIR!.", LOG_ERR}},
             TVQE_CONF_WARNING});
}

TEST(DirectoryKeys, VelmotAccountingDirectory) {
    tqtest::TempDir d;
    runCase({"VELMOT_ACCT_DIR = " + d.path + "/", {STR_IS(velmotAcctDir, d.path.c_str())}, {}, 0});
    /* A directory that velmot is still to make is kept, with a reminder. */
    std::string later = d.path + "/later";
    runCase(
        {"VELMOT_ACCT_DIR = " + later,
         {STR_IS(velmotAcctDir, later.c_str())},
         {{head() + "Value <" + later +
               "> of VELMOT_ACCT_DIR must be an absolute directory path to an existing directory. Make sure "
               "the velmot accounting directory exists before running velmot.",
           LOG_ERR}},
         kWarn});
    runCase({"VELMOT_ACCT_DIR = " + d.path + kNextSection + "VELMOT_ACCT_DIR = relative/dir",
             {STR_IS(velmotAcctDir, nullptr)},
             {{head(6) + "Value <relative/dir> of VELMOT_ACCT_DIR not valid; ignored", LOG_ERR}},
             kWarn});
}

} // namespace
