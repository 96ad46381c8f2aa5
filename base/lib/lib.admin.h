/* Process-level services: the cluster administrators, effective-user
 * switching, the reference numbers of requests to VUK, command words and
 * directory parts of paths, the DISPLAY rewrite, host list expansion and
 * the message-broker host list. */
#ifndef TQ_LIB_ADMIN_H
#define TQ_LIB_ADMIN_H

#include <stdint.h>
#include <sys/types.h>

struct tavAuth;

/* The cluster administrators as VUK last reported them. */
struct TAVAdmins {
    int numAdmins;
    char **names;
};
extern struct TAVAdmins tavAdmins_;

void getTAVAdmins_(void);
int getPrimaryAdmin(char *buf, int size);
int isTAVAdmin_(const char *name);
int isTAVAdmin(const struct tavAuth *auth);

/* Identity switching; handler gets 0 for the first step, 1 for the second. */
typedef void (*chuserFail_t)(int step);
int chuserId(uid_t uid, chuserFail_t handler);
uid_t chuser_(uid_t uid, int debug, chuserFail_t handler);
void chuserAndGroup(uid_t uid);

const char *getCmdPathName_(const char *cmd, int *len);
int replace1stCmd_(const char *oldCmd, const char *newCmd, char *out, int size);
char *getLowestDir_(const char *path);
char *chDisplay_(char *entry);
int removeLDenvVariables(void);

/* Reference numbers of VUK requests: 1..32759. */
uint16_t getRefNum_(void);
void packRefNum_(int *value);

/* Expands names in the condensed notation; the number of entries (null
 * entries included) with the new array in *out, or -1 with *badIndex. */
int expandHostlist(char **names, int count, char ***out, int *badIndex, int *result);
int get_broker_info(char *list, const char *host, const char *portText, char ***hosts, int *count, int *port);
int isAllowCross(const char *value);

/* Sets TAV_INVOKE_CMD to the command's name (argv[0] after its last '/');
 * when argv[1] is exactly "-V", writes the version banner to standard
 * error and ends the process with status 0. */
void tq_checkOptionV(int argc, char **argv);
/* Logs at level the heap statistics of the C library and how the arena,
 * in-use and free sizes changed since the previous call (0 the first
 * time); caller null logs as "_self_". */
void dumpmallinfo(int level, const char *caller);

#endif
