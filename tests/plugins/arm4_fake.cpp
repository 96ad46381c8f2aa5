/* A small measurement library for the instrumentation tests: it counts the
 * calls it gets and fails on request (an application named "fail-register",
 * a group named "fail-start", a transaction named "fail-tran", a negative
 * stop status).  Built once complete and once without the correlator
 * length entry point. */
#include <string.h>

#include "batch/tvq.require/tvq.arm4if.h"

extern "C" {

int armFakeCalls = 0;

arm_int32_t arm_register_application(const arm_char_t *name, const arm_id_t *, arm_int32_t,
                                     const arm_buffer4_t *, arm_id_t *out) {
    armFakeCalls++;
    if (name && strcmp(name, "fail-register") == 0) return -3;
    memset(out, 0xA1, sizeof *out);
    return 0;
}

arm_int32_t arm_destroy_application(const arm_id_t *id, arm_int32_t, const arm_buffer4_t *) {
    armFakeCalls++;
    return id->bytes[0] == 0xA1 ? 0 : -8;
}

arm_int32_t arm_start_application(const arm_id_t *, const arm_char_t *group, const arm_char_t *, arm_int32_t,
                                  const arm_buffer4_t *, arm_app_start_handle_t *handle) {
    armFakeCalls++;
    if (group && strcmp(group, "fail-start") == 0) return -4;
    *handle = 77;
    return 0;
}

arm_int32_t arm_stop_application(arm_app_start_handle_t, arm_int32_t, const arm_buffer4_t *) {
    return 0;
}

arm_int32_t arm_register_transaction(const arm_id_t *, const arm_char_t *name, const arm_id_t *, arm_int32_t,
                                     const arm_buffer4_t *, arm_id_t *out) {
    armFakeCalls++;
    if (name && strcmp(name, "fail-tran") == 0) return -5;
    memset(out, 0xB2, sizeof *out);
    return 0;
}

arm_int32_t arm_start_transaction(arm_app_start_handle_t app, const arm_id_t *, const arm_correlator_t *,
                                  arm_int32_t, const arm_buffer4_t *, arm_tran_start_handle_t *tran,
                                  arm_correlator_t *current) {
    armFakeCalls++;
    if (app != 77) return -6;
    *tran = 88;
    memset(current, 0, sizeof *current);
    current->opaque[1] = 6; /* length 6 */
    return 0;
}

arm_int32_t arm_stop_transaction(arm_tran_start_handle_t tran, arm_int32_t status, arm_int32_t,
                                 const arm_buffer4_t *) {
    armFakeCalls++;
    return (tran == 88 && status >= 0) ? 0 : -7;
}

#ifndef ARM4_FAKE_NO_LENGTH
arm_int32_t arm_get_correlator_length(const arm_correlator_t *c, arm_int16_t *length) {
    armFakeCalls++;
    *length = (arm_int16_t)((c->opaque[0] << 8) | c->opaque[1]);
    return *length > 0 ? 0 : -9;
}
#endif
}
