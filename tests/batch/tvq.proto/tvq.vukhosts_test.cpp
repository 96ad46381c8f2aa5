/* What the batch layer asks of the load information daemon about hosts:
 * the available hosts of the proxy list, whether host information is
 * answered, and CPU factors that wait for a daemon that is down. */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "batch/tvq.proto/tvq.auth.h"
#include "batch/tvq.proto/tvq.callmaster.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "tests/base/vuk/vukhosts.h"

using tqtest::Names;
using tqtest::VukHost;
using tqtest::VukLoad;

namespace {

// Holds the waits asked for during the whole process. The cases compare the full list and do not
// clear it, so each relies on starting with an empty one.
std::vector<unsigned> &sleeps() {
    static std::vector<unsigned> s;
    return s;
}

// Takes the place of tvqSleep_, so the retry path runs without real delay; 0 is what sleep returns
// after a full wait.
unsigned countSleep(unsigned seconds) {
    sleeps().push_back(seconds);
    return 0;
}

// The factor 1.5 belongs to the only model, m1, and is what the waiting case expects for its host.
const tqtest::VukTable kTable = {{"mem"}, {"linux"}, {"m1"}, {1.5f}};

} // namespace

using BatchHosts = tqtest::VukHosts;

TEST_F(BatchHosts, AvailableHostsLeaveOutTheUnavailable) {
    VukLoad a, b, c;
    a.name = "hosta.dom";
    b.name = "hostb.dom";
    b.status0 = 0x10000; /* unavailable */
    c.name = "hostc.dom";
    c.status0 = 0x2; /* other status bits do not matter */
    reply(VUK_LOAD_REQ, tqtest::loadReplyBody({"r1m"}, {a, b, c}));
    startWith();
    char **hosts = tvqAvailableHosts_();
    ASSERT_NE(hosts, nullptr) << tqerrno;
    Names got;
    // The result is an array ended by a null pointer; each name and then the array itself are
    // freed by the caller.
    for (char **h = hosts; *h; h++) {
        got.emplace_back(*h);
        free(*h);
    }
    free(hosts);
    EXPECT_EQ(got, Names({"hosta.dom", "hostc.dom"}));
    tqtest::SentRequest req = sent(VUK_LOAD_REQ);
    EXPECT_EQ(req.options, 0x820);
    EXPECT_EQ(req.ofWhat, OF_ANY);
    EXPECT_EQ(req.numHosts, 99999);
}

TEST_F(BatchHosts, HostInformationAnswersOrNot) {
    vuk.onSequence(VUK_GET_HOSTINFO,
                   {tqtest::okReply(tqtest::hostInfoReplyBody(kTable, {})), tqtest::codeReply(VUKE_DENIED)});
    startWith();
    // An answer with no hosts in it still counts as answered; only the refusal that comes second
    // gives 0.
    EXPECT_EQ(tvqHostInfoAnswers_(), 1);
    EXPECT_EQ(tvqHostInfoAnswers_(), 0);
    tqtest::SentRequest req = sent(VUK_GET_HOSTINFO);
    EXPECT_EQ(req.resReq, "-");
    EXPECT_EQ(req.options, 32);
}

TEST_F(BatchHosts, CpuFactorWaitsForADaemonThatIsDown) {
    VukHost a;
    a.name = "hosta.dom";
    vuk.onSequence(VUK_GET_HOSTINFO,
                   {tqtest::codeReply(VUKE_MASTER_UNKNW), tqtest::codeReply(VUKE_MASTER_UNKNW),
                    tqtest::okReply(tqtest::hostInfoReplyBody(kTable, {a}))});
    startWith();
    tvqSleep_ = countSleep;
    // This becomes the length of each wait, so two failed attempts must record {3, 3} and print
    // the message twice before the third reply succeeds.
    _tvq_conntimeout = 3;
    tqtest::FdCapture err(2);
    // A second argument of 1 looks the factor up by host name through the host information
    // request; 0, used in the next case, asks by model.
    float *f = getCpuFactor("hosta", 1);
    std::string text = err.stop();
    ASSERT_NE(f, nullptr) << tqerrno;
    EXPECT_FLOAT_EQ(*f, 1.5f);
    EXPECT_EQ(text, "TAV daemon (VUK) not responding ... still trying\n"
                    "TAV daemon (VUK) not responding ... still trying\n");
    EXPECT_EQ(sleeps(), std::vector<unsigned>({3, 3}));
}

TEST_F(BatchHosts, CpuFactorGivesUpOnOtherFailures) {
    vuk.on(VUK_GET_CPUF, tqtest::codeReply(VUKE_UNKWN_MODEL));
    startWith();
    tvqSleep_ = countSleep;
    tvqerrno = 0;
    EXPECT_EQ(getCpuFactor("nomodel", 0), nullptr);
    // An unknown model is not retried: the batch error only says that the lower call failed, and
    // tqerrno holds the reason.
    EXPECT_EQ(tvqerrno, TVQE_TQ_CALL);
    EXPECT_EQ(tqerrno, TQE_BAD_HMODEL);
    EXPECT_TRUE(sleeps().empty());
}
