/* A queues file in a temporary directory read through tvq_readqueue, over
 * a small loaded configuration (cluster information, batch hosts, users
 * and hosts results), with the reader's log captured. */
#ifndef TQ_TESTS_QUEUEFILE_H
#define TQ_TESTS_QUEUEFILE_H

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.conf.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace tqtest {

/* Two load indices (r1m, mem), a static resource, a non-consumable one;
 * models x86 (factor 2) and slow (0.5); batch hosts hostA (factor 2),
 * hostB (4) and hostC (4); clusters c1 (local) and c2. */
struct Queues {
    tqInfo info{};
    resItem res[5]{};
    tqtest::ConfWorld world{{{"hostA", 1}, {"hostB", 1}, {"hostC", 1}}, {"hostA", "hostB", "hostC"}};
    userConf users{};
    hostConf hostsResult{};
    TempDir dir;
    tqConf *conf = nullptr;
    LogCapture log;

    Queues() {
        const struct {
            const char *name;
            int type, flags;
        } rows[] = {{"r1m", TQ_NUMERIC, 0x2},
                    {"lic", TQ_NUMERIC, 0x100},
                    {"mem", TQ_NUMERIC, 0x2},
                    {"swp", TQ_NUMERIC, 0},
                    {"tmp", TQ_NUMERIC, 0}};
        for (int i = 0; i < 5; i++) {
            strcpy(res[i].name, rows[i].name);
            res[i].valueType = rows[i].type;
            res[i].flags = rows[i].flags;
        }
        info.nRes = 5;
        info.resTable = res;
        info.numIndx = 2;
        info.nModels = 2;
        strcpy(info.hostModels[0], "x86");
        strcpy(info.hostModels[1], "slow");
        info.cpuFactor[0] = 2.0f;
        info.cpuFactor[1] = 0.5f;
        float factors[] = {2.0f, 4.0f, 4.0f};
        for (size_t i = 0; i < world.batch.size(); i++)
            world.batch[i].cpuFactor = factors[i];
        uConf = &users;
        hConf = &hostsResult;
    }
    ~Queues() {
        freeWorkQueue(1);
        if (qConf) freeQConf(qConf, 0);
        free(qConf);
        qConf = nullptr;
        uConf = nullptr;
        hConf = nullptr;
        tq_freeconf(conf);
    }
    queueConf *read(const std::string &text, int options = QCONF_KEEP_LIMITS) {
        tq_freeconf(conf);
        conf = tq_getconf(dir.write("tvq.queues", text).c_str());
        sharedConf sc = sConf;
        clusterConf cc = cConf;
        return tvq_readqueue(conf, &info, options, &sc, &cc);
    }
    /* One queue "q" with the given lines; NULL when it was not added. */
    const queueInfoEnt *one(const std::string &lines, int options = QCONF_KEEP_LIMITS) {
        queueConf *qc = read("Begin Queue\nQUEUE_NAME = q\n" + lines + "End Queue\n", options);
        return qc && qc->numQueues == 1 ? &qc->queues[0] : nullptr;
    }
};

inline std::vector<std::string> names(const queueConf *qc) {
    std::vector<std::string> v;
    for (int i = 0; qc && i < qc->numQueues; i++)
        v.emplace_back(qc->queues[i].queueName);
    return v;
}

inline std::string section(const std::string &name, const std::string &lines = "") {
    return "Begin Queue\nQUEUE_NAME = " + name + "\n" + lines + "End Queue\n";
}

/* A table of single keywords: the queue's lines, the record field they
 * set, its expected value and a piece of the expected warning (nullptr:
 * the read logs nothing and leaves tvqerrno 0). */
struct FieldCase {
    const char *lines;
    int (*field)(const queueInfoEnt *);
    int want;
    const char *message;
};
template <size_t N> void checkFields(const FieldCase (&cases)[N]) {
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.lines);
        Queues r;
        const queueInfoEnt *q = r.one(std::string(c.lines) + "\n");
        ASSERT_NE(q, nullptr) << r.log.text();
        EXPECT_EQ(c.field(q), c.want);
        if (c.message) {
            EXPECT_TRUE(r.log.has(c.message)) << r.log.text();
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_EQ(tvqerrno, 0) << r.log.text();
        }
    }
}

} // namespace tqtest

#endif
