/* The reader of tvq.hosts: per-host batch settings (Host section), host
 * groups and compute units, and host partitions (HostPartition); and the
 * host record operations the other readers share. */
#ifndef TVQ_READHOSTS_H
#define TVQ_READHOSTS_H

#include "base/lib/lib.clusterconf.h"
#include "batch/tvq.conf/tvq.confsect.h"
#include "batch/tvq.conf/tvq.confbase.h"

/* hostInfoEnt.attr bit of a host that is a virtual node. */
#define HOST_ATTR_VNODE 0x4
/* Longest host partition name (the record's field holds one more byte). */
#define HPART_MAX_NAME 59
/* Row kinds of the Host section. */
#define HOST_ROW_TYPE 0x200
#define HOST_ROW_MODEL 0x400
/* Largest MIG threshold in minutes. */
#define HOST_MAX_MIG 35791393

/* Blank-separated host name ranges of the Host sections read so far, and
 * the pattern text the hosts reader made of them (NULL when none). */
extern char *batch_hosts_pattern;
extern char *re_hosts_pattern;

/* The default row of the Host section: isSet, its JL/U and EXIT_RATE. */
struct defHostLimits {
    int isSet;
    int userJobLimit;
    float exitRate;
};
extern struct defHostLimits tvq_defHostLimits;

/* Reads the handle's file into hConf (the previous result is freed).  The
 * caller's info is not changed.  NULL with tvqerrno TVQE_CONF_FATAL for a
 * NULL info or handle, a checking read without cluster, or exhausted
 * memory. */
struct hostConf *tvq_readhost(struct tqConf *conf, struct tqInfo *info, int options, struct clusterConf *cc);

/* Reads one Host section whose Begin line was consumed into the working
 * host table.  1 when the section was read (also after a premature end of
 * file), 0 when it was skipped or memory ran out (tvqerrno TVQE_NO_MEM). */
int do_Hosts(struct tqConf *conf, const char *fname, int *lineNum, struct tqInfo *info, int options);
/* Reads one HostPartition section; 1 when a partition was added. */
int do_hPartition(struct tqConf *conf, const char *fname, int *lineNum, int options);

/* Unset values of every field this reader sets; NULL is ignored. */
void initHostInfo(struct hostInfoEnt *h);
/* Deep copy of the fields this reader sets (network entries shared).  0,
 * or -1 with tvqerrno TVQE_NO_MEM and nothing allocated in dst. */
int copyHostInfo(struct hostInfoEnt *dst, const struct hostInfoEnt *src);
/* Frees what the record points to and clears the pointers. */
void freeHostInfo(struct hostInfoEnt *h);
/* Adds a deep copy of h to the working hosts; an existing host of the
 * same name is replaced with redefine, else kept.  cluster, when given, is
 * the host's entry of the cluster file (a virtual node gets MXJ -1).  1, or
 * 0 when memory ran out (tvqerrno TVQE_NO_MEM). */
int addHost(struct hostInfoEnt *h, struct hostInfo *cluster, int redefine);

/* Frees a hosts result's arrays (deep 1: also what the records point to);
 * the block stays. */
void freeHConf(struct hostConf *hc, int deep);
/* Empties the working host, partition and host group tables (deep 1: also
 * what the records point to). */
void freeWorkHost(int deep);

/* The default row's values: 1 when a default row was read; its JL/U (-1
 * when there was none); its EXIT_RATE. */
int defHostIsSet(void);
int getUJLfromDefHost(void);
float getMaxJERfromDefHost(void);
/* keep non-zero: h (or NULL to drop it) becomes the default record; keep 0:
 * the default record is copied into h.  0, or -1 (no default record, or
 * memory). */
int assignHostDefaultValue(struct hostInfoEnt *h, int keep);
/* Sets the JL/U value kept for the default row. */
void setUJLtoDefHost(int value);

/* ---- MXJ values and thresholds of host type and model rows ---- */

#define PTILE_MAX_TYPES 128
#define PTILE_MAX_MODELS 1026
#define THRESH_MAX_TYPES_MODELS 1154

/* Actions of handlePredefinedPtile. */
#define PTILE_ADD 1     /* add {copy of name, value} when 1 <= value < INT_MAX */
#define PTILE_COPY 2    /* a new copy of the table into entry->list */
#define PTILE_CLEAR 4   /* empty the table (both with both bits) */
#define PTILE_UPDATE 16 /* update, remove (value out of range) or add */

/* An MXJ value recorded for a host type or model.  For PTILE_COPY the
 * caller passes an entry whose list receives a new array of the table's
 * entries, names copied; the caller frees each name and the array. */
struct ptileEntry {
    union {
        char *name;
        struct ptileEntry *list;
    };
    int value;
};
/* Works on the type table (bits HOST_ROW_TYPE) or else the model table
 * (HOST_ROW_MODEL).  The number of entries of the model table when
 * HOST_ROW_MODEL is set, else of the type table. */
int handlePredefinedPtile(struct ptileEntry *entry, int action, int bits);

/* Actions of predefinedThresholdTypeModel. */
#define THRESH_ADD 1   /* add {copy of name, deep copy of host} */
#define THRESH_FIND 2  /* the last entry of the type or model name, copied into entry */
#define THRESH_CLEAR 3 /* free every entry */
#define THRESH_MERGE 4 /* merge into the entry of the name, or add with markers resolved */
#define THRESH_COUNT 5 /* the number of entries */

/* The host record of a type or model row, under the row's HOST_NAME. */
struct thresholdEntry {
    char *name;
    struct hostInfoEnt host;
};
/* FIND: the index found, -1 when none (entry gets copies the caller
 * frees).  ADD, MERGE: 0, or -1 with tvqerrno TVQE_NO_MEM.  CLEAR: 0.
 * COUNT: the count.  Another action: -1. */
int predefinedThresholdTypeModel(struct thresholdEntry *entry, int action, const char *typeName,
                                 const char *modelName);

/* Non-zero when the adaptive-cluster hook answers yes and the cluster
 * file gives the host the resource "jobvm" (known from the last
 * tvq_readhost). */
int isJobvmHost(const char *name);

/* Replaces the readers' copy of the cluster configuration (NULL clears
 * it); the caller keeps the arrays alive. */
void updateClusterConf(struct clusterConf *cc);
/* Non-zero when run limits are taken as absolute (nothing here sets it). */
extern int absoluteRunLimit;
int isAbsoluteRunLimitSet(void);

#endif
