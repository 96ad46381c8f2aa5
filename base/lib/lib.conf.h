/* Configuration key tables, parameter files and library start-up. */
#ifndef TQ_LIB_CONF_H
#define TQ_LIB_CONF_H

/* One row of a key table: the key and its value (a private heap copy, null
 * while unset).  A table ends with a row whose paramName is null. */
struct config_param {
    const char *paramName;
    char *paramValue;
};

/* One row of a keyword table of a configuration section; a table ends with
 * a row whose key is null.  val is a heap copy owned by the table (null when
 * absent, "" for a "-" value); position is the keyword's column in a
 * vertical section's header (-1 when absent), or whatever else the table's
 * owner keeps there. */
typedef struct keymap {
    char *key;
    char *val;
    int position;
} keymap;

/* Row numbers of genParams_: code reads rows by number, so the order is part
 * of the interface. */
enum genParamsRow {
    TAV_CONFDIR = 0,
    TAV_SERVERDIR = 1,
    TAV_VUK_DEBUG = 2,
    TAV_GAX_DEBUG = 3,
    TAV_STRIP_DOMAIN = 4,
    TAV_VUK_PORT = 5,
    TAV_GAX_PORT = 6,
    TAV_LOG_MASK = 7,
    TAV_SERVER_HOSTS = 8,
    TAV_AFS_CELLNAME = 9,
    TAV_KRB_SERVICE = 10,
    TAV_KRB_SRVTAB_FILE = 11,
    TAV_AUTH = 12,
    TAV_USE_HOSTEQUIV = 13,
    TAV_ID_PORT = 14,
    TAV_DCE_KEYFILE = 15,
    TAV_DCE_PRINCIPAL = 16,
    TAV_GAX_TIMEOUT = 17,
    TAV_API_CONNTIMEOUT = 18,
    TAV_API_RECVTIMEOUT = 19,
    TAV_AM_OPTIONS = 20,
    TAV_TMPDIR = 21,
    TAV_LOGDIR = 22,
    TAV_CLUSTER_ID = 23,
    TAV_DB_HOST = 24,
    TAV_EVENT_RECEIVER = 25,
    TAV_EVENT_PROGRAM = 26,
    TAV_SECUREDIR = 27,
    TAV_DHCP_ENV = 28,
    TAV_SYMBOLIC_LINK = 29,
    TAV_MASTER_LIST = 30,
    TAV_MLS_LOG = 31,
    TAV_ULDB_DOMAIN = 32,
    TAV_ENABLE_CSA = 33,
    TAV_INTERACTIVE_STDERR = 34,
    TAV_USER_DOMAIN = 35,
    TAV_LOG_MASK_WIN = 36,
    TAV_USE_PWM = 37,
    TAV_NOQ_NON_PRIVILEGED_PORTS = 38,
    TAV_GET_CONF = 39,
    TAV_GETCONF_MAX = 40,
    TAV_SECURE_COMM = 41,
    TAV_DEBUG_VUK = 42,
    TAV_TIME_VUK = 43,
    TAV_RSH = 44,
    TAV_STRICT_CHECKING = 45,
    TAV_NOQ_ALLOW_ADDRESS_MAPPING = 46,
    TAV_HOST_NET_FILTER = 47,
    TAV_DT_CLUSTER_WINDOW = 48,
    TAV_DT_CLUSTER_EVALUATE_INTERVAL = 49,
    TAV_NON_PRIVILEGED_PORTS = 50,
    TAV_USE_PWD_WIN = 51,
    TAV_LOGDIR_USE_WIN_REG = 52,
    TAV_SLURM_TMPDIR = 53,
    TAV_HOST_CACHE_DISABLE = 54,
    TAV_SHIFT_JIS_INPUT = 55,
    KEP_CONFDIR = 56,
    KEP_SERVERDIR = 57,
    KEP_VUK_DEBUG = 58,
    KEP_STRIP_DOMAIN = 59,
    KEP_VUK_PORT = 60,
    KEP_LOG_MASK = 61,
    KEP_MASTER_LIST = 62,
    KEP_VUK_CONNTIMEOUT = 63,
    KEP_VUK_RECVTIMEOUT = 64,
    KEP_TMPDIR = 65,
    KEP_LOGDIR = 66,
    KEP_CLUSTER_ID = 67,
    KEP_GET_CONF = 68,
    KEP_GETCONF_MAX = 69,
    KEP_DEBUG_VUK = 70,
    KEP_TIME_VUK = 71,
    KEP_PREFERRED_IP_MASK = 72,
    KEP_TAV_CONFDIR = 73,
    KEP_TAV_ENVDIR = 74,
    KEP_HOST_CACHE_DISABLE = 75,
    KEP_RSH = 76,
    TAV_DUALSTACK_PREFER_IPV6 = 77,
    TAV_HOST_CACHE_PTTL = 78,
    TAV_HOST_CACHE_NTTL = 79,
    KEP_DUALSTACK_PREFER_IPV6 = 80,
    KEP_HOST_CACHE_PTTL = 81,
    KEP_HOST_CACHE_NTTL = 82,
    TAV_LINUX_LEGACY_ACCT = 83,
    KEP_DHCP_ENV = 84,
    KEP_ENABLE_SUPPORT_IPV6 = 85,
    TAV_ENABLE_SUPPORT_IPV6 = 86,
    TAV_DT_CLUSTER_DISPATCH_WINDOW_ENH = 87,
    TAV_KEP_ENVDIR = 88,
    TAV_UNIT_FOR_LIMITS = 89,
    SIMU_LARGE_MEMINFO_FILE = 90,
    SIMU_LARGE_DOLINFO_MULTIPLIED_BY = 91,
    TAV_GETPASSWD_RETRY_COUNT = 92,
    KEP_LOGDIR_USE_WIN_REG = 93,
    TAV_LOAD_USER_PROFILE = 94,
    TAV_IO_TIMEOUT = 95,
    TAV_VUK_API_NTRIES = 96,
    KEP_SIMPLIFIED_WEM = 97,
    TAV_IOWELL_PORT_RANGE = 98,
    KEP_PREDEFINED_RESOURCES = 99,
    TAV_ENABLE_KEP = 100,
    TAV_STRICT_RESREQ = 101,
    KEP_EXEC_PASSWORD_CIPHER = 102,
    TAV_EXEC_PASSWORD_CIPHER = 103,
    KEP_ENABLE_AUTO_DAEMON_SHUTDOWN = 104,
    DAEMON_SHUTDOWN_DELAY = 105,
    TAV_CRAY_PS_CLIENT = 106,
    KEP_LOGFILE_OWNER = 107,
    TAV_LOGFILE_OWNER = 108,
    KEP_TMPDIR_USE_WIN_REG = 109,
    TAV_TMPDIR_USE_WIN_REG = 110,
    TAV_SIMULATION = 111,
    TAV_JOB_PROC_CHKINTERVAL = 112,
    TAV_SIMU_DISABLE_AUTODNS = 113,
    TVQ_UPPERCASE_DOMAIN_NAME = 114,
    TAV_SAVE_OLD_FORMAT_PASSWD = 115,
    TAV_PASSWD_DIR = 116,
    TAV_REMOTE_COPY_CMD = 117,
    TAV_DOL_LINUX_ENHANCE = 118,
    TAV_WINDOWS_HOST_TYPES = 119,
    TAV_DOL_VELDT_LINUX_ENHANCE = 120,
    TAV_REG_HOSTCACHE = 121,
    TVQ_SHAREDIR = 122,
    TAV_NON_SHARED_SERVERS = 123,
    TAV_ZQ_CONFDIR = 124,
    TAV_VARNO_INSTALL_DIR = 125,
    TAV_ZQ_TIMEOUT = 126,
    TAV_PROCESS_TRACKING = 127,
    TAV_LINUX_CGROUP_ACCT = 128,
    TAV_WIN_USE_THREAD_TOKEN = 129,
    TAV_GETPWNAM_RETRY = 130,
    TVQ_RESOURCE_ENFORCE = 131,
    TVQ_FANOUT_TIMEOUT_PER_LAYER = 132,
    KEP_WORKDIR = 133,
    TVQ_CGROUP_MEM_INCLUDE_CACHE = 134,
    TVQ_CGROUP_MEMSWAP_USAGE = 135,
    TAV_NOQ_TCP_KEEPALIVE = 136,
    TAV_REG_FLOAT_HOSTS = 137,
    TAV_ENABLE_TMP_UNIT = 138,
    TAV_CALL_VUK_WITH_TCP = 139,
    TAV_DNS_CACHE_FLUSH_INTERVAL = 140,
    TAV_DNS_CACHE = 141,
    TAV_UDP_PORT_RANGE = 142,
    TAV_EXT_SERVERDIR = 143,
    TAV_MQ_BROKER_HOSTS = 144,
    MQTT_BROKER_HOST = 145,
    MQTT_BROKER_PORT = 146,
    TAV_IMAGE_INFO_EXPIRE_INTERVAL = 147,
    TAV_EXT_DISPLAY_UNROUNDED = 148,
    SIMU_LARGE_MAXMEM = 149,
    SIMU_LARGE_MAXTMP = 150,
    SIMU_LARGE_MAXMEM_MULTIPLIED_BY = 151,
    SIMU_LARGE_MAXTMP_MULTIPLIED_BY = 152,
    TAV_GPU_AUTOCONFIG = 153,
    TVQ_KRB_IMPERSONATE = 154,
    TAV_NPARAMS = 155
};

/* Row numbers of sudoParams_. */
enum sudoParamsRow {
    SUDO_TAV_STARTUP_USERS = 0,
    SUDO_TAV_STARTUP_PATH = 1,
    SUDO_TVQ_PRE_POST_EXEC_USER = 2,
    SUDO_TAV_XPREP_USER = 3,
    SUDO_TAV_XCRED_USER = 4,
    SUDO_TAV_XCRED_KEY = 5,
    SUDO_TAV_LOAD_PLUGINS = 6,
    SUDO_TVQ_PRE_POST_EXEC_LABEL = 7,
    SUDO_KEP_STARTUP_USERS = 8,
    SUDO_KEP_STARTUP_PATH = 9,
    SUDO_TAV_AUDIT_ENABLE = 10,
    SUDO_TAV_AUDIT_DIR = 11,
    SUDO_TAV_KEP_ADMIN_USER = 12,
    SUDO_TAV_KEP_ADMIN_PASSWD = 13,
    SUDO_KEP_STARTUP_ALTERNATE_PATHS = 14,
    SUDO_TVQ_IMPERSONATION_USERS = 15,
    SUDO_NPARAMS = 16
};

extern struct config_param genParams_[];  /* TAV_NPARAMS rows and the end row */
extern struct config_param sudoParams_[]; /* SUDO_NPARAMS rows and the end row */

/* The KEP_ keys that may stand in tav.conf; other KEP_ keys read from it
 * are dropped.  Null-terminated. */
extern const char *const tav_kep_params[];

/* Pairs of genParams_ rows brought to one value, KEP_ row first, ended by
 * (-1, -1). */
struct tavKepPair {
    int kepRow;
    int tavRow;
};
extern const struct tavKepPair tavKepParamPairs_[];

/* Process state of the parameter readers. */
extern int kepEnabled;             /* 1 until TAV_ENABLE_KEP is "n" */
extern int masterKepEnabled;       /* cleared when the master's text turns KEP off */
extern int errLineNum_;            /* first bad line of the last file read, 0 when none */
extern int errOfOpenTavConf;       /* errno of the last failed open of tav.conf */
extern char confFullPath[256];     /* path of the parameter file that failed to open */
extern int calledFromInitenv;      /* one-shot: the next readconfenv_ comes from start-up */
extern int calledBytq_readconfenv; /* set while tq_readconfenv runs */

/* Fills two key tables (either may be null, all rows unset) from the
 * configuration environment.  confPath: directory of tav.conf, one of the
 * two sudoers paths, or null.  0, or -1 with tqerrno. */
int readconfenv_(struct config_param *pList1, struct config_param *pList2, const char *confPath);
/* Reads one parameter file into both tables; keys beginning with filter
 * (when not null) are ignored.  0 or -1. */
int readfileconfenv(struct config_param *pList1, struct config_param *pList2, const char *confPath,
                    const char *filter);
/* Splits a line into key and value (static buffers, overwritten by the next
 * call).  0, or -1 with tqerrno 25 (line too long) or 68 (bad syntax). */
int parseLine(char *line, char **keyPtr, char **valuePtr);
int matchEnv(const char *name, struct config_param *paramList);
int setConfEnv(const char *name, const char *value, struct config_param *paramList);
int setConfEnv2(const char *name, const char *value, struct config_param *paramList);
/* Environment variables named like rows replace their values.  0 or -1. */
int doEnvParams_(struct config_param *plp);
/* doEnvParams_ on first and then on second (either may be null), with one
 * look at the environment for both, which neither changes: -1 when first
 * failed, second then left alone; else 0, with *secondErr the tqerrno of
 * a failure on second (0 when it succeeded). */
int doEnvParamsPair_(struct config_param *first, struct config_param *second, int *secondErr);
/* While set, doEnvParams_ leaves the pack rows alone, as it does while
 * TVQ_INTERNAL_DISABLE_PACK_ENV holds a value. */
extern int packEnvIgnored;
/* Paths of tav.conf and kep.conf (decided once); filename holds 256 bytes. */
int getTavConfPath_(const char *dirname, char *filename);
int getKepConfPath_(const char *dirname, char *filename);
int getOverride_(void);
int getAllowOverride(void);
/* Reads a component's own keys (rows all unset). */
int tq_readconfenv(struct config_param *paramList, const char *confPath);
int replaceTavByKep(char **tavparam, char **kepparam);
int setConfParam(const char *paramName, const char *paramVal);
int getConfParam(const char *paramName, char *paramVal, int len);
int isKepMode(void);
void setKepMode(void);
void unsetKepMode(void);
void setKepOperationMode(int mode);
int getKepOperationMode(void);
/* True when the IPv6 switch of the parameter files is on. */
int isEnableSupport4IPv6(void);
/* Applies the IPv6 switch from the KEP_/TAV_ ENABLE_SUPPORT_IPV6 keys. */
void applyIPv6Switch_(void);

/* Library start-up: genParams_ and the caller's own table (or null).
 * pathname: directory tried for tav.conf after TAV_ENVDIR, or null. */
int initenv_(struct config_param *userEnv, const char *pathname);
/* The configuration fetch from VUK. */
int readvukconfenv(struct config_param *pList1, struct config_param *pList2);

extern char *tqTmpDir_;
extern char *stripDomains_;
char *getTempDir_(void);
unsigned short getVukPort(void);
int getConfFromVuk(void);
void setCallvuk(int v);
int nonPrivilegedPorts(void);
int overrideNonPriPortsSetting(void);
int enforcePPort(void);
void setTqcontrolUsed(void);
void setEnforcePPort(void);
int isDNSCacheDisabled(void);
void setDisableDNSCache(int flag);
int getTAVHPCExtensions_(const char *sp);

/* Master candidates. */
int initMasterList_(void);
int getMasterCandidateNoByName_(const char *hname);
int isAMasterCandidate(const char *hname);
char *getMasterCandidateNameByNo_(int candidateNo);
int getNumMasterCandidates_(void);
int getIsMasterCandidate_(void);
void freeupMasterCandidate_(int index);
int getMasterCandidateList(char ***list);
int isFirstMaster(const char *hostnm);

void setGenParamsVukPort(const char *port);
void resetGenParamsStrictCheck(const char *newValue);
char *getQGConfDir(void);
char *getQG_noltTopDir(void);
int isQGEnabled(void);
int get_QG_timeout(void);
int isTAVOrvaneCompatible(void);
/* Logs the components of TAV_HOST_NET_FILTER that failed to parse. */
void logBadTavHostNetFIlters(const char *caller, const char *note);
/* Log sink handed to the host name service. */
void dnscache_syslog(int level, const char *msg, ...);

/* HPC extension bits of getTAVHPCExtensions_. */
#define TAV_HPC_SHORT_PIDLIST 0x1
#define TAV_HPC_SHORT_EVENTFILE 0x2
#define TAV_HPC_TV_SGIJCREW 0x4
#define TAV_HPC_CUMULATIVE_RUSAGE 0x8
#define TAV_HPC_DISP_RES_USAGE_LIMITS 0x10
#define TAV_HPC_RESERVE_BY_STARTTIME 0x20
#define TAV_HPC_JFORCE_WITH_TOPOLOGY 0x40
#define TAV_HPC_KOLRUN_AUTHENTICATION 0x80
#define TAV_HPC_KOLRUN_ALLOCATION 0x100
#define TAV_HPC_TASK_SWAPLIMIT 0x200
#define TAV_HPC_TASK_MEMLIMIT 0x400
#define TAV_HPC_SCH_SERIAL_JOB_SAME 0x800
#define TAV_HPC_HCLOSE_BY_GAX 0x1000
#define TAV_HPC_JCREW_REQUEUE_SELECT_TIMEOUT 0x2000
#define TAV_HPC_JCREW_GAX_PING_ENH 0x4000
#define TAV_HPC_HOST_RUSAGE 0x8000

#endif
