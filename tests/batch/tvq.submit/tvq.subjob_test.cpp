/*
 * Checks how a job submission is prepared and announced: the user's account map is parsed, the
 * shell job file is built from the environment and the command, and the encoded request is held
 * against its size estimate. Later tests cover the messages to the user, the environment of the
 * post-submit program, the hand-off to iowell and the clean-up of command text. Much of the tested
 * code reads process-wide state such as environ, useracctmap, processEnvVarTable, genParams_ and
 * acctMapGetPw, so tests set that state up before the call, and many put it back afterwards. Small
 * helpers (ScratchHome, OnlyEnv, build, IowellRun) install the state, make the call and turn the
 * result into plain strings.
 */
#include "batch/tvq.submit/tvq.subjob.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "batch/tvq.proto/tvq.xdr.h"
#include "tests/standins/testutil.h"

// POSIX leaves it to the program to declare environ. OnlyEnv below points it at its own array.
extern char **environ;

namespace {

/* ---- account mapping file ---- */

struct ParseCase {
    // A row with rc -1 leaves the three expected strings null, because the loop stops before
    // comparing them.
    const char *line;
    int rc;
    const char *name, *accounts, *direction;
};

// Blanks and tabs separate the fields. Quotes let the account field hold several names: the outer
// blanks are trimmed and the inner ones kept, so "  u1  u2  " gives u1  u2. A third word has to be
// send or recv, and words after it are ignored. A quote in the middle of a word, an unclosed
// quote, an empty quoted list or text directly after the closing quote fails the line.
TEST(AcctMapLine, Grammar) {
    const ParseCase cases[] = {
        {"hostA acct1", 0, "hostA", "acct1", nullptr},
        {"  hostA\tacct1   send", 0, "hostA", "acct1", "send"},
        {"hostA acct1 recv trailing words", 0, "hostA", "acct1", "recv"},
        {"hostA \"  u1  u2  \"", 0, "hostA", "u1  u2", nullptr},
        {"hostA \"u1 u2\" send", 0, "hostA", "u1 u2", "send"},
        {"hostA acct1 both", -1, nullptr, nullptr, nullptr},
        {"hostA", -1, nullptr, nullptr, nullptr},
        {"hostA   ", -1, nullptr, nullptr, nullptr},
        {"ho\"st acct", -1, nullptr, nullptr, nullptr},
        {"hostA ac\"ct", -1, nullptr, nullptr, nullptr},
        {"hostA \"u1 u2", -1, nullptr, nullptr, nullptr},
        {"hostA \"   \"", -1, nullptr, nullptr, nullptr},
        {"hostA \"\"", -1, nullptr, nullptr, nullptr},
        {"hostA \"u1\"x", -1, nullptr, nullptr, nullptr},
        {"", -1, nullptr, nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Starting from null matters: after a failed parse the loop expects n to be untouched, and
        // a missing direction must leave d null.
        char *n = nullptr, *a = nullptr, *d = nullptr;
        ASSERT_EQ(tvq_parseAcctMappingLine(c.line, &n, &a, &d), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(n, nullptr);
            continue;
        }
        EXPECT_STREQ(n, c.name);
        EXPECT_STREQ(a, c.accounts);
        if (c.direction == nullptr)
            EXPECT_EQ(d, nullptr);
        else
            EXPECT_STREQ(d, c.direction);
        // A successful parse hands over separately allocated strings, which the caller frees. d
        // may be null here, and free accepts that.
        free(n);
        free(a);
        free(d);
    }
    // These start without a value, so only the return code may be looked at after the two calls.
    char *n, *a, *d;
    EXPECT_EQ(tvq_parseAcctMappingLine(nullptr, &n, &a, &d), -1);
    EXPECT_EQ(tvq_parseAcctMappingLine("h a", nullptr, &a, &d), -1);
}

/* A scratch account whose home is a temporary directory. */
struct ScratchHome {
    // Has to stay alive and unchanged as long as pw is in use, since pw_dir points straight into
    // the characters of home.path.
    tqtest::TempDir home;
    static ScratchHome *current;
    struct passwd pw {};
    ScratchHome() {
        pw.pw_name = (char *)"someone";
        pw.pw_dir = (char *)home.path.c_str();
        pw.pw_uid = getuid();
        current = this;
        // A lambda without captures converts to a plain function pointer, so it finds the object
        // through the static current. It returns the address of pw and not a copy, so a test can
        // change pw_uid later and the next lookup sees it. A ScratchHome has to be alive whenever
        // this hook runs.
        acctMapGetPw = [](const char *) { return &current->pw; };
    }
    // The default mode 0600 is one that acctMapGet accepts; the permission tests pass looser
    // modes. The returned path lets a test change the file further, for instance its owner.
    std::string write(const std::string &text, int mode = 0600) {
        return home.write(".tavhosts", text, mode);
    }
};
ScratchHome *ScratchHome::current = nullptr;

// Turns the result into a string that can be compared and frees the original. "<null>" stands for
// no map at all, which callers must be able to tell from a map that is empty.
std::string mapOf(int *fail) {
    char *t = acctMapGet(fail, "someone");
    if (t == nullptr) return "<null>";
    std::string s = t;
    free(t);
    return s;
}

// Three of the ten lines yield a pair. The blank line, the recv line, the "+" account, the
// unclosed quote, the missing account, the quote inside a host name and the unknown direction are
// skipped without ending the scan. In hostB's list each inner blank turns into a comma, so two
// blanks give u1,,u2. The 80-character host name is cut to 59.
TEST(AcctMapGet, ApplicableLinesInFileOrder) {
    ScratchHome h;
    h.write("hostA acct1\n"
            "\n"
            "hostB \"  u1  u2  \" send\n"
            "hostC acct3 recv\n"
            "hostD +\n"
            "hostE \"open quote\n"
            "hostF\n"
            "ho\"stG acct\n"
            "hostH acct8 other\n" +
            std::string(80, 'n') + " acct9\n");
    int fail = 0;
    EXPECT_EQ(mapOf(&fail), "hostA acct1 hostB u1,,u2 " + std::string(59, 'n') + " acct9 ");
    EXPECT_EQ(fail, 0);
}

// The file is readable but holds only a recv line and a "+" account, so the result is an empty
// string. A null would mean that no usable file was found.
TEST(AcctMapGet, NoApplicableLineIsEmptyNotNull) {
    ScratchHome h;
    h.write("hostC acct3 recv\nhostD +\n");
    int fail = 0;
    EXPECT_EQ(mapOf(&fail), "");
}

// The hundred pairs add up to 1680 characters: ten of 15 and ninety of 17, each with its trailing
// blank. The exact comparison would show any pair lost or damaged while the text grows.
TEST(AcctMapGet, LongFileGrowsTheText) {
    ScratchHome h;
    std::string file, want;
    for (int i = 0; i < 100; i++) {
        file += "host" + std::to_string(i) + " account" + std::to_string(i) + "\n";
        want += "host" + std::to_string(i) + " account" + std::to_string(i) + " ";
    }
    h.write(file);
    int fail = 0;
    EXPECT_EQ(mapOf(&fail), want);
}

TEST(AcctMapGet, UnsafeOrMissingFileGivesNoMap) {
    int fail = 0;
    {
        // Each block makes a fresh home directory, so no file from an earlier block can satisfy
        // the lookup.
        ScratchHome h;
        EXPECT_EQ(mapOf(&fail), "<null>"); /* no file */
    }
    {
        ScratchHome h;
        h.write("hostA acct1\n", 0640); /* group may read it */
        EXPECT_EQ(mapOf(&fail), "<null>");
    }
    {
        ScratchHome h;
        h.write("hostA acct1\n", 0602); /* others may write it */
        EXPECT_EQ(mapOf(&fail), "<null>");
    }
    // Only root may give a file to another user, so this part is skipped for ordinary accounts.
    if (getuid() == 0) {
        /* owned by another ordinary user */
        ScratchHome h;
        std::string path = h.write("hostA acct1\n");
        // The owner is now 12345 while the account still has uid 0, so the file is refused.
        // Passing -1 as the group leaves the group alone. Once pw_uid is set to 12345 as well, the
        // same file is accepted.
        ASSERT_EQ(chown(path.c_str(), 12345, (gid_t)-1), 0);
        EXPECT_EQ(mapOf(&fail), "<null>");
        /* the file belongs to the user itself */
        h.pw.pw_uid = 12345;
        EXPECT_EQ(mapOf(&fail), "hostA acct1 ");
    }
    // A refused or missing file counts as having no map and not as an error, so fail keeps its 0
    // through all the cases above.
    EXPECT_EQ(fail, 0);
    // An account that cannot be looked up also gives no map and no error. Installing this hook
    // also replaces the one that reads ScratchHome::current, whose object is gone by now.
    acctMapGetPw = [](const char *) -> struct passwd * {
        return nullptr;
    };
    EXPECT_EQ(mapOf(&fail), "<null>");
    EXPECT_EQ(fail, 0);
}

/* ---- job file ---- */

/* Replaces the whole process environment for one test. */
struct OnlyEnv {
    // Owns the text that ptrs points into. Adding to or changing keep after the constructor could
    // move the characters and leave environ with stale pointers.
    std::vector<std::string> keep;
    std::vector<char *> ptrs;
    char **saved;
    explicit OnlyEnv(std::vector<std::string> vars) : keep(std::move(vars)) {
        for (auto &v : keep)
            ptrs.push_back(v.data());
        // Code that walks environ stops at a null entry, so the array needs one even when no
        // variable is given.
        ptrs.push_back(nullptr);
        saved = environ;
        environ = ptrs.data();
    }
    // Restores the old array before the members are destroyed, so environ does not point into
    // freed memory.
    ~OnlyEnv() { environ = saved; }
};

struct JobFile {
    int rc;
    std::string text;  /* up to the NUL */
    std::string after; /* bytes after the NUL */
    // Counts the text, its NUL and the bytes after it.
    int len;
};

// Runs createJobInfoFile and copies the buffer apart at the first NUL. With a text of 10 bytes and
// len 17, after gets the 6 bytes that follow the NUL. On failure both strings stay empty and only
// rc is of use. The buffer is freed here in either case, and jf.data starts as null so that this
// also holds if nothing was allocated.
JobFile build(struct submit &req) {
    struct lenData jf = {0, nullptr};
    JobFile out;
    out.rc = createJobInfoFile(&req, &jf);
    out.len = jf.len;
    if (out.rc == 0) {
        out.text = jf.data;
        out.after.assign(jf.data + out.text.size() + 1, (size_t)jf.len - out.text.size() - 1);
    }
    free(jf.data);
    return out;
}

// The fixed lines that follow the environment, with the command set between the two user input
// marks. In the last line $? is the 0 of the preceding true, so expr prints ExitStat and the
// script ends with the command's own status: 0 "|" 3 gives 3. The text lives in a static string,
// so the returned pointer is good only until the next call.
const char *tail(const char *command) {
    static std::string t;
    t = std::string("$TVQ_TRAPSIGS\n$TVQ_RCP1\n$TVQ_RCP2\n$TVQ_RCP3\n# TQBATCH: User input\n") + command +
        "\nExitStat=$?\nwait\n# TQBATCH: End user input\ntrue\nexit `expr $? \"|\" $ExitStat`\n";
    return t.c_str();
}

// HOME, TERM and TVQ_SUB_QUEUE are dropped, while TVQ_SUBX stays because it lacks the second
// underscore. An entry without an equals sign is exported with an empty value. With no extension
// output the count after the edata mark is 0 and nothing follows the NUL, so len is the text plus
// one.
TEST(JobFile, ExactTextWithoutMapAndExtensionOutput) {
    OnlyEnv env({"PATH=/bin", "HOME=/home/u", "TERM=xterm", "TVQ_SUB_QUEUE=q", "TVQ_SUBX=kept", "NOEQ"});
    struct submit req {};
    req.command = (char *)"ls -l\necho done";
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    std::string want = "#! /bin/sh\n\nTAV_VERSION='34'; export TAV_VERSION\n"
                       "PATH='/bin'; export PATH\n"
                       "TVQ_SUBX='kept'; export TVQ_SUBX\n"
                       "NOEQ=''; export NOEQ\n" +
                       std::string(tail("ls -l\necho done")) + "# TQBATCH: edata\n0\n";
    EXPECT_EQ(f.text, want);
    EXPECT_EQ(f.len, (int)want.size() + 1);
    EXPECT_EQ(f.after, "");
}

// The whole text is compared, so a single variable slipping through fails the test. TVQ_SUB_ANY
// goes because of how its name begins. The submitter's TAV_VERSION=3 is dropped too, and the job
// file writes its own value of 34.
TEST(JobFile, FilterDropsJobAndProcessVariables) {
    std::vector<std::string> dropped = {"TVQ_JOBID=1",
                                        "TVQ_HOSTS=h",
                                        "TVQ_QUEUE=q",
                                        "TVQ_JOBNAME=n",
                                        "TVQ_TRAPSIGS=t",
                                        "TVQ_JOBFILENAME=f",
                                        "TVQ_RESTART=r",
                                        "TVQ_EXIT_PRE_ABORT=1",
                                        "TVQ_EXIT_REQUEUE=1",
                                        "TQ_JOBPID=1",
                                        "TVQ_INTERACTIVE=Y",
                                        "TVQ_ACCT_MAP=m",
                                        "TVQ_JOB_STARTER=s",
                                        "TVQ_EVENT_ATTRIB=a",
                                        "TAV_VERSION=3",
                                        "TVQ_SUB_ANY=x",
                                        "TVQ_JOBGROUP=/g",
                                        "TVQ_INTERACTIVE_SSH=y",
                                        "TVQ_XJOB_SSH=y",
                                        "TVQ_INTERACTIVE_TTY=y",
                                        "VIRTUAL_HOSTNAME=v",
                                        "HOME=/h",
                                        "PWD=/p",
                                        "USER=u"};
    OnlyEnv env(dropped);
    struct submit req {};
    req.command = (char *)"true";
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.text, std::string("#! /bin/sh\n\nTAV_VERSION='34'; export TAV_VERSION\n") + tail("true") +
                          "# TQBATCH: edata\n0\n");
}

/* Names that begin, end or are as long as a dropped one, but are not it. */
TEST(JobFile, FilterKeepsNamesThatOnlyResembleDroppedOnes) {
    // Includes names one letter longer or shorter than a dropped one, and names of equal length
    // that differ in the first or last letter. TVQ_SUB and TVQ_SU_ stop just short of the TVQ_SUB_
    // beginning.
    std::vector<std::string> kept = {"TVQ_JOBIDS=1", "TVQ_JOBI=1",   "HOMEDIR=/h",     "HOM=/h",
                                     "PWDX=/p",      "USERS=u",      "VIRTUAL=v",      "TVQ_SUB=x",
                                     "TVQ_SU_=x",    "TQ_JOBPIDS=1", "TAV_VERSIONS=3", "XVQ_JOBID=1",
                                     "TVQ_JOBIE=1",  "TVR_SUB_X=1",  "UVQ_SUB_X=1"};
    OnlyEnv env(kept);
    struct submit req {};
    req.command = (char *)"true";
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    for (const std::string &v : kept) {
        size_t eq = v.find('=');
        std::string line = v.substr(0, eq) + "='" + v.substr(eq + 1) + "'; export " + v.substr(0, eq) + "\n";
        EXPECT_NE(f.text.find(line), std::string::npos) << v;
    }
}

TEST(JobFile, TerminalVariablesOnlyForInteractiveJobs) {
    OnlyEnv env({"TERM=xterm", "TERMCAP=x"});
    struct submit req {};
    req.command = (char *)"true";
    // Searching for the bare letters covers both TERM and TERMCAP, and works because neither the
    // fixed text nor the command contains them.
    EXPECT_EQ(build(req).text.find("TERM"), std::string::npos);
    req.options = SUB_INTERACTIVE;
    std::string t = build(req).text;
    EXPECT_NE(t.find("TERM='xterm'; export TERM\n"), std::string::npos);
    EXPECT_NE(t.find("TERMCAP='x'; export TERMCAP\n"), std::string::npos);
}

// Each quote inside a value is written as '\'' : close the quoted part, add an escaped quote, open
// it again. The value a'; rm -rf / # therefore stays one word and is not run as a command.
TEST(JobFile, QuotesInValuesCannotEndTheAssignment) {
    OnlyEnv env({"EVIL=a'; rm -rf / #"});
    struct submit req {};
    req.command = (char *)"true";
    // Has to be allocated with malloc or strdup, because building the job file takes the string
    // over and resets the pointer to null.
    useracctmap = strdup("hostA it's ");
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_NE(f.text.find("EVIL='a'\\''; rm -rf / #'; export EVIL\n"), std::string::npos) << f.text;
    // The map is written ahead of TAV_VERSION, directly after the two opening lines. Position 0
    // pins it to the start of the text.
    EXPECT_EQ(f.text.find("#! /bin/sh\n\nTVQ_ACCT_MAP='hostA it'\\''s '; export TVQ_ACCT_MAP\nTAV_VERSION"),
              0u);
    EXPECT_EQ(useracctmap, nullptr); /* consumed */
    /* the shell reads the value back unchanged */
    tqtest::TempDir d;
    // Only the assignments are run. The text is cut before $TVQ_TRAPSIGS, where the part that runs
    // the job begins, and a printf writes the value to a file to be compared.
    std::string script = d.write("s.sh", f.text.substr(0, f.text.find("$TVQ_TRAPSIGS")) +
                                             "printf %s \"$EVIL\" > " + d.file("out") + "\n");
    ASSERT_EQ(system(("/bin/sh " + script).c_str()), 0);
    EXPECT_EQ(tqtest::readFile(d.file("out")), "a'; rm -rf / #");
}

TEST(JobFile, TypedCommandAndExtensionOutput) {
    OnlyEnv env({});
    struct submit req {};
    req.command = (char *)"wrapped";
    add_pair2submit_ext(&req.submitExt, SUBEXT_COMMAND_AS_TYPED, "as typed");
    // The explicit length of 6 is needed, since the second byte is a NUL and would otherwise end
    // the string there.
    std::string raw("\x01\x00\x02xyz", 6);
    ed.len = (int)raw.size();
    ed.data = raw.data();
    JobFile f = build(req);
    // ed is global and points into raw, so it is emptied before raw goes away; later job files
    // would otherwise carry these bytes too.
    ed = {0, nullptr};
    ASSERT_EQ(f.rc, 0);
    EXPECT_NE(f.text.find("# TQBATCH: User input\nas typed\nExitStat"), std::string::npos);
    EXPECT_NE(f.text.find("# TQBATCH: edata\n6\n"), std::string::npos);
    EXPECT_EQ(f.after, raw);
    EXPECT_EQ(f.len, (int)(f.text.size() + 1 + raw.size()));
    // Building the job file uses the typed command in place of req.command and then takes the key
    // out of the request.
    EXPECT_EQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_COMMAND_AS_TYPED), nullptr);
    freeSubmitExt(&req.submitExt);
}

// Three variables are copied into the request's extension keys as they are. The vendor is
// converted to a number, and only when the request has none or one that is not positive: with
// "-1", nvidia gives 2, but an earlier "1" stays 1. An unknown name gives -1 in the first two rows
// and leaves an earlier 2 alone.
TEST(JobFile, EnvironmentSetsExtensionKeys) {
    struct Case {
        const char *vendorBefore; /* null: key absent */
        const char *vendorName;
        const char *vendorAfter;
    } cases[] = {{nullptr, "nosuchvendor", "-1"}, {"0", "nosuchvendor", "-1"}, {"2", "nosuchvendor", "2"},
                 {nullptr, "AMD", "1"},           {"-1", "nvidia", "2"},       {"1", "nvidia", "1"}};
    for (const auto &c : cases) {
        OnlyEnv env({"TVQ_CONTAINER_IMAGE=img:1", "TVQ_DOCKER_IMAGE_AFFINITY=aff", "TVQ_JOBAFF_REQ=same",
                     std::string("JOB_GPU_VENDOR=") + c.vendorName});
        struct submit req {};
        req.command = (char *)"true";
        if (c.vendorBefore) add_pair2submit_ext(&req.submitExt, SUBEXT_GPU_VENDOR, c.vendorBefore);
        ASSERT_EQ(build(req).rc, 0);
        EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_CONTAINER_IMAGE), "img:1");
        EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_CONTAINER_AFFINITY), "aff");
        EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_JOBAFF), "same");
        EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_GPU_VENDOR), c.vendorAfter);
        freeSubmitExt(&req.submitExt);
    }
}

// Each assignment line takes at least 117 bytes, so 300 of them pass 35000 bytes before the
// 9000-byte command is added. Finding the last variable and the complete tail shows that growing
// the buffer lost neither.
TEST(JobFile, LargeEnvironmentGrowsTheBuffer) {
    std::vector<std::string> vars;
    for (int i = 0; i < 300; i++)
        vars.push_back("V" + std::to_string(i) + "=" + std::string(100, 'x'));
    OnlyEnv env(vars);
    struct submit req {};
    std::string cmd(9000, 'c');
    req.command = cmd.data();
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_NE(f.text.find("V299='" + std::string(100, 'x') + "'; export V299\n"), std::string::npos);
    EXPECT_NE(f.text.find(tail(cmd.c_str())), std::string::npos);
}

// VIRTUAL_HOSTNAME supplies the name put in front of :0.0, although the variable itself is not
// passed on to the job.
TEST(JobFile, DisplayWithEmptyHostGetsTheLocalHost) {
    OnlyEnv env({"VIRTUAL_HOSTNAME=subhost", "DISPLAY=:0.0", "OTHER=1"});
    struct submit req {};
    req.command = (char *)"true";
    EXPECT_NE(build(req).text.find("DISPLAY='subhost:0.0'; export DISPLAY\n"), std::string::npos);
}

/* The traced sizes: one line per environment line and one before the
 * tail, so even a job file without any variable logs the latter. */
TEST(JobFile, TraceLogsTheSizesBeforeTheTail) {
    OnlyEnv env({"A=1", "B=2"});
    struct submit req {};
    req.command = (char *)"true";
    // The log mask is global. It is widened only around build and then put back, so the trace bit
    // does not leak into later tests.
    const int kept = logclass;
    struct Case {
        const char *env; /* -env value, or none */
        size_t lines;
    } cases[] = {{nullptr, 3}, {"none", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.env ? c.env : "(no -env)");
        req.subEnvVars = (char *)c.env;
        // With an -env value the variables come from this table, so emptying it makes "none" a job
        // without variables. Without -env the two entries of OnlyEnv are used, which gives two
        // lines and the one before the tail.
        h_delTab_(&processEnvVarTable);
        tqtest::LogCapture log;
        logclass = kept | LC_TRACE;
        JobFile f = build(req);
        logclass = kept;
        ASSERT_EQ(f.rc, 0);
        size_t n = 0;
        // Moving on by one character after each match keeps find from returning the same line
        // again.
        for (size_t at = 0; (at = log.text().find("createJobInfoFile:length=", at)) != std::string::npos;
             at++)
            n++;
        EXPECT_EQ(n, c.lines) << log.text();
        std::string last = "jf->len=0, numEnv=" + std::to_string(c.env ? 0 : 2);
        EXPECT_TRUE(log.has(last)) << log.text();
    }
}

/* With -env the job gets the table built for it: what the option asked
 * for, never the rest of the submitting environment. */
TEST(JobFile, EnvOptionTableReplacesTheProcessEnvironment) {
    OnlyEnv env({"PATH=/bin", "XSECRET=s", "HOME=/h", "TVQ_JOBAFF_REQ=aff"});
    // The order matters: the submitting environment is saved first, then the option text is
    // applied, and only then is the job file built from the result.
    ASSERT_EQ(saveProcessEnvVars(&subEnvVarTable), 0);
    ASSERT_EQ(processEnvVarRequest("all, ~XSECRET, DEBUG='x''y'"), 0);
    struct submit req {};
    req.command = (char *)"true";
    req.subEnvVars = (char *)"all, ~XSECRET, DEBUG='x''y'";
    JobFile f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_NE(f.text.find("PATH='/bin'; export PATH\n"), std::string::npos) << f.text;
    // The outer quotes of the option are removed and both inner ones kept, so the value is x''y.
    // Each of the two is then escaped on its own.
    EXPECT_NE(f.text.find("DEBUG='x'\\'''\\''y'; export DEBUG\n"), std::string::npos) << f.text;
    EXPECT_EQ(f.text.find("XSECRET"), std::string::npos);
    EXPECT_EQ(f.text.find("HOME="), std::string::npos); /* the filter still applies */
    EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_JOBAFF), "aff");
    freeSubmitExt(&req.submitExt);

    /* a name without a value, and a table of nothing: no process variable
     * slips in */
    h_delTab_(&processEnvVarTable);
    h_initTab_(&processEnvVarTable, 4);
    int isNew = 0;
    // The entry gets no value, and it must come out as BARE='' and not be skipped.
    h_addEnt_(&processEnvVarTable, "BARE", &isNew);
    f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.text,
              std::string("#! /bin/sh\n\nTAV_VERSION='34'; export TAV_VERSION\nBARE=''; export BARE\n") +
                  tail("true") + "# TQBATCH: edata\n0\n");
    // PATH is still in environ here. Its absence from the next job file shows that an empty table
    // does not fall back to the process environment.
    h_delTab_(&processEnvVarTable);
    f = build(req);
    ASSERT_EQ(f.rc, 0);
    EXPECT_EQ(f.text.find("PATH"), std::string::npos);
    h_delTab_(&subEnvVarTable);
}

/* In a pack, a job whose job file was never written (it failed earlier)
 * must not hand its account map to the next job. */
TEST(JobFile, EachJobInstallsItsOwnAccountMap) {
    OnlyEnv env({});
    struct submit req {};
    req.command = (char *)"true";
    // Hands over the allocated string. Replacing it with null stands for a next job without a map,
    // and the job file built then must not mention the earlier one.
    acctMapReplace(strdup("hostA u1 "));
    acctMapReplace(nullptr); /* the next job has no map */
    EXPECT_EQ(build(req).text.find("TVQ_ACCT_MAP"), std::string::npos);
    acctMapReplace(strdup("hostB u2 "));
    EXPECT_NE(build(req).text.find("TVQ_ACCT_MAP='hostB u2 '; export TVQ_ACCT_MAP\n"), std::string::npos);
    EXPECT_EQ(useracctmap, nullptr);
}

/* ---- request size ---- */

/* Random requests, every list and string filled, never encode to more than
 * the estimate plus the share of the id/string set. */
TEST(SubReqSize, NeverBelowTheEncodedSize) {
    // The seed is fixed so that a failing round, named by the trace, comes up again on the next
    // run.
    std::mt19937 rng(12345);
    auto len = [&](int max) { return (size_t)std::uniform_int_distribution<int>(0, max)(rng); };
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        /* short lengths 1 and 2 mod 4 are where per-string rounding loses most */
        int maxLen = round % 3 == 0 ? 3 : (round % 3 == 1 ? 40 : 300);
        std::vector<std::string> pool;
        // A round draws at most 83 strings, well below 200. If the vector had to move its
        // elements, short strings stored inside the string object would move too and leave the
        // request with dangling pointers.
        pool.reserve(200); /* no reallocation: the request points into it */
        auto s = [&]() -> char * {
            pool.push_back(std::string(len(maxLen), 'a' + (char)(pool.size() % 26)));
            return pool.back().data();
        };
        struct submitReq r;
        // Fields that are not filled below must be zero or null, since the encoder reads the whole
        // structure.
        memset(&r, 0, sizeof r);
        for (char **f : {&r.queue,          &r.fromHost,      &r.dependCond,
                         &r.timeEvent,      &r.jobName,       &r.command,
                         &r.jobFile,        &r.inFile,        &r.outFile,
                         &r.errFile,        &r.inFileSpool,   &r.commandSpool,
                         &r.preExecCmd,     &r.hostSpec,      &r.chkpntDir,
                         &r.subHomeDir,     &r.cwd,           &r.mailUser,
                         &r.projectName,    &r.exceptList,    &r.rsvId,
                         &r.userGroup,      &r.jobGroup,      &r.sla,
                         &r.extsched,       &r.warningAction, &r.licenseProject,
                         &r.loginShell,     &r.schedHostType, &r.app,
                         &r.apsString,      &r.flow_id,       &r.subcwd,
                         &r.outdir,         &r.postExecCmd,   &r.resReq,
                         &r.requeueEValues, &r.notifyCmd,     &r.jobDescription,
                         &r.zqTmpls,        &r.zqVmActions,   &r.allocHostfilePath,
                         &r.dataGrp})
            *f = s();
        /* fields with a wire bound and no place in the id/string set */
        auto cap = [](char *p, size_t n) {
            if (strlen(p) > n) p[n] = '\0';
        };
        cap(r.fromHost, SUBREQ_HOSTLEN);
        cap(r.hostSpec, SUBREQ_HOSTLEN);
        cap(r.jobFile, SUBREQ_PATHLEN);
        cap(r.subHomeDir, SUBREQ_PATHLEN);
        for (int i = 0; i < SUBREQ_NLIMITS; i++) {
            r.rLimits[i] = -1;
            r.rLimits64[i] = -1;
        }
        // The lists hold 0 to 5 entries, so empty lists are tried as well. These vectors have to
        // live until the request is encoded, because it keeps only pointers to them.
        std::vector<char *> hosts(len(5)), clusters(len(5)), groups(len(5));
        for (auto &h : hosts)
            h = s();
        for (auto &h : clusters)
            h = s();
        for (auto &h : groups) {
            h = s();
            cap(h, SUBREQ_EXCLGROUPLEN);
        }
        r.numAskedHosts = (int)hosts.size();
        r.askedHosts = hosts.data();
        r.numAskedClusters = (int)clusters.size();
        r.askedClusters = clusters.data();
        r.numExcludeUsrGroups = (int)groups.size();
        r.excludeUsrGroups = groups.data();
        std::vector<xFile> xf(len(4));
        for (auto &x : xf)
            x = {s(), s(), 1};
        r.nxf = (int)xf.size();
        r.xf = xf.data();
        std::vector<requeueExitValue> rq(len(4));
        for (auto &e : rq)
            e = {0, 1, 1};
        r.requeue.numReqValues = (int)rq.size();
        r.requeue.reqValues = rq.data();
        std::string data(len(maxLen * 3), 'd');
        r.jobFileDataLen = (int)data.size();
        r.jobFileData = data.data();
        std::string tgt(len(maxLen), 'g');
        r.tgtLen = (int)tgt.size();
        r.tgtData = tgt.data();
        r.network = {1, 2, 1, s()};
        std::vector<char *> ahHosts(len(3));
        std::vector<int> ahSlots(ahHosts.size(), 2);
        for (auto &h : ahHosts)
            h = s();
        allocHostInfo ah = {(int)ahHosts.size(), ahHosts.data(), ahSlots.data()};
        r.allocHosts = &ah;
        std::vector<struct stinfile> st(len(3));
        for (auto &e : st) {
            memset(&e, 0, sizeof e);
            e.host = s();
            e.name = s();
            e.hash = s();
        }
        r.nStinFile = (int)st.size();
        r.stinFile = st.data();
        // The limit is drawn anew on each pass, so the number of pairs varies between 0 and 4.
        for (int k = 0; k < (int)len(4); k++)
            add_pair2submit_ext(&r.submitExt, 1003 + k, s());
        r.options4 = 0x200;

        XDR x;
        std::vector<char> buf(1 << 17);
        tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
        TAVHeader h;
        memset(&h, 0, sizeof h);
        h.version = 34;
        ASSERT_TRUE(xdr_submitReq(&x, &r, &h));
        // The position after encoding is the number of bytes written. It has to be read before the
        // stream is destroyed.
        unsigned used = xdr_getpos(&x);
        xdr_destroy(&x);
        // Neither estimate is enough alone: the id/string set is counted by the second function,
        // so the bound is the sum of the two.
        EXPECT_LE(used, (unsigned)(xdrSubReqSize(&r) + xdrIdVarStrSubSize(&r)));
        freeSubmitExt(&r.submitExt);
    }
}

/* ---- messages ---- */

TEST(PostSubMsg, QueueFormsAndNotes) {
    struct Case {
        int options, options2, options3;
        bool toStderr;
        const char *out, *err;
    } cases[] = {
        {SUB_QUEUE, 0, 0, false, "Job <12> is submitted to queue <night>.\n", ""},
        {SUB_RESTART, 0, 0, false, "Job <12> is submitted to queue <night>.\n", ""},
        {0, 0, 0, false, "Job <12> is submitted to default queue <night>.\n", ""},
        {0, 0, 0, true, "", "Job <12> is submitted to default queue <night>.\n"},
        {SUB_INTERACTIVE, SUB2_BLOCK, 0, false, "Job <12> is submitted to default queue <night>.\n",
         "<<Waiting for dispatch ...>>\n<<Waiting for dispatch ...>>\n"},
        {SUB_INTERACTIVE, 0, SUB3_XFJOB, false, "Job <12> is submitted to default queue <night>.\n",
         "<<ssh X11 forwarding job>>\n<<Waiting for dispatch ...>>\n"},
    };
    for (const auto &c : cases) {
        tqtest::EnvGuard g("JSEND_STDERR", c.toStderr ? "" : nullptr);
        struct submit req {};
        req.options = c.options;
        req.options2 = c.options2;
        req.options3 = c.options3;
        struct submitReply reply {};
        reply.queue = (char *)"night";
        // Declared directly before the call, so that the two descriptors catch little besides the
        // messages. Each stop ends one capture and returns what was written.
        tqtest::FdCapture out(1), err(2);
        postSubMsg(&req, 12, &reply);
        EXPECT_EQ(out.stop(), c.out);
        EXPECT_EQ(err.stop(), c.err);
    }
}

TEST(PostSubMsg, BeginAndTerminationTimes) {
    struct submit req {};
    req.beginTime = 1700000000;
    req.termTime = 1700003600;
    struct submitReply reply {};
    reply.queue = (char *)"q";
    tqtest::FdCapture err(2);
    postSubMsg(&req, 5, &reply);
    std::string e = err.stop();
    // The printed time depends on the local time zone, so only the fixed words are searched for,
    // along with their order: start before termination.
    size_t b = e.find("Job will be scheduled after ");
    size_t t = e.find("Job will be terminated by ");
    EXPECT_NE(b, std::string::npos) << e;
    EXPECT_NE(t, std::string::npos) << e;
    EXPECT_LT(b, t);
}

TEST(Xpostsend, EnvironmentOfThePostRun) {
    tvqerrno = 35;
    setenv("TVQ_SUB_MODIFY_FILE", "/tmp/x", 1);
    // With these flags set, the call must clear both of them and set both file variables to an
    // empty string. They stay defined, so getenv returns "" and not null.
    isSetModifyFile = 1;
    isSetModifyEnvFile = 1;
    makeCleanToRunXpostsend("-1", "normal");
    EXPECT_EQ(isSetModifyFile, 0);
    EXPECT_EQ(isSetModifyEnvFile, 0);
    EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_FILE"), "");
    EXPECT_STREQ(getenv("TVQ_SUB_MODIFY_ENVFILE"), "");
    EXPECT_STREQ(getenv("TVQ_SUB_POST"), "Y");
    EXPECT_STREQ(getenv("TVQ_SUB_JOB_ID"), "-1");
    EXPECT_STREQ(getenv("TVQ_SUB_JOB_QUEUE"), "normal");
    EXPECT_STREQ(getenv("TVQ_SUB_JOB_ERR"), "35");
}

// The second argument selects the step: 0 looks for the program xsend, 1 for xpostsend. Either a
// program in one of the two directories or a configured method is enough for a yes.
TEST(NeedXsendall, MethodsProgramsAndPackMode) {
    tqtest::TempDir server, ext;
    // Uses strdup because parameter values are heap strings; the extension directory set below is
    // released with free.
    genParams_[TAV_SERVERDIR].paramValue = strdup(server.path.c_str());
    struct submit req {};
    EXPECT_EQ(needInvokeXsendall(&req, 0), 0);
    EXPECT_EQ(needInvokeXsendall(&req, 1), 0);
    ext.write("xsend", "#!/bin/sh\n", 0755);
    genParams_[TAV_EXT_SERVERDIR].paramValue = strdup(ext.path.c_str());
    EXPECT_EQ(needInvokeXsendall(&req, 0), 1); /* found in the extension directory */
    server.write("xpostsend", "#!/bin/sh\n", 0755);
    EXPECT_EQ(needInvokeXsendall(&req, 1), 1);
    free(genParams_[TAV_EXT_SERVERDIR].paramValue);
    genParams_[TAV_EXT_SERVERDIR].paramValue = nullptr;
    // The server directory now has xpostsend but no xsend, so step 0 says no again while step 1
    // would still say yes.
    EXPECT_EQ(needInvokeXsendall(&req, 0), 0);
    additionXsendInfo = strdup("m1");
    EXPECT_EQ(needInvokeXsendall(&req, 0), 1);
    packMode = 1; /* in a pack only the line's own -a counts */
    EXPECT_EQ(needInvokeXsendall(&req, 0), 0);
    add_pair2submit_ext(&req.submitExt, SUBEXT_PACK_XSEND_ARG, "m");
    EXPECT_EQ(needInvokeXsendall(&req, 0), 1);
    freeSubmitExt(&req.submitExt);

    // Repeated methods are dropped and the first appearance decides the order, so " a  b a c b "
    // becomes "a b c". Only step 0 stores this list in the request; step 1 answers yes but leaves
    // the key unset.
    tvqParams[TVQP_TVQ_XSEND_METHOD].paramValue = strdup(" a  b a c b ");
    EXPECT_EQ(needInvokeXsendall(&req, 1), 1);
    EXPECT_EQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_XSEND_METHODS), nullptr);
    EXPECT_EQ(needInvokeXsendall(&req, 0), 1);
    EXPECT_STREQ(get_pairFromSubmit_ext(req.submitExt, SUBEXT_XSEND_METHODS), "a b c");
    freeSubmitExt(&req.submitExt);
}

/* ---- interactive hand-off ---- */

TEST(Iowell, ListeningSocketReportsItsPort) {
    uint16_t port = 0;
    int s = createSocketWithNewPort(&port);
    ASSERT_GE(s, 0);
    EXPECT_NE(port, 0);
    close(s);
}

/* Runs startIowell in a child against a fake iowell that records its
 * arguments and the variables it was given. */
struct IowellRun {
    tqtest::TempDir dir, etc;
    std::string argv, env;
    int status = -1;
    // Returns nothing because the ASSERT macros need a void function; the results are left in the
    // members. The work is done in a child because startIowell turns the calling process into
    // iowell.
    void run(int options, int options2, const char *dieCmd, int64_t jobId) {
        dir.write("tav.conf",
                  "TAV_CONFDIR=" + dir.path + "\nTAV_SERVERDIR=" + dir.path + "\nTAV_ENABLE_KEP=n\n");
        dir.write("iowell",
                  "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s|' \"$a\"; done > " + dir.file("argv") +
                      "\nprintf '%s\\n%s\\n%s\\n' \"${JSEND_BLOCK-unset}\" \"$TVQ_JOBID\" "
                      "\"$TAV_IOWELL_DIE_CMD\" > " +
                      dir.file("env") + "\n",
                  0755);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            tqEtcDir_ = strdup(etc.path.c_str());
            setenv("TAV_ENVDIR", dir.path.c_str(), 1);
            if (dieCmd)
                setenv("TAV_IOWELL_DIE_CMD", dieCmd, 1);
            else
                unsetenv("TAV_IOWELL_DIE_CMD");
            // Removes a value inherited from the test run, so whatever the script reports was set
            // by startIowell.
            unsetenv("JSEND_BLOCK");
            struct submit req {};
            req.options = options;
            req.options2 = options2;
            startIowell(&req, 7, jobId);
        }
        // The two files may be read only after the child has ended, otherwise they could be
        // missing or half written.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        argv = tqtest::readFile(dir.file("argv"));
        env = tqtest::readFile(dir.file("env"));
    }
};

// The mode is 0 without a terminal, 1 with SUB_PTY and 2 if SUB_PTY_SHELL is added. SUB2_BLOCK
// puts the job id into JSEND_BLOCK. A die command that is missing or empty becomes jcancel with
// the job id; in a given one each %J is replaced, so "kill %J; log %J" becomes "kill 42; log 42".
TEST(Iowell, ArgumentsModesAndEnvironment) {
    struct Case {
        int options, options2;
        const char *die;
        const char *mode, *env;
    } cases[] = {
        {0, 0, nullptr, "0", "unset\n42\njcancel 42\n"},
        {SUB_PTY, SUB2_BLOCK, "", "1", "42\n42\njcancel 42\n"},
        {SUB_PTY | SUB_PTY_SHELL, 0, "kill %J; log %J", "2", "unset\n42\nkill 42; log 42\n"},
    };
    for (const auto &c : cases) {
        IowellRun r;
        r.run(c.options, c.options2, c.die, 42);
        EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
        EXPECT_EQ(r.argv, r.dir.path + "/iowell|-N|7|" + c.mode + "|");
        EXPECT_EQ(r.env, c.env);
    }
}

TEST(Iowell, MissingProgramEndsWith255) {
    IowellRun r;
    r.dir.write("tav.conf", "");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        tqEtcDir_ = strdup(r.etc.path.c_str());
        // This directory gets a tav.conf but no iowell, so there is nothing to start and the child
        // has to end with 255.
        tqtest::TempDir empty;
        std::string conf =
            "TAV_CONFDIR=" + empty.path + "\nTAV_SERVERDIR=" + empty.path + "\nTAV_ENABLE_KEP=n\n";
        empty.write("tav.conf", conf);
        setenv("TAV_ENVDIR", empty.path.c_str(), 1);
        struct submit req {};
        startIowell(&req, 7, 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
}

} // namespace

namespace {

// A line break becomes a semicolon, or a blank if the text before it is empty or already ends in &
// or ;, with blanks after the & ignored. In x, empty line, y the first break gives the semicolon
// and the second, seeing it, gives a blank: "x; y". A semicolon or line break at the very end is
// dropped, but blanks around it stay, as in "a ; ".
TEST(SubCommand, JoiningLines) {
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"a\nb", "a;b"}, {"a &\nb", "a & b"},     {"a;\nb", "a; b"}, {"a\n", "a"},    {"a\nb\n", "a;b"},
        {"\na", " a"},   {"a &\t\nb", "a &\t b"}, {"a;", "a"},       {"a ; ", "a  "}, {"x\n\ny", "x; y"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(subJoinLines(c.in), c.out) << c.in;
}

// With a marker line, everything up to and including it is removed, and so is a closing marker
// with the line break before it. Without a closing marker the text keeps its last line break. Text
// with no marker passes through unchanged. The result is cut to 4095 characters, and the last
// check feeds it on to subJoinLines.
TEST(SubCommand, ScriptMarkersAreStripped) {
    EXPECT_EQ(subJobText("#!/bin/sh\n# SCRIPT_\necho a\necho b\n# SCRIPT_\n"), "echo a\necho b");
    EXPECT_EQ(subJobText("# SCRIPT_\necho a\n"), "echo a\n");
    EXPECT_EQ(subJobText("plain\ncommand"), "plain\ncommand");
    EXPECT_EQ(subJobText(std::string(5000, 'x').c_str()).size(), 4095u);
    EXPECT_EQ(subJoinLines(subJobText("# SCRIPT_\nls &\nwait\n# SCRIPT_\n")), "ls & wait");
}

// Only the start of the command decides. A leading blank is allowed but a tab or line break is
// not, and neither is a shell operator, since no command word would come before it. Null and empty
// text are refused as well.
TEST(SubCommand, FirstWord) {
    EXPECT_EQ(subCommandFirstWordOk("ls -l"), 1);
    EXPECT_EQ(subCommandFirstWordOk(" ls"), 1);
    EXPECT_EQ(subCommandFirstWordOk(""), 0);
    EXPECT_EQ(subCommandFirstWordOk(nullptr), 0);
    for (const char *bad : {";ls", "&ls", ">f", "<f", "|x", "\tls", "\nls"})
        EXPECT_EQ(subCommandFirstWordOk(bad), 0) << bad;
}

} // namespace
