/* The container image inventory of the cluster: its query, its free
 * functions and three small settings. */
#include <stdlib.h>

#include "base/base.h"
#include "base/lib/lib.log.h"
#include "base/lib/lib.string.h"
#include "base/lib/lib.xdrcomplex.h"
#include "base/vuk/vukout.h"
#include "kernel/modules/util/lib.table.h"

namespace {

// Holds 0 or 1, because the setter stores a single bit.
int dockerImgXDRFlag = 0;
int dockerImgUpdInterval = 0;

// Releases what the elements own before the block that contains them, since the inner pointers
// cannot be reached afterwards. A null array returns before count is looked at.
template <typename T> void freeArrayOf(T **array, int count, void (*fields)(T *)) {
    if (*array == nullptr) return;
    for (int i = 0; i < count; i++)
        fields(&(*array)[i]);
    FREEUP(*array);
}

// Takes the address of the caller's pointer. The record goes on as an array of one, with fields
// releasing its members.
template <typename T> void freeOne(T **rec, void (*fields)(T *)) {
    if (rec == nullptr) return;
    freeObjectArray(1, (void **)rec, sizeof(T), (void (*)(void *))fields);
}

} // namespace

void tq_setDockerImgXDRFlag(int val) {
    // Just the lowest bit counts: 3 stores 1, while 2 stores 0.
    dockerImgXDRFlag = val & 1;
}

int tq_vukReportDockerImg(void) {
    return dockerImgXDRFlag;
}

void tq_setDockerImgUpdInterval(int val) {
    dockerImgUpdInterval = val;
}

int tq_getDockerImgUpdInterval(void) {
    return dockerImgUpdInterval;
}

int isDockerEnv(struct hTab *resTbl) {
    // The presence of the entry decides; what it holds is not looked at.
    return resTbl != nullptr && h_getEnt_(resTbl, "docker") != nullptr ? 1 : 0;
}

// The caller owns the result and releases it with freeClsDockerImgs. Null means no memory or a
// failed call.
struct clsDockerImgs *tq_getDockerImgs(const char *master) {
    if (logclass & LC_TRACE) tq_syslog(LOG_DEBUG, "%s: Entering this routine...", "tq_getDockerImgs");
    // Zeroed, so that after a failed call the free function meets null arrays and zero counts
    // wherever nothing was decoded.
    clsDockerImgs *imgs = (clsDockerImgs *)calloc(1, sizeof(clsDockerImgs));
    if (imgs == nullptr) return nullptr;
    if (callVukVarXdrSize_(VUK_IMAGE_REQ, nullptr, nullptr, nullptr, imgs, (xdrFunc_t)xdr_clsDockerImgs,
                           master, VUK_OPT_TCP, nullptr) < 0) {
        freeClsDockerImgs(&imgs);
        return nullptr;
    }
    return imgs;
}

// Leaves the struct itself alone, as it may be an element inside a versions array.
void freeDockerImgVerFields(struct DockerImgVer *ver) {
    if (ver == nullptr) return;
    FREEUP(ver->version);
    FREEUP(ver->hostBitMap);
    ver->bitMapLen = 0;
}

void freeDockerImgInfoFields(struct DockerImgInfo *info) {
    if (info == nullptr) return;
    FREEUP(info->imageName);
    freeArrayOf(&info->versions, info->versionNum, freeDockerImgVerFields);
    info->versionNum = 0;
}

void freeHostDockerImgsFields(struct hostDockerImgs *img) {
    if (img == nullptr) return;
    freeArrayOf(&img->images, img->imageNum, freeDockerImgInfoFields);
    img->imageNum = 0;
}

void freeClsDockerImgsFields(struct clsDockerImgs *img) {
    if (img == nullptr) return;
    if (img->hosts) {
        // Each host name is its own allocation, so the names go before the array that points to
        // them.
        for (int i = 0; i < img->hostNum; i++)
            FREEUP(img->hosts[i]);
        FREEUP(img->hosts);
    }
    img->hostNum = 0;
    freeArrayOf(&img->images, img->imageNum, freeDockerImgInfoFields);
    img->imageNum = 0;
}

void freeDockerImgVer(struct DockerImgVer **ver) {
    freeOne(ver, freeDockerImgVerFields);
}

void freeDockerImgInfo(struct DockerImgInfo **info) {
    freeOne(info, freeDockerImgInfoFields);
}

void freeHostDockerImgs(struct hostDockerImgs **img) {
    freeOne(img, freeHostDockerImgsFields);
}

void freeClsDockerImgs(struct clsDockerImgs **img) {
    freeOne(img, freeClsDockerImgsFields);
}
