/* The cluster file reader: administrators, the Host section, resource
 * maps and the section walk; and the lookup of the local cluster. */
#include "base/lib/lib.clusterconf.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/base.h"
#include "base/lib/lib.conf.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.resdef.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/standins/testutil.h"

namespace {

/* A shared file with a static numeric, a dynamic numeric and two Boolean
 * resources, and a cluster file read against it (host names are taken as
 * official names). */
struct Cluster {
    tqtest::TempDir dir;
    tqtest::LogCapture log;
    sharedConf *shared = nullptr;
    clusterConf *conf = nullptr;
    std::string path;
    Cluster() {
        ns_setIgnoreHostNameCheck();
        std::string s = dir.write("tav.shared", "Begin Resource\n"
                                                "RESOURCENAME TYPE INTERVAL INCREASING\n"
                                                "verilog Numeric - N\n"
                                                "load Numeric 60 Y\n"
                                                "fs Boolean - -\n"
                                                "bigmem Boolean - -\n"
                                                "End Resource\n");
        shared = tq_readshared(s.c_str());
    }
    // Writes the text over the same file name and clears the log, so the messages checked
    // afterwards belong to this read alone. The result replaces conf and is null when the read
    // fails; admins(), hosts() and shares() go through conf, so they may be called only after a
    // read that gave a record. A lookup of 0 reads the file without asking for administrators.
    clusterConf *read(const std::string &text, int lookup = 1) {
        path = dir.write("tav.cluster.c1", text);
        log.clear();
        conf = tq_readcluster_ex(path.c_str(), shared->tqinfo, lookup);
        return conf;
    }
    // The index found is used as it comes, so the name has to be one the shared table holds.
    const resItem *res(const char *name) const { return &shared->tqinfo->resTable[findSharedRes_(name)]; }
    // Copies the names in the order the reader stored them, which lets a test check who comes
    // first as well as who is there.
    std::vector<std::string> admins() const {
        std::vector<std::string> out;
        for (int i = 0; i < conf->clinfo->nAdmins; i++)
            out.push_back(conf->clinfo->admins[i]);
        return out;
    }
    // The names in table order, so that the expansion of host ranges and the place of each new
    // host can be compared in one step.
    std::vector<std::string> hosts() const {
        std::vector<std::string> out;
        for (int i = 0; i < conf->numHosts; i++)
            out.push_back(conf->hosts[i].hostName);
        return out;
    }
    /* Each record as name: value@host,host value@host ... */
    std::vector<std::string> shares() const {
        std::vector<std::string> out;
        for (int i = 0; i < conf->numShareRes; i++) {
            const tqSharedResourceInfo &r = conf->shareRes[i];
            std::string s = std::string(r.resourceName) + ":";
            // One blank goes before each instance and a comma between its hosts. Two instances on
            // three hosts come out as "verilog: 5@hostA,hostB 3@hostC"; an instance with an empty
            // value leaves nothing before the sign, as in "load: @hostA".
            for (int j = 0; j < r.nInstances; j++) {
                s += " " + std::string(r.instances[j].value) + "@";
                for (int k = 0; k < r.instances[j].nHosts; k++)
                    s += (k ? "," : "") + std::string(r.instances[j].hostList[k]);
            }
            out.push_back(s);
        }
        return out;
    }
};

// A valid administrators section, put in front of the texts under test because a read with lookup
// fails without one.
const char kAdmins[] = "Begin ClusterAdmins\nADMINISTRATORS = tqadm\nEnd ClusterAdmins\n";
// Three plain hosts, which the resource map cases name in their locations and from which "all" is
// expanded.
const char kHosts[] = "Begin Host\nHOSTNAME MODEL TYPE RESOURCES\nhostA PC LINUX ()\nhostB PC LINUX ()\n"
                      "hostC PC LINUX ()\nEnd Host\n";

// The manager comes first whichever section stands first, then the administrators in file order
// with repeated names dropped: manager tqalice with "tqbob tqalice tqbob" gives tqalice, tqbob.
// Root in first place fails the read, while root in a later place only draws a warning. A second
// manager section is ignored and the first one counts.
TEST(ClusterFile, AdministratorsMerge) {
    const struct {
        const char *sections;
        std::vector<std::string> admins; /* empty: the read fails */
        const char *message;
    } cases[] = {
        {"Begin ClusterAdmins\nADMINISTRATORS = root tqalice\nEnd ClusterAdmins\n",
         {},
         "setAdmins: root can not be the primary administrator"},
        {"Begin ClusterAdmins\nADMINISTRATORS = tqalice root\nEnd ClusterAdmins\n",
         {"tqalice", "root"},
         "setAdmins: root is defined as an administrator. This is not recommended."},
        {"Begin ClusterAdmins\nADMINISTRATORS\n(tqbob tqcarol)\nEnd ClusterAdmins\n"
         "Begin ClusterManager\nMANAGER = tqalice\nEnd ClusterManager\n",
         {"tqalice", "tqbob", "tqcarol"},
         nullptr},
        {"Begin ClusterManager\nMANAGER = tqalice\nEnd ClusterManager\n"
         "Begin ClusterAdmins\nADMINISTRATORS = tqbob tqalice tqbob\nEnd ClusterAdmins\n",
         {"tqalice", "tqbob"},
         "Duplicate user name <tqbob> for TAV administrator; ignored"},
        {"Begin ClusterManager\nMANAGER = tqalice\nEnd ClusterManager\n"
         "Begin clustermanager\nMANAGER = tqeve\nEnd clustermanager\n",
         {"tqalice"},
         "More than one clustermanager section defined; ignored."},
        {"", {}, "ClusterAdmins section missing or not valid"},
        {"Begin ClusterAdmins\nADMINISTRATORS OTHER\nx y\nEnd ClusterAdmins\n",
         {},
         "keyword line format error for section ClusterAdmins, ignoring section"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sections);
        Cluster cl;
        clusterConf *got = cl.read(std::string(c.sections) + kHosts);
        // An empty expected list stands for a read that must return null, so the administrators
        // are looked at only in the other cases.
        if (c.admins.empty()) {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr) << cl.log.text();
            EXPECT_EQ(cl.admins(), c.admins);
            EXPECT_EQ(got->clinfo->adminIds[0], -1);
        }
        if (c.message) {
            EXPECT_TRUE(cl.log.has(c.message)) << cl.log.text();
        }
    }
    /* Without the lookup no administrator section is needed. */
    Cluster cl;
    ASSERT_NE(cl.read(kHosts, 0), nullptr);
    EXPECT_EQ(cl.conf->clinfo->nAdmins, 0);
}

TEST(ClusterFile, AnAdministratorSectionCutShortReleasesWhatItRead) {
    /* Under the leak checker this fails when the values read before the
     * broken end stay behind. */
    Cluster cl;
    // The first text has a misspelled end line and the second has none, so in both the section
    // runs into the end of the file. No Host section follows, which leaves the broken section as
    // the last thing the reader sees.
    for (const char *text : {"Begin ClusterManager\nMANAGER = tqalice\nEndep ClusterManager\n",
                             "Begin ClusterAdmins\nADMINISTRATORS = tqalice\n"}) {
        SCOPED_TRACE(text);
        cl.read(text);
        EXPECT_TRUE(cl.log.has("Premature EOF in section")) << cl.log.text();
    }
}

TEST(ClusterFile, HostsWithTheirProperties) {
    Cluster cl;
    // Each row brings its own case: hostA fills in the columns, hostB and hostV leave some as "-",
    // hostA[1-3] is a range, the next row repeats one name out of that range, and the last range
    // is far too large. The second section then redefines hostB with another model and type, and
    // hostA2 once more.
    ASSERT_NE(cl.read(std::string(kAdmins) +
                      "Begin Host\n"
                      "HOSTNAME MODEL TYPE ut load ND RESOURCES RUNWINDOW REXPRI R SERVER\n"
                      "hostA PC LINUX 80 5 2 (fs bigmem verilog=5 fs !bigmem) (8-18) 3 0 2\n"
                      "hostB PC LINUX 0.8 - - () - - 5 0\n"
                      "hostV PC LINUX - - - (vnode) - - - -\n"
                      "hostA[1-3] PC LINUX - - - (fs=x) - - - -\n"
                      "hostA2 PC LINUX - - - () - - - -\n"
                      "big[1-2000000] PC LINUX - - - () - - - -\n"
                      "End Host\n"
                      "Begin Host\n"
                      "HOSTNAME MODEL TYPE RESOURCES\n"
                      "hostB big AIX ()\n"
                      "hostA2 PC LINUX ()\n"
                      "End Host\n"),
              nullptr)
        << cl.log.text();
    // The range becomes hostA1, hostA2 and hostA3 at its place in the file. The later hostA2 and
    // hostB rows add nothing, and the range of two million leaves no host at all.
    EXPECT_EQ(cl.hosts(),
              (std::vector<std::string>{"hostA", "hostB", "hostV", "hostA1", "hostA2", "hostA3"}));
    const hostInfo &a = cl.conf->hosts[0];
    EXPECT_STREQ(a.hostModel, "PC");
    EXPECT_STREQ(a.hostType, "LINUX");
    EXPECT_EQ(a.nDisks, 2);
    EXPECT_EQ(a.rexPriority, 3);
    EXPECT_EQ(a.isServer, 2); /* SERVER wins over R */
    EXPECT_STREQ(a.windows, "8-18");
    // Rows 0 to 10 are the built-in indices and row 11 is the site's load, which makes 12.
    ASSERT_EQ(a.numIndx, 12);
    // A ut above 1 is read as a percentage: 80 becomes 0.8, the same threshold that hostB writes
    // directly as 0.8.
    EXPECT_FLOAT_EQ(a.busyThreshold[3], 0.8f);
    /* The load-index columns follow the dynamic resources: the built-in
     * indices, then the site's load. */
    EXPECT_FLOAT_EQ(a.busyThreshold[11], 5.0f);
    // The second fs is dropped as a repeat, while bigmem and !bigmem both stay since their texts
    // differ. The item verilog=5 is not in this list; it turns up among the shared resources
    // below.
    ASSERT_EQ(a.nRes, 3);
    EXPECT_STREQ(a.resources[0], "fs");
    EXPECT_STREQ(a.resources[1], "bigmem");
    EXPECT_STREQ(a.resources[2], "!bigmem");
    const hostInfo &b = cl.conf->hosts[1];
    EXPECT_STREQ(b.hostModel, "PC"); /* the first definition stays */
    EXPECT_FLOAT_EQ(b.busyThreshold[3], 0.8f);
    // A "-" in the ND column is stored as the largest int, not as zero disks.
    EXPECT_EQ(b.nDisks, INT_MAX);
    // SERVER 0 counts here although R holds 5, so a zero in SERVER is a value and not a missing
    // one.
    EXPECT_EQ(b.isServer, 0);
    EXPECT_EQ(b.windows, nullptr);
    // A threshold left as "-" gets an extreme value whose sign depends on the index. It is
    // positive for load in row 11, which the shared file declares with INCREASING set to Y, and
    // negative for rows 7, 8 and 10.
    const struct {
        int row;
        float threshold;
    } defaults[] = {{0, 2147483648.0f},
                    {6, 2147483648.0f},
                    {7, -2147483648.0f},
                    {8, -9223372036854775808.0f},
                    {10, -9223372036854775808.0f},
                    {11, 2147483648.0f}};
    for (const auto &d : defaults)
        EXPECT_FLOAT_EQ(b.busyThreshold[d.row], d.threshold) << d.row;
    // With "-" under both R and SERVER the host counts as a server with the value 1.
    EXPECT_EQ(cl.conf->hosts[2].isServer, 1);
    // The item verilog=5 in hostA's row becomes a shared resource record with 5 units on that host
    // alone, as a ResourceMap line would give.
    EXPECT_EQ(cl.shares(), (std::vector<std::string>{"verilog: 5@hostA"}));
    for (const char *m :
         {"value for threshold ut <80.00> is greater than 1, assumming < 80.0%>",
          "Resource <fs> multiply specified for host hostA in section host. Ignored.",
          "keyword line: conflicting keyword definition: you cannot define both 'R' and 'SERVER'.",
          "boolean resource <fs> cannot have value <x>; ignoring the value",
          "host <hostA2> redefined, using previous definition",
          "host <hostB> redefined, using previous definition",
          "Resource name <vnode> is not defined; ignoring line"})
        EXPECT_TRUE(cl.log.has(m)) << m << "\n" << cl.log.text();
    // Reading 80 as a percentage is reported for information only; it is no warning or error.
    EXPECT_EQ(cl.log.level("is greater than 1"), LOG_INFO);
    /* Marked shared in the shared reader's table. */
    EXPECT_EQ(cl.res("verilog")->flags & (RESF_GLOBAL | RESF_SHARED), RESF_SHARED);
}

// Each faulty section is read twice. After a good Host section it makes the whole read fail.
// Without one the reader still returns a record and says that no hosts are configured, so a caller
// can't take a non-null result as proof of a faultless file.
TEST(ClusterFile, BadHostSectionsAreSectionErrors) {
    const struct {
        const char *section;
        const char *message;
    } cases[] = {
        {"Begin Host\nHOSTNAME MODEL TYPE\nhostZ PC LINUX\nEnd Host\n",
         "keyword line: key RESOURCES is missing in section host, ignoring section"},
        {"Begin Host\nEnd Host\n", "empty host section"},
        {"Begin Host\nHOSTNAME = x\nEnd Host\n", "Horizontal host section not implemented yet"},
        {"Begin Host\nHOSTNAME MODEL TYPE RESOURCES RUNWINDOW\nhostZ PC LINUX () (8-25)\nEnd Host\n",
         "do_Hosts: validWindow() failed."},
        {"Begin Parameters\nEXINTERVAL 5\nEnd Parameters\n",
         "vertical section not supported, ignoring section"},
        {"Begin Parameters\nEXINTERVAL = 5\nBOGUS = 1\n", "Premature EOF in section parameters"},
        {"Begin ResourceMap\nEnd ResourceMap\n", "Empty resourceMap, no keywords or resources defined."},
        {"Begin ResourceMap\nRESOURCENAME\nverilog\nEnd ResourceMap\n",
         "keyword line format error for section resource, ignoring section"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.section);
        Cluster cl;
        // The administrators and hosts in front are valid, so the null result can only come from
        // the section under test.
        EXPECT_EQ(cl.read(std::string(kAdmins) + kHosts + c.section), nullptr);
        EXPECT_TRUE(cl.log.has(c.message)) << cl.log.text();
        /* The same error in a file without hosts still returns the record. */
        ASSERT_NE(cl.read(std::string(kAdmins) + c.section), nullptr);
        // The log was cleared by the second read, so this message belongs to the file without
        // hosts.
        EXPECT_TRUE(cl.log.has("No hosts configured."));
    }
    Cluster cl;
    // The counterpart of the cases above: well-formed Parameters, a RemoteClusters section and a
    // section of unknown name leave the read successful.
    ASSERT_NE(cl.read(std::string(kAdmins) + kHosts +
                      "Begin Parameters\nEXINTERVAL = 5\nPROBE_TIMEOUT = (2 3)\nEnd Parameters\n"
                      "Begin RemoteClusters\nCLUSTERNAME\nfar\nEnd RemoteClusters\n"
                      "Begin Strange\nEnd Strange\n"),
              nullptr)
        << cl.log.text();
    EXPECT_TRUE(
        cl.log.has("tq_readcluster " + cl.path + "(18): Invalid section name Strange, ignoring section"));
    // RemoteClusters is passed over silently, unlike a name the reader doesn't know.
    EXPECT_FALSE(cl.log.has("RemoteClusters"));
}

// A bad line costs only itself, and often only one instance: "(5 [hostA] 6@[hostB])" loses the
// first part and keeps 6@hostB. Exclusions are worked out against the configured hosts, so [all
// ~hostC] becomes hostA,hostB, and excluding all three leaves no record. A dynamic resource such
// as load keeps its hosts but loses the value.
TEST(ClusterFile, ResourceMapLines) {
    const struct {
        const char *line;
        std::vector<std::string> shares;
        const char *message; /* null when silent */
    } cases[] = {
        {"verilog (5@[hostA hostB] 3@[hostC])", {"verilog: 5@hostA,hostB 3@hostC"}, nullptr},
        {"verilog (5 @ [hostA])", {"verilog: 5@hostA"}, nullptr},
        {"verilog [all]",
         {},
         "Value must be defined for static resource; ignoring resource <verilog>, instance <[all]>"},
        {"verilog (5@[all ~hostC])", {"verilog: 5@hostA,hostB"}, nullptr},
        {"verilog (5@[all ~hostA ~hostB ~hostC])",
         {},
         "convertNegNotation_: all the hosts are to be excluded 5@[] !"},
        {"verilog (5@[all ~-x])", {"verilog: 5@all,~-x"}, "convertNegNotation_: Wrong syntax '5@[all ~-x]'"},
        {"verilog 5@[hostA",
         {},
         "number of '[' is not match that of ']' in <5@[hostA> for resource <verilog>"},
        {"load 5@[hostA]",
         {"load: @hostA"},
         "Value <5> ignored for dynamic resource <load>, instance <5@[hostA]>"},
        {"verilog (5 [hostA] 6@[hostB])",
         {"verilog: 6@hostB"},
         "Bad format for instance <5 [hostA>; ignoringthe"},
        {"verilog 5", {}, "No <[>  for instance in <5>; ignoring"},
        {"undefined 5@[hostA]", {}, "Resource name <undefined> is not defined; ignoring line"},
        {"mem 5@[hostA]",
         {},
         "Built-in resource mem can't be redefined as shared resource here. Ignoring line"},
        {"verilog -", {}, "No LOCATION specified for resource <verilog>; ignoring the line"},
        {"fs !", {"fs: @!"}, nullptr},
        {"nprocs 5@[hostA]",
         {},
         "is already specified as a predefined external resource in tav.conf or kep.conf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        Cluster cl;
        // The read has to succeed for each of these lines, in contrast to a fault in the keyword
        // line, which makes the section an error.
        ASSERT_NE(cl.read(std::string(kAdmins) + kHosts + "Begin ResourceMap\nRESOURCENAME LOCATION\n" +
                          c.line + "\nEnd ResourceMap\n"),
                  nullptr)
            << cl.log.text();
        // An empty expected list means that no record is made at all, not a record without
        // instances.
        EXPECT_EQ(cl.shares(), c.shares);
        if (c.message) {
            EXPECT_TRUE(cl.log.has(c.message)) << cl.log.text();
        }
    }
}

TEST(ClusterFile, NegationForm) {
    char a[] = "hostA", b[] = "hostB.example.com", c[] = "hostC";
    char *hosts[] = {a, b, c};
    // The location is passed by address and its text is replaced, so it is allocated here and
    // freed through the same pointer after the call.
    char *loc = strdup("x 5@[ all ~hostB ~hostC other] y");
    char **excluded = nullptr;
    int n = 0;
    EXPECT_EQ(convertNegNotation_(&loc, hosts, 3, &excluded, &n), 1);
    // Of the three hosts, ~hostB takes out hostB.example.com by its short name and ~hostC takes
    // out hostC, which leaves hostA. The word "other" disappears with the old list, while the text
    // before and after the brackets stays.
    EXPECT_STREQ(loc, "x 5@[hostA] y");
    // The excluded names come back as they were written, hostB and not the full name, in a list
    // the caller must free.
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(excluded[0], "hostB");
    freeSA_(excluded, n);
    free(loc);
    // The four faults are a missing opening bracket, a missing closing one, a blank after the
    // tilde and a first word other than all. Each gives -1 and leaves the text as it was, so the
    // caller can still use or report the original.
    for (const char *bad : {"all ~x]", "[all ~x", "[all ~ x]", "[every ~x]"}) {
        char *l = strdup(bad);
        EXPECT_EQ(convertNegNotation_(&l, hosts, 3, nullptr, nullptr), -1) << bad;
        EXPECT_STREQ(l, bad);
        free(l);
    }
}

TEST(ClusterFile, PredefinedResourcesGetTheirMaps) {
    // The table holds allocated text, so the old value is freed and the new one duplicated. This
    // comes before the Cluster is made, because its constructor already reads the shared file.
    free(genParams_[KEP_PREDEFINED_RESOURCES].paramValue);
    genParams_[KEP_PREDEFINED_RESOURCES].paramValue = strdup("tlu");
    Cluster cl;
    ASSERT_NE(cl.read(std::string(kAdmins) + kHosts), nullptr);
    // The shared file and the cluster file don't mention tlu. The parameter alone brings it in, as
    // a record with an empty value on the host word "default".
    EXPECT_EQ(cl.shares(), (std::vector<std::string>{"tlu: @default"}));
    EXPECT_EQ(cl.res("tlu")->flags & (RESF_GLOBAL | RESF_SHARED), RESF_SHARED);
    /* A second read starts from nothing. */
    ASSERT_NE(cl.read(std::string(kAdmins) + "Begin Host\nHOSTNAME MODEL TYPE RESOURCES\nhostZ PC LINUX ()\n"
                                             "End Host\n"),
              nullptr);
    // Only hostZ is left, with none of the three hosts of the first read.
    EXPECT_EQ(cl.hosts(), (std::vector<std::string>{"hostZ"}));
    EXPECT_EQ(cl.shares(), (std::vector<std::string>{"tlu: @default"}));
}

TEST(ClusterFile, ArgumentsAndFiles) {
    Cluster cl;
    // Each missing argument is refused with its own message, and a file that can't be opened also
    // gives null. The name "x" is never reached as a file in the second call, since the message is
    // about the missing TAV information.
    EXPECT_EQ(tq_readcluster(nullptr, cl.shared->tqinfo), nullptr);
    EXPECT_TRUE(cl.log.has("tq_readcluster: filename is NULL"));
    EXPECT_EQ(tq_readcluster("x", nullptr), nullptr);
    EXPECT_TRUE(cl.log.has("tq_readcluster: TAV information is NULL"));
    EXPECT_EQ(tq_readcluster("/nonexistent/tav.cluster.c1", cl.shared->tqinfo), nullptr);
}

/* Cluster files in two directories: the base configuration's and the
 * orchestration component's. */
struct Lookup {
    // The directories tav and kep hold the cluster files, envdir holds the two configuration files
    // that name them, and etc stands in as an empty system directory.
    tqtest::TempDir tav, kep, envdir, etc;
    tqtest::EnvGuard tavEnv{"TAV_ENVDIR", nullptr};
    tqtest::EnvGuard kepEnv{"KEP_ENVDIR", nullptr};
    // Gives the local host the name myhost, which the cluster files below list or leave out.
    tqtest::EnvGuard me{"VIRTUAL_HOSTNAME", "myhost"};
    tqtest::LogCapture log;
    Lookup() {
        ns_setIgnoreHostNameCheck();
        // Only a pointer into the path is stored, so etc has to outlive the calls that use it.
        tqEtcDir_ = etc.path.c_str();
        // The same text serves as tav.conf and kep.conf, so both files name both directories.
        std::string conf =
            "TAV_CONFDIR=" + tav.path + "\nTAV_SERVERDIR=/serv\nKEP_CONFDIR=" + kep.path + "\n";
        envdir.write("tav.conf", conf);
        envdir.write("kep.conf", conf);
        setenv("TAV_ENVDIR", envdir.path.c_str(), 1);
        setenv("KEP_ENVDIR", envdir.path.c_str(), 1);
    }
    // The wanted host stands in the second row, behind "other", so a search that looked at the
    // first row only would miss it.
    static std::string hostFile(const std::string &host) {
        return "Begin Host\nHOSTNAME MODEL TYPE RESOURCES\nother PC LINUX ()\n" + host +
               " PC LINUX ()\nEnd Host\n";
    }
    // The order of the names is the order of the search. The strings themselves are passed on, not
    // copies, and the cast only fits them to the parameter type.
    const char *find(std::vector<const char *> names) {
        std::vector<char *> list;
        for (const char *n : names)
            list.push_back((char *)n);
        return getmyclustername(list.data(), (int)list.size(), nullptr);
    }
};

TEST(LocalCluster, FirstFileListingTheHostWins) {
    Lookup l;
    // The first section of c1 names myhost but is written in the horizontal form, which isn't
    // read; its second section lists other hosts. So c1 must not match.
    l.tav.write("tav.cluster.c1", "Begin Host\nHOSTNAME = myhost\nEnd Host\n" + Lookup::hostFile("nothere"));
    l.tav.write("tav.cluster.c2", Lookup::hostFile("MyHost") + Lookup::hostFile("myhost"));
    l.tav.write("tav.cluster.c3", Lookup::hostFile("myhost"));
    // c0 has no file and c1 doesn't list the host, so c2 is the first match, and c3 comes too late
    // although it lists the host as well.
    EXPECT_STREQ(l.find({"c0", "c1", "c2", "c3"}), "c2");
    EXPECT_TRUE(l.log.has("getmyclustername: Can't open file <" + l.tav.path + "/tav.cluster.c0>, ignored."));
    EXPECT_TRUE(l.log.has("Horizontal host section not implemented yet"));
    EXPECT_TRUE(
        l.log.has("local host myhost defined in more than one cluster file. Previous definition was in "
                  "tav.cluster.c2, ignoring current definition"));
    /* The orchestration file hides the base one. */
    l.kep.write("kep.cluster.c2", Lookup::hostFile("nothere"));
    // The kep file of c2 lacks myhost and is read in place of the tav file, so the name that won
    // before no longer matches and c3 does.
    EXPECT_STREQ(l.find({"c2", "c3"}), "c3");
    l.log.clear();
    // With no names to try the result is null, with the same message as for a host found nowhere.
    EXPECT_EQ(l.find({}), nullptr);
    EXPECT_TRUE(l.log.has("getmyclustername: unable to find the cluster file containing local host myhost"));
}

} // namespace
