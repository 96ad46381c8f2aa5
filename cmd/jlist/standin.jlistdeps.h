/* Stand-ins for units the listing command needs that are not in the tree
 * yet.  Each is replaced by its real unit; delete the matching part here
 * when that lands:
 *  - the web-portal client.
 * The stand-in answers as an unreachable service would: the web portal's
 * failure status, never a made-up success. */
#ifndef CMD_STANDIN_JLISTDEPS_H
#define CMD_STANDIN_JLISTDEPS_H

namespace jlStandin {
int call_QOF(int argc, char **argv, const char *desktopClient);
} // namespace jlStandin

#endif
