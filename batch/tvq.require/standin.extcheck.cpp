/* Temporary stand-ins; see standin.extcheck.h for the units that replace
 * them. */
#include "batch/tvq.require/standin.extcheck.h"

#include <stdio.h>
#include <stdlib.h>

#include "batch/tvq.require/tvq.extsched.h"

namespace tvqExtStandin {

namespace {

// CPUSET and RMS each keep the reason of their own last check, so a check of one does not
// overwrite the text that the other's error function returns.
char cpusetMsg[EXTSCHED_MSG_LEN];
char rmsMsg[EXTSCHED_MSG_LEN];

/* -1 with a reason when the text holds a section of any of the names. */
int refuseSection(const char *text, const char *const names[], char *msg) {
    // Cleared before the search, so that after a passing check the error function gives an empty
    // text and not the reason of an earlier refusal.
    if (msg) msg[0] = '\0';
    // The list of names must end with a null entry. The first name found is the one refused and
    // reported.
    for (int i = 0; names[i]; i++) {
        if (extSchedSection(text, names[i])) {
            if (msg)
                snprintf(msg, EXTSCHED_MSG_LEN,
                         "%s: %s external scheduling options cannot be checked in this build.",
                         "extSyntaxChk", names[i]);
            return -1;
        }
    }
    return 0;
}

// The buffer is shared by the PSET, X1 and CRAYLINUX error functions: a returned text lasts until
// the next of these calls.
const char *uncheckedText(const char *name) {
    static char msg[EXTSCHED_MSG_LEN];
    snprintf(msg, sizeof msg, "%s external scheduling options cannot be checked in this build", name);
    return msg;
}

} // namespace

struct cpusetExtSchedOpt {
    int unused;
};

// Null when memory runs out; the object is released with freeCpusetExtSchedOptObj.
struct cpusetExtSchedOpt *createCpusetExtSchedOptObj(void) {
    return static_cast<cpusetExtSchedOpt *>(calloc(1, sizeof(cpusetExtSchedOpt)));
}

void freeCpusetExtSchedOptObj(struct cpusetExtSchedOpt *obj) {
    free(obj);
}

// Both spellings of the section are refused. The option object is neither read nor filled.
int cpusetSyntaxCheck(const char *text, struct cpusetExtSchedOpt *) {
    static const char *const names[] = {"CPUSET", "SGI_CPUSET", nullptr};
    return refuseSection(text, names, cpusetMsg);
}

const char *cpusetStrError(void) {
    return cpusetMsg;
}

// Gives only 0 or -1 here, never the 1 that the declaration allows for.
int rmsSyntaxCheck(const char *text, struct config_param *) {
    static const char *const names[] = {"RMS", nullptr};
    return refuseSection(text, names, rmsMsg);
}

const char *getRmsErrStr(void) {
    return rmsMsg;
}

int psetSyntaxCheck(const char *text, void *, struct config_param *) {
    static const char *const names[] = {"PSET", nullptr};
    // No message buffer is passed: psetStrError builds its text when asked, whatever the code.
    return refuseSection(text, names, nullptr);
}

const char *psetStrError(int) {
    return uncheckedText("PSET");
}

int slurmSyntaxCheck(const char *text, void *) {
    static const char *const names[] = {"SLURM", nullptr};
    return refuseSection(text, names, nullptr);
}

int crayX1SyntaxCheck(const char *text, int *, struct config_param *) {
    static const char *const names[] = {"X1", nullptr};
    return refuseSection(text, names, nullptr);
}

const char *crayX1StrError(int) {
    return uncheckedText("X1");
}

int craylinuxSyntaxCheck(const char *text, char **, struct config_param *) {
    static const char *const names[] = {"CRAYLINUX", nullptr};
    return refuseSection(text, names, nullptr);
}

const char *craylinuxStrError(int) {
    return uncheckedText("CRAYLINUX");
}

} // namespace tvqExtStandin
