/* Configuration files read into the live-reconfiguration model and written
 * back.  The first byte: bits 0-1 pick the file (and so which sections hold
 * objects of it), bit 2 registers a row-naming callback, bits 3-7 the
 * pattern of inactive lines.  Read line by line, the written file must be
 * exactly the lines handed over; read through the conditional reader's
 * tree it must not fail.  Every line is also split on its own in each
 * section kind, and whatever splits must give its text back. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.conf/tvq.confhandle.h"
#include "batch/tvq.liveconf/tvq.lcfront.h"
#include "batch/tvq.liveconf/tvq.lcmodel.h"
#include "batch/tvq.liveconf/tvq.lcpersist.h"
#include "batch/tvq.liveconf/tvq.lcread.h"
#include "fuzz/fuzz_lcutil.h"
#include "fuzz/fuzz_util.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "fuzz/fuzz_check.h"

namespace {

void nameRow(const char *, int, char *buf) {
    strcpy(buf, "row");
}

std::string concat(LIST_T *list) {
    char *text = LiC_getStringFromItemInfoList(list);
    std::string out = text ? text : "(null)";
    free(text);
    return out;
}

void splitAlone(const std::string &text, _section *section, int multi) {
    LIST_T *list = listCreate("tokens");
    if (list == nullptr) return;
    char name[LIC_NAME_BUF] = "";
    int rc = LiC_fillListWithOneItem(text.c_str(), list, section, multi, name);
    if (rc == 0 && concat(list) != text) tqfuzz::broken();
    if (rc != 0 && list->numEnts != 0) tqfuzz::broken();
    listDestroy(list, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static const int files[] = {F_USERS, F_QUEUES, F_HOSTS, F_CLUSTER};
    int file = files[data[0] & 3];
    unsigned pattern = data[0] >> 3;

    tqfuzz::lcStart();
    for (int f : files)
        tqfuzz::lcAddLines(f, "file");
    tqfuzz::lcAddLines(F_APPS, "tree");
    LiC_Psis_getName4LimitV = (data[0] & 4) ? nameRow : nullptr;

    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string expected;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        start = nl + 1;
        line = line.substr(0, line.find('\0'));
        if (line == "End") continue; /* stands for the open section's footer */
        lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); i++) {
        if (LiC_lineListenerFunc(file, lines[i].c_str(), (pattern >> (i % 5)) & 1) != 0) tqfuzz::broken();
        expected += lines[i] + "\n";
    }
    LiC_endOfFile(file);
    if (tqfuzz::lcWritten(file) != expected) tqfuzz::broken();

    struct tqConf *conf = tq_getconf(tqfuzz::writeScratch(data + 1, size - 1));
    if (conf != nullptr) {
        if (conf->confhandle->rootNode) LiC_readFileByConf(F_APPS, conf, conf->confhandle->rootNode, 1);
        tq_freeconf(conf);
    }

    _section h{}, v{}, t{};
    h.sectionType = 'H';
    t.sectionType = 'T';
    v.sectionType = 'V';
    v.titleList = listCreate("titles");
    if (v.titleList != nullptr && !lines.empty()) {
        LiC_fillListWithOneItem((lines[0] + "\n").c_str(), v.titleList, &t, 0, nullptr);
        for (LIST_ENTRY_T *e = v.titleList->forw; e != reinterpret_cast<LIST_ENTRY_T *>(v.titleList);
             e = e->forw)
            if (reinterpret_cast<_itemInfoEntry *>(e)->name == C_INFO) v.titleCnt++;
    }
    for (const std::string &l : lines) {
        splitAlone(l + "\n", &h, 0);
        splitAlone(l + "\n", &v, 0);
        splitAlone(l, &t, 1);
    }
    listDestroy(v.titleList, (LIST_ENTRY_DESTROY_FUNC_T)LiC_freeItemInfoEntry);

    LiC_confMappingFree();
    LiC_setPersistFail(0, nullptr);
    return 0;
}
