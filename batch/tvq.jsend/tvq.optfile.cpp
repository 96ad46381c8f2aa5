/* Option files, read as the real user by a child process. */
#include "batch/tvq.jsend/tvq.optfile.h"
#include "batch/tvq.jsend/tvq.optfile.int.h"

#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "base/lib/lib.lines.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.textfile.h"
#include "base/lib/lib.words.h"
#include "batch/tvq.jsend/tvq.optword.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.submit/tvq.childio.h"

extern int optind;

namespace {

__attribute__((format(printf, 2, 3))) void say(char *errMsg, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    if (errMsg)
        vsnprintf(errMsg, SUBOPT_ERRMSG_LEN, fmt, ap);
    else
        vfprintf(stderr, fmt, ap);
    va_end(ap);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const char *skipBlanks(const char *p) {
    while (isBlank(*p))
        p++;
    return p;
}

/* Where the text after "#JSEND" begins when the line is a directive (its
 * first word after the keyword is an option), else null. */
const char *directiveBody(const char *line) {
    const char *p = skipBlanks(line);
    if (*p != '#') return nullptr;
    p = skipBlanks(p + 1);
    if (strncmp(p, "JSEND", 5) != 0) return nullptr;
    p += 5;
    return *skipBlanks(p) == '-' ? p : nullptr;
}

} // namespace

bool readOptFileText_(const char *fileName, std::string &text) {
    int notRegular = 0;
    FILE *fp = tqOpenText(fileName, TQ_TEXT_AS_PROCESS, &notRegular);
    if (!fp) {
        if (notRegular) tqPrintNotRegular(fileName, nullptr);
        tq_syslog(LOG_ERR, "%s: %s(%s) failed, %m.", "readOptFile", "fopen", fileName);
        return false;
    }
    /* Storage running out while the lines are joined fails the reading,
     * the file closed all the same. */
    bool ok = tq_onNoMemory(
        [&] {
            bool whole = true;
            while (char *raw = getNextLine_(fp, 0)) {
                std::string line = raw;
                size_t cut = line.find("\\n");
                if (cut != std::string::npos) line.erase(cut);
                const char *body = directiveBody(line.c_str());
                if (!body) continue;
                size_t at = (size_t)(body - line.c_str());
                size_t hash = line.find('#', at);
                if (hash != std::string::npos) line.erase(hash);
                std::string part = text.empty() ? line : line.substr(at);
                if (!text.empty() && !part.empty() && !isBlank(part[0])) text += ' ';
                text += part;
                if (text.size() > OPTFILE_TEXT_MAX) {
                    tq_syslog(LOG_ERR, "%s: directives of %s are longer than %d characters", "readOptFile",
                              fileName, OPTFILE_TEXT_MAX);
                    whole = false;
                    break;
                }
            }
            return whole;
        },
        [] {
            tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "readOptFile", "malloc");
            return false;
        });
    fclose(fp);
    return ok;
}

namespace {

[[noreturn]] void child(int fd, const char *fileName) {
    if (setgid(getgid()) != 0 || setuid(getuid()) != 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed, %m.", "parseOptFile_", "setuid");
        _exit(255);
    }
    std::string text;
    bool ok = false;
    try {
        ok = readOptFileText_(fileName, text);
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok) _exit(255);
    int32_t len = (int32_t)text.size();
    bool sent = subChildWrite(fd, &len, sizeof len) && subChildWrite(fd, text.data(), text.size());
    tq_syslog(LOG_DEBUG,
              sent ? "%s: Child succeeded in sending messages to parent"
                   : "%s: Child failed in sending messages to parent",
              "readOptFile");
    _exit(sent ? 0 : 255);
}

/* The directive text the child sent, or false. */
bool receive(const char *fileName, std::string &text, char *errMsg) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        tvqerrno = TVQE_SYS_CALL;
        say(errMsg, "%s: %s() failed.", "parseOptFile_", "socketpair");
        return false;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        tvqerrno = TVQE_SYS_CALL;
        say(errMsg, "%s: %s() failed, %s.", "parseOptFile_", "fork", strerror(errno));
        close(pair[0]);
        close(pair[1]);
        return false;
    }
    if (pid == 0) {
        close(pair[0]);
        child(pair[1], fileName);
    }
    close(pair[1]);
    int status = 0;
    pid_t w;
    while ((w = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    bool ok = true;
    if (w < 0) {
        tvqerrno = TVQE_SYS_CALL;
        ok = false;
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        tq_syslog(LOG_DEBUG, "%s: child failed!", "parseOptFile_");
        say(errMsg, "%s: %s(%s) failed.", "parseOptFile_", "readOptFile", fileName);
        ok = false;
    }
    int32_t len = 0;
    if (ok) ok = subChildRead(pair[0], &len, sizeof len) && len >= 0 && len <= OPTFILE_TEXT_MAX;
    if (ok && len > 0) {
        text.resize((size_t)len);
        ok = subChildRead(pair[0], text.data(), (size_t)len);
    }
    close(pair[0]);
    if (!ok) tq_syslog(LOG_DEBUG, "%s: parent malloc faild!", "parseOptFile_");
    return ok;
}

/* Words of the option files read so far: the record keeps pointers into
 * them, so they live as long as the process.  Made on first use: a run
 * without an option file neither builds nor touches them. */
std::deque<std::string> &fileWordsKept() {
    static std::deque<std::string> words;
    return words;
}

/* The quoting character of the rest of the text: a single quote when one
 * comes before any double quote. */
char quoteOf(const char *p) {
    const char *s = strchr(p, '\'');
    const char *d = strchr(p, '"');
    return s && (!d || s < d) ? '\'' : '"';
}

} // namespace

struct submit *parseOptFile_(const char *fileName, struct submit *req, char *errMsg) {
    if (!fileName || !req) return nullptr;
    if (access(fileName, F_OK) != 0) {
        say(errMsg, "%s: %s(%s) failed.", "parseOptFile_", "access", fileName);
        return nullptr;
    }
    try {
        std::string text;
        if (!receive(fileName, text, errMsg)) return nullptr;
        return applyOptFileText_(text, req, errMsg);
    } catch (const std::bad_alloc &) {
        say(errMsg, "%s: %s() failed, %s.", "parseLine_", "realloc", strerror(ENOMEM));
        return nullptr;
    }
}

struct submit *applyOptFileText_(const std::string &text, struct submit *req, char *errMsg) {
    try {
        if (text.empty()) return req;
        const char *body = directiveBody(text.c_str());
        if (!body) return nullptr;
        std::deque<std::string> &fileWords = fileWordsKept();
        size_t first = fileWords.size();
        fileWords.push_back("jsend");
        std::string rest = body;
        char *cursor = rest.data();
        for (;;) {
            char q = quoteOf(cursor);
            char *w = getNextValueQ_(&cursor, q, q);
            if (!w || w[0] == '#') break;
            fileWords.push_back(w);
        }
        std::vector<char *> argv;
        for (size_t i = first; i < fileWords.size(); i++)
            argv.push_back(fileWords[i].data());
        argv.push_back(nullptr);
        int argc = (int)argv.size() - 1;
        if (argc < 2) return req;
        /* -oo and -eo carry no file name in this vocabulary, and the output
         * options cannot go without one. */
        for (int i = 1; i < argc; i++) {
            std::string name;
            optWordKind k = optWordRead(OPTFILE_TEMPLATE, argv[i], &name);
            if (k == OPTWORD_NONE) break;
            if (k == OPTWORD_VALUE_NEXT) i++;
            if (k == OPTWORD_FLAG && (name == "oo" || name == "eo")) {
                say(errMsg, "Option -%s is not supported in an option file", name.c_str());
                return nullptr;
            }
        }
        optind = 1;
        if (setOption_(argc, argv.data(), OPTFILE_TEMPLATE, req, ~req->options, ~req->options2,
                       ~req->options3, ~req->options4, ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS5),
                       ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS6), errMsg) == -1)
            return nullptr;
        return req;
    } catch (const std::bad_alloc &) {
        say(errMsg, "%s: %s() failed, %s.", "parseLine_", "realloc", strerror(ENOMEM));
        return nullptr;
    }
}
