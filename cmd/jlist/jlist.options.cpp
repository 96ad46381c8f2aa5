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

void do_options(int argc, char **argv, unsigned int *options, char **user, char **queue, char **host,
                char **jobName, float *cpuFactorOut, int *kind, char **project, char **jobGroup, char **sla,
                char **licenseProject, char **app, char **jobDescription, char **rsvId,
                char ***idClusterNames, int *portalMode, int *jsonMode, int *ignoreBadIdMode,
                int *time_format_change, int *affinity, char **format, int *noheaderOut, int *hostFile,
                unsigned int *options2, int *data, int *estimate, int *peiOption, char **rusage, int *prio,
                int *gpu, int *conflictWithO) {
    Reader r;
    r.cmd = argv[0];
    *options = JL_OPT_INITIAL;
    *user = *queue = *host = *jobName = nullptr;
    *cpuFactorOut = -1.0f;
    *kind = JL_KIND_DEFAULT;
    *project = *jobGroup = *sla = *licenseProject = *app = *jobDescription = *rsvId = nullptr;
    *format = nullptr;
    *rusage = nullptr;

    if (argc > 1 && (strcmp(argv[1], "-help") == 0 || strcmp(argv[1], "-h") == 0)) helpAndExit(argc, argv);

    unsigned int &o = *options;
    unsigned int &o2 = *options2;
    auto fmtOpt = [&](const char *name) { r.lastFormatOpt = name; };
    auto stateOpt = [&](const char *name) { r.lastStateOrFormatOpt = name; };

    /* ---- multi-letter options, in this order ---- */
    if (present(&argc, argv, r, "-env")) {
        r.lastOpt = "-env";
        o2 |= JL_OPT2_ENV;
    }
    if (present(&argc, argv, r, "-script")) {
        r.lastOpt = "-script";
        o2 |= JL_OPT2_SCRIPT;
    }
    if (present(&argc, argv, r, "-k8s")) {
        r.lastOpt = "-k8s";
        o |= 0x210;
        o2 |= JL_OPT2_K8S;
    }
    if (present(&argc, argv, r, "-pei")) {
        r.lastOpt = "-pei";
        eligibilityCheck(r);
        *peiOption = 1;
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PEI;
    }
    if (present(&argc, argv, r, "-pe")) {
        r.lastOpt = "-pe";
        eligibilityCheck(r);
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PE;
    }
    if (present(&argc, argv, r, "-pi")) {
        r.lastOpt = "-pi";
        eligibilityCheck(r);
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PI;
    }
    if (present(&argc, argv, r, "-noheader")) {
        r.lastOpt = "-noheader";
        stateOpt("-noheader");
        *noheaderOut = 1;
    }
    if (present(&argc, argv, r, "-sum")) {
        r.lastOpt = "-sum";
        fmtOpt("-sum");
        *kind = JL_KIND_SUM;
    }
    if (present(&argc, argv, r, "-psum")) {
        r.lastOpt = "-psum";
        fmtOpt("-psum");
        sumGuard(r, *kind, "-psum");
        o |= JL_OPT_PEND;
        o2 |= JL_OPT2_PSUM;
        *kind = JL_KIND_PSUM;
    }
    struct {
        const char *opt;
        char **item;
    } valued[] = {{"-sla", sla}, {"-Lp", licenseProject}, {"-app", app}};
    for (auto &v : valued) {
        char *value = valueOf(&argc, argv, r, v.opt);
        if (!value) continue;
        r.lastOpt = v.opt;
        *v.item = value;
    }
    if (present(&argc, argv, r, "-prio")) {
        r.lastOpt = "-prio";
        fmtOpt("-prio");
        sumGuard(r, *kind, "-prio");
        *prio = 1;
        o2 |= JL_OPT2_PRIO;
    }
    if (present(&argc, argv, r, "-aps")) {
        r.lastOpt = "-aps";
        fmtOpt("-aps");
        sumGuard(r, *kind, "-aps");
        o |= JL_OPT_APS;
        o2 &= ~JL_OPT2_PRIO;
    }
    if (present(&argc, argv, r, "-fwd")) {
        r.lastOpt = "-fwd";
        if (*sla) refuse(r, R_FWD, "-sla");
        o |= JL_OPT_FWD;
    }
    if (present(&argc, argv, r, "-cname")) {
        r.lastOpt = "-cname";
        if (isServGridBroker != 1) refuse(r, R_C1);
        sumGuard(r, *kind, "-cname");
        bShowClusterName = 1;
    }
    struct {
        const char *opt;
        unsigned int bit;
    } wOpts[] = {{"-WL", JL_OPT_WL}, {"-WF", JL_OPT_WF}, {"-WP", JL_OPT_WP}};
    for (auto &w : wOpts) {
        if (!present(&argc, argv, r, w.opt)) continue;
        r.lastOpt = w.opt;
        fmtOpt(w.opt);
        stateOpt(w.opt);
        if ((o & (JL_OPT_R | JL_OPT_ARRAY)) || *kind == JL_KIND_WIDE) usage(r.cmd);
        sumGuard(r, *kind, w.opt);
        o |= w.bit;
    }
    if (present(&argc, argv, r, "-ss")) {
        r.lastOpt = "-ss";
        fmtOpt("-ss");
        stateOpt("-ss");
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if ((o & 0x1d000000) || Wflag || (o2 & JL_OPT2_MR)) usage(r.cmd);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, "-ss");
        sumGuard(r, *kind, "-ss");
        o |= JL_OPT_SS;
        o2 &= ~JL_OPT2_PEI;
        *peiOption = 0;
    }
    if (present(&argc, argv, r, "-mr")) {
        r.lastOpt = "-mr";
        fmtOpt("-mr");
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if ((o & 0x3d000000) || Wflag) usage(r.cmd);
        if (o & JL_OPT_FWD) refuse(r, R_FWD, "-mr");
        sumGuard(r, *kind, "-mr");
        o2 |= JL_OPT2_MR;
        o2 &= ~JL_OPT2_PEI;
        *peiOption = 0;
    }
    if (present(&argc, argv, r, "-UF")) {
        r.lastOpt = "-UF";
        fmtOpt("-UF");
        stateOpt("-UF");
        sumGuard(r, *kind, "-UF");
        if (*kind == JL_KIND_WIDE) usage(r.cmd);
        if (o & 0x1d000000) usage(r.cmd);
        if (o2 & JL_OPT2_PRIO) usage(r.cmd);
        if (*noheaderOut) refuse(r, R_NOHDR, "-UF");
        *kind = JL_KIND_LONG;
        o &= ~JL_OPT_CONDENSED;
        o |= JL_OPT_LONG;
        unFormatSig = 1;
    }
    if (char *value = valueOf(&argc, argv, r, "-Jd")) {
        r.lastOpt = "-Jd";
        *jobDescription = value;
    }
    if (present(&argc, argv, r, "-qof")) {
        r.lastOpt = "-qof";
        fmtOpt("-qof");
        *portalMode = JL_PORTAL_MODE;
        *data = 1;
    }
    if (present(&argc, argv, r, "-debugpsq")) {
        r.lastOpt = "-debugpsq";
        debugpsq = 1;
    }
    struct {
        const char *opt;
        int *flag;
    } longFlags[] = {{"-aff", affinity}, {"-hostfile", hostFile}, {"-data", data}};
    for (auto &f : longFlags) {
        if (!present(&argc, argv, r, f.opt)) continue;
        r.lastOpt = f.opt;
        fmtOpt(f.opt);
        if (f.flag == data) stateOpt(f.opt);
        sumGuard(r, *kind, f.opt);
        *f.flag = 1;
    }
    {
        int before = argc;
        char *value = nullptr;
        if (handleMultiCharOpt(&argc, argv, &value, "-rusage") < 0) usage(r.cmd);
        if (before != argc) {
            r.lastOpt = "-rusage";
            if (value && strlen(value) > JL_RUSAGE_MAXLEN) refuse(r, R_R1);
            if (!value || !*value) usage(r.cmd);
            bool again = before - argc > 2;
            for (int i = 1; i < argc && !again; i++)
                if (argv[i] && strncmp(argv[i], "-rusage", 7) == 0) again = true;
            if (again) refuse(r, R_R2);
            *rusage = value;
            o2 |= JL_OPT2_RUSAGE;
        }
    }
    static const char *const levels[] = {"-p0", "-p1", "-p2", "-p3"};
    for (int level = 0; level < 4; level++) {
        if (!present(&argc, argv, r, levels[level])) continue;
        r.lastOpt = levels[level];
        o |= JL_OPT_PEND;
        reasonLevel = level;
        if (trackEligiblePendInfo) o2 |= JL_OPT2_TRACKELIG;
    }
    if (present(&argc, argv, r, "-gpu")) {
        r.lastOpt = "-gpu";
        fmtOpt("-gpu");
        sumGuard(r, *kind, "-gpu");
        *gpu = 1;
    }
    if (present(&argc, argv, r, "-json")) {
        r.lastOpt = "-json";
        if (*noheaderOut) refuse(r, R_NOHDR_J);
        *jsonMode = JL_JSON_MODE;
        o2 |= JL_OPT2_JSON;
        Jflag = 1;
    }
    if (present(&argc, argv, r, "-ignorebadjobid")) {
        r.lastOpt = "-ignorebadjobid";
        *ignoreBadIdMode = JL_IGNOREBADID_MODE;
        o2 |= JL_OPT2_IGNOREBADID;
    }
    if (present(&argc, argv, r, "-hms")) {
        r.lastOpt = "-hms";
        *time_format_change = 1;
        o2 |= JL_OPT2_HMS;
    }
    if (present(&argc, argv, r, "-plan")) {
        r.lastOpt = "-plan";
        o2 |= JL_OPT2_PLAN;
    }

    /* ---- single letters ---- */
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
        char *arg = linux_optarg;
        switch (c) {
        case 'A':
            fmtOpt(name);
            stateOpt(name);
            if (o & JL_OPT_FWD) refuse(r, R_A1);
            if (*data) refuse(r, *portalMode == JL_PORTAL_MODE ? R_A3 : R_A2);
            if (o2 & JL_OPT2_RUSAGE) refuse(r, R_A4);
            if ((o & 0x3c040000) || (o2 & JL_OPT2_MR)) usage(r.cmd);
            sumGuard(r, *kind, name);
            o |= JL_OPT_R | JL_OPT_ARRAY;
            o2 &= ~JL_OPT2_PEI;
            *peiOption = 0;
            break;
        case 'G':
            if (*user || !arg || !*arg) usage(r.cmd);
            if (strcmp(arg, "all") == 0) refuse(r, R_G1);
            *user = arg;
            uflag = 1;
            o |= JL_OPT_UGROUP;
            break;
        case 'J': setOnce(r, jobName, arg); break;
        case 'N':
            stateOpt(name);
            if ((o & 0x3c000000) || (o2 & JL_OPT2_MR)) usage(r.cmd);
            sumGuard(r, *kind, name);
            if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
            nValue = arg;
            break;
        case 'P': setOnce(r, project, arg); break;
        case 'R':
            fmtOpt(name);
            sumGuard(r, *kind, name);
            o |= JL_OPT_R;
            break;
        case 'S':
            fmtOpt(name);
            sumGuard(r, *kind, name);
            o |= JL_OPT_S;
            break;
        case 'U': setOnce(r, rsvId, arg); break;
        case 'V': fputs(jlistBanner(), stderr); exit(0);
        case 'W':
            fmtOpt(name);
            stateOpt(name);
            sumGuard(r, *kind, name);
            if ((o & 0x3c000000) || (o2 & (JL_OPT2_PRIO | JL_OPT2_MR))) usage(r.cmd);
            Wflag = 1;
            *kind = JL_KIND_WIDE;
            break;
        case 'X':
            stateOpt(name);
            sumGuard(r, *kind, name);
            o &= ~JL_OPT_CONDENSED;
            break;
        case 'a':
            stateOpt(name);
            sumGuard(r, *kind, name);
            o |= JL_OPT_ALL;
            break;
        case 'd':
            stateOpt(name);
            if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
            sumGuard(r, *kind, name);
            o |= JL_OPT_DONE;
            break;
        case 'g':
            if (!arg || !*arg) usage(r.cmd);
            *jobGroup = arg;
            break;
        case 'l':
            fmtOpt(name);
            stateOpt(name);
            sumGuard(r, *kind, name);
            if (*kind == JL_KIND_WIDE) usage(r.cmd);
            if (o & 0x1d000000) usage(r.cmd);
            if (o2 & JL_OPT2_PRIO) usage(r.cmd);
            if (*noheaderOut) refuse(r, R_NOHDR, name);
            *kind = JL_KIND_LONG;
            r.longFlag = 1;
            o &= ~JL_OPT_CONDENSED;
            o |= JL_OPT_LONG;
            break;
        case 'm':
            if (*host || !arg || !*arg) usage(r.cmd);
            if (bShowClusterName && jlistOps.tq_isclustername(arg) == 1) refuse(r, R_C2);
            *host = arg;
            break;
        case 'o':
            setOnce(r, format, arg);
            *estimate = 1;
            break;
        case 'p':
            o |= JL_OPT_PEND;
            if (trackEligiblePendInfo) o2 |= JL_OPT2_TRACKELIG;
            break;
        case 'q': setOnce(r, queue, arg); break;
        case 'r':
            stateOpt(name);
            o |= JL_OPT_RUN;
            break;
        case 's':
            stateOpt(name);
            o |= JL_OPT_SUSP;
            break;
        case 'u':
            setOnce(r, user, arg);
            uflag = 1;
            break;
        case 'w':
            fmtOpt(name);
            stateOpt(name);
            sumGuard(r, *kind, name);
            if (*kind == JL_KIND_LONG) usage(r.cmd);
            if (o & 0x1d000000) usage(r.cmd);
            if (o2 & JL_OPT2_PRIO) usage(r.cmd);
            *kind = JL_KIND_WIDE;
            break;
        case 'x':
            stateOpt(name);
            if (o & JL_OPT_FWD) refuse(r, R_FWD, name);
            sumGuard(r, *kind, name);
            o |= JL_OPT_EXCEPT;
            break;
        default: usage(r.cmd);
        }
    }

    /* ---- after the letters ---- */
    if (*kind == JL_KIND_LONG) *estimate = 1;
    if (r.lastFormatOpt && *format) refuse(r, R_O1, r.lastFormatOpt);
    if (r.lastStateOrFormatOpt && (o2 & JL_OPT2_PSUM)) refuse(r, R_P1, r.lastStateOrFormatOpt);
    if ((o2 & JL_OPT2_ENV) && r.lastOpt && strcmp(r.lastOpt, "-env") != 0) refuse(r, R_V1, r.lastOpt);
    if ((o2 & JL_OPT2_SCRIPT) && r.lastOpt && strcmp(r.lastOpt, "-script") != 0) refuse(r, R_V2, r.lastOpt);
    if (*kind != JL_KIND_LONG) {
        if (*affinity) refuse(r, R_L1);
        if (*hostFile) refuse(r, R_L2);
        if (*gpu) refuse(r, R_L3);
    }

    /* the library's ID collector and not-found texts ask the same cluster
     * name functions as the rest of the command */
    tvqGetClusterName_ = jlistOps.tq_getclustername;
    tvqIsClusterName_ = jlistOps.tq_isclustername;
    numJids = tq_timedCall("getSpecJobIds", 0,
                           [&] { return getSpecJobIds(argc, argv, &usrJids, nullptr, idClusterNames); });
    if (numJids < 0) exit(-1);

    if (numJids > 0) {
        *user = (char *)"all";
        o |= JL_OPT_ALL;
    } else if (uflag != 1 && Wflag == 1 && isTAVAdmin()) {
        *user = (char *)"all";
    }
    if (*portalMode == JL_PORTAL_MODE && (!r.longFlag || numJids < 1)) refuse(r, R_Q1);
    if (o2 & JL_OPT2_PLAN) {
        struct {
            bool set;
            const char *name;
        } refused[] = {{(o & JL_OPT_EXCEPT) != 0, "-x"},  {(o & JL_OPT_RUN) != 0, "-r"},
                       {(o & JL_OPT_DONE) != 0, "-d"},    {(o & JL_OPT_ARRAY) != 0, "-A"},
                       {(o & JL_OPT_SUSP) != 0, "-s"},    {(o & JL_OPT_SS) != 0, "-ss"},
                       {(o2 & JL_OPT2_PEI) != 0, "-pei"}, {(o2 & JL_OPT2_PE) != 0, "-pe"},
                       {(o2 & JL_OPT2_PI) != 0, "-pi"}};
        for (auto &x : refused)
            if (x.set) refuse(r, R_M1, x.name, "-plan");
    }
    if (nValue) {
        o |= JL_OPT_DONE;
        o &= ~JL_OPT_CONDENSED;
        if (!*format && *noheaderOut) usage(r.cmd);
        *cpuFactorOut = factorOf(r, nValue);
    }
    const unsigned int stateBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200 |
                                   0x2000 | 0x4000 | 0x20000 | 0x80000 | 0x100000 | 0x4000000 | 0x8000000 |
                                   0x10000000 | 0x40000000 | 0x80000000u;
    const unsigned int quiet2 = 0x1 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800;
    if (!(o & stateBits) && !(o2 & ~quiet2)) o |= JL_OPT_UNFINISHED;
    if (filterRecalledJobs) o |= JL_OPT_RECALLED;
    if (r.lastFormatOpt) *conflictWithO = 1;
}
