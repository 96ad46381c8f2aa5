/* Record lines of a checkpoint log, written by hand for tests from the
 * fields of a record: a JOB_NEW body of the newest version in line order,
 * a JOB_START body with the fields behind the hosts at their defaults,
 * and the leading fields of JOB_EXT_MSG. */
#ifndef TQ_TESTS_EVLINES_H
#define TQ_TESTS_EVLINES_H

#include <string>

#include "batch/tvq.log/tvq.evrec.h"

namespace tqtest {

/* " \"text\"" with inner quotes doubled; a null text as "". */
std::string evQuoted(const char *text);
std::string jobNewLine(const struct jobNewLog &j, int eventTime = 1700000000);
std::string jobStartLine(const struct jobStartLog &s, int eventTime = 1700000100);
std::string jobExtMsgLine(const struct jobExternalMsgLog &m, int eventTime = 1700000200);

} // namespace tqtest

#endif
