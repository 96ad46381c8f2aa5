/* Temporary stand-in for the GPU requirement unit (the GpuReq record, its
 * initialiser and its text writer) until that unit lands; the xsend
 * parameter file asks it for the text of a job's GPU requirement.  The
 * initialiser is the real one; the writer knows no terms yet and gives
 * null, so the parameter file carries no GPU line.  The functions live in
 * their own namespace so they never clash with the real unit; this file
 * and standin.gpureq.cpp go away when it lands. */
#ifndef TVQ_STANDIN_GPUREQ_H
#define TVQ_STANDIN_GPUREQ_H

namespace tvqGpuStandin {

struct GpuReq {
    char reserved[60];
    int reservedInt;
    int num;
    int mode;
    int mps;
    int jExclusive;
    char gmodel[60];
    char gmem[60];
    char gtile[60];
    int aff;
    int block;
    int gpack;
    int numUnit;
    int glink;
    int gvendor;
};

void initGpuReq(struct GpuReq *req);
/* Null (no GPU text can be written by this build). */
char *getGpuReqAsString(const struct GpuReq *req);

} // namespace tvqGpuStandin

using tvqGpuStandin::getGpuReqAsString;
using tvqGpuStandin::GpuReq;
using tvqGpuStandin::initGpuReq;

#endif
