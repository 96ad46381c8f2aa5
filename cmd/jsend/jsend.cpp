#include <stdlib.h>

#include "base/lib/lib.hot.h"
#include "cmd/jsend/jsend.entry.h"

TQ_START int main(int argc, char **argv) {
    exit(jsendMain(argc, argv));
}
