/* A submission record as the submission command starts it, and the
 * release of what the option parser allocates in one (the caller owns the
 * record; most texts point into the argument words). */
#ifndef TQ_TESTS_BATCH_SUBRECORD_H
#define TQ_TESTS_BATCH_SUBRECORD_H

#include <stdlib.h>
#include <string.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.submit/tvq.submit.h"

namespace tqtest {

/* Every limit and the priority, warning period and job description flag
 * unset (-1), the rest zero. */
inline struct submit blankSubmit() {
    struct submit s;
    memset(&s, 0, sizeof s);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        s.rLimits[i] = -1;
        s.rLimits64[i] = -1;
    }
    s.userPriority = -1;
    s.warningTimePeriod = -1;
    s.jsdlFlag = -1;
    return s;
}

} // namespace tqtest

inline void releaseParsed(struct submit &r) {
    free(r.resReq);
    free(r.exceptList);
    free(r.dataReq);
    free(r.dataGrp);
    free(r.warningAction);
    for (int i = 0; i < r.nxf; i++) {
        free(r.xf[i].subFn);
        free(r.xf[i].execFn);
    }
    free(r.xf);
    auto list = [](char **a, int n) {
        for (int i = 0; i < n; i++)
            free(a[i]);
        free(a);
    };
    list(r.askedHosts, r.numAskedHosts);
    list(r.askedClusters, r.numAskedClusters);
    list(r.excludeUsrGroups, r.numExcludeUsrGroups);
    freeSubmitExt(&r.submitExt);
    r = submit{};
}

#endif
