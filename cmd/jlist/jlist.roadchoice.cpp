/* Which query road the listing command takes: the column query serves only
 * what it can render from the asked fields; everything else needs whole
 * records from the classic query. */
#include <strings.h>

#include "cmd/jlist/jlist.h"

struct jlistRoad jlistChooseRoad(const struct jlistRoadInput *in) {
    struct jlistRoad out;
    out.useJobQuery = 1;
    out.kind = in->kind;
    out.options = in->options;
    out.widened = in->options;
    out.widenedInUse = 0;
    const bool noFormat = !in->format || !*in->format;

    /* whole-record options: -ss, -A, -aps, -R, -WL, -WF, -WP */
    if (in->options & (JL_OPT_SS | JL_OPT_ARRAY | JL_OPT_APS | JL_OPT_R | JL_OPT_WL | JL_OPT_WF | JL_OPT_WP))
        out.useJobQuery = 0;
    if (in->options2 & (JL_OPT2_MR | JL_OPT2_PRIO)) out.useJobQuery = 0;
    if (noFormat && (in->options & (JL_OPT_PEND | JL_OPT_SUSP | JL_OPT_EXCEPT | JL_OPT_FWD)))
        out.useJobQuery = 0;
    if (noFormat && in->cpuFactor != -1.0f) {
        /* a normalised CPU time is shown in the long report */
        out.useJobQuery = 0;
        out.kind = JL_KIND_LONG;
        out.options |= JL_OPT_LONG;
    }
    if (out.kind == JL_KIND_LONG) out.useJobQuery = 0;
    if (in->wflag == 1) out.useJobQuery = 0;
    if (in->dataFlag) out.useJobQuery = 0;
    if (in->disableHvName && strcasecmp(in->disableHvName, "y") == 0) {
        /* Running jobs of hidden virtual machines may still be predispatched:
         * a pending listing asks for running jobs too and sorts them out
         * record by record.  The running bit is or-ed in: adding it to a
         * word that already has it (-p with -r) would set another bit. */
        out.useJobQuery = 0;
        out.widenedInUse = 1;
        out.widened = out.options | ((out.options & JL_OPT_PEND) ? JL_OPT_RUN : 0u);
    }
    return out;
}
