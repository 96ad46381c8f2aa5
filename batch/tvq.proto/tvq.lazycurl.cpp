/* The HTTP client library, opened on its first use (see lib.lazylib.h):
 * each function of it that the libraries and commands call is defined here
 * under its own name and forwards to the library.  A function called
 * nowhere needs no entry; one added to a caller needs its entry here, or
 * the commands link the library again and every start pays for it. */

/* The checking macros would stand in for the two variadic names. */
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <stdarg.h>

#include "base/lib/lib.lazylib.h"

namespace {
const char kLib[] = "libcurl.so.4";
const char kNoLib[] = "libcurl.so.4 cannot be loaded";
} // namespace

#define CURL_FN(T, name, fail) TQ_LAZY_FN(kLib, T, real, name, fail)

/* The library declares its two variadic functions with an enumeration as
 * the last named parameter; these definitions must keep that declaration,
 * and the enumerations are int-sized, so the values that follow are found
 * where the calling convention puts them. */
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    CURL_FN(decltype(curl_global_init), "curl_global_init", CURLE_FAILED_INIT);
    return real(flags);
}

CURL *curl_easy_init(void) {
    CURL_FN(decltype(curl_easy_init), "curl_easy_init", nullptr);
    return real();
}

void curl_easy_cleanup(CURL *curl) {
    CURL_FN(decltype(curl_easy_cleanup), "curl_easy_cleanup", );
    real(curl);
}

/* Every option takes one value whose type the option's number range
 * gives; it is passed on as that type. */
CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...) {
    CURL_FN(decltype(curl_easy_setopt), "curl_easy_setopt", CURLE_FAILED_INIT);
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = real(curl, option, va_arg(ap, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        rc = real(curl, option, va_arg(ap, void *));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = real(curl, option, va_arg(ap, void (*)(void)));
    else if (option < CURLOPTTYPE_BLOB)
        rc = real(curl, option, va_arg(ap, curl_off_t));
    else
        rc = real(curl, option, va_arg(ap, void *));
    va_end(ap);
    return rc;
}

/* Every item is read through one pointer. */
CURLcode curl_easy_getinfo(CURL *curl, CURLINFO info, ...) {
    CURL_FN(decltype(curl_easy_getinfo), "curl_easy_getinfo", CURLE_FAILED_INIT);
    va_list ap;
    va_start(ap, info);
    CURLcode rc = real(curl, info, va_arg(ap, void *));
    va_end(ap);
    return rc;
}

CURLcode curl_easy_perform(CURL *curl) {
    CURL_FN(decltype(curl_easy_perform), "curl_easy_perform", CURLE_FAILED_INIT);
    return real(curl);
}

const char *curl_easy_strerror(CURLcode code) {
    CURL_FN(decltype(curl_easy_strerror), "curl_easy_strerror", kNoLib);
    return real(code);
}

char *curl_easy_escape(CURL *curl, const char *text, int length) {
    CURL_FN(decltype(curl_easy_escape), "curl_easy_escape", nullptr);
    return real(curl, text, length);
}

void curl_free(void *p) {
    CURL_FN(decltype(curl_free), "curl_free", );
    real(p);
}

struct curl_slist *curl_slist_append(struct curl_slist *list, const char *text) {
    CURL_FN(decltype(curl_slist_append), "curl_slist_append", nullptr);
    return real(list, text);
}

void curl_slist_free_all(struct curl_slist *list) {
    CURL_FN(decltype(curl_slist_free_all), "curl_slist_free_all", );
    real(list);
}

curl_mime *curl_mime_init(CURL *curl) {
    CURL_FN(decltype(curl_mime_init), "curl_mime_init", nullptr);
    return real(curl);
}

void curl_mime_free(curl_mime *mime) {
    CURL_FN(decltype(curl_mime_free), "curl_mime_free", );
    real(mime);
}

curl_mimepart *curl_mime_addpart(curl_mime *mime) {
    CURL_FN(decltype(curl_mime_addpart), "curl_mime_addpart", nullptr);
    return real(mime);
}

CURLcode curl_mime_name(curl_mimepart *part, const char *name) {
    CURL_FN(decltype(curl_mime_name), "curl_mime_name", CURLE_FAILED_INIT);
    return real(part, name);
}

CURLcode curl_mime_filename(curl_mimepart *part, const char *name) {
    CURL_FN(decltype(curl_mime_filename), "curl_mime_filename", CURLE_FAILED_INIT);
    return real(part, name);
}

CURLcode curl_mime_data(curl_mimepart *part, const char *data, size_t size) {
    CURL_FN(decltype(curl_mime_data), "curl_mime_data", CURLE_FAILED_INIT);
    return real(part, data, size);
}

CURLcode curl_mime_data_cb(curl_mimepart *part, curl_off_t size, curl_read_callback readfunc,
                           curl_seek_callback seekfunc, curl_free_callback freefunc, void *arg) {
    CURL_FN(decltype(curl_mime_data_cb), "curl_mime_data_cb", CURLE_FAILED_INIT);
    return real(part, size, readfunc, seekfunc, freefunc, arg);
}

} // extern "C"
