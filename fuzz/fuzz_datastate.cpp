/* Readers of outside text in data staging and requeue exit values: the
 * state lines and folder runs the tools print here or on a data host, the
 * folder walk diagnostics, the path and tag checks, and requeue exit value
 * lists as a queue, profile, submission or parameters file gives them.
 * The first byte picks the reader (and a context or path type), the rest
 * is the text. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.require/tvq.datareq.h"
#include "batch/tvq.require/tvq.requeue.h"
#include "fuzz/fuzz_check.h"

namespace {

void requeueCheck(const char *text, int context) {
    char *clean = nullptr;
    int rc = requeueEValuesCheck(&clean, text, "f", "q", 1, context);
    /* What a submission accepts, cleaned, is accepted again unchanged. */
    if (rc == 0 && context == RQ_CTX_SUBMIT && clean != nullptr) {
        char *again = nullptr;
        if (requeueEValuesCheck(&again, clean, "f", "q", 1, context) != 0 || strcmp(again, clean) != 0)
            tqfuzz::broken();
        free(again);
    }
    free(clean);
}

void requeueParse(const char *text, int context) {
    struct requeueExitValue *v = nullptr;
    int warning = 0;
    int n = requeueEStructParse(&v, text, &warning, context);
    if (n > 0 && (v[n - 1].kind != RQ_KIND_END || v[n - 1].valid != 0)) tqfuzz::broken();
    if (n < 0 && v != nullptr) tqfuzz::broken();
    for (int i = 0; i + 1 < n; i++)
        if (v[i].valid != 1) tqfuzz::broken();
    free(v);
}

void toolOutput(const std::string &out, int which, int pathType) {
    dataSpecInfo d;
    d.host = "hostb";
    d.path = pathType == DATA_PATH_FILE ? "/d/a" : "/d/a*";
    d.pathType = pathType;
    char text[DATA_ERRTEXT_LEN];
    text[0] = '\0';
    switch (which) {
    case 0: (void)readFileState(d, out, text, sizeof text); break;
    case 1:
        if (readFolderState(d, out, text, sizeof text) == 0 && d.stinfiles.size() != 1) tqfuzz::broken();
        break;
    default: (void)checkSymbolicLinks(out, text, sizeof text); break;
    }
    if (strlen(text) >= sizeof text) tqfuzz::broken();
}

void names(const char *text) {
    (void)checkFileName(text);
    (void)checkTagNameStr(text);
    std::vector<char> buf(text, text + strlen(text) + 1);
    CutDirSlash(buf.data(), buf.data());
    if (strstr(buf.data(), "//") != nullptr) tqfuzz::broken();
    (void)judgeCheckLine(text, 0);
    (void)judgeCheckLine(text, 1);
    (void)containsIllegalDASPathChar(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const char *t = bytes.c_str(); /* stops at the first NUL, as a C caller's text would */
    int sel = data[0] % 12;
    if (sel < 4)
        requeueCheck(t, sel);
    else if (sel < 8)
        requeueParse(t, sel - 4);
    else if (sel < 11)
        toolOutput(bytes, sel - 8, (data[0] / 12) % 3);
    else
        names(t);
    return 0;
}
