/* State the classic job query shares between its open and its reads. */
#ifndef TVQ_JOBQUERY_INT_H
#define TVQ_JOBQUERY_INT_H

#include <functional>

#include "batch/tvq.proto/tvq.conn.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "kernel/modules/util/lib.table.h"

/* The flag word of the last header the query read: the number of records
 * still to come. */
extern int jobQueryLastFlag_;
/* Host condensing of the query that is open. */
extern hTab condHMemberTab_;
extern int isCondHost_;
/* The reason cache and the resource requirement tables of the open query. */
extern hTab pendReasonRferTab_;
extern hTab pendReasonInfoRferTab_;
extern hTab appTab_;
extern hTab queueTab_;

/* Replaces the names of a host list in place by their group names, from
 * the host groups of he (nothing when it carries none). */
void condenseHostList_(struct jobInfoHeadExt *he, char **hosts, int numHosts);
/* The user a query asks for when it names none: the Kerberos ticket's
 * user when TVQ_KRB_IMPERSONATE is "y" (without one the process prints the
 * error and ends with status -1, as no other user may stand in), else the
 * caller's cluster user name.  0, or -1 with tvqerrno set. */
int queryDefaultUser_(char *user, int size);
/* Closes the kept connection (when there is one) and marks it gone. */
void closeJobQueryChan_(void);
/* Releases what the reads keep for the record (on the next open). */
void resetJobReadState_(void);

/* Drops the reason record cache, the string tables and the custom reason
 * tables of the previous query. */
void resetReasonTables_(void);
/* Sizes the reason record cache by the head's jobs and builds the string
 * and reason message tables from the head; 0, or -1 with tvqerrno set. */
int buildHeadTables_(struct jobInfoHead *h);
/* The first master version whose column-query head can carry host groups. */
#define JOBHEAD_GROUPS_VERSION 24
/* Whether the head of an answer is the one with host groups: the query
 * asked for them (JOBSEL_HOST_GROUPS in its options) and, for the column
 * query, the master speaks JOBHEAD_GROUPS_VERSION or later; the classic
 * query has no version gate. */
int headWithHostGroups_(int options, const TAVHeader *peer, int columnQuery);
/* Holds callServerKeepBody_ set while a query's head is asked for, so
 * that a head of any size is decoded as it arrives rather than from a
 * copy of the whole of it. */
struct QueryHeadCall {
    QueryHeadCall() { callServerKeepBody_ = 1; }
    ~QueryHeadCall() { callServerKeepBody_ = 0; }
    QueryHeadCall(const QueryHeadCall &) = delete;
    QueryHeadCall &operator=(const QueryHeadCall &) = delete;
};
/* Runs decode over the body of a query's head: the one in hand (body not
 * null, or len 0), else the one left in jobQueryChan_, whose rest is then
 * read and dropped so that the records can follow.  1 decoded, 0 the
 * decode failed, -1 the body did not arrive whole (tvqerrno TVQE_TQ_CALL,
 * tqerrno 12 or 2, as when a whole body is read). */
int decodeQueryHead_(char *body, int len, const std::function<bool(XDR *)> &decode);
/* Takes a decoded head into use: the condensing table from its host groups
 * (withGroups), the reason and string tables, and the number of records to
 * come.  0, or -1 with tvqerrno set. */
int useQueryHead_(struct jobInfoHeadExt *he, int withGroups);

#endif
