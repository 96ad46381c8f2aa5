/* Temporary stand-in for a service that the xsend modify-file readers call
 * before its real unit is in the tree: the CPU frequency check of the
 * configuration readers, which refuses every text (-1).  It lives in a
 * namespace of its own so that it never clashes with the real one at link
 * time; this file and standin.xsenddeps.cpp go away when that unit lands. */
#ifndef TVQ_STANDIN_XSENDDEPS_H
#define TVQ_STANDIN_XSENDDEPS_H

namespace tvqXsStandin {

/* CPU frequency check of the configuration readers. */
int cpuFrequencyCheck(const char *text, int *freq);

} // namespace tvqXsStandin

#endif
