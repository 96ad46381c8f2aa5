/* Start-up of the batch library: the batch key table, the settings derived
 * from it, and the tests of the command's place in a grid of clusters. */
#ifndef TVQ_INIT_H
#define TVQ_INIT_H

#include "base/lib/lib.conf.h"

/* Row numbers of tvqParams, named by their keys with the prefix TVQP_ (the
 * base key table already uses the bare key names).  Code reads rows by
 * number, so the order is part of the interface:
 *     tvqParams[TVQP_TVQ_SHAREDIR].paramValue */
enum tvqParamsRow {
    TVQP_TVQ_DEBUG = 0,
    TVQP_TVQ_SHAREDIR = 1,
    TVQP_TVQ_SPOKE_PORT = 2,
    TVQP_TVQ_HUB_PORT = 3,
    TVQP_TVQ_DEBUG_CMD = 4,
    TVQP_TVQ_TIME_CMD = 5,
    TVQP_TVQ_CMD_LOGDIR = 6,
    TVQP_TVQ_CMD_LOG_MASK = 7,
    TVQP_TAV_LOG_MASK = 8,
    TVQP_TVQ_API_CONNTIMEOUT = 9,
    TVQP_TVQ_API_RECVTIMEOUT = 10,
    TVQP_TAV_SERVERDIR = 11,
    TVQP_TVQ_MODE = 12,
    TVQP_TVQ_SHORT_HOSTLIST = 13,
    TVQP_TVQ_QUERY_PORT = 14,
    TVQP_TAV_INTERACTIVE_STDERR = 15,
    TVQP_TVQ_LONG_MSGLIST = 16,
    TVQP_TVQ_32_PAREN_ESC = 17,
    TVQP_TVQ_SHORT_PROCINFO = 18,
    TVQP_TVQ_API_QUOTE_CMD = 19,
    TVQP_TAV_HPC_EXTENSIONS = 20,
    TVQP_TVQ_HUB_BUSY_MSG = 21,
    TVQP_TVQ_HUB_DOWN_MSG = 22,
    TVQP_TVQ_HUB_CONNECT_FAIL_MSG = 23,
    TVQP_TVQ_ENABLE_SUB_HANDSHAKE = 24,
    TVQP_TVQ_DISABLE_DEFAULT_SPOOL_DIR = 25,
    TVQP_TAV_UNIT_FOR_LIMITS = 26,
    TVQP_TVQ_API_QUOTE_CMD_INVALID_CHARS = 27,
    TVQP_TVQ_COMM_INTEGRITY_CHECK = 28,
    TVQP_TVQ_JOBID_DISP_LENGTH = 29,
    TVQP_TVQ_API_VERBOSE = 30,
    TVQP_TAV_IOWELL_PORT_RANGE = 31,
    TVQP_TVQ_JLIST_CONSISTENT_EXIT_CODE = 32,
    TVQP_TVQ_JDEALER_PORT = 33,
    TVQP_TAV_LIBDIR = 34,
    TVQP_TVQ_MAX_ASKED_HOSTS_NUMBER = 35,
    TVQP_TVQ_JDEALER_HOST = 36,
    TVQP_TVQ_JSEND_ERR_RETRY = 37,
    TVQP_TAV_CACHE_MASTER_NAME = 38,
    TVQP_TVQ_JSEND_REJECT_COMMA = 39,
    TVQP_TVQ_DISPLAY_YEAR = 40,
    TVQP_TVQ_JLIST_DISPLAY_ENH = 41,
    TVQP_TAV_MASTER_LIST = 42,
    TVQP_TVQ_PACK_XSENDALL = 43,
    TVQP_TVQ_MAX_PACK_JOBS = 44,
    TVQP_TVQ_PACK_SKIP_ERROR = 45,
    TVQP_TVQ_JLIST_CONDENSED = 46,
    TVQP_TAV_QZ = 47,
    TVQP_TVQ_QUERY_PORT_ENH = 48,
    TVQP_TVQ_QUERY_ENH = 49,
    TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME = 50,
    TVQP_TVQ_JLIST_DISPLAY_OLD_PGIDLIST = 51,
    TVQP_TVQ_KRB_TGT_FWD = 52,
    TVQP_TVQ_KRB_LIB_PATH = 53,
    TVQP_TVQ_ZQ_DISP_PROVISION_TIME = 54,
    TVQP_TVQ_XCRED_EACH_SUBPACK = 55,
    TVQP_TVQ_MESH_PORT = 56,
    TVQP_TVQ_MESH_CLUSTER = 57,
    TVQP_TVQ_XSEND_METHOD = 58,
    TVQP_TAV_FORWARD_USER_TGT = 59,
    TVQP_TVQ_JLIST_FORMAT = 60,
    TVQP_TAV_INCLUDE_CLUSTERNAME = 61,
    TVQP_TVQ_XCRED_DATA_REUSE = 62,
    TVQP_TVQ_SUB_ADDITIONAL_REMOVAL_FROM_PARAMFILE = 63,
    TVQP_TVQ_JLIST_EXPAND_JOBID = 64,
    TVQP_TVQ_ENABLE_HPC_ALLOCATION = 65,
    TVQP_TVQ_DATA_SIGNATURE_CMD = 66,
    TVQP_TVQ_QUERY_RETRY_INTERVAL_STEP = 67,
    TVQP_TVQ_HUB_QUERY_RETRY_MSG = 68,
    TVQP_TVQ_KRB_OLVOS_LOAD_HOLVA = 69,
    TVQP_TVQ_SUPPRESS_CUSTOM_REASONS = 70,
    TVQP_TVQ_JLIST_PENDREASON_LEVEL = 71,
    TVQP_TVQ_XSEND_SINGLE_QUOTE = 72,
    TVQP_TVQ_NOQ_RECALLED_JOBS_HIDE = 73,
    TVQP_TVQ_JLEDGER_REQUEUE_JOB_DOUBLE_COUNTING = 74,
    TVQP_TVQ_RESUME_ONLY_SUSPEND_JOB = 75,
    TVQP_TVQ_JSTANDBY_REREG_INTERVAL = 76,
    TVQP_TVQ_JLANES_FORMAT = 77,
    TVQP_TVQ_JNODES_FORMAT = 78,
    TVQP_TVQ_HMS_TIME_FORMAT = 79,
    TVQP_TAV_PROXY_HOSTS = 80,
    TVQP_TAV_PROXY_PORT = 81,
    TVQP_TAV_PROXY_BYPASS = 82,
    TVQP_TVQ_GPU_NEW_SYNTAX = 83,
    TVQP_TAV_UGROUP_TRANSFER = 84,
    TVQP_TVQ_VAK_JOBS = 85,
    TVQP_TVQ_KUZ_DEFAULT = 86,
    TVQP_TVQ_STEP_CGROUP_DEFAULT = 87,
    TVQP_TVQ_EASY_PTILE = 88,
    TVQP_TAV_QUERY_PSQ_FUNCTIONS = 89,
    TVQP_TAV_QUERY_PSQ_SERVERS = 90,
    TVQP_TVQ_XSHIFT_METHOD = 91,
    TVQP_TAV_DATA_SSH_CMD = 92,
    TVQP_TAV_DATA_SCP_CMD = 93,
    TVQP_TVQ_DISPLAY_SCHED_PARAMS = 94,
    TVQP_TVQ_VAK_DEFAULT_SMT = 95,
    TVQP_TVQ_JOWNERS_FORMAT = 96,
    TVQP_TAV_DATA_DO_CHECK = 97,
    TVQP_TAV_DATA_JSEND_CHKSUM = 98,
    TVQP_TAV_DATA_NO_SSH_CHK_HOSTS = 99,
    TVQP_TVQ_KUBE_ENABLE = 100,
    TVQP_TAV_DISPLAY_RESOURCE_LOCATION = 101,
    TVQP_TVQ_DISABLE_PACK_HCLOSE = 102,
    TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY = 103,
    TVQP_TAV_AUTH_QUERY_COMMANDS = 104,
    TVQP_TVQ_KRB_IMPERSONATE = 105,
    TVQP_TAV_AUTH = 106,
    TVQP_TVQ_COMM_INTEGRITY_KEY = 107,
    TVQP_NPARAMS = 108
};

/* The batch key table: TVQP_NPARAMS rows and a closing row with a null
 * name.  Values are null until start-up fills them; a null value means the
 * key is not configured. */
extern struct config_param tvqParams[];

/* Settings taken from the key table by tvq_init (process-wide). */
extern int enableXsendall;         /* run xsendall for pack jobs (TVQ_PACK_XSENDALL) */
extern int skipErrorLine;          /* skip bad pack lines (TVQ_PACK_SKIP_ERROR) */
extern int maxJobsPerPack;         /* TVQ_MAX_PACK_JOBS; 0 when unset or bad */
extern int filterRecalledJobs;     /* TVQ_NOQ_RECALLED_JOBS_HIDE */
extern int _tvq_conntimeout;       /* connect time-out in seconds */
extern int _tvq_recvtimeout;       /* receive time-out in seconds; 0 = no limit */
extern int tvqMode_;               /* 1 plain, 2 krv, 3 batch_krv */
extern int tvqCommIntegrityCheck;  /* TVQ_COMM_INTEGRITY_CHECK */
extern int tvqDisplayYear;         /* TVQ_DISPLAY_YEAR */
extern int tvqZqDispProvisionTime; /* TVQ_ZQ_DISP_PROVISION_TIME */
extern int _tvq_maxAskedHosts;     /* TVQ_MAX_ASKED_HOSTS_NUMBER; 512 by default */
extern int TAVHPCExtensions;       /* keyword mask of TAV_HPC_EXTENSIONS */
extern int _tvq_nonPriviledgePort; /* program name begins with "CANTREL_" */

/* Commands that may not run inside a job forwarded by the grid broker. */
extern const char *const embCmd[4];

/* Starts the batch library for the program appName (may be null or a
 * path).  0, or -1 with tvqerrno set.  Once a call got past the
 * configuration checks, later calls return 0 at once. */
int tvq_init(const char *appName);
/* Fills only the key table (when TVQ_SHAREDIR has no value yet). */
int sch_tvq_init(void);

/* The command's place among clusters tied to a grid broker cluster
 * (TAV_QZ names that cluster). */
int isServerGridExecutionCluster(void); /* 1, 0, or -1 without a cluster name */
int isEmbCmdFromGBJob(void);            /* TAV_QZ_CLUSTER is in the environment */
char *isCmdFromGBJob(void);             /* the broker cluster's name, or null */
int isServerGridBroker(void);
int isCmdFromNOQForwardJob(void);
int HPC_Allocation_configured(void);

#endif
