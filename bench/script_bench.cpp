/* Reading a job script whose one directive line holds many words: the cost
 * per word should not grow with the length of the line.  The argument is
 * the number of words; each iteration reads the whole script. */
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.jsend/tvq.jsscript.h"

namespace {

/* "#JSEND -q normal" followed by words - quoted ones among them - and a
 * command line, in a scratch file. */
std::string scriptFile(int words) {
    char path[] = "/tmp/tqbench.script.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) abort();
    std::string text = "#!/bin/sh\n#JSEND -q normal";
    for (int i = 0; i < words; i++)
        text += i % 100 == 99 ? " 'a b'" : " -x";
    text += "\nsleep 1\n";
    if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) abort();
    close(fd);
    return path;
}

void BM_DirectiveLineWords(benchmark::State &state) {
    std::string path = scriptFile((int)state.range(0));
    for (auto _ : state) {
        FILE *fp = fopen(path.c_str(), "r");
        if (!fp) abort();
        freeScriptArgv();
        int count = 0;
        char **words = nullptr;
        if (parseScript(fp, &count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP) != 0) abort();
        fclose(fp);
        benchmark::DoNotOptimize(words);
    }
    freeScriptArgv();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectiveLineWords)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
