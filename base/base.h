/* Common definitions shared by every part of the system. */
#ifndef TQ_BASE_H
#define TQ_BASE_H

#include <sys/types.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define MAXHOSTNAMELEN_TQ 256
#define MAXFILENAMELEN 4096
#define MAXLINELEN 4096
#define MAXPATHLEN_TQ 4096

/* Directory that holds the system-wide parameter files (tav.conf, the
 * sudoers files).  Fixed at build time; the test build points the variable
 * tqEtcDir_ at a scratch directory instead. */
#ifndef TQ_ETC_DIR
#define TQ_ETC_DIR "/etc"
#endif
extern const char *tqEtcDir_;

#define FREEUP(p)                                                                                            \
    do {                                                                                                     \
        if (p) {                                                                                             \
            free(p);                                                                                         \
            (p) = NULL;                                                                                      \
        }                                                                                                    \
    } while (0)

#endif
