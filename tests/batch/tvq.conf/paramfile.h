/* A tvq.params file in a temporary directory, opened as a configuration
 * handle, and its read through tvq_readparam. */
#ifndef TQ_TESTS_PARAMFILE_H
#define TQ_TESTS_PARAMFILE_H

#include <string>

#include "batch/tvq.conf/tvq.confbase.h"
#include "batch/tvq.conf/tvq.readparam.h"
#include "tests/standins/testutil.h"

namespace tqtest {

struct ParamFile {
    TempDir dir;
    std::string path;
    tqConf *conf = nullptr;
    explicit ParamFile(const std::string &text) {
        path = dir.write("tvq.params", text);
        conf = tq_getconf(path.c_str());
    }
    ~ParamFile() { tq_freeconf(conf); }
    ParamFile(const ParamFile &) = delete;
    ParamFile &operator=(const ParamFile &) = delete;
    parameterInfo *read() {
        paramConf *pc = tvq_readparam(conf);
        return pc ? pc->param : nullptr;
    }
};

} // namespace tqtest

#endif
