/* Log facility and debug classes.
 *
 * Lines go to one of three destinations: the file "<dir>/<name>.log.<host>",
 * standard error, or the system log (until a log is opened, and whenever the
 * file cannot be used).  A line is "<time> <pid> <level> <version> <message>";
 * an identical message within 600 seconds is counted instead of written and
 * the count is reported before the next different line. */
#ifndef TQ_LIB_LOG_H
#define TQ_LIB_LOG_H

#include <stdarg.h>
#include <sys/types.h>
#include <stdio.h>
#include <syslog.h>

/* Debug levels below LOG_DEBUG. */
#define LOG_DEBUG1 8
#define LOG_DEBUG2 9
#define LOG_DEBUG3 10

/* Debug classes: a debug line is built only when its bit is set in logclass.
 * Some bits are shared by two classes. */
#define LC_SCHED 0x1
#define LC_EXEC 0x2
#define LC_TRACE 0x4
#define LC_COMM 0x8
#define LC_XDR 0x10
#define LC_CHKPNT 0x20
#define LC_FILE 0x80
#define LC_AFS 0x100
#define LC_AUTH 0x200
#define LC_HANG 0x400
#define LC_MULTI 0x800
#define LC_SIGNAL 0x1000
#define LC_DCE 0x2000
#define LC_DOL 0x4000
#define LC_MEMORY 0x4000
#define LC_SYS 0x8000
#define LC_JLIMIT 0x10000
#define LC_FAIR 0x20000
#define LC_PREEMPT 0x40000
#define LC_PEND 0x80000
#define LC_XNOTICED 0x100000
#define LC_LOADINDX 0x200000
#define LC_RESOURCE 0x200000
#define LC_JGRP 0x400000
#define LC_JARRAY 0x800000
#define LC_MPI 0x1000000
#define LC_XVUK 0x2000000
#define LC_M_LOG 0x4000000
#define LC_RESREQ 0x4000000
#define LC_PERFM 0x8000000
#define LC_DLOG 0x10000000
#define LC_ADVRSV 0x10000000
#define LC_HPC 0x20000000
#define LC_QUOTARCH 0x40000000
#define LC_XDRVERSION ((int)0x80000000u)

/* Size of the class flag array (one byte per class number). */
#define LC2_NUM_FLAGS 1024
/* Flag numbers of classes that have no bit of their own. */
#define LC2_LIVECONF 55
#define LC2_KRB 59
#define LC2_GPU 77
/* True when the class flag is in force. */
#define LC2_ON(flag) (logclassArray != 0 && logclassArray[(flag)] == '1')

extern int logclass;        /* class mask in force */
extern int timinglevel;     /* timing level in force */
extern char *logclassArray; /* LC2_NUM_FLAGS flags, '1' for a class in force */

/* Destinations held in log_dest. */
#define LOG_DEST_SYSLOG 0
#define LOG_DEST_FILE 1
#define LOG_DEST_STDERR 2

/* Writing. fmt may hold %m, %M or %k. */
void tq_syslog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void tq_querylog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void tq_perflog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* One line without a level on an open stream. */
void tq_errlog(FILE *fp, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The line writer behind the file and standard-error destinations. */
void verrlog_(int level, FILE *fp, const char *fmt, va_list ap);

/* Opening and closing. logMask is a level name ("LOG_DEBUG", ...). */
void _tq_openlog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
void _tq_openquerylog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
void _tq_openperflog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
void tq_openlog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
void tq_openlog_version(const char *ident_src, const char *path, int use_stderr, const char *logMask,
                        const char *version);
int tq_openperflog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
int tq_openquerylog(const char *ident_src, const char *path, int use_stderr, const char *logMask);
void tq_closelog(void);
void tq_closelog_ext(void);

/* Masks and rotation. */
int tq_setlogmask(int mask);
void tq_setlogRotation(int sizeMB, int backup);
int tq_rotatelog(void);
void tq_changeGaxLog(int change);

/* Accessors. */
char *getLogFile(void);
void setLogFile(const char *path);
void setLogVersion(const char *version); /* the caller keeps the text alive */
const char *getLogVersion_(void);
void setLog_dest(int dest);
int getLog_dest(void);
int getCurLogMask(void);
int _tq_getSysLogInfo(char *logFile, char *logName, char *dirPath, int *maxSize, int *backup);
void setEstimatorLogMode(int mode);
int getEstimatorLogMode(void);

/* The arguments joined by blanks in a static 128-byte buffer. */
char *argvmsg_(int argc, char **argv);
/* The owner given to new log files; 0 or -1. */
int getAdminID_r(uid_t *uid, gid_t *gid);

/* Where lines of the system-log path go: the C library's syslog unless a
 * test installs a sink of its own (priority, formatted message). */
typedef void (*tqSyslogSink_t)(int priority, const char *msg);
void tq_setSyslogSink(tqSyslogSink_t sink);

/* Debug classes and log masks. */
int getLogClass_(const char *lsp, const char *tsp);
int getLogMask(char **msg, const char *logMask);
int parseLogLevel(const char *logMask, int *level);
const char *convertInt2StrLogMask(int level);
int isLogMaskValid(const char *logMask);
int checkLogMask(int level);
void putMaskLevel(int level, char **maskName);
int getCurLogClass(void);
int tq_initdebug(const char *appName);
void openChildLog(const char *logName, const char *path, int use_stderr, char **logMask);

#endif
