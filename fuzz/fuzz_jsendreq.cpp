/* The submission command's request filler over hostile job scripts, pack
 * files and argument words: the option vocabulary with every value reader
 * behind it (-m host lists, -R texts, -env values, affinity and task
 * texts, limits, times, ...).  The first byte picks the road: 0 a job
 * script on the standard input with the argument words, 1 the lines of a
 * pack file, each filled as its own record, 2 the words against the job
 * modification vocabulary, 3 against the restart vocabulary.  The rest is
 * split at zero bytes: the first piece is the script or the pack file, the
 * others are the words.  Every record is released before the next. */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "fuzz/fuzz_sandbox.h"
#include "tests/batch/tvq.jsend/subrecord.h"

extern int optind;

namespace {

void noUsage(void *) {}

/* Words as an argument vector behind "jsend"; the vector points into
 * words. */
std::vector<char *> argvOf(std::vector<std::string> &words) {
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

void forget() {
    free(packFileName);
    packFileName = nullptr;
    freeScriptArgv();
    free(commandText);
    commandText = nullptr;
    subOptFileFlag = 0;
    packMode = 0;
    packErrBuf = nullptr;
}

void script(const std::string &text, std::vector<std::string> words) {
    std::string path = tqfuzz::putFile("job.sh", text);
    if (path.empty() || freopen(path.c_str(), "r", stdin) == nullptr) return;
    words.insert(words.begin(), "jsend");
    std::vector<char *> argv = argvOf(words);
    struct submit req;
    (void)fillReq((int)words.size(), argv.data(), FILLREQ_SUBMIT, &req);
    releaseParsed(req);
}

void packLines(const std::string &text) {
    if (freopen("/dev/null", "r", stdin) == nullptr) return;
    static char errBuf[JS_PACK_ERRBUF_LEN];
    std::istringstream in(text);
    std::string line;
    for (int n = 0; n < 16 && std::getline(in, line); n++) {
        packMode = 1;
        packErrBuf = errBuf;
        errBuf[0] = '\0';
        int argc = 0;
        char **argv = nullptr;
        if (parseLine(line.c_str(), &argc, &argv, 0) == 0 && argc > 1) {
            struct submit req;
            (void)fillReq(argc, argv, FILLREQ_SUBMIT, &req);
            releaseParsed(req);
        }
        for (int i = 0; i < argc; i++)
            free(argv[i]);
        free(argv);
        forget();
    }
}

void vocabulary(const char *tmpl, int options, std::vector<std::string> words) {
    words.insert(words.begin(), "jsend");
    std::vector<char *> argv = argvOf(words);
    struct submit req;
    memset(&req, 0, sizeof req);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        req.rLimits[i] = -1;
        req.rLimits64[i] = -1;
    }
    req.options = options;
    optind = 1;
    static char errMsg[SUBOPT_ERRMSG_LEN];
    (void)setOption_((int)words.size(), argv.data(), tmpl, &req, -1, -1, -1, -1, -1, -1, errMsg);
    releaseParsed(req);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || tqfuzz::endsProcess(data, size)) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        bExceptionTabInit();
        tvq_catch(TVQ_BAD_JSENDARGS_NAME, noUsage);
        tqfuzz::restoreEnvironment();
        return true;
    }();
    (void)ready;
    std::vector<std::string> parts = tqfuzz::pieces(data + 1, size - 1);
    std::vector<std::string> words(parts.begin() + 1, parts.end());
    if (words.size() > 64) words.resize(64);
    tqfuzz::QuietStderr quiet;
    switch (data[0] % 4) {
    case 0: script(parts[0], words); break;
    case 1: packLines(parts[0]); break;
    case 2: vocabulary(MODIFY_TEMPLATE, SUB_MODIFY, words); break;
    default: vocabulary(RESTART_TEMPLATE, SUB_RESTART, words); break;
    }
    forget();
    tqfuzz::restoreEnvironment();
    return 0;
}
