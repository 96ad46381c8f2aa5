/* Stand-ins for the second half of the long job report, which another unit
 * builds: the finish and usage paragraph, and the titled sections that
 * follow it (estimation, resize request, memory, guaranteed resources,
 * energy, file-system I/O, pending time, scheduling parameters, exception
 * status, external messages, resource requirements, affinity, host file,
 * data requirements, pending time limits, GPU requirements, planned
 * allocation, Kubernetes pods).
 *
 * The finish stand-in says in the report that this part is not available,
 * never a made-up state; the sections after it print nothing here.  The
 * functions live in their own namespace so that the real ones link beside
 * them; when they land, switch the callers in the long report and delete
 * this file and its .cpp. */
#ifndef CMD_STANDIN_LONGREP2_H
#define CMD_STANDIN_LONGREP2_H

struct jobInfoEnt;
struct jobInfoHead;
struct tqInfo;

namespace jlLongStandin {

/* The paragraph after the dispatch lines: pending reasons, usage and
 * suspending reasons, or the outcome of a finished job. */
void prtJobFinish(struct jobInfoEnt *job, struct jobInfoHead *head, struct tqInfo *info, int reasonLevel);
/* The simulation-based estimation section. */
void prtEstResults(struct jobInfoEnt *job);
/* The sections printed always wrapped, in their order: resize request,
 * memory usage, guaranteed resource usage, energy, file-system I/O,
 * pending time, scheduling parameters (schedParams: also the thresholds
 * of TVQ_DISPLAY_SCHED_PARAMS), exception status, external messages. */
void prtWrappedSections(struct jobInfoEnt *job, struct tqInfo *info, int schedParams);
void prtResReq(struct jobInfoEnt *job);
void prtJobAffinity(struct jobInfoEnt *job);
void prtJobAllocFile(struct jobInfoEnt *job);
void prtJobDataStagingInfo(struct jobInfoEnt *job);
void prtJobStageReq(const char *stageReq);
void prtPendTimeLimit(struct jobInfoEnt *job);
void prtGPUReq(struct jobInfoEnt *job);
void prtAllocPlanner(struct jobInfoEnt *job);
void prtKubeInfo(struct jobInfoEnt *job);
/* The one-line guaranteed resource usage of the start line (mode 0). */
void prtGSLAUtilization(struct jobInfoEnt *job, int mode);

} // namespace jlLongStandin

#endif
