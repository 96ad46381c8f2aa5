/* Response-time instrumentation over a measurement library loaded at run
 * time from /usr/lib/libarm4.so (owned by root or "bin", not writable by
 * group or other), once per process and never unloaded.
 *
 * Results of the five calls: 0 success; 1 not enabled, or the library is
 * not loaded (then tqerrno TQE_INTERNAL); 2 wrong state; 3 to 9 the failed
 * library call (register application, start application, register
 * transaction, start transaction, stop transaction, destroy application,
 * correlator length). */
#ifndef TVQ_ARM_H
#define TVQ_ARM_H

#include "batch/tvq.require/tvq.arm4if.h"

/* Process-wide state of the loaded library. */
typedef struct arm4Lib {
    int enabled;
    int loadTried;
    int notLoaded;
    void *handle;
    arm_destroy_application_t arm_destroy_application;
    arm_get_correlator_length_t arm_get_correlator_length;
    arm_register_application_t arm_register_application;
    arm_register_transaction_t arm_register_transaction;
    arm_start_application_t arm_start_application;
    arm_start_transaction_t arm_start_transaction;
    arm_stop_application_t arm_stop_application; /* resolved, never called */
    arm_stop_transaction_t arm_stop_transaction;
} arm4Lib_t;
extern arm4Lib_t arm4Lib;

typedef struct armAppContext {
    arm_app_start_handle_t appHandle;
    arm_id_t appId;
    arm_id_t tranId;
    char *groupName;
    char *instanceName;
    arm_buffer4_t subBuffer;
    int registered;
    int enabled;
} armAppContext;

typedef struct armTranContext {
    arm_tran_start_handle_t tranHandle;
    arm_buffer4_t subBuffer;
    arm_correlator_t current;
    arm_correlator_t parent;
    int started;
} armTranContext;

int armInitialize(armAppContext *app, const char *appName, const char *tranName);
int armStart(armAppContext *app, armTranContext *tran);
int armStop(armTranContext *tran, arm_int32_t status);
int armDestroy(armAppContext *app);
int armGetCorrelatorLength(const arm_correlator_t *correlator, arm_int16_t *length);

/* Base64 of all 512 bytes into a new text (*text, freed by the caller):
 * the text length plus one (685), or -1. */
int armBase64EncodeCorrelator(const char *correlator, char **text);
/* Decodes text into the 512-byte correlator (zero-filled behind the
 * bytes): the number of bytes (1 to 512), or -1. */
int armBase64DecodeCorrelator(const char *text, char *correlator);

#endif
