/* Request code 2 (the classic job query) of the stand-in master batch
 * daemon: the head, then one job record per packet from the job store, at
 * the protocol version the request came with, then the end packet.
 *
 *     tqtest::registerJobQueryHandlers();   // a test program calls this
 *     tqtest::StandinJhubd hub;
 *     hub.preload(3, "alice");
 *     hub.start();
 *     ... tvq_openjobinfo_req / tvq_readjobinfo ...
 *
 * Selection: the user ("all" for every user), the job ID (0 for any; a
 * job number without an index selects every element of its array), the
 * queue and the job name (empty for any).  No matching job answers 1 with no head.
 *
 * A submitted job's record carries what its submission asked of its data
 * (the option word options4, the extension pairs and the staged files),
 * its project, job group, service class, licence project, application, job
 * description and user group, and its resource limits.  Its pending
 * eligibility counter is 0 for a pending job, 1 for a held one (ineligible)
 * and -1 for any other.  A
 * running job runs on "localhost" since its submission time and reports
 * its process groups (HubJob::processGroups) as its resource usage. */
#ifndef TQ_TESTS_STANDIN_JHUBD_QUERY_H
#define TQ_TESTS_STANDIN_JHUBD_QUERY_H

namespace tqtest {

void registerJobQueryHandlers();

} // namespace tqtest

#endif
