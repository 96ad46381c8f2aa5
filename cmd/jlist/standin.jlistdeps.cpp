/* Stand-ins for units the listing command needs that are not in the tree
 * yet; see the header for what replaces each. */
#include "cmd/jlist/standin.jlistdeps.h"

#include <stdio.h>
#include <stdlib.h>

#include <string.h>

#include "base/vuk/vukout.h"
#include "batch/tvq.h"

int unFormatSig = 0;
int debugpsq = 0;

namespace jlStandin {

/* TVQ_E_TQ: the call could not be made. */
static const int notReachable = 53;

struct jobQueryJobFile *tvq_queryjob_jobfile(struct queryInfo *) {
    tvqerrno = notReachable;
    return nullptr;
}

void free_jobQueryJobFile(struct jobQueryJobFile *jf) {
    if (!jf) return;
    for (int i = 0; i < jf->numLines; i++)
        free(jf->envLines ? jf->envLines[i] : nullptr);
    free(jf->envLines);
    free(jf->script);
    free(jf);
}

int expandCondensedHosts_r(const char *, int *count, int, int *err, char ***names) {
    if (count) *count = 0;
    if (err) *err = notReachable;
    if (names) *names = nullptr;
    tvqerrno = notReachable;
    return -1;
}

int call_QOF(int, char **argv, const char *) {
    fprintf(stderr, "%s: the web portal client is not available in this build.\n",
            argv && argv[0] ? argv[0] : "");
    return -1;
}

} // namespace jlStandin
