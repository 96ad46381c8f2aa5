/* Temporary stand-in for a helper the job file uses from a unit that is
 * not in the tree yet: getGpuVendorByStr (job requirement features),
 * replaced by the GPU requirement unit; this one knows no vendor and
 * answers -1.  It lives in its own namespace so it never clashes with the
 * real unit at link time; delete this file and standin.subrest.cpp when
 * that lands. */
#ifndef TVQ_STANDIN_SUBREST_H
#define TVQ_STANDIN_SUBREST_H

namespace tvqSrStandin {
int getGpuVendorByStr(const char *name);
} // namespace tvqSrStandin

using tvqSrStandin::getGpuVendorByStr;

#endif
