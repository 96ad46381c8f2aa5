/* The batch configuration readers over files of many sections or names:
 * each benchmark runs at 10,000 and at 100,000, and the time per item
 * (items_per_second) stays the same when the reader is linear.  The floor
 * of each row is the same reader at a tenth of the size. */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "base/lib/lib.clusterconf.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.sharedconf.h"
#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confhandle.h"
#include "batch/tvq.conf/tvq.readhosts.h"
#include "batch/tvq.conf/tvq.readqueue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.hostlegacy.h"

namespace {

std::string scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/tqconfbench.XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    return dir;
}

std::string writeFile(const std::string &name, const std::string &text) {
    std::string path = scratch() + "/" + name;
    std::ofstream(path, std::ios::trunc) << text;
    return path;
}

/* tq_getconf and a walk over every line, with n distinct #if names. */
void BM_GetconfDistinctConditions(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text;
    for (int i = 0; i < n; i++)
        text += "#if c" + std::to_string(i) + "\nyes\n#else\nno\n#endif\n";
    std::string path = writeFile("conds." + std::to_string(n), text);
    for (auto _ : state) {
        tqConf *c = tq_getconf(path.c_str());
        int line = 0, lines = 0;
        while (readNextLine(c, &line))
            lines++;
        benchmark::DoNotOptimize(lines);
        tq_freeconf(c);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetconfDistinctConditions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* tq_getconf with n chained #define lines. */
void BM_GetconfChainedDefines(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text = "#define m0 base\n";
    for (int i = 1; i < n; i++)
        text += "#define m" + std::to_string(i) + " m" + std::to_string(i - 1) + "\n";
    text += "#if m" + std::to_string(n - 1) + "\nx\n#endif\n";
    std::string path = writeFile("defines." + std::to_string(n), text);
    for (auto _ : state) {
        tqConf *c = tq_getconf(path.c_str());
        benchmark::DoNotOptimize(c);
        tq_freeconf(c);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetconfChainedDefines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* tvq_readqueue over n Queue sections (a plain read). */
void BM_ReadQueues(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text;
    for (int i = 0; i < n; i++)
        text += "Begin Queue\nQUEUE_NAME=q" + std::to_string(i) + "\nPRIORITY=" + std::to_string(i % 100) +
                "\nEnd Queue\n";
    tqConf *c = tq_getconf(writeFile("tvq.queues." + std::to_string(n), text).c_str());
    tqInfo info{};
    for (auto _ : state) {
        queueConf *q = tvq_readqueue(c, &info, 0, nullptr, nullptr);
        if (!q || q->numQueues != n) state.SkipWithError("tvq_readqueue failed");
    }
    tq_freeconf(c);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadQueues)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* tvq_readuser over a User section of n users, and over a user group of
 * n members. */
void BM_ReadUsers(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text = "Begin User\nUSER_NAME MAX_JOBS\n";
    for (int i = 0; i < n; i++)
        text += "u" + std::to_string(i) + " " + std::to_string(i % 10) + "\n";
    text += "End User\n";
    tqConf *c = tq_getconf(writeFile("tvq.users." + std::to_string(n), text).c_str());
    clusterConf cc{};
    for (auto _ : state) {
        userConf *u = tvq_readuser(c, 0, &cc);
        if (!u || u->nUsers != n) state.SkipWithError("tvq_readuser failed");
    }
    tq_freeconf(c);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadUsers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReadUserGroupMembers(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text = "Begin UserGroup\nGROUP_NAME GROUP_MEMBER\ng1 (";
    for (int i = 0; i < n; i++)
        text += "u" + std::to_string(i) + " ";
    text += ")\nEnd UserGroup\n";
    tqConf *c = tq_getconf(writeFile("tvq.users.group." + std::to_string(n), text).c_str());
    clusterConf cc{};
    for (auto _ : state) {
        userConf *u = tvq_readuser(c, 0, &cc);
        if (!u || u->nUgroups != 1) state.SkipWithError("tvq_readuser failed");
    }
    tq_freeconf(c);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadUserGroupMembers)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* tvq_readhost over a Host section of n hosts (a plain read). */
void BM_ReadHosts(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string text = "Begin Host\nHOST_NAME MXJ\n";
    for (int i = 0; i < n; i++)
        text += "h" + std::to_string(i) + " " + std::to_string(i % 10) + "\n";
    text += "End Host\n";
    tqConf *c = tq_getconf(writeFile("tvq.hosts." + std::to_string(n), text).c_str());
    tqInfo info{};
    clusterInfo ci{};
    clusterConf cc{};
    cc.clinfo = &ci;
    for (auto _ : state) {
        hostConf *h = tvq_readhost(c, &info, 0, &cc);
        if (!h || h->nHosts != n) state.SkipWithError("tvq_readhost failed");
    }
    tq_freeconf(c);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadHosts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* tq_readcluster over a cluster file of n hosts, each with a shared
 * resource. */
void BM_ReadClusterHosts(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string shared = writeFile("tav.shared", "Begin Resource\nRESOURCENAME TYPE INTERVAL INCREASING\n"
                                                 "verilog Numeric - N\nfs Boolean - -\nEnd Resource\n");
    sharedConf *sh = tq_readshared(shared.c_str());
    std::string text = "Begin Host\nHOSTNAME MODEL TYPE RESOURCES\n";
    for (int i = 0; i < n; i++)
        text += "h" + std::to_string(i) + " PC LINUX (fs verilog=" + std::to_string(i % 7) + ")\n";
    text += "End Host\n";
    std::string path = writeFile("tav.cluster." + std::to_string(n), text);
    for (auto _ : state) {
        clusterConf *cc = sh ? tq_readcluster_ex(path.c_str(), sh->tqinfo, 0) : nullptr;
        if (!cc || cc->numHosts != n) state.SkipWithError("tq_readcluster failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ReadClusterHosts)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/* The table of the older hosts-file resolver, built at its first look-up
 * from n lines that give each name twice (the second line adds an
 * address), in a fresh process each time, since a process builds it
 * once.  The fork and wait are in the time; the 10,000 row bounds them. */
void BM_LegacyHostTable(benchmark::State &state) {
    int n = (int)state.range(0);
    std::string dir = scratch() + "/legacy." + std::to_string(n);
    mkdir(dir.c_str(), 0700);
    std::string text;
    for (int i = 0; i < n; i++) {
        int host = i / 2;
        text += "10." + std::to_string((i >> 16) & 255) + "." + std::to_string((i >> 8) & 255) + "." +
                std::to_string(i & 255) + " h" + std::to_string(host) + " a" + std::to_string(host) + "\n";
    }
    std::ofstream(dir + "/hosts", std::ios::trunc) << text;
    free(genParams_[TAV_CONFDIR].paramValue);
    genParams_[TAV_CONFDIR].paramValue = strdup(dir.c_str());
    std::string last = "h" + std::to_string((n - 1) / 2);
    for (auto _ : state) {
        pid_t pid = fork();
        if (pid == 0) _exit(Gethostbyname_(last.c_str()) != nullptr ? 0 : 1);
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("the look-up failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LegacyHostTable)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

struct NamesAsWritten {
    NamesAsWritten() { ns_setIgnoreHostNameCheck(); }
} namesAsWritten;

} // namespace
