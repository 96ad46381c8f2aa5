/* Run by init_bench: starts the batch library and exits ("none": exits at
 * once, the cost of a process start to subtract; "lookup": also looks up
 * a host, as a command does). */
#include <string.h>

#include "kernel/modules/util/lib.dnscache.h"

#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "none") == 0) return 0;
    if (tvq_init("bench") == 0) {
        if (argc > 1 && strcmp(argv[1], "lookup") == 0) {
            ns_freeaddrinfo(ns_getAddrinfoByName_("localhost"));
        }
        return 0;
    }
    tvq_perror("tvq_init");
    return 1;
}
