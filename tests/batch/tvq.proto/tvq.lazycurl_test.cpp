/* The HTTP client reached through the functions that open it on first use:
 * every kind of option value and of information item gets through intact. */
#include <curl/curl.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

size_t collect(char *data, size_t size, size_t n, void *out) {
    static_cast<std::string *>(out)->append(data, size * n);
    return size * n;
}

struct Fetched {
    CURLcode rc;
    std::string body;
    curl_off_t size = -1;
    long failOnError = 0;
};

/* A file:// transfer with a write function (a function option), its data
 * and the URL (pointer options), a resume offset (a 64-bit offset option)
 * and the fail-on-error switch (a long option). */
Fetched fetch(const std::string &url, curl_off_t from) {
    Fetched f;
    CURL *c = curl_easy_init();
    if (c == nullptr) {
        f.rc = CURLE_FAILED_INIT;
        return f;
    }
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &f.body);
    curl_easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, from);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    f.rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &f.size);
    curl_easy_cleanup(c);
    return f;
}

TEST(LazyCurl, OptionsAndInformationOfEveryKindPassThrough) {
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK);
    tqtest::TempDir dir;
    std::string path = dir.write("data", "hello world");
    struct {
        const char *name;
        std::string url;
        curl_off_t from;
        CURLcode rc;
        const char *body;
    } cases[] = {
        {"whole file", "file://" + path, 0, CURLE_OK, "hello world"},
        {"resumed", "file://" + path, 6, CURLE_OK, "world"},
        {"missing", "file://" + path + ".none", 0, CURLE_FILE_COULDNT_READ_FILE, ""},
    };
    for (const auto &c : cases) {
        Fetched f = fetch(c.url, c.from);
        EXPECT_EQ(f.rc, c.rc) << c.name << ": " << curl_easy_strerror(f.rc);
        EXPECT_EQ(f.body, c.body) << c.name;
        if (c.rc == CURLE_OK) {
            EXPECT_EQ(f.size, (curl_off_t)f.body.size()) << c.name;
        }
    }
    struct curl_slist *list = curl_slist_append(nullptr, "X-One: 1");
    list = curl_slist_append(list, "X-Two: 2");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->next, nullptr);
    EXPECT_STREQ(list->next->data, "X-Two: 2");
    curl_slist_free_all(list);
}

} // namespace
