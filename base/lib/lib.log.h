/* Log facility and debug classes. */
#ifndef TQ_LIB_LOG_H
#define TQ_LIB_LOG_H

#include <syslog.h>

/* Debug levels below LOG_DEBUG. */
#define LOG_DEBUG1 8
#define LOG_DEBUG2 9
#define LOG_DEBUG3 10

/* Debug classes: a debug line is built only when its bit is set in logclass. */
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
#define LC_SYS 0x8000

extern int logclass;
extern int timinglevel;

/* One line of the main log at a level; fmt may hold %m, %M or %k. */
void tq_syslog(int level, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

#endif
