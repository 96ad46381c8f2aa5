/* The master batch daemon's answers to the reservation and the live
 * reconfiguration calls, as the client reads and settles them, served by a
 * master on 127.0.0.1.  The first byte picks the call, the second the
 * answer code (from the codes these calls act on); the rest is the body of
 * the answer.  Whatever a call hands back is released before the next. */
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"
#include "batch/tvq.liveconf/tvq.lcclient.h"
#include "batch/tvq.objects/tvq.xdrresv.h"
#include "batch/tvq.proto/tvq.error.h"
#include "batch/tvq.proto/tvq.jobconf.h"
#include "batch/tvq.proto/tvq.svcrec.h"
#include "batch/tvq.resv/tvq.rsvent.h"
#include "batch/tvq.resv/tvq.rsvreq.h"
#include "fuzz/fuzz_hub.h"
#include "fuzz/fuzz_sandbox.h"

namespace {

tqfuzz::FuzzHub hub;

/* Codes these calls treat as their answer (success, refusals and the
 * live reconfiguration outcomes), none that makes the library retry. */
const int16_t kCodes[] = {0, 5, 23, 61, 191, 208, 220, 316, 322, 430, 431, 432, 453, 815, 828};

LiveConfReq request(int action, int object, const char *identity, const char *kv) {
    LiveConfReq r;
    memset(&r, 0, sizeof r);
    memcpy(&r.actions, &action, sizeof action);
    memcpy(&r.object_type, &object, sizeof object);
    r.identity = strdup(identity);
    r.key_value = strdup(kv);
    r.comments = strdup("fuzz");
    r.seq = 1;
    return r;
}

void liveConfig() {
    LiveConfReq r = request(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5;JL/P=2");
    char *msg = nullptr;
    (void)tvq_liveconfig(&r, &msg);
    free(msg);
    LiC_clearLiveConfReq(&r);
}

void liveConfigPack() {
    LiveConfReq rs[2] = {request(LiC_ACTION_UPDATE, LiC_OBJECT_USER, "u1", "MAX_JOBS=5"),
                         request(LiC_ACTION_UPDATE, LiC_OBJECT_QUEUE, "normal", "PRIORITY=30")};
    struct liveConfPackRequest pack = {2, rs};
    char *msg = nullptr;
    (void)tvq_liveconfigPack(&pack, &msg);
    free(msg);
    for (LiveConfReq &r : rs)
        LiC_clearLiveConfReq(&r);
}

void reservations(const char *id) {
    int count = 0;
    struct rsvInfoEnt *ents = tvq_reservationinfo(id, &count);
    tvq_freeRsvInfoEnts(ents, count);
}

void policies() {
    int numNames = 0, numEnts = 0;
    (void)tvq_reservationPolicy(&numNames, nullptr, &numEnts, 0x1);
    char name[] = "policy1";
    char *names[] = {name};
    numNames = 1;
    (void)tvq_reservationPolicy(&numNames, names, &numEnts, 0);
}

void add() {
    struct addRsvRequest r;
    memset(&r, 0, sizeof r);
    r.options = RSV_OPT_USER;
    r.count1 = 2;
    char name[] = "alice", host[] = "h1", none[] = "";
    char *hosts[] = {host};
    r.name = name;
    r.numHosts = 1;
    r.hosts = hosts;
    time_t now = time(nullptr);
    std::string window = std::to_string((long long)now + 3600) + "-" + std::to_string((long long)now + 7200);
    r.timeWindow = window.data();
    r.v7 = none;
    r.v11 = none;
    r.rsvName = none;
    char id[TVQ_RSVID_MAXLEN + 1] = "";
    (void)tvq_addreservation(&r, id);
    free(r.text);
}

void removeOne() {
    struct rmRsvRequest r;
    memset(&r, 0, sizeof r);
    char name[] = "alice#1";
    r.rsvName = name;
    (void)tvq_removereservation2(&r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    static bool ready = [] {
        tqfuzz::offlineResolvers();
        return hub.start();
    }();
    if (!ready) return 0;
    hub.answer(kCodes[data[1] % (sizeof kCodes / sizeof kCodes[0])],
               std::string(reinterpret_cast<const char *>(data + 2), size - 2));
    tqfuzz::QuietStderr quiet;
    switch (data[0] % 7) {
    case 0: liveConfig(); break;
    case 1: liveConfigPack(); break;
    case 2: reservations(nullptr); break;
    case 3: reservations("alice#3"); break;
    case 4: policies(); break;
    case 5: add(); break;
    default: removeOne(); break;
    }
    return 0;
}
