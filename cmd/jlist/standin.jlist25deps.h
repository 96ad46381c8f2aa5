/* Stand-ins for what the job table uses from units that are not in the tree
 * yet; each part goes when its real unit lands:
 *  - the report line printer: the command-line helpers (this one prints the
 *    text unchanged, without folding long lines);
 *  - the data-staging lines: the long report's data section.
 * The texts say that the information is not available, never a made-up
 * reason.  Everything of this header lives in its own namespace so that the
 * real units link beside it without a clash. */
#ifndef CMD_STANDIN_JLIST25DEPS_H
#define CMD_STANDIN_JLIST25DEPS_H

struct jobInfoEnt;

namespace jl25 {
void prtLine(const char *text);
void printDataStaging(const struct jobInfoEnt *job, int mode);
} // namespace jl25

#endif
