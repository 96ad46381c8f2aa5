/* Temporary stand-ins for the per-integration checkers of external
 * scheduler texts (CPUSET, RMS, PSET, SLURM, X1, CRAYLINUX) until their
 * units land; the external-scheduler check (batch/tvq.require/tvq.extsched.cpp) calls
 * them in its fixed order.  Each passes a text that holds no section of its
 * integration (as the real one does) and refuses every text that holds
 * one, since it cannot check it.  Old-syntax CPUSET and RMS keys outside
 * a section are not recognised.  The functions live in their own namespace
 * so they never clash with the real ones; this file and
 * standin.extcheck.cpp go away when those units land. */
#ifndef TVQ_STANDIN_EXTCHECK_H
#define TVQ_STANDIN_EXTCHECK_H

#include "base/lib/lib.conf.h"

namespace tvqExtStandin {

struct cpusetExtSchedOpt;
struct cpusetExtSchedOpt *createCpusetExtSchedOptObj(void);
void freeCpusetExtSchedOptObj(struct cpusetExtSchedOpt *obj);
int cpusetSyntaxCheck(const char *text, struct cpusetExtSchedOpt *obj); /* 0 or -1 */
const char *cpusetStrError(void);

int rmsSyntaxCheck(const char *text, struct config_param *table); /* 1, 0 or < 0 */
const char *getRmsErrStr(void);

int psetSyntaxCheck(const char *text, void *result, struct config_param *table);
const char *psetStrError(int code);
int slurmSyntaxCheck(const char *text, void *result); /* texts: extschedStrError */
int crayX1SyntaxCheck(const char *text, int *mode, struct config_param *table);
const char *crayX1StrError(int code);
int craylinuxSyntaxCheck(const char *text, char **result, struct config_param *table);
const char *craylinuxStrError(int code);

} // namespace tvqExtStandin

using namespace tvqExtStandin;

#endif
