/* Advance reservations as the reservation engine keeps them: the exec
 * command option, the RsvEnt record and its one-line status-file form, the
 * helper table through which the engine reaches its owner's jobs, hosts and
 * queues, the reports built for the owner, and the time-window arithmetic.
 *
 * Every allocation and string copy of the engine goes through the helper
 * table, so RsvMod_init must have installed it before anything else here
 * is called.  Failures set tvqerrno unless a function says it returns the
 * batch error number instead.  Times are local; every clock reading goes
 * through the program clock. */
#ifndef TVQ_RSVENT_H
#define TVQ_RSVENT_H

#include <stdint.h>
#include <time.h>

#include "base/lib/lib.confparams.h"
#include "base/lib/list.h"
#include "batch/tvq.objects/tvq.xdrresv.h"
#include "batch/tvq.proto/tvq.jobconf.h" /* struct tmDay */
#include "kernel/modules/util/lib.table.h"

#define RSV_VERSION "10.108"

#define RSV_OPT_SYSTEM 0x4    /* system reservation */
#define RSV_OPT_RECURRING 0x8 /* window of clock times, repeated */

#define RSV_STATE_NEW 0
#define RSV_STATE_INACTIVE 1
#define RSV_STATE_ACTIVE 4

#define RSV_MOD_REALLOC 0x2 /* modFlags: hosts re-reserved for a new window */

#define RSV_CREATOR_LEN 40

/* ---- Exec option ---- */

/* Event types of an exec command entry (rsvAction.type). */
#define RSV_EXEC_PRE 1
#define RSV_EXEC_POST 2

/* 'pre[shift=N],post=/path args' into a new record in *out.  Returns the
 * batch error number (tvqerrno untouched): 0 (also for a NULL text, *out
 * untouched), TVQE_TQ_CALL when out is NULL or *out already holds a record,
 * TVQE_NO_MEM, or TVQE_RSV_EXEC_SYNTAX for a syntax error.  On failure *out
 * is unchanged. */
int tvq_parseRsvExecOption(const char *text, struct rsvExecCmd **out);
/* Deep copy; NULL for NULL, NULL with tvqerrno TVQE_NO_MEM or
 * TVQE_RSV_EVENT_TYPE (an entry with a shift whose event is neither pre nor
 * post). */
struct rsvExecCmd *tvq_dupRsvExecCmd(const struct rsvExecCmd *cmd);

/* ---- The record ---- */

/* One disabled period, both days inclusive; entries of disabledDurations. */
struct rsvDisabledDuration {
    struct rsvDisabledDuration *forw;
    struct rsvDisabledDuration *back;
    struct tmDay first;
    struct tmDay last;
};

/* One job attached to a reservation; entries of jobList. */
struct rsvJobEnt {
    struct rsvJobEnt *forw;
    struct rsvJobEnt *back;
    int64_t jobId;
};

typedef struct RsvEnt {
    time_t rsvReqTime;
    time_t activeTime; /* 0 while inactive */
    char *version;
    int options;
    int uid;
    char *rsvId;
    char *userName; /* first of the sorted users */
    int numAlloc;
    struct ResAlloc *alloc;
    char *timeWindow; /* "begin-end" */
    time_t duration;
    char creator[RSV_CREATOR_LEN];
    int numJobs;
    LIST_T *jobList; /* of rsvJobEnt */
    int state;
    int64_t reserved1;
    int64_t reserved2;
    struct rsvExecCmd *execCmd;
    char *description;
    char *nextInstance;
    LIST_T *disabledDurations; /* of rsvDisabledDuration, in date order */
    char *rsvUnit;
    int numUsers;
    char **users;
    int modFlags;
    params_key_value_pair params;
} RsvEnt;

/* The reservation time table; the engine reaches reservations through
 * its ID table (rsvId to RsvEnt). */
typedef struct RsvTimeTbl {
    hTab idTab;
    hTab hostTab;
    char *statusFile;
    char *idsFile;
} RsvTimeTbl;

/* A new record made now (tvqerrno TVQE_NO_MEM and NULL when memory runs
 * out). */
RsvEnt *RsvEnt_new(int options, const char *userName, const char *timeWindow);
/* Frees what the record owns, not the record; NULL ignored. */
void RsvEnt_destroy(RsvEnt *rsv);
void RsvEnt_freeAllocVector(struct ResAlloc **alloc, int count);
struct ResAlloc *RsvEnt_DupAllocVector(const RsvEnt *rsv);
time_t RsvEnt_getDuration(const RsvEnt *rsv);
/* Adds and removes blank-separated names; 0 or TVQE_BAD_ARG,
 * TVQE_NO_MEM, TVQE_RSVID_LIMIT, TVQE_RSV_NO_USER or TVQE_RSV_USERS_NOT_IN.
 * table may be NULL (no per-user limit is checked then). */
int RsvEnt_setUser(RsvTimeTbl *table, const char *add, const char *remove, RsvEnt *rsv);
/* The status line (a new string), or NULL when memory runs out. */
char *RsvEnt_ToString(RsvEnt *rsv);
/* A record read from a status line, or NULL. */
RsvEnt *RsvEnt_newByString(const char *line);
/* Log text of a request, in a static buffer. */
char *RsvReq_ToString(const struct addRsvRequest *req);
/* qsort comparison of two string references. */
int cmpString(const void *a, const void *b);
/* Encode-buffer estimates of a record and of a counted vector of them. */
int xdrsize_RsvEnt(const RsvEnt *rsv);
int xdrsize_RsvEnt_Vector(RsvEnt *const *vec, int count);
/* Duration of a window "begin-end"; 0 without '-'. */
time_t RsvTimeWindow_duration(const char *window);

/* ---- Helper table ---- */

struct jData;
struct hData;

/* The parts of the owner's job and host records the engine reads. */
struct rsvJobView {
    int status;
    int numExecHosts;
    char **execHosts;
    int rsvFlags; /* RSV_JOB_INACTIVE_*: the job's reservation went inactive */
};
#define RSV_JOB_INACTIVE_0 0x1
#define RSV_JOB_INACTIVE_1 0x2
struct rsvHostView {
    int maxJobs;
    int numSlots2; /* the second slot count */
    int clusterIdx;
    int flags; /* RSV_HOST_REMOTE: a host of another cluster */
    int available;
};
#define RSV_HOST_REMOTE 0x20 /* the bit the owner sets for a host of another cluster */

typedef struct RsvMiscFuncs {
    void (*unused0)(void);
    void *(*calloc)(size_t count, size_t size, const char *caller);
    void (*unused2)(void);
    char *(*strdup)(const char *s);
    struct rsvJobView *(*getJob)(int64_t jobId);
    struct rsvHostView *(*getHost)(const char *host);
    char *(*officialName)(const char *host);
    hTab *(*idNames)(void);
    int (*userLimit)(void);
    void *(*getQueue)(const char *queue);
} RsvMiscFuncs;

void RsvMod_init(const RsvMiscFuncs *funcs);
RsvMiscFuncs *Rsv_getHelperFuncs(void);

/* The reservation-finished member of an event record. */
struct rsvFinishAlloc {
    char *resName;
    int count;
};
struct rsvFinishLog {
    time_t rsvReqTime;
    int options;
    int uid;
    char *rsvId;
    char *name;
    int numReses;
    struct rsvFinishAlloc *alloc;
    char *timeWindow;
    time_t duration;
    char *creator;
    char *rsvUnit;
    char *users;
};

/* One entry per reservation of the ID table; 0 or TVQE_NO_MEM. */
int RsvTimeTbl_ToRsvInfoReply(hTab *idTab, struct rsvInfoReply *reply);
void RsvInfoEnt_destroy(struct rsvInfoEnt *ent);
void RsvInfoReply_destroy(struct rsvInfoReply *reply);
/* 0, or -1 for a missing argument, an unknown ID or no memory. */
int fillRsvFinishLog(struct rsvFinishLog *log, RsvTimeTbl *table, const char *rsvId);
void freeRsvFinishLog(struct rsvFinishLog *log);
int jobListRsvId_equal(void *entry, void *jobId, int hint);

/* ---- Time windows and instances ---- */

/* The week from its Sunday to its Saturday. */
struct rsvWeek {
    struct tmDay first;
    struct tmDay last;
};

/* Modes of the occurrence of a time side: 0 the parsed day; 1 the next
 * occurrence, now included; 2 strictly later than today; 3 today. */
time_t Rsv_timeToOccurFromGivenTime(const char *text, time_t ref, int mode);
time_t Rsv_time2occur(const char *text, int mode);
void RsvTime_toWeek(time_t t, struct rsvWeek *week);
struct rsvWeek *Rsv_thisWeek(void);
void RsvTimeWindow_toTimeRange(const char *window, char *begin, char *end);
char *RsvTime_toTavTimexpr(time_t t);
int tmDay_getDayFromTime(time_t t, struct tmDay *day);
int tmDay_earlierThan(const struct tmDay *a, const struct tmDay *b, int inclusive);
int isValidTimeWindow(const char *window, int recurring);
int isValidModTimeWindow(const char *window, const RsvEnt *rsv, int recurring);
int isRsvActive(const RsvEnt *rsv);
/* The request's window (req->req.timeWindow) is "begin&end", each side
 * "null", "+minutes", "-minutes" or a time; it is replaced (through the
 * helper table) by the resolved "begin-end" once that passes the checks of
 * a one-time window.  0 or the batch error number. */
int RsvMod_updateModReqTimeWindow(struct modRsvRequest *req, const RsvEnt *rsv);
int RsvEnt_getNextInstance(const RsvEnt *rsv, int useDisabled, time_t *begin, time_t *end);
int RsvTimeWindow_getCurrentInstance(const char *window, LIST_T *disabled, time_t t, time_t *begin,
                                     time_t *end);
int RsvEnt_getCurrentInstanceAtTime(const RsvEnt *rsv, int useDisabled, time_t t, time_t *begin, time_t *end);
int RsvEnt_getCurrentInstance(const RsvEnt *rsv, int useDisabled, time_t *begin, time_t *end);
time_t RsvEnt_getLeftTime(const RsvEnt *rsv);
void RsvEnt_setNextInstance(RsvEnt *rsv, time_t begin, time_t end);
/* New texts in *text (the old one freed); 0, or TVQE_NO_MEM. */
int setCalendarTimeDuration(time_t begin, time_t end, char **text);
int setCalendarDayDuration(const struct tmDay *first, const struct tmDay *last, char **text);

/* ---- Disabled durations ---- */

/* A disable text is a first date, optionally '-' and a last date, both in
 * the same form: day, month:day or year:month:day (a missing year or month
 * is the current one).  With future set, a date before today is refused
 * (TVQE_RSV_DISABLE_PAST).  Malformed or impossible dates give
 * TVQE_RSV_BAD_DISABLE. */
struct rsvDisabledDuration *createRsvDisableDuration(const char *text, int future);
/* One date of colons ':' into *day; 0, or -1 with tvqerrno set. */
int fillInRsvDisableDurationDate(const char *text, struct tmDay *day, int colons, int future);
/* A period covering the next instance of a recurring reservation
 * (TVQE_INTERNAL for one that is not, or has no window). */
struct rsvDisabledDuration *createNextDisableDuration(const RsvEnt *rsv);
/* Adds the period to the reservation's list, merging it with the periods it
 * overlaps or touches, with the reservation's cells released before and
 * reserved again after.  0, or -1 with tvqerrno: TVQE_RSV_ALREADY_DISABLED
 * when the period lies inside a disabled one.  The period stays the caller's
 * only when the call refuses its arguments (TVQE_INTERNAL) or cannot release
 * the cells; otherwise the call takes it over (filed in the list, merged, or
 * freed). */
int RsvTimeTbl_addDurationToDisabledList(RsvTimeTbl *table, RsvEnt *rsv, struct rsvDisabledDuration *period);
/* Drops, in every reservation of the ID table, the periods that ended
 * before the Sunday that began last week. */
void RsvTimeTbl_cleanDisabledDurations(hTab *idTab);
/* flags[i] = 1 when the instance beginning on day first + i is disabled. */
void getDisabledDaysInWeek(const struct tmDay *first, const RsvEnt *rsv, int flags[7]);
/* tvq_getdisableddates (tvq.rsvreq.h) reads disable texts for printing. */

#endif
