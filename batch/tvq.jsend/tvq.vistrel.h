/* One JSON query to the analytics service over HTTP or HTTPS through
 * libcurl, for the listing command's energy and file-system I/O figures:
 * vistrelReq is posted to vistrelUrl (both set by the caller, see
 * batch/tvq.log/tvq.psqstream.h) with "Content-Type: application/json";
 * the server's certificate is verified on https:// URLs. */
#ifndef TVQ_JSEND_VISTREL_H
#define TVQ_JSEND_VISTREL_H

#include <curl/curl.h>
#include <stddef.h>

/* A growing NUL-terminated reply block. */
struct MemoryStruct {
    char *memory;
    size_t size;
};

/* A libcurl handle for one request to url, set up as every HTTP(S) client
 * of ours talks to its service: only the protocols named (a libcurl list
 * such as "http,https"), the server's certificate and name verified, no
 * signals, ten seconds to connect, and a peer that sends nothing for a
 * minute given up.  Null when libcurl cannot be started.  The caller adds
 * the request's own options and releases it with curl_easy_cleanup. */
CURL *tvqCurlOpen(const char *url, const char *protocols);

/* libcurl write callback appending to a MemoryStruct; 0 (ending the
 * transfer) when the block cannot grow. */
size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp);

/* The reply body on HTTP status 200 (a new block the caller frees) with
 * its length in *len; null with *len 0 otherwise, also without vistrelUrl.
 * With a scroll id the query carries it (inScroll_id).  With debugpsq the
 * URL, the query and the reply are written to the standard error. */
char *getBlockFromVistrel(int *len, const char *scrollId);

#endif
