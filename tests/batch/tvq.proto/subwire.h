/* A test-side writer of submission requests, written from the wire table of
 * the request and independent of the library's encoder: each item in its
 * order with the version that first carries it.  The fields hold what goes
 * on the wire (a long value that travels in the id/string set is put in
 * `set` by the test, its field left empty). */
#ifndef TVQ_TESTS_SUBWIRE_H
#define TVQ_TESTS_SUBWIRE_H

#include <stdint.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace subwire {

// Builds an XDR stream in which each item takes a multiple of four bytes. The methods rely on b
// being at such a boundary when they start; raw bytes appended to b directly must keep it there.
struct Wire {
    std::vector<unsigned char> b;
    void u32(uint32_t v) {
        // High byte first, whatever the byte order of the machine: 1086 is 0x43E and goes out as
        // 00 00 04 3E.
        for (int s = 24; s >= 0; s -= 8)
            b.push_back((unsigned char)(v >> s));
    }
    // The cast keeps the bit pattern of negative numbers, so -1 is sent as FF FF FF FF.
    void i32(int v) { u32((uint32_t)v); }
    void opaque(const std::string &s) {
        b.insert(b.end(), s.begin(), s.end());
        // Pads by the size of the whole buffer, not of s, which comes to the same while b starts
        // on a word boundary. "ls" becomes 6C 73 00 00, and an empty string adds nothing.
        while (b.size() % 4)
            b.push_back(0);
    }
    void str(const std::string &s) {
        // The length is the one without padding, so "ls" is announced as 2 although four bytes
        // follow.
        u32((uint32_t)s.size());
        opaque(s);
    }
    /* A length-framed element: the length counts its own word. */
    void element(const Wire &inner) {
        // Three integers are 12 bytes, so their frame says 16. An empty element still has a frame
        // of 4.
        u32((uint32_t)inner.b.size() + 4);
        b.insert(b.end(), inner.b.begin(), inner.b.end());
    }
};

struct XFile {
    std::string subFn, execFn;
    int options;
};

inline std::string noLimits64() {
    std::string s;
    // Twelve entries, as many as the default limits below. The space after the last one is part of
    // the text, which makes it 36 characters.
    for (int i = 0; i < 12; i++)
        s += "-1 ";
    return s;
}

// The defaults make up a small request, so a test sets only the fields it is about and calls write
// for the version it needs. Nothing is checked here, so broken requests can be written too.
struct Req {
    int options = 0;
    std::string queue, resReq;
    int numProcessors = 1;
    std::string fromHost = "h1", dependCond, jobName = "j", command = "ls", jobFile, inFile, outFile, errFile,
                preExecCmd, hostSpec;
    std::vector<std::string> askedHosts;
    std::vector<int> limits = std::vector<int>(12, -1);
    // The umask is octal: 022 is 18 and travels as 0x12.
    int submitTime = 1000, beginTime = 0, termTime = 0, umask = 022, sigValue = 0, restartPid = 0,
        chkpntPeriod = 0;
    std::string subHomeDir, chkpntDir, cwd;
    std::vector<XFile> xf;
    std::string mailUser, projectName;
    int iowellPort = 0, maxNumProcessors = 1;
    std::string loginShell, schedHostType, timeEvent, userGroup, exceptList;
    int options2 = 0;
    std::string inFileSpool, commandSpool;
    int userPriority = -1;
    std::string rsvId, jobGroup, sla, extsched, warningAction;
    int warningTimePeriod = -1;
    std::string licenseProject, jobFileData;
    int options3 = 0;
    std::string app;
    // Assigning a new list drops both default entries; a test that wants to keep them has to
    // append.
    std::vector<std::pair<int, std::string>> set = {{24, ""}, {1086, noLimits64()}};
    std::string apsString, postExecCmd;
    int runtimeEstimation = -1;
    std::string requeueEValues;
    std::vector<std::array<int, 3>> requeue;
    int initChkpntPeriod = 0, migThreshold = -1;
    std::string notifyCmd;
    int options4 = 0;
    std::vector<std::string> askedClusters;
    std::string flowId, tgt, subcwd, outdir, zqTmpls, zqVmActions;
    int netOptions = 0, netInstance = -1, netProtocol = 0;
    std::string protocols;
    std::string allocHostfilePath;
    std::vector<std::pair<std::string, int>> allocHosts;
    std::string dataGrp;
    std::vector<std::string> exclGroups;
    bool exclGroupsInV34 = true; /* header bit 0x8 */

    // The version gates add up, so a newer version writes the older fields as well. A field set by
    // a test is left out without notice if v is below its gate.
    std::vector<unsigned char> write(int v) const {
        Wire w;
        w.u32((uint32_t)options);
        w.str(queue);
        w.str(resReq);
        w.i32(numProcessors);
        w.str(fromHost);
        w.str(dependCond);
        w.str(jobName);
        w.str(command);
        w.str(jobFile);
        w.str(inFile);
        w.str(outFile);
        w.str(errFile);
        w.str(preExecCmd);
        w.str(hostSpec);
        w.i32((int)askedHosts.size());
        for (auto &h : askedHosts)
            w.str(h);
        w.i32((int)limits.size());
        for (int l : limits)
            w.i32(l);
        w.i32(submitTime);
        w.i32(beginTime);
        w.i32(termTime);
        w.i32(umask);
        w.i32(sigValue);
        w.i32(restartPid);
        w.i32(chkpntPeriod);
        // Both strings are sent in either case, only in opposite order. Nothing on the wire marks
        // the order, so a reader using the wrong version would swap the two directories.
        if (v >= 21) {
            w.str(subHomeDir);
            w.str(chkpntDir);
        } else {
            w.str(chkpntDir);
            w.str(subHomeDir);
        }
        w.str(cwd);
        w.i32((int)xf.size());
        for (auto &x : xf) {
            Wire e;
            e.str(x.subFn);
            e.str(x.execFn);
            e.i32(x.options);
            // The extra word lies inside the frame and so counts in its length. With "a", "b" and
            // the options the frame says 24 before version 17 and 28 from then on.
            if (v >= 17) e.i32(0); /* the entry's own set, empty */
            w.element(e);
        }
        w.i32(0); /* AFS tokens */
        if (v >= 3) {
            w.str(mailUser);
            w.str(projectName);
        }
        if (v >= 4) {
            w.i32(iowellPort);
            w.i32(maxNumProcessors);
            w.str(loginShell);
            w.str(schedHostType);
        }
        if (v >= 5) {
            w.str(timeEvent);
            w.str(userGroup);
            w.str(exceptList);
            w.i32(options2);
        }
        if (v >= 8) {
            w.str(inFileSpool);
            w.str(commandSpool);
            w.i32(userPriority);
        }
        if (v >= 11) w.str(rsvId);
        if (v >= 13) {
            w.str(jobGroup);
            w.str(sla);
            w.str(extsched);
            w.str(warningAction);
            w.i32(warningTimePeriod);
        }
        if (v >= 14) w.str(licenseProject);
        if (v >= 17) {
            w.i32((int)jobFileData.size());
            w.opaque(jobFileData);
            w.i32(options3);
            w.str(app);
            // Unlike the file entries, the id and string pairs have no frame around them, so a
            // reader can't step over a pair without reading its string length.
            w.i32((int)set.size());
            for (auto &[id, s] : set) {
                w.i32(id);
                w.str(s);
            }
        }
        if (v >= 18) w.str(apsString);
        if (v >= 19) {
            w.str(postExecCmd);
            w.i32(runtimeEstimation);
        }
        if (v >= 20) {
            w.str(requeueEValues);
            w.i32((int)requeue.size());
            for (auto &q : requeue) {
                Wire e;
                for (int x : q)
                    e.i32(x);
                w.element(e);
            }
            w.i32(initChkpntPeriod);
            w.i32(migThreshold);
        }
        if (v >= 21) w.str(notifyCmd);
        if (v >= 25) w.i32(options4);
        if (v >= 26) {
            w.i32((int)askedClusters.size());
            for (auto &c : askedClusters)
                w.str(c);
            w.str(flowId);
            w.i32((int)tgt.size());
            w.opaque(tgt);
            w.str(subcwd);
            w.str(outdir);
            w.str(zqTmpls);
            w.str(zqVmActions);
        }
        if (v >= 27) {
            w.i32(netOptions);
            w.i32(netInstance);
            w.i32(netProtocol);
            // With the default of 0 the string is missing altogether, without even a zero length,
            // so a reader needs netProtocol before it knows whether to expect one.
            if (netProtocol > 0) w.str(protocols);
        }
        if (v >= 30) {
            w.str(allocHostfilePath);
            // A single frame covers the whole list: the count, then all names, then all numbers.
            // For h1 with 2 and h2 with 4 that is 4 + 16 + 8 = 28 bytes, so the frame says 32; an
            // empty list gives 8 and a count of 0.
            Wire e;
            e.i32((int)allocHosts.size());
            for (auto &h : allocHosts)
                e.str(h.first);
            for (auto &h : allocHosts)
                e.i32(h.second);
            w.element(e);
            w.i32(0); /* no staging entries */
            w.str(dataGrp);
        }
        // Version 33 never carries the groups and version 35 always does, while version 34 depends
        // on the header bit. A test must therefore set exclGroupsInV34 to agree with the header it
        // decodes with, or everything after this point is read from the wrong place.
        if (v >= 35 || (v == 34 && exclGroupsInV34)) {
            w.i32((int)exclGroups.size());
            for (auto &g : exclGroups)
                w.str(g);
        }
        return w.b;
    }
};

} // namespace subwire

#endif
