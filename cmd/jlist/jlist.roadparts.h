/* Pieces of the listing command's record roads that do not depend on how
 * the records are fetched: the preparation of a custom format and of the
 * record fields it asks for, the check of an old master's field count, the
 * printing of one column-road record, and the -pei section headings.
 * The record loops that call them sit with the query roads. */
#ifndef CMD_JLIST_ROADPARTS_H
#define CMD_JLIST_ROADPARTS_H

#include "cmd/jlist/flex/jlist.flex.h"

struct jobInfoEnt;
struct json_object;

/* Field numbers the column query always asks: job ID, source job ID and
 * source cluster. */
#define JLIST_FIELD_JOBID 0
#define JLIST_FIELD_SRCJOBID 7
#define JLIST_FIELD_SRCCLUSTER 8
/* The owner's field, which the privacy filter reads. */
#define JLIST_FIELD_USER 2
#define JLIST_FIELD_PENDREASON 78
#define JLIST_COLUMN_ENERGY 96
#define JLIST_COLUMN_KIRNIO 97

/* What a parsed format asks beyond its columns. */
struct jlistFormatAsks {
    int energy;          /* the energy column is in the format */
    int kirnio;          /* the file-system I/O column is in the format */
    int pendReasonField; /* the pending-reason field is asked */
};

/* Checks TVQ_UNIT_FOR_JOBS_DISPLAY, parses the format into recs and sets
 * the request flags (FLEX_NFIELDS, cleared by the caller) of what it needs.
 * Returns the number of columns; a refused unit or format ends the process
 * with -1 after its message. */
int jlistPrepareFormat(const char *format, int noheader, struct colFmt *recs, int *fieldIndexArray,
                       struct jlistFormatAsks *asks);

/* An old master: one that serves no fields is refused; one that serves
 * fewer fields than the format asks makes the command run itself once more
 * with the older field numbering (reexecuted: that already happened, so the
 * unserved columns are named and the command ends with -1). */
void jlistCheckOldMaster(int supported, const int *fieldIndexArray, int reexecuted, char **origArgv);

/* How one column-road record is printed. */
struct jlistColumnPrint {
    unsigned int options, options2;
    int kind;
    struct colFmt *recs; /* null without a format: the default table */
    int nColFmt;
    int json;                      /* JSON mode, not overridden by another output option */
    struct json_object *jsonArray; /* kept there when set, else streamed into the document */
};
/* Prints one record; 1 when it was handed to a printer. */
int jlistPrintColumnRecord(const struct jobInfoEnt *job, const struct jlistColumnPrint *how);

/* -pei section headings before a record of the classic road, by its
 * pending-eligibility counter (0 eligible, below 0 not pending, above 0
 * ineligible).  noEligible prints the notice that no job is eligible,
 * noIneligible the one that none is ineligible (options2 of the notice). */
struct jlistPei {
    int eligiblePrinted, ineligiblePrinted, notPendingPrinted;
    void (*notice)(unsigned int options2);
};
void jlistPeiBefore(struct jlistPei *pei, const struct jobInfoEnt *job, int displayedSoFar,
                    unsigned int options2);
/* After the last record. */
void jlistPeiAfter(struct jlistPei *pei, unsigned int options2);

#endif

/* ---- The record loops ---- */

struct jlistRun;
struct jobInfoHead;
struct jobInfoHeadExt;
struct jobInfoHead4Query;
struct jobSelection;
struct queryInfo;

/* The query calls of the two roads, as a table tests can replace: the
 * column entries are the command's column query, the classic entries the
 * batch library's query. */
struct jlistQueryOps {
    int (*buildQueryReq)(void **req, const char *user, unsigned int options, struct queryInfo *qi, int *more,
                         const int *fields, int numFields, unsigned int options2);
    void (*freeQueryReq)(void *req);
    int (*checkQueryInfo)(struct queryInfo *qi);
    struct jobInfoHead4Query *(*queryjobinfo_ext_2)(void *req, char **text);
    struct jobInfoEnt *(*fetchjobinfo_ext)(int *more, void *req, struct jobInfoHead4Query *reply);
    struct jobInfoHeadExt *(*openjobinfo_req)(struct jobSelection *sel);
    struct jobInfoEnt *(*readjobinfo_cond)(int *more, struct jobInfoHeadExt *head);
    int (*closejobinfo)(void);
};
extern struct jlistQueryOps jlistQueryOps;

/* The column road's own entries, and the column request behind its
 * handle. */
struct jobInfoQuery;
namespace jl25 {
int buildQueryReq(void **req, const char *user, unsigned int options, struct queryInfo *qi, int *more,
                  const int *fields, int numFields, unsigned int options2);
void freeQueryReq(void *req);
struct jobInfoQuery *columnQueryOf(void *req);
} // namespace jl25

/* The column road: asks only the fields the output needs, prints each kept
 * record, leaves the count in run->displayed; 0 to go on to the common end.
 * Failures end the process. */
int jlistColumnRoad(struct jlistRun *run);
/* The classic road: whole records, the printers the column road cannot
 * serve. */
int jlistClassicRoad(struct jlistRun *run);
