/* The analytics service's replies and event stream, and the queue value
 * parsers that submission options reach, over hostile text.  The first
 * byte picks: 0 one HTTP reply read from a channel, 1 the line stream and
 * its records over blocks split at '\1', 2 the value parsers. */
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.channel.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.log/tvq.psqstream.h"

namespace {

std::vector<std::string> blocks;

char *nextBlock(int *size, const char *) {
    if (blocks.empty()) return nullptr;
    std::string b = blocks.front();
    blocks.erase(blocks.begin());
    *size = (int)b.size() + 1;
    return strdup(b.c_str());
}

void reply(const std::string &text) {
    /* Nothing at all is the service closing, which ends the process. */
    if (text.empty() || text.size() > 65536) return;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return;
    (void)!write(sv[1], text.data(), text.size());
    shutdown(sv[1], SHUT_WR);
    int ch = chanOpenSock_(sv[0], CHAN_OPEN_BLOCKING);
    int size = 0;
    free(readBlockFromPSQ_(&ch, &size));
    if (ch >= 0) chanClose_(ch);
    close(sv[1]);
}

void stream(const std::string &text) {
    blocks.clear();
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t cut = text.find('\1', pos);
        blocks.push_back(text.substr(pos, cut == std::string::npos ? std::string::npos : cut - pos));
        if (cut == std::string::npos) break;
        pos = cut + 1;
    }
    psqGetDataFunc = nextBlock;
    int lineNum = 0;
    char raw[64];
    for (size_t i = 0; i <= text.size() + 1; i++)
        if (tvq_geteventrecPSQ_n(-1, &lineNum, raw, sizeof raw) == nullptr && blocks.empty()) break;
    /* What an unfinished stream keeps is released, so the next input
     * starts afresh. */
    while (getNextLinePSQ(-1) != nullptr) {
    }
    char query[] = "{\"a\": {\"b\": 1}}";
    vistrelReq = query;
    std::string id = text.substr(0, 200);
    (void)inScroll_id(id.c_str());
    vistrelReq = nullptr;
    psqGetDataFunc = nullptr;
}

void values(const std::string &text) {
    queueInfoEnt q;
    memset(&q, 0, sizeof q);
    int line = 1;
    (void)parseSigActCmd(&q, text.c_str(), "f", &line, "s");
    (void)terminateWhen(q.sigMap, text.c_str(), "f", &line, "s");
    (void)parseWarningPeriod(text.c_str());
    free(parseWarningAction(text.c_str()));
    std::string copy = text;
    char *cursor = copy.data();
    while (a_getNextWord_(&cursor) != nullptr) {
    }
    char *out = nullptr;
    (void)successEValuesCheck(&out, text.c_str(), "f", "q", 1, 0);
    free(out);
    keymap row = {const_cast<char *>("SLOT_RESERVE"), const_cast<char *>(text.c_str()), 0};
    (void)getReserve(&q, "f", 1, &row);
    char reuse[RELAX_DISPATCH_TEXT_LEN], share[RELAX_DISPATCH_TEXT_LEN];
    (void)checkRelaxJobDispatchOrderStr(text.c_str(), reuse, share);
    int freq;
    (void)cpuFrequencyCheck(text.c_str(), &freq);
    free(q.suspendActCmd);
    free(q.resumeActCmd);
    free(q.terminateActCmd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    std::string text((const char *)data + 1, size - 1);
    switch (data[0] % 3) {
    case 0: reply(text); break;
    case 1: stream(text); break;
    default: values(text.c_str()); break;
    }
    return 0;
}
