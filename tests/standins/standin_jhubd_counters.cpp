/* The slot counters of the stand-in master; see standin_jhubd_counters.h. */
#include "tests/standins/standin_jhubd_counters.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "base/lib/lib.confparams.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.query/tvq.jobquery.h"
#include "tests/standins/standin_jhubd.h"

namespace tqtest {

namespace {

const int kOpCounters = 161;
const int kNoMatch = 463;

/* One asked ID: the job number and the element index (0: every element). */
struct AskedId {
    // Kept as it was asked, brackets included, because the error pair repeats it to the client.
    std::string text;
    long long number = 0;
    long long index = 0;
};

// Splits at commas and drops empty pieces: "7,,9[2]" gives number 7 with index 0 and number 9 with
// index 2. A null list gives no IDs, which countJobs takes as no ID filter.
std::vector<AskedId> askedIds(const char *list) {
    std::vector<AskedId> out;
    std::string all = list ? list : "";
    size_t start = 0;
    while (start < all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        AskedId id;
        id.text = all.substr(start, comma - start);
        // strtoll stops at the "[", so the number comes out without cutting the text first.
        id.number = strtoll(id.text.c_str(), nullptr, 10);
        size_t bracket = id.text.find('[');
        if (bracket != std::string::npos) id.index = strtoll(id.text.c_str() + bracket + 1, nullptr, 10);
        if (!id.text.empty()) out.push_back(id);
        start = comma + 1;
    }
    return out;
}

// An ID asked without an index matches by number alone: "9" takes 9[1] and 9[2], "9[2]" takes that
// element.
bool isAsked(const HubJob &j, const AskedId &id) {
    return (long long)JOBID_JOBNUM(j.jobId) == id.number &&
           (id.index == 0 || (long long)JOBID_ARRAYIDX(j.jobId) == id.index);
}

/* The counter a job's state adds to, by the index of the reply keys. */
int counterOf(int status) {
    // The results are positions in kKeys. Positions 3, 5 and 6 have no case, so those counters are
    // sent as 0; -1 leaves the job uncounted.
    switch (status) {
    case HUB_JOB_RUN: return 0;
    case HUB_JOB_SSUSP: return 1;
    case HUB_JOB_USUSP: return 2;
    case HUB_JOB_PEND: return 4;
    case HUB_JOB_PSUSP: return 7;
    default: return -1;
    }
}

// The order is bound to the numbers counterOf returns; moving a key means changing both.
const char *const kKeys[8] = {"Slots of run jobs",     "Slots of SSUSP jobs", "Slots of USUSP jobs",
                              "Slots of UNKNOWN jobs", "Slots of PEND jobs",  "Slots of FWDPEND jobs",
                              "Slots of PROV jobs",    "Slots of PSUSP jobs"};

// The entries borrow the strings in pairs, which the encoder just reads. Encoding goes under a
// copy of the request's header, so the answer has the asker's version. If the pairs do not encode
// into the 64 KiB buffer, the result is an empty string.
std::string encodePairs(const std::vector<std::pair<std::string, std::string>> &pairs, const TAVHeader &req) {
    std::vector<param_entry> e(pairs.size());
    for (size_t i = 0; i < pairs.size(); i++) {
        e[i].key = const_cast<char *>(pairs[i].first.c_str());
        e[i].value = const_cast<char *>(pairs[i].second.c_str());
        e[i].default_value = const_cast<char *>("");
    }
    PKVP p = {(int)pairs.size(), const_cast<char *>("Mon Dec 21 10:00:00 2026\n"), e.data()};
    std::vector<char> buf(1 << 16);
    TAVHeader h = req;
    XDR x;
    tq_xdrMemCreate(&x, buf.data(), (u_int)buf.size(), XDR_ENCODE);
    bool ok = xdr_PKVPs(&x, &p, &h);
    std::string out(buf.data(), ok ? xdr_getpos(&x) : 0);
    xdr_destroy(&x);
    return out;
}

void countJobs(HubContext &ctx, const HubRequest &req) {
    // Set first, so that the early error return closes the connection too.
    ctx.closeAfter = true;
    PKVP asked;
    // Zeroed so that free_PKVPs finds null pointers, not garbage, when decoding stops halfway.
    memset(&asked, 0, sizeof asked);
    TAVHeader hdr = req.hdr;
    std::vector<char> body(req.body.begin(), req.body.end());
    XDR x;
    tq_xdrMemCreate(&x, body.data(), (u_int)body.size(), XDR_DECODE);
    bool ok = xdr_PKVPs(&x, &asked, &hdr);
    xdr_destroy(&x);
    if (!ok) {
        free_PKVPs(&asked);
        ctx.hub.fail("job counters: the request is not a pair list");
        ctx.reply(TVQE_XDR);
        return;
    }
    std::string user;
    // A flag of its own rather than an empty user: a userName pair with an empty value still
    // filters.
    bool anyUser = true;
    std::vector<AskedId> ids;
    for (int i = 0; asked.param && i < asked.num_params; i++) {
        const param_entry &p = asked.param[i];
        if (!p.key) continue;
        if (strcmp(p.key, "userName") == 0 && p.value) {
            user = p.value;
            anyUser = false;
        }
        // A repeated jobList replaces the earlier one. The IDs are copied out here because the
        // pairs are freed right after the loop.
        if (strcmp(p.key, "jobList") == 0) ids = askedIds(p.value);
    }
    free_PKVPs(&asked);

    int counters[8] = {0};
    std::vector<bool> found(ids.size(), false);
    ctx.hub.withJobs([&](std::vector<HubJob> &jobs) {
        for (const HubJob &j : jobs) {
            // The user test comes before the ID test, so an asked ID whose job belongs to another
            // user is not marked found and ends up in the error pair.
            if (!anyUser && j.user != user) continue;
            bool wanted = ids.empty();
            // The loop runs on after a match, so that with "9,9[2]" the job 9[2] marks both IDs
            // found, yet it is counted once below.
            for (size_t k = 0; k < ids.size(); k++) {
                if (!isAsked(j, ids[k])) continue;
                // Marked before the state is looked at: a finished job counts as found though it
                // adds to no counter.
                found[k] = true;
                wanted = true;
            }
            int c = counterOf(j.status);
            if (wanted && c >= 0) counters[c]++;
        }
    });
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int c = 0; c < 8; c++)
        pairs.emplace_back(kKeys[c], std::to_string(counters[c]));
    std::string missing;
    for (size_t k = 0; k < ids.size(); k++)
        if (!found[k]) missing += ids[k].text + ",";
    // For two unmatched IDs the value reads like "12,15[3],". The pair comes after the eight
    // counters, which are sent either way.
    if (!missing.empty()) pairs.emplace_back("Error Message", missing);
    ctx.reply(missing.empty() ? 0 : kNoMatch, encodePairs(pairs, req.hdr));
}

HubHandlerRegistrar countersRegistrar(kOpCounters, countJobs);

} // namespace

void registerJobCounterHandlers() {
    registerHubHandler(kOpCounters, countJobs);
}

} // namespace tqtest
