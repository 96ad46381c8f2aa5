/* Task eligibility lists: the remote task list (commands that may run on
 * another host, each with an optional resource requirement) and the local
 * task list (commands that must stay local), read from the task files
 *     <TAV_CONFDIR>/tav.task, <TAV_CONFDIR>/tav.task.<cluster>, ~/.tavtask
 * (each only when readable; later files change what earlier ones put in),
 * changed in memory, listed and written back.
 *
 * A task file holds "Begin LocalTasks" ... "End LocalTasks" and "Begin
 * RemoteTasks" ... "End RemoteTasks" sections (keywords in any case).  Each
 * line of a section names one task, in RemoteTasks possibly between double
 * quotes as name<sep>requirement; a "+" before it (joined or apart) adds
 * it, a "-" deletes it.  The separator is the first character of TAV_TRS
 * when that is set, else "/"; without TAV_TRS a task looked up for
 * eligibility is reduced to its last path component.
 *
 * The lists are loaded on the first use of any entry point and stay for
 * the life of the process; a load that finds no good task file is tried
 * again by the next call. */
#ifndef TQ_LIB_TASKLIST_H
#define TQ_LIB_TASKLIST_H

#include "kernel/modules/util/lib.table.h"

#define TASK_MODE_REMOTE 1
#define TASK_MODE_LOCAL 2

extern hTab rtask_table;
extern hTab ltask_table;

/* 1 when the task may run remotely, else 0.  In TASK_MODE_LOCAL a task in
 * neither list is eligible.  *resReq (when given): a string it points to
 * is emptied; a null pointer gets a new copy of the task's requirement. */
int tq_eligible_wrap(const char *task, char **resReq, const char *cluster, int mode);
int tq_eligible(const char *task, char **resReq, int mode);
/* The requirement of an eligible task as a new string ("" when it has
 * none), else null. */
char *tq_resreq(const char *task);
int tq_insertltask(const char *task);
/* -1 also when the requirement is not a valid resource requirement. */
int tq_insertrtask(const char *task);
int tq_deleteltask(const char *task); /* -1 with tqerrno 3 when absent */
int tq_deletertask(const char *task);
/* *list gets an array owned by the lists (valid until the next listing)
 * of name[<sep>requirement] strings; the count, or -1. */
int tq_listltask(char ***list, int sort);
int tq_listrtask(char ***list, int sort);

int inittasklists_(const char *cluster);
/* The minus lists (or null) collect deletions of tasks not present when
 * keepMinus is set. */
int readtaskfile_(const char *file, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote,
                  int keepMinus);
int writetaskfile_(const char *file, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote);
int inserttask_(const char *task, hTab *table);
int deletetask_(const char *task, hTab *table);
int listtask_(char ***list, hTab *table, int sort);
int tcomp_(const void *a, const void *b);

#endif
