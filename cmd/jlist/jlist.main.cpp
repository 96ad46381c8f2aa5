/* The spine of the listing command: start-up, the selection, the road
 * choice, the job-file road and the common end of the record roads. */
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <string>

#include "base/lib/keplib.h"
#include "batch/tvq.h"
#include "cmd/jlist/fields/jlist.fields.h"
#include "cmd/jlist/flex/jlist.flex.h"
#include "cmd/jlist/jlist.analytics.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.jsondoc.h"
#include "cmd/jlist/jlist.output.h"
#include "cmd/jlist/jlist.roadparts.h"
#include "cmd/jlist/jlist.seam.h"
#include "base/lib/lib.profile.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.jobkvq.h"
#include "batch/tvq.query/tvq.queryerr.h"

namespace {

const char *param(int row) {
    return tvqParams[row].paramValue;
}

// Only a lone "y" or "Y" counts as yes. Null, an empty text and longer words such as "yes" all
// count as no.
bool isYes(const char *v) {
    return v && strcasecmp(v, "y") == 0;
}

// It does not return, so callers may use the pointer they have just tested without another branch.
// The exit value -1 reaches the shell as 255.
[[noreturn]] void allocFailed(const char *call) {
    fprintf(stderr, "%s: %s() failed.", "main", call);
    exit(-1);
}

/* TVQ_SECURE_JOBINFO_USERS restricts what a user may see, so a user must
 * not be able to lift it from the environment: it is taken from the
 * configuration files alone.  The keys after it take environment overrides. */
int readOwnKeys(struct jlistRun *run) {
    // The position in this array matters: doEnvParams_ is handed the address of the second entry,
    // so whatever stands at index 0 stays out of the environment's reach. A further key that may
    // be overridden belongs after index 0 and before the null entry that ends the list.
    struct config_param securejlistParams[] = {
        {"TVQ_SECURE_JOBINFO_USERS", nullptr}, {"TVQ_BLOCK_JOBINFO_TIMEOUT", nullptr}, {nullptr, nullptr}};
    if (tq_readconfenv(securejlistParams, nullptr) < 0 || doEnvParams_(&securejlistParams[1]) < 0) return -1;
    // The run keeps this text itself, because jlistMaySee reads it for as long as jobs are listed.
    // It must not be freed here, unlike the timeout text, which is released once its number has
    // been taken.
    run->secureUsers = securejlistParams[0].paramValue;
    const char *timeout = securejlistParams[1].paramValue;
    run->readTimeout = 0;
    if (timeout && isint_(timeout)) {
        // The setting is in minutes and readTimeout in seconds. The upper bound keeps the product
        // within an int: 35791394 * 60 is 2147483640, while one minute more would give 2147483700,
        // above 2147483647. Zero, negative and non-integer settings leave readTimeout at 0.
        long minutes = strtol(timeout, nullptr, 10);
        /* minutes beyond what alarm() can hold count as no limit */
        if (minutes >= 1 && minutes <= 35791394) run->readTimeout = (int)minutes * 60;
    }
    free(securejlistParams[1].paramValue);
    return 0;
}

// Gives a level from 0 to 3, and 0 for whatever is not such a number: "2" gives 2, while "4",
// "abc" and an unset parameter give 0.
int pendReasonLevel(void) {
    const char *v = param(TVQP_TVQ_JLIST_PENDREASON_LEVEL);
    if (!v || !isint_(v)) return 0;
    long level = strtol(v, nullptr, 10);
    return level >= 0 && level <= 3 ? (int)level : 0;
}

/* A host word of -m that names a cluster sends every requested ID there. */
void clusterOfHosts(struct jlistRun *run) {
    std::string words(run->host);
    char **names = nullptr;
    int count = 0;
    size_t pos = 0;
    while (pos < words.size()) {
        size_t start = words.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        size_t end = words.find_first_of(" \t", start);
        if (end == std::string::npos) end = words.size();
        std::string word = words.substr(start, end - start);
        pos = end;
        // The names of the word before are released here, since the next call overwrites both the
        // pointer and the count and they could not be reached afterwards.
        for (int i = 0; names && i < count; i++)
            free(names[i]);
        free(names);
        names = nullptr;
        count = 0;
        int err = 0;
        // A failed expansion ends the search with no names, so the loops below do nothing and the
        // cluster list from the options stays as it was.
        if (jlistOps.expandCondensedHosts_r(word.c_str(), &count, 512, &err, &names) != 0) {
            names = nullptr;
            count = 0;
            break;
        }
    }
    for (int i = 0; names && i < count; i++) {
        // The first name that is a cluster wins, because clusterSpecified then shuts out the rest.
        // The same flag makes buildIdTables file every ID as local, whatever name stands beside
        // it.
        if (clusterSpecified || !names[i] || jlistOps.tq_isclustername(names[i]) != 1) continue;
        clusterSpecified = 1;
        // The list runs parallel to usrJids, with one zeroed slot more, so it also ends in a null.
        // Each entry is a copy of its own because the entries are later freed one by one.
        char **list = (char **)calloc((size_t)numJids + 1, sizeof(char *));
        bool ok = list != nullptr;
        for (int k = 0; ok && k < numJids; k++)
            ok = (list[k] = strdup(names[i])) != nullptr;
        // The new list is completed before the old one is touched. If a copy fails, the part
        // already made is released (the zeroed slots are harmless to free) and the run keeps its
        // former list.
        if (!ok) {
            for (int k = 0; list && k < numJids; k++)
                free(list[k]);
            free(list);
            continue;
        }
        for (int k = 0; run->idClusterNames && k < numJids; k++)
            free(run->idClusterNames[k]);
        free(run->idClusterNames);
        run->idClusterNames = list;
    }
    for (int i = 0; names && i < count; i++)
        free(names[i]);
    free(names);
}

// Files each requested ID in exactly one of two arrays, together with its position in usrJids so
// that results can be matched to the request. With IDs 10, 20 and 30, where only 20 names another
// cluster, the local array gets {10, 0} and {30, 2} and the source array gets {name, 20, 1}. It
// needs numJids above zero, since calloc may return null for an empty request and that would be
// taken as a failure.
void buildIdTables(struct jlistRun *run) {
    // One counter for each requested ID. The zeroes matter: jlistCommonEnd reports an ID as
    // missing while its counter is below 1.
    numJobs = (int *)calloc((size_t)numJids, sizeof(int));
    if (!numJobs) allocFailed("calloc");
    noneSSJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
    noneQmrJobIds = (int64_t *)calloc((size_t)numJids, sizeof(int64_t));
    if (!noneSSJobIds || !noneQmrJobIds) allocFailed("calloc");
    sizeNoneSSJobIds = sizeNoneQmrJobIds = numJids;
    if (numJids == 1) run->singleJobId = usrJids[0];
    // Either array may have to hold every ID, so both get the full length; the num counters tell
    // how much of each is filled.
    localIdandClusterArray = (struct localIdandCluster *)malloc(sizeof(struct localIdandCluster) * numJids);
    srcIdandClusterArray = (struct srcIdandCluster *)malloc(sizeof(struct srcIdandCluster) * numJids);
    if (!localIdandClusterArray || !srcIdandClusterArray) allocFailed("malloc");
    const char *local = jlistOps.tq_getclustername();
    for (int i = 0; i < numJids; i++) {
        const char *name = run->idClusterNames ? run->idClusterNames[i] : nullptr;
        // An ID is remote only if its cluster name is non-empty, differs from the local and the
        // embedding cluster, and no cluster was named through the hosts. If the local name is
        // unknown (null), it rules nothing out.
        bool remote = name && *name && !(local && strcmp(name, local) == 0) &&
                      !(run->embeddingCluster && strcmp(name, run->embeddingCluster) == 0) &&
                      !clusterSpecified;
        if (remote) {
            // The table needs its own copy, because jlistCommonEnd frees the names in
            // idClusterNames.
            char *copy = strdup(name);
            if (!copy) allocFailed("malloc");
            srcIdandClusterArray[numSrcIdandCluster++] = {copy, usrJids[i], i};
        } else {
            localIdandClusterArray[numLocalIdandCluster++] = {usrJids[i], i};
        }
    }
}

/* Selection texts the master cannot take. */
void checkLengths(const struct jlistRun *run) {
    // The limits are inclusive: a project name of 511 characters passes and one of 512 ends the
    // command. A selection that was not given is null and is skipped.
    const char *cmd = run->cmd;
    if (run->project && strlen(run->project) > 511) {
        fprintf(stderr, "%s: The length of the project name cannot exceed 511 characters.\n", run->project);
        exit(-1);
    }
    if (run->sla && strlen(run->sla) > 59) {
        fprintf(stderr, "%s: service_class_name is too long.\n", run->sla);
        exit(-1);
    }
    if (run->licenseProject && strlen(run->licenseProject) > 2047) {
        fprintf(stderr, "%s: licenseProject is too long.\n", run->licenseProject);
        exit(-1);
    }
    if (run->jobGroup && strlen(run->jobGroup) > 511) {
        fprintf(stderr, "%s: jobGroup is too long.\n", run->jobGroup);
        exit(-1);
    }
    (void)cmd;
}

// Reports one ID along with the selection of the run. jlistCommonEnd passes ID 0 and no cluster
// when the report is about the selection as a whole.
void reportJob(const struct jlistRun *run, int64_t jobId, const char *cluster) {
    jobInfoErr(jobId, run->jobName, run->user, run->queue, run->host, (int)run->options, run->app,
               run->jobDescription, cluster, (int)run->options2, run->rusage, (char **)&run->rsvId);
}

// Two steps: the library function gets the structure first, then the structure itself is freed.
// Null is accepted because the query may give no answer at all.
void releaseJobFile(struct jobQueryJobFile *jf) {
    if (!jf) return;
    jlistOps.free_jobQueryJobFile(jf);
    free(jf);
}

/* One job's environment or script. */
[[noreturn]] void jobFileRoad(struct jlistRun *run) {
    bool script = (run->options2 & JL_OPT2_SCRIPT) != 0;
    const char *what = script ? "-script" : "-env";
    // Exactly one ID has to be left after these two checks, as the code below reads usrJids[0]; it
    // therefore relies on usage() not returning.
    if (numJids < 1) {
        fprintf(stderr, "%s: You must specify a job ID when the %s option is specified.\n", run->cmd, what);
        usage(run->cmd);
    }
    if (numJids > 1) {
        fprintf(stderr, "%s: You can only specify a single job ID with the %s option.\n", run->cmd, what);
        usage(run->cmd);
    }
    struct queryInfo qi;
    jlistFillQueryInfo(run, &qi);
    /* The query library names the two parts by bits of its own, the other
     * way round from the command's option bits: ask for the part the user
     * named, or -env would print the script's request answered as nothing. */
    qi.options2 = (qi.options2 & ~(JOBKVQ_OPT2_SCRIPT | JOBKVQ_OPT2_ENV)) |
                  (script ? JOBKVQ_OPT2_SCRIPT : JOBKVQ_OPT2_ENV);
    // Cleared first, so that a value found after the call belongs to this query. An answer can
    // come back together with an error code, which is why both are tested.
    tvqerrno = 0;
    struct jobQueryJobFile *jf = jlistOps.tvq_queryjob_jobfile(&qi);
    // No answer at all is reported through the same path as an unknown job, whatever the error
    // code is.
    if (!jf || tvqerrno == TVQE_NO_JOB) {
        reportJob(run, usrJids[0], run->idClusterNames ? run->idClusterNames[0] : nullptr);
        releaseJobFile(jf);
        exit(-1);
    }
    if (tvqerrno != 0) {
        // Here an answer exists but an error came with it. Two codes get a text that names the
        // requested part; the others go to the general error printer.
        if (tvqerrno == TVQE_NO_OUTPUT)
            fprintf(stderr, "The job %s is currently not ready to be read.\n",
                    script ? "script" : "environment");
        else if (tvqerrno == TVQE_PROTOCOL)
            fprintf(
                stderr,
                "The master host is using an old version of TAV that does not support the requested fields: "
                "%s.\n",
                what);
        else
            tvq_perror(nullptr);
        releaseJobFile(jf);
        exit(-1);
    }
    // A job without a script still prints one empty line, since puts adds the newline.
    if (script) {
        puts(jf->script ? jf->script : "");
    } else {
        /* the answer's pairs of other keys leave holes in the list */
        for (int i = 0; jf->envLines && i < jf->numEnvLines; i++)
            if (jf->envLines[i]) puts(jf->envLines[i]);
    }
    releaseJobFile(jf);
    jlistFlushOutput();
    exit(0);
}

// The option alone is not enough. jlistMain sets ignore_formatstring_in_env when no format applies
// to a pending, forwarded, suspended or cpuFactor listing, and such a listing prints no document
// even if JSON was asked for.
bool jsonWanted(const struct jlistRun *run) {
    return run->jsonMode == JL_JSON_MODE && !conflict_with_O && !ignore_formatstring_in_env;
}

// The word carries its own leading space, so "No%s job found" reads well both ways: "No forwarded
// job found" and "No job found".
const char *fwdWord(const struct jlistRun *run) {
    return (run->options & JL_OPT_FWD) ? " forwarded" : "";
}

} // namespace

// Only pointers are copied: the query shares the texts and lists of the run and the global
// usrJids. They must stay alive and unchanged while it is in use, and are not to be freed through
// it. The memset leaves each field not set here at zero or null.
void jlistFillQueryInfo(const struct jlistRun *run, struct queryInfo *qi) {
    memset(qi, 0, sizeof *qi);
    qi->jobListNum = numJids;
    qi->jobList = usrJids;
    qi->options = (int)run->options;
    qi->userName = run->user;
    qi->jobName = run->jobName;
    qi->queueName = run->queue;
    qi->hostName = run->host;
    qi->appName = run->app;
    qi->jobGroupName = run->jobGroup;
    qi->projectName = run->project;
    qi->licenseProjectName = run->licenseProject;
    qi->serviceClassName = run->sla;
    qi->jobDescription = run->jobDescription;
    qi->sourceClusterName = run->idClusterNames;
    qi->rusageParam = run->rusage;
    qi->options2 = (int)run->options2;
    qi->rsvId = run->rsvId;
}

// Callers need not ask whether JSON is on, as this does nothing otherwise.
void jlistPrintJson(const struct jlistRun *run, int jobs) {
    if (!jsonWanted(run)) return;
    jlistJsonPrintDocument(stdout, jobs);
}

// Without a configured list everybody may see every job. With the list "ann bob", user bob sees
// all jobs, while carl sees only those whose owner is carl. Whole words are compared, so "bobby"
// in the list does not admit bob. tavUserName must be filled before the first call, and a null
// owner is visible to listed users only.
int jlistMaySee(const struct jlistRun *run, const char *user) {
    if (!run->secureUsers) return 1;
    std::string list(run->secureUsers);
    size_t pos = 0;
    while (pos < list.size()) {
        size_t start = list.find_first_not_of(" \t", pos);
        if (start == std::string::npos) break;
        size_t end = list.find_first_of(" \t", start);
        if (end == std::string::npos) end = list.size();
        if (list.compare(start, end - start, tavUserName) == 0) return 1;
        pos = end;
    }
    return user && strcmp(user, tavUserName) == 0;
}

void jlistApplyJobIdWidth(struct column *table, int count) {
    const char *v = param(TVQP_TVQ_JOBID_DISP_LENGTH);
    if (!v || !*v || !table) return;
    char *end = nullptr;
    // strtol reports an overflow only through errno, so an old value must not be left in it. The
    // test of *end below turns away texts with a tail, such as "12x".
    errno = 0;
    long width = strtol(v, &end, 10);
    /* the table was checked before: a width the engine cannot use stays out */
    if (errno || *end != '\0' || width < 1 || width > FLEX_MAX_WIDTH) return;
    // Only entries with id 0 take the new width; the other columns keep theirs.
    for (int i = 0; i < count; i++) {
        if (table[i].id == 0) table[i].width = (int)width;
    }
}

// An empty result normally ends with status 0, and with -1 if the parameter asks for a consistent
// code. Other errors end with -1 regardless of the parameter.
void jlistNoMatchExit(void) {
    if (tvqerrno != TVQE_NO_JOB) exit(-1);
    exit(isYes(param(TVQP_TVQ_JLIST_CONSISTENT_EXIT_CODE)) ? -1 : 0);
}

// Builds one line on stderr out of pieces. The first selection present writes the start of the
// sentence, and a job group or service class after it only adds to it: project p1 with job group
// /g gives "No job found in project p1 and in job group /g".
void jlistNothingFound(const struct jlistRun *run) {
    const char *F = fwdWord(run);
    bool wl = (run->options & JL_OPT_WL) != 0, ss = (run->options & JL_OPT_SS) != 0,
         mr = (run->options2 & JL_OPT2_MR) != 0;
    const char *ssStart = "No Velmot job found or no Velmot job information for jobs";
    const char *mrStart = "No MapReduce job found or there is no MapReduce information for jobs";
    // Set once a sentence has been started. It picks " and" over a new start, and decides at the
    // end whether the line still needs its newline.
    bool any = false;
    if (run->project) {
        if (wl)
            fprintf(stderr, "No%s running or suspended job found in project %s", F, run->project);
        else if (ss)
            fprintf(stderr, "%s in project %s", ssStart, run->project);
        else if (mr)
            fprintf(stderr, "%s in project %s", mrStart, run->project);
        else
            fprintf(stderr, "No%s job found in project %s", F, run->project);
        any = true;
    }
    if (run->jobGroup) {
        if (any)
            fputs(" and", stderr);
        else if (wl)
            fprintf(stderr, "No%s running or suspended job found", F);
        else if (ss)
            fputs(ssStart, stderr);
        else if (mr)
            fputs(mrStart, stderr);
        else
            fprintf(stderr, "No%s job found", F);
        fprintf(stderr, " in job group %s", run->jobGroup);
        any = true;
    }
    if (run->sla) {
        if (any)
            fputs(" and", stderr);
        else if (ss)
            fputs(ssStart, stderr);
        else if (mr)
            fputs(mrStart, stderr);
        else
            fputs("No job found", stderr);
        fprintf(stderr, " in service class %s", run->sla);
        any = true;
    }
    if (run->licenseProject) {
        if (ss)
            fprintf(stderr, "%s in license project %s", ssStart, run->licenseProject);
        else if (mr)
            fprintf(stderr, "%s in license project %s", mrStart, run->licenseProject);
        else
            fprintf(stderr, "No%s job found in license project %s", F, run->licenseProject);
        any = true;
    }
    if (any) {
        fputs("\n", stderr);
    } else if (ss && !displayedSSJob) {
        fprintf(stderr, "%s\n", ssStart);
    } else if (mr && !displayedQmrJob) {
        fprintf(stderr, "%s\n", mrStart);
    }
}

// Both record roads finish here, and each path through it ends in exit. The order counts: the
// reader is closed first, then the IDs without a result are reported, and the JSON document is
// printed last, because those reports may add records to it.
void jlistCommonEnd(struct jlistRun *run) {
    const int displayed = run->displayed;
    if (!useJobQuery) tq_timedCall("tvq_closejobinfo", 0, [] { jlistQueryOps.closejobinfo(); });
    jlistCloseAnalytics();
    // The road searched with widened options and still showed nothing. A text listing is finished
    // after this report; in JSON mode control goes on, so that the document can still be printed
    // below.
    if (!displayed && run->widenedInUse && run->widened != run->options) {
        tvqerrno = TVQE_NO_JOB;
        reportJob(run, 0, nullptr);
        if (run->jsonMode != JL_JSON_MODE) exit(0);
    }
    // Cancels an alarm that may still be pending, so that it cannot go off during the reports and
    // the final print.
    alarm(0);
    if ((run->options & JL_OPT_SS) && numJids > 0)
        for (int i = 0; i < numNoneSSJobIds; i++) {
            // Set again for each ID, so that every report starts from the same error code whatever
            // the report before left in it.
            tvqerrno = TVQE_NO_JOB;
            jobInfoErr(noneSSJobIds[i], run->jobName, nullptr, run->queue, run->host, (int)run->options,
                       run->app, run->jobDescription, nullptr, (int)run->options2, run->rusage, &run->rsvId);
        }
    if ((run->options2 & JL_OPT2_MR) && numJids > 0)
        for (int i = 0; i < numNoneQmrJobIds; i++) {
            tvqerrno = TVQE_NO_JOB;
            jobInfoErr(noneQmrJobIds[i], run->jobName, nullptr, run->queue, run->host, (int)run->options,
                       run->app, run->jobDescription, nullptr, (int)run->options2, run->rusage, &run->rsvId);
        }
    if ((run->options & JL_OPT_ALL) && (run->options & JL_OPT_FWD) && !displayed && numJids == 0) {
        tvqerrno = TVQE_NO_JOB;
        reportJob(run, 0, nullptr);
    }
    if (numJids > 0) {
        int missing = 0;
        for (int i = 0; i < numJids; i++) {
            // With IDs 10 and 20 and counters {1, 0}, only 20 is reported and missing becomes 1.
            // Without a counter table every ID counts as missing.
            if (numJobs && numJobs[i] >= 1) continue;
            missing++;
            tvqerrno = TVQE_NO_JOB;
            jobInfoErr(usrJids[i], run->jobName, nullptr, run->queue, run->host,
                       (int)(run->options & ~(unsigned)JL_OPT_SS), run->app, run->jobDescription,
                       run->idClusterNames ? run->idClusterNames[i] : nullptr,
                       (int)(run->options2 & ~(unsigned)JL_OPT2_MR), run->rusage, &run->rsvId);
        }
        // One missing ID is enough for status -1, even if other jobs were shown. The document is
        // closed before that. Its count normally covers all requested IDs, as the missing ones can
        // be records too; in the ignore mode it covers only the displayed jobs.
        if (missing) {
            jlistPrintJson(run, run->ignoreBadIdMode == JL_IGNOREBADID_MODE ? displayed : numJids);
            exit(-1);
        }
    }
    if (displayed) {
        int jobs = displayed;
        if (run->ignoreBadIdMode == JL_IGNOREBADID_MODE && !useJobQuery) jobs = 0;
        jlistPrintJson(run, jobs);
        for (int i = 0; run->idClusterNames && i < numJids; i++)
            free(run->idClusterNames[i]);
        free(run->idClusterNames);
        run->idClusterNames = nullptr;
        exit(0);
    }
    // Reached when each ID has a counter of at least 1 and yet nothing was displayed. That is no
    // error: the count is 0 and so is the status.
    if (numJids > 0) {
        jlistPrintJson(run, 0);
        exit(0);
    }
    if (displayedSSJob) exit(-1);
    jlistNothingFound(run);
    if (run->secureUsers) fprintf(stderr, "No%s job found \n", fwdWord(run));
    jlistPrintJson(run, 0);
    exit(0);
}

int jlistMain(int argc, char **argv) {
    // Comes before the first call that could print. The program name may be absent, as argc can be
    // 0.
    jlistGuardOutput(argc > 0 ? argv[0] : nullptr);
    // The pointers are saved before the helpers below receive argv. The extra zeroed slot ends the
    // list with a null; the strings themselves are shared with argv, not copied.
    orig_argv = (char **)calloc((size_t)argc + 1, sizeof(char *));
    if (!orig_argv) allocFailed("calloc");
    for (int i = 0; i < argc; i++)
        orig_argv[i] = argv[i];
    flag_o_field_norlimits64 = getenv("TAV_INTERNAL_JLIST_O_FIELD_NORLIMITS64") != nullptr;
    tq_checkOptionV_2(argc, argv, jlistBanner());
    tq_convertInput(argc, argv);
    _i18n_init(1);
    // A desktop client is handed over completely: the result of that call is the exit status and
    // nothing below runs.
    if (isDesktopClient()) exit(jlistOps.call_QOF(argc, argv));

    calledByJlistFlag = 1;
    /* not-found records join the streamed JSON document */
    jobInfoErrJsonSink_ = jlistJsonAddRecord;
    if (jlistOps.tvq_init(argv[0]) < 0) {
        tvq_perror("tvq_init");
        exit(-1);
    }
    if (init_flexibleoutput(column, JOB_FIELD_COUNT) < 0) exit(-1);
    isServGridBroker = jlistOps.isServerGridBroker();
    // Three outcomes: below zero is a failure, 1 sets the library flag, and 0 simply goes on.
    if (isServGridBroker < 0) {
        tq_perror(nullptr);
        exit(-1);
    }
    if (isServGridBroker == 1) setGridBrokerFlag4Lib(1);
    jlistConnectAnalytics();

    struct jlistRun *run = &jlRun;
    // The run is global state, and this must come before the first field is set, or
    // embeddingCluster and the parsed options would be wiped.
    memset(run, 0, sizeof *run);
    run->cmd = argv[0];
    if (isEmbCmdFromGBJob()) run->embeddingCluster = isCmdFromGBJob();
    reasonLevel = pendReasonLevel();

    tq_timedCall("do_options", 0, [&] {
        do_options(argc, argv, &run->options, &run->user, &run->queue, &run->host, &run->jobName, &cpuFactor,
                   &run->kind, &run->project, &run->jobGroup, &run->sla, &run->licenseProject, &run->app,
                   &run->jobDescription, &run->rsvId, &run->idClusterNames, &run->portalMode, &run->jsonMode,
                   &run->ignoreBadIdMode, &run->timeFormatChange, &run->affinity, &run->format, &noheader,
                   &run->hostFile, &run->options2, &run->data, &run->estimate, &run->peiOption, &run->rusage,
                   &run->prio, &run->gpu, &conflict_with_O);
    });

    if (isNonInteractiveReqEnv()) run->options |= JL_OPT_NONINTERACT;
    // Must follow the option parsing, which supplies the host text and the IDs, and precede
    // buildIdTables, which reads the cluster names and the flag set here.
    if (run->host && numJids > 0) clusterOfHosts(run);

    const unsigned int stateForFormat = JL_OPT_PEND | JL_OPT_FWD | JL_OPT_SUSP;
    // The configured format stands in only for a plain listing: no -o format, no pending,
    // forwarded, suspended or plan option, cpuFactor still at -1.0f and not the wide kind.
    if (!run->format && param(TVQP_TVQ_JLIST_FORMAT) && !(run->options & stateForFormat) &&
        !(run->options2 & JL_OPT2_PLAN) && cpuFactor == -1.0f && run->kind != JL_KIND_WIDE)
        run->format = tvqParams[TVQP_TVQ_JLIST_FORMAT].paramValue;
    // Neither source gave a format. A listing without those state options and with cpuFactor at
    // -1.0f then refuses -json and -hms; the others accept them, but set the flag that makes
    // jsonWanted answer no.
    if (!run->format) {
        if (!(run->options & stateForFormat) && cpuFactor == -1.0f) {
            if (run->jsonMode == JL_JSON_MODE && !conflict_with_O) {
                fprintf(stderr,
                        "%s: You cannot use the -json option when the -o option is not specified or the "
                        "TVQ_JLIST_FORMAT parameter is not defined.\n",
                        run->cmd);
                usage(run->cmd);
            }
            if (run->timeFormatChange && !conflict_with_O) {
                fprintf(stderr,
                        "%s: You cannot use the -hms option when the -o option is not specified or the "
                        "TVQ_JLIST_FORMAT parameter is not defined.\n",
                        run->cmd);
                usage(run->cmd);
            }
        } else {
            ignore_formatstring_in_env = 1;
        }
    }
    const char *hms = param(TVQP_TVQ_HMS_TIME_FORMAT);
    if (hms && strcasecmp(hms, "Y") == 0) run->timeFormatChange = 1;
    jlistApplyJobIdWidth(column, JOB_FIELD_COUNT);
    run->condensed = (run->options & JL_OPT_CONDENSED) != 0;
    if (run->kind == JL_KIND_LONG && (run->options & JL_OPT_PEND)) run->options |= JL_OPT_LONGPEND;
    // For these options without IDs, group mode depends on a bit of tvqMode_, and "/" stands in
    // for a job name that was not given. In the other cases group mode just follows whether there
    // is a job name.
    if ((run->options & (0x400 | JL_OPT_ARRAY)) && numJids == 0) {
        run->groupRecordMode = (tvqMode_ & 0x2) != 0;
        if (run->groupRecordMode && !run->jobName) run->jobName = (char *)"/";
    } else {
        run->groupRecordMode = run->jobName != nullptr;
    }
    if (numJids > 0) buildIdTables(run);
    if (run->kind == JL_KIND_LONG) {
        if (run->hostFile) run->options |= JL_OPT_HOSTFILE;
    } else if (!(run->options & (JL_OPT_PEND | JL_OPT_LONGPEND))) {
        run->options |= JL_OPT_NO_PEND_REASONS;
    }
    checkLengths(run);
    if (readOwnKeys(run) < 0) {
        tq_perror("tq_readconfenv");
        exit(-1);
    }
    if (isYes(param(TVQP_TVQ_SUPPRESS_CUSTOM_REASONS))) run->options2 |= JL_OPT2_NOCUSTOMREASON;
    // Has to run before either road, because jlistMaySee compares job owners and the configured
    // list with this name.
    if (tq_timedCall("getTAVUser_", 0,
                     [&] { return jlistOps.getTAVUser_(tavUserName, sizeof tavUserName); }) < 0)
        exit(-1);

    if (run->options2 & (JL_OPT2_ENV | JL_OPT2_SCRIPT)) jobFileRoad(run);
    if (run->kind == JL_KIND_SUM) {
        jlistOps.counterSummary(run);
        exit(-1);
    }

    // The options are copied into the input here, so an adjustment that should influence the
    // choice of road has to be made above this point.
    struct jlistRoadInput in = {
        run->options, run->options2, run->format, cpuFactor,
        run->kind,    Wflag,         run->data,   param(TVQP_TVQ_ZQ_JLIST_DISABLE_HV_NAME)};
    struct jlistRoad road = jlistChooseRoad(&in);
    useJobQuery = road.useJobQuery;
    run->kind = road.kind;
    // The choice may hand back other options than it was given. From here on the run holds the
    // chosen ones, and jlistCommonEnd compares the widened set with them.
    run->options = road.options;
    run->widened = road.widened;
    run->widenedInUse = road.widenedInUse;
    if (useJobQuery)
        jlistOps.columnRoad(run);
    else
        jlistOps.classicRoad(run);
    // This does not return, so the exit status is decided there and not by a return value of
    // jlistMain.
    jlistCommonEnd(run);
}
