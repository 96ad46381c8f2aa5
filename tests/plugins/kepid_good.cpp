/* A complete user-identity plug-in for the tests: cluster names are the
 * account names with a "P_" prefix, and every cluster name maps to user ID
 * 4242 except "P_missing".  Built a second time with KEPID_NO_OSUID to
 * give a plug-in that lacks getOSUid_. */
#include <stdio.h>
#include <string.h>
#include <sys/types.h>

namespace {
int put(const char *text, char *buf, unsigned int size) {
    if (!buf || strlen(text) + 1 > size) return 3;
    memcpy(buf, text, strlen(text) + 1);
    return 0;
}
} // namespace

extern "C" {

int getTAVUser_(char *tavUserName, unsigned int size) {
    return put("P_self", tavUserName, size);
}

int getTAVUserByName_(const char *osUserName, char *tavUserName, unsigned int size) {
    char buf[256];
    snprintf(buf, sizeof buf, "P_%s", osUserName);
    return put(buf, tavUserName, size);
}

int getTAVUserByUid_(uid_t uid, char *tavUserName, unsigned int size) {
    char buf[64];
    snprintf(buf, sizeof buf, "P_uid%d", (int)uid);
    return put(buf, tavUserName, size);
}

int getOSUserName_(const char *tavUserName, char *osUserName, unsigned int size) {
    if (strncmp(tavUserName, "P_", 2) != 0) return 29;
    return put(tavUserName + 2, osUserName, size);
}

#ifndef KEPID_NO_OSUID
int getOSUid_(const char *tavUserName, uid_t *uid) {
    if (strcmp(tavUserName, "P_missing") == 0) return 29;
    *uid = 4242;
    return 0;
}
#endif
}
