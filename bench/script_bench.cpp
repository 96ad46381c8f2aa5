/* Reading a job script whose one directive line holds many words: the cost
 * per word should not grow with the length of the line.  The argument is
 * the number of words; each iteration reads the whole script.
 *
 * Merging the requirements of many "#JSEND -R" lines: the cost per line
 * should not grow with the number of lines, as each merge adds to the
 * sections without going over what was merged before.  The argument is the
 * number of lines; each iteration reads the script and parses its
 * directives. */
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/batch/tvq.jsend/subrecord.h"

namespace {

/* "#JSEND -q normal" followed by words - quoted ones among them - and a
 * command line, in a scratch file. */
std::string writeScript(const std::string &text) {
    char path[] = "/tmp/tqbench.script.XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) abort();
    if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) abort();
    close(fd);
    return path;
}

std::string scriptFile(int words) {
    std::string text = "#!/bin/sh\n#JSEND -q normal";
    for (int i = 0; i < words; i++)
        text += i % 100 == 99 ? " 'a b'" : " -x";
    return writeScript(text + "\nsleep 1\n");
}

/* The words of a script's directives, read as jsend reads them (the
 * previous read's words released first). */
char **directiveWords(const std::string &path, int *count) {
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp) abort();
    freeScriptArgv();
    char **words = nullptr;
    *count = 0;
    if (parseScript(fp, count, &words, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP) != 0) abort();
    fclose(fp);
    return words;
}

void BM_DirectiveLineWords(benchmark::State &state) {
    std::string path = scriptFile((int)state.range(0));
    for (auto _ : state) {
        int count = 0;
        benchmark::DoNotOptimize(directiveWords(path, &count));
    }
    freeScriptArgv();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectiveLineWords)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

/* One requirement a line, in turn a rusage, a selection and an order, so
 * that three sections grow. */
void BM_DirectiveRequirementsMerged(benchmark::State &state) {
    static const char *const kinds[] = {"rusage[rI=1]", "select[a]", "order[b]"};
    std::string text = "#!/bin/sh\n";
    for (int i = 0; i < (int)state.range(0); i++)
        text += std::string("#JSEND -R \"") + kinds[i % 3] + "\"\n";
    std::string path = writeScript(text + "sleep 1\n");
    for (auto _ : state) {
        int count = 0;
        char **words = directiveWords(path, &count);
        struct submit req = tqtest::blankSubmit();
        optind = 1;
        if (setOption_(count, words, SUBMIT_TEMPLATE, &req, -1, -1, -1, -1, -1, -1, nullptr) != 0) abort();
        benchmark::DoNotOptimize(req.resReq);
        releaseParsed(req);
    }
    freeScriptArgv();
    unlink(path.c_str());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectiveRequirementsMerged)->Arg(16000)->Arg(160000)->Unit(benchmark::kMillisecond);

} // namespace
