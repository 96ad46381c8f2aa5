/* The shared pieces of the batch configuration readers over arbitrary
 * text.  The first byte picks the piece: 0 a horizontal section read from
 * a file, 1 the pattern conversions and rewrites, 2 group members and
 * expansion, 3 host lists with exclusions, 4 a whole tvq.params file
 * through the Parameters reader, then the fill-in of a missing estimated
 * run-time host specification.  Groups the input creates are
 * released after each run, so LeakSanitizer sees what the pieces leave. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.confexcl.h"
#include "batch/tvq.conf/tvq.confgroup.h"
#include "batch/tvq.conf/tvq.confmember.h"
#include "batch/tvq.conf/tvq.confregexp.h"
#include "batch/tvq.conf/tvq.confwords.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "fuzz/fuzz_util.h"

namespace {

/* The text as the scratch file, opened as a configuration handle. */
tqConf *openScratch(const std::string &text) {
    const char *path = tqfuzz::writeScratch(text.data(), text.size());
    return path ? tq_getconf(path) : nullptr;
}

void horizontal(const std::string &text) {
    tqConf *conf = openScratch(text);
    if (!conf) return;
    keymap keys[] = {{(char *)"HOSTS", nullptr, -1},
                     {(char *)"RES_REQ", nullptr, -1},
                     {(char *)"A", nullptr, -1},
                     {nullptr, nullptr, -1}};
    int line = 0;
    char *first = getNextLineC_conf(conf, &line, 1);
    if (first) readHvalues_conf(keys, first, conf, &line, text.size() & 1, "fuzz");
    freekeyval(keys);
    tq_freeconf(conf);
}

void patterns(const std::string &text) {
    void *h = convertToRegExp(text.c_str());
    releaseRegExp(h);
    char *out = nullptr;
    if (preprocess_reg_exp(text.c_str(), &out)) free(out);
    void *pos = nullptr, *neg = nullptr;
    handleRegMember(text.c_str(), &pos, &neg);
    releaseRegExp(pos); /* no compile hook: only "*" texts give handles */
    releaseRegExp(neg);
    size_t open = text.find('['), close = text.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open) {
        std::string prefix = text.substr(0, open), range = text.substr(open + 1, close - open - 1);
        free(adjust_reg_exp(prefix.c_str(), range.c_str(), text.c_str() + close + 1));
    }
    char *held = strdup(text.c_str());
    addToken2String(&held, "tok", 0);
    removeTokenFromString(&held, "tok", 0);
    free(held);
}

/* Lines of "name members" become host and user groups; then every group is
 * expanded and tested. */
void groups(const std::string &text, bool exclusions) {
    std::string body = text;
    size_t pos = 0;
    int made = 0;
    while (pos < body.size() && made < 16) {
        size_t nl = body.find('\n', pos);
        if (nl == std::string::npos) nl = body.size();
        std::string line = body.substr(pos, nl - pos);
        pos = nl + 1;
        size_t sp = line.find(' ');
        if (sp == std::string::npos || sp == 0) continue;
        std::string name = line.substr(0, sp), members = line.substr(sp + 1);
        bool user = made % 2;
        groupInfoEnt *g = addGroup(user ? usergroups : hostgroups, name.c_str(),
                                   user ? &numofugroups : &numofhgroups, made % 3 == 0);
        if (!g) continue;
        made++;
        int ln = made;
        handleMemberAdd(g, members.c_str(), "fuzz", &ln, user ? 1 : 2, made % 4 == 0 ? 0 : 0x2008, 0, 0);
        if (exclusions) {
            char *out = nullptr;
            char *removal = strdup(members.c_str());
            if (resolveBatchNegHosts(members.c_str(), &out, made & 1, &removal) >= 0) free(out);
            free(removal);
        }
    }
    for (int t = 0; t < 2; t++) {
        groupInfoEnt **table = t ? usergroups : hostgroups;
        int count = t ? numofugroups : numofhgroups;
        for (int i = 0; i < count; i++) {
            int n = 0;
            char **a = expandGrp(table[i]->groupName, &n, t ? 1 : 2);
            for (int j = 0; a && j < n; j++)
                free(a[j]);
            free(a);
            isInGrp("x", table[i], t ? 1 : 2, 1);
            excludeByConf(table[i]->groupMember, "x");
            isAsteriskAllInGroupField(table[i]->groupMember, t ? 1 : 2, nullptr);
            isAllInGroupField(table[i]->groupName, t ? 1 : 2, nullptr);
            searchAllRemoteInGroup(table[i]->groupMember, 2);
        }
    }
    while (numofugroups > 0)
        removeGroup(usergroups, &numofugroups, usergroups[numofugroups - 1]);
    while (numofhgroups > 0)
        removeGroup(hostgroups, &numofhgroups, hostgroups[numofhgroups - 1]);
}

/* Every key's conversion over whatever values the file gives; the record
 * of one run is freed by the next read. */
void params(const std::string &text) {
    tqConf *conf = openScratch(text);
    if (!conf) return;
    (void)tvq_readparam(conf);
    (void)setMaxHostSpec();
    tq_freeconf(conf);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    ns_setIgnoreHostNameCheck();
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string cstr = text.substr(0, text.find('\0'));
    switch (data[0] % 5) {
    case 0: horizontal(text); break;
    case 1: patterns(cstr); break;
    case 2: groups(cstr, false); break;
    case 3: groups(cstr, true); break;
    default: params(text); break;
    }
    return 0;
}
