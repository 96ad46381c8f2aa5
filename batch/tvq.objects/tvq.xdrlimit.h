/* Codecs of resource limits (the limit information request and reply:
 * reference table, usage list, group lists, cluster information), of the
 * global policy daemon's messages, and of job clean, host list control and
 * host tag records.  Conventions of tvq.xdrobj.h; records whose meaning the
 * daemons give are carried by position (fields named by their place). */
#ifndef TVQ_XDRLIMIT_H
#define TVQ_XDRLIMIT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/vuk/vukout.h"
#include "batch/tvq.objects/tvq.xdrobj.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* ---- Resource limits ---- */

/* Feature bit of reserved0: the reference table carries extra information. */
#define TVQ_HDRBIT_LIMITEXTRA 0x02

/* Gives each message a C record, an xdr_ codec that encodes, decodes or frees it according to the
   stream's operation, and for many of them an xdrsize_ function that computes a size for the
   encoded form. Lists are held as a count beside a pointer, so the two must change together. Limit
   data nests from a list of infos through tables and usage lists down to single cells and values;
   policy data nests from replies through policies and accounts to participants. The header handed
   to the codecs carries the version and feature bits that decide which optional parts travel. */
struct limitConsumer {
    int type; /* consumer type (enumeration) */
    char *name;
};

/* numConsumers bounds consumers, an array of records held by value. */
struct limitInfoReq {
    char *name;
    int numConsumers;
    struct limitConsumer *consumers;
    void *reserved; /* cleared on decode, never coded */
};

/* One cell of the reference table. */
struct Limit_RL_ConsRef {
    int numNames;
    char **names;
    char *v3;
};

/* Extra key-value information of one reference row (self-describing). */
struct Limit_ExtraInfo {
    int numkvs;
    struct keyVal *kvs;
};
extern const xdr_structinfo_t _structinfo__limit_ReferenceExtraInfo[];

/* One count serves several arrays: numRows bounds the first index of cells and limits as well as
   rowStr1, rowStr2 and extra. The second index differs, numConsumers for cells and numResources
   for limits. With 2 rows, 3 consumer columns and 4 resource columns there are 6 cells and 8
   limits. */
struct Limit_RL_Reference {
    int numRows;
    int numConsumers; /* consumer columns */
    int numResources; /* resource columns */
    char **consumerNames;
    char **resourceNames;
    struct Limit_RL_ConsRef **cells; /* [row][consumer column] */
    float **limits;                  /* [row][resource column] */
    char **rowStr1;
    char **rowStr2;
    struct Limit_ExtraInfo *extra; /* per row, with feature bit 0x02 */
};

enum limitValueType { LIMIT_VALUE_BOOL = 0, LIMIT_VALUE_FLOAT = 1, LIMIT_VALUE_STRING = 2 };

/* Tagged value: type says which union member is valid, so it must be known before value is
   touched. Only LIMIT_VALUE_STRING puts a pointer there; reading s under another type would take a
   number for an address. */
struct Limit_RsrcInfo {
    char *name;
    int v2;
    int type; /* limitValueType */
    union {
        bool_t b;
        float f;
        char *s;
    } value;
};

struct Limit_RL_ResourceSet {
    int num;
    struct Limit_RsrcInfo *values;
};

struct Limit_RL_RsrcUsageItem {
    char *name;
    struct Limit_RL_ResourceSet *set;
};

/* v3 depends on both the header version and the form in use, so sender and receiver must agree on
   both or the fields behind it shift by one integer. */
struct Limit_RL_RsrcUsage {
    int num;
    struct Limit_RL_RsrcUsageItem *items;
    int v3; /* from version 24, not in the _GB form */
};

/* clusterInfo follows the read-from rule: it is written whatever the version but decoded only from
   15 on. That differs from the trailing integer of usage, which is left out in both directions
   below version 24. */
struct Limit_RL_Info {
    int v1;
    struct Limit_RL_Reference ref;
    struct Limit_RL_RsrcUsage usage;
    struct groupInfoReply groups1;
    struct groupInfoReply groups2;
    struct tqInfo clusterInfo; /* read from 15 */
};

/* num counts both names and infos. As infos holds pointers, releasing a list takes three steps:
   the contents of each info, the info itself, then the array. */
struct Limit_RL_Info_List {
    int num;
    char **names;
    struct Limit_RL_Info **infos; /* each allocated apart */
};

bool_t xdr_limitConsumer(XDR *xdrs, struct limitConsumer *c, TAVHeader *hdr);
bool_t xdr_limitInfoReq(XDR *xdrs, struct limitInfoReq *req, TAVHeader *hdr);
bool_t xdr_Limit_RL_ConsRef(XDR *xdrs, struct Limit_RL_ConsRef *c, TAVHeader *hdr);
bool_t xdr_Limit_ExtraInfo(XDR *xdrs, struct Limit_ExtraInfo *e, TAVHeader *hdr);
bool_t xdr_Limit_RL_Reference(XDR *xdrs, struct Limit_RL_Reference *ref, TAVHeader *hdr);
bool_t xdr_Limit_RsrcInfo(XDR *xdrs, struct Limit_RsrcInfo *r, TAVHeader *hdr);
bool_t xdr_Limit_RL_ResourceSet(XDR *xdrs, struct Limit_RL_ResourceSet *set, TAVHeader *hdr);
bool_t xdr_Limit_RL_RsrcUsageItem(XDR *xdrs, struct Limit_RL_RsrcUsageItem *item, TAVHeader *hdr);
/* The trailing integer travels when the header the list travels with is of
 * version 24 or later (both directions); the _GB form never carries it. */
bool_t xdr_Limit_RL_RsrcUsage(XDR *xdrs, struct Limit_RL_RsrcUsage *u, TAVHeader *hdr);
bool_t xdr_Limit_RL_RsrcUsage_GB(XDR *xdrs, struct Limit_RL_RsrcUsage *u, TAVHeader *hdr);
bool_t xdr_Limit_RL_Info(XDR *xdrs, struct Limit_RL_Info *info, TAVHeader *hdr);
bool_t xdr_Limit_RL_Info_GB(XDR *xdrs, struct Limit_RL_Info *info, TAVHeader *hdr);
bool_t xdr_Limit_RL_Info_List(XDR *xdrs, struct Limit_RL_Info_List *list, TAVHeader *hdr);
int xdrsize_limitConsumer(const struct limitConsumer *c);
int xdrsize_limitInfoReq(const struct limitInfoReq *req);
int xdrsize_Limit_RL_ConsRef(const struct Limit_RL_ConsRef *c);
int xdrsize_Limit_ExtraInfo(struct Limit_ExtraInfo *e);
int xdrsize_Limit_RL_Reference(const struct Limit_RL_Reference *ref);
int xdrsize_Limit_RsrcInfo(const struct Limit_RsrcInfo *r);
int xdrsize_Limit_RL_ResourceSet(const struct Limit_RL_ResourceSet *set);
int xdrsize_Limit_RL_RsrcUsageItem(const struct Limit_RL_RsrcUsageItem *item);
int xdrsize_Limit_RL_RsrcUsage(const struct Limit_RL_RsrcUsage *u);
int xdrsize_Limit_RL_Info(const struct Limit_RL_Info *info);
/* Spelled info_List here, while the type and its codec use Info_List. */
int xdrsize_Limit_RL_info_List(const struct Limit_RL_Info_List *list);

/* ---- Global policy daemon ---- */

struct gpolicyReq {
    char *v1;
    char *v2;
};

/* The strings and the pointer array are heap storage after a decode, and the free pass releases
   both. */
struct globalFairshareConfReq {
    int numNames;
    int reserved; /* not coded */
    char **names;
};

/* Travels in field order, with participants as plain strings between their count and v4. */
struct globalFairshareConfEnt {
    char *name;
    int numParticipants;
    char **participants;
    int v4;
    int v5;
    char *v6;
};

struct globalFairshareConfReply {
    int v1;
    int numPolicies;
    struct globalFairshareConfEnt *policies;
};

/* Here the names travel before v3, so v3 can only be found once all names have been read. */
struct globalFairshareLoadReq {
    int numNames;
    char **names;
    char *v3;
};

/* Fixed size with no pointers: six four-byte values, 24 bytes, and nothing to release. */
struct shareLoad {
    int v1to4[4];
    float v5;
    float v6;
};

/* The load is embedded by value but coded as a framed record of its own inside this one. */
struct participantShareLoad {
    char *cluster;
    struct shareLoad load;
};

struct globalShareAcctEnt {
    char *name;
    struct shareLoad load;
    int numParticipants;
    struct participantShareLoad *participants;
};

/* Field order is not wire order: the account count travels before v2 and the accounts after it.
   Reordering the fields changes nothing on the wire; reordering the calls in the codec does. */
struct globalFairshareLoadEnt {
    char *name;
    int v2; /* enumeration */
    int numAccounts;
    struct globalShareAcctEnt *accounts;
};

struct globalFairshareLoadReply {
    int v1;
    int numPolicies;
    struct globalFairshareLoadEnt *policies;
};

#define GPOLICY_STATUS_NAMES 0x2 /* the status request names its policies */

/* numNames and names travel only when options has GPOLICY_STATUS_NAMES set. Options 3 is followed
   by names; options 1 ends the request, and a decode then leaves 0 and null. */
struct globalPolicyStatusReq {
    int options;
    int numNames;
    char **names;
};

struct globalFairshareParticipantEnt {
    char *cluster;
    int v2;
};

struct globalFairshareStatusEnt {
    char *name;
    int numParticipants;
    struct globalFairshareParticipantEnt *participants;
};

/* Owns both strings and the policies array, whose entries own a name and a participants array in
   turn. */
struct globalPolicyStatus {
    char *v1;
    char *v2;
    int numPolicies;
    struct globalFairshareStatusEnt *policies;
};

/* A status travels only after the integer -1. */
struct globalPolicyStatusReply {
    /* A decode allocates status when v1 is -1 and leaves it null for any other value, so receivers
       must test it before use. */
    int v1;
    int reserved; /* not coded */
    struct globalPolicyStatus *status;
};

struct meshCtrlReq {
    int v1;
    char *v2;
    int v3;
};

/* Each codec of this group returns FALSE for a null stream or record. A decode overwrites the
   pointers in the record without releasing them, so a record that is used again has to go through
   the free pass first. */
bool_t xdr_gpolicyReq(XDR *xdrs, struct gpolicyReq *r, TAVHeader *hdr);
bool_t xdr_globalFairshareConfReq(XDR *xdrs, struct globalFairshareConfReq *r, TAVHeader *hdr);
bool_t xdr_globalFairshareConfEnt(XDR *xdrs, struct globalFairshareConfEnt *e, TAVHeader *hdr);
bool_t xdr_globalFairshareConfReply(XDR *xdrs, struct globalFairshareConfReply *r, TAVHeader *hdr);
bool_t xdr_globalFairshareLoadReq(XDR *xdrs, struct globalFairshareLoadReq *r, TAVHeader *hdr);
bool_t xdr_shareLoad(XDR *xdrs, struct shareLoad *l, TAVHeader *hdr);
bool_t xdr_participantShareLoad(XDR *xdrs, struct participantShareLoad *p, TAVHeader *hdr);
bool_t xdr_globalShareAcctEnt(XDR *xdrs, struct globalShareAcctEnt *a, TAVHeader *hdr);
bool_t xdr_globalFairshareLoadEnt(XDR *xdrs, struct globalFairshareLoadEnt *e, TAVHeader *hdr);
bool_t xdr_globalFairshareLoadReply(XDR *xdrs, struct globalFairshareLoadReply *r, TAVHeader *hdr);
bool_t xdr_globalPolicyStatusReq(XDR *xdrs, struct globalPolicyStatusReq *r, TAVHeader *hdr);
bool_t xdr_globalFairshareParticipantEnt(XDR *xdrs, struct globalFairshareParticipantEnt *p, TAVHeader *hdr);
bool_t xdr_globalFairshareStatusEnt(XDR *xdrs, struct globalFairshareStatusEnt *e, TAVHeader *hdr);
bool_t xdr_globalPolicyStatus(XDR *xdrs, struct globalPolicyStatus *s, TAVHeader *hdr);
bool_t xdr_globalPolicyStatusReply(XDR *xdrs, struct globalPolicyStatusReply *r, TAVHeader *hdr);
bool_t xdr_meshCtrlReq(XDR *xdrs, struct meshCtrlReq *r, TAVHeader *hdr);
/* This and the five size functions after it return multiples of 4. A null argument gives 0, except
   for the two replies of load and status, which give 20 and 24. */
int xdrsize_globalFairshareConfReq(const struct globalFairshareConfReq *r);
int xdrsize_globalFairshareConfReply(const struct globalFairshareConfReply *r);
int xdrsize_globalFairshareLoadReq(const struct globalFairshareLoadReq *r);
int xdrsize_globalFairshareLoadReply(const struct globalFairshareLoadReply *r);
int xdrsize_globalPolicyStatusReq(const struct globalPolicyStatusReq *r);
int xdrsize_globalPolicyStatusReply(const struct globalPolicyStatusReply *r);

/* ---- Job clean, host list control, host tags ---- */

struct jobCleanReq {
    int v1;
    int v2;
    int numJobs;
    int64_t *jobIds;
    char *str[4];
};

/* numJobs is the only count, so it covers jobIds and results alike: results[i] belongs to
   jobIds[i]. */
struct jobCleanReply {
    int v1;
    int numJobs;
    int64_t *jobIds;
    int *results;
};

struct hostListCtrlRep {
    int numResults;
    int *results;
};

struct tagInfoReq {
    int v1;
    int numNames;
    char *v3;
    char **names;
};

/* numValues is the only count here and bounds all five arrays, so they must be allocated and
   resized together. */
struct tagInfo {
    char *str[4];
    int v5;
    int numValues;
    int *ints1;
    double *doubles1;
    double *doubles2;
    int *ints2;
    double *doubles3;
};

struct tagInfoReply {
    int numTags;
    int reserved; /* not coded */
    struct tagInfo *tags;
};

/* Two separate lists: names1 has its own count, while names2 and values2 share numNames2. */
struct tagInfoCleanReply {
    int numNames1;
    char **names1;
    int numNames2;
    char **names2;
    int *values2;
};

bool_t xdr_jobCleanReq(XDR *xdrs, struct jobCleanReq *r, TAVHeader *hdr);
bool_t xdr_jobCleanReply(XDR *xdrs, struct jobCleanReply *r, TAVHeader *hdr);
bool_t xdr_hostListCtrlRep(XDR *xdrs, struct hostListCtrlRep *r, TAVHeader *hdr);
bool_t xdr_tagInfoReq(XDR *xdrs, struct tagInfoReq *r, TAVHeader *hdr);
bool_t xdr_tagInfo(XDR *xdrs, struct tagInfo *t, TAVHeader *hdr);
bool_t xdr_tagInfoReply(XDR *xdrs, struct tagInfoReply *r, TAVHeader *hdr);
bool_t xdr_tagInfoCleanReply(XDR *xdrs, struct tagInfoCleanReply *r, TAVHeader *hdr);
int xdrsize_jobCleanReq(const struct jobCleanReq *r);
int xdrsize_jobCleanReply(const struct jobCleanReply *r);
int xdrsize_hostListCtrlRep(const struct hostListCtrlRep *r);
int xdrsize_tagInfoReq(const struct tagInfoReq *r);
int xdrsize_tagInfoReply(const struct tagInfoReply *r);
int xdrsize_tagInfoCleanReply(const struct tagInfoCleanReply *r);

#endif
