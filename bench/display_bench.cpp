/* Formatting speed of the default job table: one record printed per
 * iteration (the header once), into /dev/null, for a running job on one
 * host and a pending one, as jlist prints them one at a time. */
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include "cmd/jlist/jlist.display.h"
#include "tests/cmd/jobfixture.h"

namespace {

using jobfixture::JobBuilder;

/* Standard output goes to /dev/null while the printing is timed. */
struct Silence {
    int saved;
    Silence() {
        fflush(stdout);
        saved = dup(1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~Silence() {
        fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
};

void BM_DefaultTableRow(benchmark::State &state) {
    setenv("TZ", "UTC", 1);
    tzset();
    JobBuilder job;
    job.id(123456).name("nightly-build").queue("normal").hosts({"node017"});
    if (state.range(0) == 1) job.status(JOB_STAT_PEND).hosts({});
    Silence quiet;
    for (auto _ : state)
        displayJobs(job.get(), nullptr, nullptr, 0, 0, 0);
    state.SetItemsProcessed((int64_t)state.iterations());
}
BENCHMARK(BM_DefaultTableRow)->Arg(0)->Arg(1);

} // namespace
