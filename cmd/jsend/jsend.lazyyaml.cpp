/* The YAML scanner, opened on its first use (see lib.lazylib.h): only a
 * submission from a YAML job description needs it, and linking it would
 * make every start load and relocate it.  Each function the description
 * reader calls is defined here under its own name and forwards to the
 * library; one added to the reader needs its entry here too. */
#include <yaml.h>

#include "base/lib/lib.lazylib.h"

namespace {
const char kLib[] = "libyaml-0.so.2";
} // namespace

extern "C" {

TQ_LAZY_FWD(kLib, int, yaml_parser_initialize, (yaml_parser_t * parser), (parser), 0)
TQ_LAZY_FWD(kLib, void, yaml_parser_delete, (yaml_parser_t * parser), (parser), )
TQ_LAZY_FWD(kLib, void, yaml_parser_set_input_string,
            (yaml_parser_t * parser, const unsigned char *input, size_t size), (parser, input, size), )
/* A scan that cannot run reads as malformed input. */
TQ_LAZY_FWD(kLib, int, yaml_parser_scan, (yaml_parser_t * parser, yaml_token_t *token), (parser, token), 0)
TQ_LAZY_FWD(kLib, void, yaml_token_delete, (yaml_token_t * token), (token), )

} // extern "C"
