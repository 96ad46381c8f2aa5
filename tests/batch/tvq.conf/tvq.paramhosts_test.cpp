/* The keys about hosts: compute unit types, the host states advance
 * reservations accept, container image affinity and host attributes. */
#include "batch/tvq.conf/tvq.paramhosts.h"

#include <string>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.conf/tvq.cucheck.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramcase.h"
#include "tests/batch/tvq.conf/paramfile.h"

namespace {

using namespace tqtest::paramcase;
using tqtest::ParamFile;

// Feeds short Parameters sections to the reader through runCase and compares what comes out: the
// fields of the record, the logged messages with their levels, and the batch error number, which
// is 0 when nothing was refused. Some cases put a second section after a good one to show whether
// a refusal keeps or drops the earlier value, which differs from key to key. The compute unit
// count and the image interval live outside the record, so their tests read or set them around the
// runCase calls.
const int kWarn = TVQE_CONF_WARNING;

/* A section, then a second one whose End line is line 6. */
const std::string kNextSection = "\nEnd Parameters\nBegin Parameters\n";

const char *const kTwoSections = "\nEnd Parameters\nBegin Parameters\n";

TEST(HostKeys, ComputeUnitTypes) {
    runCase({"COMPUTE_UNIT_TYPES = enclosure rack!", {STR_IS(computeUnitTypes, "enclosure rack!")}, {}, 0});
    EXPECT_EQ(getCUNumTypes(), 2);
    // One character on either side of the limit: 60 is refused in the table and 59 is accepted
    // after the loop.
    const std::string name60(60, 't'), name59(59, 't');
    // A single '!' is accepted in the read above, so "rack! enclosure!" fails at its second mark,
    // and the message names enclosure!.
    const struct {
        std::string value;
        std::string message; /* after "do_Param: File <file> at line 3: " */
    } refused[] = {
        {"rack enclosure rack",
         "You specified a compute unit type name <rack> more than once for the parameter COMPUTE_UNIT_TYPES. "
         "Ignoring line."},
        {"rack en@closure",
         "The compute unit name <en@closure> is not valid. No special characters are allowed. "
         "Ignoring line."},
        {"rack! enclosure!", "The compute unit name <enclosure!> is not valid. Ignoring line."},
        {"rack " + name60,
         "compute unit type name <" + name60 +
             "> is too long; the number of characters must be less than or equal to 59. Ignoring "
             "line."},
    };
    for (const auto &r : refused) {
        /* A refused list takes the types of an earlier section away too. */
        runCase({"COMPUTE_UNIT_TYPES = rack" + kNextSection + "COMPUTE_UNIT_TYPES = " + r.value,
                 {STR_IS(computeUnitTypes, nullptr)},
                 {{" at line 6: " + r.message, LOG_ERR}},
                 kWarn});
        // The count is not part of the record that runCase checks; 0 shows that the rack of the
        // first section has left it too.
        EXPECT_EQ(getCUNumTypes(), 0) << r.value;
    }
    runCase({"COMPUTE_UNIT_TYPES = " + name59, {STR_IS(computeUnitTypes, name59.c_str())}, {}, 0});
    /* Blanks only, possible between parentheses. */
    runCase({"COMPUTE_UNIT_TYPES = (  )",
             {STR_IS(computeUnitTypes, nullptr)},
             {{"of <COMPUTE_UNIT_TYPES> : ignored;", LOG_ERR}},
             kWarn});
}

// Quotes separate words just as blanks do, and a run of them becomes one space, even at the end:
// ok"closed" is stored as "ok closed ".
TEST(HostKeys, AvailableStatusWords) {
    const std::string key = "AR_AVAILABLE_STATUS = ";
    // 511 characters still fit; 512 are refused and the ok of the first section stays.
    const std::string longest(511, 's');
    const KeyCase cases[] = {
        {key + "\"ok\" 'closed_Full'   busy", {STR_IS(arAvailableStatus, "ok closed_Full busy")}, {}, 0},
        {key + "ok\t\"", {STR_IS(arAvailableStatus, "ok ")}, {}, 0},
        {key + "ok\"closed\"", {STR_IS(arAvailableStatus, "ok closed ")}, {}, 0},
        {key + longest, {STR_IS(arAvailableStatus, longest.c_str())}, {}, 0},
        {key + "ok" + kTwoSections + key + longest + "s",
         {STR_IS(arAvailableStatus, "ok")},
         {{"of AR_AVAILABLE_STATUS is longer than 511 characters; ignored", LOG_ERR}},
         kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

TEST(HostKeys, ImageAffinityNeedsARefreshInterval) {
    const std::string key = "DOCKER_IMAGE_AFFINITY = ";
    // y needs a positive interval, so 0 gets it refused, while n passes without one.
    tq_setDockerImgUpdInterval(0);
    runCase({key + "y",
             {INT_IS(dockerImageAffinity, 0)},
             {{head() + "The DOCKER_IMAGE_AFFINITY parameter only takes effect if the "
                        "TAV_DOCKER_IMAGE_UPDATE_INTERVAL "
                        "parameter is defined as a positive integer in the tav.conf file. Ignoring...",
               LOG_ERR}},
             kWarn});
    runCase({key + "n", {INT_IS(dockerImageAffinity, 0)}, {}, 0});
    tq_setDockerImgUpdInterval(60);
    runCase({key + "Y", {INT_IS(dockerImageAffinity, 1)}, {}, 0});
    runCase(
        {key + "Y" + kTwoSections + key + "maybe",
         {INT_IS(dockerImageAffinity, 0)},
         {{"Unrecognizable value <maybe> for the keyword DOCKER_IMAGE_AFFINITY; feature disabled", LOG_ERR}},
         kWarn});
    // The interval outlives a read and would change later tests in this process.
    tq_setDockerImgUpdInterval(0);
}

// The field holds minutes and a plain number means hours: 2 gives 120, while 90M stays 90. Results
// are held between 10 and 6000, so 5m becomes 10 and 200 hours become 6000. Text that is no number
// changes nothing: after 30 the refused 3xm leaves 30 * 60 = 1800.
TEST(HostKeys, AttributeTimeToLive) {
    const std::string key = "ATTR_TTL = ";
    const KeyCase cases[] = {
        {key + "2", {INT_IS(attrTtl, 120)}, {}, 0},
        {key + "90M", {INT_IS(attrTtl, 90)}, {}, 0},
        {key + "100", {INT_IS(attrTtl, 6000)}, {}, 0},
        {key + "5m",
         {INT_IS(attrTtl, 10)},
         {{head() + "Value <5m> of <ATTR_TTL> below minimum allowed value. Setting to 10 minutes.", LOG_ERR}},
         kWarn},
        {key + "0", {INT_IS(attrTtl, 10)}, {{"Value <0> of <ATTR_TTL> below minimum", LOG_ERR}}, kWarn},
        {key + "200",
         {INT_IS(attrTtl, 6000)},
         {{"Value <200> of <ATTR_TTL> exceeds maximum allowed value, Setting to 100 hours.", LOG_ERR}},
         kWarn},
        /* Hours that would not fit in minutes are still only the most. */
        {key + "2147483647", {INT_IS(attrTtl, 6000)}, {{"exceeds maximum allowed value", LOG_ERR}}, kWarn},
        {key + "30" + kTwoSections + key + "3xm",
         {INT_IS(attrTtl, 1800)},
         {{"Value <3x> of <ATTR_TTL> must be a integer greater than 0. Ignoring.", LOG_ERR}},
         kWarn},
        {key + "m", {INT_IS(attrTtl, 0)}, {{"Value <> of <ATTR_TTL> must be a integer", LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

// none must stand alone and a word may not be repeated, whereas all swallows the name after it:
// "all u1" is stored as all. A refusal keeps the earlier value, u1 in the two-section case.
TEST(HostKeys, AttributeCreateUsers) {
    const std::string key = "ATTR_CREATE_USERS = ";
    const std::string invalid =
        "> of <ATTR_CREATE_USERS> is invalid. Valid syntax is \"none |(users user_groups "
        "...)|(all)\". Ignoring line.";
    const std::string twice = "> of <ATTR_CREATE_USERS> is specified multiple times. Ignoring line.";
    const KeyCase cases[] = {
        {key + "none", {STR_IS(attrCreateUsers, "none")}, {}, 0},
        {key + "u1 g1", {STR_IS(attrCreateUsers, "u1 g1")}, {}, 0},
        {key + "all u1", {STR_IS(attrCreateUsers, "all")}, {}, 0},
        {key + "NONE", {STR_IS(attrCreateUsers, "NONE")}, {}, 0},
        {key + "u1" + kTwoSections + key + "none u1",
         {STR_IS(attrCreateUsers, "u1")},
         {{head(6) + "Value <none u1" + invalid, LOG_ERR}},
         kWarn},
        {key + "u1 none", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <u1 none" + invalid, LOG_ERR}}, kWarn},
        {key + "none all",
         {STR_IS(attrCreateUsers, nullptr)},
         {{"Value <none all" + invalid, LOG_ERR}},
         kWarn},
        /* After none a name ends the reading, so a repeat is not reached. */
        {key + "none u1 u1",
         {STR_IS(attrCreateUsers, nullptr)},
         {{"Value <none u1 u1" + invalid, LOG_ERR}},
         kWarn},
        {key + "u1 u1", {STR_IS(attrCreateUsers, nullptr)}, {{head() + "Value <u1" + twice, LOG_ERR}}, kWarn},
        {key + "none none", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <none" + twice, LOG_ERR}}, kWarn},
        {key + "all u1 all", {STR_IS(attrCreateUsers, nullptr)}, {{"Value <all" + twice, LOG_ERR}}, kWarn},
    };
    for (const KeyCase &c : cases)
        runCase(c);
}

} // namespace
