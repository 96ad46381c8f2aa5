/* Temporary stand-ins named in standin.fillreqdeps.h; the JSDL reader and
 * the VAK easy-mode unit replace them. */
#include "batch/tvq.jsend/standin.fillreqdeps.h"

#include <stdio.h>

#include "batch/tvq.jsend/tvq.subopt.h"

int tvq_jsdl2submit(struct submit *, const char *) {
    fprintf(stderr, "JSDL job descriptions cannot be read by this build");
    return -1;
}

int postprocessingVAKOptions(struct submit *req) {
    if (!req || !(getvalue4key(req->submitExt, SUBEXT_OPTIONS5) & 0x1)) return 0;
    fprintf(stderr, "VAK requirements cannot be processed by this build");
    return -1;
}
