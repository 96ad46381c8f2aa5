/* A started submission library for the tests that submit to the stand-in
 * master: tav.conf (in conf, named by TAV_ENVDIR) gives the master's port
 * and a temporary directory of its own, the master "hubhost" of the cluster
 * "cluster1" holds the queues normal (its default), short and night, the
 * submission host's own name resolves, the library never sleeps, and the
 * variables a submission reads start unset.  The tries and time-outs stay
 * as the start-up read them.
 *
 *     SubmitWorld w("TVQ_JSEND_ERR_RETRY=...\n");   // further lines of tav.conf
 *     w.setEnv("JSEND_QUIET", "1");                  // restored at the end
 *     ... tvq_submit(...) ...
 *     EXPECT_EQ(w.hub.jobs().size(), 1u); */
#ifndef TQ_TESTS_BATCH_SUBMITWORLD_H
#define TQ_TESTS_BATCH_SUBMITWORLD_H

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.master.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/hubclient.h"
#include "tests/standins/standin_jhubd.h"
#include "tests/standins/testutil.h"

namespace tqtest {

inline unsigned noSleep(unsigned) {
    return 0;
}

struct SubmitWorld {
    TempDir conf, etc, tmp;
    StandinJhubd hub{"normal", {"short", "night"}};
    std::vector<std::unique_ptr<EnvGuard>> env;
    std::unique_ptr<HubClient> client;

    /* extra: further lines of tav.conf.  With systemOnly the configuration
     * is the system one (under the stand-in for /etc) and forbids the
     * environment to override it. */
    explicit SubmitWorld(const std::string &extra = "", bool systemOnly = false) {
        tqEtcDir_ = strdup(etc.path.c_str());
        for (const char *n :
             {"TVQ_DEFAULTQUEUE", "TVQ_DEFAULT_RESREQ", "TVQ_DEFAULT_USERGROUP", "JSEND_QUIET",
              "JSEND_QUIET_INFO", "JSEND_STDERR", "JOBID_FD", "TVQ_NTRIES", "TVQ_JSEND_XDR_RETRY",
              "JSEND_CHK_RESREQ", "TVQ_SUCCESS_EXIT_VALUES", "TAV_SUBMIT_TO_CLUSTER"})
            setEnv(n, nullptr);
        setEnv("TAV_ENVDIR", conf.path.c_str());
        conf.write("tav.conf", "TAV_CONFDIR=" + conf.path + "\nTAV_SERVERDIR=" + conf.path +
                                   "\nTAV_ENABLE_KEP=n\nTVQ_SHAREDIR=" + conf.path + "/share\nTAV_TMPDIR=" +
                                   tmp.path + "\nTVQ_HUB_PORT=" + std::to_string(hub.port()) + "\n" + extra);
        if (systemOnly) etc.write("tav.conf", readFile(conf.file("tav.conf")) + "TAV_ENV_OVERRIDE=N\n");
        EXPECT_EQ(tvq_init("jsend"), 0) << tvq_sysmsg();
        client = std::make_unique<HubClient>(hub, HubClientSettings{.cluster = "cluster1",
                                                                    .tries = nullptr,
                                                                    .brokerTries = nullptr,
                                                                    .shortTimeouts = false});
        /* The request names the submission host: ours must resolve. */
        char self[256] = "";
        gethostname(self, sizeof self - 1);
        fakeResolverAdd(self, {self, {"127.0.0.1"}});
        tvqSleep_ = noSleep;
        hub.start();
    }
    ~SubmitWorld() { hub.stop(); }
    SubmitWorld(const SubmitWorld &) = delete;
    SubmitWorld &operator=(const SubmitWorld &) = delete;
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<EnvGuard>(name, value));
    }
};

} // namespace tqtest

#endif
