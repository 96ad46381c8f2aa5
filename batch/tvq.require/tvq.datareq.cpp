#include "batch/tvq.require/tvq.datareq.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <climits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/lib/lib.asuser.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.hostpat.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "kernel/modules/util/lib.sockaddr.h"

int datachkFlag;
int disableJsendEnh;

namespace {

bool paramYes(int key) {
    const char *v = tvqParams[key].paramValue;
    return v != nullptr && strcasecmp(v, "y") == 0;
}

void setText(char *buf, size_t len, const std::string &s) {
    if (buf != nullptr && len > 0) snprintf(buf, len, "%s", s.c_str());
}

std::string dropFinalStar(std::string s) {
    if (!s.empty() && s.back() == '*') s.pop_back();
    return s;
}

/* Maps checkFileName results to batch errors (0 for a usable path). */
int pathError(int rc) {
    switch (rc) {
    case 0: return 0;
    case -2: return TVQE_DATA_NOT_ABSOLUTE;
    case -3: return TVQE_DATA_WILDCARD;
    case -4: return TVQE_DATA_BAD_CHAR;
    case -5: return TVQE_DATA_ARRAY_CHAR;
    default: return TVQE_DATA_FORMAT;
    }
}

/* A host name the resolver knows, looked up without the name cache so that
 * a host just added or removed is seen as it is now. */
bool resolves(const std::string &host) {
    char buf[1025];
    return !host.empty() && ns_getHostNameByNameNoCache_(host.c_str(), buf, sizeof buf) != nullptr;
}

/* A size in megabytes: digits with at most one ".", within the limit. */
bool sizeToken(const std::string &t, double *mb) {
    if (t.empty()) return false;
    int dots = 0;
    for (char ch : t) {
        if (ch == '.')
            dots++;
        else if (!isdigit((unsigned char)ch))
            return false;
    }
    if (dots > 1 || t == ".") return false;
    double v = strtod(t.c_str(), nullptr);
    if (v < 0 || v > (double)DATA_SIZE_MB_MAX) return false;
    *mb = v;
    return true;
}

/* A local path that names a data list file: a readable regular
 * file whose first non-empty line is exactly "#@dataspec". */
bool isDataSpecFile(const std::string &path) {
    if (path.empty() || path.find("%I") != std::string::npos || path.back() == '/' || path.back() == '*')
        return false;
    /* Opened as the user; what is not a regular file is no list. */
    FILE *fp = tqOpenText(path.c_str(), TQ_TEXT_AS_REAL_USER, nullptr);
    if (fp == nullptr) return false;
    struct stat st;
    bool spec = false;
    if (fstat(fileno(fp), &st) == 0 && !S_ISDIR(st.st_mode)) {
        /* Read by characters: however many blanks lead the first line,
         * only the few characters after them decide, and a large data file
         * without line ends is never held in memory. */
        int c;
        do {
            while ((c = getc(fp)) == ' ' || c == '\t')
                ;
        } while (c == '\n' || c == '\r');
        const char mark[] = "#@dataspec";
        size_t i = 0;
        while (c != EOF && i < sizeof mark - 1 && c == mark[i]) {
            i++;
            c = getc(fp);
        }
        spec = i == sizeof mark - 1 && (c == EOF || c == '\n' || c == '\r');
    }
    fclose(fp);
    return spec;
}

void freeStinfile(stinfile &s) {
    free(s.host);
    free(s.name);
    free(s.hash);
    s.host = s.name = s.hash = nullptr;
}

/* Copies every record of the list into the request, in list order. */
int fillStinfile(std::vector<dataSpecInfo> &list, submitReq *req) {
    size_t n = 0;
    for (auto &d : list)
        n += d.stinfiles.size();
    if (n == 0) return TVQE_DATA_NOTHING;
    auto *out = static_cast<stinfile *>(calloc(n, sizeof(stinfile)));
    if (out == nullptr) return TVQE_NO_MEM;
    size_t i = 0;
    for (auto &d : list)
        for (auto &s : d.stinfiles) {
            stinfile &o = out[i++];
            o.options = s.options;
            o.host = putstr_(s.host);
            o.name = putstr_(s.name);
            o.hash = putstr_(s.hash);
            o.size = s.size;
            o.modifyTime = s.modifyTime;
            if (o.host == nullptr || o.name == nullptr || o.hash == nullptr) {
                for (size_t j = 0; j < i; j++)
                    freeStinfile(out[j]);
                free(out);
                return TVQE_NO_MEM;
            }
            if (LC2_ON(LC2_DAS))
                tq_syslog(LOG_DEBUG, "%s: options=%d host=<%s> path=<%s> hash=<%s> size=<%lld> modTime=<%d>",
                          "parseDataReq", o.options, o.host, o.name, o.hash, (long long)(int64_t)o.size,
                          (int)o.modifyTime);
        }
    req->nStinFile = (int)n;
    req->stinFile = out;
    return 0;
}

/* One path word of -data: checked, then read as a data list file
 * or as an entry of its own.  0, or a batch error with errText set; the
 * message on the standard error stream is printed here. */
int pathWord(const std::string &word, const char *jobName, std::vector<dataSpecInfo> &list, char *errText,
             size_t errLen) {
    char *host = nullptr, *path = nullptr;
    int kind = splitDataSrcPath(word.c_str(), &host, &path);
    std::string h = host ? host : "", p = path ? path : "";
    free(host);
    free(path);
    int err = 0;
    if (kind < 0) {
        err = TVQE_DATA_FORMAT;
    } else {
        int rc = checkFileName(p.c_str());
        if (rc == -1)
            err = TVQE_DATA_FORMAT;
        else if (rc == -2)
            err = TVQE_DATA_NOT_ABSOLUTE;
        else if (kind == 2 && h.empty())
            err = TVQE_DATA_HOST_MISSING;
        else if (kind == 2 && h.find_first_of(" \t/") != std::string::npos)
            err = TVQE_DATA_HOST_INVALID;
    }
    if (err != 0) {
        setText(errText, errLen, word);
        fprintf(stderr, "Error in <%s>.\n", word.c_str());
        return err;
    }
    if (kind == 2 || !isDataSpecFile(p)) {
        if (parseDataSpecPath(jobName, word.c_str(), list, &err, errText, errLen) == 0) return 0;
        if (errText != nullptr && errText[0] != '\0') fprintf(stderr, "Error in <%s>.\n", errText);
        return err;
    }
    int notRegular = 0;
    FILE *fp = tqOpenText(p.c_str(), TQ_TEXT_AS_REAL_USER, &notRegular);
    if (fp == nullptr) {
        if (notRegular) tqPrintNotRegular(p.c_str(), nullptr);
        setText(errText, errLen, word);
        fprintf(stderr, "Error in <%s> at line number <%d>: <%s>.\n", p.c_str(), 0, word.c_str());
        return TVQE_DATA_SPEC_OPEN;
    }
    int lineNum = 0;
    while (char *line = getNextLineC_(fp, &lineNum, 0)) {
        while (*line == ' ' || *line == '\t')
            line++;
        if (*line == '#' || *line == '\0') continue;
        std::string entry = line;
        if (parseDataSpecPath(jobName, entry.c_str(), list, &err, errText, errLen) != 0) {
            if (errText != nullptr && errText[0] != '\0')
                fprintf(stderr, "Error in <%s> at line number <%d>: <%s>.\n", p.c_str(), lineNum, errText);
            else
                fprintf(stderr, "Error in <%s> at line number <%d>.\n", p.c_str(), lineNum);
            fclose(fp);
            return err;
        }
    }
    fclose(fp);
    return 0;
}

int dataRequirement(submit *sub, submitReq *req) {
    if (sub->dataReq == nullptr || sub->dataReq[0] == '\0') return TVQE_DATA_NO_SPEC;
    disableJsendEnh = paramYes(TVQP_TAV_DATA_JSEND_CHKSUM);
    const char *chk = get_pairFromSubmit_ext(sub->submitExt, SUBEXT_DATA_CHECK);
    datachkFlag = (chk != nullptr && strcmp(chk, "Y") == 0) || paramYes(TVQP_TAV_DATA_DO_CHECK);
    const char *jobName = get_pairFromSubmit_ext(sub->submitExt, SUBREQ_ID_JOBNAME);
    if (jobName == nullptr) jobName = req->jobName;

    std::vector<dataSpecInfo> list;
    /* Every tag of the value shares one entry, made at the first tag. */
    const size_t NO_TAGS = (size_t)-1;
    size_t tags = NO_TAGS;
    bool sawPath = false;
    std::vector<char> errText(DATA_ERRTEXT_LEN, '\0');

    std::string text = sub->dataReq;
    size_t pos = 0;
    auto nextWord = [&](std::string &w) {
        pos = text.find_first_not_of(" \t\n", pos);
        if (pos == std::string::npos) return false;
        size_t end = text.find_first_of(" \t\n", pos);
        if (end == std::string::npos) end = text.size();
        w = text.substr(pos, end - pos);
        pos = end;
        return true;
    };
    std::string word;
    while (nextWord(word)) {
        if (word.compare(0, 4, "tag:") == 0) {
            if (tags == NO_TAGS && (sub->options4 & SUB4_DATA_USER_GROUP)) return TVQE_DATA_TAG_AND_GROUP;
            std::string name = word.substr(4);
            if (name.empty() && !nextWord(name)) return TVQE_DATA_FORMAT;
            if (checkTagNameStr(name.c_str()) != 0) return TVQE_DATA_FORMAT;
            if (tags == NO_TAGS) {
                list.emplace_back();
                tags = list.size() - 1;
                list[tags].spec = word;
            }
            stinfile s{};
            s.options = 2;
            s.name = strdup(name.c_str());
            if (s.name == nullptr) return TVQE_NO_MEM;
            list[tags].stinfiles.push_back(s);
        } else {
            if (int err = pathWord(word, jobName, list, errText.data(), errText.size())) return err;
            sawPath = true;
        }
        if (tags != NO_TAGS && sawPath) return TVQE_DATA_TAG_AND_DATA;
    }
    return fillStinfile(list, req);
}

} // namespace

dataSpecInfo::~dataSpecInfo() {
    for (auto &s : stinfiles)
        freeStinfile(s);
}

dataSpecInfo::dataSpecInfo(dataSpecInfo &&o) noexcept
    : spec(std::move(o.spec)), path(std::move(o.path)), host(std::move(o.host)),
      userHash(std::move(o.userHash)), hasUserHash(o.hasUserHash), check(o.check), pathType(o.pathType),
      origin(o.origin), tokens(o.tokens), sizeMB(o.sizeMB), stinfiles(std::move(o.stinfiles)) {
    o.stinfiles.clear();
}

int preProcessDataOption(struct submit *sub, struct submitReq *req) {
    if (sub == nullptr || req == nullptr) return tvqerrno = TVQE_BAD_ARG;
    bool data = sub->options4 & SUB4_DATA_REQ;
    bool dataReset = sub->delOptions4 & SUB4_DATA_REQ;
    if (data && dataReset) return tvqerrno = TVQE_DATA_AND_RESET;
    if ((sub->options4 & SUB4_DATA_USER_GROUP) && (sub->delOptions4 & SUB4_DATA_USER_GROUP))
        return tvqerrno = TVQE_DATA_GROUP_AND_RESET;
    if (data && (sub->options & SUB_CHKPNT_DIR)) return tvqerrno = TVQE_DATA_AND_CHKPNT;
    req->nStinFile = 0;
    req->stinFile = nullptr;
    if (dataReset || !data) return tvqerrno = 0;
    int rc;
    try {
        rc = dataRequirement(sub, req);
    } catch (const std::bad_alloc &) {
        rc = TVQE_NO_MEM;
    }
    return tvqerrno = rc;
}

int parseDataSpecPath(const char *jobName, const char *entry, std::vector<dataSpecInfo> &list, int *err,
                      char *errText, size_t errLen) {
    int dummy = 0;
    if (err == nullptr) err = &dummy;
    const std::string spec = entry != nullptr ? entry : "";
    auto fail = [&](int e) {
        *err = e;
        setText(errText, errLen, spec);
        return -1;
    };
    std::vector<std::string> tok;
    {
        size_t p = 0;
        while ((p = spec.find_first_not_of(" \t", p)) != std::string::npos) {
            size_t e = spec.find_first_of(" \t", p);
            if (e == std::string::npos) e = spec.size();
            if (spec[p] == '#') break;
            tok.push_back(spec.substr(p, e - p));
            p = e;
        }
    }
    if (tok.empty() || tok.size() > 3) return fail(TVQE_DATA_FORMAT);
    double sizeMB = -1;
    if (disableJsendEnh && tok.size() == 3 && !sizeToken(tok[2], &sizeMB)) return fail(TVQE_DATA_SIZE);

    char *hp = nullptr, *pp = nullptr;
    int kind = splitDataSrcPath(tok[0].c_str(), &hp, &pp);
    std::string host = hp ? hp : "", path = pp ? pp : "";
    free(hp);
    free(pp);
    if (kind < 0) return fail(TVQE_DATA_FORMAT);
    bool resolved = true;
    if (kind == 1) {
        const char *me = tq_getmyhostname2();
        if (me == nullptr) return fail(TVQE_SYS_CALL);
        host = me;
    } else {
        if (host.empty()) return fail(TVQE_DATA_HOST_MISSING);
        if (host.find_first_of(" \t/") != std::string::npos) return fail(TVQE_DATA_HOST_INVALID);
        if (straddr_isIPv4(host.c_str()) || straddr_isIPv6(host.c_str()) || host == "localhost")
            return fail(TVQE_DATA_HOST_ADDRESS);
        resolved = resolves(host);
    }
    bool index = path.find("%I") != std::string::npos;
    if (index && tok.size() > 1) return fail(TVQE_DATA_SIGNATURE_AND_INDEX);
    int tokens = disableJsendEnh ? (int)tok.size() : 1;

    std::vector<std::string> paths;
    int e = 0;
    if (replaceArrayindex(jobName, path.c_str(), paths, &e) != 0) return fail(e);

    for (const std::string &one : paths) {
        if (int pe = pathError(checkFileName(one.c_str()))) return fail(pe);
        dataSpecInfo d;
        d.spec = spec;
        d.path = one;
        d.host = host;
        d.tokens = tokens;
        if (disableJsendEnh && tokens >= 2) {
            d.userHash = tok[1];
            d.hasUserHash = true;
        }
        if (tokens >= 3) d.sizeMB = sizeMB;
        if (!resolved || (!datachkFlag && !disableJsendEnh)) {
            d.check = resolved ? 1 : 0;
            stinfile s{};
            s.options = 1;
            s.host = strdup(host.c_str());
            s.name = strdup(one.c_str());
            s.hash = strdup((host + ":" + one).c_str());
            s.size = (uint64_t)(int64_t)-1;
            if (!s.host || !s.name || !s.hash) {
                freeStinfile(s);
                return fail(TVQE_NO_MEM);
            }
            d.stinfiles.push_back(s);
            /* Only recorded: no state gathered, so no folder rules apply. */
            d.origin = DATA_ORIGIN_NONE;
        } else {
            d.check = 1;
            setText(errText, errLen, spec);
            if (getFileInfo(d, err, errText, errLen) != 0) {
                std::string former = errText != nullptr ? errText : "";
                if (former != spec) {
                    setText(errText, errLen, spec + ": " + dropFinalStar(former));
                } else {
                    size_t colon = spec.find(':');
                    std::string rest = colon == std::string::npos ? spec : spec.substr(colon + 1);
                    if (rest != one) setText(errText, errLen, spec + ": " + dropFinalStar(one));
                }
                return -1;
            }
        }
        if (completeSignatures(d, err, errText, errLen) != 0) return -1;
        for (auto &s : d.stinfiles)
            s.options = 1;
        list.push_back(std::move(d));
    }
    return 0;
}

int splitDataSrcPath(const char *text, char **host, char **path) {
    if (host != nullptr) *host = nullptr;
    if (path != nullptr) *path = nullptr;
    if (text == nullptr || host == nullptr || path == nullptr) return -1;
    std::string h, p = text;
    int kind = 1;
    if (const char *colon = zfc_strchr(text, ':')) {
        std::string before(text, (size_t)(colon - text));
        if (before.empty() || resolves(before)) {
            h = before;
            p = colon + 1;
            kind = 2;
        }
    }
    std::vector<char> buf(p.begin(), p.end());
    buf.push_back('\0');
    CutDirSlash(buf.data(), buf.data());
    *path = strdup(buf.data());
    *host = kind == 2 ? strdup(h.c_str()) : nullptr;
    if (*path == nullptr || (kind == 2 && *host == nullptr)) {
        free(*path);
        free(*host);
        *path = *host = nullptr;
        return -1;
    }
    return kind;
}

void CutDirSlash(const char *src, char *dst) {
    if (src == nullptr || dst == nullptr) return;
    char prev = '\0';
    while (*src) {
        char c = *src++;
        if (!(c == '/' && prev == '/')) *dst++ = c;
        prev = c;
    }
    *dst = '\0';
}

int checkFileName(const char *path) {
    if (path == nullptr || *path == '\0') return -1;
    if (path[0] != '/') return -2;
    if (strstr(path, "/./") || strstr(path, "/../")) return -2;
    size_t n = strlen(path);
    if ((n >= 2 && strcmp(path + n - 2, "/.") == 0) || (n >= 3 && strcmp(path + n - 3, "/..") == 0))
        return -2;
    if (n > DATA_PATH_MAX) return -1;
    for (size_t i = 1; i < n; i++) {
        unsigned char c = (unsigned char)path[i];
        if (isalnum(c) || strchr("._-/:", c)) continue;
        if (c == '*') {
            if (i != n - 1 || path[i - 1] != '/') return -3;
            continue;
        }
        if (c == '%') {
            if (path[i + 1] != 'I') return -5;
            continue;
        }
        return -4;
    }
    return 0;
}

int checkTagNameStr(const char *name) {
    if (name == nullptr || *name == '\0' || name[0] == '-') return -1;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return -1;
    size_t n = strlen(name);
    int ats = 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)name[i];
        if (isalnum(c) || c == '_' || c == '-' || c == '.') continue;
        if (c == '@' && i != 0 && i != n - 1 && ++ats == 1) continue;
        return -1;
    }
    return 0;
}

int replaceArrayindex(const char *jobName, const char *path, std::vector<std::string> &paths, int *err) {
    paths.clear();
    std::string p = path != nullptr ? path : "";
    if (p.find("%I") == std::string::npos) {
        paths.push_back(p);
        return 0;
    }
    int e = 0, max = 0;
    struct idxList *list = my_parseJobArrayIndex(jobName, &e, &max, INT_MAX);
    if (list == nullptr && e != 0) {
        if (err) *err = e;
        return -1;
    }
    struct idxList zero = {0, 0, 1, nullptr};
    const struct idxList *ranges = list != nullptr ? list : &zero;
    int rc = 0;
    try {
        for (const struct idxList *r = ranges; r != nullptr && rc == 0; r = r->next) {
            for (long long i = r->start; i <= r->end; i += r->step) {
                bool earlier = false;
                for (const struct idxList *q = ranges; q != r; q = q->next)
                    if (i >= q->start && i <= q->end && (i - q->start) % q->step == 0) earlier = true;
                if (earlier) continue;
                std::string out, num = std::to_string(i);
                for (size_t k = 0; k < p.size(); k++) {
                    if (p[k] == '%' && k + 1 < p.size() && p[k + 1] == 'I') {
                        out += num;
                        k++;
                    } else {
                        out += p[k];
                    }
                }
                if (out.size() > DATA_PATH_MAX - 1) {
                    rc = -1;
                    break;
                }
                paths.push_back(out);
            }
        }
    } catch (const std::bad_alloc &) {
        rc = -1;
    }
    if (list != nullptr) freeIdxList(list);
    if (rc != 0) {
        paths.clear();
        if (err) *err = TVQE_BAD_ARRAY_INDEX;
    }
    return rc;
}
