/* Option reader, wildcard matching and small helpers of the internal
 * library. */
#include <errno.h>
#include <getopt.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "base/intlib/intlibout.h"
#include "base/lib/lib.clock.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "kernel/modules/util/lib.dnscache.h"

int linux_optind = 1;
int linux_opterr = 1;
int linux_optopt = 0;
char *linux_optarg = nullptr;

static char emptyPlace[] = "";
static char *place = emptyPlace;

static void publishOptState(void) {
    optind = linux_optind;
    opterr = linux_opterr;
    optopt = linux_optopt;
    optarg = linux_optarg;
}

static const char *progName(char **argv) {
    if (!argv || !argv[0]) return "";
    const char *s = strrchr(argv[0], '/');
    return s ? s + 1 : argv[0];
}

static int getoptStep(int argc, char **argv, const char *optstring) {
    if (!*place) {
        if (linux_optind >= argc || !argv[linux_optind] || argv[linux_optind][0] != '-') {
            place = emptyPlace;
            return -1;
        }
        place = argv[linux_optind];
        if (strcmp(place, "--") == 0) {
            linux_optind++;
            place = emptyPlace;
            return -1;
        }
        if (place[1]) place++;
    }
    linux_optopt = (unsigned char)*place++;
    const char *oli = linux_optopt != ':' && optstring ? strchr(optstring, linux_optopt) : nullptr;
    if (!oli || linux_optopt == '\0') {
        if (linux_optopt == '-') {
            place = emptyPlace;
            return -1;
        }
        if (!*place) linux_optind++;
        if (linux_opterr) fprintf(stderr, "%s: illegal option -- %c\n", progName(argv), linux_optopt);
        return '?';
    }
    if (oli[1] == ':' && oli[2] == ':') {
        linux_optarg = *place ? place : nullptr;
        place = emptyPlace;
        linux_optind++;
    } else if (oli[1] == ':') {
        if (*place) {
            linux_optarg = place;
        } else if (++linux_optind >= argc) {
            place = emptyPlace;
            if (linux_opterr)
                fprintf(stderr, "%s: option requires an argument -- %c\n", progName(argv), linux_optopt);
            return '?';
        } else {
            linux_optarg = argv[linux_optind];
        }
        place = emptyPlace;
        linux_optind++;
    } else {
        linux_optarg = nullptr;
        if (!*place) linux_optind++;
    }
    return linux_optopt;
}

int linux_getopt(int argc, char **argv, const char *optstring) {
    int c = getoptStep(argc, argv, optstring);
    /* Hold no pointer into an argument that is used up. */
    if (!*place) place = emptyPlace;
    publishOptState();
    return c;
}

void resetPlace(void) {
    if (linux_optarg) place = linux_optarg;
    linux_optind--;
    publishOptState();
}

int matchName(const char *pattern, const char *name) {
    if (!pattern || !name) return 0;
    const char *p = pattern;
    const char *n = name;
    for (; *p && *p != '['; p++, n++) {
        if (*p == '*') return 1;
        if (*n == '[' || *n == '\0' || *n != *p) return 0;
    }
    return *n == '\0' || *n == '[' || *n == '/' ? 1 : 0;
}

/* '*' matches any run; iterative, remembering only the last star, which
 * gives the same answers as trying every position after each star without
 * the exponential cost on patterns with many stars. */
int matchNameEx(const char *pattern, const char *name) {
    if (!pattern || !name) return 0;
    const char *p = pattern, *n = name;
    const char *starP = nullptr, *starN = nullptr;
    while (*n) {
        if (*p == '*') {
            while (*p == '*')
                p++;
            if (!*p) return 1;
            starP = p;
            starN = n;
        } else if (*p == *n) {
            p++;
            n++;
        } else if (starP) {
            p = starP;
            n = ++starN;
        } else {
            return 0;
        }
    }
    while (*p == '*')
        p++;
    return *p == '\0' ? 1 : 0;
}

int matchNameExWrap(const char *pattern, const char *name) {
    if (!pattern || !name || !*pattern || !*name) return 0;
    std::string p(pattern), n(name);
    p = p.substr(0, p.find('['));
    n = n.substr(0, n.find('['));
    return matchNameEx(p.c_str(), n.c_str());
}

int readPassword(char *buffer) {
    if (!buffer) return -1;
    buffer[0] = '\0';
    struct termios saved, quiet;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    quiet = saved;
    quiet.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) != 0) return -1;
    if (scanf("%256s", buffer) != 1) buffer[0] = '\0';
    if (tcsetattr(STDIN_FILENO, TCSANOW, &saved) != 0) return -1;
    return 0;
}

char **parseCommandArgs(char *command, char *args) {
    std::vector<char *> words;
    if (command) words.push_back(command);
    if (args) {
        char *r = args;
        while (*r == ' ' || *r == '\t')
            r++;
        if (*r) {
            char *w = args;
            char *start = w;
            char quote = 0;
            while (*r) {
                char c = *r;
                if (!quote && (c == ' ' || c == '\t')) {
                    while (*r == ' ' || *r == '\t')
                        r++;
                    *w++ = '\0'; /* w is behind r: no unread text is overwritten */
                    words.push_back(start);
                    start = w;
                    continue;
                }
                if (!quote && (c == '\'' || c == '"')) {
                    quote = c;
                    r++;
                    continue;
                }
                if (quote && c == quote) {
                    quote = 0;
                    r++;
                    continue;
                }
                if (c == '\\' && quote != '\'') {
                    if (!r[1]) {
                        r++; /* a lone trailing backslash is dropped */
                        continue;
                    }
                    *w++ = r[1];
                    r += 2;
                    continue;
                }
                *w++ = c;
                r++;
            }
            *w = '\0';
            words.push_back(start);
        }
    }
    char **out = (char **)malloc((words.size() + 1) * sizeof(char *));
    if (!out) return nullptr;
    for (size_t i = 0; i < words.size(); i++)
        out[i] = words[i];
    out[words.size()] = nullptr;
    return out;
}

int FCLOSEUP(FILE **fp) {
    if (!fp || !*fp) {
        tqerrno = TQE_FILE_CLOSE;
        return 0;
    }
    int r = fclose(*fp);
    *fp = nullptr;
    if (r != 0) tqerrno = TQE_FILE_SYS;
    return r;
}

void getExeFileName(char *) {}

/* Parses the words of one uptime line into seconds since boot; -1 when the
 * line is not usable. */
int uptimeSeconds_(const char *w3in, const char *w4in, const char *w5, const char *w6) {
    auto toInt = [](const std::string &s, int lo, int hi, int *out) {
        if (s.empty()) return false;
        char *end = nullptr;
        errno = 0;
        long v = strtol(s.c_str(), &end, 10);
        if (errno || *end || v < lo || v > hi) return false;
        *out = (int)v;
        return true;
    };
    std::string w3(w3in), w4(w4in);
    int days = 0, hours = 0, mins = 0;
    if (w4.rfind("day", 0) == 0) {
        std::string d = w3;
        if (!d.empty() && d.back() == ',') d.pop_back();
        if (!toInt(d, 0, INT_MAX, &days)) return -1;
        w3 = w5;
        w4 = w6;
    }
    std::string num = w3;
    if (!num.empty() && num.back() == ',') num.pop_back();
    if (w3.find(':') != std::string::npos) {
        std::string hm = w3.substr(0, w3.size() - 1);
        size_t c = hm.find(':');
        if (!toInt(hm.substr(0, c), 0, 23, &hours) || !toInt(hm.substr(c + 1), 0, 59, &mins)) return -1;
    } else if (w4.rfind("hr", 0) == 0) {
        if (!toInt(num, 0, 23, &hours)) return -1;
    } else if (w4.rfind("min", 0) == 0) {
        if (!toInt(num, 0, 59, &mins)) return -1;
    }
    return (int)((unsigned)days * 86400u + (unsigned)hours * 3600u + (unsigned)mins * 60u);
}

int getBootTime(time_t *bootTime) {
    static const char *const candidates[] = {"/usr/bin/uptime", "/usr/ucb/uptime", "/bin/uptime",
                                             "/usr/bsd/uptime", "/local/bin/uptime"};
    const char *oldLcAll = getenv("LC_ALL");
    std::string keptLcAll = oldLcAll ? oldLcAll : "";
    const char *oldIfs = getenv("IFS");
    std::string keptIfs = oldIfs ? oldIfs : "";
    setenv("LC_ALL", "C", 1);
    if (oldIfs) setenv("IFS", "", 1);
    int result = -1;
    for (const char *cmd : candidates) {
        if (access(cmd, X_OK) != 0) continue;
        FILE *fp = popen(cmd, "r");
        if (!fp) {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "getBootTime", "popen");
            continue;
        }
        char w[6][32];
        int n = fscanf(fp, "%31s %31s %31s %31s %31s %31s", w[0], w[1], w[2], w[3], w[4], w[5]);
        pclose(fp);
        if (n != 6) continue;
        int up = uptimeSeconds_(w[2], w[3], w[4], w[5]);
        if (up >= 0 && bootTime) {
            *bootTime = (time_t)(int)((unsigned)time(nullptr) - (unsigned)up);
            result = 0;
        }
        break;
    }
    if (oldIfs) setenv("IFS", keptIfs.c_str(), 1);
    setenv("LC_ALL", keptLcAll.c_str(), 1);
    return result;
}

int hostValue(void) {
    static int cached = -1;
    if (cached >= 0) return cached;
    /* The host's name as the host name service gives it, so that every
     * component of one host derives the same value. */
    const char *host = tq_getmyhostname2();
    if (host == nullptr || !host[0]) {
        cached = 50;
        return cached;
    }
    unsigned sum = 0;
    for (const char *p = host; *p; p++)
        sum += (unsigned char)*p;
    cached = (int)(sum % 256);
    return cached;
}

static void replaceText(char **text, const std::string &value) {
    if (!text) return;
    char *copy = strdup(value.c_str());
    if (!copy) return;
    free(*text);
    *text = copy;
}

void _putMaskLevel(int level, char **text) {
    putMaskLevel(level, text);
}

void putTimeLevel(int level, char **text) {
    if (level >= 1 && level <= 5) replaceText(text, std::to_string(level));
}

void putLogClass(int mask, char **text) {
    static const struct {
        const char *name;
        unsigned bit;
    } names[] = {
        {"LC_SCHED", 0x1},
        {"LC_EXEC", 0x2},
        {"LC_TRACE", 0x4},
        {"LC_COMM", 0x8},
        {"LC_XDR", 0x10},
        {"LC_CHKPNT", 0x20},
        {"LC_FILE", 0x80},
        {"LC_AFS", 0x100},
        {"LC_AUTH", 0x200},
        {"LC_HANG", 0x400},
        {"LC_MULTI", 0x800},
        {"LC_SIGNAL", 0x1000},
        {"LC_DCE", 0x2000},
        {"LC_DOL", 0x4000},
        {"LC_SYS", 0x8000},
        {"LC_JLIMIT", 0x10000},
        {"LC_FAIR", 0x20000},
        {"LC_PREEMPT", 0x40000},
        {"LC_PEND", 0x80000},
        {"LC_XNOTICED", 0x100000},
        {"LC_LOADINDX", 0x200000},
        {"LC_M_LOG", 0x4000000},
        {"LC_PERFM", 0x8000000},
        {"LC_MPI", 0x1000000},
        {"LC_JGRP", 0x400000},
        {"LC_DLOG", 0x10000000},
        {"LC_HPC", 0x20000000},
        {"LC_JARRAY", 0x800000},
        {"LC_QUOTARCH", 0x40000000},
        {"LC_ADVRSV", 0x10000000},
        {"LC_MEMORY", 0x4000},
        {"LC_RESREQ", 0x4000000},
    };
    if (mask < 0) return;
    std::string s;
    for (const auto &n : names)
        if ((unsigned)mask & n.bit) {
            s += n.name;
            s += ' ';
        }
    replaceText(text, s);
}

void cleanDynDbgEnv(void) {
    static const char *const vars[] = {"DYN_DBG_LOGCLASS", "DYN_DBG_LOGCLASSARRAY", "DYN_DBG_LOGLEVEL",
                                       "DYN_DBG_LOGDIR", "DYN_DBG_LOGFILENAME"};
    for (const char *v : vars)
        if (getenv(v)) setenv(v, "", 1);
}

char *trimCharInStr(const char *text, const char *chars) {
    if (!text) return nullptr;
    std::string out;
    for (const char *p = text; *p; p++)
        if (!chars || !strchr(chars, *p)) out += *p;
    if (out.empty()) return nullptr;
    return strdup(out.c_str());
}

int nBlockExist(int slotMin, int slotMax, int pTile) {
    if (slotMin < 0 || slotMax <= 0 || pTile < 1) return 0;
    if (pTile == 1) return 1;
    return slotMin <= (slotMax / pTile) * pTile ? 1 : 0;
}

int matchNBlock2(int slotMin, int slotMax, int count, PTileEntry_T *entries) {
    if (slotMax < 1 || slotMin < 0 || !entries || count <= 0) return 0;
    for (int i = 0; i < count; i++)
        if (nBlockExist(slotMin, slotMax, entries[i].pTile)) return 1;
    return 0;
}
