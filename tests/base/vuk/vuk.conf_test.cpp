/* The configuration fetch from VUK at start-up. */
#include <gtest/gtest.h>

#include <string>

#include "base/lib/lib.log.h"
#include "base/vuk/vuk.conf.int.h"
#include "tests/base/vuk/vukfixture.h"

using tqtest::VukReply;
using tqtest::xdrInt;
using tqtest::xdrString;

namespace {

// The body follows the order of the configuration reply: file name, 1 for "text present", the
// text, and a resource name count of 0.
std::string confReply(const std::string &text) {
    return xdrString("tav.conf") + xdrInt(1) + xdrString(text) + xdrInt(0);
}

const char kFetch[] = "TAV_GET_CONF=VUK\nTAV_SERVER_HOSTS=vukmaster\n";

} // namespace

using VukConf = tqtest::VukTest;

TEST_F(VukConf, FetchedKeysFillOnlyWhatIsUnset) {
    VukReply r;
    // The text has to state TAV_ENABLE_KEP=N to match this host. A text that leaves the key out is
    // refused with TQE_BAD_KEP_ENV, as a later test shows.
    r.body = confReply("TAV_ENABLE_KEP=N\nTAV_SERVERDIR=/from/master\nTAV_LOGDIR=/master/log\n");
    vuk.on(VUK_GET_CONF, r);
    startWith(kFetch);
    // TAV_SERVERDIR already has a value on this host, so the master's is ignored; TAV_LOGDIR has
    // none and takes the master's.
    EXPECT_STREQ(genParams_[TAV_SERVERDIR].paramValue, "/serv");
    EXPECT_STREQ(genParams_[TAV_LOGDIR].paramValue, "/master/log");
    vuk.stop();
    ASSERT_GE(vuk.count(VUK_GET_CONF), 1);
    const auto reqs = vuk.requests();
    // The request has the same layout as the reply, with 0 for "no text" and 0 resource names.
    EXPECT_EQ(reqs.at(0).body, xdrString("tav.conf") + xdrInt(0) + xdrInt(0));
    EXPECT_TRUE(tqtest::vukPauses().empty());
}

TEST_F(VukConf, AFailingMasterIsAskedNinetyOneTimesTenSecondsApart) {
    VukReply r;
    r.replyCode = VUKE_DENIED;
    vuk.on(VUK_GET_CONF, r);
    // With false as the second argument the test makes the initenv_ call itself, so that it can
    // check the -1 and tqerrno.
    startWith(kFetch, false);
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_GETCONF_FAILED);
    vuk.stop();
    // One first try and 90 repeats make 91, with a pause of 10000 ms between tries and none after
    // the last, hence 90 pauses. Tries are told apart by their reference codes.
    EXPECT_EQ(vuk.distinctRefs(VUK_GET_CONF), 91);
    ASSERT_EQ(tqtest::vukPauses().size(), 90u);
    EXPECT_EQ(tqtest::vukPauses().front(), 10000);
}

TEST_F(VukConf, TheTryLimitComesFromTheKey) {
    VukReply r;
    r.replyCode = VUKE_DENIED;
    vuk.on(VUK_GET_CONF, r);
    startWith(std::string(kFetch) + "TAV_GETCONF_MAX=2\n", false);
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    vuk.stop();
    // The key limits the repeats, not the tries: 2 allows the first try and two more, which makes
    // 3.
    EXPECT_EQ(vuk.distinctRefs(VUK_GET_CONF), 3);
}

TEST_F(VukConf, AReplyWithoutTextFails) {
    VukReply r;
    // The reply itself succeeds but carries 0 for "no text". That gives TQE_INTERNAL, not the
    // TQE_GETCONF_FAILED of a master that keeps refusing.
    r.body = xdrString("tav.conf") + xdrInt(0) + xdrInt(0);
    vuk.on(VUK_GET_CONF, r);
    startWith(kFetch, false);
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_INTERNAL);
}

TEST_F(VukConf, AMasterWithTheOrchestrationLayerOnRefusesAHostWithItOff) {
    VukReply r;
    r.body = confReply("TAV_LOGDIR=/master/log\n");
    vuk.on(VUK_GET_CONF, r);
    startWith(kFetch, false);
    // Descriptor 2 is captured before the log is opened and initenv_ runs, so the message can be
    // read back from standard error.
    tqtest::FdCapture err(2);
    tq_openlog("vuktest", nullptr, 1, "LOG_ERR");
    tqerrno = 0;
    EXPECT_EQ(initenv_(nullptr, nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_KEP_ENV) << "the failure names its cause";
    std::string log = err.stop();
    EXPECT_NE(
        log.find(
            "readvukconfenv(): The administrator has enabled KEP for this cluster. You cannot disable KEP "
            "on a compute host only."),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("(TAV_ENABLE_KEP=Y)."), std::string::npos) << log;
}

/* The master's text is read as tav.conf is: a line too long for a key,
 * whatever its length, is a bad line (25, its number kept), and the keys
 * after it are taken. */
TEST(VukConfText, ALineTooLongForAKeyIsRefusedAndTheTextReadOn) {
    for (size_t length : {(size_t)4095, (size_t)2 << 20}) {
        SCOPED_TRACE(length);
        // "B=" takes two characters, so length - 2 makes the whole line exactly length long: 4093
        // v's for 4095, and about two million for the second round.
        std::string text = "A=1\nB=" + std::string(length - 2, 'v') + "\nC=after\n";
        struct config_param t[] = {{"A", nullptr}, {"B", nullptr}, {"C", nullptr}, {nullptr, nullptr}};
        tqerrno = 0;
        EXPECT_EQ(applyVukConfText_(text.data(), t, nullptr), -1);
        EXPECT_EQ(tqerrno, TQE_BAD_ENV);
        EXPECT_EQ(errLineNum_, 2);
        EXPECT_STREQ(t[0].paramValue, "1");
        EXPECT_EQ(t[1].paramValue, nullptr);
        EXPECT_STREQ(t[2].paramValue, "after");
        // The table's values are heap copies that belong to the test. B was never set, and free
        // accepts its null pointer.
        for (struct config_param *p = t; p->paramName; p++)
            free(p->paramValue);
    }
}
