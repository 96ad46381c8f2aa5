/* Client calls that create, change, remove and list advance reservations
 * and read the reservation policies of the master batch daemon.  Each
 * checks its arguments (sending nothing when it refuses), authenticates,
 * makes one exchange with the master and leaves the master's answer code
 * in tvqerrno.  Failure: -1 or NULL with tvqerrno set. */
#ifndef TVQ_RSVREQ_H
#define TVQ_RSVREQ_H

#include "batch/tvq.objects/tvq.xdrresv.h"
#include "batch/tvq.proto/tvq.jobconf.h"

#define TVQ_OP_ADDRSV 45
#define TVQ_OP_RMRSV 46
#define TVQ_OP_RSVINFO 47
#define TVQ_OP_RSVPOLICY 48
#define TVQ_OP_MODRSV 125

/* Options of an addRsvRequest besides those of tvq.rsvent.h. */
#define RSV_OPT_USER 0x1
#define RSV_OPT_GROUP 0x2
#define RSV_OPT_NAMED 0x80000    /* the request names the reservation */
#define RSV_OPT_NOHOSTS 0x800000 /* a reservation without hosts yet */

/* The longest reservation ID the master hands out ("prefix#number"); the
 * buffer given to tvq_addreservation must hold this many bytes plus 1. */
#define TVQ_RSVID_MAXLEN 521
/* Longest policy name a policy query may ask for. */
#define TVQ_RSVPOLICY_NAMELEN 59
/* Longest description sent: a longer one is cut in place. */
#define TVQ_RSVDESC_MAXLEN 512

/* Creates a reservation; the new ID goes to rsvId (TVQ_RSVID_MAXLEN + 1
 * bytes).  The call takes over req->description: it is freed and the field
 * set to NULL on every return.  The maximum of the processor range is set
 * to the minimum.  0 or -1. */
int tvq_addreservation(struct addRsvRequest *req, char *rsvId);
/* 0 or -1.  tvq_removereservation has no request and always fails
 * (TVQE_BAD_ARG). */
int tvq_removereservation2(struct rmRsvRequest *req);
int tvq_removereservation(void);
/* The reservations the master holds, or only the one of rsvId: a new array of
 * *count entries that the caller frees with tvq_freeRsvInfoEnts.  NULL with
 * *count 0 and tvqerrno 0 when there are none; NULL with tvqerrno
 * TVQE_BAD_RSVID when rsvId is not among them. */
struct rsvInfoEnt *tvq_reservationinfo(const char *rsvId, int *count);
void tvq_freeRsvInfoEnts(struct rsvInfoEnt *ents, int count);
/* The policies of the names (all of them with option bit 0x1): the library's
 * entries, valid until the next call, and their number in *numEnts.  On
 * TVQE_RSV_NO_POLICY (an unknown or malformed name) NULL, and *numNames is
 * set to the index of that name. */
struct rsvPolicyInfoEnt *tvq_reservationPolicy(int *numNames, char **names, int *numEnts, int options);
/* Changes a reservation.  Absent texts of the request are replaced by
 * empty ones that stay in it.  0 or -1. */
int tvq_modreservation(struct modRsvRequest *req);

/* The printable first and last days of a disable text (day, month:day or
 * year:month:day, optionally '-' and a second date of the same form) and the text
 * "y:m:d-y:m:d" (new strings, freed by the caller): 2 for two different
 * days, 1 for one, -1 with tvqerrno set (outputs then NULL). */
int tvq_getdisableddates(const char *text, char **first, char **last, char **numeric);

/* A resource reservation policy: a leading text, a list of texts and four
 * lists of entries, each led by a text. */
struct rsrcRsvPolicyItem {
    char *name;
    int value;
};
struct rsrcRsvPolicyList {
    int count;
    struct rsrcRsvPolicyItem *items;
};
struct rsrcRsvPolicy {
    char *name;
    int numTexts;
    char **texts;
    struct rsrcRsvPolicyList lists[4];
};
/* Frees what the record holds and sets every pointer to NULL; NULL is
 * accepted. */
void rsvPolicy_clearRsrcRsvPolicy(struct rsrcRsvPolicy *policy);

#endif
