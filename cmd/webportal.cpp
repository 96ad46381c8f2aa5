/* The web-portal client (see webportal.h). */
#include "cmd/webportal.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.jsend/tvq.realuser.h"
#include "batch/tvq.jsend/tvq.vistrel.h"

extern char **environ;

namespace {

const char NOT_LOGGED_ON[] = "You are not logged on to TAV Portavel. Use the qoflogon command to log on\n";
const char NO_CONNECTION[] = "Connection to server failed, please login and try again\n";
const char NO_MEMORY[] = "Not enough memory space.\n";
const char UPLOAD_PATH[] = "/ws/jobfiles/file/upload";
const char EXECUTE_PATH[] = "/ws/scripts/execute";
const char EXITCODE_SEPARATE_CHAR = '~';
/* Longest word taken from a logon file or a reply. */
const size_t WORD_MAX = 511;
const size_t CACHE_HOST_MAX = 127;
const size_t TEXT_HOST_MAX = 64;
/* The certificate authorities the portal is checked against, looked up
 * in the current directory; read up to this many bytes. */
const char CA_FILE[] = "cacert.pem";
const size_t CA_MAX = 4 * 1024 * 1024;
/* A logon token file is a line; one larger than this is not a token. */
const size_t TOKEN_FILE_MAX = 64 * 1024;
/* Words quoted on the command text: the portal runs it through a shell. */
const char SPECIALS[] = " \\;()";

enum Outcome { UPLOADED, NOT_UPLOADED, FATAL };

struct Portal {
    std::string server, user, token;
    /* The certificate authorities the portal is checked against (PEM);
     * empty for the system's store. */
    std::string caPem;
    bool secure = false;
};

struct FdHolder {
    int fd = -1;
    explicit FdHolder(int f) : fd(f) {}
    ~FdHolder() {
        if (fd >= 0) close(fd);
    }
    FdHolder(const FdHolder &) = delete;
    FdHolder &operator=(const FdHolder &) = delete;
};

std::string homeFile(const char *rel) {
    const char *home = getenv("HOME");
    return std::string(home ? home : "") + "/" + rel;
}

/* The first blank-separated word of text, at most WORD_MAX characters. */
std::string firstWord(const std::string &text) {
    size_t b = text.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return "";
    size_t e = text.find_first_of(" \t\r\n\v\f", b);
    std::string w = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
    if (w.size() > WORD_MAX) w.resize(WORD_MAX);
    return w;
}

/* The head of the file at path (enough for a logon word); false when it
 * cannot be opened or is not a regular file. */
bool readHead(const std::string &path, std::string &out) {
    FILE *fp = tqOpenText(path.c_str(), TQ_TEXT_AS_REAL_USER, nullptr);
    if (fp == nullptr) return false;
    char buf[4 * WORD_MAX];
    size_t n = fread(buf, 1, sizeof buf, fp);
    fclose(fp);
    out.assign(buf, n);
    return true;
}

enum class Whole { READ, CANNOT_OPEN, TOO_LARGE };

/* The rest of fp, up to max bytes; fp is closed. */
Whole readAll(FILE *fp, size_t max, std::string &out) {
    out.clear();
    if (fp == nullptr) return Whole::CANNOT_OPEN;
    char buf[8192];
    Whole w = Whole::READ;
    for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) {
        if (n > max - out.size()) {
            w = Whole::TOO_LARGE;
            break;
        }
        out.append(buf, n);
    }
    fclose(fp);
    return w;
}

/* The whole file at path, read as the real user, up to max bytes. */
Whole readWhole(const std::string &path, size_t max, std::string &out) {
    return readAll(tqOpenText(path.c_str(), TQ_TEXT_AS_REAL_USER, nullptr), max, out);
}

/* The whole certificate-authority file at path, read as the real user;
 * empty when there is none. */
std::string readAuthorities(const std::string &path) {
    std::string pem;
    if (readWhole(path, CA_MAX, pem) == Whole::CANNOT_OPEN) pem.clear();
    return pem;
}

/* The certificate authorities of the portal: cacert.pem in the current
 * directory, taken only when it is the user's own (or the system's) and
 * no one else may write it, since it decides who gets the token.  False
 * after a message when it must not be used; true with the authorities, or
 * with none (the system's store) when there is no such file. */
bool currentAuthorities(std::string &pem) {
    pem.clear();
    int notRegular = 0;
    int fd = tqOpenTextFd(CA_FILE, TQ_TEXT_AS_REAL_USER, &notRegular);
    if (fd < 0) {
        if (notRegular) {
            tqPrintNotRegular(CA_FILE, nullptr);
            return false;
        }
        return true;
    }
    struct stat st;
    bool trusted = fstat(fd, &st) == 0 && (st.st_uid == getuid() || st.st_uid == 0) &&
                   (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!trusted) {
        close(fd);
        fprintf(stderr, "%s: the file is not the user's own, or others may write it; it is not trusted.\n",
                CA_FILE);
        return false;
    }
    /* read from what was checked, not from the name again */
    if (readAll(tqTextStream(fd, CA_FILE), CA_MAX, pem) == Whole::CANNOT_OPEN) pem.clear();
    return true;
}

/* The access token: the file's first word; a token of the "Bearer"
 * scheme keeps its credential, the rest of the line that word stands on
 * (blank lines may come before it), since the Authorization header needs
 * both. */
std::string tokenOf(const std::string &text) {
    std::string t = firstWord(text);
    if (t == "Bearer") {
        size_t b = text.find_first_not_of(" \t\r\n\v\f");
        size_t nl = text.find('\n', b);
        std::string line = text.substr(b, nl == std::string::npos ? std::string::npos : nl - b);
        /* the line starts with the word, so something is left to keep */
        t = line.substr(0, line.find_last_not_of(" \t\r") + 1);
        if (t.size() > WORD_MAX) t.resize(WORD_MAX);
    }
    for (size_t at; (at = t.find("&quot;")) != std::string::npos;)
        t.replace(at, 6, "#quote#");
    return t;
}

/* Reads the logon files; false (after the message) when one is missing. */
bool readLogon(Portal &p) {
    std::string text;
    if (!readHead(homeFile("TAVClient/server"), text)) {
        fputs(NOT_LOGGED_ON, stderr);
        return false;
    }
    p.server = firstWord(text);
    p.secure = strncasecmp(p.server.c_str(), "https://", 8) == 0;
    if (p.secure && !currentAuthorities(p.caPem)) return false;
    if (!readHead(homeFile("TAVClient/user"), text)) {
        fputs(NOT_LOGGED_ON, stderr);
        return false;
    }
    p.user = firstWord(text);
    /* The name becomes part of a file name in the home directory. */
    if (p.user.empty() || p.user.find('/') != std::string::npos || p.user == "." || p.user == "..") {
        fputs(NOT_LOGGED_ON, stderr);
        return false;
    }
    /* Read whole: blank lines may stand before the token. */
    std::string pass = homeFile(".qofpass");
    Whole w = readWhole(pass, TOKEN_FILE_MAX, text);
    if (w == Whole::TOO_LARGE) {
        fprintf(stderr,
                "The logon token file '%s' is larger than %zu bytes. Use the qoflogon command to log on\n",
                pass.c_str(), TOKEN_FILE_MAX);
        return false;
    }
    p.token = w == Whole::READ ? tokenOf(text) : std::string();
    /* Without a token no request could be authorised. */
    if (p.token.empty()) {
        fputs(NOT_LOGGED_ON, stderr);
        return false;
    }
    return true;
}

std::string baseName(const std::string &path) {
    size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

/* The closing quote of text opened with a double quote: an odd run of
 * backslashes at its end would escape a plain quote. */
void closeQuote(std::string &out, const std::string &text) {
    size_t run = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '\\'; ++it)
        run++;
    out += run % 2 ? "\\\"" : "\"";
}

void quoteWord(std::string &out, const std::string &w, const char *specials = SPECIALS) {
    if (w.empty()) {
        out += "\"\"";
        return;
    }
    if (w.find_first_of(specials) == std::string::npos) {
        out += w;
        return;
    }
    out += '"';
    out += w;
    closeQuote(out, w);
}

/* A curl handle with the token attached, or null (FATAL in *why when the
 * client refused the token). */
CURL *portalHandle(const Portal &p, const std::string &url, struct curl_slist **headers, Outcome *why) {
    *why = NOT_UPLOADED;
    /* Released too when storage runs out while the headers are built. */
    std::unique_ptr<CURL, void (*)(CURL *)> held(tvqCurlOpen(url.c_str(), "https"), curl_easy_cleanup);
    CURL *curl = held.get();
    if (curl == nullptr) return nullptr;
    if (!p.caPem.empty()) {
        struct curl_blob ca = {const_cast<char *>(p.caPem.data()), p.caPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &ca);
    }
    /* A portal answering with an error status has not done the work. */
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    bool ok = true;
    if (p.token.compare(0, 6, "Bearer") == 0) {
        std::string a = "Authorization: " + p.token, u = "Auth-User: " + p.user;
        for (const std::string *h : {&a, &u}) {
            struct curl_slist *more = curl_slist_append(*headers, h->c_str());
            if (more == nullptr)
                ok = false;
            else
                *headers = more;
        }
    } else {
        std::string cookie = "Set-Cookie: orvane_token=" + p.token;
        if (curl_easy_setopt(curl, CURLOPT_COOKIELIST, cookie.c_str()) != CURLE_OK) {
            *why = FATAL;
            ok = false;
        }
    }
    if (!ok) return nullptr;
    return held.release();
}

/* What a request holds, released however it ends, storage running out
 * while its texts are built included. */
struct Request {
    CURL *curl = nullptr;
    struct curl_slist *headers = nullptr;
    curl_mime *form = nullptr;
    struct MemoryStruct reply = {nullptr, 0};
    Request() = default;
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;
    ~Request() {
        free(reply.memory);
        curl_mime_free(form);
        if (curl) curl_easy_cleanup(curl);
        curl_slist_free_all(headers);
    }
};

/* A text of curl's, released with curl_free. */
using CurlText = std::unique_ptr<char, void (*)(void *)>;

bool addHeader(struct curl_slist **headers, const char *line) {
    struct curl_slist *more = curl_slist_append(*headers, line);
    if (more == nullptr) return false;
    *headers = more;
    return true;
}

bool addField(curl_mime *form, const char *name, const std::string &value) {
    curl_mimepart *part = curl_mime_addpart(form);
    return part != nullptr && curl_mime_name(part, name) == CURLE_OK &&
           curl_mime_data(part, value.data(), value.size()) == CURLE_OK;
}

size_t readFile(char *buf, size_t size, size_t nitems, void *arg) {
    ssize_t got = read(*static_cast<int *>(arg), buf, size * nitems);
    return got < 0 ? CURL_READFUNC_ABORT : (size_t)got;
}

int seekFile(void *arg, curl_off_t offset, int origin) {
    return lseek(*static_cast<int *>(arg), (off_t)offset, origin) < 0 ? CURL_SEEKFUNC_FAIL : CURL_SEEKFUNC_OK;
}

/* Uploads the open regular file fd as name; the reply's first word in
 * *word when UPLOADED. */
Outcome uploadFd(const Portal &p, int fd, const std::string &name, const std::string &workName,
                 std::string *word) {
    if (!p.secure) return NOT_UPLOADED;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return NOT_UPLOADED;
    Request r;
    struct curl_slist *&headers = r.headers;
    Outcome why;
    if (!addHeader(&headers, "Content-Type: multipart/form-data")) return NOT_UPLOADED;
    CURL *curl = r.curl = portalHandle(p, p.server + UPLOAD_PATH, &headers, &why);
    if (curl == nullptr) {
        fputs(why == FATAL ? NOT_LOGGED_ON : NO_CONNECTION, stderr);
        return FATAL;
    }
    struct MemoryStruct &reply = r.reply;
    curl_mime *form = r.form = curl_mime_init(curl);
    curl_mimepart *file = form ? curl_mime_addpart(form) : nullptr;
    std::string shownName = name;
    if (name.find(' ') != std::string::npos) {
        CurlText escaped(curl_easy_escape(curl, name.data(), (int)name.size()), curl_free);
        if (escaped) shownName = escaped.get();
    }
    bool ok = file != nullptr && curl_mime_name(file, "file") == CURLE_OK &&
              curl_mime_filename(file, name.c_str()) == CURLE_OK &&
              curl_mime_data_cb(file, st.st_size, readFile, seekFile, nullptr, &fd) == CURLE_OK &&
              addField(form, "filename", shownName) && addField(form, "workdir", "desktopclient/" + workName);
    Outcome result = NOT_UPLOADED;
    if (ok) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        if (curl_easy_perform(curl) == CURLE_OK) {
            *word = firstWord(reply.memory ? reply.memory : "");
            result = UPLOADED;
        }
    }
    return result;
}

/* Opens a file the command line names for an upload, or -1 with errno.
 * Only a regular file is taken (*other tells of one that is not), and a
 * FIFO never blocks the command. */
int openUpload(const std::string &path, bool *other = nullptr) {
    if (other) *other = false;
    int fd = openFdAsRealUser(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        if (other) *other = true;
        errno = EINVAL;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

Outcome uploadPath(const Portal &p, const std::string &path, const std::string &workName, std::string *word) {
    FdHolder fd(openUpload(path));
    if (fd.fd < 0) return NOT_UPLOADED;
    return uploadFd(p, fd.fd, baseName(path), workName, word);
}

bool isFileOption(const std::string &w, bool withInput) {
    static const char *const names[] = {"-is", "-pack", "-Zs", "-jsdl_strict", "-jsdl", "-hostfile"};
    if (withInput && w == "-i") return true;
    for (const char *n : names)
        if (w == n) return true;
    return false;
}

std::string trimBlanks(const std::string &s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

/* One word of a -f transfer: local part, operator, remote part, with the
 * local file uploaded when there is one; -1 (after the message) when the
 * word is refused or the client cannot go on. */
int transferWord(const Portal &p, const std::string &w, const std::string &workName, std::string &out,
                 bool *marked) {
    const char *bad = "Invalid file operation \"%s\" specification in -f \"%s\"\n";
    std::string op;
    size_t at = std::string::npos;
    for (const char *o : {"<<", "><", "<>"}) {
        if ((at = w.find(o)) != std::string::npos) {
            op = o;
            break;
        }
    }
    if (op.empty() && (at = w.find('<')) != std::string::npos) op = "<";
    if (op.empty() && (at = w.find('>')) != std::string::npos) op = ">";
    if (op.empty()) {
        fprintf(stderr, bad, "", w.c_str());
        return -1;
    }
    std::string local = w.substr(0, at), remote = w.substr(at + op.size());
    if (!local.empty()) {
        local = trimBlanks(local);
        if (local.empty()) {
            fprintf(stderr, bad, op.c_str(), w.c_str());
            return -1;
        }
    }
    if (local.find('>') != std::string::npos || remote.find_first_of("<>") != std::string::npos) {
        fprintf(stderr, bad, op.c_str(), w.c_str());
        return -1;
    }
    std::string shown = local, word;
    FdHolder fd(local.empty() ? -1 : openUpload(local));
    if (fd.fd >= 0) {
        *marked = true;
        Outcome o = uploadFd(p, fd.fd, baseName(local), workName, &word);
        if (o == FATAL) return -1;
        if (o == UPLOADED) shown = baseName(local);
    }
    std::string tail = op + remote, body = shown + " ";
    for (char c : tail) {
        if (c == '<')
            body += "0x3c";
        else if (c == '>')
            body += "0x3e";
        else
            body += c;
    }
    out += '"';
    out += body;
    closeQuote(out, body);
    out += ' ';
    return 0;
}

/* A file named after a file option; -1 after a message when the command
 * must not go on. */
int fileWord(const Portal &p, const std::string &prev, const std::string &w, const std::string &workName,
             std::string &out, bool *marked) {
    if (w.empty()) {
        out += "\"\" ";
        return 0;
    }
    bool other = false;
    int fd = openUpload(w, &other);
    if (fd >= 0) {
        FdHolder hold(fd);
        *marked = true;
        std::string word;
        Outcome o = uploadFd(p, fd, baseName(w), workName, &word);
        if (o == FATAL) return -1;
        if (o == UPLOADED) {
            std::string name = baseName(w);
            if (name.find(' ') != std::string::npos)
                out += "\"" + name + "\"";
            else
                out += name;
        } else {
            quoteWord(out, w, " \\");
        }
    } else if (other) {
        /* Not a file that can go up: passed on as it was given. */
        quoteWord(out, w, " \\");
    } else if (errno == ENOENT || prev == "-i") {
        /* It may exist on the cluster side. */
        quoteWord(out, w);
    } else {
        fputs("Bad file descriptor. Job not submitted\n", stderr);
        return -1;
    }
    out += ' ';
    return 0;
}

/* The job script redirected into standard input goes up as temp.sh, made
 * in a private directory; -1 when it cannot be. */
int stdinScript(const Portal &p, const std::string &workName, std::string &text, bool *marked) {
    struct stat st;
    if (fstat(0, &st) != 0) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: %s() failed, %m.", "call_QOF", "fstat");
        return 0;
    }
    if (st.st_size == 0) return 0;
    *marked = true;
    text += "0x3c ";
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavqXXXXXX";
    std::string path;
    int fd = -1;
    if (mkdtemp(dir.data()) != nullptr) {
        path = dir + "/temp.sh";
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        if (logclass & LC_TRACE)
            tq_syslog(LOG_DEBUG, "%s: Cannot create cache file %s", "call_QOF",
                      path.empty() ? dir.c_str() : path.c_str());
        if (!path.empty()) rmdir(dir.c_str());
        return -1;
    }
    bool copied = true;
    char buf[8192];
    for (ssize_t n; (n = read(0, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            copied = false;
            break;
        }
        for (ssize_t put = 0; put < n;) {
            ssize_t m = write(fd, buf + put, (size_t)(n - put));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) {
                copied = false;
                break;
            }
            put += m;
        }
        if (!copied) break;
    }
    Outcome o = NOT_UPLOADED;
    std::string word;
    if (copied && lseek(fd, 0, SEEK_SET) == 0) o = uploadFd(p, fd, "temp.sh", workName, &word);
    close(fd);
    if (unlink(path.c_str()) != 0 && (logclass & LC_TRACE))
        tq_syslog(LOG_DEBUG, "%s: Cannot delete cache file %s", "call_QOF", path.c_str());
    rmdir(dir.c_str());
    if (o == FATAL) return -1;
    text += "temp.sh";
    return 0;
}

std::string hostName(size_t max) {
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
    host[sizeof host - 1] = '\0';
    std::string h(host);
    if (h.size() > max) h.resize(max);
    return h;
}

/* Uploads the environment unless the portal already has the same one;
 * 0, or the status to end with. */
int environmentUpload(const Portal &p) {
    size_t total = 0;
    for (char **e = environ; e && *e; e++)
        total += strlen(*e) + 1;
    char *snap = static_cast<char *>(malloc(total ? total : 1));
    if (snap == nullptr) {
        fputs(NO_MEMORY, stderr);
        return 305;
    }
    size_t used = 0;
    for (char **e = environ; e && *e; e++) {
        size_t n = strlen(*e) + 1;
        memcpy(snap + used, *e, n);
        used += n;
    }
    std::string snapshot(snap, used);
    free(snap);

    std::string cache = homeFile(("TAVClient/dc_env_" + p.user + "_" + hostName(CACHE_HOST_MAX)).c_str());
    {
        FdHolder in(openFdAsRealUser(cache.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
        struct stat st;
        if (in.fd >= 0 && fstat(in.fd, &st) == 0 && S_ISREG(st.st_mode) &&
            (size_t)st.st_size == snapshot.size()) {
            std::string old(snapshot.size(), '\0');
            size_t got = 0;
            for (ssize_t n; got < old.size() && (n = read(in.fd, old.data() + got, old.size() - got)) > 0;)
                got += (size_t)n;
            if (got == old.size() && old == snapshot) return 0;
        }
    }
    FdHolder out(openFdAsRealUser(cache.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) {
        fprintf(stderr, "Failed to open the '%s' file.\n", cache.c_str());
        return 302;
    }
    /* The environment may hold secrets of the user. */
    fchmod(out.fd, 0600);
    for (size_t put = 0; put < snapshot.size();) {
        ssize_t n = write(out.fd, snapshot.data() + put, snapshot.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fprintf(stderr, "Failed to write the '%s' file.\n", cache.c_str());
            /* A cut cache file must not pass for the portal's copy. */
            unlink(cache.c_str());
            return 303;
        }
        put += (size_t)n;
    }
    std::string word;
    Outcome o = NOT_UPLOADED;
    if (lseek(out.fd, 0, SEEK_SET) == 0)
        o = uploadFd(p, out.fd, baseName(cache), "dc_env_dir_" + p.user, &word);
    if (o == FATAL) return -1;
    if (o != UPLOADED) {
        fprintf(stderr, "Failed to upload the '%s' file.\n", cache.c_str());
        /* Without the portal's copy the next run must upload again. */
        unlink(cache.c_str());
        return 301;
    }
    return 0;
}

/* Sends the command line; the reply (possibly empty) in *reply, or -1
 * after the message. */
int runCommand(const Portal &p, const std::string &line, std::string *reply) {
    Request r;
    struct curl_slist *&headers = r.headers;
    Outcome why;
    CURL *curl = r.curl = portalHandle(p, p.server + EXECUTE_PATH, &headers, &why);
    if (curl == nullptr) {
        fputs(why == FATAL ? NOT_LOGGED_ON : NO_CONNECTION, stderr);
        return -1;
    }
    struct MemoryStruct &got = r.reply;
    curl_mime *form = r.form = curl_mime_init(curl);
    CurlText escaped(curl_easy_escape(curl, line.data(), (int)line.size()), curl_free);
    bool ok = form != nullptr && escaped != nullptr && addField(form, "command", escaped.get()) &&
              addHeader(&headers, "Content-Type: multipart/form-data") &&
              addHeader(&headers, "Accept: application/json");
    escaped.reset();
    int rc = -1;
    if (ok) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &got);
        if (curl_easy_perform(curl) == CURLE_OK) rc = 0;
    }
    if (rc == 0)
        reply->assign(got.memory ? got.memory : "", got.size);
    else
        fputs(ok ? NOT_LOGGED_ON : NO_CONNECTION, stderr);
    return rc;
}

char *uploadOne(const char *path, const char *workName, const char *server, const char *token,
                const char *user, const char *caFile, int secure) {
    if (!path || !workName || !server || !token || !user) return nullptr;
    Portal p;
    p.server = server;
    p.token = token;
    p.user = user;
    if (caFile) p.caPem = readAuthorities(caFile);
    p.secure = secure != 0;
    std::string word;
    Outcome o = uploadPath(p, path, workName, &word);
    if (o == FATAL) exit(-1);
    if (o != UPLOADED) return nullptr;
    char *copy = strdup(word.c_str());
    if (copy == nullptr) fprintf(stderr, "%s: %s() failed, %m.\n", "curl_file_upload", "calloc ");
    return copy;
}

int printReply(const char *text, size_t len) {
    std::string reply(text ? text : "", text ? len : 0);
    if (reply.empty()) return 0;
    const char *marker = "{\"message\":\"";
    size_t at = reply.find(marker);
    if (at != std::string::npos) {
        size_t from = at + strlen(marker), end = reply.find("\"}", from);
        std::string msg = reply.substr(from, end == std::string::npos ? std::string::npos : end - from);
        fputs(msg.c_str(), stdout);
        fputc('\n', stdout);
        return 0;
    }
    size_t sep = reply.find(EXITCODE_SEPARATE_CHAR);
    if (sep == std::string::npos) {
        fwrite(reply.data(), 1, reply.size(), stdout);
        return 0;
    }
    /* Output that merely holds a '~' has no exit code in front. */
    std::string head = reply.substr(0, sep);
    char *end = nullptr;
    long code = strtol(head.c_str(), &end, 10);
    if (head.empty() || *end != '\0' || code < INT_MIN || code > INT_MAX ||
        !isdigit((unsigned char)head.back())) {
        fwrite(reply.data(), 1, reply.size(), stdout);
        return 0;
    }
    fwrite(reply.data() + sep + 1, 1, reply.size() - sep - 1, stdout);
    return (int)code;
}

int callPortal(int argc, char **argv) {
    Portal p;
    if (!readLogon(p)) return -1;
    if (!p.secure) {
        /* The token would travel in the clear. */
        fprintf(stderr,
                "The web portal address '%s' is not an https:// address; the logon token is sent only over "
                "HTTPS.\n",
                p.server.c_str());
        return -1;
    }
    std::string workName = p.user + "_" + std::to_string((long long)time(nullptr));
    std::string prog = argc > 0 && argv[0] ? baseName(argv[0]) : "";
    std::string text = prog + " ";
    if (prog == "jsend") {
        bool hasCwd = false;
        for (int i = 1; i < argc; i++)
            if (argv[i] && strcmp(argv[i], "-cwd") == 0) hasCwd = true;
        std::unique_ptr<char, void (*)(void *)> cwd(hasCwd ? nullptr : getcwd(nullptr, 0), free);
        if (cwd != nullptr) {
            text += "-cwd ";
            quoteWord(text, cwd.get());
            text += ' ';
        }
    }
    bool marked = false;
    int state = 0;
    for (int i = 1; i < argc; i++) {
        std::string w = argv[i] ? argv[i] : "";
        if (state == 1) {
            if (fileWord(p, argv[i - 1], w, workName, text, &marked) < 0) return -1;
            state = 0;
        } else if (state == 2) {
            if (transferWord(p, w, workName, text, &marked) < 0) return -1;
            state = 0;
        } else {
            quoteWord(text, w);
            text += ' ';
            if (isFileOption(w, true))
                state = 1;
            else if (w == "-f")
                state = 2;
        }
    }
    if (stdinScript(p, workName, text, &marked) < 0) return -1;
    int env = environmentUpload(p);
    if (env != 0) return env;
    text += " #" + hostName(TEXT_HOST_MAX);
    std::string line = marked ? "cd ~/desktopclient/" + workName + ";" + text : "cd ~;" + text;
    std::string reply;
    if (runCommand(p, line, &reply) < 0) return -1;
    return printReply(reply.data(), reply.size());
}

} // namespace

/* The texts of the client are built in memory; short of it, a command ends
 * with a message and a failure status instead of an abort. */

char *curl_file_upload(const char *path, const char *workName, const char *server, const char *token,
                       const char *user, const char *caFile, int secure) {
    try {
        return uploadOne(path, workName, server, token, user, caFile, secure);
    } catch (...) {
        fputs(NO_MEMORY, stderr);
        return nullptr;
    }
}

int qofPrintReply(const char *text, size_t len) {
    try {
        return printReply(text, len);
    } catch (...) {
        fputs(NO_MEMORY, stderr);
        return -1;
    }
}

size_t write_data(void *data, size_t size, size_t nmemb, void *stream) {
    if (data == nullptr || stream == nullptr) return 0;
    return fwrite(data, size, nmemb, static_cast<FILE *>(stream));
}

int call_QOF(int argc, char **argv) {
    try {
        return callPortal(argc, argv);
    } catch (...) {
        fputs(NO_MEMORY, stderr);
        return -1;
    }
}
