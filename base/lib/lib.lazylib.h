/* Shared libraries opened on first use.  A library that only some runs of
 * a command need (the HTTP client, the XML parser) costs every start its
 * loading and relocation when the program is linked against it: several
 * milliseconds of CPU and megabytes of memory for libraries that pull in
 * dozens of others.  Such a library is reached instead through functions
 * of the same names that open it on the first call and then forward to
 * it, so that the runs that do not use it never load it. */
#ifndef TQ_LIB_LAZYLIB_H
#define TQ_LIB_LAZYLIB_H

/* The address of sym in the library of the given file name (a soname such
 * as "libcurl.so.4"), which is opened on the first request; NULL when the
 * library or the symbol cannot be had (said once on the standard error,
 * with the loader's reason). */
void *tq_lazySym(const char *lib, const char *sym);

/* Declares `static T *fn` set to the library's own sym, or returns fail from
 * the calling function when it cannot be had. */
#define TQ_LAZY_FN(lib, T, fn, sym, fail)                                                                    \
    static T *fn = nullptr;                                                                                  \
    if (fn == nullptr && (fn = (T *)tq_lazySym(lib, sym)) == nullptr) return fail

/* Defines the forwarding function name of the library lib: its result
 * type, parameter list, the arguments passed on, and what it returns when
 * the library cannot be had (nothing built, nothing found, false). */
#define TQ_LAZY_FWD(lib, T, name, params, args, fail)                                                        \
    T name params {                                                                                          \
        TQ_LAZY_FN(lib, decltype(name), real, #name, fail);                                                  \
        return real args;                                                                                    \
    }

#endif
