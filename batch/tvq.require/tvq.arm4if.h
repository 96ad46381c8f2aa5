/* The entry points the batch library expects of a response-time
 * measurement library (ARM 4.0 interface), with the types they pass.  The
 * library itself is outside the system: it is loaded at run time, never
 * linked, so only the shapes below matter.  Every call returns 0 or more
 * on success and a negative code on failure. */
#ifndef TVQ_ARM4IF_H
#define TVQ_ARM4IF_H

#include <stdint.h>

typedef int32_t arm_int32_t;
typedef int16_t arm_int16_t;
typedef int64_t arm_app_start_handle_t;
typedef int64_t arm_tran_start_handle_t;
typedef char arm_char_t;

/* 16-byte identifiers of applications and transactions. */
typedef struct arm_id {
    uint8_t bytes[16];
} arm_id_t;

#define ARM_CORR_MAX_LENGTH 512
/* A correlator: its first two bytes hold its own length (big-endian). */
typedef struct arm_correlator {
    uint8_t opaque[ARM_CORR_MAX_LENGTH];
} arm_correlator_t;

/* A descriptor of sub-buffers passed along with a call. */
typedef struct arm_buffer4 {
    arm_int32_t count;
    arm_int32_t spare;
    void *subbuffer;
} arm_buffer4_t;

typedef arm_int32_t (*arm_register_application_t)(const arm_char_t *app_name, const arm_id_t *input_app_id,
                                                  arm_int32_t flags, const arm_buffer4_t *buffer4,
                                                  arm_id_t *output_app_id);
typedef arm_int32_t (*arm_destroy_application_t)(const arm_id_t *app_id, arm_int32_t flags,
                                                 const arm_buffer4_t *buffer4);
typedef arm_int32_t (*arm_start_application_t)(const arm_id_t *app_id, const arm_char_t *app_group,
                                               const arm_char_t *app_instance, arm_int32_t flags,
                                               const arm_buffer4_t *buffer4,
                                               arm_app_start_handle_t *app_handle);
typedef arm_int32_t (*arm_stop_application_t)(arm_app_start_handle_t app_handle, arm_int32_t flags,
                                              const arm_buffer4_t *buffer4);
typedef arm_int32_t (*arm_register_transaction_t)(const arm_id_t *app_id, const arm_char_t *tran_name,
                                                  const arm_id_t *input_tran_id, arm_int32_t flags,
                                                  const arm_buffer4_t *buffer4, arm_id_t *output_tran_id);
typedef arm_int32_t (*arm_start_transaction_t)(arm_app_start_handle_t app_handle, const arm_id_t *tran_id,
                                               const arm_correlator_t *parent_correlator, arm_int32_t flags,
                                               const arm_buffer4_t *buffer4,
                                               arm_tran_start_handle_t *tran_handle,
                                               arm_correlator_t *current_correlator);
typedef arm_int32_t (*arm_stop_transaction_t)(arm_tran_start_handle_t tran_handle, arm_int32_t tran_status,
                                              arm_int32_t flags, const arm_buffer4_t *buffer4);
typedef arm_int32_t (*arm_get_correlator_length_t)(const arm_correlator_t *correlator, arm_int16_t *length);

#endif
