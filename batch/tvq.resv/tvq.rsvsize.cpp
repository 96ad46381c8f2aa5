/* Encode-buffer estimates for reservation records, by the older size rule
 * of the object codecs: never below what an encoder writes. */
#include <initializer_list>

#include "base/lib/lib.xdr.h"
#include "batch/tvq.objects/tvq.xdrlists.int.h"
#include "batch/tvq.resv/tvq.rsvent.h"

using tvqobj::strRound;
using tvqobj::strSize;

int xdrsize_RsvEnt(const RsvEnt *r) {
    if (!r) return 0;
    /* three times and seven integers at 4 bytes, the two reserved 64-bit
     * words at 8 */
    int size = 3 * 4 + 7 * 4 + 2 * 8;
    for (const char *s :
         {r->version, r->rsvId, r->userName, r->timeWindow, r->description, r->nextInstance, r->rsvUnit})
        size += strSize(s);
    for (int i = 0; r->alloc && i < r->numAlloc; i++)
        size += 4 + xdrsize_ResAlloc(&r->alloc[i]);
    if (r->jobList) size += 12 * r->jobList->numEnts;
    size += xdrsize_rsvExecCmd(r->execCmd) + 40;
    size += 8 + strRound(r->creator);
    if (r->disabledDurations) size += 32 * r->disabledDurations->numEnts;
    for (int i = 0; r->users && i < r->numUsers; i++)
        size += 4 + strSize(r->users[i]);
    return size + xdrsize_PKVPs(&r->params);
}

int xdrsize_RsvEnt_Vector(RsvEnt *const *vec, int count) {
    int size = 4;
    for (int i = 0; vec && i < count; i++)
        size += 4 + xdrsize_RsvEnt(vec[i]);
    return size;
}
