/* Stand-in handle over the plain lines of one configuration file. */
#include "batch/tvq.conf/standin.confhandle.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confbase.h"

namespace {

void freeNode(confNode *node) {
    if (!node) return;
    for (int i = 0; i < node->numLines; i++)
        free(node->lines[i]);
    free(node->lines);
    free(node->cond);
    free(node->fname);
    free(node);
}

/* The logical line storage of getNextLineC_conf. */
std::string gLine;
std::string gText;

} // namespace

struct tqConf *tq_getconf(const char *fname) {
    if (!fname) {
        tq_syslog(LOG_ERR, "%s: file name is NULL", "tq_getconf");
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    FILE *fp = fopen(fname, "r");
    if (!fp) {
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "tq_getconf", "fopen", fname);
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    std::vector<std::string> lines;
    std::string cur;
    int c;
    bool any = false;
    while ((c = getc(fp)) != EOF) {
        any = true;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += (char)c;
        }
    }
    if (any) lines.push_back(cur);
    fclose(fp);

    auto *conf = (tqConf *)calloc(1, sizeof(tqConf));
    auto *h = conf ? (confHandle *)calloc(1, sizeof(confHandle)) : nullptr;
    auto *node = h ? (confNode *)calloc(1, sizeof(confNode)) : nullptr;
    if (!node || !(h->fname = strdup(fname)) ||
        !(node->lines = (char **)calloc(lines.size() + 1, sizeof(char *)))) {
        if (h) free(h->fname);
        free(node);
        free(h);
        free(conf);
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    conf->confhandle = h;
    for (const std::string &l : lines) {
        if (!(node->lines[node->numLines] = strdup(l.c_str()))) {
            freeNode(node);
            tq_freeconf(conf);
            tqerrno = TQE_MALLOC;
            return nullptr;
        }
        node->numLines++;
    }
    node->beginLineNum = 1;
    h->rootNode = node;
    h->curNode = node;
    return conf;
}

void tq_freeconf(struct tqConf *conf) {
    if (!conf) return;
    if (conf->confhandle) {
        freeNode(conf->confhandle->rootNode);
        free(conf->confhandle->fname);
        free(conf->confhandle);
    }
    free(conf);
}

char *getNextLineC_conf(struct tqConf *conf, int *lineNum, int confFormat) {
    if (!conf || !conf->confhandle) return nullptr;
    confHandle *h = conf->confhandle;
    confNode *node = h->curNode;
    if (!node) return nullptr;
    for (;;) {
        if (h->lineCount < 0 || h->lineCount >= node->numLines) return nullptr;
        /* Raw lines up to the end of the logical line, read through the
         * base library's line assembly over a text of their own. */
        gText.clear();
        int first = h->lineCount;
        int last = first;
        for (;;) {
            const char *raw = node->lines[last];
            gText += raw;
            gText += '\n';
            size_t n = strlen(raw);
            if (!confFormat || n == 0 || raw[n - 1] != '\\' || last + 1 >= node->numLines) break;
            last++;
        }
        h->lineCount = last + 1;
        if (lineNum) *lineNum = node->beginLineNum + last;
        char *cursor = gText.data();
        int dummy = 0;
        char *l = getBufNextLineD_(&cursor, &dummy, confFormat);
        if (!l) continue;
        bool blank = true;
        for (char *p = l; *p; p++)
            if (!isspace((unsigned char)*p)) blank = false;
        if (blank) continue;
        gLine = l;
        return gLine.data();
    }
}

int putValue(struct keymap *keyList, const char *key, const char *value) {
    if (!keyList || !key) return -1;
    for (int i = 0; keyList[i].key; i++) {
        if (strcasecmp(keyList[i].key, key) != 0) continue;
        free(keyList[i].val);
        keyList[i].val = strdup(strcmp(value ? value : "", "-") == 0 ? "" : (value ? value : ""));
        return 0;
    }
    return -1;
}

void freekeyval(struct keymap *keyList) {
    if (!keyList) return;
    for (int i = 0; keyList[i].key; i++) {
        free(keyList[i].val);
        keyList[i].val = nullptr;
    }
}

int isSectionEnd(char *line, const char *fname, int *lineNum, const char *sectionName) {
    if (!line) return 0;
    std::vector<std::string> words;
    std::string w;
    for (const char *p = line;; p++) {
        if (*p == '\0' || isspace((unsigned char)*p)) {
            if (!w.empty()) words.push_back(w);
            w.clear();
            if (*p == '\0' || words.size() == 2) break;
        } else {
            w += *p;
        }
    }
    if (words.empty() || strcasecmp(words[0].c_str(), "end") != 0) return 0;
    const char *sec = sectionName ? sectionName : "";
    int ln = lineNum ? *lineNum : 0;
    if (words.size() < 2) {
        tq_syslog(LOG_ERR,
                  "%s(%d): section %s ended without section name. Section should end with 'End %s'. Missing "
                  "section name ignored, creating %s",
                  fname ? fname : "", ln, sec, sec, sec);
        setenv("TAV_CONF_WARNING", "y", 1);
    } else if (strcasecmp(words[1].c_str(), sec) != 0) {
        tq_syslog(LOG_ERR,
                  "%s(%d): section %s ended with wrong section name, %s. Section should end with 'End %s'. "
                  "Incorrect section name ignored, creating %s.",
                  fname ? fname : "", ln, sec, words[1].c_str(), sec, sec);
        setenv("TAV_CONF_WARNING", "y", 1);
    }
    return 1;
}

namespace {

/* The first word of line and where the rest begins. */
std::string firstWord(const char *line, const char **rest) {
    const char *p = line;
    while (*p && isspace((unsigned char)*p))
        p++;
    const char *start = p;
    while (*p && !isspace((unsigned char)*p))
        p++;
    std::string w(start, p);
    while (*p && isspace((unsigned char)*p))
        p++;
    if (rest) *rest = p;
    return w;
}

} // namespace

char *getBeginLine_conf(struct tqConf *conf, int *lineNum, int *ignored) {
    if (ignored) *ignored = 0;
    if (!conf || !conf->confhandle) return nullptr;
    char *line;
    while ((line = getNextLineC_conf(conf, lineNum, 1)) != nullptr) {
        const char *rest = nullptr;
        std::string w = firstWord(line, &rest);
        if (w.empty()) continue;
        if (strcasecmp(w.c_str(), "begin") == 0) return line + (rest - line);
        tq_syslog(LOG_ERR, "Line %d file %s <%s%s> is incorrect, expect 'Begin' keyword, ignored.",
                  lineNum ? *lineNum : 0, curConfFile(conf), w.c_str(), rest);
        if (ignored) (*ignored)++;
    }
    return nullptr;
}

void doSkipSection_conf(struct tqConf *conf, int *lineNum, const char *fname, const char *sectionName) {
    if (!conf || !conf->confhandle) return;
    const char *f = fname ? fname : "";
    char *line;
    while ((line = getNextLineC_conf(conf, lineNum, 1)) != nullptr) {
        const char *rest = nullptr;
        if (strcasecmp(firstWord(line, &rest).c_str(), "end") != 0) continue;
        std::string name = firstWord(rest, nullptr);
        int ln = lineNum ? *lineNum : 0;
        if (name.empty())
            tq_syslog(LOG_ERR, "%s(%d): Section ended without section name, ignored", f, ln);
        else if (strcasecmp(name.c_str(), sectionName ? sectionName : "") != 0)
            tq_syslog(LOG_ERR, "%s(%d): Section %s ended with wrong section name: %s, ignored", f, ln,
                      sectionName ? sectionName : "", name.c_str());
        return;
    }
    tq_syslog(LOG_ERR, "%s: %s(%d): Premature EOF in section %s", "doSkipSection_conf", f,
              lineNum ? *lineNum : 0, sectionName ? sectionName : "");
}
