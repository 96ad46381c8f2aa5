/* Data requirements: the words and entries of -data, the staging records
 * they give, and the state of files and folders read on this host, through
 * a mount of the data host and on the data host through a fake remote
 * shell that runs the command text here. */
#include "batch/tvq.require/tvq.datareq.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.split.h"
#include "base/lib/md5.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.ext.h"
#include "batch/tvq.proto/tvq.init.h"
#include "batch/tvq.query/tvq.hostpat.h"
#include "tests/standins/fakeresolver.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::TempDir;

// Works out the digest apart from the code under test, as 32 lower-case hex digits. Each snprintf
// also writes a null that the next one overwrites; the last lands in the 33rd byte.
std::string md5hex(const std::string &s) {
    MD5_CTX c;
    MD5Init(&c);
    MD5Update(&c, reinterpret_cast<const unsigned char *>(s.data()), (unsigned)s.size());
    unsigned char d[16];
    MD5Final(d, &c);
    char hex[33];
    for (int i = 0; i < 16; i++)
        snprintf(hex + 2 * i, 3, "%02x", d[i]);
    return hex;
}

/* What a shell command prints, for the figures the tools give. */
std::string shell(const std::string &cmd) {
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    // Command substitution in a shell drops closing newlines as well, so the results can be
    // compared with single figures. The exit status is not looked at, so a failed command shows up
    // as an empty or odd text.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// A copy of one staging record that stays valid after the request's own memory is freed. The size
// is signed here so that an unknown size reads as -1.
struct Rec {
    int options;
    std::string host, name, hash;
    long long size;
    long long modTime;
};

// Sets up one submission on a pretended host hosta, with fake name resolution and private folders.
// Tests put parameters and option bits in place, then call run, which fills recs. Option bits and
// extension pairs stay set from one run to the next within a test; the records do not.
class DataReq : public ::testing::Test {
  protected:
    void SetUp() override {
        tqtest::fakeResolverInstall();
        tqtest::fakeResolverAdd("hosta", {"hosta", {"10.0.0.1"}});
        tqtest::fakeResolverAdd("hostb", {"hostb", {"10.0.0.2"}});
        // The address resolves to a host of another name, so a path that gives the address can be
        // told from one that gives the official name.
        tqtest::fakeResolverAdd("10.0.0.9", {"hostc", {"10.0.0.9"}});
        tqtest::fakeResolverAdd("localhost", {"localhost", {"127.0.0.1"}});
        memset(&sub, 0, sizeof sub);
        memset(&req, 0, sizeof req);
        // The request keeps a raw pointer into jobName, so a test that assigns a new name must set
        // this again.
        req.jobName = jobName.data();
        // Tables such as mtab are looked up in this private folder, so the machine's real mounts
        // do not affect the results.
        tqEtcDir_ = etc.path.c_str();
    }
    void TearDown() override {
        release();
        freeSubmitExt(&sub.submitExt);
    }
    // Frees the three strings of each record and then the array. Resetting the pointer and count
    // makes a second call harmless, which is needed because both run and TearDown call it.
    void release() {
        for (int i = 0; i < req.nStinFile; i++) {
            free(req.stinFile[i].host);
            free(req.stinFile[i].name);
            free(req.stinFile[i].hash);
        }
        free(req.stinFile);
        req.stinFile = nullptr;
        req.nStinFile = 0;
    }
    // Stores the pointer, not a copy, so the text must outlive the runs that use it. Null takes
    // the parameter away again.
    static void param(int key, const char *value) { tvqParams[key].paramValue = const_cast<char *>(value); }
    // Turns on the checks that look at the files themselves. The pair stays in the extension until
    // TearDown frees it.
    void fullChecks() { ASSERT_EQ(add_pair2submit_ext(&sub.submitExt, SUBEXT_DATA_CHECK, "Y"), 0); }
    /* One call on the text; the records and what went to stderr. */
    int run(const std::string &text, std::string *printed = nullptr) {
        release();
        // The submission points into this member, so the text has to live as long as sub uses it;
        // a temporary passed by the caller would not.
        dataText = text;
        sub.options4 |= SUB4_DATA_REQ;
        sub.dataReq = dataText.data();
        tqtest::FdCapture cap(2);
        int rc = preProcessDataOption(&sub, &req);
        std::string e = cap.stop();
        if (printed) *printed = e;
        // The returned code and the global error number must agree, also for success, where both
        // are 0.
        EXPECT_EQ(tvqerrno, rc) << text;
        recs.clear();
        for (int i = 0; i < req.nStinFile; i++) {
            const stinfile &s = req.stinFile[i];
            // The cast through a signed 64-bit type turns a size with all bits set into -1.
            recs.push_back(
                {s.options, s.host, s.name, s.hash, (long long)(int64_t)s.size, (long long)s.modifyTime});
        }
        if (rc != 0) {
            // A refused entry must not leave records of the entries before it, or a caller could
            // stage half a list.
            EXPECT_EQ(req.nStinFile, 0) << text;
        }
        return rc;
    }
    /* A fake remote shell: logs the host and runs the command text here. */
    std::string fakeSsh() {
        // The script takes the host as its first argument and the command as one single argument
        // after it; words passed separately would be lost, as only $1 is run. The log tells a test
        // which host was asked for.
        return bin.write("fakessh",
                         "#!/bin/sh\nhost=\"$1\"; shift\necho \"$host\" >> " + bin.file("ssh.log") +
                             "\nexec sh -c \"$1\"\n",
                         0755);
    }
    TempDir etc, bin, data;
    // Makes hosta the local host, so paths without a host part are recorded under that name.
    tqtest::EnvGuard virt{"VIRTUAL_HOSTNAME", "hosta"};
    std::string jobName = "job";
    std::string dataText;
    submit sub;
    submitReq req;
    std::vector<Rec> recs;
};

TEST(DataPaths, FileNames) {
    // The codes tell the reasons apart: -1 for an empty or overlong path, -2 for one that is not
    // absolute or has a dot or double-dot part, -3 for a star that is not the whole last part, -4
    // for a character that is not allowed, -5 for a percent sign without an I.
    struct Case {
        const char *path;
        int rc;
    } cases[] = {
        {"/data/x", 0}, {"/a/dir/*", 0},       {"/a/in_%I.txt", 0}, {"/host:x/y-z_1.2", 0},
        {"", -1},       {"relative/path", -2}, {"/a/./b", -2},      {"/a/../b", -2},
        {"/a/..", -2},  {"/a/.", -2},          {"/a/*/b", -3},      {"/a/b*", -3},
        {"/a/b$", -4},  {"/a b", -4},          {"/a/%x", -5},       {"/a/%", -5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkFileName(c.path), c.rc) << c.path;
    EXPECT_EQ(checkFileName(nullptr), -1);
    // One slash and 8192 letters make 8193 characters, one too many; the first 8192 of them still
    // pass.
    std::string longPath = "/" + std::string(8192, 'a');
    EXPECT_EQ(checkFileName(longPath.c_str()), -1);
    EXPECT_EQ(checkFileName(longPath.substr(0, 8192).c_str()), 0);
}

TEST(DataPaths, TagNames) {
    // A tag may hold one @ with text on both sides. Names made of dots, a leading dash, slashes
    // and blanks are refused.
    for (const char *ok : {"results", "a@b", "a.b-c_d", "x1"})
        EXPECT_EQ(checkTagNameStr(ok), 0) << ok;
    for (const char *bad : {"", "@b", "b@", "a@b@c", "..", ".", "-x", "a/b", "a b"})
        EXPECT_NE(checkTagNameStr(bad), 0) << bad;
}

TEST(DataPaths, SlashesCollapseInPlace) {
    char buf[] = "//a///b/c//";
    // Source and target may be the same buffer because the result is not longer than the input.
    // The closing slash stays, since it marks a folder.
    CutDirSlash(buf, buf);
    EXPECT_STREQ(buf, "/a/b/c/");
}

TEST(DataPaths, ShellQuotingKeepsEveryByte) {
    // A quote inside the text ends the quoted part, is added with a backslash, and a new quoted
    // part begins. An empty text must still give a pair of quotes, or the argument would vanish
    // from the command.
    EXPECT_EQ(tqShellQuote("a'b"), "'a'\\''b'");
    EXPECT_EQ(tqShellQuote(""), "''");
    /* what the shell makes of it is the text itself */
    std::string odd = "x'y \"$HOME\" `z` \\";
    // printf with %s prints its argument without reading backslashes, so any difference would come
    // from the quoting.
    EXPECT_EQ(shell("printf %s " + tqShellQuote(odd)), odd);
}

TEST_F(DataReq, HostPartsAreKnownHostsOnly) {
    // The return value is the number of parts found. An unknown host name leaves the text whole as
    // a path with a null host, while a bare colon gives an empty host that the caller can refuse.
    // Repeated slashes in the path are reduced to one.
    struct Case {
        const char *text;
        int rc;
        const char *host, *path;
    } cases[] = {
        {"hostb:/data/x", 2, "hostb", "/data/x"},
        {"nohost:/data/x", 1, nullptr, "nohost:/data/x"},
        {":/data/x", 2, "", "/data/x"},
        {"/data//x", 1, nullptr, "/data/x"},
    };
    for (const Case &c : cases) {
        char *h = nullptr, *p = nullptr;
        EXPECT_EQ(splitDataSrcPath(c.text, &h, &p), c.rc) << c.text;
        EXPECT_STREQ(h, c.host) << c.text;
        EXPECT_STREQ(p, c.path) << c.text;
        free(h);
        free(p);
    }
}

TEST_F(DataReq, NoRequirementLeavesTheRequestEmpty) {
    // A stale count must be cleared even when no data is asked for, since the code that frees the
    // records loops over it.
    req.nStinFile = 5;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 0);
    EXPECT_EQ(req.nStinFile, 0);
    EXPECT_EQ(req.stinFile, nullptr);
    sub.options4 |= SUB4_DATA_REQ;
    // Setting and removing the same option in one submission contradict each other; the data
    // option and the user group option each have their own error for this.
    sub.delOptions4 |= SUB4_DATA_REQ;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 690);
    sub.delOptions4 = 0;
    // A data requirement cannot be combined with this option either.
    sub.options |= SUB_CHKPNT_DIR;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 699);
    sub.options = 0;
    sub.options4 |= SUB4_DATA_USER_GROUP;
    sub.delOptions4 |= SUB4_DATA_USER_GROUP;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 734);
    sub.delOptions4 = 0;
    EXPECT_EQ(preProcessDataOption(&sub, &req), 689); /* bit without text */
    EXPECT_EQ(preProcessDataOption(nullptr, &req), 35);
}

/* Without full checks and outside checksum mode nothing is touched: every
 * entry is recorded as host and path, its signature time-stamped. */
TEST_F(DataReq, EntriesAreRecordedWithoutChecks) {
    // A tag may not stand beside a path, so the entry fails as a whole even though both of its
    // paths are well formed.
    ASSERT_EQ(run("/data/x  hostb:/data/y tag:ignored-later"), 713);
    ASSERT_EQ(run("/data/x hostb:/data/y"), 0);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].options, 1);
    EXPECT_EQ(recs[0].host, "hosta");
    EXPECT_EQ(recs[0].name, "/data/x");
    EXPECT_EQ(recs[0].hash, "2f597d005176c4da6fb8bab184af887e"); /* md5 of "hosta:/data/x1000000" */
    // The file was not looked at, so the size is unknown, -1, and the modification time is 0.
    EXPECT_EQ(recs[0].size, -1);
    EXPECT_EQ(recs[0].modTime, 0);
    EXPECT_EQ(recs[1].host, "hostb");
    EXPECT_EQ(recs[1].hash, md5hex("hostb:/data/y1000000"));
    /* a later second gives a new signature */
    tqtest::fakeClockAdvance(1);
    ASSERT_EQ(run("/data/x"), 0);
    // The seconds of the fake clock are appended to host and path before digesting, so the same
    // file gets a new signature one second later.
    EXPECT_EQ(recs[0].hash, md5hex("hosta:/data/x1000001"));
}

TEST_F(DataReq, Tags) {
    // Blanks between the colon and the name are allowed. A tag's record has its own option value
    // and no host, hash or size.
    ASSERT_EQ(run("tag: results tag:a@b"), 0);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].options, 2);
    EXPECT_EQ(recs[0].name, "results");
    EXPECT_EQ(recs[0].host, "");
    EXPECT_EQ(recs[0].hash, "");
    EXPECT_EQ(recs[0].size, 0);
    EXPECT_EQ(recs[1].name, "a@b");

    std::string printed;
    struct Case {
        const char *text;
        int err;
    } cases[] = {{"tag:@b", 697}, {"tag:", 697}, {"tag:x /data/a", 713}, {"/data/a tag:x", 713}};
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.text, &printed), c.err) << c.text;
        EXPECT_EQ(printed, "") << c.text;
    }
    // The user group option applies to files, so together with a tag it is an error of its own.
    sub.options4 |= SUB4_DATA_USER_GROUP;
    EXPECT_EQ(run("tag:x"), 737);
}

TEST_F(DataReq, PathWordRefusals) {
    // The message names the refused word alone, even when a good one stands before it. An empty
    // host, an unknown host, and an address or localhost in place of the official host name are
    // different cases.
    struct Case {
        const char *text;
        int err;
        const char *printed;
    } cases[] = {
        {"relative/path", 708, "Error in <relative/path>.\n"},
        {"nohost:/data/x", 708, "Error in <nohost:/data/x>.\n"},
        {":/data/x", 728, "Error in <:/data/x>.\n"},
        {"10.0.0.9:/data/x", 698, "Error in <10.0.0.9:/data/x>.\n"},
        {"localhost:/data/x", 698, "Error in <localhost:/data/x>.\n"},
        {"/a/*/b", 710, "Error in </a/*/b>.\n"},
        {"/a/b$", 711, "Error in </a/b$>.\n"},
        {"/a/%x", 712, "Error in </a/%x>.\n"},
        {"/ok /a/./b", 708, "Error in </a/./b>.\n"},
    };
    for (const Case &c : cases) {
        std::string printed;
        EXPECT_EQ(run(c.text, &printed), c.err) << c.text;
        EXPECT_EQ(printed, c.printed) << c.text;
    }
    EXPECT_EQ(run("/a/dir/*"), 0);
}

TEST_F(DataReq, ArrayIndexExpansion) {
    // The wanted paths hold each index once, in order of first appearance: 1-3,2-4 gives 1, 2, 3,
    // 4, and 1-5:2,3 gives 1, 3, 5 because 3 is already there. A job that is no array uses index
    // 0.
    struct Case {
        const char *job;
        std::vector<std::string> paths;
    } cases[] = {
        {"sim[1-3]", {"/data/in_1.txt", "/data/in_2.txt", "/data/in_3.txt"}},
        {"sim", {"/data/in_0.txt"}},
        {"sim[1-3,2-4]", {"/data/in_1.txt", "/data/in_2.txt", "/data/in_3.txt", "/data/in_4.txt"}},
        {"sim[1-5:2,3]", {"/data/in_1.txt", "/data/in_3.txt", "/data/in_5.txt"}},
    };
    for (const Case &c : cases) {
        jobName = c.job;
        // Assigning may move the string's buffer, so the request's pointer is taken again.
        req.jobName = jobName.data();
        ASSERT_EQ(run("/data/in_%I.txt"), 0) << c.job;
        std::vector<std::string> got;
        for (auto &r : recs)
            got.push_back(r.name);
        EXPECT_EQ(got, c.paths) << c.job;
    }
    /* the job name of the extension pair wins over the request's */
    ASSERT_EQ(add_pair2submit_ext(&sub.submitExt, SUBREQ_ID_JOBNAME, "x[7]"), 0);
    ASSERT_EQ(run("/d/%I/%I"), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "/d/7/7");
    // The pair must go before the next cases, or its name would hide the ones set in the request.
    remove_pairFromSubmit_ext(&sub.submitExt, SUBREQ_ID_JOBNAME);

    /* a bad index part fails with the index parser's own error */
    jobName = "bad[5-1]";
    req.jobName = jobName.data();
    int parserErr = 0, most = 0;
    // Calls the index parser directly first, so the expected error is the one it gives and not a
    // number copied into the test.
    ASSERT_EQ(my_parseJobArrayIndex(jobName.c_str(), &parserErr, &most, INT_MAX), nullptr);
    ASSERT_NE(parserErr, 0);
    EXPECT_EQ(run("/data/in_%I.txt"), parserErr);
    /* an expanded path past the limit */
    jobName = "big[99999]";
    req.jobName = jobName.data();
    // Before expansion the path has 1 + 8170 + 1 + 20 = 8192 characters, just within the limit.
    // Ten indexes of five digits turn the 20 into 50, which makes 8222, so the length must be
    // checked again after expansion.
    EXPECT_EQ(run("/" + std::string(8170, 'a') + "/%I%I%I%I%I%I%I%I%I%I"), 134);
}

TEST_F(DataReq, EntryTokens) {
    std::vector<dataSpecInfo> list;
    int err = 0;
    char text[DATA_ERRTEXT_LEN];
    /* in the default mode a signature and a size are read past */
    EXPECT_EQ(parseDataSpecPath("job", "/data/x abc 12", list, &err, text, sizeof text), 0);
    EXPECT_EQ(parseDataSpecPath("job", "/data/x # a comment", list, &err, text, sizeof text), 0);
    // Entries are appended, so the list still holds the one from the first call.
    EXPECT_EQ(list.size(), 2u);
    // An entry has at most three words: path, signature and size. The error text gives back the
    // whole entry.
    EXPECT_EQ(parseDataSpecPath("job", "/data/x a b c", list, &err, text, sizeof text), -1);
    EXPECT_EQ(err, 697);
    EXPECT_STREQ(text, "/data/x a b c");
    // One signature cannot stand for the several files that an index pattern may give.
    EXPECT_EQ(parseDataSpecPath("job", "/data/%I sig", list, &err, text, sizeof text), -1);
    EXPECT_EQ(err, 719);

    disableJsendEnh = 1; /* checksum mode */
    // The size is given in megabytes. 8796093022208 is 2 to the 43rd, and times 2 to the 20th that
    // is 2 to the 63rd, one more than a signed 64-bit number holds. A sign, a second point and an
    // exponent are refused as well.
    for (const char *bad : {"/data/x s -1", "/data/x s 8796093022208", "/data/x s 1.2.3", "/data/x s 1e3"}) {
        EXPECT_EQ(parseDataSpecPath("job", bad, list, &err, text, sizeof text), -1) << bad;
        EXPECT_EQ(err, 706) << bad;
    }
}

TEST_F(DataReq, DataListFiles) {
    // The mark on the first line makes the file a list of entries, one to a line. Comments, also
    // those after an entry, and blank lines are passed over.
    std::string spec = data.write("spec", "#@dataspec\n/data/a\n# a comment\n  /data/b   # trailing\n\n");
    ASSERT_EQ(run(spec), 0);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "/data/a");
    EXPECT_EQ(recs[1].name, "/data/b");

    std::string bad = data.write("bad", "  #@dataspec\n/data/a\n\nrel/x\n");
    std::string printed;
    EXPECT_EQ(run(bad, &printed), 708);
    EXPECT_EQ(printed, "Error in <" + bad + "> at line number <4>: <rel/x>.\n");

    /* however many blanks lead the mark, the mark decides */
    std::string padded = data.write("padded", "\n" + std::string(300, ' ') + "#@dataspec\n/data/c\n");
    ASSERT_EQ(run(padded), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "/data/c");

    /* a file whose first line is something else is an entry itself */
    for (const char *first : {"hello\n#@dataspec\n", "#@dataspecs\n/data/c\n", "#@data\n/data/c\n"}) {
        std::string plain = data.write("plain", first);
        ASSERT_EQ(run(plain), 0) << first;
        ASSERT_EQ(recs.size(), 1u) << first;
        EXPECT_EQ(recs[0].name, plain) << first;
    }
}

/* ---- the state of files and folders on this host ---- */

TEST_F(DataReq, LocalStateFailures) {
    fullChecks();
    std::string file = data.write("f", "abc");
    mkdir(data.file("dir").c_str(), 0755);
    ASSERT_EQ(symlink("/nonexistent/target", data.file("dangling").c_str()), 0);
    // The closing slash decides what is expected: a missing file and a missing folder have
    // different errors, and a folder named without its slash is refused. The last row goes through
    // a regular file as if it were a folder.
    struct Case {
        std::string text;
        int err;
        std::string printed;
    } cases[] = {
        {data.file("missing"), 707, "Error in <" + data.file("missing") + ">.\n"},
        {data.file("nodir") + "/", 771, "Error in <" + data.file("nodir") + "/>.\n"},
        {data.file("dangling"), 769, ""},
        {data.file("dir"), 770, "Error in <" + data.file("dir") + ">.\n"},
        {"/dev/null", 717, "Error in </dev/null>.\n"},
        {file + "/x", 721, ""},
    };
    for (const Case &c : cases) {
        std::string printed;
        EXPECT_EQ(run(c.text, &printed), c.err) << c.text;
        // An empty expected text means that the output is not compared for this row, not that
        // nothing may be printed.
        if (!c.printed.empty()) {
            EXPECT_EQ(printed, c.printed) << c.text;
        }
    }
}

TEST_F(DataReq, LocalFileSignatures) {
    fullChecks();
    std::string file = data.write("f", "abcdef");
    // Name, inode, size and modification time run together without blanks. The code under test
    // must build the same text, character by character, for the digests to agree.
    std::string stateSig = shell("stat -L --format %n%i%s%Y " + file);
    std::string mtime = shell("stat -L --format %Y " + file);
    ASSERT_EQ(run(file), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].host, "hosta");
    EXPECT_EQ(recs[0].name, file);
    EXPECT_EQ(recs[0].size, 6);
    EXPECT_EQ(std::to_string(recs[0].modTime), mtime);
    EXPECT_EQ(recs[0].hash, md5hex(stateSig + "1000000")); /* time-stamped */

    /* checksum mode: no time stamp; a user signature and a size win */
    param(TVQP_TAV_DATA_JSEND_CHKSUM, "Y");
    // The same file twice: first with the values found on disk, then with a signature and a size
    // of 2 megabytes given by the user, which replace them.
    std::string spec = data.write("spec", "#@dataspec\n" + file + "\n" + file + " usersig 2\n");
    ASSERT_EQ(run(spec), 0);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].hash, md5hex(stateSig));
    EXPECT_EQ(recs[0].size, 6);
    EXPECT_EQ(recs[1].hash, md5hex("usersig"));
    EXPECT_EQ(recs[1].size, 2 * 1024 * 1024);

    /* a site signature command replaces the state signature; like every
     * tool it runs with the locale whose messages are matched */
    std::string sig = bin.write("sig", "#!/bin/sh\necho \"site-$LC_ALL-$1\"\n", 0755);
    param(TVQP_TVQ_DATA_SIGNATURE_CMD, sig.c_str());
    // The test's own locale is set to C, so the name expected below can only appear if the
    // command's environment was changed on purpose.
    tqtest::EnvGuard locale("LC_ALL", "C");
    ASSERT_EQ(run(file), 0);
    EXPECT_EQ(recs[0].hash, md5hex("site-en_US.UTF-8-" + file));
    std::string failing = bin.write("nosig", "#!/bin/sh\nexit 3\n", 0755);
    param(TVQP_TVQ_DATA_SIGNATURE_CMD, failing.c_str());
    std::string printed;
    // On this host a signature command that fails refuses the entry; no other signature is put in
    // its place.
    EXPECT_EQ(run(file, &printed), 694);
}

/* The folder signature is the digest of the status lines of what the walk
 * lists: regular files directly inside for a slash and a star, files and
 * folders at all depths for a slash. */
TEST_F(DataReq, FolderSignatures) {
    param(TVQP_TAV_DATA_JSEND_CHKSUM, "y"); /* keeps the digest as it is */
    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    mkdir((dir + "/sub").c_str(), 0755);
    data.write("d/a", "1");
    data.write("d/sub/b", "22");
    struct Case {
        // du counts with -S for the star, which leaves out subfolders, and without it for the
        // slash.
        std::string text, name, listing, du;
    } cases[] = {
        {dir + "/*", dir + "/*", "find -L " + dir + "/ -maxdepth 1 -type f", "du -b -s -S " + dir},
        {dir + "/", dir + "/", "find -L " + dir + "/ \\( -type f -o -type d \\)", "du -b -s " + dir},
    };
    for (const Case &c : cases) {
        // The digest depends on the order in which find lists the names, as nothing is sorted. The
        // code must therefore give find the same start and conditions. The first 32 characters are
        // the digest without the trailing dash of md5sum.
        std::string digest = shell("LC_ALL=en_US.UTF-8 " + c.listing +
                                   " -print0 | xargs -0 stat -L --format %n%i%s%Y%A | md5sum")
                                 .substr(0, 32);
        std::string size = shell(c.du + " | cut -f1");
        ASSERT_EQ(run(c.text), 0) << c.text;
        ASSERT_EQ(recs.size(), 1u);
        EXPECT_EQ(recs[0].name, c.name);
        EXPECT_EQ(recs[0].hash, digest) << c.text;
        EXPECT_EQ(std::to_string(recs[0].size), size) << c.text;
        // The modification time is that of the folder itself, for both forms.
        EXPECT_EQ(std::to_string(recs[0].modTime), shell("stat -L --format %Y " + dir));
    }
    /* with a user signature the folder gets its digest */
    std::string spec = data.write("spec", "#@dataspec\n" + dir + "/ mine\n");
    ASSERT_EQ(run(spec), 0);
    EXPECT_EQ(recs[0].hash, md5hex("mine"));

    mkdir(data.file("empty").c_str(), 0755);
    std::string printed;
    // A star in an empty folder matches nothing, and that is no error.
    EXPECT_EQ(run(data.file("empty") + "/*", &printed), 0);
}

TEST_F(DataReq, FolderContentsThatCannotBeRead) {
    if (geteuid() == 0) GTEST_SKIP() << "access rights do not bind root";
    fullChecks();
    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    // Mode 0 lets the folder be seen but not entered, so the walk fails part way down and not at
    // its start.
    mkdir((dir + "/locked").c_str(), 0);
    std::string printed;
    int rc = run(dir + "/", &printed);
    // Which of the two errors comes depends on the wording of the tool that meets the folder
    // first, so either is accepted; the message must name the folder in both cases.
    EXPECT_TRUE(rc == 771 || rc == 772) << rc;
    EXPECT_NE(printed.find(dir + "/locked"), std::string::npos) << printed;
    // The rights are given back so that the folder can be removed at the end.
    chmod((dir + "/locked").c_str(), 0755);

    std::string file = data.write("secret", "x", 0);
    EXPECT_EQ(run(file), 703);
}

TEST_F(DataReq, DanglingLinkInsideAFolder) {
    fullChecks();
    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    ASSERT_EQ(symlink("/nonexistent/target", (dir + "/dangling").c_str()), 0);
    std::string printed;
    // A broken link met during the walk gives 772, while a broken link named directly as the entry
    // gives 769.
    EXPECT_EQ(run(dir + "/", &printed), 772);
    EXPECT_NE(printed.find("dangling"), std::string::npos) << printed;
}

/* ---- what the tools print ---- */

TEST(DataToolOutput, FolderWalkDiagnostics) {
    // The first line that matches decides, and later ones are ignored. The name of the tool in
    // front is cut off, a path in front is kept. Output without a known message counts as success.
    struct Case {
        const char *output;
        int rc;
        const char *text;
    } cases[] = {
        {"", 0, ""},
        {"some noise\n", 0, ""},
        {"find: '/d/x': Permission denied\n", 771, "'/d/x': Permission denied"},
        {"tail: cannot open '/d/l' for reading: No such file or directory\n", 772,
         "cannot open '/d/l' for reading: No such file or directory"},
        {"x: Permission denied\nCannot access /d/y\n", 771, "x: Permission denied"},
        {"/d/l: broken symbolic link to /nowhere\n", 769, "/d/l: broken symbolic link to /nowhere"},
        {"Cannot access /d/locked\nfind: later\n", 772, "Cannot access /d/locked"},
    };
    for (const Case &c : cases) {
        char text[256] = "";
        EXPECT_EQ(checkSymbolicLinks(c.output, text, sizeof text), c.rc) << c.output;
        EXPECT_STREQ(text, c.text) << c.output;
    }
}

TEST(DataToolOutput, FolderState) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    // Good output has three lines: the digest followed by two blanks and a dash, the size, and the
    // modification time. The first line that does not fit is quoted; a message from a tool,
    // recognized even between good lines, is given as it stands.
    struct Case {
        std::string output;
        int rc;
        std::string text; /* "(kept)" when the text is left alone */
    } cases[] = {
        {digest + "  -\n4096\t/d\n1700000000\n", 0, "(kept)"},
        {"FAIL\n", 694, "(kept)"},
        {"abc  -\n1\n2\n", 694, "Bad output format:abc  -"},
        {digest + "\n1\n2\n", 694, "Bad output format:" + digest},
        {digest + "  -\nx1\n2\n", 694, "Bad output format:x1"},
        {digest + "  -\n1\n\n", 694, "Bad output format:"},
        {"ssh: connect to host b: refused\n", 694, "ssh: connect to host b: refused"},
        {digest + "  -\ndu: cannot read\n1\n2\n", 694, "du: cannot read"},
    };
    for (const Case &c : cases) {
        dataSpecInfo d;
        d.host = "hostb";
        d.path = "/d";
        d.pathType = DATA_PATH_FOLDER;
        // The buffer starts with a known text, so a call that should not write to it can be told
        // from one that writes an empty text.
        char text[256] = "(kept)";
        EXPECT_EQ(readFolderState(d, c.output, text, sizeof text), c.rc) << c.output;
        EXPECT_EQ(std::string(text), c.text) << c.output;
        if (c.rc == 0) {
            ASSERT_EQ(d.stinfiles.size(), 1u);
            EXPECT_STREQ(d.stinfiles[0].name, "/d/"); /* a folder keeps its slash */
            EXPECT_STREQ(d.stinfiles[0].hash, digest.c_str());
            EXPECT_EQ(d.stinfiles[0].size, 4096u);
            EXPECT_EQ(d.stinfiles[0].modifyTime, 1700000000);
        }
    }
}

TEST(DataToolOutput, FileStateLines) {
    // A line holds a keyword, the name, size, signature, modification time and type; names and
    // signatures with blanks are quoted. What is an error for a single file, such as a symbolic
    // link, is skipped with a notice for a star. A subfolder that cannot be read fails a folder
    // but not a star.
    struct Case {
        std::string output;
        int pathType;
        int rc;
        size_t records;
        std::string text, printed;
    } cases[] = {
        {"FILE_EXISTS /d/a 3 /d/a1233100 100 regular file\n"
         "FILE_EXISTS \"/d/b\" 4 \"/d/b 1\" 101 regular empty file\n",
         0, 0, 2, "", ""},
        {"FILE_EXISTS /d/a$ 3 s 100 regular file\n", 0, 0, 0, "",
         "File </d/a$> contains incorrect character(s). Ignoring.\nDirectory </d/a> contains no files. "
         "Ignoring.\n"},
        {"FILE_EXISTS /d/a 3 s 100 symbolic link\n", 0, 714, 0, "/d/a", ""},
        {"FILE_EXISTS /d/l 3 s 100 symbolic link\nFILE_EXISTS /d/f 1 s 1 regular file\n", 2, 0, 1, "",
         "File </d/l> is a symbolic link. Ignoring.\n"},
        {"NO /d/sub 3 s 100 directory\n", 1, 703, 0, "/d/sub", ""},
        {"NO /d/sub 3 s 100 directory\n", 2, 0, 0, "", "Directory </d/a> contains no files. Ignoring.\n"},
        {"FILE_EXISTS /d/p 0 s 100 fifo\n", 0, 717, 0, "Unsupported file type:/d/p fifo", ""},
        {"NO /d/a 3 s 100 regular file\n", 0, 703, 0, "/d/a", ""},
        {"FILE_EXISTS /d/a x s 100 regular file\n", 0, 52, 0,
         "Bad output format:FILE_EXISTS /d/a x s 100 regular file", ""},
        {"FILE_EXISTS\n", 0, 52, 0, "Bad output format:FILE_EXISTS", ""},
    };
    for (const Case &c : cases) {
        dataSpecInfo d;
        d.host = "hostb";
        // Types other than a file get a path with a star, which the notices print without it.
        d.path = c.pathType == DATA_PATH_FILE ? "/d/a" : "/d/a*";
        d.pathType = c.pathType;
        char text[256] = "";
        tqtest::FdCapture cap(2);
        int rc = readFileState(d, c.output, text, sizeof text);
        std::string printed = cap.stop();
        EXPECT_EQ(rc, c.rc) << c.output;
        EXPECT_EQ(d.stinfiles.size(), c.records) << c.output;
        EXPECT_EQ(std::string(text), c.text) << c.output;
        EXPECT_EQ(printed, c.printed) << c.output;
    }
    dataSpecInfo d;
    d.host = "hostb";
    // A null text buffer of length 0 is allowed when the caller wants no message.
    ASSERT_EQ(readFileState(d, "FILE_EXISTS \"/d/b\" 4 \"/d/b 1\" 101 regular file\n", nullptr, 0), 0);
    ASSERT_EQ(d.stinfiles.size(), 1u);
    EXPECT_STREQ(d.stinfiles[0].host, "hostb");
    EXPECT_STREQ(d.stinfiles[0].name, "/d/b");
    // The quotes are taken off and the blank inside is kept, so the signature is one field.
    EXPECT_STREQ(d.stinfiles[0].hash, "/d/b 1");
    EXPECT_EQ(d.stinfiles[0].size, 4u);
    EXPECT_EQ(d.stinfiles[0].modifyTime, 101);
}

TEST(DataToolOutput, UsabilityCheckLines) {
    // The codes are -1 for missing, -2 for a broken link, -3 for a file where a folder was asked
    // and -4 for the reverse. One line can mean different things: a plain file type is -3 in
    // folder mode and -1 otherwise.
    struct Case {
        const char *line;
        int folderMode;
        int rc;
    } cases[] = {
        {"FILE_EXISTS", 0, 0},
        {"FILE_EXISTS", 1, 0},
        {"/d: directory", 1, 0},
        {"/d: directory", 0, -4},
        {"/l: broken symbolic link to /x", 0, -2},
        {"/l: broken symbolic link to /x", 1, -2},
        {"/f: ASCII text", 1, -3},
        {"/f/: Not a directory", 1, -3},
        {"/m: cannot open `/m' (No such file or directory)", 1, -1},
        {"/m: cannot open `/m' (No such file or directory)", 0, -1},
        {"/f: ASCII text", 0, -1},
        /* a part of the path on the way is a file */
        {"/f/x: cannot open `/f/x' (Not a directory)", 0, -4},
        {"/f/x: cannot open `/f/x' (Not a directory)", 1, -3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judgeCheckLine(c.line, c.folderMode), c.rc) << c.line << " " << c.folderMode;
}

/* The site signature command run here: its first line, only when it
 * exits with status 0, with the path as its last argument. */
TEST(DataSignature, SiteCommandRunHere) {
    TempDir bin;
    struct Case {
        const char *name, *script;
        const char *want; /* null: no signature */
    } cases[] = {
        {"first", "echo \"$1 $2\"; echo second", "--tag /d/f"},
        {"status", "echo sig; exit 2", nullptr},
        {"silent", "exit 0", nullptr},
        {"emptyline", "echo; echo later", nullptr},
        {"stderr", "echo noise >&2; echo sig", "sig"},
    };
    for (const Case &c : cases) {
        std::string cmd = bin.write(c.name, std::string("#!/bin/sh\n") + c.script + "\n", 0755);
        // An option in the command text must be passed on before the path, so the script sees the
        // option as its first argument and the path as its second.
        if (std::string(c.name) == "first") cmd += " --tag";
        char *sig = doSimpleLocalSignature("/d/f", cmd.c_str());
        if (c.want == nullptr) {
            EXPECT_EQ(sig, nullptr) << c.name << ": " << sig;
        } else {
            ASSERT_NE(sig, nullptr) << c.name;
            EXPECT_STREQ(sig, c.want) << c.name;
        }
        // The signature is heap memory owned by the caller; freeing null does nothing.
        free(sig);
    }
    // The script prints 2000 digits, zeros with a 7 at the end. A signature is cut to 1023
    // characters, so the 7 is lost and zeros remain.
    std::string longer = bin.write("long", "#!/bin/sh\nprintf '%02000d\\n' 7\n", 0755);
    char *sig = doSimpleLocalSignature("/d/f", longer.c_str());
    ASSERT_NE(sig, nullptr);
    EXPECT_EQ(std::string(sig), std::string(1023, '0'));
    free(sig);
    // A command that does not exist, a command of blanks and a null path give no signature rather
    // than an error.
    EXPECT_EQ(doSimpleLocalSignature("/d/f", bin.file("absent").c_str()), nullptr);
    EXPECT_EQ(doSimpleLocalSignature("/d/f", "   "), nullptr);
    EXPECT_EQ(doSimpleLocalSignature(nullptr, longer.c_str()), nullptr);
}

/* The records handed to the request and the commands run are debug lines
 * of the data class only. */
TEST_F(DataReq, DebugLinesOfTheDataClass) {
    fullChecks();
    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    data.write("d/a", "1");
    // The same run is made with the class off and on. Comparing each lookup with the flag also
    // proves that the lines are absent when it is off.
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        logclassArray[LC2_DAS] = on ? '1' : 0;
        tqtest::LogCapture log;
        ASSERT_EQ(run(dir + "/"), 0);
        ASSERT_EQ(recs.size(), 1u);
        std::string record = "parseDataReq: options=1 host=<hosta> path=<" + dir + "/> hash=<" +
                             recs[0].hash + "> size=<" + std::to_string(recs[0].size) + "> modTime=<" +
                             std::to_string(recs[0].modTime) + ">";
        EXPECT_EQ(log.has(record), on) << log.text();
        EXPECT_EQ(log.has("checkSymbolicLinks: cmd = <'find' '-L' '" + dir + "/'"), on) << log.text();
        EXPECT_EQ(log.has("readFolderState: cmd = <'find' '-L' '" + dir + "/'"), on) << log.text();
    }
    // The class flag is global and outlives the fixture, so it is switched off again.
    logclassArray[LC2_DAS] = 0;
}

/* ---- other hosts ---- */

TEST_F(DataReq, RemoteFilesThroughTheRemoteShell) {
    fullChecks();
    std::string ssh = fakeSsh();
    param(TVQP_TAV_DATA_SSH_CMD, ssh.c_str());
    std::string file = data.write("f", "abcdef");
    // The fake shell runs the command on this machine, so the file's local state is what the
    // remote check must report.
    std::string stateSig = shell("stat -L --format %n%i%s%Y " + file);
    ASSERT_EQ(run("hostb:" + file), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].host, "hostb");
    EXPECT_EQ(recs[0].name, file);
    EXPECT_EQ(recs[0].size, 6);
    EXPECT_EQ(recs[0].hash, md5hex(stateSig + "1000000"));
    // The records alone would look the same if the file had been read directly; the log shows that
    // the remote shell was really used.
    EXPECT_NE(tqtest::readFile(bin.file("ssh.log")).find("hostb"), std::string::npos);

    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    data.write("d/a", "1");
    param(TVQP_TAV_DATA_JSEND_CHKSUM, "y");
    std::string digest =
        shell("find -L " + dir +
              "/ -maxdepth 1 -type f -print0 | xargs -0 stat -L --format %n%i%s%Y%A | md5sum")
            .substr(0, 32);
    ASSERT_EQ(run("hostb:" + dir + "/*"), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].hash, digest);

    // A missing remote file gives 703, where a local one gives 707. The messages show the entry
    // with its host part.
    struct Case {
        std::string text;
        int err;
    } cases[] = {
        {"hostb:" + data.file("missing"), 703},
        {"hostb:" + dir, 770},
        {"hostb:" + data.file("missing") + "/", 771},
        {"hostb:" + file + "/", 721},
    };
    for (const Case &c : cases) {
        std::string printed;
        EXPECT_EQ(run(c.text, &printed), c.err) << c.text;
        EXPECT_NE(printed.find(c.text), std::string::npos) << printed;
    }

    /* a remote signature command that gives nothing falls back to host
     * and path, digested in checksum mode */
    std::string failing = bin.write("nosig", "#!/bin/sh\nexit 1\n", 0755);
    param(TVQP_TVQ_DATA_SIGNATURE_CMD, failing.c_str());
    ASSERT_EQ(run("hostb:" + file), 0);
    EXPECT_EQ(recs[0].hash, md5hex("hostb:" + file));
}

/* A remote shell that passes none of our environment on, as one whose
 * configuration sends no locale: the data host's tools must still speak
 * the locale whose messages are matched.  Its file tool answers in another
 * language unless LC_ALL names that locale. */
TEST_F(DataReq, RemoteToolsSpeakTheMatchedLocaleWhateverTheShellPasses) {
    fullChecks();
    std::string tools = bin.file("tools");
    mkdir(tools.c_str(), 0755);
    bin.write(
        "tools/file",
        "#!/bin/sh\n"
        "if [ \"$LC_ALL\" = en_US.UTF-8 ]; then\n"
        "  if [ -d \"$1\" ]; then echo \"$1: directory\"; elif [ -e \"$1\" ]; then echo \"$1: ASCII text\";\n"
        "  else echo \"$1: cannot open \\`$1' (No such file or directory)\"; fi\n"
        "else\n"
        "  if [ -d \"$1\" ]; then echo \"$1: Verzeichnis\"; elif [ -e \"$1\" ]; then echo \"$1: "
        "ASCII-Text\";\n"
        "  else echo \"$1: kann nicht geoeffnet werden (Datei oder Verzeichnis nicht gefunden)\"; fi\n"
        "fi\n",
        0755);
    // This shell drops the host argument, puts the fake file tool first in the path and removes
    // LC_ALL. The locale can therefore reach the tool only if the command text sets it.
    std::string ssh = bin.write(
        "plainssh", "#!/bin/sh\nshift\nPATH=" + tools + ":$PATH exec env -u LC_ALL sh -c \"$1\"\n", 0755);
    param(TVQP_TAV_DATA_SSH_CMD, ssh.c_str());
    std::string file = data.write("f", "abcdef");
    std::string dir = data.file("d");
    mkdir(dir.c_str(), 0755);
    std::string missing = data.file("missing");

    /* the usability check reads the file tool's words */
    struct Check {
        std::string path;
        int folderMode;
        int rc;
    } checks[] = {
        {missing + "/", 1, -1}, /* no such folder, not "not a directory" */
        {dir, 0, -4},           /* a folder where a file is asked */
        {missing, 0, -1},
        {dir + "/", 1, 0},
    };
    for (const Check &c : checks)
        EXPECT_EQ(sshCheckFile("hostb", c.path.c_str(), c.folderMode), c.rc) << c.path << " " << c.folderMode;
    /* and so do the refusals of whole entries */
    EXPECT_EQ(run("hostb:" + missing + "/"), 771);
    EXPECT_EQ(run("hostb:" + dir), 770);

    /* a site signature command on the data host runs in that locale too */
    param(TVQP_TAV_DATA_JSEND_CHKSUM, "Y");
    std::string sig = bin.write("sig", "#!/bin/sh\necho \"site-$LC_ALL-$1\"\n", 0755);
    param(TVQP_TVQ_DATA_SIGNATURE_CMD, sig.c_str());
    ASSERT_EQ(run("hostb:" + file), 0);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].hash, md5hex("site-en_US.UTF-8-" + file));
}

TEST_F(DataReq, HostsExaminedHereByExpression) {
    fullChecks();
    // There is no such program, so any success below must have come without a remote shell.
    param(TVQP_TAV_DATA_SSH_CMD, "/nonexistent/ssh");
    // The list holds expressions separated by blanks. One that does not compile is passed over and
    // the next is still tried; upper and lower case are treated as equal.
    EXPECT_EQ(isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS("hostb", "[bad ^HOSTB$"), 1);
    EXPECT_EQ(isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS("hostb", "^hosta$ [bad"), 0);
    EXPECT_EQ(isHostIn_TAV_DATA_NO_SSH_CHK_HOSTS(nullptr, "x"), 0);
    // The expression need not match the whole name: ost is found inside hostb.
    param(TVQP_TAV_DATA_NO_SSH_CHK_HOSTS, "[bad ost");
    std::string file = data.write("f", "abc");
    ASSERT_EQ(run("hostb:" + file), 0);
    ASSERT_EQ(recs.size(), 1u);
    // The file is examined here, but the record still names the data host, from which it will be
    // staged.
    EXPECT_EQ(recs[0].host, "hostb");
    EXPECT_EQ(recs[0].size, 3);
    /* without the expression the remote shell is needed, and there is none */
    param(TVQP_TAV_DATA_NO_SSH_CHK_HOSTS, nullptr);
    EXPECT_EQ(run("hostb:" + file), 703);
}

TEST_F(DataReq, MountedFoldersOfTheDataHost) {
    fullChecks();
    param(TVQP_TAV_DATA_SSH_CMD, "/nonexistent/ssh");
    std::string mnt = data.file("mnt");
    mkdir(mnt.c_str(), 0755);
    data.write("mnt/f", "abcd");
    /* a mount of /export/dat at .../dec holds nothing of /export/data,
     * though .../deca/f exists */
    mkdir(data.file("deca").c_str(), 0755);
    data.write("deca/f", "wrong one");
    std::string decoy = data.file("dec");
    // The decoy's source /export/dat is a textual prefix of /export/data. Cutting it off and
    // joining the rest would give dec and a/f, which is the existing file deca/f, so a prefix
    // counts only up to a full path part. The mount of hostc must be passed over, and the double
    // slashes of the right one reduced before comparing.
    etc.write("mtab", "/dev/sda1 / ext4 rw 0 0\nhostb:/export/dat " + decoy + " nfs rw 0 0\nhostc:/export " +
                          data.path + " nfs rw 0 0\nhostb://export//data " + mnt + " nfs rw 0 0\n");
    ASSERT_EQ(run("hostb:/export/data/f"), 0);
    ASSERT_EQ(recs.size(), 1u);
    // A file reached through a mount is recorded as local: this host's name and the path under the
    // mount point. The size of 4 tells it from the 9 bytes of the wrong file.
    EXPECT_EQ(recs[0].host, "hosta");
    EXPECT_EQ(recs[0].name, mnt + "/f");
    EXPECT_EQ(recs[0].size, 4);
    /* a path the mount does not hold goes to the remote check */
    EXPECT_EQ(run("hostb:/export/other/f"), 703);
}

} // namespace
