/* The request filler: one submission record from the environment
 * defaults, the command line, the job command or script, the directive
 * passes and the whole-record adjustments.  Each later source runs masked
 * by what the earlier ones set, so the command line always wins. */
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.textfile.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.require/tvq.extsched.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.jsend/tvq.jsdl.h"
#include "batch/tvq.jsend/tvq.jsscript.h"
#include "batch/tvq.jsend/tvq.optfile.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.jsend/tvq.vak.h"

// The getopt index is shared by all option passes: each pass sets it back to 1 first, and after
// the command line it marks the first word of the job command.
extern int optind;

/* The option parser writes its refusals into the pack error buffer. */
static_assert(JS_PACK_ERRBUF_LEN >= SUBOPT_ERRMSG_LEN,
              "pack error buffer smaller than the parser's messages");

namespace {

/* Messages of the filler: into the pack error buffer in pack mode. */
__attribute__((format(printf, 1, 2))) int fail(const char *fmt, ...) {
    // The result is -1 in every case, so callers can return the call itself. In pack mode a
    // message longer than the buffer is cut.
    va_list ap;
    va_start(ap, fmt);
    if (packMode && packErrBuf)
        vsnprintf(packErrBuf, JS_PACK_ERRBUF_LEN, fmt, ap);
    else
        vfprintf(stderr, fmt, ap);
    va_end(ap);
    return -1;
}

// The value may be null when the parameter is not set, so callers test it before use.
const char *conf(int row) {
    return tavParams[row].paramValue;
}

bool stdinIsTerminal() {
    return isatty(0) != 0;
}

/* Reads the job script from a stream into the command text and the
 * directive vector.  0 or -1. */
int readScript(FILE *fp) {
    // A NUL byte is the one failure given a message here; any other returns -1 without one from
    // this function.
    if (parseScript(fp, &scriptArgc, &scriptArgv, JS_SCRIPT_DIRECTIVES | JS_SCRIPT_KEEP) == 0) return 0;
    if (scriptNulLine > 0) fail("Line %d of the job script holds a NUL byte", scriptNulLine);
    return -1;
}

/* Refuses description options among the directive words, then runs the
 * masked pass. */
int directivePass(struct submit *req, const char *tmpl) {
    // Word 0 takes the place of a program name, so a count of 1 means that there are no
    // directives.
    if (scriptArgc <= 1) return 0;
    static const char *const refused[][2] = {
        {"-json", "Option -json is not supported in job script"},
        {"-yaml", "Option -yaml is not supported in job script"},
        {"-jsdl", "Option -jsdl is not supported in job script"},
        {"-jsdl_strict", "Option -jsdl_strict is not supported in job script"},
    };
    for (const auto &r : refused)
        for (int i = 1; i < scriptArgc; i++)
            if (scriptArgv[i] && strcmp(scriptArgv[i], r[0]) == 0) return fail("%s", r[1]);
    // The command line pass left the index behind its own options; without the reset this pass
    // would start in the middle of the directive words.
    optind = 1;
    // Each mask is the complement of the option bits already set: options 0x5 gives 0xfffffffa,
    // which shuts out those two bits and leaves the others open to the directives.
    return setOption_(scriptArgc, scriptArgv, tmpl, req, ~req->options, ~req->options2, ~req->options3,
                      ~req->options4, ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS5),
                      ~(int)getvalue4key(req->submitExt, SUBEXT_OPTIONS6), packMode ? packErrBuf : nullptr);
}

/* The job's command line is the text from its first non-blank character. */
void setCommand(struct submit *req) {
    // req->command points into commandText and is no copy. It must not be freed on its own, and
    // this has to run again whenever commandText is replaced.
    char *p = commandText ? commandText : const_cast<char *>("");
    while (*p && isspace((unsigned char)*p))
        p++;
    req->command = p;
}

// Joins the label to the job's resource requirement with "&&", so that both must hold. An unset or
// blank variable leaves the record unchanged.
int applySecurityLabel(struct submit *req) {
    const char *env = getenv("TAV_JOB_SECURITY_LABEL");
    if (!env) return 0;
    while (*env && isspace((unsigned char)*env))
        env++;
    if (!*env) return 0;
    std::string label = env;
    std::string out;
    try {
        if (!req->resReq) {
            out = label;
        } else {
            std::string rr = req->resReq;
            size_t sel = rr.find("select[");
            static const char *const secs[] = {"order[", "rusage[", "filter[", "span[", "same["};
            if (sel != std::string::npos) {
                // The 7 is the length of "select[". With label L, "select[mem>5] order[ut]"
                // becomes "L && (select[mem>5])" followed by " order[ut]", with extra blanks
                // between. Without a closing bracket, the rest of the text counts as the
                // selection.
                size_t open = sel + 7;
                size_t close = rr.find(']', open);
                std::string content =
                    rr.substr(open, close == std::string::npos ? std::string::npos : close - open);
                std::string after = close == std::string::npos ? "" : rr.substr(close + 1);
                out = label + " && " + "(select[" + content + "]) " + rr.substr(0, sel) + " " + after;
            } else {
                // Without "select[", the leading text up to the first section is the selection.
                // "mem>5 order[ut]" has its first section at 6, so the 5 characters before the
                // blank are put in parentheses: "L && (mem>5) order[ut]". A text that opens with a
                // section has no selection, and the label just goes in front.
                bool startsWith = false;
                size_t first = std::string::npos;
                for (const char *s : secs) {
                    if (rr.compare(0, strlen(s), s) == 0) startsWith = true;
                    size_t at = rr.find(s);
                    if (at != std::string::npos && at < first) first = at;
                }
                if (startsWith)
                    out = label + " " + rr;
                else if (first != std::string::npos)
                    out = label + " && " + "(" + rr.substr(0, first > 0 ? first - 1 : 0) + ") " +
                          rr.substr(first);
                else
                    out = label + " && " + "(" + rr + ") ";
            }
        }
    } catch (...) {
        return fail("Set job mac label failed.");
    }
    // The copy is made before the old text is released, so a failure leaves the record intact.
    // resReq must be heap memory, since it is freed here.
    char *copy = strdup(out.c_str());
    if (!copy) return fail("Set job mac label failed.");
    free(req->resReq);
    req->resReq = copy;
    req->options |= SUB_RES_REQ;
    return 0;
}

void roundToNodeSize(struct submit *req) {
    const char *ns = conf(TAVP_TVQ_IRIX_NODESIZE);
    if (!ns) return;
    // A text that is not a number reads as 0 and turns the rounding off.
    int size = atoi(ns);
    if (size < 1) return;
    // The job's own scheduler text takes precedence over the configured default.
    const char *ext = req->extsched ? req->extsched : conf(TAVP_TAV_DEFAULT_EXTSCHED);
    if (!ext || !strstr(ext, "CPUSET_MEMORY_MANDATORY")) return;
    const char *hpc = tvqParams[TVQP_TVQ_ENABLE_HPC_ALLOCATION].paramValue;
    bool tasks = hpc && strcmp(hpc, "Y") == 0;
    // Rounds up to a multiple of size: with size 4, 5 becomes 8 and 8 stays. Anything up to size,
    // 0 included, becomes 4, so a count that was not given ends as one full node.
    auto round = [size](int v) { return v <= size ? size : ((v + size - 1) / size) * size; };
    int n = round(req->numProcessors);
    if (n != req->numProcessors) {
        req->numProcessors = n;
        fprintf(stderr, tasks ? "Number of tasks changed to %d.\n" : "Number of processors changed to %d.\n",
                n);
    }
    int m = round(req->maxNumProcessors);
    if (m != req->maxNumProcessors) {
        req->maxNumProcessors = m;
        fprintf(stderr,
                tasks ? "Maximum number of tasks changed to %d.\n"
                      : "Maximum number of processors changed to %d.\n",
                m);
    }
}

/* The script text between the two markers holds a command: something that
 * is neither white space nor a comment line. */
bool scriptHasCommand(const char *text) {
    // Both markers have to be present; a text without them counts as having no command.
    const char *open = strstr(text, JS_SCRIPT_MARK_OPEN);
    if (!open) return false;
    const char *from = open + strlen(JS_SCRIPT_MARK_OPEN);
    const char *close = strstr(from, JS_SCRIPT_MARK_CLOSE);
    if (!close) return false;
    for (const char *p = from; p < close; p++) {
        if (isspace((unsigned char)*p)) continue;
        // A '#' seen here is the first non-blank character of its line, because any other
        // character would already have ended the loop with true.
        if (*p == '#') {
            while (p < close && *p != '\n')
                p++;
            continue;
        }
        return true;
    }
    return false;
}

/* A command naming a readable text file: its directives and script. */
int scriptFilePass(struct submit *req, const char *tmpl) {
    const char *parse = conf(TAVP_TVQ_JSEND_PARSE_SCRIPT);
    if (packMode || !parse || strcasecmp(parse, "Y") != 0 || !req->command || !*req->command) return 0;
    /* A command that names a FIFO, a device or a directory is no script
     * file: it is left alone, unread (the open does not wait). */
    FILE *fp = tqOpenText(req->command, TQ_TEXT_AS_REAL_USER, nullptr);
    // A name that cannot be opened as text is an ordinary command, not an error.
    if (!fp) return 0;
    {
        // A byte above 127 in the first 1024 marks the file as no plain script, and the command is
        // left as typed. Later bytes are not looked at. The rewind lets the parser see the file
        // from its start.
        unsigned char head[1024];
        size_t n = fread(head, 1, sizeof head, fp);
        for (size_t i = 0; i < n; i++)
            if (head[i] > 127) {
                fclose(fp);
                return 0;
            }
        rewind(fp);
    }
    // req->command points into commandText, which reading the script overwrites, so the name is
    // copied first.
    char *named = strdup(req->command);
    if (!named) {
        fclose(fp);
        return fail("Unable to allocate memory for commands");
    }
    // Directive words from the earlier pass are dropped, so the pass below sees this file's words
    // alone.
    freeScriptArgv();
    int rc = readScript(fp);
    fclose(fp);
    if (rc != 0) {
        free(named);
        return -1;
    }
    // The script text is set aside and the typed command put back, so the job still runs the
    // command as given while the script travels in submitExt. setCommand must follow, because the
    // old req->command pointed into the freed block.
    std::string wrapped = commandText ? commandText : "";
    free(commandText);
    commandText = named;
    setCommand(req);
    if (directivePass(req, tmpl) != 0) return -1;
    if (!scriptHasCommand(wrapped.c_str())) return fail("No command is specified in the script file");
    if (add_pair2submit_ext(&req->submitExt, SUBEXT_COMMAND_AS_TYPED, wrapped.c_str()) != 0)
        return fail("Unable to allocate memory for commands");
    return 0;
}

} // namespace

// Returns 1 with the record filled, or -1 on failure. It also returns 1 early when a pack file was
// named without a command; packFileName is then still set and req->command still null. The
// parser's shared globals are reset and reused, so calls must not overlap.
int fillReq(int argc, char **argv, int mode, struct submit *req) {
    (void)mode;
    if (!req || !argv) return -1;
    const char *tmpl = SUBMIT_TEMPLATE;
    // Pointers left in a reused record are overwritten, not freed. The fields that start at -1
    // have to be set after this.
    memset(req, 0, sizeof *req);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        req->rLimits[i] = -1;
        req->rLimits64[i] = -1;
    }
    req->userPriority = -1;
    req->warningTimePeriod = -1;
    req->jsdlFlag = -1;
    // A record filled by an earlier call loses its command here, since its pointer leads into this
    // block. The single zero byte that replaces it is an empty string, so later code can read the
    // text without a null test.
    free(commandText);
    commandText = static_cast<char *>(calloc(1, 1));
    if (!commandText) {
        tq_syslog(LOG_ERR, "%s: %s() failed.", "fillReq", "calloc");
        return -1;
    }
    emptyCmd = 1;
    freeScriptArgv();

    /* Defaults taken before the command line. */
    if (const char *p = getenv("TVQ_DEFAULTPROJECT")) {
        // This points into the environment and is no heap copy, so it must not be freed. An empty
        // value is accepted, unlike the job group below, which is ignored when empty.
        req->projectName = const_cast<char *>(p);
        req->options |= SUB_PROJECT_NAME;
    }
    if (const char *g = getenv("TVQ_DEFAULT_JOBGROUP"); g && *g) {
        req->jobGroup = const_cast<char *>(g);
        req->options2 |= SUB2_JOB_GROUP;
        req->options3 |= 0x8;
    }
    const char *spool = conf(TAVP_TAV_DISABLE_SPOOL_DIR);
    subDisableSpool = spool && strcmp(spool, "y") == 0;
    static const int freezeRows[] = {TAVP_TVQ_XFREEZE_METHOD, TAVP_TVQ_XFREEZE_METHOD_DIR,
                                     TAVP_TVQ_XFREEZE_KEEP_OUTPUT};
    // A value already in the user's environment wins over the configured one; the remote shell
    // setting below overwrites it instead.
    for (int row : freezeRows)
        if (conf(row) && !getenv(tavParams[row].paramName)) setenv(tavParams[row].paramName, conf(row), 1);
    if (conf(TAVP_TAV_RSH)) setenv("TVQ_XFREEZE_RSH_CMD", conf(TAVP_TAV_RSH), 1);
    const char *mute = conf(TAVP_TVQ_MUTE_XSEND);
    subQuietAbort = mute && strcmp(mute, "y") == 0;
    if (const char *n = getenv("TAV_QG_JOB_NOTIFICATION")) {
        char *list = checkNotificationStatus(n);
        if (!list) {
            fprintf(stderr, "%s: %s", n,
                    "The value defined in environment variable TAV_QG_JOB_NOTIFICATION is not valid. The "
                    "notification request only supports one or more of the following arguments: exit, done, "
                    "start, and suspend");
            return -1;
        }
        int rc = add_pair2submit_ext(&req->submitExt, SUBEXT_NOTIFY, list);
        free(list);
        // The option bit is set after the pair has been stored, so a failed store does not leave
        // the bit without its list.
        if (rc != 0 || setbit4key(&req->submitExt, 0x4, SUBEXT_OPTIONS6) != 0) return -1;
    }

    /* The command line. */
    optind = 1;
    // All mask bits are set, so nothing is shut out on the command line; the later passes get
    // narrower masks.
    if (setOption_(argc, argv, tmpl, req, -1, -1, -1, -1, -1, -1, packMode ? packErrBuf : nullptr) != 0)
        return -1;

    // putenv keeps the pointer it is given, which is sound here because string literals last as
    // long as the process.
    if ((req->options & SUB_INTERACTIVE) && (req->options & SUB_PTY))
        putenv(const_cast<char *>((req->options & SUB_PTY_SHELL) ? "TVQ_SHMODE=y" : "TVQ_USEPTY=y"));

    struct stat st;
    // The offset must be taken before any script is read, since reading moves it. The result just
    // picks the wording of the message about a missing command.
    bool stdinRedirected = fstat(0, &st) == 0 && S_ISREG(st.st_mode) && lseek(0, 0, SEEK_CUR) == 0;
    bool scriptFromStdin = false;

    // Words left behind the options are the job command.
    if (optind < argc) {
        emptyCmd = 0;
        if (!CopyCommand(argv + optind)) return -1;
        if (packFileName) {
            // The handler gets the mode word and a quiet flag of 0. The return below matters when
            // no handler is registered or the handler comes back.
            int pair[2] = {req->options, 0};
            tvq_throw(TVQ_BAD_JSENDARGS_NAME, pair);
            return -1;
        }
        if (req->jsdlDoc) {
            if (tvq_jsdl2submit(req, tmpl) != 0) return -1;
            // Standard input is read when the job description has left the command text empty.
            if (commandText && !*commandText) {
                scriptFromStdin = true;
                if (readScript(stdin) != 0) return -1;
            }
        }
    } else {
        // In pack mode a request has to carry its command, and standard input is not read for it.
        if (packMode) return fail("No command is specified");
        req->options4 |= SUB4_SCRIPT_FROM_STDIN;
        if (stdinIsTerminal()) {
            if (req->jsdlDoc) {
                if (tvq_jsdl2submit(req, tmpl) != 0) return -1;
                // At a terminal the description goes first and the user is asked for a script if
                // there is still no command; with redirected input the script is read first.
                if (emptyCmd) {
                    scriptFromStdin = true;
                    if (readScript(stdin) != 0) return -1;
                }
            } else if (packFileName) {
                return 1;
            } else {
                scriptFromStdin = true;
                if (readScript(stdin) != 0) return -1;
            }
        } else if (packFileName) {
            // A file or pipe on standard input would be a job script and is refused beside -pack;
            // other kinds, such as /dev/null, pass.
            if (fstat(0, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode)))
                return fail("Job script is not supported when option -pack is specified");
            return 1;
        } else {
            scriptFromStdin = true;
            if (readScript(stdin) != 0) return -1;
            if (req->jsdlDoc && tvq_jsdl2submit(req, tmpl) != 0) return -1;
        }
    }
    // This has to follow every source of the command text above, as each of them may replace the
    // block.
    setCommand(req);

    if (directivePass(req, tmpl) != 0) return -1;
    if (subOptFileFlag) {
        // The flag is cleared before the file is parsed, so the request is acted on once.
        subOptFileFlag = 0;
        if (!parseOptFile_(subOptFileName, req, packMode ? packErrBuf : nullptr)) return -1;
    }

    if (packFileName) return fail("Option -pack is not supported in job script");
    // Tested after the directive pass, so errors in the directives are reported ahead of a missing
    // command.
    if (emptyCmd)
        return fail(stdinRedirected ? "No command is specified in the script file"
                                    : "No command is specified");
    // This comes after the directive pass because the script's own directives may have set the
    // option.
    if (scriptFromStdin && (req->options2 & SUB2_JOB_CMD_SPOOL))
        return fail("-Zs is not supported for embeded job command");

    if (!(req->options2 & SUB2_EXTSCHED) && conf(TAVP_TAV_DEFAULT_EXTSCHED)) {
        /* The checker may take enclosing quotes off its text in place. */
        static std::string defaultExt;
        // The static string outlives the call, so req->extsched may point into it. The next call
        // that takes the default overwrites it, and it must not be freed.
        defaultExt = conf(TAVP_TAV_DEFAULT_EXTSCHED);
        if (extSyntaxChk(defaultExt.data()) == 1) {
            // A default with bad syntax is dropped with a warning, not treated as an error of the
            // job.
            req->extsched = defaultExt.data();
            req->options2 |= SUB2_EXTSCHED;
        } else if (!packMode) {
            fprintf(stderr, "%s\n", extStrError());
            fprintf(stderr, "TAV_DEFAULT_EXTSCHED syntax error, ignore the option ...\n");
        }
    }

    // The label is merged once the directives have had their chance to set resReq. The rounding
    // reads extsched, so it follows the default taken above.
    if (applySecurityLabel(req) != 0) return -1;
    roundToNodeSize(req);
    if (scriptFilePass(req, tmpl) != 0) return -1;
    if (postprocessingVAKOptions(req) < 0) return -1;

    static const char *const sims[] = {"TAV_SIM_VAK_CREATE_RC", "TAV_SIM_VAK_CREATE_BADNODES",
                                       "TAV_SIM_VAK_DELETE_RC", "TAV_SIM_VAK_DELETE_BADNODES",
                                       "TAV_SIM_NO_VAK_DELETE"};
    // The index is added to the first key, so the order of the names is part of the format: the
    // third one is stored under SUBEXT_SIMULATION_FIRST + 2. A new name also needs the count of 5
    // raised.
    for (int i = 0; i < 5; i++)
        if (const char *v = getenv(sims[i])) {
            if (add_pair2submit_ext(&req->submitExt, SUBEXT_SIMULATION_FIRST + i, v) != 0) return -1;
            fprintf(stderr, "VAK Simulator: %s=%s\n", sims[i], v);
        }
    return 1;
}
