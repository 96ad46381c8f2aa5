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

#endif
