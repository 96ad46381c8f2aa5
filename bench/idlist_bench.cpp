/* Collecting the job IDs of a command line: n distinct plain job numbers,
 * as `jlist` gets them from its operands, with or without the cluster
 * names of the IDs.  The work should grow with n, not with its square. */
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "base/intlib/intlibout.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.idxlist.h"

namespace {

char *homeCluster() {
    static char name[] = "home";
    return name;
}

void BM_SpecJobIds(benchmark::State &state) {
    const int n = (int)state.range(0);
    const bool names = state.range(1) != 0;
    tvqGetClusterName_ = homeCluster;
    std::vector<std::string> words = {"jlist"};
    for (int i = 1; i <= n; i++)
        words.push_back(std::to_string(i));
    for (auto _ : state) {
        /* The collector cuts a word at its at sign: a fresh copy each time. */
        state.PauseTiming();
        std::vector<std::string> copy = words;
        std::vector<char *> argv;
        for (std::string &w : copy)
            argv.push_back(&w[0]);
        argv.push_back(nullptr);
        linux_optind = 1;
        state.ResumeTiming();
        int64_t *ids = nullptr;
        char **clusters = nullptr;
        int got = getSpecJobIds((int)copy.size(), argv.data(), &ids, nullptr, names ? &clusters : nullptr);
        if (got != n) state.SkipWithError("not every ID was collected");
        benchmark::DoNotOptimize(ids);
        for (int i = 0; clusters && clusters[i]; i++)
            free(clusters[i]);
        free(clusters);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpecJobIds)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
