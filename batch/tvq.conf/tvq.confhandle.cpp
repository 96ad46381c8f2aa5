/* The conditional configuration reader: the build of the node tree, the
 * walk over it and the logical lines. */
#include "batch/tvq.conf/tvq.confhandle.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"

namespace {

const char kGetconf[] = "tq_getconf";
constexpr int kStackStart = 5;

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum Directive { D_NONE, D_DEFINE, D_IF, D_ELIF, D_ELSE, D_ENDIF };

const struct {
    const char *word;
    Directive kind;
} kDirectives[] = {
    {"define", D_DEFINE}, {"if", D_IF}, {"elif", D_ELIF}, {"else", D_ELSE}, {"endif", D_ENDIF},
};

/* The directive a raw line holds, judged by its first word, and where the
 * text after that word begins. */
Directive classify(const char *raw, const char **rest) {
    const char *p = raw;
    while (isBlank((unsigned char)*p))
        p++;
    const char *start = p;
    while (*p && !isBlank((unsigned char)*p))
        p++;
    *rest = p;
    if (*start != '#') return D_NONE;
    std::string word(start + 1, p);
    for (const auto &d : kDirectives)
        if (strcasecmp(word.c_str(), d.word) == 0) return d.kind;
    return D_NONE;
}

/* The condition of a directive: leading blanks skipped, cut at the first
 * '#', trailing blanks removed; inner blanks stay. */
std::string conditionText(const char *p) {
    while (isBlank((unsigned char)*p))
        p++;
    const char *end = zfc_strchr(p, '#');
    if (!end) end = p + strlen(p);
    while (end > p && isBlank((unsigned char)end[-1]))
        end--;
    return std::string(p, end);
}

struct Macro {
    std::string name;
    std::string cond;
};

/* What one tq_getconf call builds before the handle is complete. */
struct Build {
    tqConf *conf = nullptr;
    const char *fname = nullptr;
    pStack *blocks = nullptr; /* the #if node of each open block */
    pStack *chain = nullptr;  /* the latest #if or #elif node of each open block */
    std::vector<Macro> macros;
    std::unordered_map<std::string, size_t> firstMacro; /* name -> its first definition */
    std::unordered_map<std::string, int> condAt;        /* condition name -> its index in conf->conds */
    int condRoom = 0;                                   /* room of conf->conds and conf->values */
    confNode *root = nullptr;
    confNode *cur = nullptr;
    int lineNum = 0;
    std::vector<char *> pending; /* lines of the plain block being gathered */
    int pendingStart = 0;

    ~Build() {
        for (char *l : pending)
            free(l);
        freeStack(blocks);
        freeStack(chain);
    }

    /* A syntax error: logged, tqerrno left at the 0 set on entry. */
    bool syntax(const char *text) {
        tq_syslog(LOG_ERR, "tq_getconf: %s(%d): %s", fname, lineNum, text);
        return false;
    }
    bool noMemory(const char *call, size_t size) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed.", kGetconf, call, (int)size);
        tqerrno = TQE_MALLOC;
        return false;
    }

    /* The condition after macro replacement: the first macro of that name
     * wins, and macros hold replaced conditions, so chains resolve. */
    const std::string &replaced(const std::string &cond) const {
        auto it = firstMacro.find(cond);
        return it == firstMacro.end() ? cond : macros[it->second].cond;
    }

    /* addCond for the build: the names found by hash and the arrays grown
     * by doubling, so that a file of many conditions is read in linear
     * time. */
    bool registerCond(const std::string &name) {
        auto [at, fresh] = condAt.try_emplace(name, conf->numConds);
        if (!fresh) return true;
        if (conf->numConds >= condRoom) {
            int room = condRoom > 0 ? condRoom * 2 : 8;
            char **conds = (char **)realloc(conf->conds, (size_t)room * sizeof(char *));
            if (conds) conf->conds = conds;
            int *values = conds ? (int *)realloc(conf->values, (size_t)room * sizeof(int)) : nullptr;
            if (!values) {
                condAt.erase(at);
                return false;
            }
            conf->values = values;
            condRoom = room;
        }
        char *copy = strdup(name.c_str());
        if (!copy) {
            condAt.erase(at);
            return false;
        }
        conf->conds[conf->numConds] = copy;
        conf->values[conf->numConds] = 0;
        conf->numConds++;
        return true;
    }

    /* Links node after the current node into the first slot the current
     * node's state allows; false when that slot is taken. */
    bool link(confNode *node) {
        confNode **slot = nullptr;
        if (!cur) {
            slot = &root;
        } else if (!cur->cond || cur->tag == 2) {
            slot = &cur->fwPtr;
        } else if (cur->tag == 1) {
            slot = !cur->rightPtr ? &cur->rightPtr : &cur->fwPtr;
        } else {
            slot = !cur->leftPtr ? &cur->leftPtr : !cur->rightPtr ? &cur->rightPtr : &cur->fwPtr;
        }
        if (*slot) return false;
        *slot = node;
        cur = node;
        return true;
    }

    /* Turns the gathered lines into a plain block. */
    bool flush() {
        if (pending.empty()) return true;
        confNode *node = (confNode *)calloc(1, sizeof(confNode));
        char **lines = (char **)malloc(pending.size() * sizeof(char *));
        if (!node || !lines) {
            free(node);
            free(lines);
            return noMemory("malloc", pending.size() * sizeof(char *));
        }
        memcpy(lines, pending.data(), pending.size() * sizeof(char *));
        node->lines = lines;
        node->numLines = (int)pending.size();
        node->beginLineNum = pendingStart;
        pending.clear();
        if (!link(node)) {
            freeNode(node);
            return syntax("Misplaced lines.");
        }
        return true;
    }

    bool gather(const char *raw) {
        /* Room first: a copy the list cannot take would be lost. */
        tq_roomForOne(pending);
        char *copy = strdup(raw);
        if (!copy) return noMemory("malloc", strlen(raw) + 1);
        if (pending.empty()) pendingStart = lineNum;
        pending.push_back(copy);
        return true;
    }

    /* A new conditional node, registered; an #if node is linked here, an
     * #elif node by its caller.  NULL after a logged failure. */
    confNode *condNode(const std::string &cond, bool isElif) {
        confNode *node = (confNode *)calloc(1, sizeof(confNode));
        if (node) node->cond = strdup(cond.c_str());
        if (!node || !node->cond ||
            !tq_onNoMemory([&] { return registerCond(cond); }, [] { return false; })) {
            freeNode(node);
            if (isElif) {
                tq_syslog(LOG_ERR, "%s: %s() failed.", kGetconf, "malloc");
                tqerrno = TQE_MALLOC;
            } else {
                noMemory("malloc", cond.size() + 1);
            }
            return nullptr;
        }
        if (!isElif && !link(node)) {
            freeNode(node);
            syntax("Misplaced #if.");
            return nullptr;
        }
        return node;
    }

    bool define(const char *rest) {
        while (isBlank((unsigned char)*rest))
            rest++;
        const char *nameEnd = rest;
        while (*nameEnd && !isBlank((unsigned char)*nameEnd))
            nameEnd++;
        if (nameEnd == rest) {
            tq_syslog(LOG_ERR, "%s: %s(%d): %s.", kGetconf, fname, lineNum,
                      "Both macro and condition name expected after #define");
            return false;
        }
        std::string cond = conditionText(nameEnd);
        if (cond.empty()) return syntax("Both macro and condition name expected after #define.");
        macros.push_back({std::string(rest, nameEnd), replaced(cond)});
        firstMacro.emplace(macros.back().name, macros.size() - 1);
        return true;
    }

    bool openIf(const char *rest) {
        std::string cond = conditionText(rest);
        if (cond.empty()) return syntax("Condition name expected after #if..");
        confNode *node = condNode(replaced(cond), false);
        if (!node) return false;
        return pushStack(blocks, node) == 0 && pushStack(chain, node) == 0;
    }

    bool elif (const char *rest) {
        if (blocks->top < 0) return syntax("If-less elif.");
        std::string cond = conditionText(rest);
        if (cond.empty()) return syntax("Condition name expected after #elif..");
        /* After the #else of a block an #elif would have no branch to hang
         * on, and its lines would be lost. */
        if (chain->nodes[chain->top]->tag == 1) return syntax("elif after else.");
        confNode *node = condNode(replaced(cond), true);
        if (!node) return false;
        confNode *prev = popStack(chain);
        prev->tag = 1;
        if (!prev->rightPtr)
            prev->rightPtr = node;
        else if (!prev->fwPtr)
            prev->fwPtr = node;
        else {
            freeNode(node);
            return syntax("Misplaced #elif.");
        }
        cur = node;
        return pushStack(chain, node) == 0;
    }

    bool orElse() {
        if (blocks->top < 0) return syntax("If-less else.");
        confNode *top = chain->nodes[chain->top];
        /* A second #else would put its lines after the block. */
        if (top->tag == 1) return syntax("Extra else.");
        top->tag = 1;
        cur = top;
        return true;
    }

    bool endif() {
        if (blocks->top < 0) return syntax("If-less endif.");
        cur = popStack(blocks);
        popStack(chain);
        cur->tag = 2;
        return true;
    }

    bool line(const char *raw) {
        const char *rest = nullptr;
        Directive d = classify(raw, &rest);
        if (d == D_NONE) return gather(raw);
        if (!flush()) return false;
        switch (d) {
        case D_DEFINE: return define(rest);
        case D_IF: return openIf(rest);
        case D_ELIF: return elif (rest);
        case D_ELSE: return orElse();
        default: return endif();
        }
    }

    bool file(FILE *fp) {
        for (;;) {
            char *raw = getNextLineD_(fp, &lineNum, 0);
            if (!raw) {
                if (tqerrno == TQE_MALLOC) return noMemory("malloc", 0);
                break;
            }
            if (!line(raw)) return false;
        }
        if (!flush()) return false;
        if (blocks->top >= 0) {
            tq_syslog(LOG_ERR, "tq_getconf: %s(%d): %s endif.", fname, lineNum, "Missing");
            return false;
        }
        return true;
    }
};

struct FileCloser {
    FILE *fp;
    ~FileCloser() {
        if (fp) fclose(fp);
    }
};

void freeOne(confNode *node) {
    free(node->cond);
    for (int i = 0; i < node->numLines; i++)
        free(node->lines[i]);
    free(node->lines);
    free(node->fname);
    free(node);
}

/* Where each condition name of a handle is, for the walks over a handle
 * of many conditions: one probe a conditional node instead of a scan of
 * every name before it.  An index follows the handle's arrays as they are
 * (names added since are taken in, a name moved or changed is found again
 * by a scan) and goes with the handle. */
struct CondIndex {
    char **conds = nullptr;
    int count = 0;
    std::unordered_map<std::string, int> at;
};
constexpr int kIndexFrom = 16; /* fewer names are scanned */

std::unordered_map<const tqConf *, CondIndex> &condIndexes() {
    /* Lives to the end of the process, after every static destructor. */
    static auto *indexes = new std::unordered_map<const tqConf *, CondIndex>;
    return *indexes;
}

int scanConds(const tqConf *conf, const char *cond) {
    for (int i = 0; i < conf->numConds; i++)
        if (conf->conds[i] && strcmp(conf->conds[i], cond) == 0) return i;
    return -1;
}

/* The index of the first name equal to cond, -1 when none. */
int condIndexOf(const tqConf *conf, const char *cond) {
    if (conf->numConds < kIndexFrom) return scanConds(conf, cond);
    try {
        CondIndex &x = condIndexes()[conf];
        if (x.conds != conf->conds || x.count > conf->numConds) {
            x.at.clear();
            x.count = 0;
        }
        x.conds = conf->conds;
        for (; x.count < conf->numConds; x.count++)
            if (conf->conds[x.count]) x.at.emplace(conf->conds[x.count], x.count);
        auto it = x.at.find(cond);
        if (it != x.at.end() && strcmp(conf->conds[it->second], cond) == 0) return it->second;
        if (it == x.at.end()) return -1;
        /* A name changed in place behind the index: found again. */
        x.at.clear();
        x.count = 0;
        return scanConds(conf, cond);
    } catch (const std::bad_alloc &) {
        condIndexes().erase(conf);
        return scanConds(conf, cond);
    }
}

/* The build's names become the walks' index of a handle of many. */
void handOver(const tqConf *conf, std::unordered_map<std::string, int> &names) {
    if (conf->numConds < kIndexFrom) return;
    try {
        CondIndex &x = condIndexes()[conf];
        x.conds = conf->conds;
        x.count = conf->numConds;
        x.at = std::move(names);
    } catch (const std::bad_alloc &) {
        condIndexes().erase(conf); /* made by the first walk */
    }
}

/* The condition's value; a name the handle does not hold is false. */
int condValue(const tqConf *conf, const char *cond) {
    int i = condIndexOf(conf, cond);
    return i >= 0 && conf->values ? conf->values[i] : 0;
}

} // namespace

int tqConfCondValue(const struct tqConf *conf, const char *cond) {
    if (!conf || !cond) return 0;
    return condValue(conf, cond);
}

pStack *initStack(void) {
    pStack *s = (pStack *)calloc(1, sizeof(pStack));
    if (!s) return nullptr;
    s->nodes = (confNode **)malloc(kStackStart * sizeof(confNode *));
    if (!s->nodes) {
        free(s);
        return nullptr;
    }
    s->top = -1;
    s->size = kStackStart;
    return s;
}

void freeStack(pStack *stack) {
    if (!stack) return;
    free(stack->nodes);
    free(stack);
}

int pushStack(pStack *stack, confNode *node) {
    if (!stack || !node) return -1;
    if (stack->top + 1 >= stack->size) {
        confNode **grown =
            stack->size > 0 && stack->size <= 0x3fffffff
                ? (confNode **)realloc(stack->nodes, 2 * (size_t)stack->size * sizeof(confNode *))
                : nullptr;
        if (!grown) {
            tq_syslog(LOG_ERR, "%s: %s() failed.", "pushStack", "malloc");
            return -1;
        }
        stack->nodes = grown;
        stack->size *= 2;
    }
    stack->nodes[++stack->top] = node;
    return 0;
}

confNode *popStack(pStack *stack) {
    if (!stack || stack->top < 0) return nullptr;
    return stack->nodes[stack->top--];
}

int addCond(tqConf *conf, const char *name) {
    if (!conf || !name) return 0;
    for (int i = 0; i < conf->numConds; i++)
        if (strcmp(conf->conds[i], name) == 0) return 1;
    char *copy = strdup(name);
    char **conds = copy ? (char **)realloc(conf->conds, (conf->numConds + 1) * sizeof(char *)) : nullptr;
    if (conds) conf->conds = conds;
    int *values = conds ? (int *)realloc(conf->values, (conf->numConds + 1) * sizeof(int)) : nullptr;
    if (!values) {
        free(copy);
        return 0;
    }
    conf->values = values;
    conf->conds[conf->numConds] = copy;
    conf->values[conf->numConds] = 0;
    conf->numConds++;
    return 1;
}

void freeNode(confNode *node) {
    /* Iterative, so that a file of many blocks cannot exhaust the call
     * stack: the first subtree is followed directly, the others wait in a
     * list that only grows with the nesting depth. */
    std::vector<confNode *> waiting;
    while (node) {
        confNode *kids[3] = {node->fwPtr, node->leftPtr, node->rightPtr};
        freeOne(node);
        node = nullptr;
        for (confNode *k : kids) {
            if (!k) continue;
            if (!node) {
                node = k;
                continue;
            }
            try {
                waiting.push_back(k);
            } catch (const std::bad_alloc &) {
                freeNode(k); /* no room to wait: free it right away */
            }
        }
        if (!node && !waiting.empty()) {
            node = waiting.back();
            waiting.pop_back();
        }
    }
}

tqConf *tq_getconf(const char *fname) {
    tqerrno = TQE_NO_ERR;
    if (!fname) {
        tq_syslog(LOG_ERR, "%s: %s.", kGetconf, "Null filename");
        tqerrno = TQE_NO_FILE;
        return nullptr;
    }
    tqConf *conf = (tqConf *)calloc(1, sizeof(tqConf));
    if (!conf) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kGetconf, "malloc", (int)sizeof(tqConf));
        tqerrno = TQE_MALLOC;
        return nullptr;
    }
    bool ok = false;
    Build b;
    try {
        b.conf = conf;
        b.fname = fname;
        b.blocks = initStack();
        b.chain = initStack();
        if (!b.blocks || !b.chain) {
            tqerrno = TQE_MALLOC;
        } else {
            b.macros.reserve(kStackStart);
            FileCloser file{tqOpenText(fname, TQ_TEXT_AS_PROCESS, nullptr)};
            struct stat st;
            if (!file.fp || fstat(fileno(file.fp), &st) < 0 || S_ISDIR(st.st_mode)) {
                tq_syslog(LOG_ERR, "%s: %s <%s>.", kGetconf, "Can't open configuration file", fname);
                tqerrno = TQE_NO_FILE;
            } else {
                ok = b.file(file.fp);
            }
        }
    } catch (const std::bad_alloc &) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", kGetconf, "malloc");
        tqerrno = TQE_MALLOC;
        ok = false;
    }
    confNode *root = b.root;
    b.root = nullptr;
    confHandle *h = ok ? (confHandle *)calloc(1, sizeof(confHandle)) : nullptr;
    if (h) {
        h->fname = strdup(fname);
        h->ptrStack = initStack();
    }
    if (ok && (!h || !h->fname || !h->ptrStack)) {
        tq_syslog(LOG_ERR, "%s: %s(%d) failed, %m.", kGetconf, "malloc", (int)sizeof(confHandle));
        tqerrno = TQE_MALLOC;
        ok = false;
    }
    if (!ok) {
        if (h) {
            free(h->fname);
            freeStack(h->ptrStack);
            free(h);
        }
        freeNode(root);
        tq_freeconf(conf);
        return nullptr;
    }
    h->rootNode = root;
    h->curNode = root;
    h->lineCount = 0;
    conf->confhandle = h;
    handOver(conf, b.condAt);
    return conf;
}

void tq_freeconf(tqConf *conf) {
    if (!conf) return;
    condIndexes().erase(conf);
    if (confHandle *h = conf->confhandle) {
        freeNode(h->rootNode);
        free(h->fname);
        freeStack(h->ptrStack);
        free(h);
    }
    for (int i = 0; i < conf->numConds; i++)
        free(conf->conds[i]);
    free(conf->conds);
    free(conf->values);
    free(conf);
}

char *readNextLine(tqConf *conf, int *lineNum) {
    if (!conf || !conf->confhandle) return nullptr;
    confHandle *h = conf->confhandle;
    if (h->curNode == h->rootNode && h->lineCount == 0 && h->ptrStack) {
        /* Back at the start: a reader rewound before the end of a pass.
         * The walk never returns to the root by itself, so drop what that
         * pass had entered; otherwise its marks would skip branches. */
        while (confNode *entered = popStack(h->ptrStack))
            entered->tag &= ~3;
    }
    for (;;) {
        confNode *node = h->curNode;
        if (!node) {
            /* The end of a branch: go on after the node that chose it. */
            if (!h->ptrStack || h->ptrStack->top < 0) return nullptr;
            node = h->curNode = h->ptrStack->nodes[h->ptrStack->top];
        }
        if (!node->cond) {
            if (h->lineCount >= 0 && h->lineCount < node->numLines) {
                if (lineNum) *lineNum = node->beginLineNum + h->lineCount;
                return node->lines[h->lineCount++];
            }
        } else if (node->tag == 3) {
            popStack(h->ptrStack);
            node->tag &= ~3;
        } else {
            if (pushStack(h->ptrStack, node) < 0) return nullptr;
            node->tag = 3;
            h->curNode = condValue(conf, node->cond) ? node->leftPtr : node->rightPtr;
            h->lineCount = 0;
            continue;
        }
        h->curNode = node->fwPtr;
        h->lineCount = 0;
    }
}

namespace {

/* The text of a raw line as it goes into a logical line; true when the
 * line is continued on the next one. */
bool cleanLine(const char *raw, std::string &out) {
    out.clear();
    for (const char *p = raw; *p;) {
        if (isSHIFT_JIS(p)) {
            /* The second byte of a pair may look like '\' or '#'. */
            out.append(p, 2);
            p += 2;
            continue;
        }
        unsigned char c = (unsigned char)*p;
        if (c == '#') break;
        if (c == '\\') {
            if (p[1] == '\0') return true;
            if (isBlank((unsigned char)p[1])) {
                p += 2;
                continue;
            }
            out += '\\';
            p++;
            continue;
        }
        out += isBlank(c) ? ' ' : (char)c;
        p++;
    }
    return false;
}

} // namespace

char *getNextLineC_conf(tqConf *conf, int *lineNum, int confFormat) {
    static std::string line;
    static std::string work;
    try {
        line.clear();
        if (line.capacity() > 65536) line.shrink_to_fit(); /* give back what a long line took */
        if (!conf || !conf->confhandle) return nullptr;
        int num = 0;
        if (!confFormat) {
            for (;;) {
                char *raw = readNextLine(conf, &num);
                if (!raw) return nullptr;
                if (lineNum) *lineNum = num;
                if (*raw) {
                    line = raw;
                    return line.data();
                }
            }
        }
        bool pending = false;
        for (;;) {
            char *raw = readNextLine(conf, &num);
            if (!raw) {
                line.clear();
                return nullptr;
            }
            if (lineNum) *lineNum = num;
            if (cleanLine(raw, work)) {
                line += work;
                pending = true;
                continue;
            }
            size_t end = work.find_last_not_of(' ');
            work.resize(end == std::string::npos ? 0 : end + 1);
            if (work.empty() && !pending) continue;
            line += work;
            if (line.find_first_not_of(' ') == std::string::npos) {
                /* Only blanks were continued: no word, no line. */
                line.clear();
                pending = false;
                continue;
            }
            return line.data();
        }
    } catch (const std::bad_alloc &) {
        line.clear();
        return nullptr;
    }
}

char *getNextLine_conf(tqConf *conf, int confFormat) {
    int lineNum = 0;
    return getNextLineC_conf(conf, &lineNum, confFormat);
}
