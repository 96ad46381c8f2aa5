/* Forwarding keywords of a queue: the remote queue lists it sends to and
 * receives from, and the settings that only make sense with a sending
 * list. */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/tvq.conf/tvq.qkeys.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "tests/batch/tvq.conf/queuefile.h"

namespace {

using tqtest::names;
using tqtest::Queues;
using tqtest::section;

std::string text(const char *s) {
    return s ? s : "-";
}

/* Every forwarding field of the record, and its key/value pairs. */
std::string forwarding(const queueInfoEnt *q) {
    std::string s = "snd=" + text(q->sndJobsTo) + "|rcv=" + text(q->rcvJobsFrom) +
                    "|fwd=" + text(q->fwdUsers) + "|rsched=" + std::to_string(q->maxRschedTime) + "/" +
                    std::to_string(q->maxRschedTime2) + "|abs=" + std::to_string(q->absClusterPreference) +
                    "|delay=" + std::to_string(q->noqForwardDelay);
    for (int i = 0; i < q->queueKvps.numkvs; i++)
        s += std::string("|") + q->queueKvps.kvs[i].key + "=" + q->queueKvps.kvs[i].val;
    return s;
}

const char kUnset[] = "|rsched=0/-1|abs=-1|delay=0";

TEST(QueueForwarding, KeywordsOfOneQueue) {
    struct Case {
        const char *what;
        std::string lines;
        int options;
        std::string want;
        std::vector<const char *> messages;
    } cases[] = {
        {"both lists checked",
         "SNDJOBS_TO = q1@c2 c2+1\nRCVJOBS_FROM = c2\n",
         8,
         std::string("snd=q1@c2 q@c2+1 |rcv=q@c2 |fwd=-") + kUnset,
         {}},
        {"both lists as written by a plain read",
         "HOSTS = none\nSNDJOBS_TO = x@nowhere\nRCVJOBS_FROM = junk\n",
         0,
         std::string("snd=x@nowhere|rcv=junk|fwd=-") + kUnset,
         {}},
        {"remote hosts refuse the sending list and its users",
         "HOSTS = far\nSNDJOBS_TO = q@c2\nFWD_USERS = u1\n",
         8,
         std::string("snd=-|rcv=-|fwd=-") + kUnset,
         {"do_Queues: file ", " HOSTS specifies remote hosts: ignored SNDJOBS_TO parameter for queue <q>.",
          " \"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO specification: ignored "
          "FWD_USERS "
          "parameter for queue <q>"}},
        {"a list whose words were all refused is dropped with the parser's own messages",
         "SNDJOBS_TO = q@nosuch\nRCVJOBS_FROM = c1\n",
         8,
         std::string("snd=-|rcv=-|fwd=-") + kUnset,
         {"nosuch is not a recognized cluster name", "c1 is local cluster; ignored."}},
        {"a receiving list on a queue without local hosts",
         "HOSTS = none\nSNDJOBS_TO = q@c2\nRCVJOBS_FROM = c2\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"queue q does not have any local host attempts to receive jobs from remote cluster <c2>; "
          "RCVJOBS_FROM "
          "specification ignored"}},
        {"rescheduling times",
         "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = INFINIT 10\n",
         8,
         "snd=q@c2 |rcv=-|fwd=-|rsched=2147483647/10|abs=-1|delay=0",
         {}},
        {"one rescheduling time",
         "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = 5\n",
         8,
         "snd=q@c2 |rcv=-|fwd=-|rsched=5/-1|abs=-1|delay=0",
         {}},
        {"a zero rescheduling time",
         "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = 0\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"Invalid value <0> for MAX_RSCHED_TIME;ignoring"}},
        {"three rescheduling times",
         "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = 1 2 3\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"Invalid value <1 2 3> for MAX_RSCHED_TIME;ignoring"}},
        {"a rescheduling word too long to be a number",
         "SNDJOBS_TO = q@c2\nMAX_RSCHED_TIME = 0000000000000005\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"Invalid value <0000000000000005> for MAX_RSCHED_TIME"}},
        {"rescheduling without a sending list",
         "MAX_RSCHED_TIME = 5\n",
         8,
         std::string("snd=-|rcv=-|fwd=-") + kUnset,
         {"MAX_RSCHED_TIME cannot be specified for a queue without SNDJOBS_TO; ignored"}},
        {"cluster preference yes",
         "SNDJOBS_TO = q@c2\nABS_CLUSTER_PREFERENCE = YES\n",
         8,
         "snd=q@c2 |rcv=-|fwd=-|rsched=0/-1|abs=1|delay=0",
         {}},
        {"cluster preference no",
         "SNDJOBS_TO = q@c2\nABS_CLUSTER_PREFERENCE = n\n",
         8,
         "snd=q@c2 |rcv=-|fwd=-|rsched=0/-1|abs=0|delay=0",
         {}},
        {"cluster preference without a sending list",
         "ABS_CLUSTER_PREFERENCE = Y\n",
         8,
         std::string("snd=-|rcv=-|fwd=-") + kUnset,
         {"ABS_CLUSTER_PREFERENCE cannot be specified for a queue without SNDJOBS_TO; ignored"}},
        {"a bad cluster preference",
         "SNDJOBS_TO = q@c2\nABS_CLUSTER_PREFERENCE = maybe\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"ending at line 5:  options for ABS_CLUSTER_PREFERENCE of the queue <q> is not y|yes|n|no; "
          "ignoring"}},
        {"a negative forward delay",
         "SNDJOBS_TO = q@c2\nNOQ_FORWARD_DELAY = -5\n",
         8,
         "snd=q@c2 |rcv=-|fwd=-|rsched=0/-1|abs=-1|delay=-5|NOQ_FORWARD_DELAY=-5",
         {}},
        {"a zero forward delay",
         "SNDJOBS_TO = q@c2\nNOQ_FORWARD_DELAY = 0\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"Invalid value <0> for NOQ_FORWARD_DELAY; ignored"}},
        {"a forward delay without a sending list",
         "NOQ_FORWARD_DELAY = 5\n",
         8,
         std::string("snd=-|rcv=-|fwd=-") + kUnset,
         {"NOQ_FORWARD_DELAY cannot be specified for a queue without SNDJOBS_TO; ignored"}},
        {"a forward delay of a remote only queue",
         "HOSTS = none\nSNDJOBS_TO = q@c2\nNOQ_FORWARD_DELAY = 5\n",
         8,
         std::string("snd=q@c2 |rcv=-|fwd=-") + kUnset,
         {"NOQ_FORWARD_DELAY cannot be specified for a remote only queue; ignored"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Queues r;
        r.world.hostGroup("far", "allremote");
        const queueInfoEnt *q = r.one(c.lines, c.options);
        ASSERT_NE(q, nullptr) << r.log.text();
        EXPECT_EQ(forwarding(q), c.want);
        for (const char *m : c.messages)
            EXPECT_TRUE(r.log.has(m)) << m << "\n" << r.log.text();
        EXPECT_EQ(tvqerrno, c.messages.empty() ? 0 : TVQE_CONF_WARNING) << r.log.text();
    }
}

TEST(QueueForwarding, RemoteOnlyQueueWithoutAUsableListIsDropped) {
    Queues r;
    queueConf *qc = r.read(section("first", "SNDJOBS_TO = q@c2\n") +
                               section("bad", "HOSTS = none\nSNDJOBS_TO = q@nosuch\n") + section("last"),
                           8);
    ASSERT_NE(qc, nullptr);
    EXPECT_EQ(names(qc), (std::vector<std::string>{"first", "last"}));
    EXPECT_TRUE(r.log.has("do_Queues: File ") &&
                r.log.has(" in section Queue at line 9: \"none\" specified but the queue does not have any "
                          "SNDJOBS_TO specification, queue ignored"))
        << r.log.text();
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

/* An earlier warning of the file must not pass for the list parser's own
 * report: a list that expands into nothing is still reported. */
TEST(QueueForwarding, EarlierWarningDoesNotSilenceAnEmptyList) {
    Queues r;
    sConf.numCls = 0;
    const queueInfoEnt *q = r.one("PRIORITY = 0\nSNDJOBS_TO = allclusters\nFWD_USERS = u1\n",
                                  QCONF_ALL_CLUSTERS | QCONF_KEEP_LIMITS);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(r.log.has("Priority value <0>")) << r.log.text();
    EXPECT_TRUE(
        r.log.has("do_Queues: No valid remote queues specified in SNDJOBS_TO <allclusters> for queue <q>; "
                  "ignored."))
        << r.log.text();
    EXPECT_EQ(q->sndJobsTo, nullptr);
    EXPECT_EQ(q->fwdUsers, nullptr);
    EXPECT_TRUE(r.log.has("\"FWD_USERS\" specified but the queue does not have any SNDJOBS_TO specification: "
                          "ignored FWD_USERS parameter for queue <q>"));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

} // namespace
