/* Host lists of event records: runs on the way out, expansion on the way
 * in (see tvq.evhosts.h). */
#include "batch/tvq.log/tvq.evhosts.h"

#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.i18n.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.number.h"
#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.log/tvq.evwrite.h"
#include "batch/tvq.log/tvq.evwrite.int.h"
#include "batch/tvq.proto/tvq.namelist.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {

void freeNames(std::vector<char *> &names) {
    for (char *n : names)
        free(n);
    names.clear();
}

/* A heap array holding names, which it takes over; null when storage runs
 * out (names are then freed). */
char **toArray(std::vector<char *> &names, size_t size) {
    char **a = static_cast<char **>(calloc(size > 0 ? size : 1, sizeof(char *)));
    if (a == nullptr) {
        freeNames(names);
        return nullptr;
    }
    for (size_t i = 0; i < names.size(); i++)
        a[i] = names[i];
    names.clear();
    return a;
}

/* Appends a copy of text, n times; false when storage runs out. */
bool appendCopies(std::vector<char *> &out, const char *text, int64_t n) {
    for (int64_t i = 0; i < n; i++) {
        /* Room first: a copy the list cannot take would be lost. */
        tq_roomForOne(out);
        char *c = strdup(text);
        if (c == nullptr) return false;
        out.push_back(c);
    }
    return true;
}

/* The repeat count of an entry written as a run, with the name after its
 * asterisk; 0 when the entry is a plain name. */
int64_t runOf(const char *entry, const char **name) {
    std::string head(entry, strnlen(entry, EVENT_HOSTRUN_MAXLEN));
    const char *star = zfc_strchr(head.c_str(), '*');
    if (star == nullptr || star == head.c_str() || star[1] == '\0') return 0;
    std::string prefix(head.c_str(), (size_t)(star - head.c_str()));
    if (!islongint_(prefix.c_str())) return 0;
    int64_t n = atoi64_(prefix.c_str());
    if (n <= 0) return 0;
    *name = entry + (star - head.c_str()) + 1;
    return n;
}

int compressInto(int num, char **names, std::vector<char *> &out) {
    /* Each distinct name once, in order of first appearance, with the
     * number of times it occurs anywhere in the list: the multiplicity
     * survives, the interleaving does not (the first host stays first). */
    struct nameList *groups = tvq_compressStrList2(names, num);
    if (groups == nullptr) return -1;
    if (groups->count == num) return 0;
    bool anyRun = false;
    for (int i = 0; i < groups->count; i++) {
        const char *name = groups->names[i];
        int64_t n = groups->repeats[i];
        std::string run = std::to_string(n) + "*" + name;
        /* A run goes out only when the reader takes it back as n times
         * this name: an empty name ("3*") or a run text past the reader's
         * cut would come back as one other name. */
        const char *back = nullptr;
        bool asRun = n > 1 && run.size() <= EVENT_HOSTRUN_MAXLEN && runOf(run.c_str(), &back) == n &&
                     strcmp(back, name) == 0;
        if (!(asRun ? appendCopies(out, run.c_str(), 1) : appendCopies(out, name, n))) return -1;
        anyRun = anyRun || asRun;
    }
    /* Nothing merged: the list goes out as held, in its own order. */
    if (!anyRun) freeNames(out);
    return 0;
}

} // namespace

int compressHostList(int num, char **names, int *outNum, char ***outNames) {
    if (num < 0 || (num > 0 && names == nullptr) || outNum == nullptr || outNames == nullptr) return -1;
    *outNum = 0;
    *outNames = nullptr;
    if (num == 0 || (tvqlog::hpcExtension() & TVQ_HPC_SHORT_EVENTFILE) == 0) return 0;
    std::vector<char *> out;
    int rc;
    try {
        rc = compressInto(num, names, out);
    } catch (const std::bad_alloc &) {
        rc = -1;
    }
    if (rc != 0) {
        freeNames(out);
        return -1;
    }
    if (out.empty()) return 0;
    size_t n = out.size();
    char **a = toArray(out, n);
    if (a == nullptr) return -1;
    *outNum = (int)n;
    *outNames = a;
    return 0;
}

int writeHostList(FILE *fp, int num, char **names) {
    if (fp == nullptr || num < 0 || (num > 0 && names == nullptr)) return -1;
    int cnum = 0;
    char **cnames = nullptr;
    (void)compressHostList(num, names, &cnum, &cnames);
    int n = cnames != nullptr ? cnum : num;
    char **list = cnames != nullptr ? cnames : names;
    int rc = fprintf(fp, " %d", n) < 0 ? -1 : 0;
    for (int i = 0; rc == 0 && i < n; i++)
        rc = tvqlog::putQuoted(fp, list[i]);
    if (cnames != nullptr) {
        for (int i = 0; i < cnum; i++)
            free(cnames[i]);
        free(cnames);
    }
    return rc;
}

int uncompressHostList(int *num, char ***names) {
    if (num == nullptr || *num < 0 || names == nullptr || (*num > 0 && *names == nullptr))
        return TVQE_BAD_ARG;
    if (*num == 0) return 0;
    if (!versionAbove(5.1)) return 0;
    std::vector<char *> out;
    bool ok = true;
    try {
        out.reserve((size_t)*num);
        for (int i = 0; ok && i < *num; i++) {
            const char *entry = (*names)[i];
            if (entry == nullptr) continue;
            const char *name = entry;
            int64_t n = runOf(entry, &name);
            if (n == 0) n = 1;
            if (n > (int64_t)EVENT_HOSTLIST_MAX - (int64_t)out.size()) ok = false;
            ok = ok && appendCopies(out, name, n);
        }
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) {
        freeNames(out);
        return TVQE_NO_MEM;
    }
    /* Null entries of the read list leave null slots at the end, so the
     * count never shrinks below what was read. */
    size_t size = out.size() > (size_t)*num ? out.size() : (size_t)*num;
    char **a = toArray(out, size);
    if (a == nullptr) return TVQE_NO_MEM;
    for (int i = 0; i < *num; i++)
        free((*names)[i]);
    free(*names);
    *names = a;
    *num = (int)size;
    return 0;
}
