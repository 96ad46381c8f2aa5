/* Host lists of event records read back: a run ("N*host") expands into N
 * names, up to the longest list a record may carry, so the expansion must
 * cost the same per name at any N. */
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evrec.h"

namespace {

void BM_HostListRunExpanded(benchmark::State &state) {
    const std::string run = std::to_string(state.range(0)) + "*hostA";
    version = 10.108f;
    for (auto _ : state) {
        int num = 1;
        char **list = static_cast<char **>(calloc(1, sizeof(char *)));
        list[0] = strdup(run.c_str());
        if (uncompressHostList(&num, &list) != 0 || num != state.range(0))
            state.SkipWithError("not expanded");
        for (int i = 0; i < num; i++)
            free(list[i]);
        free(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostListRunExpanded)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(EVENT_HOSTLIST_MAX)
    ->Unit(benchmark::kMillisecond);

} // namespace
