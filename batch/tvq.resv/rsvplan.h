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
#include "batch/tvq.resv/rsvent.h"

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
 * (tvqerrno 55) when it cannot be made. */
ResPlannerList *RsvTimeTbl_getPlannerList(RsvTimeTbl *table, const char *host);
/* Applies f over the cells window covers in the planner's week. */
void ResPlanner_map(ResPlanner *planner, const char *window, ResCellFunc f, void *arg, const RsvEnt *rsv);
/* Applies f over every week window concerns; window is a clock-time
 * window when recurring is set, else "begin-end" in epoch seconds.  0, or
 * -1 with tvqerrno 55. */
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
 * is kept.  0, or -1 with tvqerrno 55. */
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
void RsvTimeTbl_checkHost(RsvTimeTbl *table, const char *host);

/* ---- Modification ---- */

void RsvEnt_cleanModOptFlag(RsvEnt *rsv);
/* Releases the reservation's cells and checks the new window on each of
 * its hosts; with apply set reserves them over the new window (the record's
 * own window is the caller's to change).  On a failure the released cells
 * are not given back: the caller reserves again or applies the change.
 * 0, or -1 with tvqerrno 23, 52, 55, 190 or 661. */
int Rsv_chkupdRsv4NewTimeWindow(RsvTimeTbl *table, RsvEnt *rsv, const char *window, int apply);

#endif
