/*
 * Hands the arguments to jsendMain and exits with its result.
 */
#include <stdlib.h>

#include "cmd/jsend/jsend.entry.h"

int main(int argc, char **argv) {
    exit(jsendMain(argc, argv));
}
