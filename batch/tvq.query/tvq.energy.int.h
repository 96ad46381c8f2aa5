/* Internals of the energy toolkit that the tests reach: the fixed paths,
 * which tests point into a temporary directory. */
#ifndef TVQ_ENERGY_INT_H
#define TVQ_ENERGY_INT_H

#include <stdint.h>

/* Directory of the per-job files; default "/tmp/.energy". */
extern const char *tvqEnergyDir;
/* Meter attribute path formats, tried in order; defaults under
 * /sys/devices/platform. */
extern const char *tvqJoulxPaths[2];

#endif
