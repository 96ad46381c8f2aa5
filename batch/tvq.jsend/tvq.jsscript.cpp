/* Job scripts, pack-file lines and command words of the submission
 * command. */
#include "batch/tvq.jsend/tvq.jsscript.h"

#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/lib/lib.error.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.proto/tvq.init.h"

struct config_param tavParams[TAVP_NPARAMS + 1] = {
    {(char *)"TVQ_IRIX_NODESIZE", nullptr},
    {(char *)"TAV_DEFAULT_EXTSCHED", nullptr},
    {(char *)"TVQ_XFREEZE_METHOD", nullptr},
    {(char *)"TVQ_XFREEZE_METHOD_DIR", nullptr},
    {(char *)"TVQ_XFREEZE_KEEP_OUTPUT", nullptr},
    {(char *)"TAV_RSH", nullptr},
    {(char *)"TAV_DISABLE_SPOOL_DIR", nullptr},
    {(char *)"JOB_STARTER_EXTEND", nullptr},
    {(char *)"TVQ_MUTE_XSEND", nullptr},
    {(char *)"TVQ_JSEND_PARSE_SCRIPT", nullptr},
    {nullptr, nullptr},
};

char *commandText = nullptr;
int emptyCmd = 1;
char **scriptArgv = nullptr;
int scriptArgc = 0;
int scriptNulLine = 0;
int scriptFailSaid = 0;

char *packFileName = nullptr;
char *packErrBuf = nullptr;
int *req2line = nullptr;
char **err4Reqs = nullptr;

namespace {

/* Size of the line buffer of a script; a directive line that does not fit
 * doubles it. */
constexpr size_t kLineBuf = 16384;
/* Most bytes of a job script (64 MiB): a real script, even one that
 * carries its data with it, is far smaller, and a stream without end is
 * stopped here rather than when memory runs out. */
constexpr size_t kMaxScript = (size_t)64 << 20;
/* Slots a word vector grows by at the least. */
constexpr int kGrow = 40;

/* The script is written, made executable, run and removed under one name,
 * the one the execution host gives the job. */
const char kTrailer[] = "\n%s\n) > $TVQ_JOBFILENAME.shell\nchmod u+x $TVQ_JOBFILENAME.shell\n"
                        "$TVQ_JOBFILENAME.shell\nsaveExit=$?\n/bin/rm -f $TVQ_JOBFILENAME.shell\n"
                        "(exit $saveExit)\n";

/* The text ends without a period: the caller ends it with its own. */
void failed(const char *who, const char *call) {
    scriptFailSaid = 1;
    fprintf(stderr, "%s: %s() failed", who, call);
}

bool isBlank(char c) {
    return isspace(static_cast<unsigned char>(c)) != 0;
}

/* A word vector: words[0..count-1] and a closing null slot; *cap slots. */
struct WordVec {
    char **words = nullptr;
    int count = 0;
    int cap = 0;
};

/* A long directive line grows its vector by half of it at a time, so that
 * the slots are copied a bounded number of times per word. */
bool vecAdd(WordVec &v, const char *word) {
    if (v.cap - v.count < 2) {
        if (v.cap > INT_MAX / 2) return false;
        int more = v.cap / 2 > kGrow ? v.cap / 2 : kGrow;
        char **grown = static_cast<char **>(realloc(v.words, sizeof(char *) * (size_t)(v.cap + more)));
        if (!grown) return false;
        v.words = grown;
        v.cap += more;
    }
    char *copy = strdup(word);
    if (!copy) return false;
    v.words[v.count++] = copy;
    v.words[v.count] = nullptr;
    return true;
}

void vecFree(WordVec &v) {
    if (v.words) {
        for (int i = 0; i < v.count; i++)
            free(v.words[i]);
        free(v.words);
    }
    v = WordVec{};
}

/* The vector that gathers the directives of a script; its capacity is
 * remembered beside the shared pointer and count, for the vector it was
 * measured on (a vector put in its place from outside counts as full). */
int scriptArgCap = 0;
char **scriptArgCapOf = nullptr;

WordVec sharedVec() {
    int cap = scriptArgv && scriptArgv == scriptArgCapOf ? scriptArgCap : (scriptArgv ? scriptArgc + 1 : 0);
    return WordVec{scriptArgv, scriptArgv ? scriptArgc : 0, cap};
}

void setSharedVec(const WordVec &v) {
    scriptArgv = v.words;
    scriptArgc = v.count;
    scriptArgCap = v.cap;
    scriptArgCapOf = v.words;
}

/* Words of the rest of a line into v; false only when storage runs out.
 * An unmatched quote ends the line with tqerrno 68 left set.  The quote
 * that comes first in the rest of the line picks the quote character of
 * the next word; the next quote of each kind is looked for again only once
 * the cursor has passed it, so a line costs its length, not its length
 * times its words. */
bool splitWords(char *cursor, WordVec &v);

/* The words of text into v on a copy of it (the reader cuts in place);
 * false for want of memory. */
bool splitCopy(const char *text, WordVec &v) {
    return tq_onNoMemory(
        [&] {
            std::string copy(text);
            return splitWords(copy.data(), v);
        },
        [] { return false; });
}

bool splitWords(char *cursor, WordVec &v) {
    char *dq = strchr(cursor, '"');
    char *sq = strchr(cursor, '\'');
    for (;;) {
        if (dq && dq < cursor) dq = strchr(cursor, '"');
        if (sq && sq < cursor) sq = strchr(cursor, '\'');
        char quote = (sq && (!dq || sq < dq)) ? '\'' : '"';
        char *word = getNextValueQ_(&cursor, quote, quote);
        if (!word) {
            if (tqerrno == TQE_NO_MEM || tqerrno == TQE_MALLOC) return false;
            return true; /* end of line, or an unmatched quote */
        }
        if (word[0] == '#') return true;
        if (!vecAdd(v, word)) return false;
    }
}

} // namespace

void freeScriptArgv(void) {
    WordVec v = sharedVec();
    vecFree(v);
    setSharedVec(v);
}

int parseLine(const char *line, int *count, char ***words, int mode) {
    const char *p = line ? line : "";
    while (isBlank(*p))
        p++;

    if (packMode) {
        if (count) *count = 0;
        if (words) *words = nullptr;
        if (*p == '\0' || *p == '#') return 0;
        WordVec v;
        if (!vecAdd(v, "jsend") || !splitCopy(p, v)) {
            vecFree(v);
            failed("parseLine", "malloc");
            return -1;
        }
        if (count) *count = v.count;
        if (words) *words = v.words;
        return 0;
    }

    if (count) *count = scriptArgc;
    if (words) *words = scriptArgv;
    if (*p == '\0') return 0;
    if (*p != '#') {
        emptyCmd = 0;
        return 0;
    }
    if (!(mode & JS_SCRIPT_DIRECTIVES)) return 0;
    p++;
    while (isBlank(*p))
        p++;
    if (strncmp(p, "JSEND", 5) != 0) return 0;
    p += 5;
    while (isBlank(*p))
        p++;
    if (*p != '-') return 0;

    WordVec v = sharedVec();
    bool ok = v.count > 0 || vecAdd(v, "jsend");
    if (ok) ok = splitCopy(p, v);
    setSharedVec(v);
    if (count) *count = scriptArgc;
    if (words) *words = scriptArgv;
    if (!ok) {
        failed("parseLine", "malloc");
        return -1;
    }
    return 0;
}

namespace {

/* What fgets reads into buf (at most cap - 1 bytes, the line end included),
 * closed by a zero byte; the count of bytes read, so that a zero byte among
 * them can be told from the end of the text.  0 at the end of the stream. */
size_t readPiece(FILE *fp, char *buf, size_t cap) {
    size_t n = 0;
    flockfile(fp);
    while (n + 1 < cap) {
        int c = getc_unlocked(fp);
        if (c == EOF) break;
        buf[n++] = (char)c;
        if (c == '\n') break;
    }
    funlockfile(fp);
    buf[n] = '\0';
    return n;
}

int readScriptText(FILE *fp, int *count, char ***words, int mode) {
    bool tty = isatty(fileno(fp)) != 0;
    std::vector<char> buf(kLineBuf);
    std::string script;
    bool any = false;
    /* The line of the script the next byte read belongs to. */
    size_t lineNo = 1;

    auto prompt = [tty]() {
        if (!tty) return;
        fputs(JS_SCRIPT_PROMPT, stdout);
        fflush(stdout);
    };
    /* A zero byte would end the line early for everything that reads it as
     * text: the rest of the line, the line end and all that follows it
     * would go without a word.  Such a script is refused rather than
     * submitted as a command nobody wrote; the caller names the line. */
    scriptNulLine = 0;
    scriptFailSaid = 0;
    size_t total = 0;
    auto tooLarge = [&]() {
        scriptFailSaid = 1;
        fprintf(stderr, "The job script is larger than %lu bytes", (unsigned long)kMaxScript);
        return -1L;
    };
    auto piece = [&](size_t off) -> long {
        size_t n = readPiece(fp, buf.data() + off, buf.size() - off);
        if (memchr(buf.data() + off, '\0', n) != nullptr) {
            scriptNulLine = lineNo > INT_MAX ? INT_MAX : (int)lineNo;
            return -1;
        }
        if (n > 0 && buf[off + n - 1] == '\n') lineNo++;
        total += n;
        if (total > kMaxScript) return tooLarge();
        return (long)n;
    };

    prompt();
    for (long got; (got = piece(0)) != 0;) {
        if (got < 0) return -1;
        size_t len = (size_t)got;
        if (buf[0] == '#' && strstr(buf.data(), "JSEND")) {
            /* A directive is read whole, over its continuation lines. */
            for (;;) {
                if (len > 0 && buf[len - 1] != '\n' && len + 1 == buf.size()) {
                    buf.resize(buf.size() * 2);
                } else if (len >= 2 && buf[len - 2] == '\\' && buf[len - 1] == '\n') {
                    len -= 2;
                    if (buf.size() - len < 2) buf.resize(buf.size() * 2);
                } else {
                    break;
                }
                buf[len] = '\0';
                long more = piece(len);
                if (more < 0) return -1;
                if (more == 0) break;
                len += (size_t)more;
            }
        }
        if (parseLine(buf.data(), count, words, mode) < 0) return -1;
        if (mode & JS_SCRIPT_KEEP) {
            try {
                if (!any) script += "( cat <<" JS_SCRIPT_MARK_OPEN "\n";
                script.append(buf.data(), len);
            } catch (...) {
                failed("parseScript", "realloc");
                return -1;
            }
        }
        any = true;
        if (len > 0 && buf[len - 1] == '\n') prompt();
    }

    /* A read error looks like the end of the script to the reader: a
     * script cut short there must not go out as the whole job. */
    if (ferror(fp)) {
        failed("parseScript", "fgets");
        return -1;
    }
    if (count) *count = scriptArgc;
    if (words) *words = scriptArgv;
    if (!(mode & JS_SCRIPT_KEEP)) return 0;
    if (any) {
        char tail[sizeof kTrailer + sizeof JS_SCRIPT_MARK_CLOSE];
        snprintf(tail, sizeof tail, kTrailer, JS_SCRIPT_MARK_CLOSE);
        try {
            script += tail;
        } catch (...) {
            failed("parseScript", "realloc");
            return -1;
        }
    }
    char *text = static_cast<char *>(malloc(script.size() + 1));
    if (!text) {
        failed("parseScript", "malloc");
        return -1;
    }
    memcpy(text, script.c_str(), script.size() + 1);
    free(commandText);
    commandText = text;
    return 0;
}

} // namespace

int parseScript(FILE *fp, int *count, char ***words, int mode) {
    return tq_onNoMemory([&] { return readScriptText(fp, count, words, mode); },
                         [] {
                             failed("parseScript", "malloc");
                             return -1;
                         });
}

namespace {

bool containsAny(std::string_view word, std::initializer_list<const char *> parts) {
    for (const char *part : parts)
        if (word.find(part) != std::string_view::npos) return true;
    return false;
}

/* Whether TVQ_API_QUOTE_CMD asks that the first word be quoted too. */
bool quoteFirstWord(const char *first) {
    const char *set = tvqParams[TVQP_TVQ_API_QUOTE_CMD].paramValue;
    if (!set) return false;
    const char *bad = tvqParams[TVQP_TVQ_API_QUOTE_CMD_INVALID_CHARS].paramValue;
    if (bad) {
        std::string tokens(bad);
        char *cursor = tokens.data();
        char *tok;
        while ((tok = getNextWord_(&cursor)) != nullptr)
            if (strstr(first, tok)) return false;
    }
    return strcasecmp(set, "y") == 0 || strcasecmp(set, "yes") == 0;
}

void quoteWord(std::string &out, std::string_view word, bool first) {
    out += ' ';
    if (word.find_first_of(" \t") != std::string_view::npos) {
        char q = word.find('"') != std::string_view::npos   ? '\''
                 : word.find('$') == std::string_view::npos ? '"'
                                                            : '\'';
        out += q;
        out += word;
        out += q;
        return;
    }
    if (word.empty()) {
        out += "\"\"";
        return;
    }
    bool extend = tavParams[TAVP_JOB_STARTER_EXTEND].paramValue != nullptr;
    bool parenPlain = tvqParams[TVQP_TVQ_32_PAREN_ESC].paramValue != nullptr;

    char quote = 0;
    if (word[0] == '$') {
        quote = '\'';
    } else if (word.find('&') != std::string_view::npos ||
               (extend && word.find_first_of("|><") != std::string_view::npos)) {
        quote = '"';
        /* Redirections of a later word must reach the shell as such. */
        if (!first) {
            if (containsAny(word, {"&>", ">&", "<&", "|&"}) && word.find("&&") == std::string_view::npos)
                quote = 0;
            else if (!extend && word == "&&")
                quote = 0;
        }
    }

    auto segment = [&](std::string_view seg) {
        if (seg.empty()) return;
        if (quote) out += quote;
        out += seg;
        if (quote) out += quote;
    };
    size_t start = 0;
    for (size_t i = 0; i < word.size(); i++) {
        char c = word[i];
        bool special = c == '"' || c == '\'' || c == '(' || c == ')' || (c == '\\' && !extend);
        if (!special) continue;
        segment(word.substr(start, i - start));
        if (!((c == '(' || c == ')') && parenPlain)) out += '\\';
        out += c;
        start = i + 1;
    }
    segment(word.substr(start));
}

} // namespace

int CopyCommand(char **words) {
    if (!words) return 1;
    size_t need = 8;
    for (char **w = words; *w; w++)
        need += 4 * (strlen(*w) + 5);
    std::string out;
    try {
        out.reserve(need);
        for (char **w = words; *w; w++) {
            if (w == words && !quoteFirstWord(*w)) {
                out += *w;
                continue;
            }
            quoteWord(out, *w, w == words);
        }
    } catch (...) {
        failed("CopyCommand", "malloc");
        return 0;
    }
    char *text = static_cast<char *>(realloc(commandText, out.size() + 1));
    if (!text) {
        failed("CopyCommand", "malloc");
        return 0;
    }
    memcpy(text, out.c_str(), out.size() + 1);
    commandText = text;
    return 1;
}
