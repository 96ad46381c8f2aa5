/* Output format strings as users type them (-o and the resource listings):
 * the first byte picks the parser (bit 0: the resource parser, bit 1: keep
 * the typed case), the rest is the format.  A resource format that parses
 * must leave every column with a row, a unit label of at most three
 * characters and a width within bounds. */
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/vuk/vukout.h"
#include "batch/tvq.objects/tvq.xdrhost.h"
#include "cmd/jlist/flex/jlist.flexunit.h"
#include "fuzz/fuzz_check.h"

namespace {

void noFields(int *, int) {}
int value(const struct jobInfoEnt *, char *b, int n) {
    if (n > 0) b[0] = '\0';
    return 0;
}

struct column table[] = {
    {0, noFields, value, nullptr, 10, {"HOST_NAME", nullptr}, nullptr},
    {1, noFields, value, nullptr, 6, {"status", "stat", nullptr}, nullptr},
    {2, noFields, value, nullptr, 6, {"mem", "memory", nullptr}, nullptr},
    {3, noFields, value, nullptr, 8, {FLEX_DYNAMIC_ROW, nullptr}, nullptr},
    {4, noFields, value, nullptr, 8, {FLEX_GPU_ROW, nullptr}, nullptr},
};

bool ready() {
    if (init_flexibleoutput(table, (int)(sizeof table / sizeof table[0])) != 0) tqfuzz::broken();
    init_DynamicResource_HashTab(4);
    AddDynamicResourceName("licA");
    AddDynamicResourceName("site");
    init_GpuResource_HashTab(32);
    static struct gpuHostData gpus {};
    gpus.ngpus = 2;
    static struct hostInfoEnt host {};
    host.gpuData = &gpus;
    AddGpuResourceName(&host, 1);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool once = ready();
    (void)once;
    if (size < 1) return 0;
    std::string format((const char *)data + 1, size - 1);
    format.resize(strlen(format.c_str()));
    if (data[0] & 1) {
        std::vector<struct colFmt> own(2);
        struct colFmt *recs = own.data();
        int count = (int)own.size();
        int n = parseFormatStringForUnit(format.c_str(), data[0] & 4, &count, &recs, nullptr, data[0] & 2);
        for (int i = 0; i < n; i++) {
            if (!recs[i].row || strlen(recs[i].unit) > 3 || recs[i].width < 0 ||
                recs[i].width > FLEX_MAX_WIDTH)
                tqfuzz::broken();
        }
        if (recs != own.data()) free(recs);
    } else {
        std::vector<struct colFmt> recs(FLEX_MAX_COLUMNS);
        parseFormatString(format.c_str(), data[0] & 4, recs.data());
    }
    return 0;
}
