/* Shared libraries opened on first use. */
#include "base/lib/lib.lazylib.h"

#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

namespace {

struct Opened {
    const char *name;
    void *handle;
    bool failed;
};

/* Few libraries are ever loaded this way: a small table does. */
Opened opened[8];

Opened *slot(const char *lib) {
    for (Opened &o : opened) {
        if (o.name != nullptr && strcmp(o.name, lib) == 0) return &o;
        if (o.name == nullptr) {
            o.name = lib;
            return &o;
        }
    }
    return nullptr;
}

} // namespace

void *tq_lazySym(const char *lib, const char *sym) {
    Opened *o = slot(lib);
    if (o == nullptr || o->failed) return nullptr;
    if (o->handle == nullptr) {
        o->handle = dlopen(lib, RTLD_NOW | RTLD_LOCAL);
        if (o->handle == nullptr) {
            const char *why = dlerror();
            fprintf(stderr, "%s\n", why != nullptr ? why : lib);
            o->failed = true;
            return nullptr;
        }
    }
    dlerror();
    void *p = dlsym(o->handle, sym);
    if (p == nullptr) {
        const char *why = dlerror();
        fprintf(stderr, "%s\n", why != nullptr ? why : sym);
    }
    return p;
}
