/* Key material of the request integrity digest.  The material is made from
 * a text rather than stored as bytes, so a site that replaces the default
 * sets one readable key on both sides. */
#include "batch/tvq.require/tvq.seed.h"

#include <string.h>

#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.init.h"

namespace {

/* The default the daemon builds when the site configures no key of its
 * own.  Changing it breaks every integrity-checked submission to a daemon
 * that still uses it. */
const char kDefaultKeyText[] = "tavq request integrity seed 1";

} // namespace

int generateSeed(unsigned char out[16], int kind) {
    if (kind != TVQ_SEED_DIGEST) return -1;
    const char *text = tvqParams[TVQP_TVQ_COMM_INTEGRITY_KEY].paramValue;
    if (text == nullptr || *text == '\0') text = kDefaultKeyText;
    MD5_CTX ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, reinterpret_cast<const unsigned char *>(text), (unsigned)strlen(text));
    MD5Final(out, &ctx);
    return 0;
}
