/* The program-wide clock.
 *
 * Every clock reading of the libraries goes through `time`.  Normally it is
 * the real clock; while the batch estimator mode is exactly 1 it is the
 * simulated batch clock registered with setBatchNow (the real clock when
 * none is registered).  Tests use the same hook to install a fake clock.
 *
 * Our `time` keeps the C library's name and signature but has hidden
 * visibility: code of this project that calls time() binds to it, while
 * shared libraries the process loads (the C library itself, OpenSSL,
 * libcurl, the C++ runtime) keep the C library's clock and never see a
 * simulated one. */
#ifndef TQ_LIB_CLOCK_H
#define TQ_LIB_CLOCK_H

#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif
__attribute__((visibility("hidden"))) time_t time(time_t *t) __THROW;
#ifdef __cplusplus
}
#endif

/* A registered batch clock: the current batch time in seconds. */
typedef time_t (*batchNow_t)(void);

/* The real clock in seconds (gettimeofday), also stored through t. */
time_t getCurrentTime(time_t *t);
/* Registers the batch clock; null clears it. */
void setBatchNow(batchNow_t fn);
/* The registered batch clock's time, or the real clock when none is set. */
time_t getBatchNow(void);

/* The batch estimator mode flag (0 at start); 1 means estimator mode. */
void setBatchEstimatorMode(int mode);
int getBatchEstimatorMode(void);

#endif
