/* Small helpers for tests: scratch directories, files, environment and
 * parameter rows, captured output and logs. */
#ifndef TQ_TESTS_TESTUTIL_H
#define TQ_TESTS_TESTUTIL_H

#include <stdio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tqtest {

/* A fresh directory under the temporary directory, removed with its
 * contents when the object goes away. */
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    /* path + "/" + name */
    std::string file(const std::string &name) const;
    /* Writes text to path()/name with the given mode; returns the path. */
    std::string write(const std::string &name, const std::string &text, int mode = 0644) const;
};

/* Reads a whole file; empty when it cannot be read. */
std::string readFile(const std::string &path);

/* What print writes to a stream, as a text. */
std::string printedBy(const std::function<void(FILE *)> &print);

/* The log a stand-in master writes of what it decoded (standin_cluster
 * -l): one entry per job, each a "job" line and the lines after it, every
 * line split at its first blank into key and value. */
using LogLine = std::pair<std::string, std::string>;
std::vector<std::vector<LogLine>> readJobLog(const std::string &path);

/* Sets (or with null unsets) an environment variable and restores the old
 * value when the object goes away. */
struct EnvGuard {
    std::string name;
    bool had;
    std::string old;
    EnvGuard(const char *name, const char *value);
    ~EnvGuard();
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;
};

/* Sets a parameter row of the batch library (tvqParams) to a copy of value
 * (null: unset), freeing what it held. */
void setParam(int row, const char *value);
inline void setParam(int row, const std::string &value) {
    setParam(row, value.c_str());
}

/* Captures what the process writes on a descriptor (1 or 2) until stop(). */
struct FdCapture {
    int fd;
    int saved = -1;
    std::string tmpPath;
    explicit FdCapture(int fd);
    ~FdCapture();
    std::string stop();
};

/* Collects every line the libraries log through the system-log path, at
 * every level, while the object lives (one at a time). */
struct LogCapture {
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;
    /* The lines so far, each followed by a newline. */
    const std::string &text() const;
    bool has(const std::string &piece) const { return text().find(piece) != std::string::npos; }
    /* The level of the first line holding piece; -1 when none does. */
    int level(const std::string &piece) const;
    void clear();
};

/* A pseudo-terminal pair that is nobody's controlling terminal; both ends
 * are closed when the object goes away (set one to -1 to keep it open). */
struct PtyPair {
    int master = -1;
    int slave = -1;
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
};

} // namespace tqtest

#endif
