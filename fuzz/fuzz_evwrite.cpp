/* Record lines read, written and read again: every record the readers
 * take and the writer writes must come back as the same line, and host
 * lists of any text expand without harm. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.log/tvq.evhosts.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.proto/tvq.error.h"
#include "fuzz/fuzz_check.h"

namespace {

/* The line the writer makes of rec, or false when it writes none. */
bool writeLine(struct logRec *rec, std::string *out) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *fp = open_memstream(&buf, &len);
    if (fp == nullptr) return false;
    int rc = tvq_puteventrec(fp, rec);
    // open_memstream brings buf and len up to date only on a flush or close, so the stream must be
    // closed before they are read.
    fclose(fp);
    out->assign(buf, len);
    free(buf);
    return rc == 0 && !out->empty();
}

void roundTrip(const std::string &line) {
    struct logRec rec;
    // The record is released after a failed read as well, so whatever was filled in before the
    // failure does not leak.
    if (tvq_readeventrecord(line.c_str(), &rec) != 0) {
        freeLogRec(&rec);
        return;
    }
    std::string first;
    bool wrote = writeLine(&rec, &first);
    freeLogRec(&rec);
    if (!wrote) return;
    // A record must be exactly one line, so the first newline has to be the last character: "ab\n"
    // has size 3 and its newline at 2. writeLine returns false for empty output, so back() has a
    // character to look at.
    if (first.back() != '\n' || first.find('\n') != first.size() - 1) tqfuzz::broken();
    first.pop_back();
    struct logRec again;
    if (tvq_readeventrecord(first.c_str(), &again) != 0) tqfuzz::broken();
    std::string second;
    if (!writeLine(&again, &second)) tqfuzz::broken();
    freeLogRec(&again);
    second.pop_back();
    // The two written forms are compared, not the input with the first, so a line the writer
    // spells differently from its source still passes.
    if (second != first) tqfuzz::broken();
}

void hostList(const std::string &line) {
    std::vector<char *> names;
    size_t p = 0;
    // Splits at single spaces, at most 64 names. Two spaces in a row give an empty name ("a  b"
    // becomes "a", "", "b"), while one trailing space adds none.
    while (p < line.size() && names.size() < 64) {
        size_t e = line.find(' ', p);
        if (e == std::string::npos) e = line.size();
        names.push_back(strdup(line.substr(p, e - p).c_str()));
        p = e + 1;
    }
    int num = (int)names.size();
    // The extra zeroed slot leaves a null after the last name and keeps the allocation above zero
    // bytes for an empty line.
    char **list = static_cast<char **>(calloc(names.size() + 1, sizeof(char *)));
    if (list == nullptr) {
        for (char *n : names)
            free(n);
        return;
    }
    // From here list owns the strings. The expansion gets both num and list by address, so the
    // clean-up at the end uses their values after the call, not names.
    for (size_t i = 0; i < names.size(); i++)
        list[i] = names[i];
    version = 10.108f;
    (void)uncompressHostList(&num, &list);
    FILE *fp = fopen("/dev/null", "w");
    if (fp != nullptr) {
        setTavHpcExtension(TVQ_HPC_SHORT_EVENTFILE);
        (void)writeHostList(fp, num, list);
        fclose(fp);
    }
    for (int i = 0; i < num; i++)
        free(list[i]);
    free(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text((const char *)data, size);
    size_t start = 0;
    // With <=, empty input still gives one empty line, as does the end of text after a final
    // newline. The last pass sets start to size + 1, which ends the loop.
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(start, nl - start);
        // c_str() would cut a line at an embedded NUL, so such lines are skipped.
        if (line.find('\0') == std::string::npos) {
            roundTrip(line);
            hostList(line);
        }
        start = nl + 1;
    }
    return 0;
}
