/* The hosts file reader: Host section rows (default, type, model, ranges,
 * explicit hosts) and their redefinition rules, column values, virtual
 * nodes, HostPartition checks, and the file-level results. */
#include "batch/tvq.conf/tvq.readhosts.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "batch/tvq.conf/tvq.confenv.h"
#include "batch/tvq.conf/tvq.qvalue.h"
#include "batch/tvq.conf/tvq.readuser.h"
#include "batch/tvq.proto/tvq.error.h"
#include "kernel/modules/util/lib.dnscache.h"
#include "tests/batch/tvq.conf/confworld.h"
#include "tests/standins/testutil.h"

namespace {

using tqtest::LogCapture;
using tqtest::TempDir;

// One row of the made-up cluster. In the data below, server 1 marks a host that may run jobs and 2
// a client, whose rows the reader refuses as "not a server"; a vnode of 1 leads to HOST_ATTR_VNODE
// in the result.
struct ClusterHost {
    const char *name;
    const char *type;
    const char *model;
    char server;
    int vnode;
};

/* The type and model rows a read remembers last as long as the process;
 * each test starts without those of the tests before it. */
void forgetTypeAndModelRows() {
    handlePredefinedPtile(nullptr, PTILE_CLEAR, HOST_ROW_TYPE | HOST_ROW_MODEL);
    predefinedThresholdTypeModel(nullptr, THRESH_CLEAR, nullptr, nullptr);
}

/* A cluster of hosts with types and models, one resource-less load-index
 * table, and the reader's results released at the end. */
struct Reader {
    tqInfo info{};
    // cc.hosts points into this vector, so it must not grow once the constructor is done. Changing
    // an element in place is fine and is seen by the next read, which JobVirtualMachineHosts
    // relies on.
    std::vector<hostInfo> cluster;
    clusterConf cc{};
    clusterInfo cinfo{};
    TempDir dir;
    tqConf *conf = nullptr;

    // The default cluster has two linux/x86 servers, one aix/power server and one client. Type,
    // model and default rows therefore each cover a different set of hosts, and a client that
    // slips into a result shows up at once.
    explicit Reader(const std::vector<ClusterHost> &hostsOfCluster = {{"hostA", "linux", "x86", 1, 0},
                                                                      {"hostB", "linux", "x86", 1, 0},
                                                                      {"hostC", "aix", "power", 1, 0},
                                                                      {"client1", "linux", "x86", 2, 0}}) {
        forgetTypeAndModelRows();
        ns_setIgnoreHostNameCheck();
        info.nTypes = 2;
        strcpy(info.hostTypes[0], "linux");
        strcpy(info.hostTypes[1], "aix");
        info.nModels = 2;
        strcpy(info.hostModels[0], "x86");
        strcpy(info.hostModels[1], "power");
        // Factors go by model index: entry 0 belongs to x86 and entry 1 to power. hostA thus gets
        // 2.5 and hostC 7.0 in CpuFactorAndDefaultLimits.
        info.cpuFactor[0] = 2.5f;
        info.cpuFactor[1] = 7.0f;
        // This count comes back as nIdx in the host records, so their loadSched and loadStop
        // arrays have 11 slots. The r1m column lands in slot 1.
        info.numIndx = 11;
        for (const ClusterHost &c : hostsOfCluster) {
            hostInfo h{};
            strcpy(h.hostName, c.name);
            // Type and model are borrowed, not copied, so the strings in the ClusterHost rows must
            // outlive the Reader. The tests pass literals. The host name is copied into the
            // record.
            h.hostType = (char *)c.type;
            h.hostModel = (char *)c.model;
            h.isServer = c.server;
            h.isVNode = c.vnode;
            cluster.push_back(h);
        }
        strcpy(cinfo.clusterName, "c1");
        cc.clinfo = &cinfo;
        cc.numHosts = (int)cluster.size();
        // Taken after the loop, because push_back may move the records and leave an earlier
        // pointer dangling.
        cc.hosts = cluster.data();
    }
    // Writes the text as the hosts file, parses it and runs the reader on it. Options 1 checks
    // rows against the cluster; 0 is the plain read, which keeps names as written. Don't use a
    // result from an earlier read after calling this again, and don't free the one returned: the
    // destructor releases the reader's results.
    hostConf *read(const std::string &text, int options = 1) {
        // The parsed file of the previous read goes first; on the first call conf is still
        // nullptr.
        tq_freeconf(conf);
        conf = tq_getconf(dir.write("tvq.hosts", text).c_str());
        return tvq_readhost(conf, &info, options, &cc);
    }
    // The order matters for the globals: cConf may hold a pointer to this Reader's hosts after
    // updateClusterConf, so it is emptied here, before the cluster vector is destroyed.
    ~Reader() {
        tqtest::releaseHostAndUserResults();
        tq_freeconf(conf);
        cConf = clusterConf{};
    }
};

// Four columns, so a row needs four cells: "default 4 () ()" sets MXJ to 4 and leaves JL/U and r1m
// empty. The section is left open, and the caller adds the rows and "End Host".
const std::string kHeader = "Begin Host\nHOST_NAME MXJ JL/U r1m\n";

/* name -> MXJ of every host of the result. */
std::map<std::string, int> slots(const hostConf *hc) {
    std::map<std::string, int> m;
    for (int i = 0; hc && i < hc->nHosts; i++)
        m[hc->hostRecList[i].hostName] = hc->hostRecList[i].hostMaxJobs;
    return m;
}

// The match is exact, including case. The pointer leads into the result itself and is nullptr when
// the host has no record, so tests assert on it where a missing host is possible.
const hostInfoEnt *find(const hostConf *hc, const char *name) {
    for (int i = 0; hc && i < hc->nHosts; i++)
        if (strcmp(hc->hostRecList[i].hostName, name) == 0) return &hc->hostRecList[i];
    return nullptr;
}

// Each case lists the full expected result. With "default 4" then "linux 6", hostA and hostB are
// linux and go to 6 while hostC keeps 4. With "hostA 1" then "x86 6", hostA keeps 1, hostB gets 6,
// and hostC is absent since no row covers it.
TEST(HostSection, DefaultTypeAndExplicitRows) {
    struct Case {
        const char *what;
        const char *rows;
        std::map<std::string, int> want;
    } cases[] = {
        {"default covers every server host", "default 4 () ()\n", {{"hostA", 4}, {"hostB", 4}, {"hostC", 4}}},
        {"a later explicit row redefines one host",
         "default 4 () ()\nhostB 8 () ()\n",
         {{"hostA", 4}, {"hostB", 8}, {"hostC", 4}}},
        {"a type row redefines the hosts of the type",
         "default 4 () ()\nlinux 6 () ()\n",
         {{"hostA", 6}, {"hostB", 6}, {"hostC", 4}}},
        {"a model row after an explicit row leaves that host alone",
         "hostA 1 () ()\nx86 6 () ()\n",
         {{"hostA", 1}, {"hostB", 6}}},
        {"MXJ ! is -1", "hostC ! () ()\n", {{"hostC", -1}}},
        {"the second row for a host is dropped", "hostA 2 () ()\nhostA 3 () ()\n", {{"hostA", 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new Reader for each case clears the remembered type and model rows, so no case sees
        // those of the one before.
        Reader r;
        hostConf *hc = r.read(kHeader + c.rows + "End Host\n");
        ASSERT_NE(hc, nullptr);
        EXPECT_EQ(slots(hc), c.want);
    }
}

TEST(HostSection, CpuFactorAndDefaultLimits) {
    Reader r;
    hostConf *hc = r.read(kHeader + "default 4 3 ()\nEnd Host\n");
    ASSERT_NE(hc, nullptr);
    EXPECT_FLOAT_EQ(find(hc, "hostA")->cpuFactor, 2.5f);
    EXPECT_FLOAT_EQ(find(hc, "hostC")->cpuFactor, 7.0f);
    EXPECT_EQ(find(hc, "hostA")->userJobLimit, 3);
    // The default row spreads over servers only, so the client gets no record.
    EXPECT_EQ(find(hc, "client1"), nullptr);
    // Besides being spread over the hosts, the default row leaves its JL/U value, here 3, where
    // getUJLfromDefHost can fetch it.
    EXPECT_EQ(defHostIsSet(), 1);
    EXPECT_EQ(getUJLfromDefHost(), 3);
}

// hostA holds values that are accepted, hostB ones just over the edge or malformed. MXJ takes
// 2147483646 but not 2147483647, which is the value that means "not set"; MIG takes 35791393 but
// not 35791394. A bad cell costs only its own value: hostB still gets a record.
TEST(HostSection, ColumnValues) {
    Reader r;
    LogCapture log;
    hostConf *hc = r.read("Begin Host\n"
                          "HOST_NAME MXJ MIG CHKPNT EXIT_RATE RUN_WINDOW DISPATCH_WINDOW r1m\n"
                          "hostA 2147483646 35791393 C 2.5 (8:00-18:00) (20:00-6:00) 0.7/1.5\n"
                          "hostB 2147483647 35791394 X 0 () () ()\n"
                          "End Host\n");
    ASSERT_NE(hc, nullptr);
    const hostInfoEnt *a = find(hc, "hostA"), *b = find(hc, "hostB");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->hostMaxJobs, 2147483646);
    EXPECT_EQ(a->mig, 35791393);
    EXPECT_EQ(a->chkpntSig, -2);
    EXPECT_FLOAT_EQ(a->exitRate, 2.5f);
    ASSERT_NE(a->windows, nullptr);
    // Both window columns feed the one windows field. DISPATCH_WINDOW wins here over the
    // 8:00-18:00 of RUN_WINDOW.
    EXPECT_STREQ(a->windows, "20:00-6:00");
    ASSERT_EQ(a->nIdx, 11);
    // "0.7/1.5" splits at the slash: the first number is the scheduling threshold, the second the
    // stop threshold.
    EXPECT_FLOAT_EQ(a->loadSched[1], 0.7f);
    EXPECT_FLOAT_EQ(a->loadStop[1], 1.5f);

    EXPECT_EQ(b->hostMaxJobs, 2147483647);
    EXPECT_EQ(b->mig, 2147483647);
    EXPECT_EQ(b->chkpntSig, 2147483647);
    // An unset float is 2147483647 turned into a float, which rounds up to 2147483648.
    EXPECT_FLOAT_EQ(b->exitRate, 2147483648.0f);
    EXPECT_TRUE(log.has("Invalid value <2147483647> for key <MXJ>; ignored."));
    EXPECT_TRUE(log.has("Invalid value <35791394> for key <MIG>; no MIG threshold is assumed"));
    EXPECT_TRUE(log.has("Invalid value <X> for key <CHKPNT>"));
    EXPECT_TRUE(log.has("Invalid value <0> for key <EXIT_RATE>; no job exit rate threshold is assumed"));
    EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
}

TEST(HostSection, WindowsAreCheckedAndToldInLocalTime) {
    // Expected windows are in local time, so the zone is pinned to UTC. tzset makes the C library
    // take up the new TZ value.
    tqtest::EnvGuard tz("TZ", "UTC0");
    tzset();
    // EST is five hours behind UTC, so "8-18 EST" becomes 13-23, and "22-23 EST" becomes 27-28,
    // which wraps to 3-4. A bad interval is dropped alone: "8-24 9-10" leaves 9-10. A bad dispatch
    // window still displaces a good run window, so "8:00-18:00" with "8-24" ends with no window,
    // while a bad run window does not harm a good dispatch window.
    struct Case {
        const char *runWindow, *dispatchWindow;
        const char *want; /* nullptr: no window */
        const char *message;
    } cases[] = {
        {"(8-18 EST)", "()", "13-23", nullptr},
        {"(8:00-18:00 1:8-5:18)", "()", "8:00-18:00 1:8-5:18", nullptr},
        {"(8-24)", "()", nullptr, "section Host at line 3: Bad time expression <8-24>; ignored."},
        {"junk", "()", nullptr, "section Host at line 3: Bad time expression <junk>; ignored."},
        {"(8-18 XYZ)", "()", nullptr, "section Host at line 3: Invalid time zone <XYZ>; ignored."},
        {"(8-24 9-10)", "()", "9-10", "Bad time expression <8-24>; ignored."},
        {"8:00-18:00", "(22-23 EST)", "3-4", nullptr},
        {"8:00-18:00", "8-24", nullptr, "Bad time expression <8-24>; ignored."},
        {"(8-24)", "20-22", "20-22", "Bad time expression <8-24>; ignored."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.runWindow) + " / " + c.dispatchWindow);
        Reader r;
        LogCapture log;
        // Reset so that a warning left by the previous case cannot satisfy the check on tvqerrno
        // below.
        tvqerrno = 0;
        hostConf *hc = r.read(std::string("Begin Host\nHOST_NAME MXJ RUN_WINDOW DISPATCH_WINDOW\nhostA 1 ") +
                              c.runWindow + " " + c.dispatchWindow + "\nEnd Host\n");
        ASSERT_NE(hc, nullptr);
        const hostInfoEnt *a = find(hc, "hostA");
        ASSERT_NE(a, nullptr);
        if (c.want) {
            ASSERT_NE(a->windows, nullptr);
            EXPECT_STREQ(a->windows, c.want);
        } else {
            // The streamed text is evaluated only when the check fails, that is when windows is
            // not null, so printing it is fine.
            EXPECT_EQ(a->windows, nullptr) << a->windows;
        }
        if (c.message) {
            EXPECT_TRUE(log.has(c.message)) << log.text();
            // A bad expression is reported twice, once with the offending text and once for the
            // section. An unknown time zone is held only to its single message.
            if (strstr(c.message, "Bad time expression")) {
                EXPECT_TRUE(log.has("Bad time expression in Host")) << log.text();
            }
            EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
        } else {
            EXPECT_FALSE(log.has("time expression") || log.has("time zone")) << log.text();
        }
    }
}

// "host[1-3]" expands to host1, host2 and host3. host2 is not in the cluster and is logged, yet
// the other two still get their 5 slots. The row for "cl" names a client and is ignored.
TEST(HostSection, RangesAndUnknownHosts) {
    tqtest::RegexHooks regex;
    Reader r(
        {{"host1", "linux", "x86", 1, 0}, {"host3", "linux", "x86", 1, 0}, {"cl", "linux", "x86", 2, 0}});
    LogCapture log;
    // Before a range row has been read there is no pattern to hand out.
    EXPECT_EQ(get_re_hosts_pattern(), nullptr);
    hostConf *hc = r.read(kHeader + "host[1-3] 5 () ()\ncl 1 () ()\nEnd Host\n");
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(slots(hc), (std::map<std::string, int>{{"host1", 5}, {"host3", 5}}));
    EXPECT_TRUE(log.has("Can't find the information of host <host2>"));
    EXPECT_TRUE(log.has("Host <cl> is not a server;ignoring"));
    /* The range is kept as a pattern for names that join the cluster later. */
    ASSERT_NE(re_hosts_pattern, nullptr);
    EXPECT_NE(std::string(re_hosts_pattern).find("host"), std::string::npos);
    // The getter returns the stored pointer itself, not a copy, so the caller must not free it.
    EXPECT_EQ(get_re_hosts_pattern(), re_hosts_pattern);
    EXPECT_EQ(batch_hosts_pattern, nullptr);
}

TEST(HostSection, RowsOfAClusterOfManyHosts) {
    /* Names are matched as host names whatever the cluster's size: in any
     * case, with a domain, against the first host so named. */
    std::vector<ClusterHost> cluster;
    std::vector<std::string> names;
    for (int i = 0; i < 300; i++)
        names.push_back("node" + std::to_string(i));
    names.push_back("client7");
    names.push_back("NODE5.dom2");
    // The c_str pointers are taken only after names is complete. Taken while it grew, they would
    // dangle when the vector moved its short strings. The Reader then copies the names into its
    // own records.
    for (size_t i = 0; i < names.size(); i++)
        cluster.push_back({names[i].c_str(), "linux", "x86", (char)(names[i] == "client7" ? 2 : 1), 0});
    Reader r(cluster);
    LogCapture log;
    // "NODE5.dom" fits both node5 and NODE5.dom2; node5 comes first in the cluster and gets the 3
    // slots, reported under its cluster spelling. "Node299" and "node299" are the same host, so
    // the second row is a duplicate and 4 stays.
    hostConf *hc = r.read(kHeader + "NODE5.dom 3 () ()\nnode150 7 () ()\nclient7 1 () ()\nnosuch 2 () ()\n"
                                    "Node299 4 () ()\nnode299 5 () ()\nEnd Host\n");
    ASSERT_NE(hc, nullptr);
    EXPECT_EQ(slots(hc), (std::map<std::string, int>{{"node5", 3}, {"node150", 7}, {"node299", 4}}));
    EXPECT_TRUE(log.has("Can't find the information of host <nosuch>"));
    EXPECT_TRUE(log.has("Host <client7> is not a server;ignoring"));
}

TEST(HostSection, VirtualNodes) {
    Reader r({{"hostA", "linux", "x86", 1, 0}, {"vn1", "linux", "x86", 1, 1}});
    hostConf *hc = r.read(kHeader + "hostA 3 () ()\nEnd Host\n");
    ASSERT_NE(hc, nullptr);
    /* Without a default row the first row covers every server host. */
    const hostInfoEnt *a = find(hc, "hostA"), *v = find(hc, "vn1");
    ASSERT_TRUE(a && v);
    EXPECT_EQ(a->hostMaxJobs, 3);
    // vn1 has no row of its own, yet it is in the result, with -1 and not the 3 of hostA. An
    // ordinary server without a row, such as hostC in DefaultTypeAndExplicitRows, is left out.
    EXPECT_EQ(v->hostMaxJobs, -1);
    EXPECT_TRUE(v->hostAttr & HOST_ATTR_VNODE);
}

TEST(HostSection, PlainReadKeepsNamesAsWritten) {
    Reader r;
    hostConf *hc = r.read(kHeader + "default 4 () ()\nnosuch 2 () ()\nEnd Host\n", 0);
    ASSERT_NE(hc, nullptr);
    // With options 0 "default" is not spread over the cluster and an unknown host is not dropped;
    // both become records under their own names.
    EXPECT_EQ(slots(hc), (std::map<std::string, int>{{"default", 4}, {"nosuch", 2}}));
    // No model is looked up for the name, so the factor stays at the unset float value.
    EXPECT_FLOAT_EQ(find(hc, "nosuch")->cpuFactor, 2147483648.0f);
}

// A broken header, an empty section or a missing "End Host" costs the section but not the read:
// the result is still non-null and tvqerrno holds a warning, not a fatal error.
TEST(HostSection, HeaderErrorsSkipTheSection) {
    struct Case {
        const char *text;
        const char *message;
    } cases[] = {
        {"Begin Host\nEnd Host\n", "Empty host section"},
        {"Begin Host\nMXJ r1m\nhostA 1 ()\nEnd Host\n", "Hostname required for Host section"},
        {"Begin Host\nHOST_NAME NOSUCH\nhostA 1\nEnd Host\n", "Keyword line format error for Host section"},
        {"Begin Host\nHOST_NAME MXJ\nhostA 1\n", "premature EOF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Reader r;
        LogCapture log;
        hostConf *hc = r.read(c.text);
        ASSERT_NE(hc, nullptr);
        EXPECT_TRUE(log.has(c.message)) << log.text();
        EXPECT_EQ(tvqerrno, TVQE_CONF_WARNING);
    }
}

TEST(HostSection, SecondSectionMayNotRedefineDefault) {
    Reader r;
    LogCapture log;
    hostConf *hc = r.read(kHeader + "default 4 () ()\nEnd Host\n" + kHeader + "default 9 () ()\nEnd Host\n");
    ASSERT_NE(hc, nullptr);
    EXPECT_TRUE(log.has("Host name <default> multiply specified; ignoring line"));
    // The 4 of the first section stands; the 9 was on the ignored line.
    EXPECT_EQ(find(hc, "hostA")->hostMaxJobs, 4);
}

TEST(HostsConfFile, FileLevelChecks) {
    Reader r;
    {
        LogCapture log;
        // There is no Host section and one section is unknown, but the host group between them is
        // still read. Both faults are logged without ending the read.
        hostConf *hc = r.read("Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (hostA)\nEnd HostGroup\n"
                              "Begin Nosuch\nEnd Nosuch\n");
        ASSERT_NE(hc, nullptr);
        EXPECT_TRUE(log.has("tvq_readhost: Host section missing or invalid."));
        EXPECT_TRUE(log.has("Invalid section name <Nosuch>; ignoring section"));
        EXPECT_EQ(hc->nHgroups, 1);
    }
    // Unlike bad file content, a missing parsed file, a missing tqInfo, or a missing cluster on a
    // checking read is fatal and gives nullptr.
    EXPECT_EQ(tvq_readhost(nullptr, &r.info, 0, &r.cc), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_EQ(tvq_readhost(r.conf, nullptr, 0, &r.cc), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
    EXPECT_EQ(tvq_readhost(r.conf, &r.info, 1, nullptr), nullptr);
    EXPECT_EQ(tvqerrno, TVQE_CONF_FATAL);
}

TEST(HostsConfFile, RereadReplacesTheResult) {
    Reader r;
    hostConf *first = r.read(kHeader + "hostA 1 () ()\nhostB 1 () ()\nEnd Host\n");
    ASSERT_NE(first, nullptr);
    hostConf *second = r.read(kHeader + "hostC 2 () ()\nEnd Host\n");
    ASSERT_NE(second, nullptr);
    // Nothing of hostA and hostB carries over: results of successive reads are not merged. The
    // first pointer is not touched after the second read.
    EXPECT_EQ(slots(second), (std::map<std::string, int>{{"hostC", 2}}));
}

/* The check of a new group's name against the earlier groups' members
 * keeps what it learnt of a table; the groups of a read released before
 * are none of its business (it had read their freed texts). */
TEST(HostsConfFile, RereadGroupsAreCheckedAgainstTheirOwnReadOnly) {
    Reader r;
    const std::string groups = "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\n";
    hostConf *first = r.read(kHeader + "hostA 1 () ()\nhostB 1 () ()\nhostC 1 () ()\nEnd Host\n" + groups +
                             "g1 (hostA hostB)\ng2 (hostC)\nEnd HostGroup\n");
    ASSERT_NE(first, nullptr);
    // Two groups have to exist here, so that the name check has a table of the first read to learn
    // from.
    ASSERT_EQ(first->nHgroups, 2);
    // Frees the groups of the first read before the second starts; first is invalid from here on.
    tqtest::releaseHostAndUserResults();
    hostConf *second = r.read(kHeader + "hostA 1 () ()\nhostB 1 () ()\nEnd Host\n" + groups +
                              "g3 (hostB)\ng4 (hostA)\ng5 (g3)\nEnd HostGroup\n");
    ASSERT_NE(second, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < second->nHgroups; i++)
        names.push_back(second->hgroupList[i].groupName);
    // g5 names g3 as a member, so earlier groups of the same read must still be found. The order
    // is that of the file.
    EXPECT_EQ(names, (std::vector<std::string>{"g3", "g4", "g5"}));
}

// Built from kHeader at start-up, which works because constants in one file are initialised in
// order of definition; keep kHeader above it.
const std::string kHosts = kHeader + "hostA 1 () ()\nhostB 1 () ()\nhostC 1 () ()\nEnd Host\n";

// Builds a section in "KEY = value" form, the layout the reader accepts for host partitions. A
// null hostsValue or shares leaves that line out altogether, which is how the default shares are
// tested.
std::string partition(const std::string &name, const char *hostsValue, const char *shares = nullptr) {
    std::string s = "Begin HostPartition\nHPART_NAME = " + name + "\n";
    if (hostsValue) s += std::string("HOSTS = ") + hostsValue + "\n";
    if (shares) s += std::string("USER_SHARES = ") + shares + "\n";
    return s + "End HostPartition\n";
}

TEST(HostPartition, Accepted) {
    Reader r;
    hostConf *hc = r.read(kHosts + partition("p1", "all"));
    ASSERT_NE(hc, nullptr);
    ASSERT_EQ(hc->nHparts, 1);
    EXPECT_STREQ(hc->hpartList[0].partHosts, "all");
    EXPECT_STREQ(hc->hpartList[0].configHosts, "all");
    ASSERT_EQ(hc->hpartList[0].numUsers, 1);
    /* No USER_SHARES: one entry for "default" with one share. */
    EXPECT_STREQ(hc->hpartList[0].partUsers[0].user, "default");
    EXPECT_EQ(hc->hpartList[0].partUsers[0].shares, 1);

    // 59 characters is the longest partition name accepted; the 60 in the Refused test is too
    // long.
    hc = r.read(kHosts + partition("p1", "hostC") +
                partition(std::string(59, 'x'), "hostA hostB", "[default, 3]"));
    ASSERT_NE(hc, nullptr);
    ASSERT_EQ(hc->nHparts, 2);
    EXPECT_STREQ(hc->hpartList[0].partHosts, "hostC");
    std::string second = hc->hpartList[1].partHosts;
    // The order of the expanded hosts is not fixed, so either one passes.
    EXPECT_TRUE(second == "hostA hostB" || second == "hostB hostA") << second;
    EXPECT_EQ(hc->hpartList[1].partUsers[0].shares, 3);

    /* The configured text is kept as written, before '~' exclusions. */
    hc = r.read(kHosts + partition("p1", "all ~hostC"));
    ASSERT_NE(hc, nullptr);
    ASSERT_EQ(hc->nHparts, 1);
    EXPECT_STREQ(hc->hpartList[0].configHosts, "all ~hostC");
    EXPECT_EQ(std::string(hc->hpartList[0].partHosts).find("hostC"), std::string::npos);
}

TEST(HostPartition, HostsOfAnAllPartitionAreTaken) {
    Reader r;
    LogCapture log;
    hostConf *hc = r.read(kHosts + partition("p1", "all") + partition("p2", "hostA hostB"));
    ASSERT_NE(hc, nullptr);
    // p1 already holds all hosts, so p2 finds its members taken and is not added.
    ASSERT_EQ(hc->nHparts, 1);
    EXPECT_TRUE(log.has("Host /Host group <hostA> is defined in more than one host partition")) << log.text();
}

// A refused partition is logged and skipped while the read goes on. The first case is the reverse
// of the test above: hostA is already taken when p2 asks for "all".
TEST(HostPartition, Refused) {
    struct Case {
        std::string sections;
        const char *message;
    } cases[] = {
        {partition("p1", "hostA") + partition("p2", "all"), "Hosts are repeatedly used; ignoring section"},
        {partition("hostA", "hostB"), "conflicts with host name or other group name"},
        {partition("others", "hostB"), "conflicts whith reserved word <all/default/others>"},
        {partition(std::string(60, 'x'), "hostB"), "too long; ignoring section"},
        {partition("p[1]", "hostB"), ":  Invalid character <[> is used in partation name <p[1]>"},
        {partition("p1", "hostA") + partition("p1", "hostB"), "Host partition name <p1> multiply specified"},
        {partition("p1", "all ~hostA ~hostB ~hostC"), "No valid member in group <p1>"},
        {partition("p1", "hostA", "default, 2"), "has missing or mismatched square brackets"},
        {"Begin HostPartition\nHPART_NAME HOSTS\nEnd HostPartition\n", "Vertical format not supported"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Reader r;
        LogCapture log;
        hostConf *hc = r.read(kHosts + c.sections);
        ASSERT_NE(hc, nullptr);
        EXPECT_TRUE(log.has(c.message)) << log.text();
        // The cases with a valid p1 before the refused section keep that one; the others keep
        // none.
        EXPECT_LE(hc->nHparts, 1);
    }
}

TEST(HostRecord, CopyIsDeep) {
    hostInfoEnt src;
    memset(&src, 0, sizeof src);
    initHostInfo(&src);
    float sched[2] = {1, 2}, stop[2] = {3, 4};
    // src points at literals and stack arrays, so it must never go to freeHostInfo. Only dst,
    // which owns its copies, is released.
    src.hostName = (char *)"h";
    src.windows = (char *)"8:00-9:00";
    src.nIdx = 2;
    src.loadSched = sched;
    src.loadStop = stop;
    hostInfoEnt dst;
    ASSERT_EQ(copyHostInfo(&dst, &src), 0);
    // Different pointers with equal contents show that strings and arrays were duplicated. nIdx
    // tells how many floats to copy, here 2.
    EXPECT_NE(dst.hostName, src.hostName);
    EXPECT_STREQ(dst.windows, "8:00-9:00");
    EXPECT_NE(dst.loadStop, stop);
    EXPECT_FLOAT_EQ(dst.loadStop[1], 4);
    freeHostInfo(&dst);
    EXPECT_EQ(dst.hostName, nullptr);
}

/* name -> value of the type (or model) table. */
std::map<std::string, int> ptiles(int bits) {
    ptileEntry e{};
    // The copy action hands over a list and its names, both owned by the caller, and returns the
    // number of entries. An empty table may leave list null, which the loop condition and free
    // both tolerate.
    int n = handlePredefinedPtile(&e, PTILE_COPY, bits);
    std::map<std::string, int> m;
    for (int i = 0; e.list && i < n; i++) {
        m[e.list[i].name] = e.list[i].value;
        free(e.list[i].name);
    }
    free(e.list);
    return m;
}

TEST(HostSection, TypeAndModelRowsAreRemembered) {
    /* A plain read (options 0) remembers them as a checking read does:
     * with host name checks off a type or model name is what it names. */
    for (int options : {1, 0}) {
        SCOPED_TRACE("options " + std::to_string(options));
        Reader r;
        hostConf *hc =
            r.read(kHeader + "linux 6 2 ()\nx86 ! () ()\npower 5 () 0.7\nhostA 3 () ()\nEnd Host\n", options);
        ASSERT_NE(hc, nullptr);
        /* MXJ of type and model rows only, and only real slot counts. */
        EXPECT_EQ(ptiles(HOST_ROW_TYPE), (std::map<std::string, int>{{"linux", 6}}));
        EXPECT_EQ(ptiles(HOST_ROW_MODEL), (std::map<std::string, int>{{"power", 5}}));
        /* The row's record is kept under its HOST_NAME, found by type or model. */
        EXPECT_EQ(predefinedThresholdTypeModel(nullptr, THRESH_COUNT, nullptr, nullptr), 3);
        thresholdEntry t{};
        // The return value is the record's index, in file order: linux 0, x86 1, power 2. No row
        // names aix, so the model decides and gives 2.
        EXPECT_EQ(predefinedThresholdTypeModel(&t, THRESH_FIND, "aix", "power"), 2);
        EXPECT_STREQ(t.name, "power");
        EXPECT_EQ(t.host.hostMaxJobs, 5);
        EXPECT_EQ(t.host.nIdx, 11);
        if (t.host.nIdx == 11) {
            EXPECT_FLOAT_EQ(t.host.loadSched[1], 0.7f);
        }
        // A found record is a copy that belongs to the caller: its name and its host contents are
        // freed separately, before t is used for the next search.
        free(t.name);
        freeHostInfo(&t.host);
        EXPECT_EQ(predefinedThresholdTypeModel(&t, THRESH_FIND, "linux", nullptr), 0);
        EXPECT_EQ(t.host.userJobLimit, 2);
        free(t.name);
        freeHostInfo(&t.host);
        EXPECT_EQ(predefinedThresholdTypeModel(&t, THRESH_FIND, nullptr, "nosuch"), -1);
        EXPECT_EQ(predefinedThresholdTypeModel(nullptr, THRESH_CLEAR, nullptr, nullptr), 0);
        EXPECT_EQ(predefinedThresholdTypeModel(nullptr, THRESH_COUNT, nullptr, nullptr), 0);
    }
}

TEST(PredefinedPtile, Actions) {
    forgetTypeAndModelRows();
    // The steps build on each other, and types and models give the state after each, so their
    // order matters. Adding 0 or 2147483647 changes nothing. Updating replaces a value, adds an
    // absent name (aix 1), and removes the entry when the value is 0 (linux 0).
    struct Step {
        int action;
        const char *name;
        int value;
        int bits;
        std::map<std::string, int> types, models;
    } steps[] = {
        {PTILE_ADD, "linux", 4, HOST_ROW_TYPE, {{"linux", 4}}, {}},
        {PTILE_ADD, "aix", 0, HOST_ROW_TYPE, {{"linux", 4}}, {}},
        {PTILE_ADD, "aix", 2147483647, HOST_ROW_TYPE, {{"linux", 4}}, {}},
        {PTILE_ADD, "x86", 8, HOST_ROW_MODEL, {{"linux", 4}}, {{"x86", 8}}},
        {PTILE_UPDATE, "linux", 9, HOST_ROW_TYPE, {{"linux", 9}}, {{"x86", 8}}},
        {PTILE_UPDATE, "aix", 1, HOST_ROW_TYPE, {{"linux", 9}, {"aix", 1}}, {{"x86", 8}}},
        {PTILE_UPDATE, "linux", 0, HOST_ROW_TYPE, {{"aix", 1}}, {{"x86", 8}}},
        {PTILE_CLEAR, nullptr, 0, HOST_ROW_TYPE | HOST_ROW_MODEL, {}, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::to_string(s.action) + " " + (s.name ? s.name : "") + " " + std::to_string(s.value));
        ptileEntry e{};
        e.name = (char *)s.name;
        e.value = s.value;
        int n = handlePredefinedPtile(&e, s.action, s.bits);
        // The call returns the size of the table it worked on. The last step names both tables,
        // and both are then empty.
        EXPECT_EQ(n, (int)(s.bits & HOST_ROW_MODEL ? s.models.size() : s.types.size()));
        EXPECT_EQ(ptiles(HOST_ROW_TYPE), s.types);
        EXPECT_EQ(ptiles(HOST_ROW_MODEL), s.models);
    }
    LogCapture log;
    ptileEntry e{};
    EXPECT_EQ(handlePredefinedPtile(&e, 3, HOST_ROW_TYPE), 0);
    EXPECT_TRUE(log.has("handlePredefinedPtile:Bad action(3), ignored.")) << log.text();
}

TEST(PredefinedThreshold, MergeKeepsValuesBehindMarkers) {
    float sched[3] = {1.0f, 2.0f, 3.0f}, stop[3] = {4.0f, 5.0f, 6.0f};
    thresholdEntry e{};
    e.name = (char *)"linux";
    initHostInfo(&e.host);
    e.host.hostMaxJobs = 4;
    e.host.userJobLimit = 2;
    e.host.exitRate = 1.5f;
    e.host.nIdx = 3;
    e.host.loadSched = sched;
    e.host.loadStop = stop;
    ASSERT_EQ(predefinedThresholdTypeModel(&e, THRESH_ADD, nullptr, nullptr), 0);

    // In a merge, -2 and -3 are markers that keep the stored value, while other numbers replace
    // it. Against sched {1, 2, 3}, {-2, 7, -3} gives {1, 7, 3}; against stop {4, 5, 6}, {8, -2,
    // -3} starts with 8 and 5.
    float msched[3] = {-2.0f, 7.0f, -3.0f}, mstop[3] = {8.0f, -2.0f, -3.0f};
    thresholdEntry m{};
    m.name = (char *)"linux";
    initHostInfo(&m.host);
    m.host.hostMaxJobs = -2;
    m.host.userJobLimit = 9;
    m.host.exitRate = -2.0f;
    m.host.nIdx = 3;
    m.host.loadSched = msched;
    m.host.loadStop = mstop;
    ASSERT_EQ(predefinedThresholdTypeModel(&m, THRESH_MERGE, nullptr, nullptr), 0);
    thresholdEntry got{};
    ASSERT_EQ(predefinedThresholdTypeModel(&got, THRESH_FIND, "linux", nullptr), 0);
    EXPECT_EQ(got.host.hostMaxJobs, 4);
    EXPECT_EQ(got.host.userJobLimit, 9);
    EXPECT_FLOAT_EQ(got.host.exitRate, 1.5f);
    EXPECT_FLOAT_EQ(got.host.loadSched[0], 1.0f);
    EXPECT_FLOAT_EQ(got.host.loadSched[1], 7.0f);
    EXPECT_FLOAT_EQ(got.host.loadSched[2], 3.0f);
    EXPECT_FLOAT_EQ(got.host.loadStop[0], 8.0f);
    EXPECT_FLOAT_EQ(got.host.loadStop[1], 5.0f);
    free(got.name);
    freeHostInfo(&got.host);

    /* A merge for a new name resolves the markers and adds the record. */
    m.name = (char *)"aix";
    ASSERT_EQ(predefinedThresholdTypeModel(&m, THRESH_MERGE, nullptr, nullptr), 0);
    // aix is given as the model this time and is still found, at index 1 behind linux: the search
    // goes by name alone.
    ASSERT_EQ(predefinedThresholdTypeModel(&got, THRESH_FIND, nullptr, "aix"), 1);
    EXPECT_EQ(got.host.hostMaxJobs, 2147483647);
    EXPECT_FLOAT_EQ(got.host.exitRate, 2147483648.0f);
    EXPECT_FLOAT_EQ(got.host.loadSched[0], 2147483648.0f);
    EXPECT_FLOAT_EQ(got.host.loadSched[2], -2147483648.0f);
    EXPECT_FLOAT_EQ(got.host.loadStop[1], 2147483648.0f);
    free(got.name);
    freeHostInfo(&got.host);

    LogCapture log;
    EXPECT_EQ(predefinedThresholdTypeModel(&got, 6, nullptr, nullptr), -1);
    EXPECT_TRUE(log.has("predefinedThresholdTypeModel:Bad action(6), ignored."));
    // The table outlives the test, so its records are dropped here.
    predefinedThresholdTypeModel(nullptr, THRESH_CLEAR, nullptr, nullptr);
}

// Stands in for the real query and reports the feature as switched on.
int qgOn() {
    return 1;
}

TEST(HostSection, JobVirtualMachineHosts) {
    Reader r(
        {{"hostA", "linux", "x86", 1, 0}, {"vm1", "linux", "x86", 1, 0}, {"hostB", "linux", "x86", 1, 0}});
    char jobvm[] = "jobvm";
    char *res[] = {jobvm};
    // vm1 is made a job VM host after the Reader is built. The edit reaches the reader because
    // cc.hosts points at these same records.
    r.cluster[1].nRes = 1;
    r.cluster[1].resources = res;
    r.cluster[1].cpuFactor = 3.5f;
    // Restores the hook in its destructor, since a failing ASSERT returns from the test early and
    // would otherwise leave it set for later tests.
    struct Hook {
        Hook() { setQgConfEnabledFunc(qgOn); }
        ~Hook() { setQgConfEnabledFunc(nullptr); }
    } hook;
    LogCapture log;
    hostConf *hc = r.read(kHeader + "vm1 5 () ()\ndefault 4 () ()\nEnd Host\n" +
                          "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (hostA vm1)\nEnd HostGroup\n");
    ASSERT_NE(hc, nullptr);
    ASSERT_EQ(hc->nHgroups, 1);
    // Only vm1 is dropped from the member list; the group itself stays with hostA.
    EXPECT_STREQ(hc->hgroupList[0].groupMember, "hostA");
    EXPECT_TRUE(log.has("check_if_member_is_a_jobvm: File ")) << log.text();
    EXPECT_TRUE(log.has("do_Hosts: File ")) << log.text();
    EXPECT_TRUE(log.has("jobvm <vm1> cannot be specified. Ignoring line.")) << log.text();
    EXPECT_EQ(log.level("jobvm <vm1> cannot be specified"), LOG_WARNING);
    EXPECT_TRUE(isJobvmHost("vm1"));
    EXPECT_FALSE(isJobvmHost("hostA"));
    /* The default row leaves the job VM host out; the section's end adds
     * it with no slots and no thresholds. */
    EXPECT_EQ(slots(hc), (std::map<std::string, int>{{"hostA", 4}, {"hostB", 4}, {"vm1", -1}}));
    const hostInfoEnt *v = find(hc, "vm1");
    // The factor comes from the host's own cluster record, not from its model, which would give
    // 2.5.
    EXPECT_FLOAT_EQ(v->cpuFactor, 3.5f);
    ASSERT_EQ(v->nIdx, 11);
    EXPECT_FLOAT_EQ(v->loadSched[0], 2147483648.0f);
}

TEST(HostsConfFile, SectionsAreTimedAtTimingLevelTwo) {
    Reader r;
    timinglevel = 2;
    LogCapture log;
    hostConf *hc = r.read(kHeader + "default 4 () ()\nEnd Host\n" +
                          "Begin HostGroup\nGROUP_NAME GROUP_MEMBER\nhg1 (hostA)\nEnd HostGroup\n");
    // Switched off before the first ASSERT, so that a failure cannot leave timing on for later
    // tests.
    timinglevel = 0;
    ASSERT_NE(hc, nullptr);
    for (const char *label : {"L2 tvq_readhost/do_Hosts rtime ", "L2 tvq_readhost/do_Groups rtime "}) {
        EXPECT_TRUE(log.has(label)) << log.text();
        EXPECT_EQ(log.level(label), LOG_NOTICE);
    }
}

TEST(HostsConfFile, ClusterCopyAndRunLimitFlag) {
    Reader r;
    EXPECT_EQ(isAbsoluteRunLimitSet(), 0);
    updateClusterConf(&r.cc);
    // The host array is shared, not duplicated: cConf holds the same pointer, so it is valid only
    // as long as the cluster it came from. Passing nullptr drops it.
    EXPECT_EQ(cConf.hosts, r.cc.hosts);
    EXPECT_EQ(cConf.numHosts, 4);
    updateClusterConf(nullptr);
    EXPECT_EQ(cConf.hosts, nullptr);
    setUJLtoDefHost(7);
    EXPECT_EQ(tvq_defHostLimits.userJobLimit, 7);
}

} // namespace
