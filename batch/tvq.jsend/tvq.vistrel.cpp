/* The analytics service's HTTP(S) query through libcurl. */
#include "batch/tvq.jsend/tvq.vistrel.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "batch/tvq.log/tvq.psqstream.h"

namespace {

/* The largest reply taken; the service's answers are far smaller. */
const size_t MAX_REPLY = PSQ_MAX_BODY;

} // namespace

CURL *tvqCurlOpen(const char *url, const char *protocols) {
    // The static is initialised once, on the first call, even with several threads; a failed start
    // of libcurl is remembered, so each later call gives null too.
    static bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    CURL *curl = ready ? curl_easy_init() : nullptr;
    if (curl == nullptr) return nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    // Without signals libcurl's timeouts cannot interrupt a threaded program through SIGALRM.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl match the certificate's name against the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    /* A service that stops sending for a minute has gone away. */
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    return curl;
}

size_t WriteMemoryCallback(void *contents, size_t size, size_t nmemb, void *userp) {
    auto *mem = static_cast<struct MemoryStruct *>(userp);
    if (contents == nullptr || mem == nullptr) return 0;
    // The room left is divided by size instead of multiplying size by nmemb, so the product cannot
    // overflow; with 10 bytes left and size 1, an nmemb of 11 ends the transfer.
    if (size != 0 && nmemb > (MAX_REPLY - mem->size) / size) return 0;
    size_t n = size * nmemb;
    // The result goes to a separate pointer because a failed realloc leaves the old block in
    // place, and mem must keep it for getBlockFromVistrel to free.
    char *grown = static_cast<char *>(realloc(mem->memory, mem->size + n + 1));
    if (grown == nullptr) {
        fprintf(stderr, "%s: %s() failed, %m.\n", "WriteMemoryCallback", "realloc ");
        return 0;
    }
    mem->memory = grown;
    memcpy(mem->memory + mem->size, contents, n);
    mem->size += n;
    mem->memory[mem->size] = '\0';
    return n;
}

char *getBlockFromVistrel(int *len, const char *scrollId) {
    if (len) *len = 0;
    if (vistrelUrl == nullptr || vistrelUrl[0] == '\0') return nullptr;
    const char *body = scrollId ? inScroll_id(scrollId) : vistrelReq;
    if (body == nullptr) body = "";
    struct MemoryStruct reply = {nullptr, 0};
    long status = 0;
    CURL *curl = tvqCurlOpen(vistrelUrl, "http,https");
    struct curl_slist *headers =
        curl ? curl_slist_append(nullptr, "Content-Type: application/json") : nullptr;
    if (curl != nullptr && headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the POST body, so body must stay valid until curl_easy_perform
        // returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(strlen(body)));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteMemoryCallback);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
        // A transfer that breaks off leaves status at 0, so the part already received is dropped
        // below.
        if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    }
    curl_slist_free_all(headers);
    if (curl) curl_easy_cleanup(curl);
    if (debugpsq) {
        fprintf(stderr, "Request:\n%s\n%s\nResponse:\n%s\n", vistrelUrl, body,
                reply.memory ? reply.memory : "");
        fflush(stderr);
    }
    if (status != 200) {
        free(reply.memory);
        return nullptr;
    }
    // A 200 with an empty body can leave the block null; one zero byte then gives the caller an
    // empty string, as null means failure.
    if (reply.memory == nullptr && (reply.memory = static_cast<char *>(calloc(1, 1))) == nullptr)
        return nullptr;
    if (len) *len = static_cast<int>(reply.size);
    return reply.memory;
}
