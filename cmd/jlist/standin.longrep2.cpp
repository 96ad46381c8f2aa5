/* Stand-ins of cmd/jlist/standin.longrep2.h; see there for what replaces
 * them. */
#include "cmd/jlist/standin.longrep2.h"

#include "batch/tvq.query/tvq.cmdhelpers.h"

namespace jlLongStandin {

// The four arguments have no names because none is read: the same line appears for a pending, a
// running and a finished job, whatever the reason level.
void prtJobFinish(struct jobInfoEnt *, struct jobInfoHead *, struct tqInfo *, int) {
    prtLine("\n The finish and usage part of the long report is not available in this build.\n");
}
// The empty bodies below let the report's calls link and run without adding any output, not even a
// title.
void prtEstResults(struct jobInfoEnt *) {}
void prtWrappedSections(struct jobInfoEnt *, struct tqInfo *, int) {}
void prtResReq(struct jobInfoEnt *) {}
void prtJobAffinity(struct jobInfoEnt *) {}
void prtJobAllocFile(struct jobInfoEnt *) {}
void prtJobDataStagingInfo(struct jobInfoEnt *) {}
void prtJobStageReq(const char *) {}
void prtPendTimeLimit(struct jobInfoEnt *) {}
void prtGPUReq(struct jobInfoEnt *) {}
void prtAllocPlanner(struct jobInfoEnt *) {}
void prtKubeInfo(struct jobInfoEnt *) {}
void prtGSLAUtilization(struct jobInfoEnt *, int) {}

} // namespace jlLongStandin
