/* The submission record: one job as the submission command fills it and as
 * the submission entry points consume it.
 *
 * A string field counts only while its option bit is set; the library reads
 * it only then.  Read whenever they are not null: command, flow_id, outdir,
 * zqTmpls, zqVmActions, networkReq, subEnvVars and the lists.  Numbers that
 * may be unset hold -1 (userPriority, warningTimePeriod, every limit,
 * jsdlFlag); 0 is unset for beginTime, termTime, numProcessors and
 * maxNumProcessors.  Options added after this layout travel in submitExt
 * under the keys below.
 *
 * The caller owns the record and everything it points to.  The entry points
 * work on a private deep copy (saveAndChangeJobSubReq) that
 * freeMemoryJobSubReq releases. */
#ifndef TVQ_SUBMIT_H
#define TVQ_SUBMIT_H

#include <stdint.h>
#include <time.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.jobrec.h"

/* Number of resource limits of a record and of a request. */
#define TVQ_SUB_NLIMITS 12
/* Task count that stands for the queue's default. */
#define TVQ_SUB_DEFAULT_TASKS 2147483646
/* Size of an application response-time correlator. */
#define TVQ_SUB_ARM_CORRELATOR_LEN 512

struct submit {
    int options;
    int options2;
    char *jobName;
    char *queue;
    int numAskedHosts;
    char **askedHosts;
    char *resReq;
    int rLimits[TVQ_SUB_NLIMITS];
    char *hostSpec;
    int numProcessors;
    char *dependCond;
    char *timeEvent;
    time_t beginTime;
    time_t termTime;
    int sigValue;
    char *inFile;
    char *outFile;
    char *errFile;
    char *command; /* command line, or script text between two lines ending in "SCRIPT_" */
    char *newCommand;
    time_t chkpntPeriod;
    char *chkpntDir;
    int nxf;
    struct xFile *xf;
    char *preExecCmd;
    char *mailUser;
    int delOptions;
    int delOptions2;
    char *projectName;
    int maxNumProcessors;
    char *loginShell;
    char *userGroup;
    char *exceptList;
    int userPriority;
    char *rsvId;
    char *jobGroup;
    char *sla;
    char *extsched;
    int warningTimePeriod;
    char *warningAction;
    char *licenseProject;
    int options3;
    int delOptions3;
    char *app;
    int jsdlFlag; /* -1 none, 1 -jsdl, 0 -jsdl_strict */
    char *jsdlDoc;
    char *armCorrelator; /* TVQ_SUB_ARM_CORRELATOR_LEN bytes, or null */
    char *apsString;
    char *postExecCmd;
    char *cwd;
    int runtimeEstimation;
    char *requeueEValues;
    int initChkpntPeriod;
    int migThreshold;
    char *notifyCmd;
    char *jobDescription;
    submit_ext *submitExt; /* null when empty */
    int options4;
    int delOptions4;
    int numAskedClusters;
    char **askedClusters;
    char *flow_id;
    char *outdir;
    char *zqTmpls;
    char *zqVmActions;
    char *networkReq;
    char *hostFile;
    char *subEnvVars;
    char *dataReq;
    char *dataGrp;
    int64_t rLimits64[TVQ_SUB_NLIMITS];
    char **excludeUsrGroups; /* never copied nor freed by the library */
    int numExcludeUsrGroups;
};

/* ---- options ---- */
#define SUB_JOB_NAME 0x1
#define SUB_QUEUE 0x2
#define SUB_HOST 0x4
#define SUB_IN_FILE 0x8
#define SUB_OUT_FILE 0x10
#define SUB_ERR_FILE 0x20
#define SUB_EXCLUSIVE 0x40
#define SUB_NOTIFY_END 0x80
#define SUB_NOTIFY_BEGIN 0x100
#define SUB_USER_GROUP 0x200
#define SUB_CHKPNT_PERIOD 0x400
#define SUB_CHKPNT_DIR 0x800
#define SUB_RESTART_FORCE 0x1000
#define SUB_RESTART 0x2000
#define SUB_RERUNNABLE 0x4000
#define SUB_WINDOW_SIG 0x8000
#define SUB_HOST_SPEC 0x10000
#define SUB_DEPEND_COND 0x20000
#define SUB_RES_REQ 0x40000
#define SUB_OTHER_FILES 0x80000
#define SUB_PRE_EXEC 0x100000
#define SUB_LOGIN_SHELL 0x200000
#define SUB_MAIL_USER 0x400000
#define SUB_MODIFY 0x800000
#define SUB_MODIFY_ONCE 0x1000000
#define SUB_PROJECT_NAME 0x2000000
#define SUB_INTERACTIVE 0x4000000
#define SUB_PTY 0x8000000
#define SUB_PTY_SHELL 0x10000000
#define SUB_EXCEPT 0x20000000
#define SUB_TIME_EVENT 0x40000000
/* Request only: the memory-type limits travel in kilobytes, not bytes. */
#define SUB_RLIMIT_UNIT_IS_KB ((int)0x80000000u)

/* ---- options2 ---- */
#define SUB2_HOLD 0x1
#define SUB2_MODIFY_CMD 0x2
#define SUB2_BLOCK 0x4
#define SUB2_IN_FILE_SPOOL 0x80
#define SUB2_JOB_CMD_SPOOL 0x100
#define SUB2_JOB_PRIORITY 0x200
#define SUB2_USE_DEF_PROCLIMIT 0x400
#define SUB2_WARNING_TIME_PERIOD 0x2000
#define SUB2_WARNING_ACTION 0x4000
#define SUB2_USE_RSV 0x8000
#define SUB2_JOB_GROUP 0x40000
#define SUB2_SLA 0x80000
#define SUB2_EXTSCHED 0x100000
#define SUB2_LICENSE_PROJECT 0x200000

/* ---- options3 ---- */
#define SUB3_APP 0x1
#define SUB3_ABSOLUTE_PRIORITY 0x4
#define SUB3_POST_EXEC 0x10
#define SUB3_USER_SHELL_LIMITS 0x20
#define SUB3_CWD 0x40
#define SUB3_RUNTIME_ESTIMATION 0x80
#define SUB3_JOB_REQUEUE 0x200
#define SUB3_INIT_CHKPNT_PERIOD 0x400
#define SUB3_MIG_THRESHOLD 0x800
#define SUB3_RESREQ_CHECK_ONLY 0x2000
#define SUB3_RUNTIME_ESTIMATION_ACC 0x4000
#define SUB3_RUNTIME_ESTIMATION_PERC 0x8000
#define SUB3_INTERACTIVE_SSH 0x10000
#define SUB3_XJOB_SSH 0x20000
#define SUB3_AUTO_RESIZABLE 0x40000
#define SUB3_NOTIFY_CMD 0x80000
#define SUB3_INTERACTIVE_TTY 0x200000
#define SUB3_XFJOB 0x800000
#define SUB3_XFJOB_EXCLUSIVE 0x1000000
#define SUB3_JOB_DESCRIPTION 0x2000000

/* ---- options4 ---- */
#define SUB4_ZQ_TEMPLATE 0x2
#define SUB4_ZQ_MTYPE_VM 0x4
#define SUB4_ZQ_MTYPE_PM 0x8
#define SUB4_ZQ_PREEMPTACTION_VM 0x10
#define SUB4_ZQ_MTYPE_ANY 0x20
#define SUB4_OUTDIR 0x40
#define SUB4_CLUSTERS 0x80
#define SUB4_NETWORK 0x200
#define SUB4_ZQ_LIVEMIG_VM 0x400
#define SUB4_FREQUENCY 0x800
#define SUB4_EXCLUDE_USER_GROUPS 0x1000
#define SUB4_ENERGY_POLICY_DATA 0x2000
#define SUB4_ENERGY_POLICY 0x4000
#define SUB4_ORPHAN_TERM_NO_WAIT 0x8000
#define SUB4_HOST_FILE 0x10000
#define SUB4_MEM_SWAP_HOST_LIMIT 0x20000
#define SUB4_SUB_ENV_VARS 0x40000
#define SUB4_ZQ_MIGRATABLE 0x80000
#define SUB4_ZQ_NOT_MIGRATABLE 0x100000
#define SUB4_DATA_REQ 0x200000
#define SUB4_DATA_USER_GROUP 0x800000
#define SUB4_COLLECT_ENERGY_USAGE 0x1000000
#define SUB4_PEND_TIME_LIMIT 0x2000000
#define SUB4_ELIGIBLE_PEND_TIME_LIMIT 0x4000000
#define SUB4_SCRIPT_FROM_STDIN 0x8000000
#define SUB4_GPU_REQ 0x10000000
#define SUB4_UGROUP_TRANSFER 0x20000000
#define SUB4_STAGE 0x40000000

/* ---- options5 (extension key 1045) and options6 (key 1088) ---- */
#define SUB5_CORE_ISOLATION 0x2
#define SUB5_CN_MEM 0x4
#define SUB5_KUZ 0x8
#define SUB5_STEP_CGROUP 0x10
#define SUB5_ALLOC_FLAGS 0x20
#define SUB5_SMT 0x80
#define SUB6_NOTIFY_EXIT 0x1
#define SUB6_NOTIFY 0x8
#define SUB6_JOBAFF 0x10
#define SUB6_RC_ACCOUNT 0x40

/* ---- extension keys the submission road reads or sets ---- */
enum submitExtKey {
    SUBEXT_SWITCH_JOBID = 1003,
    SUBEXT_PACK_XSEND_ARG = 1004,
    SUBEXT_ZQ_LIVEMIG_VM = 1010,
    SUBEXT_FREQUENCY = 1012,
    SUBEXT_PEND_TIME_LIMIT = 1030,
    SUBEXT_ELIGIBLE_PEND_TIME_LIMIT = 1031,
    SUBEXT_GPU_NUM = 1036,
    SUBEXT_GPU_MODE = 1037,
    SUBEXT_GPU_MPS = 1038,
    SUBEXT_GPU_JEXCLUSIVE = 1040,
    SUBEXT_UGROUPS = 1044,
    SUBEXT_OPTIONS5 = 1045,
    SUBEXT_VAK = 1046,
    SUBEXT_CORE_ISOLATION = 1047,
    SUBEXT_CN_MEM = 1048,
    SUBEXT_KUZ = 1049,
    SUBEXT_STEP_CGROUP = 1050,
    SUBEXT_ALLOC_FLAGS = 1051,
    SUBEXT_NNODES = 1054,
    SUBEXT_LN_SLOTS = 1055,
    SUBEXT_LN_MEM = 1056,
    SUBEXT_CN_CU = 1057,
    SUBEXT_STDIN_AT_START = 1058,
    SUBEXT_XSEND_METHODS = 1060,
    SUBEXT_LONG_PROJECT_NAME = 1062,
    SUBEXT_STAGE = 1063,
    SUBEXT_GPU_MODEL = 1070,
    SUBEXT_GPU_MEM = 1071,
    SUBEXT_GPU_TILE = 1072,
    SUBEXT_GPU_NVLINK = 1073,
    SUBEXT_EXT_SERVERDIR = 1076,
    SUBEXT_COMMAND_AS_TYPED = 1077,
    SUBEXT_SIMULATION_FIRST = 1078,
    SUBEXT_SIMULATION_LAST = 1082,
    SUBEXT_CONTAINER_IMAGE = 1083,
    SUBEXT_SMT = 1084,
    SUBEXT_GPU_AFFINITY = 1085,
    SUBEXT_OPTIONS6 = 1088,
    SUBEXT_NOTIFY = 1089,
    SUBEXT_CONTAINER_AFFINITY = 1091,
    SUBEXT_DATA_CHECK = 1093,
    SUBEXT_USER = 1096,
    SUBEXT_K8S = 1097,
    SUBEXT_GPU_UNIT = 1103,
    SUBEXT_JOBAFF = 1104,
    SUBEXT_GPU_BLOCK = 1105,
    SUBEXT_GPU_PACK = 1106,
    SUBEXT_RC_ACCOUNT = 1110,
    SUBEXT_GPU_VENDOR = 1111
};

/* Parameter names of the twelve limits, by limit index. */
extern const char *const subRLimitName[TVQ_SUB_NLIMITS];
/* The limit names of error messages (three rows, 6 to 8, are empty). */
#define TVQ_SUB_LIMIT_TEXT_LEN 40
extern const char subRLimitText[TVQ_SUB_NLIMITS][TVQ_SUB_LIMIT_TEXT_LEN];

/* ---- the xsend parameter table ---- */

/* How the value of a parameter row is read, and which option word its bit
 * belongs to. */
enum subParamType {
    SUBPARAM_OPT_INT = 1,        /* options, integer field */
    SUBPARAM_OPT_STR = 2,        /* options, string field */
    SUBPARAM_TASKS = 3,          /* task counts; bit holds the reset value */
    SUBPARAM_OPT_FLAG = 4,       /* options, flag */
    SUBPARAM_OPT2_INT = 5,       /* options2, integer field */
    SUBPARAM_OPT2_STR = 6,       /* options2, string field */
    SUBPARAM_OPT2_FLAG = 7,      /* options2, flag */
    SUBPARAM_RLIMIT = 8,         /* locator is the limit index */
    SUBPARAM_HOSTS = 9,          /* the host list */
    SUBPARAM_OPT3_STR = 10,      /* options3, string field */
    SUBPARAM_RERUNNABLE = 11,    /* the rerunnable flag */
    SUBPARAM_OPT3_INT = 12,      /* options3, 32-bit field */
    SUBPARAM_OPT3_FLAG = 13,     /* options3, flag */
    SUBPARAM_TIME = 14,          /* a time; bit holds the reset value */
    SUBPARAM_OPT3_EXT_STR = 15,  /* options3 text under an extension key */
    SUBPARAM_OPT4_FLAG = 16,     /* options4, flag */
    SUBPARAM_OPT4_EXT = 17,      /* options4, value kept in extension keys */
    SUBPARAM_OPT4_STR = 18,      /* options4, string or list field */
    SUBPARAM_OPT5_EXT_YND = 19,  /* options5, extension value */
    SUBPARAM_OPT5_EXT_TEXT = 20, /* options5, extension value */
    SUBPARAM_OPT5_EXT_NUM = 21,  /* options5, extension value */
    SUBPARAM_OPT6_FLAG = 22,     /* options6, flag */
    SUBPARAM_OPT6_EXT = 23       /* options6, extension value */
};

/* One row: the parameter name; its value type; the locator (the byte
 * offset of the field within struct submit for field rows, the limit index
 * for SUBPARAM_RLIMIT, the extension key for types 19 to 23, -1 for none);
 * the option bit (for SUBPARAM_TASKS and SUBPARAM_TIME the value a reset
 * stores; -1 for none). */
struct subParamRow {
    const char *name;
    int type;
    int64_t locator;
    int64_t bit;
};

/* Number of named rows of jobSubReqParams; the row after them has a null
 * name. */
#define TVQ_SUB_NPARAMS 110
extern const struct subParamRow jobSubReqParams[TVQ_SUB_NPARAMS + 1];

/* ---- copies ---- */

/* Keeps a plain copy of *req in *saved, then replaces every string, string
 * array, the xf array (with both names of each entry) and the extension
 * list of *req by private copies; armCorrelator is copied as its 512 bytes.
 * Arrays are copied only when their count is at least 1 and the pointer is
 * set; excludeUsrGroups is left shared.  0; -1 when storage runs out (the
 * partial copies are freed and *req is put back as it was). */
/* The text fields of a record: those a private copy owns, and those the
 * library may replace by a copy of its own. */
extern char *submit::*const subOwnedStrings[41];
int saveAndChangeJobSubReq(struct submit *req, struct submit *saved);
/* Frees what saveAndChangeJobSubReq copied and sets those pointers to null.
 * A null record is ignored; an array is freed only when its count is
 * positive. */
void freeMemoryJobSubReq(struct submit *req);

#endif
