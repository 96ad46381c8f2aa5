/* A command line of jsend: the words with "jsend" put in front, as argc
 * and argv; and a run of the request filler over one with the standard
 * error captured.  The words stay alive as long as the object, because the
 * record points into them. */
#ifndef TQ_TESTS_BATCH_FILLRUN_H
#define TQ_TESTS_BATCH_FILLRUN_H

#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/standins/testutil.h"

struct JsendArgs {
    std::vector<std::string> store;
    std::vector<char *> argv;
    explicit JsendArgs(std::vector<std::string> words) : store(std::move(words)) {
        store.insert(store.begin(), "jsend");
        for (auto &s : store)
            argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return (int)store.size(); }
};

struct FillRun {
    std::vector<std::unique_ptr<JsendArgs>> store;
    std::string err; /* the standard error of the last run */

    int operator()(struct submit &req, std::vector<std::string> words) {
        store.push_back(std::make_unique<JsendArgs>(std::move(words)));
        JsendArgs &a = *store.back();
        tqtest::FdCapture cap(2);
        int rc = fillReq(a.argc(), a.argv.data(), FILLREQ_SUBMIT, &req);
        err = cap.stop();
        return rc;
    }
};

#endif
