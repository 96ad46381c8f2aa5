/* Preparing a run of the xsend programs and the helpers the submission
 * road shares around it. */
#include "batch/tvq.submit/tvq.xsendsel.h"

#include <ctype.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.hot.h"
#include "base/lib/keplib.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.xsendmod.h"

extern char **environ;

int isSetModifyFile = 0;
int isSetModifyEnvFile = 0;
char *additionXshiftInfo = nullptr;

namespace {

char *lineStrBuf = nullptr;
char *jobDespBuf = nullptr;
char *strBuf = nullptr;

bool isArgEscapable(char c) {
    return c == '(' || c == ' ' || c == ',' || c == ')' || c == '\\';
}

/* An ended argument: trailing white space cut unless escaped, then the
 * escaping backslashes removed. */
std::string finishArgument(const std::string &raw) {
    size_t end = raw.size();
    while (end > 0 && isspace(static_cast<unsigned char>(raw[end - 1]))) {
        size_t bs = 0;
        while (bs < end - 1 && raw[end - 2 - bs] == '\\')
            bs++;
        if (bs % 2 == 1) break;
        end--;
    }
    std::string out;
    for (size_t i = 0; i < end; i++) {
        if (raw[i] == '\\' && i + 1 < end && isArgEscapable(raw[i + 1])) {
            out += raw[i + 1];
            i++;
        } else {
            out += raw[i];
        }
    }
    return out;
}

void setNoMem(const char *call) {
    snprintf(errMsg, sizeof errMsg, "%s: %s() failed, %s.", "parseXsendNameAndArgs", call, strerror(errno));
}

/* Appends a finished entry, replacing an earlier one of the same name. */
void addEntry(LIST_T *list, xsendListEntry *entry) {
    xsendListEntry *old = findXsend(list, entry->name);
    if (old) {
        listInsertEntryBefore(list, &old->links, &entry->links);
        listRemoveEntry(list, &old->links);
        freeXsendNode(old);
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "addXsend: method <%s> is specified before: replace it", entry->name);
        return;
    }
    listInsertEntryAtBack(list, &entry->links);
}

} // namespace

namespace {

/* The modify files a pack removed and found gone: until a site program
 * runs again nothing writes them, so the next line of the same pack call
 * neither removes nor reads them again. */
struct GoneModifyFiles {
    unsigned run = 0;
    bool gone = false;
} goneFiles;

/* The two paths last made, the second right after the first so that
 * short paths share one page; each part has room for a whole path. */
struct ModifyPaths {
    size_t envAt;
    char text[2 * TVQ_XSEND_PATH_LEN];
    const char *param() const { return text; }
    const char *env() const { return text + envAt; }
    /* The second path is the first with the other base name: made from it,
     * it costs no second look-up of the process and user IDs.  A path
     * that may have been cut at its buffer's end is made on its own. */
    void make() {
        static constexpr char kParam[] = "/.tvqsubdeltaparm.", kEnv[] = "/.tvqsubdeltaenv.";
        xsendModifyFilePath_(text, 0);
        /* the path is cut to fit its part, so it always ends within it */
        size_t len = strlen(text);
        envAt = len + 1;
        char *env = text + envAt;
        /* Nothing after the base name holds a slash. */
        const char *base = strrchr(text, '/');
        if (!base || strncmp(base, kParam, sizeof kParam - 1) != 0 || len + 1 >= TVQ_XSEND_PATH_LEN - 1) {
            xsendModifyFilePath_(env, 1);
            return;
        }
        size_t dirLen = (size_t)(base - text), rest = len - dirLen - (sizeof kParam - 1);
        memcpy(env, text, dirLen);
        memcpy(env + dirLen, kEnv, sizeof kEnv - 1);
        memcpy(env + dirLen + sizeof kEnv - 1, base + sizeof kParam - 1, rest + 1);
    }
};
TQ_HOT ModifyPaths modifyPaths;

bool removed(const char *path) {
    /* unlink removes a link itself, never what it points to. */
    return unlink(path) == 0 || errno == ENOENT;
}

/* Outside a pack: the paths are made, their stale files not yet removed.
 * Only a site program writes the files, and every run of one comes after
 * xsendModifyFilesMayExist (or xsendRemoveStaleModifyFiles before the
 * child that decides on its own), which removes them first. */
bool removalWaits = false;

} // namespace

void xsendRemoveStaleModifyFiles(void) {
    if (!removalWaits) return;
    removalWaits = false;
    removed(modifyPaths.param());
    removed(modifyPaths.env());
}

void xsendModifyFilesMayExist(void) {
    xsendRemoveStaleModifyFiles();
    /* What is kept counts within one pack call only. */
    if (packMode) goneFiles.gone = false;
}

int xsendModifyFilesGone(void) {
    if (removalWaits) return 1;
    return packMode && goneFiles.gone && goneFiles.run == subPackRun ? 1 : 0;
}

void makeCleanToRunXsend(void) {
    if (!packMode) {
        modifyPaths.make();
        removalWaits = true;
    } else {
        /* A pack call removes them now: a removal left waiting by an
         * earlier submission of the process is done here too. */
        removalWaits = false;
        if (!xsendModifyFilesGone()) {
            modifyPaths.make();
            bool gone = removed(modifyPaths.param());
            gone = removed(modifyPaths.env()) && gone;
            goneFiles.gone = gone;
            goneFiles.run = subPackRun;
        }
    }
    putEnv("TVQ_SUB_MODIFY_FILE", modifyPaths.param());
    isSetModifyFile = 1;
    putEnv("TVQ_SUB_MODIFY_ENVFILE", modifyPaths.env());
    isSetModifyEnvFile = 1;
    putEnv("TVQ_SUB_POST", "N");
    if (logclass & LC_TRACE)
        tq_syslog(LOG_DEBUG3, "%s: \"TVQ_SUB_POST=N\" inserted as environment variable.",
                  "makeCleanToRunXsend()");
}

char *unwrapCommandLine(const char *command) {
    free(lineStrBuf);
    free(jobDespBuf);
    lineStrBuf = jobDespBuf = nullptr;
    lineStrBuf = command ? strdup(command) : nullptr;
    if (!lineStrBuf) {
        tvqerrno = TVQE_NO_MEM;
        return nullptr;
    }
    static const char marker[] = "SCRIPT_\n";
    char *open = strstr(lineStrBuf, marker);
    if (!open) {
        jobDespBuf = strdup(lineStrBuf);
    } else {
        char *body = open + strlen(marker);
        char *close = strstr(body, marker);
        if (!close) {
            jobDespBuf = strdup(body);
        } else {
            char *cut = close;
            while (cut > body && cut[-1] != '\n')
                cut--;
            jobDespBuf = strndup(body, static_cast<size_t>(cut - body));
            if (jobDespBuf) {
                char *prevNl = nullptr;
                for (char *p = jobDespBuf; *p; p++) {
                    if (*p != '\n') continue;
                    if (prevNl) {
                        bool text = false;
                        for (char *q = prevNl + 1; q < p; q++)
                            if (!isspace(static_cast<unsigned char>(*q))) text = true;
                        if (text) *prevNl = ';';
                    }
                    *p = ' ';
                    prevNl = p;
                }
            }
        }
    }
    if (!jobDespBuf) tvqerrno = TVQE_NO_MEM;
    return jobDespBuf;
}

char *addBackSlashs(const char *text) {
    if (!text || !*text) return const_cast<char *>(text);
    free(strBuf);
    size_t n = strlen(text);
    strBuf = static_cast<char *>(malloc(2 * n + 1));
    if (!strBuf) return nullptr;
    char *o = strBuf;
    for (const char *p = text; *p; p++) {
        if (*p == '`' || *p == '"' || *p == '\\' || *p == '$') *o++ = '\\';
        *o++ = *p;
    }
    *o = '\0';
    return strBuf;
}

char *catenateXsendArguments(char *prev, const char *arg, int len) {
    std::string out;
    if (prev) {
        out = prev;
        out += ' ';
    }
    if (!arg || !*arg || len <= 0) {
        out += "''";
    } else {
        bool inQuote = false;
        for (int i = 0; i < len && arg[i]; i++) {
            if (arg[i] == '\'') {
                if (inQuote) out += '\'';
                inQuote = false;
                out += "\\'";
            } else {
                if (!inQuote) out += '\'';
                inQuote = true;
                out += arg[i];
            }
        }
        if (inQuote) out += '\'';
    }
    free(prev);
    char *result = strdup(out.c_str());
    if (!result)
        snprintf(errMsg, sizeof errMsg, "%s: %s() failed, %s.", "catenateXsendArguments", "calloc ",
                 strerror(errno));
    return result;
}

int parseXsendNameAndArgs(const char *text, LIST_T **listp) {
    if (!text) return XSEND_PARSE_OK;
    LIST_T *list = nullptr;
    if (listp) {
        list = listCreate("xsend list");
        if (!list) {
            setNoMem("listCreate");
            return XSEND_PARSE_NOMEM;
        }
    }
    std::string s(text);
    size_t i = 0;
    int rc = XSEND_PARSE_OK;
    bool haveName = false;             /* a name since the start or the last list */
    xsendListEntry *current = nullptr; /* entry of that name (with a list) */
    while (rc == XSEND_PARSE_OK && i < s.size()) {
        char c = s[i];
        if (c == ' ') {
            i++;
        } else if (c == ')') {
            rc = XSEND_PARSE_PAREN;
        } else if (c == '(') {
            if (!haveName) {
                rc = XSEND_PARSE_NONAME;
                break;
            }
            size_t open = i++;
            int count = 1;
            std::string args;
            char *quoted = nullptr;
            bool done = false;
            while (rc == XSEND_PARSE_OK && !done) {
                /* one argument */
                while (i < s.size() && s[i] == ' ')
                    i++;
                std::string raw;
                while (true) {
                    if (i >= s.size()) {
                        rc = XSEND_PARSE_PAREN;
                        break;
                    }
                    if (count > XSEND_MAX_ARGS) {
                        rc = XSEND_PARSE_NARGS;
                        break;
                    }
                    char a = s[i];
                    if (a == '\\' && i + 1 < s.size() && isArgEscapable(s[i + 1])) {
                        raw += a;
                        raw += s[i + 1];
                        i += 2;
                        continue;
                    }
                    if (a == '(') {
                        rc = XSEND_PARSE_PAREN;
                        break;
                    }
                    if (a == ',' || a == ')') break;
                    raw += a;
                    i++;
                }
                if (rc != XSEND_PARSE_OK) break;
                std::string arg = finishArgument(raw);
                if (arg.size() > XSEND_MAX_ARGLEN) {
                    rc = XSEND_PARSE_ARGLEN;
                    break;
                }
                if (list) {
                    quoted = catenateXsendArguments(quoted, arg.c_str(), static_cast<int>(arg.size()));
                    if (!quoted) {
                        rc = XSEND_PARSE_NOMEM;
                        break;
                    }
                }
                if (s[i] == ',') {
                    i++;
                    count++;
                } else {
                    done = true;
                    i++;
                }
            }
            if (rc != XSEND_PARSE_OK) {
                free(quoted);
                break;
            }
            if (current) {
                size_t closeAt = s.find(')', open + 1);
                current->rawArgs = strndup(s.c_str() + open + 1, closeAt - open - 1);
                if (!current->rawArgs) {
                    free(quoted);
                    setNoMem("calloc");
                    rc = XSEND_PARSE_NOMEM;
                    break;
                }
                free(current->quotedArgs);
                current->quotedArgs = quoted;
            } else {
                free(quoted);
            }
            haveName = false;
            current = nullptr;
        } else {
            size_t start = i;
            while (i < s.size() && s[i] != ' ' && s[i] != '(' && s[i] != ')')
                i++;
            if (i < s.size() && s[i] == ')') {
                rc = XSEND_PARSE_PAREN;
                break;
            }
            haveName = true;
            current = nullptr;
            if (list) {
                xsendListEntry *e = static_cast<xsendListEntry *>(calloc(1, sizeof *e));
                if (e) e->name = strndup(s.c_str() + start, i - start);
                if (!e || !e->name) {
                    free(e);
                    setNoMem("calloc");
                    rc = XSEND_PARSE_NOMEM;
                    break;
                }
                addEntry(list, e);
                current = e;
            }
        }
    }
    if (rc == XSEND_PARSE_OK) {
        if (listp) *listp = list;
    } else {
        freeXsendList(list);
    }
    return rc;
}

xsendListEntry *findXsend(LIST_T *list, const char *name) {
    if (!list || !name) return nullptr;
    LIST_ITERATOR_T it;
    listIteratorAttach(&it, list);
    for (LIST_ENTRY_T *e = listIteratorGetCurEntry(&it); e; listIteratorNext(&it, &e)) {
        xsendListEntry *x = reinterpret_cast<xsendListEntry *>(e);
        if (x->name && strcmp(x->name, name) == 0) return x;
    }
    return nullptr;
}

void freeXsendNode(xsendListEntry *entry) {
    if (!entry) return;
    free(entry->name);
    free(entry->quotedArgs);
    free(entry->rawArgs);
    free(entry);
}

void freeXsendList(LIST_T *list) {
    if (!list) return;
    listDestroy(list, [](LIST_ENTRY_T *e) { freeXsendNode(reinterpret_cast<xsendListEntry *>(e)); });
}

int parseXshiftNameAndArgs(const char *text, char **msg) {
    int rc = parseXsendNameAndArgs(text, nullptr);
    char buf[XSHIFT_MSG_LEN];
    const char *v = text ? text : "";
    switch (rc) {
    case XSEND_PARSE_OK: {
        char *copy = strdup(v);
        if (!copy) return -1;
        free(additionXshiftInfo);
        additionXshiftInfo = copy;
        putEnv("TVQ_SWITCH_ADDITIONAL", additionXshiftInfo);
        return 0;
    }
    case XSEND_PARSE_PAREN:
        snprintf(buf, sizeof buf, "%s: Parentheses specifying xshift arguments do not match", v);
        break;
    case XSEND_PARSE_NONAME:
        snprintf(buf, sizeof buf, "%s: Incorrect use of xshift argument parentheses", v);
        break;
    case XSEND_PARSE_NARGS:
        snprintf(buf, sizeof buf, "%s: The number of xshift arguments exceeds %d", v, XSEND_MAX_ARGS);
        break;
    case XSEND_PARSE_ARGLEN:
        snprintf(buf, sizeof buf, "%s: xshift argument exceeds %d characters", v, XSEND_MAX_ARGLEN);
        break;
    default: return -1;
    }
    if (msg && *msg)
        snprintf(*msg, XSHIFT_MSG_LEN, "%s", buf);
    else
        fputs(buf, stderr);
    return -1;
}

char *cmd_jobArray2Str(const struct jobArrayID *id) {
    if (!id) return nullptr;
    int n = id->arrayIndex.indexRangeCnt > 0 ? id->arrayIndex.indexRangeCnt : 0;
    size_t size = static_cast<size_t>(n + 1) * 45;
    char *buf = static_cast<char *>(calloc(size, 1));
    if (!buf) {
        perror("calloc");
        return nullptr;
    }
    size_t used = static_cast<size_t>(snprintf(buf, size, "%d", id->baseID));
    if (n > 0 && id->arrayIndex.indexRangeStart && id->arrayIndex.indexRangeEnd &&
        id->arrayIndex.indexRangeStep) {
        used += static_cast<size_t>(snprintf(buf + used, size - used, "["));
        for (int i = 0; i < n && used < size; i++) {
            const char *sep = i ? ", " : "";
            int s = id->arrayIndex.indexRangeStart[i];
            int e = id->arrayIndex.indexRangeEnd[i];
            if (s != e)
                used += static_cast<size_t>(snprintf(buf + used, size - used, "%s%d-%d:%d", sep, s, e,
                                                     id->arrayIndex.indexRangeStep[i]));
            else
                used += static_cast<size_t>(snprintf(buf + used, size - used, "%s%d", sep, s));
        }
        if (used < size) snprintf(buf + used, size - used, "]");
    }
    return buf;
}

int saveProcessEnvVars(hTab *table) {
    return saveEnvVarsOf(table, environ);
}

int saveEnvVarsOf(hTab *table, char *const *entries) {
    if (!table) return -1;
    h_initTab_(table, 50);
    /* The name is taken into a buffer of its own only when it is long:
     * the table keeps its own copy of every name. */
    char shortName[256];
    for (char *const *env = entries; env && *env; env++) {
        const char *eq = zfc_strchr(*env, '=');
        if (!eq) continue;
        size_t nameLen = static_cast<size_t>(eq - *env);
        char *longName = nullptr;
        char *name = shortName;
        if (nameLen >= sizeof shortName) {
            longName = static_cast<char *>(malloc(nameLen + 1));
            if (!longName) {
                tvqerrno = TVQE_NO_MEM;
                h_delTab_(table);
                return -1;
            }
            name = longName;
        }
        memcpy(name, *env, nameLen);
        name[nameLen] = '\0';
        int isNew = 0;
        hEnt *ent = h_addEnt_(table, name, &isNew);
        free(longName);
        if (!ent) {
            tvqerrno = TVQE_NO_MEM;
            h_delTab_(table);
            return -1;
        }
        if (isNew) {
            char *value = strdup(eq + 1);
            if (!value) {
                tvqerrno = TVQE_NO_MEM;
                h_delTab_(table);
                return -1;
            }
            ent->hData = reinterpret_cast<int *>(value);
        } else {
            tq_syslog(LOG_DEBUG, "%s: %s appears once again", "saveProcessEnvVars()", *env);
        }
    }
    return 0;
}
