/* The texts a parallel job's launchers and wrappers read from their
 * environment and files: task geometries, rank files, the environment
 * lines a launcher prints, CPU lists to bind to, the host and task lists
 * of a task's local index and the GPU lists of each task.  The first byte
 * picks the reader, the second is a count some readers take (hosts of a
 * rank file, CPUs, task number, vendor); the rest is the text, or for the
 * local index three pieces cut at zero bytes (host list, geometry, host
 * name).  The process's environment and CPU binding are put back after
 * each input. */
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/tvq.require/tvq.affbind.h"
#include "batch/tvq.require/tvq.parallel.h"
#include "fuzz/fuzz_sandbox.h"
#include "fuzz/fuzz_check.h"

namespace {

cpu_set_t firstBinding;

void geometry(const std::string &text) {
    int *sizes = nullptr, *tasks = nullptr;
    int groups = processTaskGeometry(text.c_str(), &sizes, &tasks);
    if (groups < 0) return;
    /* The arrays are as long as the groups and tasks the whole text
     * counts (a text may go on after its closing brace), and every task
     * number is below the task count. */
    int counted = 0, tasksCounted = 0;
    for (char c : text) {
        counted += c == '(';
        tasksCounted += c == '(' || c == ',';
    }
    if (groups != counted) tqfuzz::broken();
    for (int g = 0; g < groups; g++)
        if (sizes[g] < 0 || sizes[g] > tasksCounted) tqfuzz::broken();
    for (int i = 0; i < tasksCounted; i++)
        if (tasks[i] < 0 || tasks[i] >= tasksCounted) tqfuzz::broken();
    free(sizes);
    free(tasks);
}

void rankFile(const std::string &text, int hostCount) {
    std::string path = tqfuzz::putFile("ranks", text);
    if (path.empty()) return;
    int *perHost = nullptr, **lists = nullptr;
    int n = readRankFile(path.c_str(), hostCount, &perHost, &lists);
    if (n < 0) return;
    for (int h = 0; h < n; h++)
        free(lists[h]);
    free(lists);
    free(perHost);
}

void launcherLines(const std::string &text) {
    std::istringstream in(text);
    std::string line;
    char msg[PARALLEL_MSG_SIZE];
    for (int n = 0; n < 32 && std::getline(in, line); n++)
        (void)handleParallelEnv(line.c_str(), msg);
}

void cpuList(const std::string &text, int cpus) {
    (void)setCPUAffinity(text.c_str(), cpus, "TVQ_BIND_CPU_LIST");
    (void)setThreadCPUAffinity(text.c_str(), cpus, "TVQ_BIND_CPU_LIST", "fuzz");
    pthread_setaffinity_np(pthread_self(), sizeof firstBinding, &firstBinding);
    sched_setaffinity(0, sizeof firstBinding, &firstBinding);
}

void localTask(const std::vector<std::string> &parts, int task) {
    setenv("TVQ_MCPU_HOSTS", parts[0].c_str(), 1);
    if (parts.size() > 1 && !parts[1].empty()) setenv("TVQ_TASK_GEOMETRY", parts[1].c_str(), 1);
    setenv("HOSTNAME", parts.size() > 2 ? parts[2].c_str() : "hostA", 1);
    (void)getLocalTaskId(task);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        sched_getaffinity(0, sizeof firstBinding, &firstBinding);
        unsetenv("TVQ_TASK_GEOMETRY");
        unsetenv("TVQ_JFAN_TASK_GEOMETRY");
        tqfuzz::restoreEnvironment();
        return true;
    }();
    (void)ready;
    int count = data[1];
    std::string text(reinterpret_cast<const char *>(data + 2), size - 2);
    std::string cstr = text.substr(0, text.find('\0'));
    switch (data[0] % 6) {
    case 0: geometry(cstr); break;
    case 1: rankFile(text, count % 16); break;
    case 2: launcherLines(cstr); break;
    case 3: cpuList(cstr, count); break;
    case 4: localTask(tqfuzz::pieces(data + 2, size - 2), count); break;
    default: (void)setGPUEnvFromAlloc(cstr.c_str(), count & 1); break;
    }
    tqfuzz::restoreEnvironment();
    return 0;
}
