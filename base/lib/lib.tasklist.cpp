/* Task eligibility lists and their files. */
#include "base/lib/lib.tasklist.h"
#include "base/lib/lib.textfile.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/lib/lib.hot.h"
#include "base/base.h"
#include "base/lib/lib.asuser.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.error.h"
#include "base/lib/lib.i18n.h"
#include "base/lib/lib.lines.h"
#include "base/lib/lib.nomem.h"
#include "base/lib/lib.osal.h"
#include "base/lib/lib.words.h"
#include "base/vuk/vukout.h"

// Both tables map a task name to its resource requirement, a heap string kept in hData through a
// cast, or null when the task has none. They are filled by inittasklists_ and are usable only
// after it has run.
TQ_HOT hTab rtask_table;
TQ_HOT hTab ltask_table;

namespace {

// Set once some task file has been read without error; from then on load() reads no files.
bool listok = false;
// True until the tables have been initialised for the first time; before that there is nothing in
// them to free.
bool first = true;
// The vector last handed out by listtask_. It stays owned here, so callers must neither free it
// nor keep it past the next listing.
char **tlist = nullptr;

const char kRemote[] = "remotetasks";
const char kLocal[] = "localtasks";

// Read from the environment at each use, so a change of TAV_TRS alters how later texts are split
// and joined. Only its first character counts.
char separator() {
    const char *trs = getenv("TAV_TRS");
    return trs != nullptr && trs[0] != '\0' ? trs[0] : '/';
}

// Reads the files on first need. The cluster matters only for that reading: once the lists are
// loaded, a call naming another cluster gets the same lists. After a failure the next call tries
// again.
bool load(const char *cluster) {
    if (listok) return true;
    return inittasklists_(cluster) == 0;
}

void freeTlist() {
    if (tlist == nullptr) return;
    // Stops at the first null, which also suits a vector that listtask_ could fill only in part.
    for (char **p = tlist; *p != nullptr; p++)
        free(*p);
    FREEUP(tlist);
}

/* The entries of a table as name[<sep>requirement], sorted when asked. */
std::vector<std::string> entries(hTab *table, bool sort) {
    std::vector<std::string> out;
    if (table == nullptr || table->slotPtr == nullptr) return out;
    char sep = separator();
    sTab cursor;
    for (hEnt *e = h_firstEnt_(table, &cursor); e != nullptr; e = h_nextEnt_(&cursor)) {
        std::string s = e->keyname;
        // Joins in the form that split() takes apart: name cc with requirement mem>10 becomes
        // cc/mem>10 under the default separator.
        if (e->hData != nullptr) s += sep + std::string((char *)e->hData);
        /* Moved in: growing the list is then its only allocation. */
        out.push_back(std::move(s));
    }
    if (sort)
        std::sort(out.begin(), out.end(), [](const std::string &a, const std::string &b) {
            return strcmp(a.c_str(), b.c_str()) < 0;
        });
    return out;
}

/* Whether the configuration directory holds any cluster task file, so that
 * the cluster name is asked for only when it can matter. */
bool anyClusterTaskFile(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return false;
    bool found = false;
    // The 9 is the length of "tav.task.", so the general file "tav.task" does not count as a
    // cluster file.
    while (struct dirent *e = readdir(d))
        if (strncmp(e->d_name, "tav.task.", 9) == 0) found = true;
    closedir(d);
    return found;
}

/* Splits name<sep>requirement; the requirement is empty when absent. */
void split(const char *task, std::string &name, std::string &req) {
    const char *cut = zfc_strchr(task, separator());
    if (cut == nullptr) {
        name = task;
        req.clear();
    } else {
        name.assign(task, (size_t)(cut - task));
        req = cut + 1;
    }
}

} // namespace

// For sorting arrays of char *: qsort passes the addresses of the elements, hence the extra
// dereference.
int tcomp_(const void *a, const void *b) {
    return strcmp(*(char *const *)a, *(char *const *)b);
}

// Adds the task or, if the name is already there, replaces its requirement; inserting a bare name
// clears an earlier one. The requirement is copied before the table is touched, so a failed copy
// changes nothing.
int inserttask_(const char *task, hTab *table) {
    if (task == nullptr || table == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::string name, req;
    if (!tq_onNoMemory([&] { return split(task, name, req), true; }, [] { return false; })) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    char *copy = nullptr;
    if (!req.empty() && (copy = strdup(req.c_str())) == nullptr) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    int isNew = 0;
    hEnt *e = h_addEnt_(table, name.c_str(), &isNew);
    if (e == nullptr) {
        free(copy);
        tqerrno = TQE_MALLOC;
        return -1;
    }
    // Only an entry that existed before holds an old requirement to free.
    if (!isNew) free(e->hData);
    e->hData = (int *)copy;
    return 0;
}

// Only the name decides; a requirement in the text is ignored. A name not in the table is also -1,
// which readTaskLines uses to notice a removal that found nothing.
int deletetask_(const char *task, hTab *table) {
    if (task == nullptr || table == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::string name, req;
    split(task, name, req);
    hEnt *e = h_getEnt_(table, name.c_str());
    if (e == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    h_delEnt_(table, e);
    return 0;
}

namespace {

/* The lines of an open task file into the lists; the stream is closed. */
int readTaskLines(FILE *fp, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote, int keepMinus) {
    // Takes the error as an argument and stores it after fclose, so that the value the caller sees
    // is set last.
    auto fail = [fp](int err) {
        fclose(fp);
        tqerrno = err;
        return -1;
    };
    const char *section = nullptr; /* kRemote, kLocal, or null outside */
    while (char *line = getNextLine_(fp, 1)) {
        char *cursor = line;
        // Outside a section only blank lines and "Begin RemoteTasks" or "Begin LocalTasks" are
        // accepted, in any letter case.
        if (section == nullptr) {
            char *w = getNextWord_(&cursor);
            if (w == nullptr) continue;
            if (strcasecmp(w, "begin") != 0) return fail(TQE_BAD_TASKF);
            w = getNextWord_(&cursor);
            if (w != nullptr && strcasecmp(w, kRemote) == 0)
                section = kRemote;
            else if (w != nullptr && strcasecmp(w, kLocal) == 0)
                section = kLocal;
            else
                return fail(TQE_BAD_TASKF);
            continue;
        }
        bool isRemote = section == kRemote;
        // Remote entries are read as quoted values because a requirement may contain blanks; local
        // entries are single words.
        auto next = [&]() -> const char * {
            return isRemote ? getNextValueQ_(&cursor, '"', '"') : getNextWord_(&cursor);
        };
        const char *v = next();
        if (v == nullptr) continue;
        std::string value = v;
        // The word "end" closes the section before signs are looked at, so a task of that name
        // must be written with a sign. The name after it must be that of the open section.
        if (strcasecmp(value.c_str(), "end") == 0) {
            const char *w = getNextWord_(&cursor);
            if (w == nullptr || strcasecmp(w, section) != 0) return fail(TQE_BAD_EXP);
            section = nullptr;
            continue;
        }
        bool add = true;
        // Three spellings are taken: "+ cc" with the sign as a word of its own, "+cc" with it
        // attached, and plain "cc", which adds. "-" works in the same two signed forms.
        if (value == "+" || value == "-") {
            add = value == "+";
            const char *t = next();
            if (t == nullptr) return fail(TQE_BAD_EXP);
            value = t;
        } else if (value[0] == '+' || value[0] == '-') {
            add = value[0] == '+';
            value.erase(0, 1);
        }
        hTab *list = isRemote ? remote : local;
        hTab *minus = isRemote ? minusRemote : minusLocal;
        // Lines act on the lists as they are read, so a "-" cancels only what came earlier, and
        // entries taken before a bad line remain. A removal that finds nothing is remembered in
        // the minus table, and only if the caller asked for that.
        if (add) {
            if (inserttask_(value.c_str(), list) < 0) return fail(tqerrno);
        } else if (deletetask_(value.c_str(), list) < 0 && keepMinus && minus != nullptr) {
            if (inserttask_(value.c_str(), minus) < 0) return fail(tqerrno);
        }
    }
    fclose(fp);
    // The file ended inside a section, with its End line missing.
    if (section != nullptr) {
        tqerrno = TQE_BAD_TASKF;
        return -1;
    }
    return 0;
}

// Closes the stream on the out-of-memory path as well; readTaskLines closes it on its own returns.
// Callers must therefore not close it after this call, whatever the result.
int readTaskStream(FILE *fp, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote, int keepMinus) {
    return tq_onNoMemory([&] { return readTaskLines(fp, minusLocal, minusRemote, local, remote, keepMinus); },
                         [fp] {
                             fclose(fp);
                             tqerrno = TQE_MALLOC;
                             return -1;
                         });
}

/* A task file the user names is opened as the real user; no file is
 * TQE_FILE_SYS. */
FILE *openAsRealUser(const char *file, const char *mode) {
    FILE *fp;
    if (file != nullptr && strcmp(mode, "r") == 0) {
        /* read: without waiting on a FIFO, a regular file only */
        fp = tqOpenText(file, TQ_TEXT_AS_REAL_USER, nullptr);
    } else {
        tqRealUserScope as;
        fp = file != nullptr ? fopen(file, mode) : nullptr;
    }
    if (fp == nullptr) tqerrno = TQE_FILE_SYS;
    return fp;
}

} // namespace

// Applies the file on top of what the tables already hold, so they must be initialised. The minus
// tables may be null, and are filled only when keepMinus is non-zero.
int readtaskfile_(const char *file, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote,
                  int keepMinus) {
    FILE *fp = openAsRealUser(file, "r");
    if (fp == nullptr) return -1;
    return readTaskStream(fp, minusLocal, minusRemote, local, remote, keepMinus);
}

// Rebuilds both tables from the general file, the cluster's file and the user's .tavtask, in that
// order. Each works on the result of the ones before, so "- cc" in the home file removes a cc that
// the general file added. Anything inserted by hand is lost.
int inittasklists_(const char *cluster) {
    if (first)
        first = false;
    else {
        h_freeTab_(&rtask_table, nullptr);
        h_freeTab_(&ltask_table, nullptr);
    }
    // Done before initenv_, so the tables are initialised and empty even when that call fails.
    h_initTab_(&rtask_table, 11);
    h_initTab_(&ltask_table, 11);
    if (initenv_(nullptr, nullptr) < 0) return -1;
    std::vector<std::string> files;
    const char *conf = genParams_[TAV_CONFDIR].paramValue;
    if (conf != nullptr) {
        files.push_back(std::string(conf) + "/tav.task");
        std::string name;
        if (cluster != nullptr) {
            name = cluster;
        } else if (const char *known = tq_knownclustername()) {
            /* Named straight away: an absent file is passed over below. */
            name = known;
        } else if (anyClusterTaskFile(conf)) {
            const char *c = tq_getclustername();
            if (c != nullptr) name = c;
        }
        if (!name.empty()) files.push_back(std::string(conf) + "/tav.task." + name);
    }
    if (const char *home = osHomeEnvVar_()) files.push_back(std::string(home) + "/.tavtask");
    /* Each file is opened as the real user, all under one switch; the
     * stream that shows a file readable is the one read. */
    tqRealUserScope as;
    for (const std::string &f : files) {
        // Longer paths are passed over like absent files, without an error.
        if (f.size() >= 4096) continue;
        // Opened as the process because the scope above has already switched to the real user.
        FILE *fp = tqOpenText(f.c_str(), TQ_TEXT_AS_PROCESS, nullptr);
        if (fp == nullptr) continue;
        // One file read to its end is enough for success; an absent or malformed one does not stop
        // the others.
        if (readTaskStream(fp, nullptr, nullptr, &ltask_table, &rtask_table, 0) == 0) listok = true;
    }
    if (listok) return 0;
    tqerrno = TQE_BAD_TASKF;
    return -1;
}

// In TASK_MODE_LOCAL a task is eligible unless the local list names it; in other modes only if the
// remote list does. The requirement is given only when *resReq comes in null, as a heap string the
// caller frees; a buffer passed in is just emptied.
int tq_eligible_wrap(const char *task, char **resReq, const char *cluster, int mode) {
    if (resReq != nullptr && *resReq != nullptr) (*resReq)[0] = '\0';
    if (!load(cluster)) return 0;
    // Cleared after loading, so that a 0 with TQE_NO_ERR means "not eligible", while a failed load
    // keeps its own error.
    tqerrno = TQE_NO_ERR;
    if (task == nullptr) return 0;
    std::string name = task;
    // With the default separator '/' a stored name cannot contain a slash, so /usr/bin/cc is
    // looked up as cc. When TAV_TRS is set, the path is looked up as given.
    if (getenv("TAV_TRS") == nullptr) {
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
    }
    if (mode == TASK_MODE_LOCAL && h_getEnt_(&ltask_table, name.c_str()) != nullptr) return 0;
    hEnt *e = h_getEnt_(&rtask_table, name.c_str());
    if (e != nullptr && e->hData != nullptr && resReq != nullptr && *resReq == nullptr)
        *resReq = strdup((char *)e->hData);
    return e != nullptr || mode == TASK_MODE_LOCAL ? 1 : 0;
}

int tq_eligible(const char *task, char **resReq, int mode) {
    return tq_eligible_wrap(task, resReq, nullptr, mode);
}

// Null means not eligible or lists not loaded; an eligible task without a requirement gives "".
// The caller frees the text.
char *tq_resreq(const char *task) {
    char *req = nullptr;
    if (!tq_eligible(task, &req, TASK_MODE_REMOTE)) return nullptr;
    return req != nullptr ? req : strdup("");
}

int tq_insertltask(const char *task) {
    // The files are loaded first because inittasklists_ empties the tables and would wipe out an
    // earlier insertion. The change stays in memory; no file is written.
    if (!load(nullptr)) return -1;
    return inserttask_(task, &ltask_table);
}

int tq_insertrtask(const char *task) {
    if (!load(nullptr)) return -1;
    if (task == nullptr) {
        tqerrno = TQE_BAD_ARGS;
        return -1;
    }
    std::string name, req;
    split(task, name, req);
    // The requirement is checked before the insertion, so a malformed one leaves the existing
    // entry as it was.
    if (!req.empty() && expSyntax_(req.c_str()) < 0) return -1;
    return inserttask_(task, &rtask_table);
}

int tq_deleteltask(const char *task) {
    if (!load(nullptr)) return -1;
    return deletetask_(task, &ltask_table);
}

int tq_deletertask(const char *task) {
    if (!load(nullptr)) return -1;
    return deletetask_(task, &rtask_table);
}

// Returns 0 both for an empty table and when memory runs out, and then leaves *list unset. Local
// and remote listings share one vector, so listing one invalidates the result of the other.
int listtask_(char ***list, hTab *table, int sort) {
    if (list == nullptr) return 0;
    std::vector<std::string> all;
    if (!tq_onNoMemory([&] { return all = entries(table, sort != 0), true; }, [] { return false; })) return 0;
    if (all.empty()) return 0;
    // Freed only once there is something new to give, so a call on an empty table leaves the
    // previous listing valid.
    freeTlist();
    tlist = (char **)calloc(all.size() + 1, sizeof(char *));
    if (tlist == nullptr) return 0;
    for (size_t i = 0; i < all.size(); i++) {
        if ((tlist[i] = strdup(all[i].c_str())) == nullptr) {
            freeTlist();
            return 0;
        }
    }
    *list = tlist;
    return (int)all.size();
}

int tq_listltask(char ***list, int sort) {
    if (!load(nullptr)) return -1;
    return listtask_(list, &ltask_table, sort);
}

int tq_listrtask(char ***list, int sort) {
    if (!load(nullptr)) return -1;
    return listtask_(list, &rtask_table, sort);
}

// Writes the form that readTaskLines reads back, local section first. Null tables count as empty,
// and sorting makes the file independent of the order in which tasks were inserted.
int writetaskfile_(const char *file, hTab *minusLocal, hTab *minusRemote, hTab *local, hTab *remote) {
    /* The lists are gathered first: no file is half-written for want of
     * memory. */
    std::vector<std::string> plusL, minusL, plusR, minusR;
    if (!tq_withMemory([&] {
            plusL = entries(local, true);
            minusL = entries(minusLocal, true);
            plusR = entries(remote, true);
            minusR = entries(minusRemote, true);
        })) {
        tqerrno = TQE_MALLOC;
        return -1;
    }
    FILE *fp = openAsRealUser(file, "w");
    if (fp == nullptr) return -1;
    fputs("Begin LocalTasks\n", fp);
    for (const std::string &s : plusL)
        fprintf(fp, "+ %s\n", s.c_str());
    for (const std::string &s : minusL)
        fprintf(fp, "- %s\n", s.c_str());
    fputs("End LocalTasks\n\n", fp);
    fputs("Begin RemoteTasks\n", fp);
    // Quoted, so that a requirement with blanks is read back whole by the quoted-value reader.
    for (const std::string &s : plusR)
        fprintf(fp, "+ \"%s\"\n", s.c_str());
    for (const std::string &s : minusR)
        fprintf(fp, "- %s\n", s.c_str());
    fputs("End RemoteTasks\n\n", fp);
    // The output is buffered, so a full disk may show up only here, when fclose writes out the
    // rest.
    if (fclose(fp) != 0) {
        tqerrno = TQE_FILE_SYS;
        return -1;
    }
    return 0;
}
