/* Runs the request filler over a word list ("jsend" is put in front) with
 * the standard error captured; the words stay alive as long as the object,
 * because the record points into them. */
#ifndef TQ_TESTS_BATCH_FILLRUN_H
#define TQ_TESTS_BATCH_FILLRUN_H

#include <memory>
#include <string>
#include <vector>

#include "batch/tvq.jsend/tvq.subopt.h"
#include "tests/standins/testutil.h"

struct FillRun {
    std::vector<std::unique_ptr<std::vector<std::string>>> store;
    std::string err; /* the standard error of the last run */

    int operator()(struct submit &req, std::vector<std::string> words) {
        store.push_back(std::make_unique<std::vector<std::string>>(std::move(words)));
        auto &s = *store.back();
        s.insert(s.begin(), "jsend");
        std::vector<char *> argv;
        for (std::string &w : s)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        tqtest::FdCapture cap(2);
        int rc = fillReq((int)s.size(), argv.data(), FILLREQ_SUBMIT, &req);
        err = cap.stop();
        return rc;
    }
};

#endif
