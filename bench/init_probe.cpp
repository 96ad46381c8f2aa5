/* Run by init_bench: starts the batch library and exits ("none": exits at
 * once, the cost of a process start to subtract). */
#include <string.h>

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "none") == 0) return 0;
    if (tvq_init("bench") == 0) return 0;
    tvq_perror("tvq_init");
    return 1;
}
