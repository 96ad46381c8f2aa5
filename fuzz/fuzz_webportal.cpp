/* The web-portal client over arbitrary logon files, command words and
 * portal answers.  The input is split at zero bytes: the first piece is
 * the token file, the second the user file, the rest the command words
 * (the first byte of the token piece picks jsend or jlist).  The portal
 * address is a loopback port nobody listens on, so every request fails
 * at once and the walk over the words, the quoting, the -f parsing and
 * the file checks run whole.  The whole input is then read as a portal
 * answer. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cmd/webportal.h"
#include "fuzz/fuzz_check.h"

namespace {

std::string home;
int devNull = -1, savedErr = -1;

void put(const std::string &path, const std::string &text) {
    FILE *fp = fopen(path.c_str(), "w");
    if (!fp) return;
    fwrite(text.data(), 1, text.size(), fp);
    fclose(fp);
}

void setUp() {
    char dir[] = "/tmp/fuzz_webportal_XXXXXX";
    if (mkdtemp(dir) == nullptr) tqfuzz::broken();
    home = dir;
    mkdir((home + "/TAVClient").c_str(), 0700);
    mkdir((home + "/work").c_str(), 0700);
    put(home + "/TAVClient/server", "https://127.0.0.1:1\n");
    put(home + "/work/in.txt", "data\n");
    setenv("HOME", home.c_str(), 1);
    if (chdir((home + "/work").c_str()) != 0) tqfuzz::broken();
    devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    savedErr = dup(2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t z; (z = text.find('\0', start)) != std::string::npos; start = z + 1)
        pieces.push_back(text.substr(start, z - start));
    pieces.push_back(text.substr(start));
    put(home + "/.qofpass", pieces[0]);
    put(home + "/TAVClient/user", pieces.size() > 1 ? pieces[1] : "u");
    std::vector<std::string> words = {(!pieces[0].empty() && (pieces[0][0] & 1)) ? "jsend" : "jlist"};
    for (size_t i = 2; i < pieces.size() && words.size() < 64; i++)
        words.push_back(pieces[i]);
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    /* the client's messages are silenced, the fuzzer's own are not */
    dup2(devNull, 2);
    call_QOF((int)words.size(), argv.data());
    qofPrintReply(text.data(), text.size());
    fflush(stdout);
    dup2(savedErr, 2);
    return 0;
}
