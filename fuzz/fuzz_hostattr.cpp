/* The host and attribute name checks over arbitrary names: the first byte
 * picks the checker and whether "all" may stand for every host, the rest
 * is one name a line.  The tidied list is released after each run, so
 * LeakSanitizer sees what the tidying leaves. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "batch/tvq.require/tvq.hostattr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    int mode = data[0];
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<std::string> names;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        names.push_back(text.substr(start, nl - start));
    names.push_back(text.substr(start));
    int count = (int)names.size();
    char **list = (char **)calloc(names.size(), sizeof(char *));
    if (!list) return 0;
    for (size_t i = 0; i < names.size(); i++)
        list[i] = strdup(names[i].c_str());
    char errText[ATTR_ERRTEXT_LEN];
    validateAndRefineList(&list, &count, errText, (mode & 1) ? checkAttrName : checkHostName,
                          (mode & 2) != 0);
    struct _attrInfoReq req = {0, 0, nullptr, count, list, nullptr, nullptr};
    freeAttrInfoReqFields(&req);
    return 0;
}
