/* Record-road pieces: format preparation, old-master check, one column-road
 * record, -pei headings. */
#include "cmd/jlist/jlist.roadparts.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <json-c/json.h>

#include <vector>

#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.proto/tvq.jobinfo.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "cmd/jlist/jlist.display.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.jsondoc.h"
#include "cmd/jlist/jlist.seam.h"

int jlistPrepareFormat(const char *format, int noheader, struct colFmt *recs, int *fieldIndexArray,
                       struct jlistFormatAsks *asks) {
    const char *unitText = tvqParams[TVQP_TVQ_UNIT_FOR_JOBS_DISPLAY].paramValue;
    int unit = 0;
    if (unitText && string2TavUnit(unitText, &unit) != 0) {
        fprintf(stderr,
                "The specified unit of the <TVQ_UNIT_FOR_JOBS_DISPLAY> parameter is incorrect. You can use "
                "the following units: KB (or K), MB (or M), GB (or G), TB (or T), PB (or P), EB (or E), ZB "
                "(or Z), S.\n");
        exit(-1);
    }
    int n = parseFormatString(format, noheader, recs);
    if (n < 0) exit(-1);
    const char *local = jlistOps.tq_getclustername ? jlistOps.tq_getclustername() : nullptr;
    snprintf(the_local_cluster_name, sizeof the_local_cluster_name, "%s", local ? local : "");
    fieldIndexArray[JLIST_FIELD_JOBID] = 1;
    fieldIndexArray[JLIST_FIELD_SRCJOBID] = 1;
    fieldIndexArray[JLIST_FIELD_SRCCLUSTER] = 1;
    struct jlistFormatAsks a = {0, 0, 0};
    for (int i = 0; i < n; i++) {
        recs[i].row->setFields(fieldIndexArray, i);
        if (recs[i].row->id == JLIST_COLUMN_ENERGY) a.energy = 1;
        if (recs[i].row->id == JLIST_COLUMN_KIRNIO) a.kirnio = 1;
    }
    a.pendReasonField = fieldIndexArray[JLIST_FIELD_PENDREASON] ? 1 : 0;
    if (asks) *asks = a;
    return n;
}

void jlistCheckOldMaster(int supported, const int *fieldIndexArray, int reexecuted, char **origArgv) {
    if (supported == 0) {
        fprintf(stderr,
                "The master host is using an old version of TAV that does not support customized jlist "
                "output.\n");
        exit(-1);
    }
    if (supported >= JOBINFO_NCOLUMNS) return;
    std::vector<int64_t> asked;
    for (int f = 0; f < FLEX_NFIELDS; f++) {
        if (fieldIndexArray[f]) asked.push_back(f);
    }
    if (!askedUnsuptField((int)asked.size(), asked.data(), supported)) return;
    if (!reexecuted) {
        setenv("TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64", "y", 1);
        fflush(stdout);
        fflush(stderr);
        /* the program itself, never a look-up of argv[0] on the search path */
        jlistReexec(origArgv);
        fprintf(stderr, "execvp() failed due to %s.\n", strerror(errno));
        exit(-1);
    }
    char *names = getUnsuptKeyword(supported);
    fprintf(
        stderr,
        "The master host is using an old version of TAV that does not support the requested fields: %s.\n",
        names ? names : "");
    free(names);
    exit(-1);
}

int jlistPrintColumnRecord(const struct jobInfoEnt *job, const struct jlistColumnPrint *how) {
    if (!job || !how) return 0;
    if (!how->recs || how->nColFmt < 1) {
        displayJobs(job, nullptr, nullptr, how->options, how->kind, how->options2);
        return 1;
    }
    /* The energy and I/O columns print the analytics answers the caller
     * fetched for this record (jEnergy, jIO). */
    if (how->json) {
        if (how->jsonArray) {
            struct json_object *obj = displayJobsWithJson(job, how->recs, how->nColFmt);
            if (obj) json_object_array_add(how->jsonArray, obj);
        } else if (displayJobsJsonTexts(job, how->recs, how->nColFmt) == 0) {
            const struct json_object *obj = displayJobsWithJsonReused(job, how->recs, how->nColFmt);
            if (obj) jlistJsonAddKeptRecord(obj);
        }
    } else {
        display_flexibleOutput(job, how->recs, how->nColFmt);
    }
    return 1;
}

void jlistPeiBefore(struct jlistPei *pei, const struct jobInfoEnt *job, int displayedSoFar,
                    unsigned int options2) {
    int counter = job->pendState;
    if (counter == 0) {
        if (!pei->eligiblePrinted) {
            if (displayedSoFar) putchar('\n');
            puts("Jobs eligible for scheduling:");
            pei->eligiblePrinted = 1;
            startShowEligibleJob = 1;
        }
    } else if (counter < 0) {
        if (!pei->notPendingPrinted) {
            puts("Jobs not pending:");
            pei->notPendingPrinted = 1;
        }
    } else {
        if (!pei->eligiblePrinted) {
            if (pei->notPendingPrinted) putchar('\n');
            puts("Jobs eligible for scheduling:");
            pei->eligiblePrinted = 1;
            fflush(stdout);
            if (pei->notice) pei->notice(options2 | 0x2);
        }
        if (!pei->ineligiblePrinted) {
            puts("\nJobs ineligible for scheduling:");
            pei->ineligiblePrinted = 1;
            startShowIneligibleJob = 1;
        }
    }
}

void jlistPeiAfter(struct jlistPei *pei, unsigned int options2) {
    if (!pei->eligiblePrinted) {
        puts("\nJobs eligible for scheduling:");
        pei->eligiblePrinted = 1;
        fflush(stdout);
        if (pei->notice) pei->notice(options2 | 0x2);
    }
    if (!pei->ineligiblePrinted) {
        puts("\nJobs ineligible for scheduling:");
        pei->ineligiblePrinted = 1;
        fflush(stdout);
        if (pei->notice) pei->notice(options2 | 0x4);
    }
}
