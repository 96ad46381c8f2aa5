/* Stand-in for the spool-directory checks. */
#include "batch/tvq.conf/standin.confother.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace {

const size_t kMaxSpoolPath = 4094;

bool windowsForm(const char *s) {
    if (s[0] == '\\' && s[1] == '\\') return true;
    return isalpha((unsigned char)s[0]) && s[1] == ':';
}

bool oneSideForm(const char *s) {
    return *s == '\0' || *s == '/' || *s == '%' || windowsForm(s);
}

} // namespace

int checkSpoolDir(char *path) {
    if (!path) return -1;
    if (strlen(path) > kMaxSpoolPath) return -1;
    char *bar = strchr(path, '|');
    if (!bar) {
        char *start = path;
        while (isspace((unsigned char)*start))
            start++;
        memmove(path, start, strlen(start) + 1);
        return oneSideForm(path) ? 0 : -1;
    }
    if (strchr(bar + 1, '|')) return -1;
    /* The unix half comes first, the windows half after the bar. */
    *bar = '\0';
    const char *unixHalf = path;
    while (isspace((unsigned char)*unixHalf))
        unixHalf++;
    bool ok =
        (*unixHalf == '/' || *unixHalf == '%') && (bar[1] == '\0' || windowsForm(bar + 1) || bar[1] == '%');
    *bar = '|';
    return ok ? 0 : -1;
}

int checkJobAttaDir(char *path) {
    if (!path) return 0;
    size_t len = strlen(path);
    if (len > 1 && (path[len - 1] == '/' || path[len - 1] == '\\')) path[len - 1] = '\0';
    if (checkSpoolDir(path) != 0) return 0;
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}
