/* Field groups the start and finish records share: host and text lists,
 * key and value pairs, networks and the affinity allocation, each read,
 * written, released and copied in one place. */
#ifndef TVQ_EVSTART_INT_H
#define TVQ_EVSTART_INT_H

#include "batch/tvq.log/tvq.evbody.int.h"
#include "batch/tvq.log/tvq.evstart.h"
#include "batch/tvq.log/tvq.evwrite.int.h"

namespace tvqlog {

/* Shortest text of one list element on a line: a quoted string "" or a
 * one-digit number. */
constexpr int kMinString = 2;
constexpr int kMinInt = 1;

/* A string behind a version gate: read, or "" when the record is older. */
bool gatedStr(Body &b, bool pass, char **out, const char *name);
/* An integer that may be missing or unreadable: 0 then, and nothing is
 * consumed and nothing failed. */
void lenientInt(Body &b, int *v);
/* True when the next field is a number (blanks skipped). */
bool numberNext(const Body &b);
/* n quoted names into a new list, named "<elem>[i]" on a failure; *num
 * follows the entries read, so a failure leaves a list the caller frees.
 * With nullEmpty an empty entry stays null. */
bool nameList(Body &b, int n, int *num, char ***list, const char *elem, bool nullEmpty = false);
/* A counted host list (count names countName) with its runs expanded. */
bool hostList(Body &b, int *num, char ***list, const char *countName, const char *elem);
/* n pairs of quoted texts. */
bool pairList(Body &b, int n, int *num, keyValue **kvs, const char *keyName, const char *valueName);
/* A count and that many extension pairs (key, quoted value); a key given
 * twice keeps its last value. */
bool extPairs(Body &b, submit_ext **ext);
/* The count and the networks. */
bool networks(Body &b, int *num, struct networkAlloc **na);
/* A quoted allocation text; empty means none. */
bool affinity(Body &b, AffinityJobData **out);

/* Writers of the same groups. */
void putNames(Out &o, int n, char *const *list);
void putPairs(Out &o, int n, const keyValue *kvs);
void putNetworks(Out &o, int n, const struct networkAlloc *na);
void putAffinity(Out &o, const AffinityJobData *aff);
/* A string that may be absent, written as "". */
inline Out &strOrEmpty(Out &o, const char *s) {
    return o.str(s != nullptr ? s : "");
}

/* Releases. */
void freeStr(char **s);
void freeNames(int *num, char ***list);
void freePairs(int *num, keyValue **kvs);
void freeAffinity(AffinityJobData **aff);
void freeFiles(int *num, struct xFile **xf);
void freeStageIn(int *num, struct stinfile **files);

/* Deep copies; ok turns false at the first allocation that fails, and
 * the copy goes on so that the destination owns all it holds. */
struct DeepCopy {
    bool ok = true;
    /* A missing text stays missing, or becomes "" when orEmpty is set. */
    void str(char **dst, const char *src, bool orEmpty = false);
    /* A missing list stays missing; a missing name in a list stays missing,
     * or becomes "" when orEmpty is set. */
    void names(char ***dst, int *num, char *const *src, int srcNum, bool orEmpty = false);
    void pairs(keyValue **dst, int *num, const keyValue *src, int srcNum);
    void networks(struct networkAlloc **dst, int *num, const struct networkAlloc *src, int srcNum);
    void affinity(AffinityJobData **dst, const AffinityJobData *src);
    void files(struct xFile **dst, int *num, const struct xFile *src, int srcNum);
    void stageIn(struct stinfile **dst, int *num, const struct stinfile *src, int srcNum);
    int result() const { return ok ? 0 : TVQE_NO_MEM; }
};

} // namespace tvqlog

#endif
