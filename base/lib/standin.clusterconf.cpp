/* Stand-in reader of tav.cluster.<name>: the ClusterAdmins section's
 * ADMINISTRATORS (horizontal "key = value" form), and the first column of
 * the Host sections. */
#include "base/lib/standin.clusterconf.h"

#include <ctype.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "base/lib/lib.error.h"

namespace {

// Parentheses split words just as white space does and are dropped, so "ADMINISTRATORS = (ann
// bob)" gives the four words ADMINISTRATORS, =, ann and bob. An "=" becomes a word of its own only
// when it is set off that way; "A=b" stays one word.
std::vector<std::string> words(const std::string &line) {
    std::vector<std::string> out;
    std::string w;
    for (char c : line) {
        if (isspace((unsigned char)c) || c == '(' || c == ')') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

/* The lines of the file without comments, blank lines dropped. */
bool readLines(const char *file, std::vector<std::string> &lines) {
    FILE *fp = file ? fopen(file, "r") : nullptr;
    if (fp == nullptr) {
        tqerrno = TQE_NO_FILE;
        return false;
    }
    char buf[4096];
    while (fgets(buf, sizeof buf, fp)) {
        std::string l(buf);
        size_t hash = l.find('#');
        if (hash != std::string::npos) l.resize(hash);
        // Tested after the comment is cut, so a line holding only a comment is dropped too. Every
        // stored line therefore has at least one word, and later code reads word 0 unchecked.
        if (!words(l).empty()) lines.push_back(l);
    }
    fclose(fp);
    return true;
}

/* Rows of section name: its header's words and then each row's words. */
std::vector<std::vector<std::string>> section(const std::vector<std::string> &lines, const char *name) {
    std::vector<std::vector<std::string>> rows;
    bool in = false;
    for (const std::string &l : lines) {
        std::vector<std::string> w = words(l);
        if (w.size() >= 2 && strcasecmp(w[0].c_str(), "Begin") == 0) {
            in = strcasecmp(w[1].c_str(), name) == 0;
            continue;
        }
        if (w.size() >= 2 && strcasecmp(w[0].c_str(), "End") == 0) {
            in = false;
            continue;
        }
        if (in) rows.push_back(w);
    }
    return rows;
}

// The array has one extra zeroed slot, so it ends in a null pointer, and an empty list still gives
// an array. The result is null only when the allocation fails.
char **strings(const std::vector<std::string> &v) {
    char **out = (char **)calloc(v.size() + 1, sizeof(char *));
    for (size_t i = 0; out && i < v.size(); i++)
        out[i] = strdup(v[i].c_str());
    return out;
}

void freeStrings(char **arr, int n) {
    if (arr == nullptr) return;
    for (int i = 0; i < n; i++)
        free(arr[i]);
    free(arr);
}

} // namespace

struct clusterConf *tq_readcluster(const char *file, struct tqInfo *) {
    // Every successful call returns this same record, so a new call, even a failing one, ends the
    // life of the earlier result.
    static struct clusterInfo info;
    static struct clusterConf conf = {&info, 0, nullptr, 0, nullptr};
    // Must come before the memset, which wipes the count and pointers needed here. Clearing them
    // before the file is read keeps a failed call from leaving freed pointers for the next one to
    // free again.
    freeStrings(info.admins, info.nAdmins);
    free(info.adminIds);
    memset(&info, 0, sizeof info);
    free(conf.hosts);
    conf.hosts = nullptr;
    conf.numHosts = 0;
    std::vector<std::string> lines;
    if (!readLines(file, lines)) return nullptr;
    std::vector<std::string> admins;
    // The last matching row wins, since assign replaces the list.
    for (const auto &row : section(lines, "ClusterAdmins"))
        if (row.size() >= 2 && strcasecmp(row[0].c_str(), "ADMINISTRATORS") == 0 && row[1] == "=")
            admins.assign(row.begin() + 2, row.end());
    info.admins = strings(admins);
    info.nAdmins = (int)admins.size();
    info.adminIds = (int *)calloc(admins.size() + 1, sizeof(int));
    for (size_t i = 0; info.adminIds && i < admins.size(); i++) {
        struct passwd *pw = getpwnam(admins[i].c_str());
        info.adminIds[i] = pw ? (int)pw->pw_uid : -1;
    }
    std::vector<std::vector<std::string>> hosts = section(lines, "Host");
    // Row 0 is the column header: with three hosts there are four rows, and i runs from 1 to 3.
    if (hosts.size() > 1) {
        conf.hosts = (struct hostInfo *)calloc(hosts.size() - 1, sizeof(struct hostInfo));
        for (size_t i = 1; conf.hosts && i < hosts.size(); i++)
            snprintf(conf.hosts[conf.numHosts++].hostName, sizeof conf.hosts[0].hostName, "%s",
                     hosts[i][0].c_str());
    }
    return &conf;
}
