/*
 * Checks how configuration text becomes parameter values: one line split into key and value, whole
 * files applied to caller tables, the choice of the file to read, and environment values laid over
 * the result. A table is an array of names and values that ends at a null name; the calls store
 * allocated text in it, which the tests free. Errors come back through shared globals such as
 * tqerrno and errLineNum_. Some choices are made once per process, so cases that need a fresh
 * choice run in a child process.
 */
#include "base/lib/keplib.h"

#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

/* A scratch system directory (tqEtcDir_) and a scratch TAV_ENVDIR, with the
 * variables that steer the search cleared. */
struct ConfTest : ::testing::Test {
    tqtest::TempDir etc, envdir;
    // The guards are kept here until the test ends, so a variable stays changed for its whole
    // length.
    std::vector<std::unique_ptr<tqtest::EnvGuard>> env;
    void SetUp() override {
        // Stores a pointer into etc.path and no copy, so the directory object must last as long as
        // the calls that use it.
        tqEtcDir_ = etc.path.c_str();
        setEnv("TAV_ENVDIR", envdir.path.c_str());
        for (const char *n : {"KEP_ENVDIR", "KEP_CONFDIR", "TVQ_INTERNAL_DISABLE_PACK_ENV"})
            setEnv(n, nullptr);
    }
    // A null value removes the variable, which is not the same as setting it to an empty text.
    void setEnv(const char *name, const char *value) {
        env.push_back(std::make_unique<tqtest::EnvGuard>(name, value));
    }
};

// What one call of parseLine gave. Key and value stay empty when rc is not 0.
struct Parsed {
    int rc;
    int err;
    std::string key, value;
};

Parsed parse(const std::string &text) {
    // parseLine wants a writable buffer, so it works on a copy and the case's own text stays whole
    // for the messages.
    std::string buf = text;
    char *key = nullptr, *value = nullptr;
    tqerrno = 0;
    // Values in braces are evaluated from left to right, so tqerrno is read after parseLine has
    // set it. Moving err in front of rc would record the 0 stored just above.
    Parsed p{parseLine(buf.data(), &key, &value), tqerrno, "", ""};
    // A refused line may leave both pointers null, and a string can't be built from null.
    if (p.rc == 0) {
        p.key = key;
        p.value = value;
    }
    return p;
}

/* Caller tables own their values. */
void freeTable(struct config_param *t) {
    for (; t->paramName; t++)
        FREEUP(t->paramValue);
}

} // namespace

// Blanks around the equals sign are refused, and blanks in a value need quotes; inside quotes a
// run of blanks shrinks to one, so "a  b" gives "a b". The last two cases stand on either side of
// the length limit: "K=" with 4092 characters makes 4094 and passes, and one more gives
// TQE_BAD_ENV instead of a syntax error.
TEST(ParseLine, KeyValueSyntax) {
    struct {
        std::string line;
        int rc, err;
        const char *key, *value;
    } cases[] = {
        {"KEY=value", 0, 0, "KEY", "value"},
        {"  KEY=value", 0, 0, "KEY", "value"},
        {"KEY=", 0, 0, "KEY", ""},
        {"KEY=a=b", 0, 0, "KEY", "a=b"},
        {"KEY=\"a  b\"", 0, 0, "KEY", "a b"},
        {"KEY=\"\"", 0, 0, "KEY", ""},
        {"KEY=\"a b\" ", 0, 0, "KEY", "a b"},
        {"KEY", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY =v", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY= v", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY=\tv", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY=a b", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY=\"a b\"x", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY=\"a b", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"KEY=\"a\" b", -1, TQE_CONF_SYNTAX, nullptr, nullptr},
        {"K=" + std::string(4092, 'v'), 0, 0, "K", nullptr},
        {"K=" + std::string(4093, 'v'), -1, TQE_BAD_ENV, nullptr, nullptr},
    };
    for (auto &c : cases) {
        Parsed p = parse(c.line);
        // Cut to 30 characters so that a failure on one of the long lines stays readable.
        std::string label = c.line.substr(0, 30);
        EXPECT_EQ(p.rc, c.rc) << label;
        EXPECT_EQ(p.err, c.err) << label;
        if (c.key) {
            EXPECT_EQ(p.key, c.key) << label;
        }
        // A null expectation means the text isn't compared, as for the long line that passes,
        // where only the result codes matter.
        if (c.value) {
            EXPECT_EQ(p.value, c.value) << label;
        }
    }
}

/* Key and value share one storage: the longest key beside the longest
 * value that fit a line must each come back whole. */
TEST(ParseLine, LongKeyAndLongValueKeepTheirOwnText) {
    for (size_t keyLen : {1u, 2000u, 4091u}) {
        // The lengths add up to 4093 with the equals sign each time: 1+1+4091, 2000+1+2092 and
        // 4091+1+1. A fixed split of the storage into two halves would cut one of them.
        std::string key(keyLen, 'k'), value(4092 - keyLen, 'v');
        Parsed p = parse(key + "=" + value);
        ASSERT_EQ(p.rc, 0) << keyLen;
        EXPECT_EQ(p.key, key) << keyLen;
        EXPECT_EQ(p.value, value) << keyLen;
    }
}

TEST_F(ConfTest, BadLinesAreSkippedAndTheFirstIsRemembered) {
    struct config_param t1[] = {{"A", nullptr}, {"B", nullptr}, {"SHARED", nullptr}, {nullptr, nullptr}};
    struct config_param t2[] = {{"SHARED", nullptr}, {"C", nullptr}, {nullptr, nullptr}};
    std::string path = envdir.write("f.conf", "# comment\n"
                                              "A=1\n"
                                              "B = 2\n"
                                              "UNKNOWN=x\n"
                                              "C=\"three  words here\"\n"
                                              "bad line\n"
                                              "SHARED=s\n"
                                              "A=again\n");
    EXPECT_EQ(readfileconfenv(t1, t2, path.c_str(), nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_CONF_SYNTAX);
    EXPECT_EQ(errLineNum_, 3);
    EXPECT_STREQ(t1[0].paramValue, "again");
    EXPECT_EQ(t1[1].paramValue, nullptr);
    EXPECT_STREQ(t1[2].paramValue, "s");
    // A name that stands in both tables is set in both, each with text of its own to free.
    EXPECT_STREQ(t2[0].paramValue, "s");
    EXPECT_STREQ(t2[1].paramValue, "three words here");

    /* A table that a failed read partly filled is refused next time. */
    EXPECT_EQ(readconfenv_(t1, nullptr, envdir.path.c_str()), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);

    struct config_param t3[] = {{"A", nullptr}, {"C", nullptr}, {nullptr, nullptr}};
    // The last argument is a filter: keys that begin with it are left out, so A is set and C stays
    // null.
    EXPECT_EQ(readfileconfenv(t3, nullptr, envdir.write("g.conf", "A=1\nC=2\n").c_str(), "C"), 0);
    // A read without bad lines puts the number back to 0, so the 3 of the earlier read is not
    // carried over.
    EXPECT_EQ(errLineNum_, 0);
    EXPECT_STREQ(t3[0].paramValue, "1");
    EXPECT_EQ(t3[1].paramValue, nullptr);

    // A missing file has its own error number, different from the one for a bad line.
    EXPECT_EQ(readfileconfenv(t3, nullptr, envdir.file("missing").c_str(), nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_TAV_CONF);
    freeTable(t1);
    freeTable(t2);
    freeTable(t3);
}

/* A line too long for a key, whatever its length, is refused like any
 * bad line (25, its number kept) and the keys after it are applied; the
 * message that names it is given once, however often the file is read.
 * A comment that long only says so. */
TEST_F(ConfTest, ALineTooLongForAKeyIsRefusedAndTheKeysAfterItApplied) {
    struct Case {
        size_t length; /* of the long line */
        bool comment;
    } cases[] = {{4095, false},
                 {((size_t)1 << 20) - 1, false},
                 {(size_t)1 << 20, false},
                 {(size_t)2 << 20, false},
                 {(size_t)2 << 20, true}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + (c.comment ? " comment" : ""));
        // The first one or two characters are taken off the count, so the line has exactly the
        // length given.
        std::string longLine =
            c.comment ? "#" + std::string(c.length - 1, 'c') : "A=" + std::string(c.length - 2, 'v');
        // Each case gets a new file name. The message is given once for a file, so under a shared
        // name the later cases would stay silent.
        std::string path =
            envdir.write("f" + std::to_string(n++) + ".conf", "A=1\n" + longLine + "\nB=after\n");
        std::string said;
        // The text of both reads is collected in one string and compared with a single message,
        // which fails if the second read repeats it or if neither gives it.
        for (int read = 0; read < 2; read++) {
            struct config_param t[] = {{"A", nullptr}, {"B", nullptr}, {nullptr, nullptr}};
            tqtest::FdCapture cap(2);
            int rc = readfileconfenv(t, nullptr, path.c_str(), nullptr);
            said += cap.stop();
            // An overlong comment loses nothing that matters, so the read still succeeds.
            EXPECT_EQ(rc, c.comment ? 0 : -1);
            if (!c.comment) {
                EXPECT_EQ(tqerrno, TQE_BAD_ENV);
                EXPECT_EQ(errLineNum_, 2);
            }
            // The refused line would have set A again; the 1 from the first line shows that no
            // cut-off part of it was stored.
            EXPECT_STREQ(t[0].paramValue, "1");
            EXPECT_STREQ(t[1].paramValue, "after");
            freeTable(t);
        }
        EXPECT_EQ(said, c.comment ? "Line 2 of file <" + path +
                                        "> holds a comment longer than 4094 bytes; the comment is skipped.\n"
                                  : "Line 2 of file <" + path +
                                        "> is longer than 4094 bytes; the line is ignored.\n");
    }
}

/* Every row of a name takes the value of the last line of that name,
 * among many names sharing their first letters, in a small table and in
 * one of many hundreds of rows. */
TEST_F(ConfTest, EveryRowOfANameTakesItsLastLine) {
    std::string path = envdir.write("rows.conf", "TAV_ROW_7=first\n"
                                                 "TAV_ROW_0=zero\n"
                                                 "TAV_ROW_7=seven\n"
                                                 "TAV_ROW_77=\"seventy seven\"\n"
                                                 "TAV_ROW_=\n");
    // With 12 the table has no row for TAV_ROW_77, so that line must pass without touching
    // TAV_ROW_7; with 900 both names have rows.
    for (int count : {12, 900}) {
        std::vector<std::string> names;
        for (int i = 0; i < count; i++)
            names.push_back("TAV_ROW_" + std::to_string(i));
        names.push_back("TAV_ROW_7"); /* a second row of one name, last */
        names.push_back("TAV_ROW_");
        std::vector<struct config_param> t;
        // The rows point into the strings of names, so that list is complete before the first row
        // is made. Adding to it later could move the texts.
        for (const std::string &n : names)
            t.push_back({n.c_str(), nullptr});
        t.push_back({nullptr, nullptr});
        EXPECT_EQ(readfileconfenv(t.data(), nullptr, path.c_str(), nullptr), 0) << count;
        for (size_t i = 0; i < names.size(); i++) {
            const char *v = t[i].paramValue;
            // An unset row is written as "(unset)" to keep it apart from the empty value that
            // "TAV_ROW_=" gives.
            std::string got = v ? v : "(unset)";
            std::string want = names[i] == "TAV_ROW_0"    ? "zero"
                               : names[i] == "TAV_ROW_7"  ? "seven"
                               : names[i] == "TAV_ROW_77" ? "seventy seven"
                               : names[i] == "TAV_ROW_"   ? ""
                                                          : "(unset)";
            // TAV_ROW_7 is checked at its usual place and again in the added row near the end;
            // both must hold "seven", the later of its two lines.
            EXPECT_EQ(got, want) << count << " " << names[i];
        }
        freeTable(t.data());
    }
}

TEST_F(ConfTest, SudoersFilesMustBeRootOnly) {
    // Mode 0640 lets the group read the file. That is enough for a refusal in the system
    // directory, and no value is taken from it.
    std::string path = etc.write("tav.sudoers", "TAV_STARTUP_USERS=alice\n", 0640);
    struct config_param t[] = {{"TAV_STARTUP_USERS", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(readfileconfenv(t, nullptr, path.c_str(), nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_SUDOERS_ROOT);
    EXPECT_EQ(t[0].paramValue, nullptr);

    /* The same permissions outside the system directory are no concern. */
    std::string other = envdir.write("tav.sudoers", "TAV_STARTUP_USERS=bob\n", 0640);
    EXPECT_EQ(readfileconfenv(t, nullptr, other.c_str(), nullptr), 0);
    FREEUP(t[0].paramValue);

    // A sudoers file that doesn't exist gives TQE_SUDOERS_CONF, not the number for a missing
    // tav.conf.
    EXPECT_EQ(readfileconfenv(t, nullptr, (etc.path + "/kep.sudoers").c_str(), nullptr), -1);
    EXPECT_EQ(tqerrno, TQE_SUDOERS_CONF);

    // The files belong to whoever runs the test, so the accepted case can only be shown as root.
    // The refusals above don't depend on that and have already run.
    if (geteuid() != 0) GTEST_SKIP() << "a root-owned file needs root";
    chmod(path.c_str(), 0600);
    EXPECT_EQ(readfileconfenv(t, nullptr, path.c_str(), nullptr), 0);
    EXPECT_STREQ(t[0].paramValue, "alice");
    freeTable(t);
}

TEST_F(ConfTest, SudoersModeReadsBothFilesWithTheirFilters) {
    if (geteuid() != 0) GTEST_SKIP() << "a root-owned file needs root";
    etc.write("kep.sudoers", "KEP_STARTUP_USERS=k\nTAV_XCRED_USER=fromkep\n", 0600);
    etc.write("tav.sudoers", "TAV_STARTUP_USERS=t\nKEP_STARTUP_PATH=fromtav\n", 0600);
    std::string kep = etc.path + "/kep.sudoers";
    // Naming kep.sudoers is enough to have tav.sudoers read too. Each file gives only keys of its
    // own prefix: the TAV_ key in kep.sudoers and the KEP_ key in tav.sudoers both stay null.
    EXPECT_EQ(readconfenv_(sudoParams_, nullptr, kep.c_str()), 0);
    EXPECT_STREQ(sudoParams_[SUDO_KEP_STARTUP_USERS].paramValue, "k");
    EXPECT_STREQ(sudoParams_[SUDO_TAV_STARTUP_USERS].paramValue, "t");
    EXPECT_EQ(sudoParams_[SUDO_TAV_XCRED_USER].paramValue, nullptr);
    EXPECT_EQ(sudoParams_[SUDO_KEP_STARTUP_PATH].paramValue, nullptr);
}

TEST_F(ConfTest, KepKeysOfTavConfAreDroppedUnlessListed) {
    envdir.write("tav.conf", "TAV_CONFDIR=/c\nKEP_VUK_PORT=1\nKEP_WORKDIR=/w\n");
    envdir.write("kep.conf", "KEP_LOGDIR=/kl\nTAV_LOGDIR=/ignored\n");
    // KEP_VUK_PORT from tav.conf is dropped while KEP_WORKDIR from the same file is kept, so the
    // exceptions go by name. In the other direction TAV_LOGDIR from kep.conf has no effect.
    EXPECT_EQ(readconfenv_(genParams_, nullptr, envdir.path.c_str()), 0);
    EXPECT_STREQ(genParams_[TAV_CONFDIR].paramValue, "/c");
    EXPECT_EQ(genParams_[KEP_VUK_PORT].paramValue, nullptr);
    EXPECT_STREQ(genParams_[KEP_WORKDIR].paramValue, "/w");
    EXPECT_STREQ(genParams_[KEP_LOGDIR].paramValue, "/kl");
    EXPECT_EQ(genParams_[TAV_LOGDIR].paramValue, nullptr);
}

TEST_F(ConfTest, KepConfErrorsHaveTheirOwnNumbers) {
    struct {
        const char *kepConf; /* null: no file */
        int err;
    } cases[] = {{nullptr, TQE_KEP_CONF}, {"KEP_LOGDIR\n", TQE_KEP_CONF_SYNTAX}};
    for (auto &c : cases) {
        tqtest::TempDir dir;
        dir.write("tav.conf", "TAV_CONFDIR=/c\n");
        // Without the file the expected number is TQE_KEP_CONF; with a line that lacks its equals
        // sign it is TQE_KEP_CONF_SYNTAX. The child can report only through its exit code, so it
        // compares both results itself and exits with 0 when they match.
        if (c.kepConf) dir.write("kep.conf", c.kepConf);
        struct config_param t[] = {{"TAV_CONFDIR", nullptr}, {"KEP_LOGDIR", nullptr}, {nullptr, nullptr}};
        /* The kep.conf path is decided once per process, so each case
         * names its directory through KEP_ENVDIR in a child. */
        EXPECT_EXIT(
            {
                setenv("KEP_ENVDIR", dir.path.c_str(), 1);
                int rc = readconfenv_(t, nullptr, dir.path.c_str());
                exit(rc == -1 && tqerrno == c.err ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.err;
    }
}

TEST_F(ConfTest, TavEnableKepNSkipsKepConf) {
    // No kep.conf is written here, so the read could not succeed if the N were not seen before
    // that file is looked for.
    envdir.write("tav.conf", "TAV_ENABLE_KEP=N\nTAV_CONFDIR=/c\n");
    EXPECT_EQ(readconfenv_(genParams_, nullptr, envdir.path.c_str()), 0);
    EXPECT_EQ(kepEnabled, 0);
}

TEST_F(ConfTest, MissingTavConfIsRecorded) {
    struct config_param t[] = {{"TAV_CONFDIR", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(readconfenv_(t, nullptr, envdir.path.c_str()), -1);
    EXPECT_EQ(tqerrno, TQE_TAV_CONF);
    // The system's reason and the full path tried are kept beside tqerrno, so a caller can name
    // the file that failed.
    EXPECT_EQ(errOfOpenTavConf, ENOENT);
    EXPECT_EQ(std::string(confFullPath), envdir.path + "/tav.conf");
}

TEST_F(ConfTest, MissingSystemTavConfAllowsOverrides) {
    // The system directory has no tav.conf, which gives -1 on the first call but still settles the
    // matter: overrides are allowed. The second call finds it settled and returns 1.
    EXPECT_EQ(getOverride_(), -1);
    EXPECT_EQ(getAllowOverride(), 1);
    EXPECT_EQ(kepEnabled, 1);
    EXPECT_EQ(getOverride_(), 1); /* decided once */

    envdir.write("tav.conf", "TAV_CONFDIR=/env\n");
    char path[256];
    // No directory is given, so the file is found through TAV_ENVDIR, which counts because
    // overrides are allowed.
    EXPECT_EQ(getTavConfPath_(nullptr, path), 0);
    EXPECT_EQ(std::string(path), envdir.path + "/tav.conf");
}

TEST_F(ConfTest, OverrideOffPinsTheSystemTavConf) {
    etc.write("tav.conf", "TAV_ENV_OVERRIDE=n\n");
    envdir.write("tav.conf", "TAV_CONFDIR=/env\n");
    EXPECT_EQ(getOverride_(), 1);
    EXPECT_EQ(getAllowOverride(), 0);
    char path[256];
    // Both TAV_ENVDIR and the argument name a directory that has a tav.conf, and the one in the
    // system directory is still chosen.
    EXPECT_EQ(getTavConfPath_(envdir.path.c_str(), path), 0);
    EXPECT_EQ(std::string(path), etc.path + "/tav.conf");
}

TEST_F(ConfTest, TavConfSearchFallsBackToTheGivenDirectory) {
    tqtest::TempDir given;
    given.write("tav.conf", "X=1\n");
    char path[256];
    // TAV_ENVDIR is set but its directory has no tav.conf, so the search moves on to the argument.
    EXPECT_EQ(getTavConfPath_(given.path.c_str(), path), 0);
    EXPECT_EQ(std::string(path), given.path + "/tav.conf");
    // A null argument names no place to look, so this result can only be the remembered one.
    EXPECT_EQ(getTavConfPath_(nullptr, path), 0); /* cached */
    EXPECT_EQ(std::string(path), given.path + "/tav.conf");
}

/* The descriptors the process has open. */
int openDescriptors() {
    int n = 0;
    if (DIR *d = opendir("/proc/self/fd")) {
        while (readdir(d))
            n++;
        closedir(d);
    }
    return n;
}

/* What stands as tav.conf in TAV_ENVDIR decides the file read, as a file
 * that exists there (whatever it is) or not; the search leaves no
 * descriptor behind, whichever file is read after it. */
TEST_F(ConfTest, TavConfSearchFindsWhatExistsAndLeavesNoDescriptor) {
    enum Kind { kFile, kSocket, kNone };
    // The socket is the telling case: it exists, so the search stops at it, and the read then
    // fails with ENXIO instead of falling back to the given directory. With nothing there, the
    // given directory is used.
    struct {
        Kind envKind;
        bool readOther; /* the read names another directory than the search found */
        int rc, err, openErr;
        const char *value;
    } cases[] = {
        {kFile, false, 0, 0, 0, "/env"},
        {kSocket, false, -1, TQE_TAV_CONF, ENXIO, nullptr},
        {kNone, false, 0, 0, 0, "/given"},
        {kFile, true, 0, 0, 0, "/other"},
    };
    tqtest::TempDir given, other;
    given.write("tav.conf", "TAV_CONFDIR=/given\n");
    other.write("tav.conf", "TAV_CONFDIR=/other\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.envKind) + (c.readOther ? " read elsewhere" : ""));
        auto run = [&] {
            kepEnabled = 0; /* tav.conf alone */
            std::string conf = envdir.path + "/tav.conf";
            // The children share the directory on disk, so what the case before left under this
            // name has to go first.
            unlink(conf.c_str());
            if (c.envKind == kFile) envdir.write("tav.conf", "TAV_CONFDIR=/env\n");
            // Binding creates the socket's file, and the file stays after the descriptor is
            // closed. Closing it before the count keeps the test's own descriptor out of the
            // comparison.
            if (c.envKind == kSocket) {
                int s = socket(AF_UNIX, SOCK_STREAM, 0);
                struct sockaddr_un a = {};
                a.sun_family = AF_UNIX;
                snprintf(a.sun_path, sizeof a.sun_path, "%s", conf.c_str());
                if (bind(s, (struct sockaddr *)&a, sizeof a) != 0) return false;
                close(s);
            }
            int before = openDescriptors();
            char path[256];
            if (getTavConfPath_(given.path.c_str(), path) != 0) return false;
            struct config_param t[] = {{"TAV_CONFDIR", nullptr}, {nullptr, nullptr}};
            // With null the read uses the path the search found; with another directory that
            // result is not used, and nothing it opened may be left over.
            int rc = readconfenv_(t, nullptr, c.readOther ? other.path.c_str() : nullptr);
            // The error numbers are compared only for a failed read. The descriptor count is
            // checked in both outcomes.
            return rc == c.rc && (rc == 0 || (tqerrno == c.err && errOfOpenTavConf == c.openErr)) &&
                   (c.value ? t[0].paramValue && strcmp(t[0].paramValue, c.value) == 0 : !t[0].paramValue) &&
                   openDescriptors() == before;
        };
        /* The path is decided once per process: each case in a child. */
        EXPECT_EXIT(exit(run() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ConfTest, EnvironmentOverrides) {
    struct config_param t[] = {{"TAV_A", nullptr},
                               {"TAV_EMPTY", nullptr},
                               {"KEP_B", nullptr},
                               {"TAV_UNIT_FOR_LIMITS", nullptr},
                               {"TVQ_MAX_PACK_JOBS", nullptr},
                               {"TAV_UNSET", nullptr},
                               {nullptr, nullptr}};
    // Stands for a value read from a file, which the environment must replace.
    t[0].paramValue = strdup("file");
    setEnv("TAV_A", "env");
    // A variable that is set but empty counts as an override and gives "", while the unset one
    // leaves its row null.
    setEnv("TAV_EMPTY", "");
    setEnv("KEP_B", "kep");
    setEnv("TAV_UNIT_FOR_LIMITS", "GB");
    setEnv("TVQ_MAX_PACK_JOBS", "5");
    setEnv("TAV_UNSET", nullptr);
    // With this switch on, TVQ_MAX_PACK_JOBS is not taken from the environment.
    // TAV_UNIT_FOR_LIMITS isn't taken either, though no switch is set for it.
    setEnv("TVQ_INTERNAL_DISABLE_PACK_ENV", "y");
    kepEnabled = 0;
    EXPECT_EQ(doEnvParams_(t), 0);
    EXPECT_STREQ(t[0].paramValue, "env");
    EXPECT_STREQ(t[1].paramValue, "");
    EXPECT_EQ(t[2].paramValue, nullptr);
    EXPECT_EQ(t[3].paramValue, nullptr);
    EXPECT_EQ(t[4].paramValue, nullptr);
    EXPECT_EQ(t[5].paramValue, nullptr);
    // The same table goes through a second time: with kepEnabled at 1 the KEP_ variable passed
    // over before is now taken.
    kepEnabled = 1;
    EXPECT_EQ(doEnvParams_(t), 0);
    EXPECT_STREQ(t[2].paramValue, "kep");
    for (auto &r : t)
        FREEUP(r.paramValue);
}

/* Two tables through one look at the environment take what each would
 * take alone; a missing table is passed over. */
TEST_F(ConfTest, EnvironmentOverridesOfTwoTables) {
    setEnv("TAV_A", "a");
    setEnv("TVQ_B", "b");
    setEnv("TAV_UNIT_FOR_LIMITS", "GB");
    struct Case {
        const char *what;
        bool first, second;
    };
    const Case cases[] = {{"both", true, true},
                          {"first only", true, false},
                          {"second only", false, true},
                          {"neither", false, false}};
    for (const Case &c : cases) {
        // TVQ_B stands in both tables, so one entry of the environment has to reach two rows.
        struct config_param one[] = {
            {"TAV_A", nullptr}, {"TVQ_B", nullptr}, {"TAV_C", nullptr}, {nullptr, nullptr}};
        struct config_param two[] = {
            {"TVQ_B", nullptr}, {"TAV_UNIT_FOR_LIMITS", nullptr}, {nullptr, nullptr}};
        // Starts at -1 so that the 0 checked below proves the call stored it, also when there is
        // no second table.
        int secondErr = -1;
        EXPECT_EQ(doEnvParamsPair_(c.first ? one : nullptr, c.second ? two : nullptr, &secondErr), 0)
            << c.what;
        EXPECT_EQ(secondErr, 0) << c.what;
        // This comparison accepts null on both sides, so one line covers the set and the unset
        // case.
        EXPECT_STREQ(one[0].paramValue, c.first ? "a" : nullptr) << c.what;
        EXPECT_STREQ(one[1].paramValue, c.first ? "b" : nullptr) << c.what;
        EXPECT_EQ(one[2].paramValue, nullptr) << c.what;
        EXPECT_STREQ(two[0].paramValue, c.second ? "b" : nullptr) << c.what;
        EXPECT_EQ(two[1].paramValue, nullptr) << c.what;
        for (auto *t : {one, two})
            for (; t->paramName; t++)
                FREEUP(t->paramValue);
    }
}

/* Names that share a beginning stay apart, and of two entries of one name
 * the first counts, as getenv has it. */
TEST_F(ConfTest, EnvironmentOverridesMatchWholeNamesFirstEntryFirst) {
    // Arrays and not literals, because environ points to writable text. The last entry has no
    // equals sign and must be passed over.
    char e0[] = "TAV_AB=long", e1[] = "TAV_A=first", e2[] = "TAV_A=second", e3[] = "TAV_=short",
         e4[] = "NOEQUALS";
    char *env[] = {e0, e1, e2, e3, e4, nullptr};
    struct config_param t[] = {
        {"TAV_A", nullptr}, {"TAV_AB", nullptr}, {"TAV", nullptr}, {"TAV_ABC", nullptr}, {nullptr, nullptr}};
    char **saved = environ;
    // The replaced environment is in place for the one call only and is put back before the
    // checks, so the test library doesn't run with it.
    environ = env;
    int rc = doEnvParams_(t);
    environ = saved;
    EXPECT_EQ(rc, 0);
    // TAV_A takes "first" and not the later "second". TAV does not match the entry for TAV_, and
    // TAV_ABC does not match the one for TAV_AB.
    EXPECT_STREQ(t[0].paramValue, "first");
    EXPECT_STREQ(t[1].paramValue, "long");
    EXPECT_EQ(t[2].paramValue, nullptr);
    EXPECT_EQ(t[3].paramValue, nullptr);
    for (auto &r : t)
        FREEUP(r.paramValue);
}

/* Names alike in their first eight characters, and a large environment
 * whose every entry is found: of two entries of one name the first counts. */
TEST_F(ConfTest, EnvironmentOverridesOfLongNamesAndManyEntries) {
    struct Case {
        const char *what;
        std::vector<std::string> env;
        std::vector<std::pair<std::string, const char *>> rows; /* name, value expected (null: unset) */
    };
    // "TVQ_SUB_" is exactly eight characters long, so the rows cover names that are shorter than,
    // equal to and longer than that beginning. An entry with an empty name matches no row, and in
    // "TAV_F=x=y" only the first equals sign separates.
    std::vector<Case> cases = {
        {"first eight alike",
         {"TVQ_SUB_AB=ab", "TVQ_SUB_A=a", "TVQ_SUB_=eight", "TVQ_SUB=seven", "TVQ_SUB_A=again"},
         {{"TVQ_SUB_A", "a"},
          {"TVQ_SUB_AB", "ab"},
          {"TVQ_SUB_", "eight"},
          {"TVQ_SUB", "seven"},
          {"TVQ_SUB_ABC", nullptr},
          {"TVQ_SU", nullptr}}},
        {"empty names and values",
         {"=none", "TAV_E=", "TAV_F=x=y"},
         {{"TAV_E", ""}, {"TAV_F", "x=y"}, {"TAV_G", nullptr}}},
    };
    Case many{"many entries", {}, {}};
    for (int i = 0; i < 1500; i++)
        many.env.push_back("TAV_MANY_" + std::to_string(i) + "=v" + std::to_string(i));
    // Comes after 1500 other entries, and the value from the early entry, v7, must still win.
    many.env.push_back("TAV_MANY_7=later");
    many.rows.push_back({"TAV_MANY_7", "v7"});
    many.rows.push_back({"TAV_MANY_1499", "v1499"});
    many.rows.push_back({"TAV_MANY_0", "v0"});
    many.rows.push_back({"TAV_MANY_1500", nullptr});
    cases.push_back(many);
    /* A table of many rows alike in their first eight characters: its
     * last rows are found as well as its first. */
    Case manyRows{"many rows", {"PATH=/bin", "TAV_ROW_599=last", "TAV_ROW_0=first", "TAV_ROW_600=none"}, {}};
    for (int i = 0; i < 600; i++)
        manyRows.rows.push_back({"TAV_ROW_" + std::to_string(i), i == 0     ? "first"
                                                                 : i == 599 ? "last"
                                                                            : nullptr});
    cases.push_back(manyRows);
    for (auto &c : cases) {
        // A copy whose texts may be written to. The environment points into it, so it must not
        // change until the call is over.
        std::vector<std::string> texts = c.env;
        std::vector<char *> env;
        for (auto &t : texts)
            env.push_back(t.data());
        env.push_back(nullptr);
        std::vector<config_param> t;
        for (auto &r : c.rows)
            t.push_back({r.first.c_str(), nullptr});
        t.push_back({nullptr, nullptr});
        char **saved = environ;
        environ = env.data();
        int rc = doEnvParams_(t.data());
        environ = saved;
        EXPECT_EQ(rc, 0) << c.what;
        for (size_t i = 0; i < c.rows.size(); i++) {
            if (c.rows[i].second)
                EXPECT_STREQ(t[i].paramValue, c.rows[i].second) << c.what << ": " << c.rows[i].first;
            else
                EXPECT_EQ(t[i].paramValue, nullptr) << c.what << ": " << c.rows[i].first;
            FREEUP(t[i].paramValue);
        }
    }
}

TEST_F(ConfTest, OwnKeysThroughTqReadconfenv) {
    // The lower-case n turns kep.conf off as well; none is written here, and the read would
    // otherwise miss it.
    envdir.write("tav.conf", "TAV_ENABLE_KEP=n\nJLIST_OWN=\"x y\"\n");
    struct config_param t[] = {{"JLIST_OWN", nullptr}, {nullptr, nullptr}};
    setEnv("JLIST_OWN", "fromenv");
    EXPECT_EQ(tq_readconfenv(t, envdir.path.c_str()), 0);
    EXPECT_STREQ(t[0].paramValue, "x y"); /* the environment is the caller's business */
    // The flag is back at 0 after the call, so later reads don't run as if they came from
    // tq_readconfenv.
    EXPECT_EQ(calledBytq_readconfenv, 0);
    FREEUP(t[0].paramValue);
}

TEST(ConfParams, GetAndSetByName) {
    char buf[8] = "keep";
    // An unknown name gives 0 and leaves the buffer alone, so a caller can put its default there
    // first.
    EXPECT_EQ(getConfParam("NO_SUCH_KEY", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "keep");
    // A known name without a value gives 1 and an empty text, so the result tells whether the name
    // exists and not whether it is set.
    EXPECT_EQ(getConfParam("TAV_LOGDIR", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(getConfParam(nullptr, buf, sizeof buf), 0);
    EXPECT_EQ(getConfParam("TAV_LOGDIR", nullptr, 4), 0);

    EXPECT_EQ(setConfParam("TAV_LOGDIR", "/var/log/tav"), 0);
    EXPECT_STREQ(genParams_[TAV_LOGDIR].paramValue, "/var/log/tav");
    EXPECT_EQ(getConfParam("TAV_LOGDIR", buf, sizeof buf), 1);
    // The value is cut to fit: 8 bytes hold 7 characters and the closing zero, with no sign of the
    // loss in the result.
    EXPECT_STREQ(buf, "/var/lo");
    EXPECT_EQ(setConfParam("TAV_LOGDIR", nullptr), 0);
    EXPECT_EQ(genParams_[TAV_LOGDIR].paramValue, nullptr);
    EXPECT_EQ(setConfParam("NO_SUCH_KEY", "x"), -1);
    EXPECT_EQ(setConfParam(nullptr, "x"), -1);
}

// The row constants are used as indices into the tables, so names and constants must keep the same
// order. The samples are spread out, so a row added to one side only shifts some of them.
TEST(ConfParams, RowsKeepTheirNumbers) {
    struct {
        int row;
        const char *name;
    } cases[] = {{TAV_CONFDIR, "TAV_CONFDIR"},
                 {TAV_SHIFT_JIS_INPUT, "TAV_SHIFT_JIS_INPUT"},
                 {KEP_CONFDIR, "KEP_CONFDIR"},
                 {TAV_ENABLE_KEP, "TAV_ENABLE_KEP"},
                 {TVQ_SHAREDIR, "TVQ_SHAREDIR"},
                 {TVQ_KRB_IMPERSONATE, "TVQ_KRB_IMPERSONATE"},
                 {TAV_UNIT_FOR_LIMITS, "TAV_UNIT_FOR_LIMITS"}};
    for (auto &c : cases)
        EXPECT_STREQ(genParams_[c.row].paramName, c.name) << c.row;
    EXPECT_EQ(genParams_[TAV_NPARAMS].paramName, nullptr);
    EXPECT_STREQ(sudoParams_[SUDO_TAV_AUDIT_DIR].paramName, "TAV_AUDIT_DIR");
    EXPECT_EQ(sudoParams_[SUDO_NPARAMS].paramName, nullptr);
    // The list of pairs ends at a negative row number. The fixed count has to be changed along
    // with the list when a pair is added or removed.
    int pairs = 0;
    for (const struct tavKepPair *p = tavKepParamPairs_; p->kepRow >= 0; p++, pairs++)
        EXPECT_EQ(strncmp(genParams_[p->kepRow].paramName, "KEP_", 4), 0) << p->kepRow;
    EXPECT_EQ(pairs, 27);
}

TEST(ConfParams, ReplaceTavByKepLetsTheSecondSlotWin) {
    struct {
        const char *first, *second;
        const char *wantFirst, *wantSecond;
    } cases[] = {{"t", "k", "k", "k"},
                 {"t", nullptr, "t", "t"},
                 {nullptr, "k", "k", "k"},
                 {nullptr, nullptr, nullptr, nullptr}};
    for (auto &c : cases) {
        // Both slots own allocated text, which the call may replace.
        char *a = c.first ? strdup(c.first) : nullptr;
        char *b = c.second ? strdup(c.second) : nullptr;
        EXPECT_EQ(replaceTavByKep(&a, &b), 0);
        EXPECT_STREQ(a, c.wantFirst);
        EXPECT_STREQ(b, c.wantSecond);
        // Freeing both slots would fail if the call had left them sharing one text, so each must
        // end with its own.
        free(a);
        free(b);
    }
    char *a = nullptr;
    EXPECT_EQ(replaceTavByKep(&a, nullptr), -1);
}

TEST(ConfParams, MatchAndSetEveryRowOfAName) {
    struct config_param t[] = {{"A", nullptr}, {"B", nullptr}, {"A", nullptr}, {nullptr, nullptr}};
    EXPECT_EQ(matchEnv("A", t), 1);
    EXPECT_EQ(matchEnv("a", t), 0);
    EXPECT_EQ(matchEnv(nullptr, t), 0);
    // A null value is stored as an empty text here, whereas setConfParam clears the row to null.
    // Both rows named A are set, though the result is 1 and no count.
    EXPECT_EQ(setConfEnv("A", nullptr, t), 1);
    EXPECT_STREQ(t[0].paramValue, "");
    EXPECT_STREQ(t[2].paramValue, "");
    EXPECT_EQ(setConfEnv("A", "v", t), 1);
    EXPECT_STREQ(t[0].paramValue, "v");
    EXPECT_STREQ(t[2].paramValue, "v");
    for (auto &r : t)
        FREEUP(r.paramValue);
    // With no table given, the value still reaches the general parameter table.
    EXPECT_EQ(setConfEnv2("TAV_RSH", "ssh", nullptr), 1);
    EXPECT_STREQ(genParams_[TAV_RSH].paramValue, "ssh");
}
