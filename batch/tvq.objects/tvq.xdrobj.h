/* Codecs of the batch objects (groups, users and their shares) and the
 * conventions every batch object codec shares.
 *
 * One function per record serves encode, decode and free by the stream's
 * operation and returns 1 on success, 0 on failure.  The header handed in
 * is the one the message travels with: a decoder sees the peer's version,
 * an encoder its own.  A field added in protocol version N is gated in one
 * of four ways (see tvqXdrFrom and kin):
 *
 *   from N       coded, read and released only when the version is >= N
 *   read from N  always coded; read only when the version is >= N, else the
 *                field gets its default; always released
 *   bit B        coded and read when the version is above 34, or is 34 with
 *                feature bit B set in the low byte of reserved0
 *   sets bit B   always coded, and a version-34 encoder sets bit B in its
 *                header; read as "bit B"
 *
 * A gate never reorders fields: a field that is not coded is absent and the
 * next one follows.  Record elements of arrays are framed
 * (xdr_arrayElement), so a decoder skips trailing fields a newer peer added.
 * A decoder clears the pointers and counts it fills first, so a record can
 * be freed after a failure at any point; a free pass releases what the
 * record owns and sets released pointers to NULL and emptied counts to 0. */
#ifndef TVQ_XDROBJ_H
#define TVQ_XDROBJ_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>

#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

/* ---- Conventions ---- */

/* Feature bits of the low byte of reserved0 used by the object records. */
#define TVQ_HDRBIT_USEREXT 0x01 /* user extension data */
#define TVQ_HDRBIT_HOSTGPU 0x04 /* host GPU data present */
#define TVQ_HDRBIT_HOSTEXT 0x10 /* host extension record present */
#define TVQ_HDRBIT_LONG64 0x80  /* 64-bit figures coded as two words */

/* The marker of an unlimited limit: the default of limit fields that an
 * older peer does not send. */
#define TVQ_INFINIT_INT ((int)0x80000001)

/* Version test of "from N" and "read from N" gates. */
int tvqXdrFrom(const TAVHeader *hdr, int version);
/* Test of the "bit B" gate: version above 34, or 34 with the bit set. */
int tvqXdrBit(const TAVHeader *hdr, int bit);
/* Encoder side of "sets bit B": with version 34 sets the bit in the
 * header's reserved0. */
void tvqXdrSetBit(TAVHeader *hdr, int bit);

/* A 64-bit counter as two words, low then high.  Records send it this way
 * under feature bit 0x80 and as one 32-bit word without it; the record
 * codecs make that choice. */
bool_t my_xdr_long(XDR *xdrs, int64_t *v);
/* A 64-bit job ID: the job number, then the array index, which is always
 * written and read only from version 8 (0 from older peers). */
bool_t xdr_jobID(XDR *xdrs, int64_t *jobId, TAVHeader *hdr);

/* ---- Groups and user shares ---- */

/* Group option bit that announces `priority` on the wire. */
#define GRP_OPT_PRIORITY 0x20000

struct userShares {
    char *user; /* user or group name */
    int shares;
};

struct groupInfoEnt {
    char *groupName;
    char *groupMember; /* blank-separated members */
    char *groupAdmin;
    int numUserShares;
    struct userShares *userShares;
    int numFsPolicy;
    char **fsPolicy;
    int options; /* GRP_OPT_* bits */
    int cuType;
    int priority;
    /* Filled by the configuration reader only; never on the wire. */
    char *configMembers;
    void *regExp;
    void *negRegExp;
};

struct groupInfoReply {
    int numGroups;
    struct groupInfoEnt *groups;
};

/* Coded only with headers of version 15 or later; with an older header
 * nothing is coded, the count is set to 0 and the call succeeds. */
bool_t xdr_groupInfoReply(XDR *xdrs, struct groupInfoReply *reply, TAVHeader *hdr);
bool_t xdr_groupInfoEnt(XDR *xdrs, struct groupInfoEnt *ent, TAVHeader *hdr);
bool_t xdr_userShares(XDR *xdrs, struct userShares *share);
/* Bytes that suffice to encode the reply with any header. */
int xdrsize_groupInfoReply(const struct groupInfoReply *reply);

/* ---- Users ---- */

#define USERINFO_NAMELEN 512  /* longest user name on the wire */
#define USERINFO_SHORTNAME 59 /* longer names travel in the second list */

struct userInfoEnt {
    char *userName; /* decode: a buffer of USERINFO_NAMELEN + 1 bytes */
    float pJobLimit;
    int maxJobs;
    int numStartJobs;
    int numJobs;
    int numPend;
    int numRun;
    int numSsusp;
    int numUsusp;
    int numReserve;
    int maxPendJobs;
    int maxPendSlots;
    int numPendJobs;
    int priority;
    int ngpus;
    int ngpus_excl;
    int ngpus_shared;
    int ngpus_shared_jexcl;
};

struct userInfoReply {
    int status;
    int numUsers;
    struct userInfoEnt *users;
};

/* The self-describing extension of a user entry. */
typedef struct _userInfoExt_t {
    int maxPendSlots;
    int numPendJobs;
    int ngpus;
    int ngpus_excl;
    int ngpus_shared;
    int ngpus_shared_jexcl;
} userInfoExt_t;

/* Encode reorders the caller's array in place: users whose name has at most
 * USERINFO_SHORTNAME characters first, the others after them, each group in
 * its order; peers older than version 22 receive only the first group.
 * Decode fills storage of the codec that the next decode reuses (entries
 * and names stay valid until then); the free pass releases nothing. */
bool_t xdr_userInfoReply(XDR *xdrs, struct userInfoReply *reply, TAVHeader *hdr);
bool_t xdr_userInfoEnt(XDR *xdrs, struct userInfoEnt *ent, TAVHeader *hdr);
int xdrsize_userInfoExt(userInfoExt_t *ext);
void xdrfree_complex_userInfoExt(userInfoExt_t *ext);

#endif
