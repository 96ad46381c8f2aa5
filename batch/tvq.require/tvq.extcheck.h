/* The checkers of the integration sections of an external-scheduler option
 * text: CPUSET (and its old ';'-separated keys outside any section), RMS
 * (section or old syntax), PSET, X1, CRAYLINUX and SLURM.  The text check
 * (extSyntaxChk) runs them in that order.  Each keeps its error text in a
 * process-wide buffer: single-threaded callers only. */
#ifndef TVQ_EXTCHECK_H
#define TVQ_EXTCHECK_H

#include "base/lib/lib.conf.h"

struct hostInfo;

/* ---- CPUSET ---- */

#define CPUSET_TYPE_NONE_GIVEN 0
#define CPUSET_TYPE_STATIC 1
#define CPUSET_TYPE_DYNAMIC 2
#define CPUSET_TYPE_NONE 3

/* Bits of `given`: the keys present. */
#define CPUSET_GIVEN_TYPE 0x1
#define CPUSET_GIVEN_NAME 0x2
#define CPUSET_GIVEN_MAXRADIUS 0x4
#define CPUSET_GIVEN_RESUME 0x8
#define CPUSET_GIVEN_CPULIST 0x10
#define CPUSET_GIVEN_OPTIONS 0x20
#define CPUSET_GIVEN_MAXCPU 0x40
#define CPUSET_GIVEN_NODEEX 0x80
#define CPUSET_GIVEN_MEMLIST 0x100

struct cpusetExtSchedOpt {
    int type;
    char *name;
    int maxRadius;    /* -1: not given */
    int resumeOption; /* 0 none, 1 ANY_CPUS, 2 ORIG_CPUS */
    char *cpuList;
    char *memList;
    unsigned int options; /* bit i: entry i of cpusetOptionList */
    int maxCpuPerNode;    /* -1: not given */
    int nodeEx;           /* 1 y, 0 n or empty, -1 not given */
    unsigned int given;
};

/* The CPUSET option names by bit (0x01 first), closed by NULL. */
extern const char *const cpusetOptionList[];

/* 0 when valid (also without any CPUSET key), -1 with cpusetStrError();
 * on success obj receives a copy of what was found. */
int cpusetSyntaxCheck(const char *text, struct cpusetExtSchedOpt *obj);
const char *cpusetStrError(void);
struct cpusetExtSchedOpt *createCpusetExtSchedOptObj(void);
int dupCpusetExtSchedOptObj(struct cpusetExtSchedOpt *dst, const struct cpusetExtSchedOpt *src);
void prtCpusetExtSchedOpt(const struct cpusetExtSchedOpt *obj);
void freeCpusetExtSchedOptObj(struct cpusetExtSchedOpt *obj);
/* Whether the host lists a resource named "cpuset". */
int checkCpusetBooleanRsrc(const struct hostInfo *host);

/* ---- RMS ---- */

#define RMS_BASE_LEN 64

struct rmsExtOptions {
    int scheme;    /* 1 RMS_SLOAD, 2 RMS_SNODE, 3 RMS_MCONT or ALPHASC_MCONT */
    int allocKind; /* 1 ptile, 2 nodes */
    int allocValue;
    int baseGiven;
    char base[RMS_BASE_LEN];
    int railKind; /* 1 rails, 2 railmask */
    int railValue;
};

/* 1 valid RMS options, 0 none, < 0 a code whose text rmsSyntaxCheck keeps. */
int parseRmsOptions(const char *text, struct rmsExtOptions *rec, struct config_param *table);
int rmsSyntaxCheck(const char *text, struct config_param *table);
const char *getRmsErrStr(void);

/* ---- PSET, X1, CRAYLINUX ---- */

#define PSET_CELL_LIST_EMPTY 0x1
#define PSET_MAX_CELL 127

struct psetExtOptions {
    unsigned int flags;
    int ptile; /* -1 given empty, 0 not given */
    int cells;
    char *cellList;
};

struct craylinuxExtOptions {
    char *text;
    int flags;
};

/* 1 valid, 0 no section, < 0 a code of the matching StrError function;
 * the result records may be null. */
int psetSyntaxCheck(const char *text, struct psetExtOptions *rec, struct config_param *table);
const char *psetStrError(int code);
int crayX1SyntaxCheck(const char *text, int *mode, struct config_param *table);
const char *crayX1StrError(int code);
int craylinuxSyntaxCheck(const char *text, struct craylinuxExtOptions *rec, struct config_param *table);
const char *craylinuxStrError(int code);

/* ---- SLURM ---- */

#define EXTSCH_OPTION_DISABLE "EXTSCH_OPTION_DISABLE"

struct slurmExtOptions {
    int nodesMin; /* -1 given empty, 0 not given */
    int nodesMax;
    int mincpus;
    int mem;
    int tmp;
    char *constraint;
    char *nodelist;
    char *exclude;
    int contiguous; /* 1 yes, -1 no or empty, 0 not given */
};

/* 1 valid, 0 no section, < 0 a code of extschedStrError; rec may be null. */
int slurmSyntaxCheck(const char *text, struct slurmExtOptions *rec);
void freeSlurmExtOptions(struct slurmExtOptions *rec);
/* One number or low-high range: 1 valid, 0 empty, -1 invalid, -2 memory,
 * -3 null text. */
int check_range_exp(int *low, int *high, const char *text);
/* A host list (names, prefix[ranges]): 1 valid (a copy in *result), else
 * 0, -1, -2 memory, -3 null argument, -4 nested bracket. */
int check_node_list(char **result, const char *text);

#endif
