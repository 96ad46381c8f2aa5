/* Start-up cost of the batch library with a realistic tav.conf: each
 * iteration starts a fresh process (init_probe) that calls tvq_init and
 * exits; the figure that counts is the child's own CPU time (user +
 * system), reported as child_cpu_us, less that of BM_ProcessOnly (the
 * same program exiting at once).  BM_TvqInitHosts/N does the same with a
 * cluster hosts file of N hosts of two names each, and looks a host up as
 * a command does; N = 0 is its floor (child_maxrss_kb: the child's peak
 * memory). */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

namespace {

/* hosts: the lines of the cluster hosts file (none for -1). */
std::string makeConfDir(int hosts = -1) {
    char tmpl[] = "/tmp/tqbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
    if (hosts >= 0) {
        std::ofstream h(dir + "/hosts");
        for (int i = 0; i < hosts; i++)
            h << "10." << (i >> 16) << "." << ((i >> 8) & 255) << "." << (i & 255) << " n" << i << " n" << i
              << "-ib\n";
    }
    std::ofstream f(dir + "/tav.conf");
    f << "# A site configuration of the usual size\n"
         "TAV_CONFDIR="
      << dir
      << "\n"
         "TAV_SERVERDIR="
      << dir
      << "\n"
         "TAV_LOGDIR="
      << dir
      << "\n"
         "TAV_ENVDIR="
      << dir
      << "\n"
         "TAV_ENABLE_KEP=n\n"
         "TAV_VUK_PORT=7869\nTAV_GAX_PORT=7870\nTVQ_HUB_PORT=6881\nTVQ_SPOKE_PORT=6882\n"
         "TAV_LOG_MASK=LOG_WARNING\nTAV_SERVER_HOSTS=\"localhost\"\nTAV_STRIP_DOMAIN=.example.com\n"
         "TAV_API_CONNTIMEOUT=10\nTAV_API_RECVTIMEOUT=20\nTAV_GAX_TIMEOUT=30\n"
         "TVQ_SHAREDIR="
      << dir
      << "/work\nTVQ_DEFAULTQUEUE=normal\nTVQ_DEFAULTPROJECT=default\n"
         "TVQ_MBD_PORT_RANGE=\"\"\nTVQ_JSEND_ERR_RETRY=\"RETRY_CNT=3 ERR_TYPE=ALL\"\n"
         "TVQ_MAX_PACK_JOBS=300\nTVQ_JOBID_DISP_LENGTH=10\nTVQ_JLIST_PENDREASON_LEVEL=1\n"
         "TVQ_API_CONNTIMEOUT=10\nTVQ_API_RECVTIMEOUT=10\nTVQ_MC_PLUGIN_REMOTE_RESOURCE=y\n";
    for (int i = 0; i < 40; i++)
        f << "# tuning note " << i << ": kept for the record\n";
    return dir;
}

/* The child's CPU time over the iterations; mode: the probe's argument
 * (null: tvq_init alone). */
void runChildren(benchmark::State &state, const std::string &dir, const char *mode) {
    setenv("TAV_ENVDIR", dir.c_str(), 1);
    char prog[] = TQ_INIT_PROBE;
    std::string arg = mode ? mode : "";
    char *argv[] = {prog, mode ? arg.data() : nullptr, nullptr};
    double cpuUs = 0;
    long maxRss = 0;
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawn(&pid, prog, nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start init_probe");
            break;
        }
        int status = 0;
        struct rusage ru;
        if (wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tvq_init failed");
            break;
        }
        cpuUs += (double)(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e6 +
                 (double)(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
        if (ru.ru_maxrss > maxRss) maxRss = ru.ru_maxrss;
    }
    state.counters["child_cpu_us"] = benchmark::Counter(cpuUs, benchmark::Counter::kAvgIterations);
    state.counters["child_maxrss_kb"] = (double)maxRss;
}

void runChildren(benchmark::State &state, bool init) {
    static std::string dir = makeConfDir();
    runChildren(state, dir, init ? nullptr : "none");
}

void BM_ProcessOnly(benchmark::State &state) {
    runChildren(state, false);
}
BENCHMARK(BM_ProcessOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TvqInit(benchmark::State &state) {
    runChildren(state, true);
}
BENCHMARK(BM_TvqInit)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TvqInitHosts(benchmark::State &state) {
    static std::map<int, std::string> dirs;
    int hosts = (int)state.range(0);
    if (!dirs.count(hosts)) dirs[hosts] = makeConfDir(hosts);
    runChildren(state, dirs[hosts], "lookup");
}
BENCHMARK(BM_TvqInitHosts)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
