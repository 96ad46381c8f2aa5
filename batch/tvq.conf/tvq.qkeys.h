/* The keywords of a Queue section and the steps that turn their values into
 * the queue record.
 *
 * The keyword table of a section holds the load-index names first (their
 * values are the queue's load thresholds), then the keywords below in this
 * order, so a keyword's row is numIndx + its index.
 *
 * A step handles one keyword, or a few that must be read together, and
 * carries a rank: the steps of every step table run in rank order, which is
 * the order the keywords are handled in (a later keyword may test what an
 * earlier one set).  A group of keywords lives in a file of its own with its
 * own table (a struct queueKeySteps) listed once in the reader's list of
 * tables; it picks ranks inside the band of the handling order it belongs
 * to, so it needs no edit of the other groups' rows:
 *
 *   100-199    NQS_QUEUES
 *   200-299    the job-slot limits and the priority and nice values
 *   300-399    run-time tolerances and time windows
 *   400-499    the CPU and run limits with their host specification
 *   500-599    the warning action and its time
 *   600-699    the resource limits and the task limits
 *   700-999    member lists, job switches and the switches after them
 *   1000-1099  POLICIES and the fair-share keywords read with it
 *   1100-1199  the remote queue keywords
 *   1200-1299  description, migration and administrators
 *   1300-1399  the commands around a job and the requeue exit values
 *   1400-1479  requirement, reservation, condition and job control keywords
 *   1480-1489  PREEMPTION
 *   1490-1499  the load thresholds
 *   1500-1509  the chunk job keywords
 *   1510-1549  the external scheduler strings, THREADLIMIT, QG_RES_REQ
 *   1550-1599  absolute priority scheduling, queue groups, fair-share queues
 *   1600-1609  SJOB_LIMIT
 *   1610-1619  CPU_REQ
 *   1620-1799  service partition and the dispatch and slot-pool keywords
 *   1800-1899  preemption limits, the retry limits and RESRSV_LIMIT
 *   1900-2299  the fair-share factors and the later scheduling keywords
 *   2300-2399  SUCCESS_EXIT_VALUES and the keywords read after it
 *   2400-8999  the newer keywords
 *   9000-      NOQ_FORWARD_DELAY, the last keyword of a section */
#ifndef TVQ_QKEYS_H
#define TVQ_QKEYS_H

struct queueInfoEnt;
struct keymap;
struct tqInfo;

enum queueKeyword {
    QK_QUEUE_NAME = 0,
    QK_PRIORITY,
    QK_NICE,
    QK_UJOB_LIMIT,
    QK_PJOB_LIMIT,
    QK_RUN_WINDOW,
    QK_CPULIMIT,
    QK_FILELIMIT,
    QK_DATALIMIT,
    QK_STACKLIMIT,
    QK_CORELIMIT,
    QK_MEMLIMIT,
    QK_RUNLIMIT,
    QK_USERS,
    QK_HOSTS,
    QK_EXCLUSIVE,
    QK_DESCRIPTION,
    QK_MIG,
    QK_QJOB_LIMIT,
    QK_POLICIES,
    QK_NQS_QUEUES,
    QK_DISPATCH_WINDOW,
    QK_USER_SHARES,
    QK_DEFAULT_HOST_SPEC,
    QK_SNDJOBS_TO,
    QK_RCVJOBS_FROM,
    QK_PROCLIMIT,
    QK_ADMINISTRATORS,
    QK_PRE_EXEC,
    QK_POST_EXEC,
    QK_REQUEUE_EXIT_VALUES,
    QK_HJOB_LIMIT,
    QK_RES_REQ,
    QK_SLOT_RESERVE,
    QK_RESUME_COND,
    QK_STOP_COND,
    QK_JOB_STARTER,
    QK_SWAPLIMIT,
    QK_PROCESSLIMIT,
    QK_JOB_CONTROLS,
    QK_TERMINATE_WHEN,
    QK_PREEMPTION,
    QK_NEW_JOB_SCHED_DELAY,
    QK_MAX_RSCHED_TIME,
    QK_INTERACTIVE,
    QK_JOB_ACCEPT_INTERVAL,
    QK_BACKFILL,
    QK_IGNORE_DEADLINE,
    QK_CHKPNT,
    QK_RERUNNABLE,
    QK_EXCL_RMTJOB,
    QK_ENQUE_INTERACTIVE_AHEAD,
    QK_NOQ_FAST_SCHEDULE,
    QK_IMPT_JOBBKLG,
    QK_CHUNK_JOB_SIZE,
    QK_RESOURCE_RESERVE,
    QK_DEFAULT_EXTSCHED,
    QK_MANDATORY_EXTSCHED,
    QK_THREADLIMIT,
    QK_QG_RES_REQ,
    QK_JOB_WARNING_ACTION,
    QK_JOB_ACTION_WARNING_TIME,
    QK_FAIRSHARE_QUEUES,
    QK_DISPATCH_ORDER,
    QK_SLOT_SHARE,
    QK_SLOT_POOL,
    QK_JOB_OVERRUN,
    QK_JOB_UNDERRUN,
    QK_JOB_IDLE,
    QK_FAIRSHARE,
    QK_CPU_REQ,
    QK_LEND_HOSTS,
    QK_BORROW_HOSTS,
    QK_MAX_CPU_LEND,
    QK_HOST_REALLOCATION_WAIT_TIME,
    QK_JOB_SCHEDULING_INTERVAL,
    QK_HRM_TASK_STOP_GRACE_PERIOD,
    QK_MIN_TROV,
    QK_MAX_TROV,
    QK_SJOB_LIMIT,
    QK_PARTITION_TYPE,
    QK_INTERRUPTIBLE_BACKFILL,
    QK_SERVICE_INSTANCE_PREEMPTION,
    QK_APS_PRIORITY,
    QK_QUEUE_GROUP,
    QK_MAX_JOB_PREEMPT,
    QK_MAX_PREEXEC_RETRY,
    QK_MAX_JOB_REQUEUE,
    QK_SLOT_RESERVE_JLU_QLIMIT,
    QK_THRESHOLD_JOBS_DISPATCHED_PER_SESSION,
    QK_USE_PAM_CREDS,
    QK_REMOTE_MAX_PREEXEC_RETRY,
    QK_LOCAL_MAX_PREEXEC_RETRY,
    QK_RESRSV_LIMIT,
    QK_RUN_TIME_FACTOR,
    QK_CPU_TIME_FACTOR,
    QK_RUN_JOB_FACTOR,
    QK_COMMITTED_RUN_TIME_FACTOR,
    QK_FAIRSHARE_ADJUSTMENT_FACTOR,
    QK_HIST_HOURS,
    QK_ENABLE_HIST_RUN_TIME,
    QK_RUN_TIME_DECAY,
    QK_MAX_SLOTS_IN_POOL,
    QK_USE_PRIORITY_IN_POOL,
    QK_NO_PREEMPT_INTERVAL,
    QK_MAX_TOTAL_TIME_PREEMPT,
    QK_SLA_GUARANTEES_IGNORE,
    QK_MOCK_PARAM_A,
    QK_MOCK_PARAM_B,
    QK_MOCK_PARAM_C,
    QK_PREEMPT_DELAY,
    QK_DISPATCH_BY_QUEUE,
    QK_ABS_CLUSTER_PREFERENCE,
    QK_FWD_PEND_JOB_FACTOR,
    QK_IMPT_TASKBKLG,
    QK_JOB_ORDER_BY_MEM,
    QK_ZQ_IGNORE_MACHINE_TTL,
    QK_SUCCESS_EXIT_VALUES,
    QK_MAX_PROTOCOL_INSTANCES,
    QK_NETWORK_REQ,
    QK_CPU_FREQUENCY,
    QK_HOSTLIMIT_PER_JOB,
    QK_JOB_SIZE_LIST,
    QK_HOST_PRE_EXEC,
    QK_HOST_POST_EXEC,
    QK_IMPT_SLOTBKLG,
    QK_TASKLIMIT,
    QK_LOCAL_MAX_PREEXEC_RETRY_ACTION,
    QK_ZQ_HOST_DEFRAG_TIMEOUT,
    QK_ZQ_HOST_DEFRAG_MIN_MEMSIZE,
    QK_ZQ_HOST_DEFRAG_MIN_PENDING_TIME,
    QK_ZQ_HOST_DEFRAG_ORDER_BY,
    QK_DATA_TRANSFER,
    QK_CHUNK_MAX_WAIT_TIME,
    QK_RELAX_JOB_DISPATCH_ORDER,
    QK_PEND_TIME_LIMIT,
    QK_ELIGIBLE_PEND_TIME_LIMIT,
    QK_RC_HOSTS,
    QK_RC_ACCOUNT,
    QK_RC_DEMAND_POLICY,
    QK_GPU_REQ,
    QK_FWD_JOB_FACTOR,
    QK_VAK_REQ,
    QK_EXTENDABLE_RUNLIMIT,
    QK_FWD_USERS,
    QK_PLAN,
    QK_ESTIMATED_RUNTIME,
    QK_GPU_RUN_TIME_FACTOR,
    QK_ENABLE_GPU_HIST_RUN_TIME,
    QK_CONTAINER,
    QK_EXEC_DRIVER,
    QK_DOCKER_IMAGE_AFFINITY,
    QK_NOQ_FORWARD_DELAY,
    QK_COUNT
};

/* The keyword names by index. */
extern const char *const queueKeywordNames[QK_COUNT];

/* qAttrib bits the queue steps read or set. */
#define QUEUE_ATTR_EXCLUSIVE 0x1
#define QUEUE_ATTR_FAIRSHARE 0x4
#define QUEUE_ATTR_NQS 0x10
#define QUEUE_ATTR_NO_INTERACTIVE 0x800
#define QUEUE_ATTR_ONLY_INTERACTIVE 0x1000
#define QUEUE_ATTR_IGNORE_DEADLINE 0x4000
#define QUEUE_ATTR_CHKPNT 0x8000
#define QUEUE_ATTR_RERUNNABLE 0x10000
#define QUEUE_ATTR_ENQUE_INTERACTIVE_AHEAD 0x80000
#define Q_ATTRIB_FS_DISPATCH_ORDER_QUEUE 0x2000000
#define QUEUE_ATTR_APS 0x20000000
/* qAttrib2: the share list gave the default share account. */
#define QUEUE_ATTR2_DEFAULT_SHARE 0x40

/* The section being read: its record, its keyword table and the reader's
 * context. */
struct queueSection {
    struct queueInfoEnt *qp;
    struct keymap *keys; /* numIndx load-index rows, then QK_COUNT keyword rows */
    int numIndx;
    struct tqInfo *info; /* the reader's copy: load indices first */
    const char *fname;
    int *lineNum;
    int options;
};

/* What a step did to the section. */
enum queueStepResult {
    QSTEP_KEEP = 0, /* the queue stays (a refused value was reported) */
    QSTEP_DROP = 1, /* the queue is dropped; tvqerrno TVQE_CONF_WARNING */
    QSTEP_FAIL = 2  /* memory ran out: the queue is dropped and the read fails */
};

typedef int (*queueStepFn)(struct queueSection *sec);

struct queueKeyStep {
    int rank;
    queueStepFn run;
};
struct queueKeySteps {
    int count;
    const struct queueKeyStep *steps;
};

/* The step tables of the keyword groups. */
extern const struct queueKeySteps queueStepsLimits;  /* slot, resource and task limits */
extern const struct queueKeySteps queueStepsRunTime; /* CPU and run limits, host specification */
extern const struct queueKeySteps queueStepsSwitch;  /* windows, member lists, switches */
extern const struct queueKeySteps queueStepsExec;    /* commands, exit values, retries */
extern const struct queueKeySteps queueStepsControl; /* job control, load, requirements, reservation */
extern const struct queueKeySteps queueStepsPeriph; /* service partition, requirement strings, VM, RC, PLAN */
extern const struct queueKeySteps queueStepsPreempt;  /* preemption text and limits */
extern const struct queueKeySteps queueStepsForward;  /* sending to and receiving from other clusters */
extern const struct queueKeySteps queueStepsDispatch; /* chunking, dispatch order, job sizes, pending time */

/* Policies, shares, queue groups and slot pools; absolute priority
 * scheduling; the fair-share weights and switches. */
extern const struct queueKeySteps queueStepsFairShare;
extern const struct queueKeySteps queueStepsAps;
extern const struct queueKeySteps queueStepsFactors;

/* The keyword's row and value (NULL when absent); qkText also NULL for an
 * empty value. */
struct keymap *qkRow(const struct queueSection *sec, int kw);
const char *qkValue(const struct queueSection *sec, int kw);
const char *qkText(const struct queueSection *sec, int kw);
/* Replaces the keyword's value with a copy of text; false when memory ran
 * out. */
bool qkSetValue(struct queueSection *sec, int kw, const char *text);
/* 1 for a queue that forwards to NQS queues. */
int qkIsNqs(const struct queueSection *sec);
/* 1, after the warning "<keyword> cannot be specified for an NQS queue;
 * ignored", when the queue forwards to NQS queues; else 0. */
int qkNqsRefuses(const struct queueSection *sec, int kw);
/* Logs "do_Queues: File <file> in section Queue ending at line <n>: "
 * followed by the formatted text at error level and sets tvqerrno
 * TVQE_CONF_WARNING. */
void qkWarn(const struct queueSection *sec, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The same prefix and text at the given level; tvqerrno is left alone. */
void qkLog(const struct queueSection *sec, int level, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
/* The same prefix without "ending". */
void qkWarnAt(const struct queueSection *sec, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* A copy of text into *field (the old text freed); false, with the failure
 * logged and tvqerrno TVQE_NO_MEM, when memory ran out. */
bool qkCopy(const struct queueSection *sec, char **field, const char *text);
/* Appends copies of key and value to the record's key/value list; false
 * when memory ran out (the list unchanged). */
bool qkAddPair(struct queueSection *sec, const char *key, const char *value);

/* The largest CPU factor of the working hosts and its host, found once per
 * read (reset when a read starts). */
extern float maxFactor;
extern char *maxHName;

#endif
