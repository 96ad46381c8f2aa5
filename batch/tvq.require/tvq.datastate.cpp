/* State and signatures of the files and folders of a data requirement.
 *
 * Every tool runs from an argument vector, as the real user, with LC_ALL
 * fixed so that its messages can be matched.  Only what goes to the data
 * host travels as one command text, because the remote shell takes one;
 * every path and value in it is quoted as a single word. */
#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <mntent.h>
#include <regex.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.asuser.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.progwait.h"
#include "base/lib/lib.split.h"
#include "base/lib/lib.words.h"
#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.require/tvq.datareq.h"
#include "kernel/modules/util/lib.dnscache.h"

namespace {

// Used when the site sets no remote shell command. It is split at blanks like the site's own text,
// so no word in it may hold a blank. With batch mode on and passwords off, ssh fails instead of
// asking, which matters because run gives every tool /dev/null as its input.
const char DEFAULT_SSH[] = "ssh -q -o PasswordAuthentication=no -o BatchMode=yes";
/* The locale of every tool, whose messages are matched word for word. */
const char TOOL_LOCALE[] = "en_US.UTF-8";
// Name, size, state signature, modification time and type, the order in which readFileState takes
// its words. The signature is name, inode, size and time run together: /d/a with inode 12, size 5
// and time 1700000000 gives "/d/a 5 /d/a1251700000000 1700000000 regular file".
const char FILE_FORMAT[] = "%n %s %n%i%s%Y %Y %F";
// This text is only digested and never split into words, so it needs no separators. The access
// rights (%A) are part of it, so a change of mode alone gives a folder another signature.
const char FOLDER_FILE_FORMAT[] = "%n%i%s%Y%A";
/* The longest command text sent to the data host. */
const size_t REMOTE_CMD_MAX = 5119;
/* Paths handed to one run of the status command. */
const size_t PATHS_PER_RUN = 256;

// A null or zero-length buffer is left alone, so callers may pass no error buffer. Longer text is
// cut to fit and stays terminated.
void setText(char *buf, size_t len, const std::string &s) {
    if (buf != nullptr && len > 0) snprintf(buf, len, "%s", s.c_str());
}

// A parameter set to the empty string counts as not set, so callers need to test for null only.
const char *param(int key) {
    const char *v = tvqParams[key].paramValue;
    return v != nullptr && *v != '\0' ? v : nullptr;
}

std::vector<std::string> splitBlanks(const char *text) {
    return tqSplit(text != nullptr ? text : "", " \t");
}

std::string withoutStar(const std::string &p) {
    return !p.empty() && p.back() == '*' ? p.substr(0, p.size() - 1) : p;
}

/* What of the child's output is collected: the standard output alone,
 * both streams, or the error output alone. */
enum ErrTo { ERR_DISCARD, ERR_MERGE, ERR_ONLY };

/* Runs argv[0] found on PATH as the real user; the standard output (with
 * the error output when merged) is collected into out, the standard input
 * reads from /dev/null.  Started: true with the exit status in *status
 * (-1 when the child did not exit normally); false when nothing could be
 * run.  A tool that outlives the site program bound is killed. */
bool run(const std::vector<std::string> &argv, ErrTo err, std::string &out, int *status) {
    out.clear();
    if (argv.empty()) return false;
    // The pointers refer into argv, which therefore must stay unchanged until the child has called
    // execvp.
    std::vector<char *> av;
    for (const auto &a : argv)
        av.push_back(const_cast<char *>(a.c_str()));
    av.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps the pipe ends themselves out of the started tool; the copies dup2 makes
    // on descriptors 1 and 2 lose the flag and stay open there.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    // The second pipe tells a failed execvp from a tool that itself exits with 127. A successful
    // exec closes its write end and the parent reads end of file; after a failed one the child
    // writes a single byte.
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        close(ready[0]);
        close(ready[1]);
        return false;
    }
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
        // The user is changed in the child only, before the exec, so the tool sees files with the
        // rights of the real user while the parent keeps its own identity.
        if (devnull < 0 || dup2(devnull, 0) < 0 || dup2(err == ERR_ONLY ? devnull : fds[1], 1) < 0 ||
            dup2(err == ERR_DISCARD ? devnull : fds[1], 2) < 0 || tqBecomeRealUser() != 0 ||
            setenv("LC_ALL", TOOL_LOCALE, 1) != 0)
            _exit(127);
        // An ignored signal stays ignored across exec. With the default action back, a tool
        // writing to a closed pipe ends instead of carrying on with write errors.
        signal(SIGPIPE, SIG_DFL);
        execvp(av[0], av.data());
        // Reached only when execvp has returned, that is, when the tool could not be started.
        char one = 1;
        if (write(ready[1], &one, 1) < 0) _exit(127);
        _exit(127);
    }
    // The parent must drop its copies of the write ends, or the reads below would never meet the
    // end of file.
    close(fds[1]);
    close(ready[1]);
    // One deadline covers both the reading and the wait for the exit, so a slow tool does not get
    // the full time twice.
    int64_t deadline = progDeadline_(getSiteProgTimeout_());
    char buf[8192];
    bool ok = true;
    for (;;) {
        // The output is drained before the child is waited for; a tool with more output than the
        // pipe holds would otherwise block in write and never exit.
        ssize_t n = progRead_(fds[0], buf, sizeof buf, deadline);
        if (n > 0) {
            out.append(buf, (size_t)n);
            continue;
        }
        if (n < 0) ok = false;
        break;
    }
    close(fds[0]);
    char failed = 0;
    // By now the child has either started the tool or is on its way out, so this read ends with
    // one byte after a failed exec and with end of file otherwise.
    bool execFailed = read(ready[0], &failed, 1) == 1;
    close(ready[0]);
    int st = 0;
    if (!ok) {
        // Partial output is of no use to the callers, so a read failure or a passed deadline ends
        // the child and fails the whole run.
        progKill_(pid, 0);
        return false;
    }
    // The child is reaped before the exec result is looked at, so that a tool that could not be
    // started leaves no zombie behind.
    if (progReap_(pid, &st, deadline, 0) != 0) return false;
    if (execFailed) return false;
    if (status != nullptr) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return true;
}

/* Lines of a tool's output, without their line ends; a line longer than
 * the limit is read in pieces of the limit. */
std::vector<std::string> lines(const std::string &out, size_t limit = 8191) {
    // Empty lines are kept as empty strings and a last line without a line end still counts:
    // "a\n\nb" gives "a", "" and "b". With a limit of 1023, a line of 2000 characters gives pieces
    // of 1023 and 977.
    std::vector<std::string> v;
    size_t p = 0;
    while (p < out.size()) {
        size_t e = out.find('\n', p);
        if (e == std::string::npos) e = out.size();
        if (e == p) v.emplace_back();
        for (size_t q = p; q < e; q += limit)
            v.push_back(out.substr(q, std::min(limit, e - q)));
        p = e + 1;
    }
    return v;
}

/* The remote-shell command words, the host, then the command text. */
std::vector<std::string> remoteArgv(const std::string &host, const std::string &cmd) {
    // The site's text may carry options after the program name, since it is split into words. The
    // command text is added as one argument, whatever blanks and quotes it holds.
    const char *ssh = param(TVQP_TAV_DATA_SSH_CMD);
    std::vector<std::string> argv = splitBlanks(ssh != nullptr ? ssh : DEFAULT_SSH);
    argv.push_back(host);
    argv.push_back(cmd);
    if (LC2_ON(LC2_DAS)) tq_syslog(LOG_DEBUG, "%s: command=<%s>", "sshGetFileInfo", cmd.c_str());
    return argv;
}

/* The command text for the data host.  The remote shell starts with the
 * environment of the data host's login, not ours: whether the remote shell
 * command passes LC_ALL on is up to its configuration, so the text sets it
 * itself for every tool it runs. */
std::string remoteText(const std::string &cmd) {
    // The assignment is exported because the text may run several tools in a pipeline; a plain
    // prefix would reach only the first of them.
    return "LC_ALL=" + tqShellQuote(TOOL_LOCALE) + "; export LC_ALL; " + cmd;
}

/* Runs a command text on the data host; false when it is too long or
 * could not be started. */
bool runRemote(const std::string &host, const std::string &cmd, ErrTo err, std::string &out, int *status) {
    std::string text = remoteText(cmd);
    // The length is checked with the locale prefix included. A text too long is refused, never
    // cut, as a cut could end inside a quoted word.
    if (text.size() > REMOTE_CMD_MAX) return false;
    return run(remoteArgv(host, text), err, out, status);
}

std::string quoteWords(const std::vector<std::string> &words) {
    std::string s;
    for (const auto &w : words)
        s += (s.empty() ? "" : " ") + tqShellQuote(w);
    return s;
}

/* The per-file status command of folder signatures. */
std::vector<std::string> statusCommand() {
    // The site's signature command takes the place of stat for the files in a folder too. Callers
    // append the paths after these words, or let xargs do it.
    if (const char *sig = param(TVQP_TVQ_DATA_SIGNATURE_CMD)) return splitBlanks(sig);
    return {"stat", "-L", "--format", FOLDER_FILE_FORMAT};
}

/* The options of a folder walk. */
struct FolderOpts {
    // These words go right after the start folder and before the tests, as find expects its global
    // options first.
    std::vector<std::string> depth; /* find options limiting the depth */
    std::vector<std::string> types; /* find tests of the listing */
    std::vector<std::string> du;
};
// For the files directly in a folder the walk stops at depth 1 and du leaves out the subfolders
// (-S). For a whole folder the directories are listed as well, so that adding or removing even an
// empty subfolder changes the signature.
FolderOpts getFolderCmdOptions(int pathType) {
    if (pathType == DATA_PATH_FOLDER_FILES)
        return {{"-maxdepth", "1"}, {"-type", "f"}, {"du", "-b", "-s", "-S"}};
    return {{}, {"(", "-type", "f", "-o", "-type", "d", ")"}, {"du", "-b", "-s"}};
}

/* The folder access walk: a diagnostic for every folder that cannot be
 * both searched and read, and every file and link met read at its last
 * byte, so that unreadable or dangling entries show up.  Only the error
 * output matters; the bytes read go nowhere. */
std::vector<std::string> walkArgs(const std::string &dir, const FolderOpts &o) {
    // With -L a link counts as its target, but a dangling one stays a link and so reaches tail,
    // whose failure to open it gives a "tail:" line for checkSymbolicLinks. The "\\n" reaches find
    // as a backslash and an n, which find itself turns into a line end. The words must stay in
    // this order, as they form one expression: report bad folders, or else read everything that is
    // not a folder.
    std::vector<std::string> a = {"find", "-L", dir};
    a.insert(a.end(), o.depth.begin(), o.depth.end());
    for (const char *w : {"-type",       "d",  "!",        "(",           "-readable",
                          "-executable", ")",  "-fprintf", "/dev/stderr", "Cannot access %p\\n",
                          "-o",          "!",  "-type",    "d",           "-exec",
                          "tail",        "-c", "1",        "{}",          "+"})
        a.push_back(w);
    return a;
}

std::string hexDigest(const std::string &bytes) {
    MD5_CTX ctx;
    MD5Init(&ctx);
    size_t p = 0;
    while (p < bytes.size()) {
        // MD5Update takes its length as an unsigned int, so the bytes go in by pieces of at most 1
        // MiB and no size is cut in the conversion. Empty input skips the loop and still gives a
        // valid digest.
        unsigned int n = (unsigned int)std::min<size_t>(bytes.size() - p, 1u << 20);
        MD5Update(&ctx, reinterpret_cast<const unsigned char *>(bytes.data() + p), n);
        p += n;
    }
    unsigned char d[16];
    MD5Final(d, &ctx);
    char hex[33];
    for (int i = 0; i < 16; i++)
        snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return std::string(hex, 32);
}

// Empty text, a sign or a decimal point fails, so "-1" and "1.5" are refused. This is what lets
// addRecord convert size and time without further checks.
bool allDigits(const char *w) {
    if (w == nullptr || *w == '\0') return false;
    for (; *w; w++)
        if (!isdigit((unsigned char)*w)) return false;
    return true;
}

// Picks the number from a du line: "4096\t/d/" gives "4096". A line of blanks gives the empty
// string, which allDigits then refuses.
std::string firstWord(const std::string &line) {
    std::vector<std::string> w = splitBlanks(line.c_str());
    return w.empty() ? std::string() : w[0];
}

/* The folder walk and the signature run, on the local host. */
int localFolder(dataSpecInfo &d, const std::string &dir, char *errText, size_t errLen) {
    // Builds the same three lines that the remote command in sshGetFileInfo prints (digest, disk
    // usage, modification time), so readFolderState serves both ways. A change to one side must be
    // made to the other, or a folder's signature would depend on how it was reached.
    FolderOpts o = getFolderCmdOptions(d.pathType);
    std::string out;
    int st = 0;
    std::vector<std::string> walk = walkArgs(dir, o);
    if (LC2_ON(LC2_DAS))
        tq_syslog(LOG_DEBUG, "%s: cmd = <%s>", "checkSymbolicLinks", quoteWords(walk).c_str());
    // The exit status is not looked at: the verdict comes from the error text alone, through
    // checkSymbolicLinks.
    if (!run(walk, ERR_ONLY, out, &st)) return TVQE_DATA_SPEC_OPEN;
    if (int rc = checkSymbolicLinks(out, errText, errLen)) return rc;

    std::string state;
    struct stat sb;
    bool usable;
    {
        // The inner block ends the change of user before any tool is run; run makes its own change
        // in the child.
        tqRealUserScope asUser;
        usable = stat(dir.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode) && access(dir.c_str(), R_OK | X_OK) == 0;
    }
    if (!usable) {
        // One line instead of three makes readFolderState refuse the folder, just as the "echo
        // FAIL" of the remote command does.
        state = "FAIL\n";
    } else {
        std::vector<std::string> list = {"find", "-L", dir};
        list.insert(list.end(), o.depth.begin(), o.depth.end());
        list.insert(list.end(), o.types.begin(), o.types.end());
        // Names are ended by a null byte, the one character a path cannot hold, so blanks and line
        // ends in names do no harm.
        list.push_back("-print0");
        if (LC2_ON(LC2_DAS))
            tq_syslog(LOG_DEBUG, "%s: cmd = <%s>", "readFolderState", quoteWords(list).c_str());
        if (!run(list, ERR_DISCARD, out, &st)) return TVQE_DATA_SPEC_OPEN;
        std::vector<std::string> names;
        for (size_t p = 0; p < out.size();) {
            size_t e = out.find('\0', p);
            if (e == std::string::npos) e = out.size();
            if (e > p) names.push_back(out.substr(p, e - p));
            p = e + 1;
        }
        std::string listing;
        std::vector<std::string> cmd = statusCommand();
        // Batches keep the argument list short: 600 names run as 256, 256 and 88. The outputs are
        // joined in the order find gave, because the digest depends on it. With no names nothing
        // runs and the empty text is digested, as with "xargs -r" on the data host.
        for (size_t i = 0; i < names.size(); i += PATHS_PER_RUN) {
            std::vector<std::string> a = cmd;
            for (size_t j = i; j < names.size() && j < i + PATHS_PER_RUN; j++)
                a.push_back(names[j]);
            std::string part;
            if (!run(a, ERR_DISCARD, part, &st)) return TVQE_DATA_SPEC_OPEN;
            listing += part;
        }
        // Mimics a line of md5sum; readFolderState asks for a 32-character digest followed by at
        // least one more word.
        state = hexDigest(listing) + "  -\n";
        std::vector<std::string> du = o.du;
        du.push_back(dir);
        if (!run(du, ERR_DISCARD, out, &st)) return TVQE_DATA_SPEC_OPEN;
        state += out;
        if (!run({"stat", "-L", "--format", "%Y", dir}, ERR_DISCARD, out, &st)) return TVQE_DATA_SPEC_OPEN;
        state += out;
    }
    return readFolderState(d, state, errText, errLen);
}

int localGetFileInfo(dataSpecInfo &d, int *err, char *errText, size_t errLen) {
    std::string path = withoutStar(d.path);
    struct stat sb;
    int rc, saved;
    {
        tqRealUserScope asUser;
        rc = stat(path.c_str(), &sb);
        // The error number is saved inside the block, since ending the user scope may itself make
        // calls that change errno.
        saved = errno;
    }
    if (rc != 0) {
        setText(errText, errLen, d.spec);
        if (saved == ENOENT) {
            // With a trailing slash lstat would follow a link and fail again, so the slash comes
            // off first: "/d/x/" is looked at as "/d/x". If a link is found there although stat
            // said the target is missing, the link is broken.
            bool slash = !path.empty() && path.back() == '/';
            std::string bare = slash ? path.substr(0, path.size() - 1) : path;
            struct stat lb;
            tqRealUserScope asUser;
            if (lstat(bare.c_str(), &lb) == 0 && S_ISLNK(lb.st_mode))
                *err = TVQE_DATA_BROKEN_LINK;
            else
                *err = slash ? TVQE_DATA_FOLDER : TVQE_DATA_MISSING_FILE;
        } else if (saved == ENOTDIR) {
            *err = TVQE_DATA_NOT_DIR;
        } else if (saved == EACCES) {
            *err = TVQE_DATA_ACCESS;
        } else {
            *err = TVQE_INTERNAL;
        }
        return -1;
    }
    // The star form is tested before the slash form, and both before the file mode. A path ending
    // in a slash needs no directory test, as stat already fails with ENOTDIR when it names
    // something else.
    size_t n = d.path.size();
    if (n >= 2 && d.path.compare(n - 2, 2, "/*") == 0)
        d.pathType = DATA_PATH_FOLDER_FILES;
    else if (n >= 1 && d.path.back() == '/')
        d.pathType = DATA_PATH_FOLDER;
    else if (S_ISDIR(sb.st_mode)) {
        // A folder must be named with its trailing slash; without it the entry is refused rather
        // than taken as a folder. The text names the expanded path, not the word as given.
        setText(errText, errLen, d.path);
        *err = TVQE_DATA_NOT_FILE;
        return -1;
    } else if (!S_ISREG(sb.st_mode)) {
        setText(errText, errLen, d.path);
        *err = TVQE_DATA_FILE_TYPE;
        return -1;
    } else {
        d.pathType = DATA_PATH_FILE;
    }
    int e;
    if (d.pathType == DATA_PATH_FILE) {
        bool readable;
        {
            tqRealUserScope asUser;
            // Readability is asked as the real user and becomes the first word of the state line,
            // where readFileState turns "NO" into an access error.
            readable = access(path.c_str(), R_OK) == 0;
        }
        std::string out;
        int st = 0;
        if (!run({"stat", "-L", "--format", FILE_FORMAT, path}, ERR_DISCARD, out, &st)) {
            e = TVQE_DATA_SPEC_OPEN;
        } else {
            // If stat printed nothing, the text holds the status word alone; readFileState then
            // misses the name and reports a bad format.
            out = std::string(readable ? "FILE_EXISTS " : "NO ") + out;
            e = readFileState(d, out, errText, errLen);
        }
    } else {
        e = localFolder(d, path, errText, errLen);
    }
    if (e != 0) {
        *err = e;
        return -1;
    }
    return 0;
}

/* The mount table entry through which a path of the data host is seen
 * here: the local path, or empty when there is none. */
std::string mountedPath(const std::string &host, const std::string &path) {
    std::string table = std::string(tqEtcDir_) + "/mtab";
    FILE *fp = setmntent(table.c_str(), "r");
    if (fp == nullptr) return {};
    // CutDirSlash writes into its destination, so the text goes through a private, terminated
    // buffer that serves as both source and destination.
    auto collapse = [](const std::string &s) {
        std::vector<char> b(s.begin(), s.end());
        b.push_back('\0');
        CutDirSlash(b.data(), b.data());
        return std::string(b.data());
    };
    std::string want = collapse(path), found;
    struct mntent ent;
    char buf[8192];
    // The first entry through which the real user can read the path wins; entries that fail a test
    // below are passed over and the search goes on.
    while (found.empty() && getmntent_r(fp, &ent, buf, sizeof buf) != nullptr) {
        if (ent.mnt_dir == nullptr || *ent.mnt_dir == '\0' || ent.mnt_fsname == nullptr) continue;
        // Only sources of the form host:/folder are of interest; local devices and pseudo file
        // systems have no colon.
        const char *colon = strchr(ent.mnt_fsname, ':');
        if (colon == nullptr) continue;
        size_t hl = (size_t)(colon - ent.mnt_fsname);
        if (hl < 1 || hl > 1023) continue;
        std::string mhost(ent.mnt_fsname, hl);
        if (!sameHost_(mhost.c_str(), host.c_str())) continue;
        std::string folder = collapse(colon + 1);
        /* The folder must hold the path: /export/data does not hold
         * /export/database. */
        if (want.compare(0, folder.size(), folder) != 0) continue;
        if (want.size() > folder.size() && want[folder.size()] != '/' && folder.back() != '/') continue;
        // The part of the path below the exported folder is put after the mount point:
        // /export/data mounted on /mnt/data turns /export/data/a into /mnt/data/a.
        std::string local = std::string(ent.mnt_dir) + want.substr(folder.size());
        if (local.size() >= 4096) continue;
        tqRealUserScope asUser;
        if (access(local.c_str(), R_OK) == 0) found = local;
    }
    endmntent(fp);
    return found;
}

/* 1 when the state was read through a mount, 0 when there is none or the
 * local check failed (the remote check follows), with *err kept. */
int mtabGetFileInfo(dataSpecInfo &d, int *err, char *errText, size_t errLen) {
    // The star is taken off for the search in the mount table and put back afterwards, because
    // localGetFileInfo picks the path type from the end of the path.
    bool star = !d.path.empty() && d.path.back() == '*';
    std::string local = mountedPath(d.host, withoutStar(d.path));
    if (local.empty()) return 0;
    const char *me = tq_getmyhostname2();
    if (me == nullptr) {
        *err = TVQE_SYS_CALL;
        return 0;
    }
    d.path = local + (star ? "*" : "");
    d.host = me;
    int e = 0;
    if (localGetFileInfo(d, &e, errText, errLen) == 0) return 1;
    if (*err == 0) *err = e;
    return 0;
}

int sshGetFileInfo(dataSpecInfo &d, int *err, char *errText, size_t errLen) {
    const std::string &p = d.path;
    size_t n = p.size();
    bool folder = (n >= 2 && p.compare(n - 2, 2, "/*") == 0) || (n >= 1 && p.back() == '/');
    std::string path = withoutStar(p);
    // The check comes before any state command because those discard their error output; only here
    // can a missing path, a broken link and a wrong type be told apart.
    int rc = sshCheckFile(d.host.c_str(), path.c_str(), folder ? 1 : 0);
    if (rc != 0) {
        // An error already left by the attempt through a mount is kept. Otherwise the code of
        // sshCheckFile is translated, and its meaning depends on the mode: -3 arises for folders
        // only, -4 for files only.
        if (*err == 0) {
            if (folder)
                *err = rc == -3 ? TVQE_DATA_NOT_DIR : rc == -2 ? TVQE_DATA_BROKEN_LINK : TVQE_DATA_FOLDER;
            else
                *err = rc == -4 ? TVQE_DATA_NOT_FILE : rc == -2 ? TVQE_DATA_BROKEN_LINK : TVQE_DATA_ACCESS;
        }
        setText(errText, errLen, d.spec);
        return -1;
    }
    std::string out;
    int st = 0, e;
    if (folder) {
        d.pathType = p.back() == '*' ? DATA_PATH_FOLDER_FILES : DATA_PATH_FOLDER;
        FolderOpts o = getFolderCmdOptions(d.pathType);
        std::vector<std::string> walk = walkArgs(path, o);
        // The order of the redirections matters: the error output is first sent to where the
        // standard output goes, then the standard output is dropped. The other way round both
        // would be lost.
        std::string cmd = quoteWords(walk) + " 2>&1 >/dev/null";
        if (!runRemote(d.host, cmd, ERR_MERGE, out, &st)) {
            e = TVQE_DATA_SPEC_OPEN;
        } else if ((e = checkSymbolicLinks(out, errText, errLen)) == 0) {
            std::vector<std::string> list = {"find", "-L", path};
            list.insert(list.end(), o.depth.begin(), o.depth.end());
            list.insert(list.end(), o.types.begin(), o.types.end());
            list.push_back("-print0");
            std::vector<std::string> du = o.du;
            du.push_back(path);
            std::string q = tqShellQuote(path);
            // Everything is done in one remote run: a list ended by null bytes feeds the status
            // command, its output is digested, then du and stat add their lines. The "-r" keeps
            // xargs from running the command without paths for an empty list. Each path is quoted,
            // as the remote shell reads the text again.
            std::string run2 = "if test -r " + q + " -a -d " + q + " -a -x " + q + "; then " +
                               quoteWords(list) + " | xargs -0 -r " + quoteWords(statusCommand()) +
                               " | md5sum; " + quoteWords(du) + "; stat -L --format %Y " + q +
                               "; else echo FAIL; fi 2>/dev/null";
            if (!runRemote(d.host, run2, ERR_DISCARD, out, &st))
                e = TVQE_DATA_SPEC_OPEN;
            else
                e = readFolderState(d, out, errText, errLen);
        }
    } else {
        d.pathType = DATA_PATH_FILE;
        // The status word is printed without a test, because sshCheckFile has just found the file
        // readable. Should stat fail after that, the line holds nothing else and readFileState
        // reports a bad format.
        std::string cmd = "printf 'FILE_EXISTS '; stat -L --format=" + tqShellQuote(FILE_FORMAT) + " " +
                          tqShellQuote(path) + " 2>/dev/null";
        if (!runRemote(d.host, cmd, ERR_DISCARD, out, &st))
            e = TVQE_DATA_SPEC_OPEN;
        else
            e = readFileState(d, out, errText, errLen);
    }
    if (e != 0) {
        *err = e;
        return -1;
    }
    return 0;
}

/* The first output line of a signature command that exited with status
 * 0, cut to the longest signature; empty when there is none. */
std::string signatureLine(bool started, int status, const std::string &out) {
    // Output of a command that failed is dropped even if there is some, so a message printed
    // before the failure is not taken for a signature.
    if (!started || status != 0) return {};
    std::vector<std::string> l = lines(out, 1023);
    return l.empty() ? std::string() : l[0];
}

/* The signature command run on the data host for the record's path. */
std::string remoteSignature(const dataSpecInfo &d, const stinfile &s, const char *sigCmd) {
    std::vector<std::string> cmd = splitBlanks(sigCmd);
    // The path goes last and is quoted together with the command words, so the remote shell passes
    // it on as one argument.
    cmd.push_back(s.name != nullptr ? s.name : "");
    std::string out;
    int st = 0;
    bool ok = runRemote(d.host, quoteWords(cmd) + " 2>/dev/null", ERR_DISCARD, out, &st);
    return signatureLine(ok, st, out);
}

bool replaceHash(stinfile &s, const std::string &h) {
    // The copy is made before the old text is freed, so when memory runs out the record still owns
    // a valid hash.
    char *c = strdup(h.c_str());
    if (c == nullptr) return false;
    free(s.hash);
    s.hash = c;
    return true;
}

/* The site signature of one record, read where its state was read.  A
 * file seen here must give one; a file of the data host whose command
 * gives none is known by its host and path.  0, or a batch error. */
int makeSignature(const dataSpecInfo &d, stinfile &s, const char *sigCmd, char *errText, size_t errLen) {
    std::string sig;
    if (d.origin == DATA_ORIGIN_REMOTE) {
        sig = remoteSignature(d, s, sigCmd);
        // Without a signature from the data host, a file /d/f on hosta gets "hosta:/d/f". Such a
        // value follows the place of the file, not its content.
        if (sig.empty()) sig = d.host + ":" + (s.name != nullptr ? s.name : "");
    } else {
        // Files seen through a mount take this way as well; their records already carry the local
        // path.
        char *local = doSimpleLocalSignature(s.name != nullptr ? s.name : "", sigCmd);
        if (local == nullptr) {
            setText(errText, errLen, d.spec);
            return TVQE_DATA_SIGNATURE;
        }
        sig = local;
        free(local);
    }
    return replaceHash(s, sig) ? 0 : TVQE_NO_MEM;
}

/* The hash with the current time appended, digested: every submission so
 * gives new signatures, and the staging service copies the files anew. */
bool MD5Sigature_wrapper(stinfile &s) {
    // A hash "abc" at time 1700000000 becomes the digest of "abc1700000000". A missing hash counts
    // as empty.
    std::string h = s.hash != nullptr ? s.hash : "";
    h += std::to_string((long long)time(nullptr));
    return replaceHash(s, hexDigest(h));
}

/* A staging record of the entry's host; size and time are decimal digits. */
int addRecord(dataSpecInfo &d, const std::string &name, const std::string &hash, const std::string &size,
              const std::string &mtime) {
    // The record starts zeroed, so the fields not filled here are null or 0.
    stinfile s{};
    s.host = strdup(d.host.c_str());
    s.name = strdup(name.c_str());
    s.hash = strdup(hash.c_str());
    s.size = strtoull(size.c_str(), nullptr, 10);
    s.modifyTime = (time_t)strtoll(mtime.c_str(), nullptr, 10);
    // Any of the three copies may have failed; freeing a null pointer does nothing, so one
    // clean-up serves every combination.
    if (!s.host || !s.name || !s.hash) {
        free(s.host);
        free(s.name);
        free(s.hash);
        return TVQE_NO_MEM;
    }
    return tq_onNoMemory(
        [&] {
            // The vector copies the structure with its pointers, so from here the entry owns the
            // three strings and s must not free them. When the vector cannot grow, nothing was
            // stored and the second function frees them.
            d.stinfiles.push_back(s);
            return 0;
        },
        [&] {
            free(s.host);
            free(s.name);
            free(s.hash);
            return TVQE_NO_MEM;
        });
}

} // namespace

char *doSimpleLocalSignature(const char *path, const char *sigCmd) {
    if (path == nullptr || sigCmd == nullptr) return nullptr;
    try {
        std::vector<std::string> cmd = splitBlanks(sigCmd);
        if (cmd.empty()) return nullptr;
        cmd.push_back(path);
        std::string out;
        int st = 0;
        bool ok = run(cmd, ERR_DISCARD, out, &st);
        std::string sig = signatureLine(ok, st, out);
        // An empty first line counts as no signature, so callers never get an empty text.
        return sig.empty() ? nullptr : strdup(sig.c_str());
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool containsIllegalDASPathChar(const char *name) {
    if (name == nullptr) return false;
    // The loop stops before the terminating null, which matters because strchr would find that
    // character in any set. The cast keeps bytes above 127 valid for isalnum.
    for (const char *p = name; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (!isalnum(c) && !strchr("-./:_", c)) return true;
    }
    return false;
}

int MD5Sigature(stinfile *s) {
    if (s == nullptr) return -1;
    // A missing hash is digested as empty text. The old hash survives when memory runs out and -1
    // is returned.
    return replaceHash(*s, hexDigest(s->hash != nullptr ? s->hash : "")) ? 0 : -1;
}

int isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS(const char *host, const char *list) {
    if (host == nullptr || *host == '\0' || list == nullptr) return 0;
    // Each word is an expression of its own and the first match decides. The match is not
    // anchored: "node1" also matches host node12, and "^node1$" limits it to the one name.
    for (const std::string &w : splitBlanks(list)) {
        regex_t re;
        // A word that does not compile is logged and skipped, so one bad expression does not
        // disable the others. There is nothing to free in that case.
        if (regcomp(&re, w.c_str(), REG_EXTENDED | REG_ICASE | REG_NOSUB) != 0) {
            tq_syslog(LOG_DEBUG, "%s: compRegex() failed for %s", "isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS",
                      w.c_str());
            continue;
        }
        bool match = regexec(&re, host, 0, nullptr, 0) == 0;
        regfree(&re);
        if (match) {
            tq_syslog(LOG_DEBUG, "%s: host %s matches expression %s", "isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS",
                      host, w.c_str());
            return 1;
        }
        tq_syslog(LOG_DEBUG, "%s: host %s doesn't match expression %s", "isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS",
                  host, w.c_str());
    }
    return 0;
}

int isLocalHost(const char *host) {
    if (host == nullptr || *host == '\0') return -1;
    const char *me = tq_getmyhostname2();
    if (me == nullptr) return -1;
    if (sameHost_(host, me)) return 1;
    // Hosts on the site's list are treated as local, so their paths are examined here and no
    // remote shell is run. With the parameter not set the list is null and the answer is 0.
    return isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS(host, param(TVQP_TAV_DATA_NO_SSH_CHK_HOSTS));
}

int getFileInfo(dataSpecInfo &d, int *err, char *errText, size_t errLen) {
    int dummy = 0;
    if (err == nullptr) err = &dummy;
    *err = 0;
    d.origin = DATA_ORIGIN_NONE;
    try {
        // The ways are tried from the cheapest to the dearest: the local host, a mount of the data
        // host's folder, then the remote shell. The origin is set only after a success;
        // makeSignature uses it to choose where the signature command runs.
        int local = isLocalHost(d.host.c_str());
        if (local < 0) {
            *err = TVQE_SYS_CALL;
            return -1;
        }
        if (local == 1) {
            if (localGetFileInfo(d, err, errText, errLen) != 0) return -1;
            d.origin = DATA_ORIGIN_LOCAL;
            return 0;
        }
        if (mtabGetFileInfo(d, err, errText, errLen) == 1) {
            d.origin = DATA_ORIGIN_MOUNT;
            return 0;
        }
        // sshGetFileInfo may overwrite the error while it works. When both ways fail, the one from
        // the mount is reported, if it left one.
        int first = *err;
        if (sshGetFileInfo(d, err, errText, errLen) != 0) {
            if (first != 0) *err = first;
            return -1;
        }
        d.origin = DATA_ORIGIN_REMOTE;
        return 0;
    } catch (const std::bad_alloc &) {
        *err = TVQE_NO_MEM;
        return -1;
    }
}

int checkSymbolicLinks(const std::string &output, char *errText, size_t errLen) {
    return tq_onNoMemory(
        [&]() -> int {
            // The first line that fits a pattern decides and the rest is not read; lines that fit
            // none are ignored, so empty output means a usable folder.
            for (const std::string &l : lines(output)) {
                // The prefix tests come before the word tests, since a find line may also say
                // "Permission denied". Six characters are dropped, the tool name with its colon
                // and the blank: "find: x" leaves "x".
                if (l.compare(0, 5, "find:") == 0) {
                    setText(errText, errLen, l.size() > 6 ? l.substr(6) : "");
                    return TVQE_DATA_FOLDER;
                }
                if (l.compare(0, 5, "tail:") == 0) {
                    setText(errText, errLen, l.size() > 6 ? l.substr(6) : "");
                    return TVQE_DATA_FOLDER_CONTENTS;
                }
                // Catches refusals without a tool prefix, such as those of the remote shell
                // command, whose messages are collected with the walk's output.
                if (l.find("Permission denied") != std::string::npos) {
                    setText(errText, errLen, l);
                    return TVQE_DATA_FOLDER;
                }
                if (l.find("broken symbolic link") != std::string::npos) {
                    setText(errText, errLen, l);
                    return TVQE_DATA_BROKEN_LINK;
                }
                if (l.find("Cannot access ") != std::string::npos) {
                    setText(errText, errLen, l);
                    return TVQE_DATA_FOLDER_CONTENTS;
                }
            }
            return 0;
        },
        [] { return TVQE_NO_MEM; });
}

int readFolderState(dataSpecInfo &d, const std::string &output, char *errText, size_t errLen) {
    return tq_onNoMemory(
        [&]() -> int {
            std::vector<std::string> l = lines(output);
            // Any count other than three means a step failed. Among the first three lines, one
            // that names a tool is given as the error text; without such a line the text is left
            // as it was.
            if (l.size() != 3) {
                for (size_t i = 0; i < l.size() && i < 3; i++) {
                    const std::string &x = l[i];
                    for (const char *tool : {"find:", "du:", "ssh:", "sh:", "stat:"})
                        if (x.find(tool) != std::string::npos) {
                            setText(errText, errLen, x);
                            return TVQE_DATA_SIGNATURE;
                        }
                }
                return TVQE_DATA_SIGNATURE;
            }
            std::vector<std::string> w0 = splitBlanks(l[0].c_str());
            // The digest must have exactly 32 characters; completeSignatures relies on this and
            // does not digest a folder's hash again in checksum mode.
            if (w0.size() < 2 || w0[0].size() != 32) {
                setText(errText, errLen, "Bad output format:" + l[0]);
                return TVQE_DATA_SIGNATURE;
            }
            std::string size = firstWord(l[1]), mtime = firstWord(l[2]);
            if (!allDigits(size.c_str())) {
                setText(errText, errLen, "Bad output format:" + l[1]);
                return TVQE_DATA_SIGNATURE;
            }
            if (!allDigits(mtime.c_str())) {
                setText(errText, errLen, "Bad output format:" + l[2]);
                return TVQE_DATA_SIGNATURE;
            }
            std::string path = d.path;
            if (d.pathType == DATA_PATH_FOLDER && (path.empty() || path.back() != '/')) path += "/";
            return addRecord(d, path, w0[0], size, mtime);
        },
        [] { return TVQE_NO_MEM; });
}

int readFileState(dataSpecInfo &d, const std::string &output, char *errText, size_t errLen) {
    return tq_onNoMemory(
        [&]() -> int {
            // Lines may be skipped without an error, so the count before the loop shows at the end
            // whether any record was added.
            size_t before = d.stinfiles.size();
            std::vector<std::string> all = lines(output);
            for (const std::string &line : all) {
                // The word reader advances a pointer into the text, so each line gets its own
                // writable, terminated copy.
                std::vector<char> buf(line.begin(), line.end());
                buf.push_back('\0');
                char *cur = buf.data();
                auto bad = [&]() {
                    setText(errText, errLen, "Bad output format:" + line);
                    return TVQE_INTERNAL;
                };
                auto next = [&]() -> std::string {
                    char *w = getNextValueQ_(&cur, '"', '"');
                    return w != nullptr ? std::string(w) : std::string();
                };
                // Each call takes the next word, so the calls must stay in the order of the line.
                std::string status = next(), name = next();
                if (status.empty() || name.empty()) return bad();
                // A name with a refused character only costs its own line: it is reported and left
                // out, and the other lines are still read.
                if (containsIllegalDASPathChar(name.c_str())) {
                    fprintf(stderr, "File <%s> contains incorrect character(s). Ignoring.\n", name.c_str());
                    continue;
                }
                // From "FILE_EXISTS /d/a 5 /d/a1251700000000 1700000000 regular file" this takes
                // "5", the signature, the time and "regular"; the word "file" stays unread.
                std::string size = next(), sig = next(), mtime = next(), type = next();
                if (!allDigits(size.c_str()) || sig.empty() || !allDigits(mtime.c_str()) || type.empty())
                    return bad();
                // The type "symbolic link" comes as two words, so the second is fetched here. A
                // link is an error only when it is the requested path itself; other links are
                // reported and skipped.
                if (type == "symbolic") {
                    if (name == d.path && next() == "link") {
                        setText(errText, errLen, name);
                        return TVQE_DATA_LINK;
                    }
                    fprintf(stderr, "File <%s> is a symbolic link. Ignoring.\n", name.c_str());
                    continue;
                }
                // Directories never give a record here. One that cannot be read fails the entry,
                // except when only the files directly in a folder are wanted.
                if (type == "directory") {
                    if (d.pathType != DATA_PATH_FOLDER_FILES && status != "FILE_EXISTS") {
                        setText(errText, errLen, name);
                        return TVQE_DATA_ACCESS;
                    }
                    continue;
                }
                // Matching a part of the word accepts the stat types "regular file" and "regular
                // empty file" alike.
                if (type.find("regular") == std::string::npos) {
                    setText(errText, errLen, "Unsupported file type:" + name + " " + type);
                    return TVQE_DATA_FILE_TYPE;
                }
                if (status != "FILE_EXISTS") {
                    setText(errText, errLen, name);
                    return TVQE_DATA_ACCESS;
                }
                if (int rc = addRecord(d, name, sig, size, mtime)) return rc;
            }
            // An entry without any record is not an error; it is reported on the standard error
            // stream and 0 is returned.
            if (d.stinfiles.size() == before) {
                if (!d.path.empty())
                    fprintf(stderr, "Directory <%s> contains no files. Ignoring.\n",
                            withoutStar(d.path).c_str());
                else
                    fprintf(stderr, "Directory contains no files. Ignoring.\n");
            }
            return 0;
        },
        [] { return TVQE_NO_MEM; });
}

int judgeCheckLine(const char *line, int folderMode) {
    // The message "No such file or directory" itself holds the word "directory", so it is
    // recognised first and kept from counting as a folder.
    bool none = strstr(line, "No such file or directory") != nullptr;
    bool notDir = strstr(line, "Not a directory") != nullptr;
    bool dir = strstr(line, "directory") != nullptr && !none;
    /* A folder is usable only when the line names one; "Not a directory"
     * says the opposite, though it holds the word. */
    if (folderMode && dir && !notDir) return 0;
    if (strcmp(line, "FILE_EXISTS") == 0) return 0;
    if (strstr(line, "broken symbolic link") != nullptr) return -2;
    // In folder mode a line such as "/d/x: ASCII text" names something that is not a folder and
    // gives -3, while a missing path gives -1. In file mode "/d/x: directory" gives -4.
    if (folderMode) return (notDir || !none) ? -3 : -1;
    return dir ? -4 : -1;
}

int sshCheckFile(const char *host, const char *path, int folderMode) {
    if (host == nullptr || path == nullptr) return -1;
    try {
        std::string p = path, q = tqShellQuote(p);
        std::string cmd;
        if (folderMode) {
            // The trailing slash is taken off for the file command, so that it describes a link
            // itself rather than its target and can report a broken one. The root "/" stays as it
            // is.
            std::string bare = !p.empty() && p.back() == '/' && p.size() > 1 ? p.substr(0, p.size() - 1) : p;
            cmd = "if test -d " + q + " -a -r " + q + " -a -x " + q + "; then echo FILE_EXISTS; else file " +
                  tqShellQuote(bare) + "; fi 2>&1";
        } else {
            cmd = "if test -f " + q + " -a -r " + q + "; then echo FILE_EXISTS; else file " + q + "; fi 2>&1";
        }
        std::string out;
        int st = 0;
        // A run that failed, printed nothing or ended with another status says nothing reliable
        // about the path, so it counts as unknown.
        if (!runRemote(host, cmd, ERR_MERGE, out, &st) || out.empty() || st != 0) return -1;
        std::vector<std::string> l = lines(out);
        return judgeCheckLine(l.empty() ? "" : l[0].c_str(), folderMode);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

int completeSignatures(dataSpecInfo &d, int *err, char *errText, size_t errLen) {
    int dummy = 0;
    if (err == nullptr) err = &dummy;
    try {
        // Without a gathered state the path type says nothing about the real path, so such an
        // entry is handled as a file.
        bool gathered = d.origin != DATA_ORIGIN_NONE;
        bool folder = gathered && (d.pathType == DATA_PATH_FOLDER || d.pathType == DATA_PATH_FOLDER_FILES);
        const char *sigCmd = param(TVQP_TVQ_DATA_SIGNATURE_CMD);
        for (stinfile &s : d.stinfiles) {
            // With neither flag set, the hash is only digested together with the time; no
            // signature command is run. The comma form in the returns of this loop sets *err first
            // and then returns -1.
            if (!datachkFlag && !disableJsendEnh) {
                if (!MD5Sigature_wrapper(s)) return *err = TVQE_NO_MEM, -1;
                continue;
            }
            // The site command replaces the state signature only for a file whose state was to be
            // gathered and whose entry counts as one token. Folders are left out, as their digest
            // already comes from that command.
            if (d.tokens == 1 && d.check == 1 && !folder && sigCmd != nullptr) {
                if (int e = makeSignature(d, s, sigCmd, errText, errLen)) return *err = e, -1;
            }
            // Full checks without checksum mode still mix the time in, after the site signature
            // has been set. Checksum mode goes on below without the time, so the same input hash
            // gives the same result on each submission.
            if (!disableJsendEnh) {
                if (!MD5Sigature_wrapper(s)) return *err = TVQE_NO_MEM, -1;
                continue;
            }
            // A signature given with the entry wins over the gathered and the site signature, so
            // it is put in last, just before the digest.
            if (d.hasUserHash && !replaceHash(s, d.userHash)) return *err = TVQE_NO_MEM, -1;
            // A folder's hash is already an MD5 digest and is kept as it is, unless the entry's
            // own signature has just replaced it.
            if ((!folder || d.hasUserHash) && MD5Sigature(&s) != 0) return *err = TVQE_NO_MEM, -1;
            // A size of -1 means none was given and the gathered size stays; 0 is a valid size and
            // is applied.
            if (d.sizeMB >= 0) {
                double bytes = d.sizeMB * 1024.0 * 1024.0;
                if (bytes < 0) {
                    setText(errText, errLen, d.spec);
                    *err = TVQE_DATA_SIZE;
                    return -1;
                }
                // 1.5 MB gives 1572864 bytes, and a fraction of a byte is cut off. The header's
                // largest size, 2^43 - 1 MB, gives 2^63 - 2^20 bytes, which still fits the signed
                // type in between.
                s.size = (uint64_t)(int64_t)bytes;
            }
        }
        return 0;
    } catch (const std::bad_alloc &) {
        *err = TVQE_NO_MEM;
        return -1;
    }
}
