/* Releases what the option parser allocates in a submission record (the
 * caller owns the record; most texts point into the argument words). */
#ifndef TQ_TESTS_BATCH_SUBREC_RELEASE_H
#define TQ_TESTS_BATCH_SUBREC_RELEASE_H

#include <stdlib.h>

#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.submit/tvq.submit.h"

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
