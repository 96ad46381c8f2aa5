/* Section helpers: keyword tables, Begin and End lines of files,
 * horizontal sections, the administrators list and the UDP port range
 * check. */
#include "base/lib/lib.confsect.h"

#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <new>
#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.id.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.number.h"
#include "base/lib/lib.words.h"

namespace {

using tqconf::skipBlanks;
using tqconf::Word;

void confWarning() {
    setenv("TAV_CONF_WARNING", "y", 1);
}

/* Logical lines of an open file. */
struct FileLines {
    FILE *fp;
    char *next(int *lineNum) { return getNextLineC_(fp, lineNum, 1); }
};

/* Stores a copy of value ("-" as the empty string) in the row. */
void storeValue(keymap &row, const char *value) {
    free(row.val);
    row.val = value ? strdup(strcmp(value, "-") == 0 ? "" : value) : nullptr;
}

/* One row of a vertical section onto the columns of the table. */
int mapRow(keymap *keyList, char *line, char *(*nextValue)(char **, char, char), bool ownsOld) {
    if (!keyList) return -1;
    int columns = 0;
    for (keymap *k = keyList; k->key; k++) {
        if (ownsOld) free(k->val);
        k->val = nullptr;
        if (k->position != -1) columns++;
    }
    int index = 0;
    bool extra = false;
    char *cursor = line;
    char *value;
    while (line && (value = nextValue(&cursor, '(', ')')) != nullptr) {
        for (keymap *k = keyList; k->key; k++)
            if (k->position == index) storeValue(*k, value);
        if (index++ >= columns) {
            extra = true; /* a value without a column */
            break;
        }
    }
    if (index == columns && !extra) return 0;
    freekeyval(keyList);
    return -1;
}

} // namespace

namespace tqconf {

HLine horizontalLine(const char *line, std::string &key, std::string &value) {
    char *cursor = const_cast<char *>(line);
    Word w;
    key = w.next(&cursor) ? w.text : "";
    size_t eq = key.find('=');
    if (eq != std::string::npos) key.resize(eq);
    value.clear();
    const char *v = strchr(line, '=');
    if (!v) return HL_NO_EQUAL;
    v++;
    while (*v == ' ' || *v == '\t')
        v++;
    if (*v == '\0') return HL_NO_VALUE;
    if (*v == '(') {
        const char *close = zfc_strrchr(v + 1, ')');
        value.assign(v + 1, close ? close : v + strlen(v));
        /* "()" holds nothing, the same as nothing after the '='. */
        if (value.empty()) return HL_NO_VALUE;
    } else {
        value = v;
    }
    return HL_VALUE;
}

bool horizontalRefused(const char *line, FILE *fp, int *lineNum, const char *who, const char *fname,
                       const char *shown, const char *sectionName) {
    if (!line || !strchr(line, '=')) return false;
    tq_syslog(
        LOG_ERR,
        "%s: File %s at line %d: Horizontal %s section not implemented yet; use vertical format; section "
        "ignored",
        who, fname ? fname : "", lineNum ? *lineNum : 0, shown);
    doSkipSection(fp, lineNum, fname, sectionName);
    return true;
}

} // namespace tqconf

int LiC_checkKeywords(struct keymap *keyList, const char *key) {
    if (!keyList || !key) return -1;
    for (int i = 0; keyList[i].key; i++)
        if (strcasecmp(keyList[i].key, key) == 0) return i;
    return -1;
}

int putValue(struct keymap *keyList, const char *key, const char *value) {
    int row = LiC_checkKeywords(keyList, key);
    if (row < 0) return -1;
    storeValue(keyList[row], value);
    return 0;
}

void freekeyval(struct keymap *keyList) {
    if (!keyList) return;
    for (keymap *k = keyList; k->key; k++) {
        free(k->val);
        k->val = nullptr;
    }
}

int keyMatch(struct keymap *keyList, char *line, int exact) {
    if (!keyList) return 0;
    for (keymap *k = keyList; k->key; k++)
        k->position = -1;
    if (!keyList[0].key || !line) return 0;
    char *cursor = line;
    Word w;
    for (int column = 0; w.next(&cursor); column++) {
        int row = LiC_checkKeywords(keyList, w.text);
        if (row < 0 || keyList[row].position != -1) return 0;
        keyList[row].position = column;
    }
    if (exact)
        for (keymap *k = keyList; k->key; k++)
            if (k->position == -1) return 0;
    return 1;
}

char *getNextValue(char **line) {
    return getNextValueQ_(line, '(', ')');
}

int mapValues(struct keymap *keyList, char *line) {
    return mapRow(keyList, line, getNextValueQ_, true);
}

int mapValuesNoStrip(struct keymap *keyList, char *line) {
    return mapRow(keyList, line, getNextValueQLong_, false);
}

char *getBeginLine(FILE *fp, int *lineNum) {
    int local = 0;
    if (!fp) return nullptr;
    return tqconf::beginLine(FileLines{fp}, lineNum ? lineNum : &local, [](const char *, const char *) {});
}

char *getBeginLineWarning(FILE *fp, int *lineNum, const char *fname) {
    int local = 0;
    if (!fp) return nullptr;
    if (!lineNum) lineNum = &local;
    return tqconf::beginLine(FileLines{fp}, lineNum, [&](const char *word, const char *) {
        if (word[0] != '#')
            tq_syslog(LOG_WARNING, "%s: line %d at file %s: section begin expected, ignore line.",
                      "getBeginLineWarning", *lineNum, fname ? fname : "");
    });
}

char *getBeginLineFilterInclude(FILE *fp, int *lineNum, int *beginFlag, const char *fname, int *includeFlag,
                                int *errFlag) {
    static const char fn[] = "getBeginLineFilterInclude()";
    int local = 0;
    if (!fp) return nullptr;
    if (!lineNum) lineNum = &local;
    const char *f = fname ? fname : "";
    for (;;) {
        char *line = getNextLineC_(fp, lineNum, 0);
        if (!line) return nullptr;
        char *cursor = line;
        Word w;
        if (!w.next(&cursor)) continue;
        if (w.is("#include")) {
            bool included = includeFlag && *includeFlag == 1;
            if (!included && !(beginFlag && *beginFlag == 1)) return line;
            if (included)
                tq_syslog(
                    LOG_ERR,
                    "%s: %s around line %d: Cannot use #include syntax in a file that is already included "
                    "in configuration. #include line ignored.",
                    fn, f, *lineNum);
            else
                tq_syslog(
                    LOG_ERR,
                    "%s: %s around line %d: All configuration #include lines must come before any sections "
                    "in the configuration file. #include line ignored.",
                    fn, f, *lineNum);
            if (errFlag) *errFlag = 1;
            continue;
        }
        char *joined = spliceLine(line, fp, lineNum);
        if (!joined) return nullptr;
        cursor = joined;
        if (w.next(&cursor) && w.is("begin")) {
            if (beginFlag) *beginFlag = 1;
            return skipBlanks(cursor);
        }
    }
}

int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName) {
    if (!line) return 0;
    char *cursor = line;
    Word w;
    if (!w.next(&cursor) || !w.is("end")) return 0;
    const char *f = fname ? fname : "";
    const char *sec = sectionName ? sectionName : "";
    int n = lineNum ? *lineNum : 0;
    if (!w.next(&cursor)) {
        tq_syslog(LOG_ERR,
                  "%s(%d): section %s ended without section name. Section should end with 'End %s'. Missing "
                  "section name ignored, creating %s",
                  f, n, sec, sec, sec);
        confWarning();
    } else if (!w.is(sec)) {
        tq_syslog(LOG_ERR,
                  "%s(%d): section %s ended with wrong section name, %s. Section should end with 'End %s'. "
                  "Incorrect section name ignored, creating %s.",
                  f, n, sec, w.text, sec, sec);
        confWarning();
    }
    return 1;
}

void doSkipSection(FILE *fp, int *lineNum, const char *fname, const char *sectionName) {
    int local = 0;
    if (!fp) return;
    tqconf::skipSection(FileLines{fp}, "doSkipSection", lineNum ? lineNum : &local, fname, sectionName);
}

int checkSectionIntegrity(FILE *fp, int *lineNum, char **sectionName) {
    if (!fp || !lineNum || !sectionName) return 1;
    try {
        std::string open;
        bool isOpen = false;
        auto unbalanced = [&](const char *name) {
            *sectionName = strdup(name);
            return 0;
        };
        char *line;
        while ((line = getNextLineC_(fp, lineNum, 1)) != nullptr) {
            char *cursor = line;
            Word first, name;
            if (!first.next(&cursor)) continue;
            bool begin = first.is("begin");
            if (!(begin || first.is("end")) || !name.next(&cursor)) continue;
            if (begin) {
                if (isOpen) return unbalanced(open.c_str());
                open = name.text;
                isOpen = true;
            } else if (!isOpen) {
                return unbalanced(name.text);
            } else if (!name.is(open.c_str())) {
                return unbalanced(open.c_str());
            } else {
                isOpen = false;
            }
        }
        return isOpen ? unbalanced(open.c_str()) : 1;
    } catch (const std::bad_alloc &) {
        tqerrno = TQE_MALLOC;
        *sectionName = nullptr;
        return 0;
    }
}

int readHvalues(struct keymap *keyList, char *line, FILE *fp, const char *fname, int *lineNum, int exact,
                const char *sectionName) {
    static const char fn[] = "readHvalues";
    int local = 0;
    if (!line || !fp) return -1;
    if (!lineNum) lineNum = &local;
    const char *f = fname ? fname : "";
    const char *sec = sectionName ? sectionName : "";
    try {
        std::string key, value;
        for (;;) {
            switch (tqconf::horizontalLine(line, key, value)) {
            case tqconf::HL_NO_EQUAL:
                tq_syslog(LOG_ERR, "%s: %s(%d): missing '=' after keyword %s, section %s ignoring the line",
                          fn, f, *lineNum, key.c_str(), sec);
                confWarning();
                break;
            case tqconf::HL_NO_VALUE:
                tq_syslog(LOG_ERR, "%s: %s(%d): null value after keyword %s, section %s ignoring the line",
                          fn, f, *lineNum, key.c_str(), sec);
                confWarning();
                break;
            case tqconf::HL_VALUE:
                if (putValue(keyList, key.c_str(), value.c_str()) < 0) {
                    tq_syslog(LOG_ERR, "%s: %s(%d): bad keyword %s in section %s, ignoring the line", fn, f,
                              *lineNum, key.c_str(), sec);
                    confWarning();
                }
                break;
            }
            line = getNextLineC_(fp, lineNum, 1);
            if (!line) {
                tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", fn, f, *lineNum, sec);
                return -1;
            }
            if (isSectionEnd(line, fname, lineNum, sectionName)) break;
        }
    } catch (const std::bad_alloc &) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    if (!exact || !keyList) return 0;
    bool missing = false;
    for (keymap *k = keyList; k->key; k++) {
        if (k->val) continue;
        tq_syslog(LOG_ERR, "%s: %s(%d): required keyword %s is missing in section %s, ignoring the section",
                  fn, f, *lineNum, k->key, sec);
        missing = true;
    }
    if (!missing) return 0;
    freekeyval(keyList);
    return -1;
}

int isInlist(char **names, const char *name, int count) {
    if (!names || !name) return 0;
    for (int i = 0; i < count; i++)
        if (names[i] && strcmp(names[i], name) == 0) return 1;
    return 0;
}

namespace {

/* Gives the three arrays room for capacity entries; false when one could
 * not grow (those that did keep their new size). */
bool growAdmins(struct admins *a, int capacity) {
    size_t n = (size_t)capacity;
    int *ids = (int *)realloc(a->adminIds, n * sizeof(int));
    if (ids) a->adminIds = ids;
    int *gids = ids ? (int *)realloc(a->adminGIds, n * sizeof(int)) : nullptr;
    if (gids) a->adminGIds = gids;
    char **names = gids ? (char **)realloc(a->adminNames, n * sizeof(char *)) : nullptr;
    if (names) a->adminNames = names;
    return names != nullptr;
}

void dropAdmins(struct admins *a) {
    for (int i = 0; i < a->nAdmins && a->adminNames; i++)
        free(a->adminNames[i]);
    free(a->adminIds);
    free(a->adminGIds);
    free(a->adminNames);
    a->adminIds = a->adminGIds = nullptr;
    a->adminNames = nullptr;
    a->nAdmins = 0;
}

} // namespace

int putInLists(const char *name, struct admins *admins, int *capacity, const char *listName) {
    if (!name || !admins || !capacity) return -1;
    int uid = -1, gid = -1;
    if (struct passwd *pw = getpwtavuser_(name)) {
        uid = (int)pw->pw_uid;
        gid = (int)pw->pw_gid;
    } else if (logclass & LC_TRACE) {
        tq_syslog(LOG_DEBUG, "%s: <%s> is not a valid user on this host", "putInLists", name);
    }
    if (isInlist(admins->adminNames, name, admins->nAdmins)) {
        tq_syslog(LOG_WARNING, "%s: Duplicate user name <%s> %s; ignored", "putInLists", name,
                  listName ? listName : "");
        return 0;
    }
    auto noRoom = [&]() {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "putInLists", "realloc");
        dropAdmins(admins);
        *capacity = 0;
        tqerrno = TQE_MALLOC;
        return -1;
    };
    /* A caller that left no room gets it here rather than a write past
     * the arrays. */
    if (admins->nAdmins >= *capacity || !admins->adminIds || !admins->adminGIds || !admins->adminNames) {
        int want = admins->nAdmins + 1 > *capacity ? admins->nAdmins + 1 : *capacity;
        if (want > 0x3fffffff || !growAdmins(admins, want)) return noRoom();
        *capacity = want;
    }
    char *copy = strdup(name);
    if (!copy) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "putInLists", "malloc");
        tqerrno = TQE_MALLOC;
        return -1;
    }
    admins->adminIds[admins->nAdmins] = uid;
    admins->adminGIds[admins->nAdmins] = gid;
    admins->adminNames[admins->nAdmins] = copy;
    admins->nAdmins++;
    if (admins->nAdmins < *capacity) return 0;
    if (*capacity > 0x3fffffff || !growAdmins(admins, *capacity * 2)) return noRoom();
    *capacity *= 2;
    return 0;
}

int checkTAVUDPPortRangeParam(const char *text) {
    if (!text) return 1;
    if (strlen(text) >= 512) return 0;
    const char *dash = zfc_strchr(text, '-');
    if (!dash) return 0;
    std::string low(text, dash), high(dash + 1);
    if (!isint_(low.c_str()) || !isint_(high.c_str())) return 0;
    long lo = strtol(low.c_str(), nullptr, 10), hi = strtol(high.c_str(), nullptr, 10);
    return lo >= 1024 && lo <= hi && hi <= 65535 ? 1 : 0;
}
