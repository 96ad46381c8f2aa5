/* Small helpers shared by the units of the configuration file model. */
#ifndef TVQ_LCMODEL_INT_H
#define TVQ_LCMODEL_INT_H

#include <string>

#include "base/lib/lib.log.h"
#include "base/lib/list.h"

/* Debug lines of the engine show while its class or the first class flag
 * is on. */
inline bool LiC_debugOn() {
    return LC2_ON(LC2_LIVECONF) || LC2_ON(0);
}

/* The blanks of configuration text: space, tab, backspace, form feed. */
inline bool LiC_isBlankChar(char c) {
    return c == ' ' || c == '\t' || c == '\b' || c == '\f';
}

/* The list as the end marker of a walk over its entries. */
inline LIST_ENTRY_T *LiC_listEnd(LIST_T *list) {
    return reinterpret_cast<LIST_ENTRY_T *>(list);
}

/* name inside dir ("dir/name"). */
inline std::string LiC_pathIn(const char *dir, const char *name) {
    std::string p = dir;
    p += '/';
    p += name;
    return p;
}

#endif
