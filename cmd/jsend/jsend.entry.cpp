/* The entry of jsend. */
#include "cmd/jsend/jsend.entry.h"

#include "cmd/stdfds.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.diag.h"
#include "base/lib/lib.i18n.h"
#include "batch/tvq.jsend/tvq.cmdhelp.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "cmd/jsend/jsend.desc.h"
#include "cmd/jsend/jsend.sub.h"
#include "cmd/jsend/jsend.velmot.h"
#include "cmd/webportal.h"

int jsendArgc = 0;
char **jsendArgv = nullptr;
const char *jsendDescFile = nullptr;

namespace {

/* The synopsis, or the usage line when the help printer has none. */
int printSynopsis(const char *prog) {
    if (tvqPrintCommandHelpMsg(prog, nullptr, jsend_help)) return 1;
    fprintf(stderr, "%s %s\n", prog, JS_HELP_USAGE);
    return 0;
}

/* The whole description file, read as the real user; false on any
 * failure (also a file too large to be a description). */
bool readDescription(const char *path, std::string &text) {
    uid_t euid = geteuid();
    bool switched = euid != getuid();
    if (switched && seteuid(getuid()) < 0) return false;
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (switched && seteuid(euid) < 0) {
        if (fd >= 0) close(fd);
        return false;
    }
    if (fd < 0) return false;
    struct stat st;
    off_t size = -1;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = lseek(fd, 0, SEEK_END);
    bool ok = size >= 0 && size <= JS_DESC_FILE_MAX && lseek(fd, 0, SEEK_SET) == 0;
    if (ok) {
        text.resize((size_t)size);
        ssize_t got = size > 0 ? read(fd, text.data(), (size_t)size) : 0;
        ok = got == size;
    }
    close(fd);
    return ok;
}

/* Description-file options; 0 to go on (argc/argv possibly replaced), or
 * the status to exit with. */
int descriptionOptions(int *argc, char ***argv) {
    if (*argc < 2 || (*argv)[1][0] != '-') return 0;
    int json = 0, yaml = 0, jsdl = 0;
    for (int i = 1; i < *argc; i++) {
        const char *w = (*argv)[i];
        if (strcmp(w, "-json") == 0) json = i;
        if (strcmp(w, "-yaml") == 0) yaml = i;
        if (strcmp(w, "-jsdl") == 0 || strcmp(w, "-jsdl_strict") == 0) jsdl = i;
    }
    if (!json && !yaml) return 0;
    const char *both = "The '%s' and '%s' options cannot be used together.\n";
    if (json && yaml) {
        fprintf(stderr, both, "-json", "-yaml");
        return 104;
    }
    if (jsdl) {
        fprintf(stderr, both, json ? "-json" : "-yaml", "-jsdl/-jsdl_strict");
        return 104;
    }
    int at = json ? json : yaml;
    if (at == *argc - 1) {
        fprintf(stderr, "jsend: option requires an argument -- %s.\n", json ? "json" : "yaml");
        return 108;
    }
    const char *path = (*argv)[at + 1];
    if (path[0] == '\0') {
        fprintf(stderr, "Specify a %s file with the '%s file_path' option.\n", "JSON/YAML", "-json/-yaml");
        return 101;
    }
    jsendDescFile = path;
    std::string text;
    if (!readDescription(path, text)) {
        fprintf(stderr, "Failed to read the '%s' file. Ensure that the file exists and is readable.\n", path);
        return 102;
    }
    return assembleDescriptionVector(json ? JS_DESC_JSON : JS_DESC_YAML, path, text.data(), text.size(), argc,
                                     argv);
}

} // namespace

int jsendMain(int argc, char **argv) {
    /* before anything opens a descriptor: the job ID line must never go
     * into a socket that took the number of a closed standard output, nor
     * unseen into /dev/null in place of a closed standard error */
    cmdHoldStandardDescriptors(getenv("JSEND_STDERR") != nullptr);
    jsendArgc = argc;
    jsendArgv = argv;

    int status = descriptionOptions(&argc, &argv);
    if (status == 108) {
        printSynopsis(argv[0]);
        return 108;
    }
    if (status != 0) return status;

    if (argc > 1 && (strcmp(argv[1], "-help") == 0 || strcmp(argv[1], "-h") == 0)) {
        if (argc == 2) return printSynopsis(argv[0]) ? 0 : 255;
        for (int i = 2; i < argc; i++) {
            if (!tvqPrintCommandHelpMsg(argv[0], argv[i], jsend_help)) {
                fprintf(stderr, "%s %s\n", argv[0], JS_HELP_USAGE);
                return 255;
            }
        }
        return 0;
    }

    /* The banner reads the configuration: only a version request needs it. */
    const bool askVersion = argc > 1 && argv[1] != nullptr && strcmp(argv[1], "-V") == 0;
    tq_checkOptionV_2(argc, argv, askVersion ? jsendVersionBanner() : nullptr);
    tq_convertInput(argc, argv);
    _i18n_init(1);

    const char *quiet = getenv("JSEND_QUIET3");
    if (quiet && (strcmp(quiet, "Y") == 0 || strcmp(quiet, "y") == 0)) setenv("JSEND_QUIET_INFO", "Y", 1);

    const char *mode = getenv("TVQ_JSEND_MODE");
    if (mode && strcasecmp(mode, "velmot") == 0) return do_velmot_sub(argc, argv) < 0 ? 255 : 0;

    if (isDesktopClient()) return call_QOF(argc, argv) & 0xff;

    switch (do_sub(argc, argv, 1)) {
    case JS_SUB_OK: return 0;
    case JS_SUB_PACK_ERRORS: return 254;
    case JS_SUB_PACK_ERRORS_SKIPPED: return 253;
    default: return 255;
    }
}
