/* The conditional configuration reader and the section helpers over
 * arbitrary text.  The first byte: bits 0-3 make the first four condition
 * names true, bit 4 turns Shift-JIS input on.  A handle is walked twice
 * (the second pass must give the same lines and leave no walk state), then
 * read as logical lines and as sections; the same text is read as an open
 * file by the file-flavour helpers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "fuzz/fuzz_util.h"
#include "fuzz/fuzz_check.h"

namespace {

void rewind(tqConf *conf) {
    conf->confhandle->curNode = conf->confhandle->rootNode;
    conf->confhandle->lineCount = 0;
}

std::vector<std::string> rawPass(tqConf *conf) {
    std::vector<std::string> out;
    int n = 0, last = 0;
    while (char *l = readNextLine(conf, &n)) {
        if (n <= last) tqfuzz::broken(); /* lines come in file order */
        last = n;
        out.push_back(l);
    }
    return out;
}

void handle(const char *path, unsigned flags) {
    tqConf *conf = tq_getconf(path);
    if (!conf) return;
    for (int i = 0; i < conf->numConds && i < 4; i++)
        conf->values[i] = (flags >> i) & 1;
    std::vector<std::string> first = rawPass(conf);
    if (conf->confhandle->ptrStack->top != -1) tqfuzz::broken();
    rewind(conf);
    if (rawPass(conf) != first) tqfuzz::broken();

    rewind(conf);
    int n = 0;
    while (char *l = getNextLineC_conf(conf, &n, 1))
        if (strspn(l, " ") == strlen(l)) tqfuzz::broken(); /* every logical line has a word */

    rewind(conf);
    int ignored = 0;
    while (char *rest = getBeginLine_conf(conf, &n, &ignored)) {
        char *cursor = rest;
        char *name = getNextWord_(&cursor);
        std::string section = name ? name : "";
        doSkipSection_conf(conf, &n, "fuzz", section.c_str());
    }
    tq_freeconf(conf);
}

keymap *newTable() {
    static const char *const keys[] = {"NAME", "MAX", "USERS", "HOSTS"};
    keymap *t = (keymap *)calloc(5, sizeof(keymap));
    if (t == nullptr) return nullptr;
    for (int i = 0; i < 4; i++)
        t[i] = {(char *)keys[i], nullptr, -1};
    return t;
}

void file(const uint8_t *data, size_t size) {
    FILE *fp = fmemopen((void *)data, size, "r");
    if (!fp) return;
    int n = 0;
    char *name = nullptr;
    checkSectionIntegrity(fp, &n, &name);
    free(name);

    /* Sections: '=' in the first line makes a horizontal one. */
    rewind(fp);
    n = 0;
    keymap *t = newTable();
    if (t == nullptr) {
        fclose(fp);
        return;
    }
    while (char *rest = getBeginLine(fp, &n)) {
        char *cursor = rest;
        char *word = getNextWord_(&cursor);
        std::string section = word ? word : "";
        char *line = getNextLineC_(fp, &n, 1);
        if (!line || isSectionEnd(line, "fuzz", &n, section.c_str())) continue;
        if (strchr(line, '=')) {
            readHvalues(t, line, fp, "fuzz", &n, (int)(size & 1), section.c_str());
            continue;
        }
        int matched = keyMatch(t, line, 0);
        while ((line = getNextLineC_(fp, &n, 1)) && !isSectionEnd(line, "fuzz", &n, section.c_str())) {
            if (!matched) continue;
            std::string row = line;
            if (size & 2) {
                mapValues(t, row.data());
            } else {
                freekeyval(t); /* the call drops what the table holds */
                mapValuesNoStrip(t, row.data());
                freekeyval(t);
            }
        }
    }
    freekeyval(t);
    free(t);

    rewind(fp);
    n = 0;
    int begin = 0, included = (int)(size & 4) ? 1 : 0, err = 0;
    while (getBeginLineFilterInclude(fp, &n, &begin, "fuzz", &included, &err)) {
    }
    fclose(fp);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const char *path = tqfuzz::writeScratch(data + 1, size - 1);
    if (!path) return 0;
    zfc_set_shift_jis((data[0] >> 4) & 1);
    handle(path, data[0]);
    file(data + 1, size - 1);
    zfc_set_shift_jis(0);
    return 0;
}
