/* One external-scheduler text through every integration checker.  The
 * first input byte picks the limits of the key table. */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "batch/tvq.require/tvq.extcheck.h"

// Runs the same text through the cpuset, RMS, pset, SLURM, Cray X1 and Cray Linux checkers in
// turn, whatever the earlier ones return. The checkers that take a key table share one, in which
// each key points to the same limit string. Option structures start zeroed, and their strings are
// freed here when the checker returns 1.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    char small[] = "2", none[] = "";
    char *limit = (data[0] & 1) ? small : none;
    struct config_param table[] = {{"TVQ_RMS_MAXNUMRAILS", limit},
                                   {"TVQ_RMS_MAXPTILE", limit},
                                   {"TVQ_RMS_MAXNUMNODES", limit},
                                   {"TVQ_PSET_MAXPTILE", limit},
                                   {nullptr, nullptr}};
    std::string text((const char *)data + 1, size - 1);
    const char *t = text.c_str();
    // The object has its own create and free calls; if it cannot be made, only the cpuset check is
    // skipped.
    cpusetExtSchedOpt *obj = createCpusetExtSchedOptObj();
    if (obj != nullptr) {
        (void)cpusetSyntaxCheck(t, obj);
        freeCpusetExtSchedOptObj(obj);
    }
    (void)rmsSyntaxCheck(t, table);
    psetExtOptions pset = {};
    if (psetSyntaxCheck(t, &pset, table) == 1) free(pset.cellList);
    slurmExtOptions slurm = {};
    if (slurmSyntaxCheck(t, &slurm) == 1) {
        free(slurm.constraint);
        free(slurm.nodelist);
        free(slurm.exclude);
    }
    int mode = 0;
    (void)crayX1SyntaxCheck(t, &mode, table);
    craylinuxExtOptions cl = {};
    if (craylinuxSyntaxCheck(t, &cl, table) == 1) free(cl.text);
    return 0;
}
