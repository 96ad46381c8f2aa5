/* Services for parallel job launchers and their wrappers: running a
 * launcher as the job's user and applying the environment changes it
 * prints, a TCP connection back to a distributed job's listener, task
 * geometries, rank files and launcher file checks.
 *
 * Launcher output protocol: a line holding "djob_setenv" puts what follows
 * it (after blanks and tabs), NAME=VALUE, into the environment; a line
 * holding "djob_unsetenv" removes the variable named after it. */
#ifndef TVQ_PARALLEL_H
#define TVQ_PARALLEL_H

#include <stdint.h>

/* Size of the message text of parallelExec, handleParallelEnv and
 * checkJfanFile: the caller's buffer holds at least this many bytes;
 * longer messages are cut. */
#define PARALLEL_MSG_SIZE 4096

/* File check modes. */
#define JFAN_EXEC 1
#define JFAN_WRITE 2
#define JFAN_READ 4

/* A query record of the interactive-job I/O program, made with malloc;
 * it owns its one text. */
struct queryIowell {
    char *msg;
};

/* Runs the launcher (absolute, else under $TAV_BINDIR) with the words of
 * args, as the user named by TAVUSER when started by root, and applies each
 * line it prints.  0 once the output was read (also for a null launcher),
 * -1 on failure; msg holds the messages. */
int parallelExec(const char *launcher, const char *args, char *msg);
/* Applies one launcher output line: 0, or -1 with a message. */
int handleParallelEnv(const char *line, char *msg);
/* A connected TCP socket to host at port (network byte order), or a
 * negative value. */
int djobCallbackTo_(const char *host, uint16_t port, int timeout);
/* "{(t,t,...)(t,...)...}": the number of groups, with new arrays of the
 * group sizes and of the task numbers, or -1. */
int processTaskGeometry(const char *text, int **groupSizes, int **tasks);
/* One host word per rank line: hostCount, with new arrays of the ranks
 * per host and of each host's ranks, or -1 with nothing returned. */
int readRankFile(const char *path, int hostCount, int **ranksPerHost, int ***rankLists);
/* 0 when the file allows the access of mode (1, 2 or 4), else -1. */
int checkJfanFile(const char *path, int mode, char *msg);
/* Frees the record's text and the record; null is accepted. */
void freeQueryIowell(struct queryIowell *q);

#endif
