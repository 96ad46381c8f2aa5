/* The files and texts a submission reads besides its options: the host
 * file of -hostfile, option files (-O), -env values, the account map
 * ~/.tavhosts, the master-name cache file, the two xsend modify files, the
 * answer of the child that does the real user's part, and the -R text as
 * the xsend parameter file reads it for the memory a job reserves.  The first byte
 * picks the reader; the rest is the file, the value or the answer.  All
 * files live in the process's private directory, and what a reader keeps
 * is released before the next input. */
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>

#include "base/lib/lib.conf.h"
#include "base/lib/list.h"
#include "batch/tvq.jsend/tvq.except.h"
#include "batch/tvq.jsend/tvq.optfile.int.h"
#include "batch/tvq.jsend/tvq.subopt.h"
#include "batch/tvq.proto/tvq.copy.h"
#include "batch/tvq.proto/tvq.master.h"
#include "batch/tvq.query/tvq.hostfile.h"
#include "batch/tvq.submit/tvq.mcache.h"
#include "batch/tvq.submit/tvq.resreqmax.h"
#include "batch/tvq.submit/tvq.subenv.h"
#include "batch/tvq.submit/tvq.subjob.h"
#include "batch/tvq.submit/tvq.submit.h"
#include "batch/tvq.submit/tvq.subsend.h"
#include "batch/tvq.submit/tvq.xsendmod.h"
#include "batch/tvq.submit/tvq.xsendsel.h"
#include "fuzz/fuzz_sandbox.h"
#include "tests/batch/tvq.jsend/subrecord.h"
#include "fuzz/fuzz_check.h"

namespace {

// A handler that does nothing and returns; it is registered below for the bad-arguments exception.
void noUsage(void *) {}

/* The submitting user, at home in the private directory. */
struct passwd *sandboxUser(const char *) {
    // The record and the strings it points at are static because the pointer is handed back to the
    // caller; each call fills in the same record again.
    static struct passwd pw;
    static std::string home = tqfuzz::sandboxDir();
    static char name[] = "fuzzuser";
    pw.pw_name = name;
    pw.pw_dir = home.data();
    pw.pw_uid = getuid();
    pw.pw_gid = getgid();
    return &pw;
}

void hostFile(const std::string &text) {
    std::string path = tqfuzz::putFile("hostfile", text);
    if (path.empty()) return;
    allocHostInfo *hosts = nullptr;
    int bad = -1;
    // The list is used and freed only after a result of zero or more.
    if (getAllocHosts(path.c_str(), &hosts, &bad) >= 0) {
        (void)getAllocSlotsNum(hosts);
        freeAllocHostInfo(&hosts);
    }
    // A second reader goes over the same file. A negative count skips the loop, and freeing the
    // array is harmless while names is still null.
    char **names = nullptr;
    int n = readHostFile(&names, path.c_str());
    for (int i = 0; i < n; i++)
        free(names[i]);
    free(names);
}

void optionFile(const std::string &text) {
    std::string path = tqfuzz::putFile("optfile", text);
    std::string directives;
    if (path.empty() || !readOptFileText_(path.c_str(), directives)) return;
    // The test runs on the extracted directives rather than the raw file, since they are what the
    // option parser is given.
    if (tqfuzz::endsProcess((const uint8_t *)directives.data(), directives.size())) return;
    struct submit req;
    memset(&req, 0, sizeof req);
    // The limits get -1 after the memset, which would otherwise leave them at 0.
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        req.rLimits[i] = -1;
        req.rLimits64[i] = -1;
    }
    static char errMsg[SUBOPT_ERRMSG_LEN];
    (void)applyOptFileText_(directives, &req, errMsg);
    // The release runs whatever the parser returned, so options taken before an error are freed
    // too.
    releaseParsed(req);
}

void envValue(const std::string &text) {
    (void)processEnvVarRequest(text.c_str());
    // The table is global and outlives the call; a null slotPtr means there is nothing to delete.
    if (processEnvVarTable.slotPtr) h_delTab_(&processEnvVarTable);
}

void accountMap(const std::string &text) {
    // The map is looked for in the user's home, which sandboxUser sets to the private directory,
    // so the file must have exactly this name.
    if (tqfuzz::putFile(".tavhosts", text).empty()) return;
    int fail = 0;
    free(acctMapGet(&fail, "fuzzuser"));
}

void masterCache(const std::string &text) {
    char *path = getCacheFileName();
    if (!path) return;
    // The library chooses the file name; only the part after the last slash is kept, so /tmp/d/x
    // gives x, and putFile puts it in the private directory.
    std::string name = strrchr(path, '/') + 1;
    free(path);
    if (tqfuzz::putFile(name, text).empty()) return;
    getMasterAndClusterNameFromCache();
    updateMasterAndClusterNameForCache();
    // These globals own their strings. Each is set to null once freed, so the next input neither
    // reads nor frees an old name.
    for (char **n : {&subCachedMasterName, &subCachedClusterName, &orgMasterName, &orgClusterName}) {
        free(*n);
        *n = nullptr;
    }
    delCachedFile();
}

// A nonzero env selects the environment file, zero the job option file; the same value gives the
// path and picks the reader.
void modifyFile(int env, const std::string &text) {
    char path[TVQ_XSEND_PATH_LEN];
    xsendModifyFilePath_(path, env);
    std::string name = strrchr(path, '/') + 1;
    if (tqfuzz::putFile(name, text).empty()) return;
    xsendModifyFilesMayExist();
    struct submit req;
    memset(&req, 0, sizeof req);
    for (int i = 0; i < TVQ_SUB_NLIMITS; i++) {
        req.rLimits[i] = -1;
        req.rLimits64[i] = -1;
    }
    if (env) {
        (void)saveXsendEnvContent();
        // The text is written again so that xsendModifyEnv finds this input's content whatever the
        // save before it did with the file.
        tqfuzz::putFile(name, text);
        LIST_T *names = nullptr;
        xsendModifyEnv(&names, &req);
        clearXsendEnvs(&names);
    } else {
        xsendModifyJobOption(&req, XSEND_MODE_OWNED);
    }
    freeMemoryJobSubReq(&req);
    // Both modify files share one directory, so this one is removed before an input for the other
    // is run.
    unlink(path);
}

void resReqMaxima(const std::string &text) {
    (void)checkResReqStr_r(text.c_str());
    // The text is read under both flag sets. A return of 0 promises two maxima of at least zero,
    // so success with mem at -1 is reported as broken; a failed call is not checked.
    for (int flags : {RESREQ_START_FLAGS, RESREQ_START_FLAGS | RESREQ_START_CHECK_ONLY}) {
        struct resReqMax max = {0, 0};
        if (getResReqMaxima_r(text.c_str(), &max, flags) == 0 && (max.mem < 0 || max.swp < 0))
            tqfuzz::broken();
    }
}

// The reader takes a descriptor, so a file holding the answer serves as the child's end; fp stays
// open until the reading is over.
void childAnswer(int xsend, const std::string &bytes) {
    std::string path = tqfuzz::putFile("answer", bytes);
    if (path.empty()) return;
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp) return;
    static char cwd[TVQ_SUB_CWD_LEN];
    struct submitReq req;
    memset(&req, 0, sizeof req);
    // The request needs a cwd buffer from its caller, whereas subcwd is heap memory and is freed
    // below.
    req.cwd = cwd;
    (void)readUserInfoReply(fileno(fp), &req, xsend);
    fclose(fp);
    free(req.subcwd);
    // The global ed keeps data between calls, so its pointer and length are reset together.
    free(ed.data);
    ed.data = nullptr;
    ed.len = 0;
    acctMapReplace(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    // This runs once per process, before any reader, because the settings it makes are shared by
    // every input.
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        bExceptionTabInit();
        tvq_catch(TVQ_BAD_JSENDARGS_NAME, noUsage);
        setenv("VIRTUAL_HOSTNAME", "fuzzhost", 1);
        setenv("TMPDIR", tqfuzz::sandboxDir().c_str(), 1);
        setenv("TAV_ENVDIR", tqfuzz::sandboxDir().c_str(), 1);
        tqTmpDir_ = strdup(tqfuzz::sandboxDir().c_str());
        acctMapGetPw = sandboxUser;
        /* The master-name cache is valid for a tav.conf of this age. */
        std::string conf = tqfuzz::putFile("tav.conf", "TAV_CONFDIR=/nonexistent\n");
        // A fixed modification time keeps the cache's age check the same from run to run.
        struct utimbuf t = {1000000, 1000000};
        utime(conf.c_str(), &t);
        // The first call records the environment, so it must follow the setenv calls above; taken
        // earlier, the snapshot would make later restores drop TMPDIR and TAV_ENVDIR.
        tqfuzz::restoreEnvironment();
        return true;
    }();
    (void)ready;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    // Readers that take a C string get the text up to its first zero byte, or all of it when there
    // is none.
    std::string cstr = text.substr(0, text.find('\0'));
    tqfuzz::QuietStderr quiet;
    // Only a remainder of 9 reaches the default, so 19 runs resReqMaxima and 25 runs
    // modifyFile(0).
    switch (data[0] % 10) {
    case 0: hostFile(text); break;
    case 1: optionFile(text); break;
    case 2: envValue(cstr); break;
    case 3: accountMap(text); break;
    case 4: masterCache(text); break;
    case 5: modifyFile(0, text); break;
    case 6: modifyFile(1, text); break;
    case 7: childAnswer(0, text); break;
    case 8: childAnswer(1, text); break;
    default: resReqMaxima(cstr); break;
    }
    tqfuzz::restoreEnvironment();
    return 0;
}
