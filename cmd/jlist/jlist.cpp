/*
 * Passes the command line to jlistMain and returns its exit status.
 */
#include "cmd/jlist/jlist.h"

int main(int argc, char **argv) {
    return jlistMain(argc, argv);
}
