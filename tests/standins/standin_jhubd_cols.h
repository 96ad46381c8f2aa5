/* Request code 91 (the column-selective job query) of the stand-in master
 * batch daemon, answered from its job store. */
#ifndef TQ_TESTS_STANDIN_JHUBD_COLS_H
#define TQ_TESTS_STANDIN_JHUBD_COLS_H

namespace tqtest {
/* Registers the handler in the process-wide table. */
void registerColumnQueryHandler();
/* How many record fields the head says the master serves (below 0: all). */
void setHubServedColumns(int count);
} // namespace tqtest

#endif
