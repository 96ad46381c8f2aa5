/*
 * Gives tests scratch files, temporary changes to process state, and captured output. The guards
 * do their work in the constructor and undo it in the destructor, so their scope sets how long a
 * change lasts. Descriptor capture goes through a temporary file that is read back with the same
 * reader the job log parser uses. Log capture goes through buffers shared by the whole process,
 * which each new capture empties.
 */
#include "tests/standins/testutil.h"

#include "base/lib/lib.log.h"
#include "batch/tvq.proto/tvq.init.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace tqtest {

TempDir::TempDir() {
    const char *base = getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/tqtest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) abort();
    path = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(path, ec);
}

std::string TempDir::file(const std::string &name) const {
    return path + "/" + name;
}

std::string TempDir::write(const std::string &name, const std::string &text, int mode) const {
    std::string p = file(name);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    {
        // The inner block closes the stream, and so flushes the text, before chmod; a read-only
        // mode therefore cannot hinder the writing.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out << text;
    }
    chmod(p.c_str(), mode);
    return p;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string printedBy(const std::function<void(FILE *)> &print) {
    char *buf = nullptr;
    size_t len = 0;
    FILE *out = open_memstream(&buf, &len);
    if (out == nullptr) return "";
    print(out);
    // buf and len are sure to be current only after a flush or close, so the text is copied after
    // fclose; the buffer is then ours to free.
    fclose(out);
    std::string text(buf, len);
    free(buf);
    return text;
}

std::vector<std::vector<LogLine>> readJobLog(const std::string &path) {
    std::vector<std::vector<LogLine>> jobs;
    std::string text = readFile(path);
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // A last line without a newline ends at the text's end; at then becomes size + 1 and the
        // loop stops.
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        size_t sp = line.find(' ');
        std::string key = line.substr(0, sp), value = sp == std::string::npos ? "" : line.substr(sp + 1);
        if (key == "job") jobs.emplace_back();
        // "queue normal" gives {"queue", "normal"}; a line without a blank gets an empty value.
        // Lines before the first "job" are dropped.
        if (!jobs.empty()) jobs.back().emplace_back(std::move(key), std::move(value));
    }
    return jobs;
}

void setParam(int row, const char *value) {
    // The old text is freed before the copy is made, so value must not point into it.
    free(tvqParams[row].paramValue);
    tvqParams[row].paramValue = value ? strdup(value) : nullptr;
}

EnvGuard::EnvGuard(const char *n, const char *value) : name(n) {
    const char *o = getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (value)
        setenv(n, value, 1);
    else
        unsetenv(n);
}

EnvGuard::~EnvGuard() {
    if (had)
        setenv(name.c_str(), old.c_str(), 1);
    else
        unsetenv(name.c_str());
}

FdCapture::FdCapture(int f) : fd(f) {
    char tmpl[] = "/tmp/tqcap.XXXXXX";
    int t = mkstemp(tmpl);
    if (t < 0) abort();
    tmpPath = tmpl;
    // Text still buffered must reach the old target before the descriptor is switched.
    fflush(nullptr);
    saved = dup(fd);
    dup2(t, fd);
    close(t);
}

std::string FdCapture::stop() {
    // saved is -1 after the first stop, so a later call, such as the destructor's, returns an
    // empty text.
    if (saved < 0) return {};
    fflush(nullptr);
    dup2(saved, fd);
    close(saved);
    saved = -1;
    std::string s = readFile(tmpPath);
    unlink(tmpPath.c_str());
    return s;
}

FdCapture::~FdCapture() {
    stop();
}

namespace {
std::string captured;
std::vector<std::pair<int, std::string>> capturedLines;
void captureLine(int priority, const char *msg) {
    captured += msg;
    captured += "\n";
    capturedLines.emplace_back(priority, msg);
}
} // namespace

LogCapture::LogCapture() {
    captured.clear();
    capturedLines.clear();
    tq_setSyslogSink(captureLine);
    tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
}

LogCapture::~LogCapture() {
    tq_setSyslogSink(nullptr);
}

const std::string &LogCapture::text() const {
    return captured;
}

void LogCapture::clear() {
    captured.clear();
    capturedLines.clear();
}

int LogCapture::level(const std::string &piece) const {
    for (const auto &[priority, line] : capturedLines)
        if (line.find(piece) != std::string::npos) return priority;
    return -1;
}

PtyPair::PtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    // On failure slave stays -1; a master that did open is still closed by the destructor.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
}

PtyPair::~PtyPair() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
}

} // namespace tqtest
