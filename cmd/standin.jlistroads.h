/* Stand-ins for the record roads of the listing command (the column road and
 * the classic road with their record loops, filters and printers) and for
 * the counter summary, which other units of the command build.  They list
 * nothing: each says so and fails.  Replaced by the record-road unit and the
 * summary unit of cmd/; delete this file and its .cpp when they land. */
#ifndef CMD_STANDIN_JLISTROADS_H
#define CMD_STANDIN_JLISTROADS_H

struct jlistRun;

namespace jlRoadStandin {
/* Read, filter and print the records; leave the count in run->displayed.
 * 0 to go on to the common end; a road that fails ends the process. */
int jlistColumnRoad(struct jlistRun *run);
int jlistClassicRoad(struct jlistRun *run);
/* The counter summary; ends the process. */
void jlistCounterSummary(struct jlistRun *run);
/* Prepares the flexible-output field table; negative on failure. */
int init_flexibleoutput(void);
} // namespace jlRoadStandin

using jlRoadStandin::init_flexibleoutput;
using jlRoadStandin::jlistClassicRoad;
using jlRoadStandin::jlistColumnRoad;
using jlRoadStandin::jlistCounterSummary;

#endif
