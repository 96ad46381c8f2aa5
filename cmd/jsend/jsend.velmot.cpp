/* The velmot task-line mode of jsend. */
#include "cmd/jsend/jsend.velmot.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.string.h"
#include "batch/tvq.jsend/tvq.realuser.h"

namespace {

/* The options a single task keeps; every other one is dropped. */
const char *const velmotKept[] = {"E", "Ep", "e", "i", "J", "o", "M", "Q", "W"};

bool kept(const char *name) {
    for (const char *k : velmotKept)
        if (strcmp(k, name) == 0) return true;
    return false;
}

} // namespace

int do_velmot_sub(int argc, char **argv) {
    const char *prog = argv && argv[0] ? argv[0] : "jsend";
    FILE *out = stdout;
    const char *path = getenv("TVQ_TASKLIST");
    if (path) {
        /* The user names the file: it is written with the user's rights,
         * never with those of a set-user-ID jsend. */
        int fd = openFdAsRealUser(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        out = fd >= 0 ? fdopen(fd, "a") : nullptr;
        if (!out) {
            int saved = errno;
            if (fd >= 0) close(fd);
            errno = saved;
            fprintf(stderr, "%s: %s(%s) failed, %m.\n", "do_velmot_sub", "fopen", path);
            return -1;
        }
    }
    /* A task line that did not reach its file is no task: the caller
     * that collects the lines must not take the run for a success. */
    auto done = [out, path](int rc) {
        errno = 0;
        bool lost = ferror(out) != 0;
        lost = (out != stdout ? fclose(out) : fflush(out)) != 0 || lost;
        if (rc == 0 && lost) {
            if (errno == 0) errno = EIO;
            fprintf(stderr, "%s: %s(%s) failed, %m.\n", "do_velmot_sub", "fwrite", path ? path : "stdout");
            return -1;
        }
        return rc;
    };

    std::string line;
    optind = 1;
    for (;;) {
        char *name = my_getopt(argc, argv, JS_VELMOT_TEMPLATE, nullptr);
        if (!name) break;
        if (strcmp(name, ":") == 0) return done(-1);
        if (!kept(name)) {
            fprintf(out, "#%s: illegal option -- %s for velmot ignored\n", prog, name);
            continue;
        }
        line += " -";
        line += name;
        if (optarg) {
            line += " \"";
            line += optarg;
            line += '"';
        }
    }
    /* A word that names a variable keeps it for the task's own shell. */
    for (int i = optind; i < argc && argv[i]; i++) {
        const char *q = strchr(argv[i], '$') ? "'" : "\"";
        line += ' ';
        line += q;
        line += argv[i];
        line += q;
    }
    fprintf(out, "%s\n", line.c_str());
    return done(0);
}
