/* Weekly slot planners and the reservation time table.
 *
 * Every host keeps a list of weekly planners: one cell per 10 minutes of a
 * week counting the slots reserved there.  The recurring planner (an
 * all-zero week) holds the recurring reservations of any week; dated
 * planners hold one calendar week, its one-time reservations and the
 * recurring ones.  Reserving and releasing, and every question asked of
 * the cells, is a cell function run over the cells a window covers.
 *
 * The time table files reservations by ID and planner lists by host, and
 * writes the status file (one line per reservation) and the ids file (the
 * last number handed out per ID prefix) after every change. */
#ifndef TVQ_RSVPLAN_H
#define TVQ_RSVPLAN_H

#include "base/lib/list.h"
#include "batch/tvq.resv/tvq.rsvent.h"

#define RSV_CELLS_PER_DAY 144
#define RSV_OPT_NAMED 0x80000     /* the request names the reservation */
#define RSV_OPT_NO_HOSTS 0x800000 /* a reservation without hosts yet */
#define RSV_UNLIMITED 2147483647

typedef struct ResPlannerEnt {
    int numReserved;
    int numOther; /* never changed here; a cell where it is set is not free */
    int exclusive;
} ResPlannerEnt;

typedef struct ResPlanner {
    struct ResPlanner *forw;
    struct ResPlanner *back;
    char *name;
    struct rsvWeek week; /* all zero for the recurring planner */
    ResPlannerEnt cells[7][RSV_CELLS_PER_DAY];
} ResPlanner;

/* A host's planners: the recurring one first, dated ones in making order. */
typedef LIST_T ResPlannerList;

typedef void (*ResCellFunc)(ResPlannerEnt *cell, void *arg);

/* Cell functions; the argument of the counting ones points at an int. */
void ResPlannerEnt_incr(ResPlannerEnt *cell, void *count);
void ResPlannerEnt_decr(ResPlannerEnt *cell, void *count);
void ResPlannerEnt_getMaxRsv(ResPlannerEnt *cell, void *max);
void ResPlannerEnt_allocExcl(ResPlannerEnt *cell, void *count);
void ResPlannerEnt_deallocExcl(ResPlannerEnt *cell, void *unused);
/* arg points at int[3]: free, shared, exclusive. */
void ResPlannerEnt_getStatus(ResPlannerEnt *cell, void *counts);

/* The host's list, made with its recurring planner on first use; NULL
 * (tvqerrno TVQE_NO_MEM) when it cannot be made. */
ResPlannerList *RsvTimeTbl_getPlannerList(RsvTimeTbl *table, const char *host);
/* Applies f over the cells window covers in the planner's week. */
void ResPlanner_map(ResPlanner *planner, const char *window, ResCellFunc f, void *arg, const RsvEnt *rsv);
/* Applies f over every week window concerns; window is a clock-time
 * window when recurring is set, else "begin-end" in epoch seconds.  0, or
 * -1 with tvqerrno TVQE_NO_MEM. */
int ResPlannerList_map(ResPlannerList *list, RsvTimeTbl *table, const char *host, const char *window,
                       int recurring, ResCellFunc f, void *arg, int create, const RsvEnt *rsv);
void ResPlannerList_trimOutdatedPlanners(ResPlannerList *list);
int ResPlanner_isOutdated(const ResPlanner *planner, const struct rsvWeek *now);
int ResPlanner_equal(const ResPlanner *planner, const struct rsvWeek *week);
void freePlanner_t(ResPlanner *planner);
void freePlanner(ResPlannerList *list);

/* The total reservable (hosts for a host-unit request, else slots) and the
 * per-host allocation in *alloc (*numHosts entries); -1 with tvqerrno. */
int RsvTimeTbl_getReservableAlloc(RsvTimeTbl *table, const struct addRsvRequest *req, int *numHosts,
                                  struct ResAlloc **alloc, const RsvEnt *rsv);
int Rsv_getMaxAvailonHost(RsvTimeTbl *table, const char *host, const char *window, int recurring,
                          const RsvEnt *rsv);
void Rsv_getPlannerSummary(RsvTimeTbl *table, const char *host, const char *window, int recurring,
                           const RsvEnt *rsv, int *numFree, int *numShared, int *numExcl);
void Rsv_updateAlloc4HostAR(RsvTimeTbl *table, const RsvEnt *rsv, struct ResAlloc *alloc, int amount);
/* Applies f with count over the reservation's window on one host.  With
 * create clear a host without planners is left alone and no dated planner
 * is kept.  0, or -1 with tvqerrno TVQE_NO_MEM. */
int Rsv_mapOnHost(RsvTimeTbl *table, const RsvEnt *rsv, const char *host, ResCellFunc f, int count,
                  int create);
/* 1 when whole hosts are reserved: not a system reservation, unit "host". */
int Rsv_isHostUnit(int options, const char *unit);
/* The host's slot count: maxJobs, or the second count when unlimited. */
int Rsv_hostSlots(const struct rsvHostView *host);

/* ---- The time table ---- */

RsvTimeTbl *RsvTimeTbl_new(const char *statusFile);
/* Frees the table, its reservations and planners. */
void RsvTimeTbl_free(RsvTimeTbl *table);
RsvEnt *RsvTimeTbl_getEntry(RsvTimeTbl *table, const char *rsvId);
RsvEnt *RsvTimeTbl_addEntry(RsvTimeTbl *table, const struct addRsvRequest *req, const char *creator, int uid);
int RsvTimeTbl_removeEntry(RsvTimeTbl *table, const char *rsvId);
/* Reserves the cells of a reservation read back and files it; one the table
 * cannot take holds no cells and stays the caller's, tvqerrno
 * TVQE_NO_MEM. */
void RsvTimeTbl_restoreEntry(RsvTimeTbl *table, RsvEnt *rsv);
int RsvTimeTbl_replaceEntry(RsvTimeTbl *table, const char *rsvId, RsvEnt *rsv);
void RsvTimeTbl_addNameEntry(hTab *names, const char *rsvId);
int RsvTimeTbl_removeNameEntry(hTab *names, const char *rsvId);
void RsvTimeTbl_logStat(RsvTimeTbl *table);
void initRsvIdTbl(const char *idsFile);
/* The last number used with prefix, or -1 when none; for checks. */
long long Rsv_idCounter(const char *prefix);
/* Drops every counter (a fresh start). */
void Rsv_clearIdTbl(void);
void setRsvActive(RsvTimeTbl *table, RsvEnt *rsv);
void setRsvInactive(RsvTimeTbl *table, RsvEnt *rsv);
void RsvTimeTbl_checkEntries(RsvTimeTbl *table);
/* Sets RSV_JOB_INACTIVE_0 (which 0) or RSV_JOB_INACTIVE_1 in the job's
 * record and returns the record; NULL for an unknown job. */
struct rsvJobView *setJobRsvInActive(int64_t jobId, int which);
/* Files a flat copy of the reservation (its strings and lists stay the
 * reservation's) and a full copy of each of its hosts' planner lists in the
 * temporary table tmp (one made by RsvTimeTbl_new), so that a change can be
 * tried there first.  0, or -1 when an argument is missing, the reservation
 * or one of its hosts is already in tmp, or memory runs out. */
int Rsv_dupTimeTbl4CurrRsv(RsvTimeTbl *table, const RsvEnt *rsv, RsvTimeTbl *tmp);
/* Frees a temporary table: its planner lists, its reservation copies (the
 * records only), its paths and itself. */
void RsvTimeTbl_freeTmpTable(RsvTimeTbl *tmp);
void RsvTimeTbl_checkHost(RsvTimeTbl *table, const char *host);

/* ---- Modification ---- */

void RsvEnt_cleanModOptFlag(RsvEnt *rsv);
/* Releases the reservation's cells and checks the new window on each of its
 * hosts; with apply set reserves them over the new window (the record's own
 * window is the caller's to change).  On a failure the released cells are not
 * given back: the caller reserves again or applies the change.  0, or -1 with
 * tvqerrno TVQE_BAD_HOST, TVQE_INTERNAL, TVQE_NO_MEM,
 * TVQE_RSV_NOT_ENOUGH_SLOTS or TVQE_RSV_HOST_NOT_RESERVABLE. */
int Rsv_chkupdRsv4NewTimeWindow(RsvTimeTbl *table, RsvEnt *rsv, const char *window, int apply);

/* Modification request options (req.options) and what they change. */
#define RSV_MOD_ACCESS 0x40000     /* take the request's 0x1 and 0x2 */
#define RSV_MOD_WINDOW 0x10000     /* a new time window */
#define RSV_MOD_OPEN 0x20000       /* take 0x100, else 0x40 */
#define RSV_MOD_DESCRIPTION 0x8000 /* a new description */
#define RSV_MOD_PARAM_QUEUES 0x4000000
#define RSV_MOD_PARAM_PRE 0x8000000
#define RSV_MOD_PARAM_PRETIME 0x10000000
#define RSV_MOD_PARAM_POST 0x20000000
#define RSV_MOD_PARAM_POSTTIME 0x40000000

/* Which-bits of a host or slot removal. */
#define RSV_RM_NAMED 0x1     /* hosts were named */
#define RSV_RM_NUMBER 0x2    /* a number was given: the request's minimum */
#define RSV_RM_ALL 0x4       /* "all" hosts of the cluster were named */
#define RSV_RM_ALLREMOTE 0x8 /* "allremote" hosts were named */

/* Takes the settings the request's options select into the reservation
 * (the request's s1 is the reservation ID; its req the settings) and
 * returns the reservation's new options word.  The parameters "queues",
 * "pre", "pretime", "post" and "posttime" whose bits the request carries
 * come from the request's list; the reservation keeps its others of the
 * five, and a parameter the request names a bit for but leaves out of its
 * list is dropped with its bit. */
int RsvEnt_updateWithMod(RsvEnt *rsv, const struct modRsvRequest *req);
/* Reserves the hosts or slots the request adds to its reservation.  0, or
 * -1 with tvqerrno TVQE_INTERNAL, TVQE_NO_MEM, TVQE_RSV_NOT_ENOUGH_SLOTS,
 * TVQE_RSV_BAD_ID or TVQE_RSV_NOT_ENOUGH_HOSTS (and what the reservable
 * allocation gives); the allocations stay as they were on an error. */
int RsvTimeTbl_modEntrywithAddHosts(RsvTimeTbl *table, const struct modRsvRequest *req);
/* Removes hosts (whole-host reservations) or slots from the request's
 * reservation: asked holds the named hosts (see RsvMod_aHostInTab), which the
 * RSV_RM_* bits.  The number of hosts or slots removed, or -1 with tvqerrno
 * TVQE_BAD_ARG, TVQE_NO_MEM, TVQE_RSV_NOT_ENOUGH_SLOTS, TVQE_RSV_BAD_ID,
 * TVQE_RSV_NO_SLOT_LEFT, TVQE_RSV_NONE_OF_HOSTS, TVQE_RSV_SLOTS_OCCUPIED,
 * TVQE_RSV_NOT_ENOUGH_HOSTS or TVQE_RSV_NO_HOST_LEFT; the allocations stay as
 * they were on an error. */
int RsvTimeTbl_modEntryWithRmHosts(RsvTimeTbl *table, const struct modRsvRequest *req, hTab *asked,
                                   int which);
/* Adds the host's official name to the asked-host set *asked (made on first
 * use; its data are malloc'd marks: 1 added, 2 found in the reservation, so
 * release it with h_freeTab_(set, NULL) and free(set)).  0, or -1: without
 * set or name, TVQE_BAD_HOST for an unknown host, TVQE_NO_MEM. */
int RsvMod_aHostInTab(hTab **asked, const char *host);

#endif
