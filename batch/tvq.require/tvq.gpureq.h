/* GPU requirement texts: the record a "num=2/task:mode=shared:mps=yes,nocvd"
 * text is read into, its parser and writer, and the GPU vendor table.
 *
 * A requirement is a text of colon-separated key=value terms.  Keys and the
 * words of values are compared without regard to case, except the "/task"
 * and "/host" scope of num.  A text wholly enclosed in double quotes is
 * read without them. */
#ifndef TVQ_GPUREQ_H
#define TVQ_GPUREQ_H

#include "batch/tvq.proto/tvq.error.h"

#define GPUREQ_TEXTLEN 60 /* size of each text field, terminating zero included */

/* Scope of num. */
#define GPU_NUM_UNIT_TASK 0x20000
#define GPU_NUM_UNIT_HOST 0x30000

/* The mps bits. */
#define GPU_MPS_YES 0x1 /* also "default" */
#define GPU_MPS_PER_SOCKET 0x2
#define GPU_MPS_PER_GPU 0x4
#define GPU_MPS_SHARED 0x8 /* the ",shared" suffix */
#define GPU_MPS_NOCVD 0x10 /* the ",nocvd" suffix */

/* The tile value that asks for no tiling. */
#define GPU_TILE_NONE "'!'"

/* A parsed GPU requirement.  A plain value without pointers; "not given"
 * is -1 unless said otherwise. */
struct GpuReq {
    int num;                     /* number of GPUs */
    int mode;                    /* 0 shared, 3 exclusive_process, 4 not given (1 also counts as exclusive) */
    int mps;                     /* 0 "no", else GPU_MPS_ bits */
    int jExclusive;              /* 1 yes, 0 no */
    char gmodel[GPUREQ_TEXTLEN]; /* empty when not given */
    char gmem[GPUREQ_TEXTLEN];
    char gtile[GPUREQ_TEXTLEN]; /* a count or GPU_TILE_NONE */
    char reserved[GPUREQ_TEXTLEN];
    int reservedInt;
    int aff;     /* 0 no, 1 yes */
    int block;   /* 1 yes, 0 no */
    int gpack;   /* 1 yes, 0 no */
    int numUnit; /* 0, GPU_NUM_UNIT_TASK or GPU_NUM_UNIT_HOST */
    int glink;   /* 1 when nvlink or glink was given as yes */
    int gvendor; /* code of gpuVendorStrMapping */
};

/* One row of the vendor table. */
struct gpuVendorMap {
    int code;
    char name[13];
};
/* nvidia (2), then amd (1); searched in this order. */
extern const struct gpuVendorMap gpuVendorStrMapping[2];

/* Clears the record and gives every field its "not given" value. */
void initGpuReq(struct GpuReq *req);

/* Reads a requirement text into the record: 0 or a batch error number
 * (TVQE_BAD_ARG for a null argument, TVQE_NO_MEM for no memory, else a
 * TVQE_GPUREQ_ number); tvqerrno is left alone.  The record should come
 * from initGpuReq: the three texts are only written by their terms.  On failure the record holds what the
 * terms before the bad one set. */
int getGpuReqFromString(const char *text, struct GpuReq *req);

/* The requirement as text, terms in a fixed order (num, mode, mps,
 * j_exclusive, gmodel, gmem, glink, gtile, aff, block, gpack, gvendor); a
 * record read from nvlink=yes is written with glink=yes and mps=default as
 * mps=yes.  A new text the caller frees; null when no term would be written
 * or the record is null, and null with tvqerrno TVQE_NO_MEM when memory runs
 * out. */
char *getGpuReqAsString(const struct GpuReq *req);

/* Code of a vendor name (any case); -1 for an unknown name or null. */
int getGpuVendorByStr(const char *name);
/* Name of a vendor code; null for an unknown code. */
const char *getGpuVendorStr(int code);

/* Reconciles the record's vendor with a vendor name given elsewhere (null:
 * no name).  Without MPS and an exclusive mode a missing vendor is taken
 * from the name; with either, the vendor must be nvidia and is set so.
 * 0, or TVQE_GPUREQ_VENDOR_CONFLICT when the two disagree. */
int checkGpuVendor(struct GpuReq *req, const char *name);

/* 1 when the record uses an item of the extended syntax, which a site may
 * keep switched off: gmodel, gmem, gtile, nvlink or glink, aff, block,
 * gpack or gvendor.  num, mode, mps and j_exclusive are the basic items.
 * 0 otherwise, also for null. */
int gpuReqUsesExtendedSyntax(const struct GpuReq *req);

#endif
