/* Stand-in for the counter summary of the listing command (-sum), which
 * another unit of the command builds: it says that it is not there and
 * fails.  Delete this file and its .cpp when the summary unit lands. */
#ifndef CMD_STANDIN_JLISTROADS_H
#define CMD_STANDIN_JLISTROADS_H

struct jlistRun;

namespace jlRoadStandin {
/* The counter summary; ends the process. */
void jlistCounterSummary(struct jlistRun *run);
} // namespace jlRoadStandin

using jlRoadStandin::jlistCounterSummary;

#endif
