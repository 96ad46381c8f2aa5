/* The load information protocol (VUK): request and reply codes, the records
 * of the queries and their codecs, the request path and the cluster and
 * master queries.
 *
 * Every codec takes (stream, record, header), works in the three XDR
 * directions and reads the peer's header version to know which fields its
 * message carries; encoders always write every field (we send version 34).
 * Counts from a peer are checked against the bytes left in the stream and
 * against the fixed tables of the records before anything is stored. */
#ifndef TQ_VUK_VUKOUT_H
#define TQ_VUK_VUKOUT_H

#include "base/lib/lib.xdrmem.h"
#include <stdint.h>
#include <sys/socket.h>
#include <time.h>

#include "base/lib/lib.conf.h"
#include "base/lib/lib.kephdr.h"
#include "base/lib/lib.xdr.h"

/* ---- Sizes ---- */

#define TQ_MAXHOSTNAMELEN 64
#define TQ_MAXLSFNAMELEN 40
#define TQ_MAXRESDESLEN 256
#define TQ_MAXRESREQLEN 512
#define TQ_MAXFILENAMELEN 256
#define TQ_MAXTYPES 128
#define TQ_MAXMODELS 1026
#define TQ_MAXARCHNAMELEN 128
#define TQ_MAXWINDOWLEN 512
/* Most resources a tqInfo may carry (a cap for decoding). */
#define TQ_MAXRESOURCES 65536

/* ---- Request codes ---- */

enum vukReqCode {
    VUK_PLACEMENT = 1,
    VUK_LOAD_REQ = 2,
    VUK_LOAD_ADJ = 3,
    VUK_GET_CLUSNAME = 4,
    VUK_GET_MASTINFO = 5,
    VUK_GET_HOSTINFO = 6,
    VUK_GET_CPUF = 7,
    VUK_GET_INFO = 8,
    VUK_GET_CLUSINFO = 9,
    VUK_PING = 10,
    VUK_CHK_RESREQ = 11,
    VUK_GET_CLUSNAMES = 12,
    VUK_DEBUGREQ = 13,
    VUK_GET_RESOUINFO = 14,
    VUK_VALID_HOST = 16,
    VUK_SLIMCONF_REQ = 17,
    VUK_GET_CONF = 19,
    VUK_UPDATE_CONF = 20,
    VUK_UPDATE_ADMINS = 21,
    VUK_ADD_HOST = 22,
    VUK_REMOVE_HOST = 23,
    VUK_GET_ALLHOSTS = 24,
    VUK_GET_CLUSNAME1 = 25,
    VUK_GET_MASTINFO1 = 26,
    VUK_GET_PASSWD = 27,
    VUK_CHECK_PASSWD = 28,
    VUK_REMOVE_PASSWD = 29,
    VUK_RELOAD_PASSWD = 30,
    VUK_SET_PASSWD = 31,
    VUK_CMD_SHOWCONF = 32,
    VUK_GET_SHUTDOWNCODE = 33,
    VUK_LIVE_CONF = 35,
    VUK_XVUK_RESTART_NO_CHECK_PORT = 36,
    VUK_REG_HOST = 39,
    VUK_NO_OP = 40,
    VUK_GPUTOPO_REQ = 41,
    VUK_CPUBIND_INFO_REQ = 42,
    VUK_GET_RESBITMAP = 43,
    VUK_IMAGE_REQ = 44,
    VUK_REBOOT = 50,
    VUK_LOCK_HOST = 51,
    VUK_SERV_AVAIL = 52,
    VUK_SHUTDOWN = 53,
    VUK_DYN_REMOVE_HOST = 54,
    VUK_ACTIVE_MODE = 55,
    VUK_INACTIVE_MODE = 56,
    VUK_XVUK_RESTART = 57,
    VUK_ANNOUNCE_HOSTS = 58,
    VUK_LOAD_UPD = 100,
    VUK_JOB_XFER = 101,
    VUK_MASTER_WHO = 102,
    VUK_MASTER_ANN = 103,
    VUK_CONF_INFO = 104,
    VUK_CLUSTER_ANN = 105,
    VUK_IMAGE_UPD = 107,
    VUK_GPUINFO_UPD = 108,
    VUK_CLUST_INFO = 200,
    VUK_HINFO_REQ = 201,
    VUK_HINFO_REPLY = 202,
    VUK_LINFO_REQ = 203,
    VUK_LINFO_REPLY = 204,
    VUK_SHARED_RSC_INFO_REQ = 205,
    VUK_SHARED_RSC_INFO_REPLY = 206,
    VUK_ADD_HOSTPACK_REQ = 207,
    VUK_ADD_HOSTPACK_ACK = 208,
    VUK_ADD_HOSTPACK = 209,
    VUK_GET_HOSTGPUINFO = 210
};

/* ---- Reply codes ---- */

enum vukReplyCode {
    VUKE_NO_ERR = 1,
    VUKE_WRONG_MASTER = 2,
    VUKE_BAD_RESREQ = 3,
    VUKE_NO_OKHOST = 4,
    VUKE_NO_ELHOST = 5,
    VUKE_BAD_DATA = 6,
    VUKE_BAD_REQ_CODE = 7,
    VUKE_MASTER_UNKNW = 8,
    VUKE_DENIED = 9,
    VUKE_IGNORED = 10,
    VUKE_UNKWN_HOST = 11,
    VUKE_UNKWN_MODEL = 12,
    VUKE_LOCKED_AL = 13,
    VUKE_NOT_LOCKED = 14,
    VUKE_BAD_SERVID = 15,
    VUKE_NAUTH_HOST = 16,
    VUKE_UNKWN_RNAME = 17,
    VUKE_UNKWN_RVAL = 18,
    VUKE_NO_ELCLUST = 20,
    VUKE_NO_MEM = 21,
    VUKE_BAD_FILTER = 22,
    VUKE_BAD_RESOURCE = 24,
    VUKE_NO_RESOURCE = 25,
    VUKE_CONF_NOTREADY = 26,
    VUKE_NO_DYNAMIC_HOST = 28,
    VUKE_BAD_PASSWD = 29,
    VUKE_UNKWN_USER = 30,
    VUKE_NOT_WINHOST = 31,
    VUKE_NOT_MASTERCAND = 32,
    VUKE_BAD_ENV = 33,
    VUKE_NO_FILE = 34,
    VUKE_HOST_UNAUTH = 35,
    VUKE_CONF_COLLECT = 36,
    VUKE_UNRESOLVABLE_HOST = 37,
    VUKE_RESOURCE_NOT_CONSUMABLE = 38,
    VUKE_SHUTDOWN = 39,
    VUKE_LIVE_PERSIST = 40,
    VUKE_LIVE_FAIL = 41,
    VUKE_REMOVE_JOBVM = 44,
    VUKE_IP_RESOLVABLE_HOST = 45,
    VUKE_FAILED_UPD_REGHOST_DATA = 46,
    VUKE_NO_SPACE = 47,
    VUKE_NO_GPUINFO = 48,
    VUKE_GPUINFO_NOT_READY = 49,
    VUKE_NO_CPUBIND_INFO = 50
};

/* ---- Enumerations carried in the records ---- */

enum ofWhat { OF_ANY = 0, OF_HOSTS = 1, OF_TYPE = 2 };
enum valueType { TQ_BOOLEAN = 0, TQ_NUMERIC = 1, TQ_STRING = 2, TQ_DYNAMIC = 3, TQ_EXTERNAL = 4 };
enum orderType { INCR = 0, DECR = 1, NA = 2 };

/* ---- Records ---- */

struct placeInfo {
    char hostName[TQ_MAXHOSTNAMELEN + 1];
    int numtask;
};

/* Load, host and GPU information requests. */
struct decisionReq {
    int ofWhat;
    int options;
    char hostType[TQ_MAXLSFNAMELEN + 1];
    int numHosts;
    char *resReq; /* heap; travels in the long-string set (id 33) when long */
    int numPrefs;
    char **preferredHosts; /* numPrefs heap strings */
};

/* One resource definition. */
struct resItem {
    char name[TQ_MAXLSFNAMELEN + 1];
    char des[TQ_MAXRESDESLEN + 1];
    int valueType;
    int orderType;
    int flags;
    int interval;
};

/* The cluster-wide resource, host type and host model table. */
struct tqInfo {
    int nRes;
    struct resItem *resTable; /* nRes entries, allocated on decode */
    int nTypes;
    char hostTypes[TQ_MAXTYPES][TQ_MAXLSFNAMELEN + 1];
    int nModels;
    char hostModels[TQ_MAXMODELS][TQ_MAXLSFNAMELEN + 1];
    char hostArchs[TQ_MAXMODELS][TQ_MAXARCHNAMELEN + 1];
    int modelRefs[TQ_MAXMODELS];
    float cpuFactor[TQ_MAXMODELS];
    int numIndx;
    int numUsrIndx;
};

/* The master as a daemon reports it. */
struct masterInfo {
    char hostName[TQ_MAXHOSTNAMELEN + 1];
    uint32_t addr;   /* IPv4, network order */
    uint16_t portno; /* TCP port of the master daemon, network order */
};

/* Condensed resource table inside host and cluster replies. */
struct shortTqInfo {
    int nRes;
    char **resName;
    int nTypes;
    char **hostTypes;
    int nModels;
    char **hostModels;
    float *cpuFactors;
    int *stringResBitMaps;  /* not on the wire */
    int *numericResBitMaps; /* not on the wire */
};

struct clusterInfoReq {
    char *resReq; /* encode: NULL sends an empty text; decode: heap copy */
    int listsize;
    int options;
    char **clusters; /* listsize names */
};

/* One cluster of a cluster information reply. */
struct shortCInfo {
    char clName[TQ_MAXLSFNAMELEN + 1];
    char masterName[TQ_MAXHOSTNAMELEN + 1];
    char managerName[TQ_MAXLSFNAMELEN + 1];
    int status;
    int numServers;
    int numClients;
    int managerId;
    int resClass;
    int typeClass;
    int modelClass;
    int numIndx;
    int numUsrIndx;
    int usrIndxClass;
    int nAdmins;
    int *adminIds;
    char **admins;
    int nRes;
    int *resBitMaps; /* nRes/32 + 1 words, NULL when nRes is 0 */
    int nTypes;
    int *hostTypeBitMaps;
    int nModels;
    int *hostModelBitMaps;
    char afterHoursWindow[TQ_MAXWINDOWLEN + 1];
    char prefAuthName[TQ_MAXLSFNAMELEN + 1];
    char inUseAuthName[TQ_MAXLSFNAMELEN + 1];
};

struct clusterInfoReply {
    int nClus;
    struct shortTqInfo shortTqInfo;
    struct shortCInfo *clusterMatrix; /* decode: storage of the codec */
};

struct clusterList {
    int nClusters;
    char **clNames;
};

/* A configuration file fetched from VUK at start-up. */
struct tavConfFile {
    char fileName[TQ_MAXFILENAMELEN + 1];
    int size;
    char *buffer; /* heap; NULL when size < 1 */
    int num_resources;
    char **res_names;
};

/* One host of a load reply. */
struct hostLoad {
    char hostName[TQ_MAXHOSTNAMELEN + 1];
    int *status; /* nIndex/32 + 2 words */
    float *li;   /* nIndex load index values */
};

struct placeReply {
    int numHosts;
    struct placeInfo *placeInfo; /* decode: storage of the codec */
};

/* Reply to VUK_LOAD_REQ; decode keeps everything in storage of the codec,
 * valid until the next decode. */
struct loadReply {
    int nEntry;
    int nIndex;
    char **indicies; /* nIndex names, NULL-terminated */
    struct hostLoad *loadMatrix;
    int flags;
    unsigned int updHostInfoCnt;
};

/* Body of VUK_LOAD_ADJ. */
struct jobXfer {
    int numHosts;
    char *resReq;
    struct placeInfo *placeInfo; /* decode: storage of the codec */
};

struct resourceInfoReq {
    int numResourceNames;
    char **resourceNames;
    char *hostName;
    int options;
};

struct tqSharedResourceInstance {
    char *value;
    int nHosts;
    char **hostList;
};

struct tqSharedResourceInfo {
    char *resourceName;
    int nInstances;
    struct tqSharedResourceInstance *instances;
};

struct resourceInfoReply {
    int numResources;
    int badResource;
    struct tqSharedResourceInfo *resources;
};

/* A host's hardware topology tree (lib.xtree.h). */
struct xtree;

/* One host of a host information reply (the compact host entry).  On
 * decode the entry allocates its two bitmaps (nRInt words each) and, in
 * the extended form, its topology tree; the windows buffer
 * (TQ_MAXWINDOWLEN + 1 bytes) and busyThreshold (nIndex floats) are the
 * caller's.  XDR_FREE releases what the entry allocated. */
struct shortHInfo {
    char hostName[TQ_MAXHOSTNAMELEN + 1];
    int hTypeIndx;
    int hModelIndx;
    int maxCpus;
    long maxMem; /* MB; the entry carries 16 bits, the reply the rest */
    long maxSwap;
    long maxTmp;
    int nDisks;
    int resClass;
    char *windows;
    float *busyThreshold;
    int flags;
    int rexPriority;
    int nRInt;
    int *resBitMaps;
    int *DResBitMaps;
    int cores;
    int pprocs;
    int cores_per_proc;
    int threads_per_core;
    struct sockaddr_storage hostAddr; /* family 0 when unknown */
    struct xtree *top;                /* topology; NULL when none */
};

/* Flag bits of a host entry. */
#define HINFO_SERVER 0x1
#define HINFO_SHARED_RESOURCE 0x4
#define HINFO_CLIENT 0x8
#define HINFO_TOPO_BIND 0x20
#define HINFO_MEM64 0x40
#define HINFO_VNODE 0x10

/* Reply to VUK_GET_HOSTINFO; decode keeps everything (entries, bitmaps,
 * thresholds, windows texts and the resource table) in storage of the
 * codec, valid until the next decode. */
struct hostInfoReply {
    int nHost;
    int nIndex;
    struct shortTqInfo shortTqInfo;
    struct shortHInfo *hostMatrix;
};

/* The full cluster record; decode allocates its parts, XDR_FREE releases
 * them. */
struct cInfo {
    char clName[TQ_MAXLSFNAMELEN + 1];
    char masterName[TQ_MAXHOSTNAMELEN + 1];
    char managerName[TQ_MAXLSFNAMELEN + 1];
    int status;
    int numServers;
    int numClients;
    int managerId;
    int resClass;
    int typeClass;
    int modelClass;
    int numIndx;
    int numUsrIndx;
    int usrIndxClass;
    int nAdmins;
    int *adminIds;
    char **admins;
    int nRes;
    int *resBitMaps;
    struct shortTqInfo shortInfo; /* decode: its own heap copies */
    char **loadIndxNames;         /* numIndx names */
    int nTypes;
    int *hostTypeBitMaps;
    int nModels;
    int *hostModelBitMaps;
    char afterHoursWindow[TQ_MAXLSFNAMELEN + 1];
    char prefAuthName[TQ_MAXLSFNAMELEN + 1];
};

/* CPU binding of the threads of the cluster daemons. */
typedef struct cpuBindInfo {
    int daemon;
    int tagId;
    int ncpus;
    int *cpus;
} cpuBindInfo_t;

typedef struct cpuBindInfoList {
    int num;
    cpuBindInfo_t *cpubindinfos;
} cpuBindInfoList_t;

/* ---- GPU information of hosts ---- */

#define GPU_STATUS_OK 0
#define GPU_STATUS_ERROR 1
#define GPU_STATUS_WARNING 2

#define GPU_NAMELEN 256
#define GPU_ERRLEN 1024

/* Static attributes of one GPU. */
typedef struct hostGpuAttr {
    int gID;
    char gBrand[GPU_NAMELEN + 1];
    char gModel[GPU_NAMELEN + 1];
    char gFactor[GPU_NAMELEN + 1];
    float gTotalMem;
    char gBusId[GPU_NAMELEN + 1];
    int nvlinkMaskC;
    int *nvlinkMasks;
    int gvendor;
    int gNumkvs;
    keyValue_t *gKvs;
    char driverVersion[GPU_NAMELEN + 1];
} hostGpuAttr;

/* Load values of one GPU. */
typedef struct hostGpuLoad {
    int gMode;
    float gUsedMem;
    int gStatus; /* GPU_STATUS_* */
    char gError[GPU_ERRLEN + 1];
    int gPstate;
    int gTemp;
    float gEcc;
    float gUt;
    float gMut;
    float gPower;
    int gNumkvs;
    keyValue_t *gKvs;
} hostGpuLoad;

/* A host's GPU summary. */
typedef struct hostGpuInfo {
    char hostName[TQ_MAXHOSTNAMELEN + 1];
    char gDriver[GPU_NAMELEN + 1];
    int gpuC;
    float gMaxFactor;
    float gpu_shared_avg_ut;
    float gpu_shared_avg_mut;
    hostGpuAttr *gpuAttrV; /* gpuC entries */
    hostGpuLoad *gpuLoadV; /* gpuC entries */
    struct xtree *gpuTop;
    int gNumkvs;
    keyValue_t *gKvs;
} hostGpuInfo;

/* Reply to VUK_GET_HOSTGPUINFO.  Decode allocates the host records and
 * everything they point to. */
typedef struct hostGpuInfoReply {
    int nHost;
    int nIndex;
    hostGpuInfo **gpuInfo; /* nHost records */
} hostGpuInfoReply;

/* Header option bit (reserved0) of a GPU reply in the self-describing
 * form. */
#define GPUINFO_XDR_COMPLEX 0x2

/* ---- Codecs ---- */

bool_t xdr_hostLoad(XDR *xdrs, struct hostLoad *hl, TAVHeader *hdr, int *nIndex);
bool_t xdr_placeReply(XDR *xdrs, struct placeReply *reply, TAVHeader *hdr);
bool_t xdr_loadReply(XDR *xdrs, struct loadReply *reply, TAVHeader *hdr);
bool_t xdr_jobXfer(XDR *xdrs, struct jobXfer *jx, TAVHeader *hdr);
int xdrsize_jobXfer(struct jobXfer *jx);
bool_t xdr_resourceInfoReq(XDR *xdrs, struct resourceInfoReq *req, TAVHeader *hdr);
bool_t xdr_resourceInfoReply(XDR *xdrs, struct resourceInfoReply *reply, TAVHeader *hdr);
bool_t xdr_tqResourceInfo(XDR *xdrs, struct tqSharedResourceInfo *ri, TAVHeader *hdr);
bool_t xdr_tqResourceInstance(XDR *xdrs, struct tqSharedResourceInstance *inst, TAVHeader *hdr);

bool_t xdr_placeInfo(XDR *xdrs, struct placeInfo *pi, TAVHeader *hdr);
bool_t xdr_decisionReq(XDR *xdrs, struct decisionReq *req, TAVHeader *hdr);
int xdrsize_decisionReq(struct decisionReq *req);
bool_t xdr_resItem(XDR *xdrs, struct resItem *ri, TAVHeader *hdr);
/* XDR_FREE releases resTable only. */
bool_t xdr_tqInfo(XDR *xdrs, struct tqInfo *info, TAVHeader *hdr);
bool_t xdr_masterInfo(XDR *xdrs, struct masterInfo *mi, TAVHeader *hdr);
/* Decode keeps its names in one block of the codec's, valid until the next
 * decode. */
bool_t xdr_shortTqInfo(XDR *xdrs, struct shortTqInfo *info, TAVHeader *hdr);
bool_t xdr_clusterInfoReq(XDR *xdrs, struct clusterInfoReq *req, TAVHeader *hdr);
/* Decode allocates the administrators and bitmaps; XDR_FREE releases them. */
bool_t xdr_shortCInfo(XDR *xdrs, struct shortCInfo *ci, TAVHeader *hdr);
/* Decode keeps the cluster array in storage of the codec, released at the
 * start of the next decode. */
bool_t xdr_clusterInfoReply(XDR *xdrs, struct clusterInfoReply *reply, TAVHeader *hdr);
void freeUpMemp(struct shortCInfo *array, int count);
bool_t xdr_clusterList(XDR *xdrs, struct clusterList *list, TAVHeader *hdr);
bool_t xdr_tavConfFile(XDR *xdrs, struct tavConfFile *cf, TAVHeader *hdr);
bool_t xdr_hostInfoReply(XDR *xdrs, struct hostInfoReply *reply, TAVHeader *hdr);
/* The compact host entry; the extended form (with the topology tree) is the
 * one host information replies carry. */
bool_t xdr_shortHInfo(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex);
bool_t xdr_shortHInfoEx(XDR *xdrs, struct shortHInfo *hi, TAVHeader *hdr, int *nIndex);
bool_t xdr_cInfo(XDR *xdrs, struct cInfo *ci, TAVHeader *hdr);
bool_t xdr_cpuBindInfoList(XDR *xdrs, cpuBindInfoList_t *list, TAVHeader *hdr);
/* Size estimates of one host entry and one load entry. */
int xdrsize_encodeHost_4HINFO(const char *hostName, const char *windows, int nIndex, int nRInt);
int xdrsize_encodeHost_4LINFO(int nIndex);
/* Decode allocates the entries and their CPU arrays; XDR_FREE frees them. */
bool_t xdr_nvlinkMask_int(XDR *xdrs, int *mask, TAVHeader *hdr);
/* With GPUINFO_XDR_COMPLEX in the header the self-describing form,
 * otherwise the fixed layout.  Both forms decode into the same heap
 * blocks, so XDR_FREE releases a reply decoded in either. */
bool_t xdr_hostGpuInfoReply(XDR *xdrs, hostGpuInfoReply *reply, TAVHeader *hdr);
bool_t xdr_hostGpuInfo(XDR *xdrs, hostGpuInfo *info, TAVHeader *hdr);
bool_t xdr_hostGpuInfoReply2(XDR *xdrs, hostGpuInfoReply *reply, TAVHeader *hdr);
bool_t xdr_hostGpuInfo2(XDR *xdrs, hostGpuInfo *info, TAVHeader *hdr);
int xdrsize_hostGpuInfoReply2(hostGpuInfoReply *reply); /* 0 for NULL */
int xdrsize_hostGpuInfo2(hostGpuInfo *info);            /* 0 for NULL */
/* Frees what a host GPU record points to (not the record); NULL is
 * ignored. */
void tq_freeHostGpuInfoFields(hostGpuInfo *info);
/* Frees a heap host GPU record with its contents and clears *info. */
void tq_freeHostGpuInfo(hostGpuInfo **info);

/* ---- Administration records ---- */

typedef enum {
    LiC_ACTION_ADDMEMBER = 0,
    LiC_ACTION_RMMEMBER = 1,
    LiC_ACTION_UPDATE = 2,
    LiC_ACTION_CREATE = 3,
    LiC_ACTION_DELETE = 4,
    LiC_ACTION_ENFORCEDELETE = 5,
    LiC_ACTION_DISABLE = 6,
    LiC_ACTION_SET = 7,
    LiC_ACTION_END = 8
} livConfAction_t;

typedef enum {
    LiC_OBJECT_USER = 0,
    LiC_OBJECT_USERGROUP = 1,
    LiC_OBJECT_HOST = 2,
    LiC_OBJECT_HOSTGROUP = 3,
    LiC_OBJECT_HOSTPARTITION = 4,
    LiC_OBJECT_QUEUE = 5,
    LiC_OBJECT_LIMIT = 6,
    LiC_OBJECT_APPLICATION = 7,
    LiC_OBJECT_COMPUTEUNIT = 8,
    LiC_OBJECT_GUARPOOL = 9,
    LiC_OBJECT_SERVICECLASS = 10,
    LiC_OBJECT_ADVRSV = 11,
    LiC_OBJECT_RESOURCEMAP = 12,
    LiC_OBJECT_RESOURCERSV = 13,
    LiC_OBJECT_BASE_HOST = 14,
    LiC_OBJECT_END = 15
} livConfObject_t;

/* Host lock; the name travels from version 9 (older peers: filled from the
 * uid through the user mapping on decode). */
struct vukLock {
    int uid;
    int on;
    time_t time;
    char tavUserName[TAV_USERNAME_LEN + 1];
};

/* Name/value pairs.  Decode allocates the arrays and strings; XDR_FREE
 * releases them and sets the count to 0. */
struct tavUpdConf {
    int numParams;
    char **paramNames;
    char **paramValues;
};

struct tavUpdAdmins {
    int numAdmins;
    char **admins;
};

struct tavAddHost {
    char *hostName;
    int numParams;
    char **paramNames;
    char **paramValues;
};

struct tavRemoveHost {
    char *hostName;
};

/* Password buffers: a counted opaque of at most 64 bytes on the wire; an
 * encoder always sends all 64. */
#define VUK_PASSWD_LEN 64
struct userpass {
    char *username;
    char oldpass[VUK_PASSWD_LEN];
    char newpass[VUK_PASSWD_LEN];
};

struct userpassWithAuth {
    char *username;
    char oldpass[VUK_PASSWD_LEN];
    char newpass[VUK_PASSWD_LEN];
    struct tavAuth auth;
};

/* Only priority is on the wire. */
struct kepActivatePriority {
    char *hostName;
    int priority;
};

/* The host name is not on the wire. */
struct kepXvukEnv {
    char *hostName;
    char *envSuffix;
    char *envValue;
};

struct vukHostAnnReq {
    int nhosts;
    char **hostnames;
    int count;
};

/* type 0: hostInfo (decode allocates the record; its contents live in the
 * storage of the host information codec); else errMsg. */
struct liveHostReply {
    int type;
    struct hostInfoReply *hostInfo;
    char *errMsg;
};

struct tavLiveConf {
    livConfAction_t actions;
    livConfObject_t object_type;
    char *identity;
    int numParams;
    char **paramNames;
    char **paramValues;
};

bool_t xdr_vukLock(XDR *xdrs, struct vukLock *lock, TAVHeader *hdr);
bool_t xdr_tavUpdConf(XDR *xdrs, struct tavUpdConf *conf, TAVHeader *hdr);
bool_t xdr_tavUpdAdmins(XDR *xdrs, struct tavUpdAdmins *admins, TAVHeader *hdr);
bool_t xdr_tavAddHost(XDR *xdrs, struct tavAddHost *add, TAVHeader *hdr);
bool_t xdr_tavRemoveHost(XDR *xdrs, struct tavRemoveHost *rm, TAVHeader *hdr);
bool_t xdr_userPasswd(XDR *xdrs, struct userpass *up, TAVHeader *hdr);
bool_t xdr_userPasswdWithAuth(XDR *xdrs, struct userpassWithAuth *up, TAVHeader *hdr);
bool_t xdr_kepActivate(XDR *xdrs, struct kepActivatePriority *act, TAVHeader *hdr);
bool_t xdr_kepXvukEnv(XDR *xdrs, struct kepXvukEnv *env, TAVHeader *hdr);
bool_t xdr_vukHostAnnReq(XDR *xdrs, struct vukHostAnnReq *req, TAVHeader *hdr);
int xdrsize_vukHostAnnReq(struct vukHostAnnReq *req);
bool_t xdr_liveHostReplay(XDR *xdrs, struct liveHostReply *reply, TAVHeader *hdr);
bool_t xdr_tavLiveConf(XDR *xdrs, struct tavLiveConf *conf, TAVHeader *hdr);
/* Encode: an authentication record of the local host, then the request.
 * Decode: the authentication record (discarded), then the request. */
bool_t xdr_tavLiveConf_auth(XDR *xdrs, struct tavLiveConf *conf, TAVHeader *hdr);
void freeupTavLiveConf(struct tavLiveConf *conf);

/* ---- Request path ---- */

/* Options of a call. */
#define VUK_OPT_SENDONLY 1 /* UDP: send and return at once */
#define VUK_OPT_LOCAL 2    /* UDP to the local daemon when no server hosts */
#define VUK_OPT_TCP 4      /* the TCP road */
#define VUK_OPT_KEEPCONN 8 /* keep the TCP channel open */
#define VUK_OPT_PRIMARY 16 /* a named host through the PRIMARY slot */

/* Slots of the request path. */
enum vukSlot { PRIMARY = 0, MASTER = 1, UNBOUND = 2, TCP = 3 };

typedef int (*xdrSizeFunc_t)(void *);

int callVukVarXdrSize_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, xdrSizeFunc_t xdrsize_sfunc,
                       void *drecv, xdrFunc_t xdr_rfunc, const char *host, int options, TAVHeader *hdr);
int callVuk_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, void *drecv, xdrFunc_t xdr_rfunc,
             const char *host, int options, TAVHeader *hdr);
int daemonCallVuk_(int reqCode, void *dsend, xdrFunc_t xdr_sfunc, void *drecv, xdrFunc_t xdr_rfunc,
                   const char *host, int options, TAVHeader *hdr);
/* Sends an encoded request over a fresh TCP connection to the daemon of a
 * host; *reply_buf gets the reply body (the caller frees it).  The reply
 * length, or -1. */
int cmdCallVUK_(const char *vuk_host, char *request_buf, int request_len, char **reply_buf,
                TAVHeader *replyHdr);
int pingVuk(const char *hostname);
int initVukSock_(void);
int getMyAddressFamily(void);
void err_return_(int vukReplyCode);
void tq_callVukUdpOptimize(int value);
int tq_isCallVukUdpOptimize(void);
void callVukUdpEnforceMulticast_(int value);
int isCallVukUdpEnforceMulticast_(void);
void setVukMode(int value);
void tq_setgpuoption(int value);
int hostNeedRefresh(const char *host);
char *getIpAddrString(const struct sockaddr_storage *ss);

/* Channels of the request path, by slot (primary, master, unbound, TCP);
 * -1 while closed.  Other units look at them to tell the library's own
 * descriptors apart. */
extern int vukchans_[4];
extern int masterknown_;
extern int masterVukDown;
extern int tav_vuk_version;
extern int InCallVuk;
extern int flagFloatClient;
extern struct masterInfo masterInfo_;

/* Moves the MASTER slot (daemon port kept) and the TCP slot (tcpPort,
 * network order) to the address; a changed address closes both channels.
 * Sets masterknown_. */
void vukSetMaster_(const struct sockaddr_storage *addr, uint16_t tcpPort);

/* The peer address of a slot (read-only view, for diagnostics and tests). */
const struct sockaddr_storage *vukSlotAddress_(int slot);

/* Set while the configuration fetch runs: the request path then does not
 * start the library itself (the fetch is part of that start). */
extern int vukConfFetchActive_;

/* Sleeps of the request path and the configuration fetch (milliseconds).
 * A test installs its own to count the pauses instead of waiting; NULL puts
 * the real sleep back. */
typedef void (*vukSleep_t)(int ms);
void setVukSleep_(vukSleep_t fn);
void vukSleepMs_(int ms);

/* ---- Cluster and master queries ---- */

struct clusterInfo {
    char clusterName[TQ_MAXLSFNAMELEN];
    int status;
    char masterName[TQ_MAXHOSTNAMELEN];
    char managerName[TQ_MAXLSFNAMELEN];
    int managerId;
    int numServers;
    int numClients;
    int nRes;
    char **resources;
    int nTypes;
    char **hostTypes;
    int nModels;
    char **hostModels;
    int nAdmins;
    int *adminIds;
    char **admins;
    char afterHoursWindow[TQ_MAXWINDOWLEN];
    char preferredAuthName[TQ_MAXLSFNAMELEN];
    char inUseAuthName[TQ_MAXLSFNAMELEN];
};

int getname_(int reqCode, char *name, int namesize);
char *tq_getmastername(void);
char *tq_getclustername(void);
/* The cluster name once tq_getclustername learnt it, else null; asks
 * nothing. */
char *tq_knownclustername(void);
int tq_isclustername(const char *name);
struct clusterInfo *tq_clusterinfo(const char *resReq, int *numclusters, char **clusterList, int listsize,
                                   int options);
struct tqInfo *tq_info(void);
char **tq_indexnames(struct tqInfo *info);
int expandList_(char ***tolist, int mask, char **keys);
int expandList1_(char ***tolist, int num, int *bitmMaps, char **keys);

/* ---- Host information queries ---- */

/* Options of the host and load queries that the client acts on. */
#define HOSTQ_LOCAL_ONLY 0x40000   /* ask the local daemon about the local host */
#define HOSTQ_SKIP_UNKNOWN 0x80000 /* leave unknown names out, with a message */
#define HOSTQ_GPU 0x800000         /* set by the GPU information query */

/* One host of tq_gethostinfo.  hostType, hostModel, the resource names,
 * windows and busyThreshold point into the decoded reply and stay valid
 * until the next host query. */
struct hostInfo {
    char hostName[TQ_MAXHOSTNAMELEN];
    char *hostType;
    char *hostModel;
    float cpuFactor;
    int maxCpus;
    long maxMem;
    long maxSwap;
    long maxTmp;
    int nDisks;
    int nRes;
    char **resources;
    int nDRes;
    char **DResources;
    char *windows;
    int numIndx;
    float *busyThreshold;
    char isServer; /* 1 server, 2 client, 0 neither */
    int rexPriority;
    int cores;
    char hostAddr[46];
    int pprocs;
    int cores_per_proc;
    int threads_per_core;
    struct xtree *top;
    time_t jointime;
    int isVNode;
};

struct hostInfo *tq_gethostinfo(const char *resReq, int *numhosts, char **hostlist, int listsize,
                                int options);
float *tq_gethostfactor(const char *host);
/* 0, -1 on failure, -2 when more than one host answered. */
int tq_gethostfactor4GridBroker(const char *host, float *factor);
float *tq_getmodelfactor(const char *modelname);
char *tq_gethostmodel(const char *host);
char *tq_gethosttype(const char *host);
struct tqSharedResourceInfo *tq_sharedresourceinfo(char **resources, int *numResources, const char *hostName,
                                                   int options);
struct hostInfo *expandSHinfo(struct hostInfoReply *reply);
/* A new topology tree of the local host's GPUs in *tree (the caller owns
 * it): 0; also 0 with *tree untouched when the host has no GPU topology;
 * -1 on failure. */
int tq_getGpuTopo(struct xtree **tree);
/* The GPU records of the hosts, as tq_gethostinfo selects them (library
 * storage until the next call), with the count in *numhosts; NULL on
 * failure. */
hostGpuInfo *tq_gethostgpuinfo(const char *resReq, int *numhosts, char **hostlist, int listsize, int options);
/* Turns a decoded GPU reply into the library's array (the previous one is
 * released once the new one is complete); NULL with tqerrno 23. */
hostGpuInfo *expandHostGpuInfo(hostGpuInfoReply *reply);
/* 1 when the host is a virtual node: its flag is set or one of its
 * resources is "vnode". */
int isVNode(const struct hostInfo *host);
/* Cuts each host name at its first '@'; the restore puts the '@' back where
 * a name shorter than 63 characters is followed by more text in its
 * buffer. */
void truncateClusterName4Gpu(hostGpuInfo *hosts, int count);
void restoreClusterName4Gpu(hostGpuInfo *hosts, int count);
/* 1 when exactly one of the master host's type and the local host's type
 * begins with "NT" (any case), cached after the first answer; 0 after a
 * failed query, which is not cached. */
int isMasterCrossPlatform(void);
void free4hostinfo(void);

/* The CPU binding of the daemons of the local host into list (the
 * caller's, emptied with XDR_FREE of xdr_cpuBindInfoList): its count or -1. */
int tq_bindinfo(int option, cpuBindInfoList_t *list);
/* Exports a binding list into the daemons' CPU variables and sets
 * TAV_INTELLIGENT_CPU_BIND_ENABLED=Y. */
void cpuBindInfo2Env(const cpuBindInfoList_t *list);
/* Frees a heap list with its entries; NULL is ignored. */
void destroyCpuBindInfoList(cpuBindInfoList_t *list);

/* ---- Load queries ---- */

/* A cluster with shared resources (reply flag bit 1) and the unknown-ZQ
 * mark (bit 2), from the last load reply. */
extern int sharedResConfigured_;
extern int isZQ_unknown_;

struct hostLoad *tq_loadinfo(const char *resreq, int *numhosts, int options, const char *fromhost,
                             char **hostlist, int listsize, char ***indxnamelist);
struct hostLoad *tq_loadofhosts(const char *resreq, int *numhosts, int options, const char *fromhost,
                                char **hostlist, int listsize);
struct hostLoad *tq_load(const char *resreq, int *numhosts, int options, const char *fromhost);
struct hostLoad *loadinfo_(const char *resReq, struct decisionReq *loadReqPtr, const char *fromhost,
                           int *numHosts, char ***outnlist);
void set_loadinfo_UseTcp(void);
int tq_loadadj(const char *resreq, struct placeInfo *placeinfo, int listsize);
int expSyntax_(const char *resReq);

/* The built-in GPU resource names: flag bit 1 an exact name (else a
 * prefix followed by a GPU index), bit 2 a per-host or per-GPU value. */
struct gpuResItem {
    const char *name;
    int flag;
};
extern const struct gpuResItem gpuResList[];
int getGpuResItemIndex(const char *key);
int isGpuConfKey(const char *key, int *ignored);
int tq_isgpures(const char *key);

/* ---- Host and cluster name lists ---- */

/* Splits a blank-separated host list; range words and cluster names stay
 * as written, other words become official names when checkHost is set.
 * The array stays in library storage until the next call.  0; -1 with
 * tqerrno 46 (the array is still given, *badIdx the first unknown name)
 * or 23. */
int getAskedHosts_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost);
/* The same, the array (names and array) handed to the caller. */
int getAskedHosts2_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost);
int s_getAskedHosts_(const char *optarg, char ***askedHosts, int *numAskedHosts, int *badIdx, int checkHost,
                     int freeMemOutside);
int getAskedClusters_(const char *optarg, char ***askedClusters, int *numAskedClusters);

/* ---- Container image inventory ---- */

struct clsDockerImgs;
struct hostDockerImgs;
struct DockerImgInfo;
struct DockerImgVer;
void tq_setDockerImgXDRFlag(int val);
int tq_vukReportDockerImg(void);
void tq_setDockerImgUpdInterval(int val);
int tq_getDockerImgUpdInterval(void);
struct hTab;
int isDockerEnv(struct hTab *resTbl);
/* The inventory, owned by the caller (freeClsDockerImgs), or NULL. */
struct clsDockerImgs *tq_getDockerImgs(const char *master);
void freeDockerImgVerFields(struct DockerImgVer *ver);
void freeDockerImgInfoFields(struct DockerImgInfo *info);
void freeHostDockerImgsFields(struct hostDockerImgs *img);
void freeClsDockerImgsFields(struct clsDockerImgs *img);
void freeDockerImgVer(struct DockerImgVer **ver);
void freeDockerImgInfo(struct DockerImgInfo **info);
void freeHostDockerImgs(struct hostDockerImgs **img);
void freeClsDockerImgs(struct clsDockerImgs **img);

#endif
