/* The account mapping file .tavhosts: lines "name accounts [send|recv]"
 * that map the submitting user's account to accounts elsewhere, turned into
 * the text the job file carries in TVQ_ACCT_MAP. */
#include <ctype.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.id.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subjob.h"

// Lookup used by acctMapGet, held in a pointer so that another one can be put in its place. The
// result must supply pw_dir and pw_uid.
struct passwd *(*acctMapGetPw)(const char *user) = getpwdirtavuser_;

namespace {

/* Kept characters of a name or accounts field. */
const size_t ACCT_FIELD_MAX = 59;

// The cast matters for bytes above 127: a negative char passed to isspace is undefined.
bool isWhite(char c) {
    return isspace((unsigned char)c) != 0;
}

/* The next white-space separated word starting at *p; empty at the end. */
std::string nextWord(const char *&p) {
    // p is moved past the word, so repeated calls walk along the line.
    while (*p != '\0' && isWhite(*p))
        p++;
    const char *start = p;
    while (*p != '\0' && !isWhite(*p))
        p++;
    return std::string(start, (size_t)(p - start));
}

bool debugOn() {
    return (logclass & (LC_EXEC | LC_TRACE)) != 0;
}

} // namespace

// For the line: u1 "a1 a2" send, the results are u1, a1 a2 and send. A missing direction gives
// null, and text after the direction is ignored. The outputs are set only once all copies exist,
// so -1 leaves them untouched; on success the caller frees them.
int tvq_parseAcctMappingLine(const char *line, char **name, char **accounts, char **direction) {
    if (line == nullptr || name == nullptr || accounts == nullptr || direction == nullptr) return -1;
    try {
        const char *p = line;
        std::string first = nextWord(p);
        if (first.empty() || first.find('"') != std::string::npos) return -1;
        while (*p != '\0' && isWhite(*p))
            p++;
        if (*p == '\0') return -1;
        std::string acct;
        if (*p != '"') {
            acct = nextWord(p);
            if (acct.find('"') != std::string::npos) return -1;
        } else {
            p++;
            while (*p != '\0' && isWhite(*p))
                p++;
            // Blanks after the opening quote are already skipped, so a quote found right at p
            // means an empty field, which is refused.
            const char *close = strchr(p, '"');
            if (close == nullptr || close == p) return -1;
            // The closing quote must end the field; otherwise "a1"send would be read as two
            // fields.
            if (close[1] != '\0' && !isWhite(close[1])) return -1;
            acct.assign(p, (size_t)(close - p));
            while (!acct.empty() && isWhite(acct.back()))
                acct.pop_back();
            if (acct.empty()) return -1;
            p = close + 1;
        }
        std::string dir = nextWord(p);
        if (!dir.empty() && dir != "send" && dir != "recv") return -1;
        char *n = strdup(first.c_str());
        char *a = strdup(acct.c_str());
        char *d = dir.empty() ? nullptr : strdup(dir.c_str());
        if (n == nullptr || a == nullptr || (!dir.empty() && d == nullptr)) {
            free(n);
            free(a);
            free(d);
            return -1;
        }
        *name = n;
        *accounts = a;
        *direction = d;
        return 0;
    } catch (...) {
        return -1;
    }
}

// Returns malloc'd text that the caller owns, or null. *fail is set to 1 only when memory runs out
// and is not cleared here, so the caller must set it to 0 first to tell that case from a missing
// or refused file.
char *acctMapGet(int *fail, const char *user) {
    static const char fname[] = "acctMapGet()";
    struct passwd *pw = user != nullptr ? acctMapGetPw(user) : nullptr;
    if (pw == nullptr || pw->pw_dir == nullptr) {
        if (debugOn())
            tq_syslog(LOG_DEBUG, "%s: Fail to get password dir for user %s", fname, user ? user : "");
        return nullptr;
    }
    uid_t uid = pw->pw_uid;
    std::string path;
    try {
        path = std::string(pw->pw_dir) + "/.tavhosts";
    } catch (...) {
        if (fail) *fail = 1;
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        if (debugOn()) tq_syslog(LOG_DEBUG, "%s: %s doesn't exist", fname, path.c_str());
        return nullptr;
    }
    /* Somebody else's file, or one others may change or read, would let a
     * third party choose where the job's accounts map to. */
    if ((st.st_uid != 0 && st.st_uid != uid) || (st.st_mode & 0066) != 0) {
        // The mask 0066 covers read and write for group and others: mode 0600 passes, while 0640
        // and 0644 are refused.
        tq_syslog(LOG_ERR, "%s: Permissions on .tavhosts incorrect.", fname);
        return nullptr;
    }
    FILE *fp = tqOpenText(path.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
    if (fp == nullptr) {
        if (debugOn()) tq_syslog(LOG_DEBUG, "%s: Fail to open file <%s>", fname, path.c_str());
        return nullptr;
    }
    size_t size = 256;
    // Zeroed, so a file without a usable line gives an empty string and not null.
    char *text = (char *)calloc(size, 1);
    if (text == nullptr) {
        fclose(fp);
        if (fail) *fail = 1;
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    size_t used = 0;
    char *line;
    while ((line = getNextLine_(fp, 1)) != nullptr) {
        char *n = nullptr, *a = nullptr, *d = nullptr;
        // A bad line is skipped and does not spoil the rest of the file.
        if (tvq_parseAcctMappingLine(line, &n, &a, &d) != 0) {
            if (debugOn())
                tq_syslog(LOG_DEBUG, "%s: invalid line <%s> in file <%s>", fname, line, path.c_str());
            continue;
        }
        char nameF[ACCT_FIELD_MAX + 1], acctF[ACCT_FIELD_MAX + 1];
        // Both fields are cut to ACCT_FIELD_MAX characters, which also bounds what one line can
        // add to the text.
        snprintf(nameF, sizeof nameF, "%s", n);
        snprintf(acctF, sizeof acctF, "%s", a);
        bool recv = d != nullptr && strcmp(d, "recv") == 0;
        free(n);
        free(a);
        free(d);
        if (recv) {
            if (debugOn())
                tq_syslog(LOG_DEBUG, "%s: Ignore line <%s> in file <%s>", fname, line, path.c_str());
            continue;
        }
        // A blank separates the name from the accounts in the result, so blanks inside the
        // accounts become commas: 'a1 a2' turns into 'a1,a2'.
        for (char *c = acctF; *c != '\0'; c++)
            if (isWhite(*c)) *c = ',';
        if (strcmp(acctF, "+") == 0) continue;
        // The 2 counts the blank after each field, and the + 1 below is for the terminator. 'u1'
        // with 'a1,a2' adds 2 + 5 + 2 = 9.
        size_t add = strlen(nameF) + strlen(acctF) + 2;
        if (used + add + 1 > size) {
            /* Doubled, so that a long file costs a few copies of the text. */
            size_t grow = size;
            while (used + add + 1 > grow)
                grow *= 2;
            // Kept in a second pointer, because a failed realloc leaves the old block allocated
            // and it must still be freed.
            char *grown = (char *)realloc(text, grow);
            if (grown == nullptr) {
                free(text);
                fclose(fp);
                if (fail) *fail = 1;
                tvqerrno = TVQE_NO_MEM;
                return nullptr;
            }
            text = grown;
            size = grow;
        }
        // used stays at the terminator, so the next pair overwrites it. The room was secured
        // above, so snprintf's return is the length really written.
        used += (size_t)snprintf(text + used, size - used, "%s %s ", nameF, acctF);
    }
    fclose(fp);
    return text;
}

// Takes ownership of text, which must be malloc'd or null; null clears the map. The old map is
// freed first, so text must not be the current useracctmap.
void acctMapReplace(char *text) {
    free(useracctmap);
    useracctmap = text;
}
