/* Stand-ins for what the listing command uses from units that are not in
 * the tree yet.  Each is replaced by its real unit; delete the matching part
 * here when that lands:
 *  - unFormatSig (the report line printer's) and debugpsq (the analytics
 *    client's): the command-line helpers and the analytics query units;
 *  - jobQueryJobFile and the job-file query: the key-value job queries of
 *    the batch library;
 *  - condensed host expansion, the batch parameter
 *    query and the web-portal client.
 * The stand-in functions answer as an unreachable service would: no value,
 * with the batch error "Failed in a TAV library call" or the web portal's
 * failure status, never a made-up success. */
#ifndef CMD_STANDIN_JLISTDEPS_H
#define CMD_STANDIN_JLISTDEPS_H

#include <stdint.h>

#include "batch/tvq.query/tvq.jobcolq.h"

extern int unFormatSig;
extern int debugpsq;

/* The answer of the job-file query: the environment lines or the script. */
struct jobQueryJobFile {
    int numLines;
    char **envLines;
    char *script;
};

struct tqInfo;
struct jobSelection;
struct jobInfoHeadExt;
struct jobInfoEnt;

namespace jlStandin {
struct jobQueryJobFile *tvq_queryjob_jobfile(struct queryInfo *qi);
void free_jobQueryJobFile(struct jobQueryJobFile *jf);
int expandCondensedHosts_r(const char *word, int *count, int max, int *err, char ***names);
int call_QOF(int argc, char **argv, const char *desktopClient);
} // namespace jlStandin

#endif
