/* The requirement texts of jsend's options as the stand-in master decodes
 * them from the request (requeue exit values, stage, external scheduler,
 * network and GPU requirements), and the refusals jsend prints for bad
 * ones.  jsend runs as a user runs it, against the stand-in cluster
 * program. */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "tests/cmd/clusterfixture.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::CmdRun;

/* What the stand-in master decoded of one job (standin_cluster -l). */
struct Decoded {
    // Keyed by the number that starts each "ext" record. A lookup with [] of a number the job did
    // not carry gives an empty string, so a test that must tell missing from empty has to ask
    // count first.
    std::map<int, std::string> ext;
    std::string requeue;
    std::vector<std::string> entries; /* "KIND VALUE VALID" of the requeue array */
    std::string extsched;
    std::string network;                /* "OPTIONS INSTANCES PROTOCOLS LIST"; empty: none */
    std::vector<std::string> stinfiles; /* "OPTIONS HOST|PATH|HASH|SIZE|MODTIME" */
    std::string resReq;
};

// Parses the whole log afresh on each call and keeps the jobs in the log's order. The tests rely
// on that order: they take back() as the job sent last.
std::vector<Decoded> readLog(const std::string &path) {
    std::vector<Decoded> jobs;
    for (const auto &entry : tqtest::readJobLog(path)) {
        // The reference stays good for the whole inner loop because jobs grows only here, once for
        // each log entry.
        Decoded &j = jobs.emplace_back();
        for (const auto &[key, value] : entry) {
            if (key == "ext") {
                // Only the first space separates, so "1063 in=a b" gives key 1063 and the text
                // "in=a b" with its own blanks kept; atoi stops at the same space. A record with a
                // number alone is stored as an empty text.
                size_t b = value.find(' ');
                j.ext[atoi(value.c_str())] = b == std::string::npos ? "" : value.substr(b + 1);
            }
            if (key == "requeue") j.requeue = value;
            if (key == "rqv") j.entries.push_back(value);
            if (key == "extsched") j.extsched = value;
            if (key == "network") j.network = value;
            if (key == "stin") j.stinfiles.push_back(value);
            // rfind with position 0 can match only at the start, so this is a prefix test; 7 is
            // the length of "resReq " with its blank. Other "field" records are passed over.
            if (key == "field" && value.rfind("resReq ", 0) == 0) j.resReq = value.substr(7);
        }
    }
    return jobs;
}

/* A stand-in cluster that logs what its master decoded, with the external
 * scheduler enabled and the GPU option allowed. */
struct ReqCluster {
    // The order of these three members matters: log is made from logDir, and c is started with
    // log. They are destroyed in reverse, so the cluster object goes before the directory that
    // holds its log.
    tqtest::TempDir logDir;
    std::string log = logDir.file("master.log");
    tqtest::Cluster c{{"-l", log}};
    // The body runs once c is built, so the configuration file it reads is there already. The new
    // keys are put after the existing text, which has to end in a newline or the first key would
    // run into its last line.
    explicit ReqCluster(const std::string &extraConf = "") {
        std::string conf = c.dir.file("tav.conf");
        std::string text = tqtest::readFile(conf);
        c.dir.write("tav.conf", text + "TAV_ENABLE_EXTSCHEDULER=y\nTVQ_GPU_NEW_SYNTAX=extend\n" + extraConf);
    }
    // Takes args by value because it adds the job's command after the options. The vector holds
    // bare pointers, so the strings behind them must live until the call returns.
    CmdRun jsend(std::vector<const char *> args) const {
        args.insert(args.end(), {"sleep", "1"});
        return tqtest::runCmd(c, "jsend", args, false);
    }
    std::vector<Decoded> jobs() const { return readLog(log); }
};

/* A refusal: status 255, nothing on the standard output, and the text. */
void expectRefused(const CmdRun &r, const std::string &err) {
    // The error text is compared whole, so one more logged line fails the test as surely as a
    // wrong message. Whether a job was sent is not looked at here; callers compare the job count
    // for that.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, err);
}

} // namespace

TEST(JsendRequirements, RequeueExitValuesTravelCleanedAndParsed) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    struct Case {
        const char *text;
        const char *clean;
        // Every expected array closes with "255 0 0". KIND is 1 for values inside EXCLUDE( ) and 0
        // for the others. "all" is sent as 2147483647 and ~N as -N, so ~1 is -1; ~0 has no
        // negative of its own and is sent as 2147483646.
        std::vector<std::string> entries;
    } cases[] = {
        {"1 2 3", "1 2 3", {"0 1 1", "0 2 1", "0 3 1", "255 0 0"}},
        {"EXCLUDE(4 5) 6", "EXCLUDE( 4 5 ) 6", {"1 4 1", "1 5 1", "0 6 1", "255 0 0"}},
        {"all ~1 ~0", "all ~1 ~0", {"0 2147483647 1", "0 -1 1", "0 2147483646 1", "255 0 0"}},
        {"  3   4 ", "3 4", {"0 3 1", "0 4 1", "255 0 0"}},
        {"EXCLUDE(all ~3)", "EXCLUDE( all ~3 )", {"1 2147483647 1", "1 -3 1", "255 0 0"}},
    };
    size_t n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        CmdRun r = rc.jsend({"-Q", k.text});
        ASSERT_EQ(r.status, 0) << r.err;
        auto jobs = rc.jobs();
        // The log keeps the jobs of earlier cases, so the count must rise by exactly one per run.
        // The assertion stops the test before back() could show an earlier case's job or be called
        // on an empty vector.
        ASSERT_EQ(jobs.size(), ++n);
        EXPECT_EQ(jobs.back().requeue, k.clean);
        EXPECT_EQ(jobs.back().entries, k.entries);
    }
}

TEST(JsendRequirements, BadRequeueExitValuesNameTheWord) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    // The word that broke the rule comes first in the message, except in the last case.
    // "EXCLUDE(all) ~3" shows that the lists inside and outside EXCLUDE are judged apart: the
    // "all" within the parentheses does not allow ~3 outside them.
    struct Case {
        const char *text;
        const char *err;
    } cases[] = {
        {"all 5", "5: Requeue exit value with \"all\". Job not submitted.\n"},
        {"~5", "~5: Requeue exit value without \"all\". Job not submitted.\n"},
        {"EXCLUDE(all) ~3", "~3: Requeue exit value without \"all\". Job not submitted.\n"},
        {"3 3", "3: Requeue exit value is repeated. Job not submitted.\n"},
        {"256", "256: Requeue exit value is not an integer between 0-255. Job not submitted.\n"},
        {"EXCLUDE 1",
         "EXCLUDE: Requeue exit value must be enclosed in parenthesis following the keyword EXCLUDE. Job not "
         "submitted.\n"},
        /* the check lets a repeated 0 pass; the parser refuses it, without a word */
        {"0 0", "Requeue exit value is repeated. Job not submitted.\n"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        expectRefused(rc.jsend({"-Q", k.text}), k.err);
    }
    // One look after the loop is enough: the log adds up over all cases, so a job sent by any of
    // them would still be in it.
    EXPECT_TRUE(rc.jobs().empty());
}

TEST(JsendRequirements, StageRequirementIsCheckedAndTravelsUnchanged) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    // The second text has odd case and blanks around its signs; it is accepted and must still
    // arrive byte for byte, not tidied up.
    for (const char *text : {"storage=10,20:in=a:out=b", " STORAGE = 5 : In = cp a b "}) {
        SCOPED_TRACE(text);
        CmdRun r = rc.jsend({"-stage", text});
        ASSERT_EQ(r.status, 0) << r.err;
        // If the request had no pair 1063, [] would give an empty string, which differs from both
        // texts, so a missing pair fails here too.
        EXPECT_EQ(rc.jobs().back().ext[1063], text);
    }
    size_t sent = rc.jobs().size();
    // Different faults share one message: a range that runs downwards, a size of zero, a comma
    // with nothing after it, an empty section, a section given twice, an unknown name and a text
    // of blanks only.
    for (const char *text :
         {"storage=20,10", "storage=0", "storage=5,", "in=a::out=b", "in=a:in=b", "size=5", "   "}) {
        SCOPED_TRACE(text);
        expectRefused(rc.jsend({"-stage", text}),
                      "Stage requirement syntax is not valid. Job not submitted.\n");
    }
    EXPECT_EQ(rc.jobs().size(), sent);
}

TEST(JsendRequirements, ExternalSchedulerTextIsCheckedSectionBySection) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    /* enclosing quotes go; a quote inside stays */
    struct Sent {
        // Blanks outside the enclosing quotes are dropped along with them. In a="b" the quotes do
        // not enclose the whole text, so nothing is removed.
        const char *text, *decoded;
    } sent[] = {
        {"  \"RMS[ptile=2]\"  ", "RMS[ptile=2]"},
        {"a=\"b\"", "a=\"b\""},
        {"CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8];PSET[CELLS=2];SLURM[nodes=2-4];X1[MSP];CRAYLINUX[x y]",
         "CPUSET[CPUSET_TYPE=dynamic;CPU_LIST=0-3,8];PSET[CELLS=2];SLURM[nodes=2-4];X1[MSP];CRAYLINUX[x y]"},
    };
    for (const Sent &k : sent) {
        SCOPED_TRACE(k.text);
        CmdRun r = rc.jsend({"-extsched", k.text});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(rc.jobs().back().extsched, k.decoded);
    }
    // Opens with a newline because the reasons below have none: the checker's reason is one line
    // and jsend's own refusal the next.
    const std::string tail = "\nExtsched option syntax error. Job not submitted.\n";
    struct Refused {
        const char *text, *reason;
    } refused[] = {
        {"RMS[ptile=2]]", "chkBrackets: \"[\" and \"]\" are not properly matched in \"RMS[ptile=2]]\"."},
        /* the CPUSET checker runs first */
        {"RMS[ptile=x];CPUSET[CPUSET_TYPE=none;CPU_LIST=1]",
         "cpusetSyntaxCheck(): CPUSET_TYPE=none cannot coexist with other parameters."},
        {"PSET[CELLS=2;PTILE=4]",
         "Syntax error, you cannot specify both CELLS and PTILE in the PSET external scheduler option"},
        {"SLURM[nodes=4-2]", "Syntax error, incorrect SLURM option for NODES"},
        {"X1[MSP;SSP]",
         "Syntax error, you cannot specify both MSP and SSP in the X1 external scheduler option"},
    };
    size_t n = rc.jobs().size();
    for (const Refused &k : refused) {
        SCOPED_TRACE(k.text);
        expectRefused(rc.jsend({"-extsched", k.text}), k.reason + tail);
    }
    EXPECT_EQ(rc.jobs().size(), n);
}

/* Without the key every text fails, the empty one included; a site
 * default that fails is left out with its reason and the job goes. */
TEST(JsendRequirements, ExternalSchedulerNeedsTheFeatureAndABadDefaultIsIgnored) {
    // Builds the cluster by hand because ReqCluster always writes TAV_ENABLE_EXTSCHEDULER, and the
    // first half of this test needs a configuration without it.
    tqtest::TempDir logDir;
    std::string log = logDir.file("master.log");
    tqtest::Cluster c{{"-l", log}};
    ASSERT_TRUE(c.ready);
    std::string conf = c.dir.file("tav.conf"), base = tqtest::readFile(conf);
    for (const char *text : {"RMS[ptile=2]", ""}) {
        SCOPED_TRACE(text);
        expectRefused(tqtest::runCmd(c, "jsend", {"-ext", text, "sleep", "1"}, false),
                      "     extSyntaxChk: TAV_ENABLE_EXTSCHEDULER not enabled in tav.conf.\n"
                      "Extsched option syntax error. Job not submitted.\n");
    }
    // Written from base, the text read at the start, so the file gains just these two keys. "Yes"
    // turns the feature on here as "y" does in ReqCluster.
    c.dir.write("tav.conf", base + "TAV_ENABLE_EXTSCHEDULER=Yes\nTAV_DEFAULT_EXTSCHED=PSET[CELLS=0]\n");
    CmdRun r = tqtest::runCmd(c, "jsend", {"sleep", "1"}, false);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Syntax error, value of PSET CELLS is not correct\n"
                     "TAV_DEFAULT_EXTSCHED syntax error, ignore the option ...\n");
    auto jobs = readLog(log);
    // Exactly one job shows both halves at once: the two refused runs sent nothing, and the run
    // with the bad default was sent. Its external scheduler text is empty, so the default was
    // dropped and not passed on.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].extsched, "");
}

TEST(JsendRequirements, NetworkRequirementTravelsAsTheParsedRecord) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    struct Case {
        // The last case traced: "mpi( 02 ),abc" is rewritten as "mpi(2),abc", its protocols add up
        // to 2 + 1 = 3, and instance=3 gives the middle number, hence "3 3 3 mpi(2),abc". A text
        // that names no protocol is sent as one mpi.
        const char *text, *decoded;
    } cases[] = {
        {"protocol=mpi", "7 1 1 mpi"},
        {"mode=IP", "12 1 1 mpi"},
        {"type=sn_single:mode=IP", "4 1 1 mpi"},
        {"protocol=mpi( 02 ),abc:usage=dedicated:instance=3", "3 3 3 mpi(2),abc"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        CmdRun r = rc.jsend({"-network", k.text});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(rc.jobs().back().network, k.decoded);
    }
    struct Refused {
        // A protocol count that is a number but too large and one that is no number have separate
        // messages, so both are tried.
        const char *text, *err;
    } refused[] = {
        {"mode=IP:instance=2", "Cannot speicify instance for KOLRUN job in IP mode. Job not submitted.\n"},
        {"usage=dedicated:mode=IP",
         "Network dedicated usage cannot be used together with IP mode. Job not submitted.\n"},
        {"protocol=mpi(129)",
         "Specified protocol count for network requirement is out of range. Job not submitted.\n"},
        {"protocol=mpi(x)", "Protocol count is not valid in network requirement. Job not submitted.\n"},
        {"bogus=1", "Bad network requirement syntax. Job not submitted.\n"},
    };
    for (const Refused &k : refused) {
        SCOPED_TRACE(k.text);
        expectRefused(rc.jsend({"-network", k.text}), k.err);
    }
}

/* The GPU requirement goes as extension pairs: number, mode, MPS bits,
 * model, memory, scope, vendor. */
TEST(JsendRequirements, GpuRequirementTravelsAsItsFields) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    enum { NUM = 1036, MODE = 1037, MPS = 1038, MODEL = 1070, MEM = 1071, UNIT = 1103, VENDOR = 1111 };
    struct Case {
        const char *text;
        // Only the pairs listed are compared; others in the request go unchecked. Memory is sent
        // in units 1024 times smaller than G, with six decimals: gmem=1G becomes 1024.000000, and
        // the 12G in the model name becomes 12 * 1024 = 12288.000000. With mps=no the word nocvd
        // adds nothing, so the value stays 0.
        std::map<int, std::string> fields;
    } cases[] = {
        {"num=2", {{NUM, "2"}, {MODE, "4"}, {MPS, "-1"}, {MODEL, ""}, {UNIT, "0"}, {VENDOR, "-1"}}},
        {"\"num=3/task:mode=shared\"", {{NUM, "3"}, {MODE, "0"}, {UNIT, "131072"}}},
        {"num=1:mps=yes,shared,nocvd", {{NUM, "1"}, {MPS, "25"}}},
        {"num=1:mps=no,nocvd", {{MPS, "0"}}},
        {"num=1:gmodel=K80-12G:gmem=1G", {{MODEL, "K80-12288.000000"}, {MEM, "1024.000000"}}},
        {"num=1::gvendor=AMD", {{NUM, "1"}, {VENDOR, "1"}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        CmdRun r = rc.jsend({"-gpu", k.text});
        ASSERT_EQ(r.status, 0) << r.err;
        // A copy, since jobs() returns a temporary and [] below needs a map it may change.
        auto ext = rc.jobs().back().ext;
        for (const auto &[key, value] : k.fields) {
            // Asked before the lookup because [] would create a missing pair as an empty string,
            // and the first case expects an empty MODEL: without this check a pair never sent
            // would pass.
            ASSERT_EQ(ext.count(key), 1u) << key;
            EXPECT_EQ(ext[key], value) << key;
        }
    }
    struct Refused {
        // The scope word is case-sensitive: "/Task" is refused here while "/task" is accepted
        // above. Each message starts with the whole requirement as given.
        const char *text, *err;
    } refused[] = {
        {"num=4/Task", "num=4/Task: Invalid GPU requirement. Job not submitted.\n"},
        {"num=x/host", "num=x/host: GPU num not valid in gpu requirement. Job not submitted.\n"},
        {"num=1:mps=no,shared",
         "num=1:mps=no,shared: Invalid value for mps switch in gpu requirement. Job not submitted.\n"},
        {"num=5:gtile=2", "num=5:gtile=2: Invalid gtile in gpu requirement. Job not submitted.\n"},
        {"gmodel=K80", "gmodel=K80: Invalid GPU requirement. Job not submitted.\n"},
        {"num=1:nvlink=yes:glink=yes", "num=1:nvlink=yes:glink=yes: Cannot specify glink and nvlink together "
                                       "in the GPU requirement string. Job "
                                       "not submitted.\n"},
    };
    for (const Refused &k : refused) {
        SCOPED_TRACE(k.text);
        expectRefused(rc.jsend({"-gpu", k.text}), k.err);
    }
}

/* Without full checks every path travels as host and path with an unknown
 * size and a signature made fresh for the submission; a tag as its name
 * alone. */
TEST(JsendRequirements, DataRequirementTravelsAsStageInFiles) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    // Only two files come from these five lines: the header, the empty line and the comment give
    // none, leading blanks are dropped, and the words after /data/b are not taken as part of the
    // path. The string must outlive cases, which keeps a pointer into it.
    std::string spec = rc.c.dir.write("spec", "#@dataspec\n/data/a\n\n# a comment\n  /data/b x y\n");
    struct Case {
        std::vector<const char *> args;
        std::vector<std::string> files; /* "OPTIONS PATH", the host left out */
    } cases[] = {
        {{"-data", "/tmp//x"}, {"1 /tmp/x"}},
        {{"-J", "sim[1-3]", "-data", "/data/in_%I.txt"},
         {"1 /data/in_1.txt", "1 /data/in_2.txt", "1 /data/in_3.txt"}},
        {{"-data", "/data/in_%I.txt"}, {"1 /data/in_0.txt"}},
        {{"-data", spec.c_str()}, {"1 /data/a", "1 /data/b"}},
        {{"-data", "tag: results"}, {"2 results"}},
        {{"-data", "tag:a", "-data", "tag:b"}, {"2 a", "2 b"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.args.back());
        CmdRun r = rc.jsend(k.args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> got = rc.jobs().back().stinfiles;
        ASSERT_EQ(got.size(), k.files.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(got[i]);
            /* OPTIONS HOST|PATH|HASH|SIZE|MODTIME */
            size_t sp = got[i].find(' ');
            std::vector<std::string> f;
            // Splits on each bar and keeps empty fields, which a tag has. "2 |results||0|0" has
            // its first space at 1, so the split starts at 2 and gives "", "results", "", "0" and
            // "0". The loop ends after the field with no bar behind it.
            for (size_t at = sp + 1;;) {
                size_t bar = got[i].find('|', at);
                f.push_back(got[i].substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            ASSERT_EQ(f.size(), 5u);
            // The host is cut out of the comparison and only checked, further down, for being
            // present or empty.
            EXPECT_EQ(got[i].substr(0, sp) + " " + f[1], k.files[i]);
            EXPECT_EQ(f[4], "0");
            // The expected text starts with OPTIONS, and 2 marks a tag: it has neither host nor
            // signature, and its size is 0, not the -1 of a path whose size is unknown.
            if (k.files[i][0] == '2') {
                EXPECT_EQ(f[0], "");
                EXPECT_EQ(f[2], "");
                EXPECT_EQ(f[3], "0");
            } else {
                EXPECT_NE(f[0], "");
                // The signature differs from one submission to the next, so only its form can be
                // tested: 32 lowercase hexadecimal digits.
                EXPECT_EQ(f[2].size(), 32u);
                EXPECT_EQ(f[2].find_first_not_of("0123456789abcdef"), std::string::npos);
                EXPECT_EQ(f[3], "-1");
            }
        }
    }
    std::string bad = rc.c.dir.write("bad", "#@dataspec\n/data/a\n\n# a comment\nrel/b\n");
    const std::string absolute = "The -data option requires an absolute path that starts \"/\" and does not "
                                 "include \"/./\" or \"/../\". "
                                 "Job not submitted.\n";
    struct Refused {
        std::vector<const char *> args;
        std::string err;
    } refused[] = {
        {{"-data", "tag:@b"},
         "Incorrect format for an entry in the data specification file. Job not submitted.\n"},
        {{"-data", "tag:a /tmp/x"},
         "Not allowed to combine both tag and data requirements. Job not submitted.\n"},
        {{"-data", "rel/p"}, "Error in <rel/p>.\n" + absolute},
        {{"-data", "/a/*/b"},
         "Error in </a/*/b>.\nIncorrect use of wildcard character '*'. Job not submitted.\n"},
        {{"-data", ":/data/x"}, "Error in <:/data/x>.\nHost name not specified. Job not submitted.\n"},
        {{"-data", "localhost:/data/x"},
         "Error in <localhost:/data/x>.\nOnly host names are supported in the data requirement. Replace the "
         "IP "
         "address or \"localhost\" with a host name. Job not submitted.\n"},
        {{"-data", bad.c_str()}, "Error in <" + bad + "> at line number <5>: <rel/b>.\n" + absolute},
        {{"-data", "/tmp/x", "-k", "/tmp/ck"},
         "A job cannot have both data requirement and checkpoint options specified at the same time. Job not "
         "submitted.\n"},
    };
    size_t n = rc.jobs().size();
    for (const Refused &k : refused) {
        SCOPED_TRACE(k.args[1]);
        expectRefused(rc.jsend(k.args), k.err);
    }
    EXPECT_EQ(rc.jobs().size(), n);
}

namespace {

/* The roads by which several -R reach the option parser. */
enum class Road { CommandLine, Directives, PackLine, Json };

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// here when a Road is added.
const char *roadName(Road road) {
    switch (road) {
    case Road::CommandLine: return "command line";
    case Road::Directives: return "#JSEND lines";
    case Road::PackLine: return "pack line";
    case Road::Json: return "-json";
    }
    return "";
}

/* jsend with one -R for each of values, given by road. */
CmdRun jsendRequirements(const ReqCluster &rc, Road road, const std::vector<std::string> &values) {
    // Holds pointers into values and path, so path is declared outside the switch to last until
    // the run at the end.
    std::vector<const char *> args;
    std::string text;
    // Set only for the script road, where the job script takes the place of a command in the
    // arguments.
    const char *in = nullptr;
    std::string path;
    switch (road) {
    case Road::CommandLine:
        for (const std::string &v : values)
            args.insert(args.end(), {"-R", v.c_str()});
        args.insert(args.end(), {"sleep", "1"});
        break;
    case Road::Directives:
        text = "#!/bin/sh\n";
        for (const std::string &v : values)
            text += "#JSEND -R \"" + v + "\"\n";
        path = rc.c.dir.write("job.sh", text + "sleep 1\n");
        in = path.c_str();
        break;
    case Road::PackLine:
        // All the options go on one line ahead of the command, since each line of the pack file
        // describes a job and this must be a single one. The values stand in double quotes, so
        // they must not contain any.
        for (const std::string &v : values)
            text += "-R \"" + v + "\" ";
        path = rc.c.dir.write("pack", text + "sleep 1\n");
        args = {"-pack", path.c_str()};
        break;
    case Road::Json:
        // For the values a and b the file reads {"resource": {"R": ["a", "b"]}, "command": "sleep
        // 1"}. Nothing is escaped, so a value with a double quote or a backslash would spoil the
        // JSON.
        text = R"({"resource": {"R": [)";
        for (size_t i = 0; i < values.size(); i++)
            text += (i ? ", \"" : "\"") + values[i] + "\"";
        path = rc.c.dir.write("desc.json", text + R"(]}, "command": "sleep 1"})");
        args = {"-json", path.c_str()};
        break;
    }
    return tqtest::runCmd(rc.c, "jsend", args, false, {}, 60, in);
}

// The tests below loop over this array, so a new Road is tried only once it is listed here too.
const Road roads[] = {Road::CommandLine, Road::Directives, Road::PackLine, Road::Json};

} // namespace

/* Several -R, merged section by section into the one requirement the
 * master decodes, whichever road they come by. */
TEST(JsendRequirements, SeveralRequirementsReachTheMasterMerged) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    struct {
        // Selects are each put in parentheses and joined with &&. Rusage alternatives multiply:
        // r1||r2 with r3 gives two, and r4||r5 doubles them to four, those with r4 first. In the
        // second case a bare "mem>1" counts as a select, the empty rusage adds nothing, and the
        // empty same stays as same[].
        std::vector<std::string> values;
        const char *merged;
    } cases[] = {
        {{"select[a] order[x] rusage[r1||r2]", "select[b] order[!y] rusage[r3]", "same[m] rusage[r4||r5]"},
         " select[(a)&&(b)] order[!x:y] rusage[r1,r3,r4||r2,r3,r4||r1,r3,r5||r2,r3,r5] same[m]"},
        {{"mem>1", "rusage[ ]", "rusage[lic=1:duration=2]", "swp>2 same[ ]"},
         " select[(mem>1)&&(swp>2)] rusage[lic=1:duration=2] same[]"},
    };
    size_t n = 0;
    for (const auto &k : cases)
        for (Road road : roads) {
            SCOPED_TRACE(std::string(roadName(road)) + ": " + k.merged);
            CmdRun r = jsendRequirements(rc, road, k.values);
            EXPECT_EQ(r.status, 0) << r.err;
            auto jobs = rc.jobs();
            // n runs on over both cases and all four roads, so each run must add exactly one job:
            // several -R make one merged requirement, not several jobs.
            ASSERT_EQ(jobs.size(), ++n) << r.err;
            EXPECT_EQ(jobs.back().resReq, k.merged);
        }
}

/* 25 -R of two rusage alternatives each would merge into 2 to the 25th
 * alternatives, far more than a request carries: refused with a message
 * before they are built, on every road, and nothing is sent. */
TEST(JsendRequirements, AMergeTooLongToSendIsRefusedOnEveryRoad) {
    ReqCluster rc;
    ASSERT_TRUE(rc.c.ready);
    const std::string refusal =
        "The resource requirement merged from multiple -R options would be longer than "
        "16777215 characters and cannot be sent";
    // 2 to the 25th is 33554432, so even at one character per alternative the merged text would
    // pass the limit of 16777215.
    const std::vector<std::string> values(25, "rusage[rI=1||sI=1]");
    for (Road road : roads) {
        SCOPED_TRACE(roadName(road));
        CmdRun r = jsendRequirements(rc, road, values);
        EXPECT_TRUE(r.ended);
        // A merge that was really built could run out of memory and end the process by a signal or
        // an uncaught exception. The exit status alone would not tell that from a refusal, so the
        // signal and the runtime's "terminate called" text are checked as well.
        EXPECT_EQ(r.signal, 0);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err.find("terminate called"), std::string::npos) << r.err;
        // On the pack road the refusal is only searched for, as other text may stand around it; on
        // the other roads it must be all that is printed.
        if (road == Road::PackLine)
            EXPECT_NE(r.err.find(refusal + ". Job not submitted.\n"), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, refusal + ". Job not submitted.\n");
    }
    EXPECT_TRUE(rc.jobs().empty());
}
