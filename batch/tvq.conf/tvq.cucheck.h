/* Compute units: the configured unit types, the units the hosts file
 * defines and the members each unit holds, with the checks the parameters,
 * hosts and queues readers make against them.
 *
 * Types are numbered from 1 in the order COMPUTE_UNIT_TYPES lists them,
 * finest first.  A unit of type 1 holds hosts and host groups; a unit of
 * type t > 1 holds only units of type t-1; a member belongs to one unit.
 * The state is process-wide and unguarded: one reader at a time. */
#ifndef TVQ_CUCHECK_H
#define TVQ_CUCHECK_H

#include "kernel/modules/util/lib.table.h"

struct groupInfoEnt;
struct queueInfoEnt;
struct keymap;

/* Longest type name. */
#define CU_MAX_TYPE_NAME 59

/* Refusal codes of the checks; 0 or more means accepted. */
#define CU_ERR_MEM (-1)            /* out of memory, or the record is not a unit */
#define CU_ERR_TYPE_DUP (-2)       /* a type named twice */
#define CU_ERR_TYPE_CHAR (-3)      /* a type name with a refused character */
#define CU_ERR_TYPE_LONG (-4)      /* a type name above CU_MAX_TYPE_NAME */
#define CU_ERR_TYPE_DEFAULT (-5)   /* a misplaced or repeated default mark */
#define CU_ERR_NAME_CHAR (-9)      /* unit name empty or with a refused character */
#define CU_ERR_NAME_HPART (-10)    /* unit name equal to a host partition */
#define CU_ERR_ALL (-11)           /* "all" in a unit of the first type */
#define CU_ERR_ALLREMOTE (-12)     /* "allremote" in a unit of the first type */
#define CU_ERR_ALL_AT (-13)        /* "all@..." in a unit of the first type */
#define CU_ERR_CU_IN_LEAF (-14)    /* a unit inside a unit of the first type */
#define CU_ERR_HOST_IN_UPPER (-15) /* a host or host group inside a higher unit */
#define CU_ERR_WRONG_TYPE (-16)    /* a unit of the wrong type inside a higher unit */
#define CU_ERR_DUP (-17)           /* the member is already in a unit */
#define CU_ERR_GRP_DUP (-18)       /* a host group holding a member already in a unit */
#define CU_ERR_GRP_ALL (-19)       /* a host group holding "all" */
#define CU_ERR_GRP_ALLREMOTE (-20) /* a host group holding "allremote" */
#define CU_ERR_GRP_ALL_AT (-21)    /* a host group holding "all@..." */
#define CU_ERR_BAD_PATTERN (-25)   /* a member pattern that does not compile */
#define CU_ERR_STAR (-26)          /* a member pattern list holding "*" alone */
#define CU_ERR_NEG_STAR (-27)      /* the member "~*" */
#define CU_ERR_NULL_TYPES (-28)    /* no type list given */
#define CU_ERR_EXCL_VALUE (-30)    /* an EXCLUSIVE value that is neither yes/no nor CU */

/* Flag of checkCU_member: record an accepted member. */
#define CU_RECORD_MEMBER 0x1
/* Flag of displayCU_warningOverMember: the pattern form of the warnings. */
#define CU_WARN_PATTERN 0x2
/* The queue attribute bit that marks an NQS queue. */
#define CU_QUEUE_NQS 0x10

/* ---- Types ---- */

/* Parses a COMPUTE_UNIT_TYPES value (blank-separated names, at most one
 * ending in '!' for the default type), replacing any earlier list.  0;
 * a negative code above, with the offending word copied into errBuf (512
 * bytes, may be NULL) for -2 to -5.  A refused list leaves no types. */
int checkCU_param_types(const char *value, char *errBuf);
/* Forgets types, units and members (the default type number stays). */
void resetCU_info(void);
/* Fresh member and unit tables, before a hosts file is read. */
void initCU_info(void);
hTab *getCUtypesTab(void);
/* NULL when absent or when no types are configured. */
hTab *getCUmembersTab(void);
hTab *getCUsTab(void);
int getCUTypeDefault(void);
int getCUNumTypes(void);
/* The name of type t (1 upward), NULL when there is none. */
const char *getCUTypeName(int t);
/* Set when "all" or "allremote" was recorded as a member. */
int getCUHasALL(void);
int getCUHasALLREMOTE(void);

/* 1 with *typeNum set when text (blanks around it ignored) names a
 * configured type exactly; else 0. */
int checkCU_type(const char *text, const char *fname, int *lineNum, int flags, int *typeNum);
/* -9 or -10 for a refused unit name, else 1. */
int checkCU_name(const char *name);
int isA_CU(const char *name);
/* Registers the unit's name with its type; a known name stays.  0, or -1
 * with tvqerrno TVQE_NO_MEM. */
int addCU_name(struct groupInfoEnt *cu);

/* ---- Members ---- */

/* The member check of member for unit cu: 0 when accepted, else a code
 * above with the offending name (member, or a name inside it) in *bad as
 * a heap copy for the caller to free. */
int checkCU_aMember(struct groupInfoEnt *cu, const char *member, char **bad);
/* 1 when accepted (and, with CU_RECORD_MEMBER, recorded); 0 for a refusal
 * (warned when fname is given, tvqerrno TVQE_CONF_WARNING), NULL arguments,
 * or a record without a type. */
int checkCU_member(struct groupInfoEnt *cu, const char *member, const char *fname, int lineNum, int flags);
/* checkCU_aMember on the unit named unitName; -1 when it is no unit. */
int checkCU_dupMember(const char *unitName, const char *member, char **bad);
/* Records member for the named unit without checks; 0. */
int addCU_member(const char *unitName, const char *member);
/* A host added to grp after the configuration was read: 0 when accepted
 * (and recorded) or when no unit is concerned, else 392 (host in a higher
 * unit), 391 (unit in a leaf unit), 390 (already in a unit) or 232. */
int checkCU_dynMember(struct groupInfoEnt *grp, const char *host);
/* Forgets the host's membership; 0. */
int removeCU_aHost(const char *host);
/* The warning of code at warning level, tvqerrno TVQE_CONF_WARNING; flags
 * CU_WARN_PATTERN picks the pattern form. */
void displayCU_warningOverMember(const char *fname, int lineNum, const char *func, struct groupInfoEnt *cu,
                                 const char *member, int code, int flags, const char *bad);

/* ---- Queues ---- */

/* Applies an EXCLUSIVE value (row->val) to the queue: flagBit in qAttrib
 * and the queue's compute-unit type.  0 when taken; -1 or -30 when
 * refused. */
int checkCU_exclusive(const char *fname, int *lineNum, struct queueInfoEnt *q, struct keymap *row,
                      int flagBit, const char *keyName);

#endif
