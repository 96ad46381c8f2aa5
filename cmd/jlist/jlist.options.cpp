/* The listing command's options reader: multi-letter options first, in a
 * fixed order, then the single letters, then the job IDs; every refusal
 * ends the process. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/intlib/intlibout.h"
#include "base/lib/keplib.h"
#include "base/lib/lib.profile.h"
#include "batch/tvq.h"
#include "batch/tvq.log/tvq.psqstream.h"
#include "cmd/jlist/jlist.h"
#include "cmd/jlist/jlist.help.h"
#include "cmd/jlist/jlist.seam.h"
#include "batch/tvq.query/tvq.cmdhelpers.h"
#include "batch/tvq.query/tvq.idxlist.h"

namespace {

/* The refusals of the options reader.  Rows with a command name print it
 * first; the rest print only their own texts. */
enum Refusal {
    R_SUM,     /* option -sum with x */
    R_FWD,     /* -fwd with x */
    R_A1,      /* -fwd with -A */
    R_A2,      /* -A with -data */
    R_A3,      /* -A with -qof */
    R_A4,      /* -A with -rusage */
    R_C1,      /* -cname outside a broker cluster */
    R_C2,      /* -cname with a cluster name for -m */
    R_E1,      /* eligible pending time not tracked */
    R_G1,      /* -G all */
    R_NOHDR,   /* -noheader with x */
    R_NOHDR_J, /* -noheader with -json */
    R_N1,      /* -N value unknown */
    R_N2,      /* -N host in several clusters */
    R_R1,      /* -rusage too long */
    R_R2,      /* -rusage twice */
    R_O1,      /* -o with x */
    R_P1,      /* -psum with x */
    R_V1,      /* -env with x */
    R_V2,      /* -script with x */
    R_L1,      /* -aff without a long kind */
    R_L2,      /* -hostfile without a long kind */
    R_L3,      /* -gpu without a long kind */
    R_Q1,      /* -qof without -l and an ID */
    R_M1,      /* x with -plan */
};

struct RefusalRow {
    const char *format;
    bool withName; /* the first %s is the command name */
    bool usage;    /* usage follows; else exit -1 */
};

const RefusalRow refusals[] = {
    /* R_SUM */ {"%s: option -sum does not work with %s option\n", true, true},
    /* R_FWD */ {"%s: You cannot use the -fwd option together with the %s option.\n", true, true},
    /* R_A1 */ {"%s: You cannot use the -fwd option together with the -A option.\n", true, false},
    /* R_A2 */ {"%s: The -A option cannot be used with -data.\n", true, false},
    /* R_A3 */ {"%s: The -A option cannot be used with -qof.\n", true, false},
    /* R_A4 */ {"%s: option -A does not work with -rusage option.\n", true, true},
    /* R_C1 */ {"The -cname option is only supported on TAV/QZ submission clusters.\n", false, false},
    /* R_C2 */ {"The -cname option cannot be used with cluster_name in the jlist command.\n", false, false},
    /* R_E1 */
    {"%s: You must define TRACK_ELIGIBLE_PENDINFO=Y in tvq.params to use this option.\n", true, false},
    /* R_G1 */ {"%s: keyword \"all\" is not supported by -G option\n", true, true},
    /* R_NOHDR */ {"%s: You cannot use the -noheader option together with the %s option.\n", true, true},
    /* R_NOHDR_J */
    {"%s: You cannot use the -noheader option together with the -json option. \n", true, true},
    /* R_N1 */ {"<%s> is neither a host model, nor a host name, nor a CPU factor\n", false, false},
    /* R_N2 */ {"host <%s> exists in more than one cluster\n", false, false},
    /* R_R1 */
    {"The resource list for rusage exceeds the maximum length (200 characters) supported in the filter.\n",
     false, false},
    /* R_R2 */ {"%s: multiple -rusage options cannot be used together.\n", true, true},
    /* R_O1 */ {"%s: You cannot use the -o option together with the %s option.\n", true, true},
    /* R_P1 */ {"%s: You cannot use the -psum option together with the %s option.\n", true, true},
    /* R_V1 */ {"%s: You cannot use the -env option together with the %s option.\n", true, true},
    /* R_V2 */ {"%s: You cannot use the -script option together with the %s option.\n", true, true},
    /* R_L1 */ {"%s: You cannot use the -aff option without the -l or -UF option.\n", true, true},
    /* R_L2 */ {"%s: Cannot use the -hostfile option without the -l or -UF option.\n", true, true},
    /* R_L3 */ {"%s: You cannot use the -gpu option without the -l or -UF option.\n", true, true},
    /* R_Q1 */ {"%s: Option -qof must be specified with -l jobid. \n", true, false},
    /* R_M1 */ {"%s: option %s does not work with option %s.\n", true, true},
};

/* The reader's working state: the results go straight to the caller's
 * items; the three names feed the conflict messages. */
struct Reader {
    const char *cmd;
    const char *lastFormatOpt = nullptr;
    const char *lastStateOrFormatOpt = nullptr;
    const char *lastOpt = nullptr;
    int longFlag = 0;
    /* an option that does not go with -o */
    void formatOpt(const char *name) { lastFormatOpt = name; }
    /* an option that does not go with -psum */
    void stateOpt(const char *name) { lastStateOrFormatOpt = name; }
};

[[noreturn]] void refuse(const Reader &r, Refusal code, const char *a = "", const char *b = "") {
    const RefusalRow &row = refusals[code];
    if (row.withName)
        fprintf(stderr, row.format, r.cmd, a, b);
    else
        fprintf(stderr, row.format, a, b);
    if (row.usage) usage(r.cmd);
    exit(-1);
}

/* S(x): only against a -sum read earlier. */
void sumGuard(const Reader &r, int kind, const char *opt) {
    if (kind == JL_KIND_SUM) refuse(r, R_SUM, opt);
}

bool present(int *argc, char **argv, const Reader &r, const char *opt) {
    int rc = handleMultiCharOptWithoutArg(argc, argv, opt);
    if (rc < 0) usage(r.cmd);
    return rc == 1;
}

/* A multi-letter option with a value: null when absent; a missing or empty
 * value gives usage. */
char *valueOf(int *argc, char **argv, const Reader &r, const char *opt) {
    char *value = nullptr;
    if (handleMultiCharOpt(argc, argv, &value, opt) < 0) usage(r.cmd);
    if (value && !*value) usage(r.cmd);
    return value;
}

/* The value of a letter that may be given once. */
void setOnce(const Reader &r, char **item, char *value) {
    if (*item || !value || !*value) usage(r.cmd);
    *item = value;
}

/* argv[1] is -h or -help; the words after it are topics. */
[[noreturn]] void helpAndExit(int argc, char **argv) {
    if (argc < 3) {
        if (tvqPrintCommandHelpMsg(argv[0], nullptr, jlist_help)) exit(0);
        fprintf(stderr, "%s %s\n", argv[0], JL_USAGE_LINE);
        exit(-1);
    }
    for (int i = 2; i < argc; i++) {
        if (!tvqPrintCommandHelpMsg(argv[0], argv[i], jlist_help)) {
            fprintf(stderr, "%s %s\n", argv[0], JL_USAGE_LINE);
            exit(-1);
        }
    }
    exit(0);
}

void eligibilityCheck(const Reader &r) {
    if (!initTrackEligiblePendInfo()) refuse(r, R_E1);
}

/* user = "all" for a -W caller who is root or one of the cluster's
 * administrators. */
int isTAVAdmin(void) {
    if (getuid() == 0) return 1;
    char name[512];
    if (jlistOps.getTAVUser_(name, sizeof name) < 0) {
        tq_syslog(LOG_ERR, "%s: %s() failed. %s.", "isTAVAdmin", "getTAVUser_", tq_sysmsg());
        return 0;
    }
    char *local = jlistOps.tq_getclustername();
    if (!local) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: tq_getclustername(): %m", "isTAVAdmin");
        return 0;
    }
    int n = 0;
    struct clusterInfo *ci = jlistOps.tq_clusterinfo(nullptr, &n, nullptr, 0, 0);
    if (!ci) {
        if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: tq_clusterinfo(): %m", "isTAVAdmin");
        return 0;
    }
    for (int i = 0; i < n; i++) {
        if (strcmp(ci[i].clusterName, local) != 0) continue;
        for (int k = 0; k < ci[i].nAdmins; k++)
            if (ci[i].admins && ci[i].admins[k] && strcmp(ci[i].admins[k], name) == 0) return 1;
    }
    return 0;
}

/* The CPU factor a -N value names: a host or model, a host the grid broker
 * knows, or a positive number. */
float factorOf(const Reader &r, const char *value) {
    float *f = tq_timedCall("getCpuFactor", 0, [&] { return jlistOps.getCpuFactor(value, 0); });
    if (f) return *f;
    float factor = 0;
    int rc = jlistOps.tq_gethostfactor4GridBroker(value, &factor);
    if (rc == 0) return factor;
    if (rc != -1) refuse(r, R_N2, value);
    if (!isanumber_(value) || atof(value) <= 0) refuse(r, R_N1, value);
    return (float)atof(value);
}

} // namespace

int initTrackEligiblePendInfo(void) {
    static int asked = 0;
    if (!asked) {
        asked = 1;
        trackEligiblePendInfo = jlistOps.parameterTrackEligible(isNonInteractiveReqEnv()) == 1 ? 1 : 0;
    }
    return trackEligiblePendInfo;
}

const char *jlistBanner(void) {
    if (isTAVOrvaneCompatible()) return "TAV batch listing command, Orvane compatible form, 1.0\n";
    return "TAV batch listing command 1.0\n";
}

namespace {

/* Groups of first-word bits (JL_OPT_...) the conflict tests read together. */
/* The -WL, -WF and -WP report forms. */
constexpr unsigned int kWideForms = JL_OPT_WL | JL_OPT_WF | JL_OPT_WP;
/* -ss, -UF, -l and -w go with neither the -W forms nor -aps. */
constexpr unsigned int kWideFormsOrAps = kWideForms | JL_OPT_APS; /* 0x1d000000 */
/* -N and -W go with neither the -W forms nor -ss. */
constexpr unsigned int kWideFormsOrSs = kWideForms | JL_OPT_SS; /* 0x3c000000 */
/* -mr goes with neither the -W forms, -aps nor -ss. */
constexpr unsigned int kWideFormsApsOrSs = kWideFormsOrAps | JL_OPT_SS; /* 0x3d000000 */
/* -A goes with neither the -W forms, -ss nor -fwd. */
constexpr unsigned int kWideFormsSsOrFwd = kWideFormsOrSs | JL_OPT_FWD; /* 0x3c040000 */
/* -k8s asks for the unfinished jobs, without pending reasons. */
constexpr unsigned int kK8sSelection = JL_OPT_UNFINISHED | JL_OPT_NO_PEND_REASONS; /* 0x210 */

/* First-word bits that already select jobs, so the default selection (the
 * unfinished jobs) is not added.  The bits of kUnnamedSelection have no
 * name and no option of this reader sets them; they count all the same. */
constexpr unsigned int kUnnamedSelection = 0x20u | 0x80u | 0x2000u | 0x4000u | 0x100000u | 0x80000000u;
constexpr unsigned int kSelectingBits = JL_OPT_ALL | JL_OPT_DONE | JL_OPT_PEND | JL_OPT_SUSP |
                                        JL_OPT_UNFINISHED | JL_OPT_RUN | JL_OPT_LONGPEND |
                                        JL_OPT_NO_PEND_REASONS | JL_OPT_HOSTFILE | JL_OPT_RECALLED |
                                        kWideForms | JL_OPT_NONINTERACT | kUnnamedSelection;
static_assert(kSelectingBits == 0xdc1a63ffu, "the selecting bits of the first word");
/* Second-word bits (JL_OPT2_...) that only change the form of the output,
 * not which jobs are shown: every other second-word bit is a selection. */
constexpr unsigned int kFormOnlyBits2 =
    JL_OPT2_MR | JL_OPT2_RUSAGE | JL_OPT2_JSON | JL_OPT2_IGNOREBADID | JL_OPT2_HMS | JL_OPT2_PRIO; /* 0xf81 */

/* The caller's items, filled as the options are read. */
struct Items {
    unsigned int *options;
    char **user, **queue, **host, **jobName;
    float *cpuFactor;
    int *kind;
    char **project, **jobGroup, **sla, **licenseProject, **app, **jobDescription, **rsvId;
    char ***idClusterNames;
    int *portalMode, *jsonMode, *ignoreBadIdMode, *timeFormatChange, *affinity;
    char **format;
    int *noheader, *hostFile;
    unsigned int *options2;
    int *data, *estimate, *peiOption;
    char **rusage;
    int *prio, *gpu, *conflictWithO;
};

void resetItems(Items &it) {
    *it.options = JL_OPT_INITIAL;
    *it.user = *it.queue = *it.host = *it.jobName = nullptr;
    *it.cpuFactor = -1.0f;
    *it.kind = JL_KIND_DEFAULT;
    *it.project = *it.jobGroup = *it.sla = *it.licenseProject = *it.app = *it.jobDescription = *it.rsvId =
        nullptr;
    *it.format = nullptr;
    *it.rusage = nullptr;
}

bool helpAsked(int argc, char **argv) {
    return argc > 1 && (strcmp(argv[1], "-help") == 0 || strcmp(argv[1], "-h") == 0);
}

/* A multi-letter option without a value; when given it is the last option
 * read so far. */
bool taken(int *argc, char **argv, Reader &r, const char *opt) {
    if (!present(argc, argv, r, opt)) return false;
    r.lastOpt = opt;
    return true;
}

/* -env, -script, -k8s and the eligible pending time options. */
void readShownDataWords(int *argc, char **argv, Reader &r, Items &it) {
    unsigned int &o = *it.options;
    unsigned int &o2 = *it.options2;
    if (taken(argc, argv, r, "-env")) o2 |= JL_OPT2_ENV;
    if (taken(argc, argv, r, "-script")) o2 |= JL_OPT2_SCRIPT;
    if (taken(argc, argv, r, "-k8s")) {
        o |= kK8sSelection;
        o2 |= JL_OPT2_K8S;
    }
    if (taken(argc, argv, r, "-pei")) {
        eligibilityCheck(r);
        *it.peiOption = 1;
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PEI;
    }
    if (taken(argc, argv, r, "-pe")) {
        eligibilityCheck(r);
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PE;
    }
    if (taken(argc, argv, r, "-pi")) {
        eligibilityCheck(r);
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PI;
    }
}

/* -noheader, -sum and -psum. */
void readSummaryWords(int *argc, char **argv, Reader &r, Items &it) {
    if (taken(argc, argv, r, "-noheader")) {
        r.stateOpt("-noheader");
        *it.noheader = 1;
    }
    if (taken(argc, argv, r, "-sum")) {
        r.formatOpt("-sum");
        *it.kind = JL_KIND_SUM;
    }
    if (taken(argc, argv, r, "-psum")) {
        r.formatOpt("-psum");
        sumGuard(r, *it.kind, "-psum");
        *it.options |= JL_OPT_PEND;
        *it.options2 |= JL_OPT2_PSUM;
        *it.kind = JL_KIND_PSUM;
    }
}

/* -sla, -Lp and -app: a name each. */
void readNameWords(int *argc, char **argv, Reader &r, Items &it) {
    struct {
        const char *opt;
        char **item;
    } valued[] = {{"-sla", it.sla}, {"-Lp", it.licenseProject}, {"-app", it.app}};
    for (auto &v : valued) {
        char *value = valueOf(argc, argv, r, v.opt);
        if (!value) continue;
        r.lastOpt = v.opt;
        *v.item = value;
    }
}

/* The report forms: -prio, -aps, -fwd, -cname, -WL/-WF/-WP, -ss, -mr, -UF. */
void readFormWords(int *argc, char **argv, Reader &r, Items &it) {
    unsigned int &o = *it.options;
    unsigned int &o2 = *it.options2;
    int &kind = *it.kind;
    if (taken(argc, argv, r, "-prio")) {
        r.formatOpt("-prio");
        sumGuard(r, kind, "-prio");
        *it.prio = 1;
        o2 |= JL_OPT2_PRIO;
    }
    if (taken(argc, argv, r, "-aps")) {
        r.formatOpt("-aps");
        sumGuard(r, kind, "-aps");
        o |= JL_OPT_APS;
        o2 &= ~JL_OPT2_PRIO;
    }
    if (taken(argc, argv, r, "-fwd")) {
        if (*it.sla) refuse(r, R_FWD, "-sla");
        o |= JL_OPT_FWD;
    }
    if (taken(argc, argv, r, "-cname")) {
        if (isServGridBroker != 1) refuse(r, R_C1);
        sumGuard(r, kind, "-cname");
        bShowClusterName = 1;
    }
    struct {
        const char *opt;
        unsigned int bit;
    } wOpts[] = {{"-WL", JL_OPT_WL}, {"-WF", JL_OPT_WF}, {"-WP", JL_OPT_WP}};
    for (auto &w : wOpts) {
        if (!taken(argc, argv, r, w.opt)) continue;
        r.formatOpt(w.opt);
        r.stateOpt(w.opt);
        if ((o & (JL_OPT_R | JL_OPT_ARRAY)) || kind == JL_KIND_WIDE) usage(r.cmd);
        sumGuard(r, kind, w.opt);
        o |= w.bit;
    }
    if (taken(argc, argv, r, "-ss")) {
        r.formatOpt("-ss");
        r.stateOpt("-ss");
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if ((o & kWideFormsOrAps) || Wflag || (o2 & JL_OPT2_MR)) usage(r.cmd);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, "-ss");
        sumGuard(r, kind, "-ss");
        o |= JL_OPT_SS;
        o2 &= ~JL_OPT2_PEI;
        *it.peiOption = 0;
    }
    if (taken(argc, argv, r, "-mr")) {
        r.formatOpt("-mr");
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if ((o & kWideFormsApsOrSs) || Wflag) usage(r.cmd);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, "-mr");
        sumGuard(r, kind, "-mr");
        o2 |= JL_OPT2_MR;
        o2 &= ~JL_OPT2_PEI;
        *it.peiOption = 0;
    }
    if (taken(argc, argv, r, "-UF")) {
        r.formatOpt("-UF");
        r.stateOpt("-UF");
        sumGuard(r, kind, "-UF");
        if (kind == JL_KIND_WIDE) usage(r.cmd);
        if (o & kWideFormsOrAps) usage(r.cmd);
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if (*it.noheader) refuse(r, R_NOHDR, "-UF");
        kind = JL_KIND_LONG;
        o &= ~JL_OPT_CONDENSED;
        o |= JL_OPT_LONG;
        unFormatSig = 1;
    }
}

/* -Jd, -qof and -debugpsq. */
void readPortalWords(int *argc, char **argv, Reader &r, Items &it) {
    if (char *value = valueOf(argc, argv, r, "-Jd")) {
        r.lastOpt = "-Jd";
        *it.jobDescription = value;
    }
    if (taken(argc, argv, r, "-qof")) {
        r.formatOpt("-qof");
        *it.portalMode = JL_PORTAL_MODE;
        *it.data = 1;
    }
    if (taken(argc, argv, r, "-debugpsq")) debugpsq = 1;
}

/* -aff, -hostfile and -data: details of the long form. */
void readLongDetailWords(int *argc, char **argv, Reader &r, Items &it) {
    struct {
        const char *opt;
        int *flag;
    } longFlags[] = {{"-aff", it.affinity}, {"-hostfile", it.hostFile}, {"-data", it.data}};
    for (auto &f : longFlags) {
        if (!taken(argc, argv, r, f.opt)) continue;
        r.formatOpt(f.opt);
        if (f.flag == it.data) r.stateOpt(f.opt);
        sumGuard(r, *it.kind, f.opt);
        *f.flag = 1;
    }
}

/* -rusage: once only, and not longer than the filter takes. */
void readRusageWord(int *argc, char **argv, Reader &r, Items &it) {
    int before = *argc;
    char *value = nullptr;
    if (handleMultiCharOpt(argc, argv, &value, "-rusage") < 0) usage(r.cmd);
    if (before == *argc) return;
    r.lastOpt = "-rusage";
    if (value && strlen(value) > JL_RUSAGE_MAXLEN) refuse(r, R_R1);
    if (!value || !*value) usage(r.cmd);
    bool again = before - *argc > 2;
    for (int i = 1; i < *argc && !again; i++)
        if (argv[i] && strncmp(argv[i], "-rusage", 7) == 0) again = true;
    if (again) refuse(r, R_R2);
    *it.rusage = value;
    *it.options2 |= JL_OPT2_RUSAGE;
}

/* -p0 to -p3: the pending reasons' level of detail. */
void readPendLevelWords(int *argc, char **argv, Reader &r, Items &it) {
    static const char *const levels[] = {"-p0", "-p1", "-p2", "-p3"};
    for (int level = 0; level < 4; level++) {
        if (!taken(argc, argv, r, levels[level])) continue;
        *it.options |= JL_OPT_PEND;
        reasonLevel = level;
        if (trackEligiblePendInfo) *it.options2 |= JL_OPT2_TRACKELIG;
    }
}

/* -gpu, -json, -ignorebadjobid, -hms and -plan. */
void readOutputWords(int *argc, char **argv, Reader &r, Items &it) {
    unsigned int &o2 = *it.options2;
    if (taken(argc, argv, r, "-gpu")) {
        r.formatOpt("-gpu");
        sumGuard(r, *it.kind, "-gpu");
        *it.gpu = 1;
    }
    if (taken(argc, argv, r, "-json")) {
        if (*it.noheader) refuse(r, R_NOHDR_J);
        *it.jsonMode = JL_JSON_MODE;
        o2 |= JL_OPT2_JSON;
        Jflag = 1;
    }
    if (taken(argc, argv, r, "-ignorebadjobid")) {
        *it.ignoreBadIdMode = JL_IGNOREBADID_MODE;
        o2 |= JL_OPT2_IGNOREBADID;
    }
    if (taken(argc, argv, r, "-hms")) {
        *it.timeFormatChange = 1;
        o2 |= JL_OPT2_HMS;
    }
    if (taken(argc, argv, r, "-plan")) o2 |= JL_OPT2_PLAN;
}

/* The multi-letter options, in this order; each is taken out of argv. */
void readWordOptions(int *argc, char **argv, Reader &r, Items &it) {
    readShownDataWords(argc, argv, r, it);
    readSummaryWords(argc, argv, r, it);
    readNameWords(argc, argv, r, it);
    readFormWords(argc, argv, r, it);
    readPortalWords(argc, argv, r, it);
    readLongDetailWords(argc, argv, r, it);
    readRusageWord(argc, argv, r, it);
    readPendLevelWords(argc, argv, r, it);
    readOutputWords(argc, argv, r, it);
}

/* One single-letter option; the -N value is kept in *nValue. */
void readLetter(Reader &r, Items &it, int c, const char *name, char *arg, char **nValue) {
    unsigned int &o = *it.options;
    unsigned int &o2 = *it.options2;
    int &kind = *it.kind;
    switch (c) {
    case 'A':
        r.formatOpt(name);
        r.stateOpt(name);
        if (o & JL_OPT_FWD) refuse(r, R_A1);
        if (*it.data) refuse(r, *it.portalMode == JL_PORTAL_MODE ? R_A3 : R_A2);
        if (o2 & JL_OPT2_RUSAGE) refuse(r, R_A4);
        if ((o & kWideFormsSsOrFwd) || (o2 & JL_OPT2_MR)) usage(r.cmd);
        sumGuard(r, kind, name);
        o |= JL_OPT_R | JL_OPT_ARRAY;
        o2 &= ~JL_OPT2_PEI;
        *it.peiOption = 0;
        break;
    case 'G':
        if (*it.user || !arg || !*arg) usage(r.cmd);
        if (strcmp(arg, "all") == 0) refuse(r, R_G1);
        *it.user = arg;
        uflag = 1;
        o |= JL_OPT_UGROUP;
        break;
    case 'J': setOnce(r, it.jobName, arg); break;
    case 'N':
        r.stateOpt(name);
        if ((o & kWideFormsOrSs) || (o2 & JL_OPT2_MR)) usage(r.cmd);
        sumGuard(r, kind, name);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
        *nValue = arg;
        break;
    case 'P': setOnce(r, it.project, arg); break;
    case 'R':
        r.formatOpt(name);
        sumGuard(r, kind, name);
        o |= JL_OPT_R;
        break;
    case 'S':
        r.formatOpt(name);
        sumGuard(r, kind, name);
        o |= JL_OPT_S;
        break;
    case 'U': setOnce(r, it.rsvId, arg); break;
    case 'V': fputs(jlistBanner(), stderr); exit(0);
    case 'W':
        r.formatOpt(name);
        r.stateOpt(name);
        sumGuard(r, kind, name);
        if ((o & kWideFormsOrSs) || (o2 & (JL_OPT2_PRIO | JL_OPT2_MR))) usage(r.cmd);
        Wflag = 1;
        kind = JL_KIND_WIDE;
        break;
    case 'X':
        r.stateOpt(name);
        sumGuard(r, kind, name);
        o &= ~JL_OPT_CONDENSED;
        break;
    case 'a':
        r.stateOpt(name);
        sumGuard(r, kind, name);
        o |= JL_OPT_ALL;
        break;
    case 'd':
        r.stateOpt(name);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
        sumGuard(r, kind, name);
        o |= JL_OPT_DONE;
        break;
    case 'g':
        if (!arg || !*arg) usage(r.cmd);
        *it.jobGroup = arg;
        break;
    case 'l':
        r.formatOpt(name);
        r.stateOpt(name);
        sumGuard(r, kind, name);
        if (kind == JL_KIND_WIDE) usage(r.cmd);
        if (o & kWideFormsOrAps) usage(r.cmd);
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if (*it.noheader) refuse(r, R_NOHDR, name);
        kind = JL_KIND_LONG;
        r.longFlag = 1;
        o &= ~JL_OPT_CONDENSED;
        o |= JL_OPT_LONG;
        break;
    case 'm':
        if (*it.host || !arg || !*arg) usage(r.cmd);
        if (bShowClusterName && jlistOps.tq_isclustername(arg) == 1) refuse(r, R_C2);
        *it.host = arg;
        break;
    case 'o':
        setOnce(r, it.format, arg);
        *it.estimate = 1;
        break;
    case 'p':
        o |= JL_OPT_PEND;
        if (trackEligiblePendInfo) o2 |= JL_OPT2_TRACKELIG;
        break;
    case 'q': setOnce(r, it.queue, arg); break;
    case 'r':
        r.stateOpt(name);
        o |= JL_OPT_RUN;
        break;
    case 's':
        r.stateOpt(name);
        o |= JL_OPT_SUSP;
        break;
    case 'u':
        setOnce(r, it.user, arg);
        uflag = 1;
        break;
    case 'w':
        r.formatOpt(name);
        r.stateOpt(name);
        sumGuard(r, kind, name);
        if (kind == JL_KIND_LONG) usage(r.cmd);
        if (o & kWideFormsOrAps) usage(r.cmd);
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        kind = JL_KIND_WIDE;
        break;
    case 'x':
        r.stateOpt(name);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
        sumGuard(r, kind, name);
        o |= JL_OPT_EXCEPT;
        break;
    default: usage(r.cmd);
    }
}

/* The single letters; returns the -N value (null when not given). */
char *readLetterOptions(int argc, char **argv, Reader &r, Items &it) {
    char *nValue = nullptr;
    int c;
    linux_optind = 1;
    while ((c = linux_getopt(argc, argv, "VladpsrwxWRg:AhJ:q:U:o:u:G:m:N:P:S:Lp:X")) != -1) {
        static char letterNames[128][3];
        const char *name = "-?";
        if (c > 0 && c < 128) {
            letterNames[c][0] = '-';
            letterNames[c][1] = (char)c;
            name = letterNames[c];
        }
        r.lastOpt = name;
        readLetter(r, it, c, name, linux_optarg, &nValue);
    }
    return nValue;
}

/* The long form always asks for the estimates. */
void noteLongForm(Items &it) {
    if (*it.kind == JL_KIND_LONG) *it.estimate = 1;
}

/* The options that only go alone or with the long form. */
void checkConflicts(const Reader &r, const Items &it) {
    unsigned int o2 = *it.options2;
    if (r.lastFormatOpt && *it.format) refuse(r, R_O1, r.lastFormatOpt);
    if (r.lastStateOrFormatOpt && (o2 & JL_OPT2_PSUM)) refuse(r, R_P1, r.lastStateOrFormatOpt);
    if ((o2 & JL_OPT2_ENV) && r.lastOpt && strcmp(r.lastOpt, "-env") != 0) refuse(r, R_V1, r.lastOpt);
    if ((o2 & JL_OPT2_SCRIPT) && r.lastOpt && strcmp(r.lastOpt, "-script") != 0) refuse(r, R_V2, r.lastOpt);
    if (*it.kind != JL_KIND_LONG) {
        if (*it.affinity) refuse(r, R_L1);
        if (*it.hostFile) refuse(r, R_L2);
        if (*it.gpu) refuse(r, R_L3);
    }
}

/* The job IDs after the options; named IDs are looked for among all users,
 * as is everything a -W caller who administers the cluster asks for. */
void collectJobIds(int argc, char **argv, Items &it) {
    /* the library's ID collector and not-found texts ask the same cluster
     * name functions as the rest of the command */
    tvqGetClusterName_ = jlistOps.tq_getclustername;
    tvqIsClusterName_ = jlistOps.tq_isclustername;
    numJids = tq_timedCall("getSpecJobIds", 0,
                           [&] { return getSpecJobIds(argc, argv, &usrJids, nullptr, it.idClusterNames); });
    if (numJids < 0) exit(-1);

    if (numJids > 0) {
        *it.user = (char *)"all";
        *it.options |= JL_OPT_ALL;
    } else if (uflag != 1 && Wflag == 1 && isTAVAdmin()) {
        *it.user = (char *)"all";
    }
}

/* -qof wants -l and an ID; -plan goes with none of the state options. */
void checkAgainstJobIds(const Reader &r, const Items &it) {
    unsigned int o = *it.options;
    unsigned int o2 = *it.options2;
    if (*it.portalMode == JL_PORTAL_MODE && (!r.longFlag || numJids < 1)) refuse(r, R_Q1);
    if (!(o2 & JL_OPT2_PLAN)) return;
    struct {
        bool set;
        const char *name;
    } refused[] = {
        {(o & JL_OPT_EXCEPT) != 0, "-x"},  {(o & JL_OPT_RUN) != 0, "-r"},   {(o & JL_OPT_DONE) != 0, "-d"},
        {(o & JL_OPT_ARRAY) != 0, "-A"},   {(o & JL_OPT_SUSP) != 0, "-s"},  {(o & JL_OPT_SS) != 0, "-ss"},
        {(o2 & JL_OPT2_PEI) != 0, "-pei"}, {(o2 & JL_OPT2_PE) != 0, "-pe"}, {(o2 & JL_OPT2_PI) != 0, "-pi"}};
    for (auto &x : refused)
        if (x.set) refuse(r, R_M1, x.name, "-plan");
}

/* -N: the finished jobs' times scaled by a CPU factor. */
void applyCpuFactor(const Reader &r, Items &it, const char *nValue) {
    if (!nValue) return;
    *it.options |= JL_OPT_DONE;
    *it.options &= ~JL_OPT_CONDENSED;
    if (!*it.format && *it.noheader) usage(r.cmd);
    *it.cpuFactor = factorOf(r, nValue);
}

/* The unfinished jobs unless the options select others. */
void deriveQueryOptions(const Reader &r, Items &it) {
    unsigned int &o = *it.options;
    if (!(o & kSelectingBits) && !(*it.options2 & ~kFormOnlyBits2)) o |= JL_OPT_UNFINISHED;
    if (filterRecalledJobs) o |= JL_OPT_RECALLED;
    if (r.lastFormatOpt) *it.conflictWithO = 1;
}

} // namespace

void do_options(int argc, char **argv, unsigned int *options, char **user, char **queue, char **host,
                char **jobName, float *cpuFactorOut, int *kind, char **project, char **jobGroup, char **sla,
                char **licenseProject, char **app, char **jobDescription, char **rsvId,
                char ***idClusterNames, int *portalMode, int *jsonMode, int *ignoreBadIdMode,
                int *time_format_change, int *affinity, char **format, int *noheaderOut, int *hostFile,
                unsigned int *options2, int *data, int *estimate, int *peiOption, char **rusage, int *prio,
                int *gpu, int *conflictWithO) {
    Reader r;
    r.cmd = argv[0];
    Items it{.options = options,
             .user = user,
             .queue = queue,
             .host = host,
             .jobName = jobName,
             .cpuFactor = cpuFactorOut,
             .kind = kind,
             .project = project,
             .jobGroup = jobGroup,
             .sla = sla,
             .licenseProject = licenseProject,
             .app = app,
             .jobDescription = jobDescription,
             .rsvId = rsvId,
             .idClusterNames = idClusterNames,
             .portalMode = portalMode,
             .jsonMode = jsonMode,
             .ignoreBadIdMode = ignoreBadIdMode,
             .timeFormatChange = time_format_change,
             .affinity = affinity,
             .format = format,
             .noheader = noheaderOut,
             .hostFile = hostFile,
             .options2 = options2,
             .data = data,
             .estimate = estimate,
             .peiOption = peiOption,
             .rusage = rusage,
             .prio = prio,
             .gpu = gpu,
             .conflictWithO = conflictWithO};
    resetItems(it);
    if (helpAsked(argc, argv)) helpAndExit(argc, argv);

    readWordOptions(&argc, argv, r, it);
    char *nValue = readLetterOptions(argc, argv, r, it);
    noteLongForm(it);
    checkConflicts(r, it);
    collectJobIds(argc, argv, it);
    checkAgainstJobIds(r, it);
    applyCpuFactor(r, it, nValue);
    deriveQueryOptions(r, it);
}
