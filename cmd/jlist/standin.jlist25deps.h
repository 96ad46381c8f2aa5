/* Stand-in for what the job table uses from a unit that is not in the
 * tree yet: the data-staging lines of the long report's data section.
 * The text says that the information is not available, never a made-up
 * reason.  It lives in its own namespace so that the real unit links
 * beside it without a clash. */
#ifndef CMD_STANDIN_JLIST25DEPS_H
#define CMD_STANDIN_JLIST25DEPS_H

struct jobInfoEnt;

namespace jl25 {
void printDataStaging(const struct jobInfoEnt *job, int mode);
} // namespace jl25

#endif
