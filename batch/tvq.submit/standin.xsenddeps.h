/* Temporary stand-ins for services that the xsend modify-file readers call
 * before their real units are in the tree.
 * Each block names the unit that replaces it.  They live in a namespace of
 * their own so that they never clash with the real ones at link time; this
 * file and standin.xsenddeps.cpp go away when those units land.  None of
 * them claims a success the real one would have to earn. */
#ifndef TVQ_STANDIN_XSENDDEPS_H
#define TVQ_STANDIN_XSENDDEPS_H

#include "batch/tvq.submit/tvq.submit.h"

namespace tvqXsStandin {

/* ---- job requirement parsers (job requirement features) ----
 * Each refuses every text (-1, tvqerrno TVQE_BAD_ARG). */
struct gpuReqStandin {
    int gpuNum;
    int unit;
    int mode;
    int mps;
    int jexclusive;
    char *gmodel;
    char *gmem;
    char *gtile;
    int affinity;
    int block;
    int pack;
    int nvlink;
    int vendor;
};
int getGpuReqFromString(const char *text, struct gpuReqStandin *req);
int parseStageReq(const char *text);
int getNetworkReqFromString(const char *text);
/* CPU frequency check of the configuration readers. */
int cpuFrequencyCheck(const char *text, int *freq);

} // namespace tvqXsStandin

#endif
