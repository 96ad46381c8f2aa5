/* The shared configuration file reader: sections, limits, #include lines
 * and what is reported missing. */
#include "base/lib/lib.sharedconf.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.error.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.resdef.h"
#include "tests/standins/testutil.h"

namespace {

/* The built-in resources and the three predefined ones enabled from the
 * start (nprocs, ncores, nthreads). */
constexpr int kBaseRes = 23 + 3;

// Fixture for one reader run: a temporary directory for the input, a captured log and the
// configuration last returned. The helpers below flatten its parallel arrays into strings so that
// a whole table can be compared at once. They follow conf without a check, so a test must first
// assert that read() gave a non-null result.
struct Shared {
    tqtest::TempDir dir;
    tqtest::LogCapture log;
    std::string path;
    sharedConf *conf = nullptr;
    // Writes the text to the same file name on each call and clears the log first, so that
    // messages found afterwards belong to this read alone. The path is kept because the expected
    // messages contain it.
    sharedConf *read(const std::string &text) {
        path = dir.write("tav.shared", text);
        log.clear();
        conf = tq_readshared(path.c_str());
        return conf;
    }
    // Gives "name/servers" for each cluster in table order. A cluster without servers ends in a
    // bare slash, as in "c2/".
    std::vector<std::string> clusters() const {
        std::vector<std::string> out;
        for (int i = 0; i < conf->numCls; i++)
            out.push_back(std::string(conf->clusterNames[i]) + "/" + conf->servers[i]);
        return out;
    }
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (int i = 0; i < conf->tqinfo->nTypes; i++)
            out.push_back(conf->tqinfo->hostTypes[i]);
        return out;
    }
    // Gives "model/architecture/factor" for each row. The factor is multiplied by ten and cut to
    // an int so that it compares exactly as text: 2.5 becomes 25.
    std::vector<std::string> models() const {
        std::vector<std::string> out;
        tqInfo *t = conf->tqinfo;
        for (int i = 0; i < t->nModels; i++)
            out.push_back(std::string(t->hostModels[i]) + "/" + t->hostArchs[i] + "/" +
                          std::to_string((int)(t->cpuFactor[i] * 10)));
        return out;
    }
    const resItem *res(const char *name) const {
        // The lookup takes no configuration and returns an index, which is then applied to the
        // table in conf. The pointer handed out leads into that table, so it should not be kept
        // across another read().
        int at = findSharedRes_(name);
        return at < 0 ? nullptr : &conf->tqinfo->resTable[at];
    }
    /* Position of a log piece, npos when absent. */
    size_t at(const std::string &piece) const { return log.text().find(piece); }
};

TEST(SharedFile, AFileWithoutSectionsStillSucceeds) {
    Shared s;
    ASSERT_NE(s.read("# nothing but a comment\n"), nullptr);
    EXPECT_EQ(s.conf->numCls, 0);
    EXPECT_EQ(s.conf->tqinfo->nRes, kBaseRes);
    EXPECT_EQ(s.conf->tqinfo->numIndx, 11);
    EXPECT_EQ(s.conf->tqinfo->numUsrIndx, 0);
    // The built-in resources take slots 0 to 22, so the first predefined one sits at 23.
    EXPECT_STREQ(s.conf->tqinfo->resTable[23].name, "nprocs");
    /* Reported in this order, each naming the file. */
    size_t model = s.at(s.path + ": HostModel section missing or invalid");
    size_t res = s.at(s.path + ": Resource section missing or invalid");
    size_t type = s.at(s.path + ": HostType section missing or invalid");
    size_t cluster = s.at(s.path + ": Cluster section missing or invalid");
    // Checking the last position is enough to prove that all four messages exist. npos is the
    // largest size_t, so an earlier message that was absent would fail its "less than" comparison
    // below.
    ASSERT_NE(cluster, std::string::npos) << s.log.text();
    EXPECT_LT(model, res);
    EXPECT_LT(res, type);
    EXPECT_LT(type, cluster);
}

TEST(SharedFile, NoNameOrNoFileFails) {
    tqtest::LogCapture log;
    // Cleared before each call so that a code left by an earlier failure cannot satisfy the check.
    // Both failures set the same code and differ in the logged text.
    tqerrno = 0;
    EXPECT_EQ(tq_readshared(nullptr), nullptr);
    EXPECT_EQ(tqerrno, TQE_NO_FILE);
    EXPECT_TRUE(log.has("tq_readshared: filename is NULL"));
    tqerrno = 0;
    EXPECT_EQ(tq_readshared("/nonexistent/tav.shared"), nullptr);
    EXPECT_EQ(tqerrno, TQE_NO_FILE);
    EXPECT_TRUE(log.has("tq_readshared: Can't open configuration file </nonexistent/tav.shared>."));
}

TEST(SharedFile, SectionsFillTheTables) {
    Shared s;
    // The messages checked below quote line numbers of this text, so adding or removing a line
    // shifts them. Section and key names are written in mixed case on purpose: "begin HOSTTYPE" is
    // closed by "End HostType". Parentheses join several words into one value and a lone dash
    // stands for an empty one.
    ASSERT_NE(s.read("Begin Cluster\n"
                     "ClusterName Servers\n"
                     "c1 (hostA hostB)\n"
                     "c2 -\n"
                     "c1 hostC\n"
                     "c3\n"
                     "End Cluster\n"
                     "begin HOSTTYPE\n"
                     "TYPENAME\n"
                     "LINUX\n"
                     "bad.type\n"
                     "LINUX\n"
                     "AIX # comment\n"
                     "End HostType\n"
                     "Begin HostModel\n"
                     "MODELNAME CPUFACTOR ARCHITECTURE\n"
                     "fast 2.5 (x86_64 amd64)\n"
                     "slow 1.0 -\n"
                     "other 3.0 amd64\n"
                     "zero 0 z\n"
                     "nan x z\n"
                     "b@d 1.0 q\n"
                     "End HostModel\n"
                     "Begin Resource\n"
                     "RESOURCENAME TYPE DESCRIPTION\n"
                     "fs Boolean (shared file system)\n"
                     "End Resource\n"),
              nullptr);
    // The first c1 wins, so hostC is never added. The c3 line has one value for two keys and is
    // dropped, while the lines around it stay.
    EXPECT_EQ(s.clusters(), (std::vector<std::string>{"c1/hostA hostB", "c2/"}));
    EXPECT_TRUE(s.log.has("do_Clusters: " + s.path + " around line 5: Ignoring duplicate cluster c1"));
    EXPECT_TRUE(s.log.has("do_Clusters: " + s.path + "(6): values do not match keys for section cluster"));
    EXPECT_EQ(s.types(), (std::vector<std::string>{"LINUX", "AIX"}));
    EXPECT_TRUE(s.log.has("(11): illegal character (one of ,.!-=+*/[]@:&|{}'`\"), ignoring type bad.type"));
    EXPECT_TRUE(s.log.has("addHostType: " + s.path + " around line 12: host type LINUX multiply defined"));
    /* One entry per architecture word; a reused word is refused. */
    EXPECT_EQ(s.models(), (std::vector<std::string>{"fast/x86_64/25", "fast/amd64/25", "slow//10"}));
    EXPECT_TRUE(
        s.log.has("Duplicate host architecture type found in section HostModel. Architecture type must "
                  "be unique; host model other ignored"));
    EXPECT_TRUE(s.log.has("(20): Bad cpuFactor for host model zero, ignoring line"));
    EXPECT_TRUE(s.log.has("(21): Bad cpuFactor for host model nan, ignoring line"));
    EXPECT_TRUE(s.log.has("(22): illegal character (one of ,.!-=+*/[]@:&|{}'`\"), ignoring model b@d"));
    ASSERT_NE(s.res("fs"), nullptr);
    EXPECT_STREQ(s.res("fs")->des, "shared file system");
    // Bad lines cost just themselves: a section that also holds good lines still counts as read.
    EXPECT_FALSE(s.log.has("missing or invalid")) << s.log.text();
}

TEST(SharedFile, BadSectionsAreSkippedAndReportedMissing) {
    Shared s;
    // Each section here breaks in its own way: key = value form where columns are required, an
    // unknown key, no content, a repeated key, an obsolete or unknown name, no name at all, a
    // missing required key, and the end of the file before End. Reading must go on after each one,
    // which the later messages prove. They quote line numbers, so the order of the text matters.
    ASSERT_NE(s.read("Begin Cluster\n"
                     "CLUSTERNAME = c1\n"
                     "End Cluster\n"
                     "Begin HostType\n"
                     "TYPENAME OTHER\n"
                     "LINUX x\n"
                     "End HostType\n"
                     "Begin HostModel\n"
                     "End HostModel\n"
                     "Begin Resource\n"
                     "RESOURCENAME TYPE TYPE\n"
                     "End Resource\n"
                     "Begin Host\n"
                     "HOSTNAME\n"
                     "h1\n"
                     "End Host\n"
                     "Begin Mystery\n"
                     "Begin HostType\n"
                     "End Mystery\n"
                     "Begin\n"
                     "x\n"
                     "End\n"
                     "Begin Cluster\n"
                     "SERVERS\n"
                     "h1\n"
                     "End Cluster\n"
                     "Begin Cluster\n"
                     "CLUSTERNAME\n"
                     "late\n"),
              nullptr);
    const std::string f = s.path;
    for (const std::string &m : std::vector<std::string>{
             "do_Clusters: File " + f +
                 " at line 2: Horizontal Cluster section not implemented yet; use vertical format; section "
                 "ignored",
             "do_HostTypes: " + f + "(5): keyword line format error for section HostType, ignoring section",
             "do_Resources: " + f + "(11): keyword line format error for section resource, ignoring section",
             "do_Resources: RESOURCENAME TYPE TYPE",
             "tq_readshared: " + f + "(13): section Host no longer needed in this version, ignored",
             "tq_readshared: " + f + "(17): Invalid section name Mystery; ignoring section",
             "tq_readshared: " + f + "(20): Section name expected after Begin; ignoring section",
             "do_Clusters: " + f + "(24): keyword line: key CLUSTERNAME is missing in section cluster",
             "do_Clusters: " + f + "(29): Premature EOF in section cluster",
         })
        EXPECT_TRUE(s.log.has(m)) << m << "\n" << s.log.text();
    // An obsolete section is harmless to old files, so it is logged as information.
    EXPECT_EQ(s.log.level("section Host no longer needed"), LOG_INFO);
    /* The skipped section hides its nested Begin. */
    EXPECT_EQ(s.conf->tqinfo->nTypes, 0);
    /* A Cluster section cut short counts as not read, though its lines
     * stay. */
    EXPECT_EQ(s.clusters(), (std::vector<std::string>{"late/"}));
    // Each of the four kinds appeared in the text, yet none was read to a valid end, so all four
    // are reported just as if they were absent.
    for (const char *kind : {"HostModel", "Resource", "HostType", "Cluster"})
        EXPECT_TRUE(s.log.has(f + ": " + kind + " section missing or invalid")) << kind;
}

TEST(SharedFile, TableLimits) {
    std::string text = "Begin HostType\nTYPENAME\n";
    // The loop runs to 128 inclusive and so writes 129 names: t0 to t127 fill the table and t128
    // is the first one refused.
    for (int i = 0; i <= 128; i++)
        text += "t" + std::to_string(i) + "\n";
    // These names of 40 and 39 characters arrive when the type table is already full, so neither
    // can change the count.
    text += std::string(40, 'L') + "\n" + std::string(39, 'M') + "\nEnd HostType\n";
    text += "Begin HostModel\nMODELNAME CPUFACTOR ARCHITECTURE\n";
    // 1027 models are written; m0 to m1025 are kept and m1026 is refused. Each has its own
    // architecture because a repeated one would be turned away as a duplicate and the table would
    // never fill.
    for (int i = 0; i <= 1026; i++)
        text += "m" + std::to_string(i) + " 1.0 a" + std::to_string(i) + "\n";
    text += "End HostModel\n";
    Shared s;
    ASSERT_NE(s.read(text), nullptr);
    EXPECT_EQ(s.conf->tqinfo->nTypes, 128);
    EXPECT_TRUE(
        s.log.has("Too many host types defined in section HostType. You can only define up to 128 host "
                  "types; host type t128 ignored"));
    EXPECT_EQ(s.conf->tqinfo->nModels, 1026);
    EXPECT_STREQ(s.conf->tqinfo->hostModels[1025], "m1025");
    EXPECT_TRUE(s.log.has("Too many host models defined in section HostModel. You can only define up to 1024 "
                          "host models; host model m1026 ignored"));
}

TEST(SharedFile, IndexSections) {
    Shared s;
    // The first section uses one key = value pair per line and the second uses a row of keys with
    // values beneath, and both forms must be accepted. The third has keys but lacks some that are
    // needed, and the fourth is empty. Line numbers in the messages below count from the first
    // Begin.
    ASSERT_NE(s.read("Begin newindex\n"
                     "NAME = scratch\n"
                     "INTERVAL = 30\n"
                     "INCREASING = Y\n"
                     "DESCRIPTION = (scratch space)\n"
                     "End newindex\n"
                     "Begin NEWINDEX\n"
                     "NAME INTERVAL INCREASING DESCRIPTION\n"
                     "ncpus 10 y cpus\n"
                     "mem 60 n (free memory)\n"
                     "scratch 45 n again\n" +
                     std::string(39, 'i') + " 5 y long\n" + std::string(40, 'j') +
                     " 5 y toolong\n"
                     "a:b 5 y colon\n"
                     "End newindex\n"
                     "Begin newindex\n"
                     "NAME INTERVAL\n"
                     "End newindex\n"
                     "Begin newindex\n"
                     "End newindex\n"),
              nullptr);
    tqInfo *t = s.conf->tqinfo;
    const resItem *scratch = s.res("scratch");
    ASSERT_NE(scratch, nullptr);
    /* Redefined in place by the second section. */
    EXPECT_EQ(scratch->interval, 45);
    // The first definition said Y and the second says n, so the order must turn round along with
    // the interval, which goes from 30 to 45.
    EXPECT_EQ(scratch->orderType, DECR);
    EXPECT_STREQ(scratch->des, "again");
    EXPECT_EQ(scratch->flags, RESF_DYNAMIC | RESF_GLOBAL);
    EXPECT_EQ(scratch->valueType, TQ_NUMERIC);
    const resItem *mem = s.res("mem");
    ASSERT_NE(mem, nullptr);
    // mem was a built-in index in slot 10. Overriding it changes the entry where it stands, so the
    // slots of the other resources do not move.
    EXPECT_EQ(mem - t->resTable, 10);
    EXPECT_EQ(mem->interval, 60);
    EXPECT_STREQ(mem->des, "free memory");
    // 39 characters is the longest name taken; with 40 the line is ignored and not shortened.
    EXPECT_NE(s.res(std::string(39, 'i').c_str()), nullptr);
    EXPECT_EQ(s.res(std::string(40, 'j').c_str()), nullptr);
    /* scratch and the 39-character name are new; mem is replaced. */
    EXPECT_EQ(t->nRes, kBaseRes + 2);
    // The 11 built-in indices plus the two new names make 13. Replacing mem does not count as a
    // user index, so that counter is 2 and not 3.
    EXPECT_EQ(t->numIndx, 13);
    EXPECT_EQ(t->numUsrIndx, 2);
    for (const char *m :
         {"(9): Name ncpus is not a dynamic resource; ignored",
          "(10): Name mem reserved or previously defined; overriding previous index definition",
          "is too long (maximum is 39 chars); ignoring index",
          "illegal character (one of ,.!-=+*/[]@:&|{}'`\"), ignoring index a:b",
          "(17): keyword line format error for section newindex; ignoring section", "(20): empty section"})
        EXPECT_TRUE(s.log.has(m)) << m << "\n" << s.log.text();
    EXPECT_EQ(s.log.level("(20): empty section"), LOG_WARNING);
}

TEST(SharedFile, IncludedFilesComeFirst) {
    Shared s;
    std::string inc = s.dir.write("types.inc", "Begin HostType\nTYPENAME\nFROMINC\nEnd HostType\n"
                                               "Begin Cluster\nCLUSTERNAME\ncinc\nEnd Cluster\n"
                                               "#include \"/etc/passwd\"\n");
    // This section has no End line, so the include file stops in the middle of it.
    std::string broken = s.dir.write("broken.inc", "Begin HostModel\nMODELNAME CPUFACTOR\nm 1.0\n");
    // Four includes stand ahead of the first section: a good one, a broken one, a relative path
    // and an absent file. The last include repeats the good file after a section, where includes
    // are no longer allowed. A failed include does not stop the reading of the main file.
    ASSERT_NE(s.read("#include \"" + inc + "\"\n" + "#include \"" + broken + "\"\n" +
                     "#include \"relative/file\"\n"
                     "#include \"" +
                     s.dir.path +
                     "/absent\"\n"
                     "Begin HostType\nTYPENAME\nMAIN\nEnd HostType\n"
                     "#include \"" +
                     inc + "\"\n"),
              nullptr);
    // FROMINC comes first because included files are read before the sections of the main file. It
    // shows up once, as the repeated include at the end is ignored.
    EXPECT_EQ(s.types(), (std::vector<std::string>{"FROMINC", "MAIN"}));
    EXPECT_EQ(s.clusters(), (std::vector<std::string>{"cinc/"}));
    EXPECT_EQ(s.conf->tqinfo->nModels, 0);
    for (const std::string &m : std::vector<std::string>{
             "getBeginLineFilterInclude(): " + inc +
                 " around line 9: Cannot use #include syntax in a file that is already included in "
                 "configuration. #include line ignored.",
             "tq_readIncludeshared(): " + s.path +
                 " around line 2: Section HostModel incomplete in include file.",
             "File path <relative/file> is not valid or does not exist.",
             "File path <" + s.dir.path + "/absent> is not valid or does not exist.",
             "getBeginLineFilterInclude(): " + s.path +
                 " around line 9: All configuration #include lines must come before any sections in the "
                 "configuration file. #include line ignored.",
         })
        EXPECT_TRUE(s.log.has(m)) << m << "\n" << s.log.text();
    /* The cluster came from the included file: not reported missing. */
    EXPECT_FALSE(s.log.has("Cluster section missing"));
    // The incomplete section in the broken include does not count as read, so the kind is still
    // reported.
    EXPECT_TRUE(s.log.has("HostModel section missing"));
}

TEST(SharedFile, EachReadStartsAfresh) {
    Shared s;
    ASSERT_NE(s.read("Begin Cluster\nCLUSTERNAME\nc1\nEnd Cluster\n"
                     "Begin HostType\nTYPENAME\nLINUX\nEnd HostType\n"
                     "Begin Resource\nRESOURCENAME\nfs\nEnd Resource\n"),
              nullptr);
    sharedConf *first = s.conf;
    EXPECT_EQ(s.conf->tqinfo->nRes, kBaseRes + 1);
    // The same pointer comes back, so a second read replaces what the first one returned. A caller
    // that needs old values must copy them before reading again.
    ASSERT_EQ(s.read("Begin Cluster\nCLUSTERNAME\nc9\nEnd Cluster\n"), first);
    EXPECT_EQ(s.clusters(), (std::vector<std::string>{"c9/"}));
    // The second text has no HostType or Resource section. Zero types and the base resource count
    // show that the tables were reset and not just overwritten by new entries.
    EXPECT_EQ(s.conf->tqinfo->nTypes, 0);
    EXPECT_EQ(s.conf->tqinfo->nRes, kBaseRes);
    EXPECT_EQ(s.res("fs"), nullptr);
}

} // namespace
