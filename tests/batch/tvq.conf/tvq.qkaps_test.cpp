/* APS_PRIORITY of a queue: the checks before the parse, the grammar of its
 * sections and items, the value ranges and the factors kept. */
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/paramfile.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::Queues;

/* "name weight limit grace" of each factor, sorted by name (the order of
 * the array carries no meaning). */
std::string factors(const queueInfoEnt *q) {
    // Each factor becomes one text and the texts are sorted, so a single string compare checks
    // names, values and count at once, whatever order the parser stored them in.
    std::vector<std::string> v;
    for (int i = 0; i < q->numApsFactors; i++) {
        const apsFactorInfo &f = q->apsFactors[i];
        char text[200];
        // %g prints six significant digits, so 1000 and 999999 stay as they are while 1000000
        // comes out as 1e+06. That is why a factor whose LIMIT was absent or refused shows 1e+06
        // in the wanted texts.
        snprintf(text, sizeof text, "%s %g %g %d", f.name, f.weight, f.limit, f.gracePeriod);
        v.emplace_back(text);
    }
    std::sort(v.begin(), v.end());
    std::string out;
    for (const std::string &s : v)
        out += (out.empty() ? "" : "|") + s;
    // A queue without factors gives the empty string, which check() takes to mean that no APS
    // priority was kept.
    return out;
}

// A row holds the keyword lines of one queue section and what must come of them. want and message
// are independent: a row may keep some factors and still expect a warning about another.
struct Case {
    const char *what;
    std::string lines;
    const char *want;    /* factors() of the queue; "" for none */
    const char *message; /* nullptr: no warning at all */
};

// Reads one queue section with a Queues of its own and compares the kept factors, the APS
// attribute bit and the warning. It returns void because ASSERT_NE needs that; a failed assert
// ends only this call, so a caller's loop goes on with its next row.
void check(const Case &c, bool partition = false) {
    SCOPED_TRACE(c.what);
    Queues r;
    // The partition has to be set up before one() reads the section, since the refusal depends on
    // it being defined by then.
    if (partition) r.world.partition("part1", "hostA");
    const queueInfoEnt *q = r.one(c.lines);
    ASSERT_NE(q, nullptr) << r.log.text();
    EXPECT_EQ(factors(q), c.want);
    // The bit must be set exactly when a factor is left. A want of "" starts with the terminating
    // zero, so the right side is false and a refused line has to leave the bit clear.
    EXPECT_EQ((q->qAttrib & QUEUE_ATTR_APS) != 0, *c.want != '\0');
    if (c.message) {
        // message may be just a piece of the logged text, as in "sanityCheck4Factors: File ",
        // which stops before the path. In this branch the value of tvqerrno is not compared.
        EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
    } else {
        // tvqerrno is global, and rows that warn come before rows that expect 0 here, so the check
        // also needs each read to start without the code of the last one.
        EXPECT_EQ(tvqerrno, 0) << r.log.text();
    }
}

// Weights must lie strictly between -1000000 and 1000000 and not within 1e-8 of zero; limits must
// be positive and below 1000000. What a bad value costs depends on its section: a refused WEIGHT
// loses the whole factor, while a refused LIMIT or GRACE_PERIOD keeps the factor with 1e+06 or 0
// in its place. A factor with no WEIGHT at all is dropped too.
TEST(QueueAps, FactorsAndValues) {
    const Case cases[] = {
        {"weight, limit and grace period",
         "APS_PRIORITY = WEIGHT[[RSRC, 10] [WORK, 1]] LIMIT[[RSRC, 1000]] GRACE_PERIOD[[WORK, 10m]]\n",
         "RSRC 10 1000 0|WORK 1 1e+06 600", nullptr},
        {"sections in another order with blanks around the items",
         "APS_PRIORITY = GRACE_PERIOD [ [WORK, 30s] ] WEIGHT [ [WORK , -2.5] ]\n", "WORK -2.5 1e+06 30",
         nullptr},
        {"hours without a unit", "APS_PRIORITY = WEIGHT[[WORK, 1]] GRACE_PERIOD[[WORK, 2]]\n",
         "WORK 1 1e+06 7200", nullptr},
        {"the longest grace period in hours",
         "APS_PRIORITY = WEIGHT[[WORK, 1]] GRACE_PERIOD[[WORK, 596522h]]\n", "WORK 1 1e+06 2147479200",
         nullptr},
        {"one hour more", "APS_PRIORITY = WEIGHT[[WORK, 1]] GRACE_PERIOD[[WORK, 596523]]\n", "WORK 1 1e+06 0",
         "The GRACE_PERIOD of an APS factor must be a positive integer, possibly followed by s/m/h.. "
         "Incorrect "
         "value <596523> given for GRACE_PERIOD of factor <WORK>. Ignoring GRACE_PERIOD for this factor."},
        {"a unit apart from its digits", "APS_PRIORITY = WEIGHT[[WORK, 1]] GRACE_PERIOD[[WORK, 5 h]]\n",
         "WORK 1 1e+06 0", "Incorrect value <5 h> given for GRACE_PERIOD"},
        {"a zero grace period", "APS_PRIORITY = WEIGHT[[WORK, 1]] GRACE_PERIOD[[WORK, 0]]\n",
         "WORK 1 1e+06 0", "Incorrect value <0> given for GRACE_PERIOD"},
        {"a weight at the bound", "APS_PRIORITY = WEIGHT[[RSRC, 1000000] [WORK, 999999]]\n",
         "WORK 999999 1e+06 0", "Incorrect value <1000000> given for WEIGHT of factor <RSRC>"},
        {"a negative weight at the bound", "APS_PRIORITY = WEIGHT[[RSRC, -1000000] [WORK, -999999]]\n",
         "WORK -999999 1e+06 0",
         "The WEIGHT of an APS factor must be non-zero and within the range -1000000.00 to 1000000.00. "
         "Incorrect value <-1000000> given for WEIGHT of factor <RSRC>. Ignoring WEIGHT for this factor."},
        {"a zero weight", "APS_PRIORITY = WEIGHT[[RSRC, 0] [WORK, 1]]\n", "WORK 1 1e+06 0",
         "Incorrect value <0> given for WEIGHT of factor <RSRC>"},
        {"limits out of range",
         "APS_PRIORITY = WEIGHT[[RSRC, 1] [WORK, 1]] LIMIT[[RSRC, 0] [WORK, 1000000]]\n",
         "RSRC 1 1e+06 0|WORK 1 1e+06 0",
         "The LIMIT of an APS factor must be a positive value less than 1000000.00. Incorrect value "
         "<1000000> "
         "given for LIMIT of factor <WORK>. Ignoring LIMIT for this factor."},
        {"a blank before the closing bracket belongs to the value", "APS_PRIORITY = WEIGHT[[RSRC, 10 ]]\n",
         "", "Incorrect value <10 > given for WEIGHT of factor <RSRC>"},
        {"a weight too close to zero", "APS_PRIORITY = WEIGHT[[RSRC, 1e-9] [WORK, 1]]\n", "WORK 1 1e+06 0",
         "The WEIGHT and LIMIT of an APS factor may not be within 1.00e-08 of zero.  Ignoring value <1e-9> "
         "given for WEIGHT or LIMIT of factor <RSRC>."},
        {"a factor name in lower case", "APS_PRIORITY = WEIGHT[[rsrc, 1] [WORK, 2]]\n", "WORK 2 1e+06 0",
         "in section Queue ending at line 4: Invalid factor value <rsrc>, ignored"},
        {"a factor named twice in one section", "APS_PRIORITY = WEIGHT[[RSRC, 1] [RSRC, 2]]\n",
         "RSRC 1 1e+06 0",
         "Factor <RSRC> cannot be specified more than once in each of WEIGHT/LIMIT/GRACE_PERIOD. Only the "
         "first "
         "WEIGHT definition for this factor is used."},
        {"a factor without a weight is dropped", "APS_PRIORITY = WEIGHT[[RSRC, 1]] LIMIT[[WORK, 5]]\n",
         "RSRC 1 1e+06 0", "There is no WEIGHT Factor defined for the resource WORK; Ignoring."},
        {"no factor keeps a weight", "APS_PRIORITY = LIMIT[[WORK, 5]]\n", "", "sanityCheck4Factors: File "},
        {"JPRIORITY needs a maximal user priority", "APS_PRIORITY = WEIGHT[[JPRIORITY, 1] [WORK, 1]]\n",
         "WORK 1 1e+06 0",
         "APS factor JPRIORITY not permitted unless MAX_USER_PRIORITY is defined in tvq.params."},
        {"FS needs fair share", "APS_PRIORITY = WEIGHT[[FS, 1] [WORK, 1]]\n", "WORK 1 1e+06 0",
         "FAIRSHARE must be defined for this queue in order to use the FS factor in its APS_PRIORITY string. "
         "Ignoring FS factor."},
        {"FS with fair share", "POLICIES = FAIRSHARE\nAPS_PRIORITY = WEIGHT[[FS, 3]]\n", "FS 3 1e+06 0",
         nullptr},
        {"every factor name",
         "APS_PRIORITY = WEIGHT[[RSRC,1][WORK,1][QPRIORITY,1][MEM,1][SWAP,1][PROC,1][APP,1]"
         "[USER,1][UG,1]]\n",
         "APP 1 1e+06 0|MEM 1 1e+06 0|PROC 1 1e+06 0|QPRIORITY 1 1e+06 0|RSRC 1 1e+06 0|SWAP 1 1e+06 0|UG 1 "
         "1e+06 0|USER 1 1e+06 0|WORK 1 1e+06 0",
         nullptr},
    };
    for (const Case &c : cases)
        check(c);
}

// These errors cost the whole APS_PRIORITY line, so the rows of the table want "" and, through
// check(), a clear attribute bit. A section parsed before the error does not survive:
// WEIGHT[[RSRC, 1]] followed by the lower-case word weight leaves no RSRC factor.
TEST(QueueAps, RefusedLines) {
    // The last two rows hold a well-formed APS_PRIORITY that loses to another keyword of the same
    // queue, SLOT_SHARE or DISPATCH_ORDER.
    const Case cases[] = {
        {"a second WEIGHT section refuses the whole line",
         "APS_PRIORITY = WEIGHT[[RSRC, 1]] WEIGHT[[WORK, 2]]\n", "",
         "Only one instance of WEIGHT/LIMIT/GRACE_PERIOD is allowed in APS_PRIORITY line. Ignoring "
         "APS_PRIORITY "
         "line."},
        {"no section word", "APS_PRIORITY = [[RSRC, 1]]\n", "", "parseAbsPriority:File "},
        {"an unknown section word", "APS_PRIORITY = WEIGHT[[RSRC, 1]] weight[[WORK, 1]]\n", "",
         " in section Queue ending at line 4: wrong KEYWORD"},
        {"no bracket after the word", "APS_PRIORITY = WEIGHT RSRC\n", "", "at line 4: '[' is missing"},
        {"an item without its bracket", "APS_PRIORITY = WEIGHT[RSRC, 1]\n", "",
         "'[' or ']' is missing. Ignoring APS_PRIORITY"},
        {"the text ends inside a section", "APS_PRIORITY = WEIGHT[[RSRC, 1]\n", "",
         "'[' or ']' is missing. Ignoring APS_PRIORITY"},
        {"no factor name", "APS_PRIORITY = WEIGHT[[, 1]]\n", "", "No factor name specified"},
        {"no comma", "APS_PRIORITY = WEIGHT[[RSRC 1]]\n", "", "','is missing"},
        {"no closing bracket", "APS_PRIORITY = WEIGHT[[RSRC, 1\n", "", "']' is missing"},
        {"queue-level fair share", "SLOT_SHARE = 50\nAPS_PRIORITY = WEIGHT[[RSRC, 1]]\n", "",
         "Absolute Priority Scheduling policy cannot be specified when queue-level fairshare is defined. "
         "Ignoring <APS_PRIORITY>"},
        {"queue dispatch order", "DISPATCH_ORDER = Queue\nAPS_PRIORITY = WEIGHT[[RSRC, 1]]\n", "",
         "Absolute Priority Scheduling policy cannot be specified when DISPATCH_ORDER in queue is defined. "
         "Ignoring <APS_PRIORITY>"},
    };
    for (const Case &c : cases)
        check(c);
    /* An invalid slot share is no queue-level fair share. */
    check({"a slot share out of range", "SLOT_SHARE = 0\nAPS_PRIORITY = WEIGHT[[RSRC, 1]]\n",
           "RSRC 1 1e+06 0", "invalid value 0 for SLOT_SHARE"});
    // Called outside the loop because a row has no field for the partition and the loop leaves the
    // second argument of check() at false.
    check({"a host partition", "APS_PRIORITY = WEIGHT[[RSRC, 1]]\n", "",
           "Absolute Priority Scheduling policy cannot be specified when a host partition is defined in the "
           "system. Ignoring <APS_PRIORITY>"},
          true);
}

TEST(QueueAps, AnNqsQueueHasNoAbsolutePriority) {
    // Both counters are globals, so their values are kept here and put back for later tests.
    int savedMax = maxNqsQueues, savedNum = numNqsQueues;
    // The limit and the count are set before check() reads the section, so the outcome does not
    // depend on what earlier tests left in them.
    maxNqsQueues = 2;
    numNqsQueues = 0;
    check({"NQS", "NQS_QUEUES = a@hostA\nAPS_PRIORITY = WEIGHT[[RSRC, 1]]\n", "",
           "Absolute Priority Scheduling Policy cannot be specified for an NQS queue. Ignored"});
    // Reached even if check() fails, as its assert leaves only check() and not this test.
    maxNqsQueues = savedMax;
    numNqsQueues = savedNum;
}

// The counterpart of the JPRIORITY row in FactorsAndValues: the same factor is kept once the
// parameters define MAX_USER_PRIORITY.
TEST(QueueAps, MaximalUserPriorityAllowsJobPriority) {
    tqtest::ParamFile params("Begin Parameters\nMAX_USER_PRIORITY = 100\nEnd Parameters\n");
    // The parameters must be read before the queue section, and params stays in scope until
    // check() is done.
    ASSERT_NE(params.read(), nullptr);
    check({"JPRIORITY", "APS_PRIORITY = WEIGHT[[JPRIORITY, 2]]\n", "JPRIORITY 2 1e+06 0", nullptr});
}

} // namespace
