/* Containers for data the fixed batch records have no field for:
 *  - submit_ext: string values keyed by integer, carried by submissions,
 *    job queries and job records for every option added after their fixed
 *    layout.  A holder keeps a pointer to it; a null pointer is the empty
 *    list, and a list never survives a removal with num 0.
 *  - key-value arrays: a keyValue array plus a count kept by the holder (a
 *    null array always has count 0).
 *  - PKVP: the key-value form of daemon parameter replies.
 * Every string stored in one of them is a private copy owned by it. */
#ifndef TVQ_EXT_H
#define TVQ_EXT_H

#include "base/lib/lib.confparams.h"
#include "base/lib/lib.string.h"

typedef struct submit_ext {
    int num;
    int *keys;
    char **values; /* never null; a null value is stored as "" */
} submit_ext;

/* Extension key of the job's hard memory limit flag ("Y" or "N"). */
#define SUBMIT_EXT_HARD_MEMLIMIT 1090

/* Replaces the value of the key or appends the pair; a null value is stored
 * as "".  0; -1 with tvqerrno TVQE_NO_MEM when storage runs out (the list
 * is then as it was). */
int add_pair2submit_ext(submit_ext **ext, int key, const char *value);
/* Removes the first pair with the key; the last pair moves into the gap. */
void remove_pairFromSubmit_ext(submit_ext **ext, int key);
/* The stored value (not a copy), or null. */
char *get_pairFromSubmit_ext(const submit_ext *ext, int key);
void freeSubmitExt(submit_ext **ext);
/* A deep copy; null for a null list, and null with tvqerrno TVQE_NO_MEM
 * when storage runs out. */
submit_ext *copySubmitExt(const submit_ext *ext);
int disableJobHardMemoryLimit(submit_ext **ext);
int enableJobHardMemoryLimit(submit_ext **ext);
/* 1 when key 1090 holds exactly "Y". */
int isHardMemoryLimitJob(const submit_ext *ext);
/* The decimal number right after "options=" (or after the keyword), as
 * strtol reads it cut to 32 bits; 0 when absent. */
int getOptionsFromQueryString(const char *query);
int getOptionsFromQueryStringExt(const char *query, const char *keyword);

/* Key-value arrays: 0 on success, -1 on failure unless said otherwise. */
/* Appends copies of key and value; on failure the array keeps its old
 * elements and count. */
int addKeyValue(keyValue **array, int *count, const char *key, const char *value);
/* Frees the strings of count elements; the array is left to the caller. */
int freeKeyValue(keyValue *array, int count);
/* Replaces the value of the key, else appends; never into an empty array. */
int mergeKeyValue(keyValue **array, int *count, const char *key, const char *value);
/* *value is the value of the first element with the key (not a copy), or
 * null when there is none. */
int getSpecKeyValue(keyValue *array, int count, const char *key, char **value);
/* Deep copy into an empty destination; on failure nothing is allocated. */
int dupKeyValuePair(keyValue **dst, int *dstCount, const keyValue *src, int srcCount);
/* Frees what the destination holds, then dupKeyValuePair. */
int freeOldandDupNewKeyValuePair(keyValue **dst, int *dstCount, const keyValue *src, int srcCount);
/* Removes every element with the key (0 when there is none). */
int removeKeyValue(keyValue **array, int *count, const char *key);
/* Signal kinds of mergeNewKeyValuePair4Sig. */
enum { TVQ_SIGKV_KILL = 1, TVQ_SIGKV_SUSPEND = 2, TVQ_SIGKV_RESUME = 3 };
/* Carries the reason and issuing host of the latest signal of a kind from
 * src into the array; a key absent from src is removed from the array. */
int mergeNewKeyValuePair4Sig(keyValue **array, int *count, const keyValue *src, int srcCount, int kind);
/* A new deep copy (null strings copied as ""), or null. */
keyValue *copyKeyValuePair(const keyValue *src, int count);

/* Deep copy of a parameter set, its time stamped now; the destination's old
 * contents are freed first.  1, or 0 with the destination empty. */
int dup_PKVPs(PKVP *dst, const PKVP *src);

#endif
