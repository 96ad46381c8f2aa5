/* The event file set, the job-ID index and the per-job search over
 * hostile files: the bytes become the event files and the index file of
 * one scratch directory. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.log/tvq.evfiles.h"
#include "batch/tvq.log/tvq.evsearch.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

// Writes the input to an event file, its ".1" sibling and an index file, then reads them back:
// record by record through one log handle, block by block through the index, and by job through a
// second handle. The scratch directory is made once per process and its files are overwritten on
// each run. The search's sleep hook is replaced by one that returns at once, so a wait costs no
// time.
unsigned noSleep(unsigned) {
    return 0;
}

const std::string &scratchDir() {
    static std::string dir;
    if (dir.empty()) {
        // mkdtemp rewrites the X characters in place, so the template must be a writable array. If
        // it fails, dir stays empty and the next call tries again.
        char t[] = "/tmp/tqfuzzdirXXXXXX";
        if (mkdtemp(t) != nullptr) dir = t;
    }
    return dir;
}

bool put(const std::string &path, const uint8_t *data, size_t size) {
    FILE *fp = fopen(path.c_str(), "w");
    if (fp == nullptr) return false;
    bool ok = fwrite(data, 1, size, fp) == size;
    // fclose comes first in the condition so that the stream is closed even after a short write,
    // and a failed flush counts as failure too.
    return fclose(fp) == 0 && ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string &dir = scratchDir();
    if (dir.empty()) return 0;
    tvqEventSearchSleep = noSleep;
    std::string base = dir + "/tvq.events", index = dir + "/index";
    if (!put(base, data, size) || !put(base + ".1", data, size) || !put(index, data, size)) return 0;

    struct eventDirWindow w;
    memset(&w, 0, sizeof w);
    snprintf(w.dirPath, sizeof w.dirPath, "%s", dir.c_str());
    w.windowStart = 0;
    w.windowEnd = 2000000000;
    int line = 0;
    struct eLogHandle *h = tvq_openelog(&w, &line);
    // A null record alone does not end the loop; only TVQE_EOF does. The bound grows with the two
    // event files: 10 input bytes allow at most 23 calls.
    for (size_t i = 0; h != nullptr && i <= 2 * size + 2; i++)
        if (tvq_getelogrec(h, &line) == nullptr && tvqerrno == TVQE_EOF) break;
    if (h != nullptr) {
        tvq_closeelog(h);
        free(h);
    }

    // The cast comes before the shift so that it is done in 64 bits; the third ID is 12884901895,
    // which does not fit in 32 bits.
    int64_t wanted[] = {1, 12, (int64_t)3 << 32 | 7};
    struct jobIdIndexHandle ih;
    if (openJobIdIndexFile(index.c_str(), &ih) == 0) {
        for (int i = 0; i <= ih.numBlocks && i < 1000; i++)
            if (getNextFileNumFromIndexS(&ih, 3, wanted, nullptr) <= 0) break;
        closeJobIdIndexFile(&ih);
    }
    if (updateJobIdIndexFile((dir + "/made").c_str(), base.c_str(), 1) == 0 &&
        openJobIdIndexFile((dir + "/made").c_str(), &ih) == 0) {
        while (getNextFileNumFromIndexS(&ih, 3, wanted, nullptr) > 0) {
        }
        closeJobIdIndexFile(&ih);
    }

    char cur[64] = "far", init[] = "far";
    char *curs[] = {cur, nullptr, nullptr}, *inits[] = {init, init, init};
    struct forwardedJobIds fwd[3] = {};
    h = tvq_openelog(&w, &line);
    for (size_t i = 0; h != nullptr && i <= 2 * size + 2; i++)
        if (tvqGetNextJobEvent(h, &line, 3, wanted, nullptr, curs, fwd, inits) == nullptr &&
            tvqerrno == TVQE_EOF)
            break;
    if (h != nullptr) {
        tvq_closeelog(h);
        free(h);
    }
    // Entries the search never filled are still null from the initialiser, and free ignores them.
    for (auto &f : fwd)
        free(f.jobIds);
    return 0;
}
