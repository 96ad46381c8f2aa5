/* Start-up cost of the batch library with a realistic tav.conf: each
 * iteration starts a fresh process (init_probe) that calls tvq_init and
 * exits; the figure that counts is the child's own CPU time (user +
 * system), reported as child_cpu_us, less that of BM_ProcessOnly (the
 * same program exiting at once). */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

namespace {

std::string makeConfDir() {
    char tmpl[] = "/tmp/tqbench.XXXXXX";
    std::string dir = mkdtemp(tmpl);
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

/* The child's CPU time over the iterations. */
void runChildren(benchmark::State &state, bool init) {
    static std::string dir = makeConfDir();
    setenv("TAV_ENVDIR", dir.c_str(), 1);
    char prog[] = TQ_INIT_PROBE, none[] = "none";
    char *argv[] = {prog, init ? nullptr : none, nullptr};
    double cpuUs = 0;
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
    }
    state.counters["child_cpu_us"] = benchmark::Counter(cpuUs, benchmark::Counter::kAvgIterations);
}

void BM_ProcessOnly(benchmark::State &state) {
    runChildren(state, false);
}
BENCHMARK(BM_ProcessOnly)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TvqInit(benchmark::State &state) {
    runChildren(state, true);
}
BENCHMARK(BM_TvqInit)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
