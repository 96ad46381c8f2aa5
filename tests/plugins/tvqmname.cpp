/* A master-name plug-in for the tests: the master is what the variable
 * TEST_MNAME says; null when it is unset. */
#include <stdlib.h>

extern "C" const char *tvq_get_master_name(void) {
    return getenv("TEST_MNAME");
}
