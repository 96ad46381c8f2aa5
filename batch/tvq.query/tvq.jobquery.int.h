/* State the classic job query shares between its open and its reads. */
#ifndef TVQ_JOBQUERY_INT_H
#define TVQ_JOBQUERY_INT_H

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
/* Builds the condensing table from the host groups of a head. */
void initHMemberTab_(struct groupInfoReply *groups);

#endif
