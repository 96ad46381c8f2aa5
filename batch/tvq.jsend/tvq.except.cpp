/*
 * Keeps a process-wide table from names to handler functions and calls a handler by its name. The
 * table has to be created before a handler can be registered; a call by name without it simply
 * does nothing. Registering a name again replaces its handler, and entries are not removed here.
 * Nothing in this code locks the table.
 */
#include "batch/tvq.jsend/tvq.except.h"

#include <stdio.h>

#include <new>
#include <string>
#include <unordered_map>

#include "base/lib/lib.nomem.h"
#include "batch/tvq.proto/tvq.error.h"

namespace {
std::unordered_map<std::string, tvqExceptHandler> *exceptTab = nullptr;
}

int bExceptionTabInit(void) {
    if (exceptTab) return 0;
    exceptTab = new (std::nothrow) std::unordered_map<std::string, tvqExceptHandler>;
    return exceptTab ? 0 : -1;
}

int tvq_catch(const char *name, tvqExceptHandler handler) {
    if (!name || !*name) {
        tvqerrno = TVQE_BAD_ARG;
        return -1;
    }
    if (!exceptTab) {
        tvqerrno = TVQE_TQ_CALL;
        return -1;
    }
    try {
        (*exceptTab)[name] = handler;
    } catch (...) {
        fprintf(stderr, "%s: failed to create a exception for key %s\n", "tvq_catch()", name);
        tvqerrno = TVQE_INTERNAL;
        return -1;
    }
    return 0;
}

void tvq_throw(const char *name, void *arg) {
    if (!name || !*name || !exceptTab) return;
    /* The key is a text built to look the name up; without the storage for
     * it no handler can be found. */
    tvqExceptHandler handler = tq_onNoMemory(
        [&]() -> tvqExceptHandler {
            // find is used because operator[] would insert an empty entry for each unknown name.
            auto it = exceptTab->find(name);
            return it == exceptTab->end() ? nullptr : it->second;
        },
        [&]() -> tvqExceptHandler {
            fprintf(stderr, "%s: failed to look up the exception for key %s\n", "tvq_throw()", name);
            return nullptr;
        });
    if (!handler) return;
    // The handler runs outside the out-of-memory guard, so a failure inside it is not mistaken for
    // a failed lookup.
    handler(arg);
}
