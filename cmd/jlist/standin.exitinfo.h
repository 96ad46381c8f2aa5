/* Stand-in for the exit-reason texts of the event and accounting log
 * library, which another unit builds: it names the code and says that its
 * text is not available, never a made-up reason.  It lives in its own
 * namespace so that the real function links beside it; delete this file
 * and its .cpp when that lands, and call exitInfo2Str instead. */
#ifndef CMD_STANDIN_EXITINFO_H
#define CMD_STANDIN_EXITINFO_H

namespace jlExitStandin {
/* Static text, valid until the next call. */
const char *exitInfo2Str(int code);
} // namespace jlExitStandin

#endif
