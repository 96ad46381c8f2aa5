/* Response-time instrumentation over a run-time loaded library. */
#include "batch/tvq.require/tvq.arm.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.require/tvq.arm.int.h"

const char *tvqArmLibDir = "/usr/lib";
arm4Lib_t arm4Lib = {0,       0,       1,       nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

namespace {

bool ownerAllowed(uid_t uid) {
    if (uid == 0) return true;
    struct passwd *pw = getpwuid(uid);
    return pw && strcmp(pw->pw_name, "bin") == 0;
}

void clearEntries() {
    arm4Lib.arm_destroy_application = nullptr;
    arm4Lib.arm_get_correlator_length = nullptr;
    arm4Lib.arm_register_application = nullptr;
    arm4Lib.arm_register_transaction = nullptr;
    arm4Lib.arm_start_application = nullptr;
    arm4Lib.arm_start_transaction = nullptr;
    arm4Lib.arm_stop_application = nullptr;
    arm4Lib.arm_stop_transaction = nullptr;
}

void initARM4Lib() {
    static const char fname[] = "initARM4Lib";
    std::string path = std::string(tvqArmLibDir) + "/" + "libarm4.so";
    tq_syslog(LOG_DEBUG, "%s: ARM4: lib path = %s", fname, path.c_str());
    arm4Lib.loadTried = 1;
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (!ownerAllowed(st.st_uid)) {
            tq_syslog(LOG_WARNING, "%s: ARM4: Library %s must be owned by root", fname, path.c_str());
            return;
        }
        if (st.st_mode & (S_IWGRP | S_IWOTH)) {
            tq_syslog(LOG_WARNING, "%s: ARM4: Library %s must not be writable by group or other", fname,
                      path.c_str());
            return;
        }
    } else {
        tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", fname, "stat");
    }
    tq_syslog(LOG_DEBUG, "%s: ARM4: Loading arm4 library ...", fname);
    void *h = soOpen_(path.c_str());
    if (!h) {
        tq_syslog(LOG_ERR, "%s: ARM4: Failed to load ARM4 library %s", fname, path.c_str());
        return;
    }
    arm4Lib.handle = h;
    bool ok = true;
    auto sym = [&](const char *name) {
        void *p = soSym_(h, name);
        if (!p) ok = false;
        return p;
    };
    arm4Lib.arm_register_application = (arm_register_application_t)sym("arm_register_application");
    arm4Lib.arm_register_transaction = (arm_register_transaction_t)sym("arm_register_transaction");
    arm4Lib.arm_start_application = (arm_start_application_t)sym("arm_start_application");
    arm4Lib.arm_start_transaction = (arm_start_transaction_t)sym("arm_start_transaction");
    arm4Lib.arm_stop_application = (arm_stop_application_t)sym("arm_stop_application");
    arm4Lib.arm_stop_transaction = (arm_stop_transaction_t)sym("arm_stop_transaction");
    arm4Lib.arm_destroy_application = (arm_destroy_application_t)sym("arm_destroy_application");
    arm4Lib.arm_get_correlator_length = (arm_get_correlator_length_t)sym("arm_get_correlator_length");
    if (!ok) {
        tq_syslog(LOG_ERR, "%s: ARM4: Failed to load symbols from ARM4 library", fname);
        clearEntries();
        return;
    }
    tq_syslog(LOG_DEBUG, "%s: ARM4: Successfully loaded ARM4", fname);
    arm4Lib.notLoaded = 0;
}

/* 0 when the library may be called; else the result the caller returns. */
int ready() {
    if (!arm4Lib.enabled) return 1;
    if (!arm4Lib.loadTried) initARM4Lib();
    if (arm4Lib.notLoaded) {
        tqerrno = TQE_INTERNAL;
        return 1;
    }
    return 0;
}

bool tracing() {
    return (logclass & LC_TRACE) != 0;
}

} // namespace

int armInitialize(armAppContext *app, const char *appName, const char *tranName) {
    static const char fname[] = "armInitialize";
    if (!app) return 1;
    arm4Lib.enabled = app->enabled;
    if (int rc = ready()) return rc;
    arm_int32_t rc = arm4Lib.arm_register_application(appName, nullptr, 0, nullptr, &app->appId);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to register application %d", fname, rc);
        app->registered = 0;
        return 3;
    }
    app->registered = 1;
    rc = arm4Lib.arm_start_application(&app->appId, app->groupName, app->instanceName, 0, nullptr,
                                       &app->appHandle);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to start application %d", fname, rc);
        return 4;
    }
    if (!tranName) return 0;
    rc = arm4Lib.arm_register_transaction(&app->appId, tranName, nullptr, 0, &app->subBuffer, &app->tranId);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to register transaction %d", fname, rc);
        return 5;
    }
    return 0;
}

int armStart(armAppContext *app, armTranContext *tran) {
    static const char fname[] = "armStart";
    if (int rc = ready()) return rc;
    if (!app || !tran) return 2;
    if (!app->registered) {
        if (tracing()) tq_syslog(LOG_DEBUG, "%s: ARM4: Appliation not registered", fname);
        return 2;
    }
    if (tran->started) {
        if (tracing()) tq_syslog(LOG_DEBUG, "%s: ARM4: Transaction already started", fname);
        return 2;
    }
    arm_int32_t rc = arm4Lib.arm_start_transaction(app->appHandle, &app->tranId, &tran->parent, 0,
                                                   &tran->subBuffer, &tran->tranHandle, &tran->current);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to start ARM transaction, %d", fname, rc);
        return 6;
    }
    tran->started = 1;
    return 0;
}

int armStop(armTranContext *tran, arm_int32_t status) {
    static const char fname[] = "armStop";
    if (int rc = ready()) return rc;
    if (!tran || !tran->started) {
        if (tracing()) tq_syslog(LOG_DEBUG, "%s: ARM4: Transaction is not started", fname);
        return 2;
    }
    arm_int32_t rc = arm4Lib.arm_stop_transaction(tran->tranHandle, status, 0, nullptr);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to stop ARM transaction, %d", fname, rc);
        return 7;
    }
    tran->started = 0;
    return 0;
}

int armDestroy(armAppContext *app) {
    static const char fname[] = "armDestroy";
    if (int rc = ready()) return rc;
    if (!app) return 2;
    arm_int32_t rc = arm4Lib.arm_destroy_application(&app->appId, 0, nullptr);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to destroy ARM application, %d", fname, rc);
        return 8;
    }
    app->registered = 0;
    return 0;
}

int armGetCorrelatorLength(const arm_correlator_t *correlator, arm_int16_t *length) {
    static const char fname[] = "armGetCorrelatorLength";
    if (int rc = ready()) return rc;
    arm_int32_t rc = arm4Lib.arm_get_correlator_length(correlator, length);
    if (rc < 0) {
        tq_syslog(LOG_WARNING, "%s: ARM4: Failed to get correlator length, %d", fname, rc);
        return 9;
    }
    return 0;
}

int armBase64EncodeCorrelator(const char *correlator, char **text) {
    static const char fname[] = "armBase64EncodeCorrelator";
    if (!correlator || !text) return -1;
    char *buf = (char *)calloc(1024, 1);
    if (!buf) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return -1;
    }
    int n = encodeBase64((const unsigned char *)correlator, ARM_CORR_MAX_LENGTH, buf, 1024);
    if (n <= 0) {
        tq_syslog(LOG_WARNING, "%s: encodeBase64 failed.", fname);
        free(buf);
        return -1;
    }
    if (tracing()) tq_syslog(LOG_DEBUG, "%s: encodeBase64 %s.", fname, buf);
    *text = buf;
    return n;
}

int armBase64DecodeCorrelator(const char *text, char *correlator) {
    static const char fname[] = "armBase64DecodeCorrelator";
    if (!text || !correlator) return -1;
    size_t size = strlen(text) * 3 / 4;
    unsigned char *buf = (unsigned char *)calloc(size ? size : 1, 1);
    if (!buf) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", fname, "calloc");
        return -1;
    }
    int n = size ? decodeBase64(text, buf, (int)size) : 0;
    if (n > ARM_CORR_MAX_LENGTH) {
        tq_syslog(LOG_WARNING, "%s: decodeBase64 error.", fname);
        free(buf);
        return -1;
    }
    if (n <= 0) {
        tq_syslog(LOG_WARNING, "%s: decodeBase64 failed.", fname);
        free(buf);
        return -1;
    }
    memset(correlator, 0, ARM_CORR_MAX_LENGTH);
    memcpy(correlator, buf, n);
    free(buf);
    return n;
}
