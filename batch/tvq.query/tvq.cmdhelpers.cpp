/* Command-line and column print helpers (see tvq.cmdhelpers.h). */
#include "batch/tvq.query/tvq.cmdhelpers.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <string>

#include "base/lib/keplib.h"
#include "base/lib/lib.diag.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "batch/tvq.proto/tvq.init.h"

// Pulls multi-letter options out of an argument vector, collects the remaining words as names,
// prints fixed-width cells and folded text, and answers a few questions about the environment. The
// option functions shorten the caller's vector in place through closeUp, so they belong before
// getNames, which would take option words for names. handleMultiCharOptWithOptionalArg leaves the
// removal to handleMultiCharOpt when a word follows the option. prtLine keeps its column in cursor
// from one call to the next, while the cell functions either print at once or return a static
// buffer.
int cursor = 0;
int unFormatSig = 0;

static void trace(const char *function) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s, Entering this routine ...", function);
}

/* Removes n words at position i, the NULL end included. */
static void closeUp(int *argc, char **argv, int i, int n) {
    // The bound lets j + n reach *argc, so the NULL at argv[*argc] moves down with the words and
    // loops that stop at a null word still end.
    for (int j = i; j + n <= *argc; j++)
        argv[j] = argv[j + n];
    *argc -= n;
}

// With option "-ab", the words cmd -ab 5 -q -ab7 first lose "-ab 5"; the scan goes on at index 2,
// now "-ab7", and ends with *value "7" and cmd -q left. Matching is by prefix, so a longer option
// that begins with the same letters is read as this one with a value attached.
int handleMultiCharOpt(int *argc, char **argv, char **value, const char *option) {
    trace("handleMultiCharOpt");
    char *found = nullptr;
    if (value) *value = nullptr;
    if (!argc || !argv || !option || *argc < 2) return 0;
    size_t olen = strlen(option);
    for (int i = 1; i < *argc; i++) {
        if (!argv[i] || strncmp(argv[i], option, olen) != 0) continue;
        if (argv[i][olen] == '\0') {
            // Earlier matches may already be gone from the vector here, yet *value is still NULL
            // because it is set only after the whole scan.
            if (i + 1 >= *argc) {
                fprintf(stderr, "%s: option requires an argument -- %s\n", argv[0],
                        option + (option[0] == '-'));
                return -1;
            }
            // The value is the caller's own word, not a copy, so it must not be freed; closing up
            // moves pointers only.
            found = argv[i + 1];
            closeUp(argc, argv, i, 2);
        } else {
            found = argv[i] + olen;
            closeUp(argc, argv, i, 1);
        }
    }
    if (value) *value = found;
    return 0;
}

int handleMultiSectOpt(int *argc, char **argv, char ***values, const char *option) {
    trace("handleMultiSectOpt");
    if (values) *values = nullptr;
    if (!argc || !argv || !option) return 0;
    size_t olen = strlen(option);
    int at = -1;
    for (int i = 1; i < *argc && at < 0; i++)
        if (argv[i] && strncmp(argv[i], option, olen) == 0) at = i;
    if (at < 0) return 0;
    // Room for an attached value, the *argc - at - 1 words after the option and a NULL end;
    // calloc's zeroes provide that end however few are filled.
    char **list = static_cast<char **>(calloc((size_t)(*argc - at) + 1, sizeof(char *)));
    if (!list) {
        fprintf(stderr, "%s: %s() failed, %s.\n", "handleMultiSectOpt", "calloc", strerror(errno));
        return -1;
    }
    int n = 0;
    int next = at + 1;
    if (argv[at][olen] == '\0') {
        if (next >= *argc) {
            fprintf(stderr, "%s: option requires an argument -- %s\n", argv[0], option);
            free(list);
            return -1;
        }
    } else {
        list[n] = putstr_(argv[at] + olen);
        if (!list[n]) goto nomem;
        n++;
    }
    for (; next < *argc && argv[next] && argv[next][0] != '-'; next++) {
        list[n] = putstr_(argv[next]);
        if (!list[n]) goto nomem;
        n++;
    }
    // The words are removed only after every copy succeeded, so the failure paths leave the vector
    // unchanged. For cmd -m a b -q, at is 1 and next is 4: three words go and cmd -q stays.
    closeUp(argc, argv, at, next - at);
    if (values)
        *values = list;
    else {
        for (int i = 0; i < n; i++)
            free(list[i]);
        free(list);
    }
    return 0;
nomem:
    fprintf(stderr, "%s: %s() failed, %s.\n", "handleMultiSectOpt", "putstr_", strerror(errno));
    for (int i = 0; i < n; i++)
        free(list[i]);
    free(list);
    return -1;
}

int handleMultiCharOptWithOptionalArg(int *argc, char **argv, char **value, const char *option) {
    trace("handleMultiCharOptWithOptionalArg");
    if (value) *value = nullptr;
    if (!option) return -1;
    if (!argc || !argv || *argc < 2) return 0;
    int result = 0;
    for (int i = 1; i < *argc; i++) {
        // Only a word equal to the whole option starts the work, but handleMultiCharOpt then scans
        // again from word 1 and also takes forms with an attached value.
        if (!argv[i] || strcmp(argv[i], option) != 0) continue;
        if (i + 1 < *argc) {
            char *v = nullptr;
            if (handleMultiCharOpt(argc, argv, &v, option) == 0) {
                result = 1;
                if (value) *value = v;
            }
        } else {
            result = handleMultiCharOptWithoutArg(argc, argv, option);
        }
    }
    return result;
}

int getNames(int argc, char **argv, int first, char ***names, int *flag, const char *kind) {
    static char **array = nullptr;
    // The list of the previous call dies here, so a caller must be done with it before asking for
    // another.
    free(array);
    int size = 16;
    array = static_cast<char **>(calloc((size_t)size + 1, sizeof(char *)));
    if (!array) return 0;
    if (flag) *flag = 0;
    if (names) *names = array;
    if (!argv || first >= argc) return 0;
    const char *k = kind ? kind : "";
    int count = 0;
    for (int i = first; i < argc && argv[i]; i++) {
        const char *w = argv[i];
        if (strcmp(k, "host") == 0 && strcmp(w, "myhostname") == 0) {
            if (flag) *flag = 1;
            return 1;
        }
        if ((strcmp(k, "hostC") == 0 || strcmp(k, "queueC") == 0 || strcmp(k, "user") == 0) &&
            strcmp(w, "all") == 0) {
            if (flag) *flag = 1;
            return 0;
        }
        if (repeatedName(w, array, count)) continue;
        if (count == size) {
            // On failure the old array is still valid and the names gathered so far are returned.
            // Growing from 16 to 32 allocates 33 slots and clears slots 16 to 32, which keeps the
            // list NULL-terminated.
            char **bigger = static_cast<char **>(realloc(array, ((size_t)size * 2 + 1) * sizeof(char *)));
            if (!bigger) break;
            array = bigger;
            memset(array + size, 0, ((size_t)size + 1) * sizeof(char *));
            size *= 2;
            if (names) *names = array;
        }
        array[count++] = argv[i];
    }
    if (count == 1 && strcmp(k, "queue") == 0 && strcmp(array[0], "default") == 0 && flag) *flag = 1;
    return count;
}

int getBlankLen(void) {
    return tvqDisplayYear ? 27 : 22;
}

void prtLine(const char *text) {
    if (!text) return;
    if (unFormatSig) {
        fputs(text, stdout);
        fflush(stdout);
        return;
    }
    static const char blanks[] = "                          "; /* 26 */
    const int indent = tvqDisplayYear ? 26 : 21;
    if (text[0] == '\n') cursor = 0;
    for (int i = 0; text[i]; i++) {
        // A newline leaves cursor at 1, so 79 characters fit before it reaches 80 and the next one
        // goes to a continuation line.
        if (cursor == 80 && text[i] != '\n') {
            putchar('\n');
            fwrite(blanks, 1, (size_t)indent, stdout);
            cursor = getBlankLen();
            // The indent already separates the texts, so the leading blank of a new piece is
            // dropped at a fold.
            if (i == 0 && text[0] == ' ') continue;
        }
        putchar(text[i]);
        if (text[i] == '\n') cursor = 0;
        cursor += text[i] == '\t' ? 8 : 1;
    }
    fflush(stdout);
}

int prtWord(int width, const char *text, int align) {
    const char *t = text ? text : "";
    int len = (int)strlen(t);
    if (align > 0 && len < width) {
        // Width 10 and length 3 give c = 6: three blanks and the text, then four blanks. Since len
        // < width, width - c is at least 1, which the single " " needs.
        int c = (width - len) / 2 + len;
        return printf("%*s%*s ", c, t, width - c, " ");
    }
    if (align < 0) return printf("%*.*s ", width, width, t);
    return printf("%-*.*s ", width, width, t);
}

int prtWordL(int width, const char *text) {
    return printf("%-*s ", width, text ? text : "");
}

char *prtValue(int width, int value) {
    // Two calls in one printf would show the same number twice; a prtValue and a prtDash can be
    // combined, as each has its own buffer.
    static char buf[64];
    snprintf(buf, sizeof buf, "%*d ", width, value);
    return buf;
}

char *prtValue2(int width, int value) {
    static char buf[64];
    snprintf(buf, sizeof buf, " %*d", width, value);
    return buf;
}

char *prtDash(int width) {
    static char buf[64];
    snprintf(buf, sizeof buf, "%*s ", width, "-");
    return buf;
}

char *prtDash2(int width) {
    static char buf[64];
    snprintf(buf, sizeof buf, " %*s", width, "-");
    return buf;
}

static int envIs(const char *name, bool allowYes) {
    const char *v = getenv(name);
    if (!v) return 0;
    return strcasecmp(v, "y") == 0 || (allowYes && strcasecmp(v, "yes") == 0);
}

int isNonInteractiveReqEnv(void) {
    // Being set is enough for TVQ_JOBID, even with no text; TVQ_INTERACTIVE must be "y" in either
    // case, and "yes" does not count.
    if (!getenv("TVQ_JOBID")) return 0;
    return envIs("TVQ_INTERACTIVE", false) ? 0 : 1;
}

int isDesktopClient(void) {
    return envIs("TAV_DESKTOP_CLIENT", true);
}

int isNeed2CallHub(int kind) {
    const char *dir = getenv("TAV_BINDIR");
    if (!dir) return 1;
    std::string path = std::string(dir) + (kind == 0 ? "/jtrail" : "/jledger");
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return 1;
    // A command with the set-user-ID bit counts as not usable here, just like one that stat cannot
    // find.
    return (st.st_mode & S_ISUID) ? 1 : 0;
}

char *str_replace(const char *text, const char *old, const char *replacement) {
    if (!text || !old || !replacement) return nullptr;
    std::string out;
    size_t olen = strlen(old);
    // strstr finds an empty string at every position without moving p, which would loop forever,
    // so the text is copied as it is.
    if (olen == 0) {
        out = text;
    } else {
        const char *p = text;
        const char *hit;
        while ((hit = strstr(p, old)) != nullptr) {
            out.append(p, (size_t)(hit - p));
            out += replacement;
            // The search resumes after the hit in the source, so replacements are not searched
            // again: "aaa" with "aa" replaced by "b" gives "ba".
            p = hit + olen;
        }
        out += p;
    }
    char *result = strdup(out.c_str());
    if (!result) fprintf(stderr, "%s: %s() failed, %s.", "str_replace", "malloc ", strerror(errno));
    return result;
}

char *getNameFromFilePath(const char *path) {
    if (!path) return nullptr;
    std::string s(path);
    for (char &c : s)
        if (c == '/') c = '\\';
    // A path that ends in a separator gives an empty string, not NULL.
    size_t last = s.rfind('\\');
    if (last != std::string::npos) s = s.substr(last + 1);
    return strdup(s.c_str());
}
