/* The event file set of a cluster and its job-ID index.
 *
 * A directory holds the current event file tvq.events and the files that
 * log switches moved aside, tvq.events.1 (the newest of them), .2, ...
 * (older as the number grows).  A numbered file starts with '#' and its
 * header time; tvq.events starts with '#' and the byte offset where its
 * records begin.  A file that does not start with '#' is of the old
 * format.
 *
 * The index file lists, for each numbered file from the oldest to the
 * newest, the IDs of the jobs whose events it holds:
 *
 *     #TAV_JOBID_INDEX_FILE <version> <blocks> <updated>   (80 columns)
 *     #<header time> <count> <smallest ID> <largest ID>
 *     <IDs, descending, ten to a line>
 *     ... one block per file ...
 */
#ifndef TVQ_EVFILES_H
#define TVQ_EVFILES_H

#include <stdint.h>
#include <stdio.h>
#include <time.h>

#include "batch/tvq.log/tvq.evrec.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.namelist.h"

#define EVENT_DIR_PATH_LEN 4096

/* The window a reader wants the records of. */
struct eventDirWindow {
    char dirPath[EVENT_DIR_PATH_LEN];
    time_t windowStart;
    time_t windowEnd;
};

/* An open set: the file being read (null between files), its path and
 * number (0 for tvq.events), and the number of the newest file to read
 * (-1 when the file being read is the last). */
struct eLogHandle {
    FILE *fp;
    char filePath[EVENT_DIR_PATH_LEN];
    int curFileNum;
    int lastFileNum;
};

/* Opens the oldest file the window needs (tvq.events at its offset) and sets
 * *lineNum so that each record read gets its line number.  A new handle that
 * the caller closes with tvq_closeelog and then frees; null with tvqerrno set
 * (TVQE_SYS_CALL for a numbered file that exists but cannot be opened,
 * TVQE_NO_MEM without memory) and the reason logged. */
struct eLogHandle *tvq_openelog(struct eventDirWindow *window, int *lineNum);
/* The next record of the set, oldest file first; a bad line ends the file
 * it is in when a newer one follows.  Null at the end of the set (TVQE_EOF) or
 * for a bad line or file (its tvqerrno). */
struct logRec *tvq_getelogrec(struct eLogHandle *handle, int *lineNum);
/* The record reader of the set: one record of fp into a static record of
 * its own, with the time of its steps added up while timinglevel is 1 or
 * more (logged and reset at the end of each file). */
struct logRec *tvq_geteventrec_decrypt(FILE *fp, int *lineNum);
/* Adds to *counter the newlines from the file's position up to the byte
 * before offset. */
void countLineNum(FILE *fp, long offset, int *counter);
/* Closes the handle's file; the rest of the handle stays. */
void tvq_closeelog(struct eLogHandle *handle);

/* The index being read by a search: filled by openJobIdIndexFile, then
 * consumed block by block. */
struct jobIdIndexHandle {
    FILE *indexFp;
    int numBlocks;
    int blocksRead;
    int64_t blockTime;
    int64_t minJobId, maxJobId;
    int numJobIds;
    int *jobIds;
};

#define JOBID_INDEX_HEADER "#TAV_JOBID_INDEX_FILE"

/* Creates the index at indexPath for the numbered files of basePath (the
 * path of tvq.events), or adds the block of file 1 when exactly one switch
 * happened since the last update.  A file that is not an index is deleted
 * (TVQE_BAD_JOBID_INDEX).  0 or -1 with tvqerrno. */
int updateJobIdIndexFile(const char *indexPath, const char *basePath, int numEventFiles);
/* The job IDs of one event file into list (descending, no repeats) and its
 * header time (0 for an old-format file).  0 (tvqerrno TVQE_EOF) or -1. */
int getJobIdIndexFromEventFile(const char *path, struct sortIntList *list, time_t *headerTime);
/* Writes the block of one file.  0 or -1 (TVQE_SYS_CALL). */
int writeJobIdIndexToIndexFile(FILE *fp, struct sortIntList *list, time_t headerTime);
/* Opens an index for a search: the header read, the handle at the first
 * block.  0, or -1 (TVQE_SYS_CALL, or TVQE_BAD_JOBID_INDEX for a file that is
 * no index). */
int openJobIdIndexFile(const char *indexPath, struct jobIdIndexHandle *handle);
/* Releases what the handle holds (the file, the current block's IDs);
 * harmless on a handle already consumed. */
void closeJobIdIndexFile(struct jobIdIndexHandle *handle);
/* The number of the next (newer) numbered file that holds one of the
 * wanted jobs (the low 32 bits of each ID are the job ID); 0 when none
 * does (the index is then closed); -1 on a read error. */
int getNextFileNumFromIndexS(struct jobIdIndexHandle *handle, int numJobs, const int64_t *jobIds,
                             void *unused);
/* The job ID an event body of the given type carries; 0 for none. */
int getJobIdFromEvent(const char *body, int type);

#endif
