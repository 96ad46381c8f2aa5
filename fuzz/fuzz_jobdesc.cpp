/* JSON and YAML job descriptions rebuilt into an argument vector: the
 * first byte picks the kind (even JSON, odd YAML), the rest is the file. */
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "cmd/jsend/jsend.desc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool once = [] {
        /* A redirected job script on standard input would be read once and
         * change what every later input does. */
        int null = open("/dev/null", O_RDONLY);
        if (null >= 0) {
            dup2(null, 0);
            close(null);
        }
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    int kind = data[0] & 1 ? JS_DESC_YAML : JS_DESC_JSON;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    char prog[] = "jsend", opt[] = "-json", path[] = "d", word[] = "-K", cmd[] = "job";
    char *words[] = {prog, opt, path, word, cmd, nullptr};
    int argc = data[0] & 2 ? 5 : 3;
    char **argv = words;
    (void)assembleDescriptionVector(kind, "d", text.c_str(), text.size(), &argc, &argv);
    return 0;
}
