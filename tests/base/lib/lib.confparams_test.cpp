/*
 * Tests the helpers that collect configuration parameters into a key/value record, load such a
 * record into a hash table, and filter, sort and print the table. One test fills a record from a
 * key table, two follow hand-built entries through the hash table, and the last releases a record
 * built on the heap. The strings are literals, stack arrays or heap copies depending on the test,
 * so each one ends with the release that fits its own data.
 */
#include "base/lib/keplib.h"

#include <stdlib.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

TEST(ConfParams, CollectListsSetRowsAndStampsTheTime) {
    char v1[] = "1", v2[] = "/x";
    struct config_param table[] = {{"TVQ_A", v1}, {"TVQ_UNSET", nullptr}, {"TVQ_B", v2}, {nullptr, nullptr}};
    params_key_value_pair rec = {};
    ASSERT_EQ(collect_conf_params(&rec, table), 0);
    // genParams_ holds nothing set here.
    ASSERT_EQ(rec.num_params, 2);
    EXPECT_STREQ(rec.param[0].key, "TVQ_A");
    EXPECT_EQ(rec.param[0].value, v1); // the key table's own text
    EXPECT_STREQ(rec.param[1].key, "TVQ_B");
    EXPECT_EQ(rec.param[1].flags, 0);
    EXPECT_EQ(rec.param[1].default_value, nullptr);
    ASSERT_NE(rec.daemon_time, nullptr);
    EXPECT_EQ(strlen(rec.daemon_time), 25u); // ctime form with its new line
    // The first value is the stack array v1, so just the entry array and the time string are freed
    // here.
    free(rec.param);
    free(rec.daemon_time);

    tqerrno = 0;
    EXPECT_EQ(collect_conf_params(nullptr, table), -1);
    EXPECT_EQ(tqerrno, TQE_BAD_ARGS);
}

TEST(ConfParams, IndexFilterSortAndDisplay) {
    param_entry entries[] = {
        {0, (char *)"ZED", (char *)"z", nullptr},        {0, (char *)"ALPHA", (char *)"first", nullptr},
        {0, (char *)"ALPHA", (char *)"second", nullptr}, {0, (char *)"NOVALUE", nullptr, nullptr},
        {0, (char *)"MID", (char *)"m", nullptr},
    };
    params_key_value_pair rec = {5, nullptr, entries};
    hTab tab;
    ASSERT_EQ(simplify_confparams_to_hTab(&rec, &tab), 0);
    EXPECT_EQ(tab.size, 331);
    // Five entries give three: NOVALUE has no value and is skipped, and the second ALPHA gives way
    // to the first.
    EXPECT_EQ(tab.numEnts, 3);
    EXPECT_STREQ(((param_entry *)h_getEnt_(&tab, "ALPHA")->hData)->value, "first");

    int n = -1;
    param_entry **sorted = sort_confparams_from_hTab(&tab, &n);
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(sorted[0]->key, "ALPHA");
    EXPECT_STREQ(sorted[1]->key, "MID");
    EXPECT_STREQ(sorted[2]->key, "ZED");
    tqtest::FdCapture out(1);
    display_params_array(sorted, n);
    // Printing by name follows the order of this list, not the sorted one, and ABSENT prints
    // nothing.
    char *names[] = {(char *)"ZED", (char *)"ABSENT", (char *)"MID", nullptr};
    display_confparams_in_hTab(&tab, names);
    // stdout is buffered, so the text must be flushed to descriptor 1 before the capture stops.
    fflush(stdout);
    EXPECT_EQ(out.stop(), "\tALPHA = first\n\tMID = m\n\tZED = z\n\tZED = z\n\tMID = m\n");
    free(sorted);

    char *drop[] = {(char *)"MID", nullptr};
    EXPECT_EQ(filter_confparams_from_hTab(drop, &tab, 0), 0);
    EXPECT_EQ(h_getEnt_(&tab, "MID"), nullptr);
    EXPECT_EQ(tab.numEnts, 2);
    EXPECT_EQ(filter_confparams_from_hTab(nullptr, &tab, 0), -1);
    h_freeTab_(&tab, HTAB_KEEP_DATA);

    hTab empty;
    h_initTab_(&empty, 0);
    sorted = sort_confparams_from_hTab(&empty, &n);
    // Even an empty table yields an array to free; the count tells that it holds nothing.
    ASSERT_NE(sorted, nullptr);
    EXPECT_EQ(n, 0);
    free(sorted);
    h_delTab_(&empty);
}

TEST(ConfParams, ExplicitlyDisabledOrchestrationKeepsTheFilteredNames) {
    param_entry entries[] = {
        {PARAM_FLAG_SET_EXPLICITLY, (char *)"TAV_ENABLE_KEP", (char *)"n", nullptr},
        {0, (char *)"KEP_LOGDIR", (char *)"/l", nullptr},
    };
    params_key_value_pair rec = {2, nullptr, entries};
    hTab tab;
    simplify_confparams_to_hTab(&rec, &tab);
    char *drop[] = {(char *)"KEP_LOGDIR", nullptr};
    // With a last argument of 1, the explicit "n" of TAV_ENABLE_KEP makes the filter succeed
    // without dropping anything; with 0 the same list removes the name.
    EXPECT_EQ(filter_confparams_from_hTab(drop, &tab, 1), 0);
    EXPECT_NE(h_getEnt_(&tab, "KEP_LOGDIR"), nullptr);
    EXPECT_EQ(filter_confparams_from_hTab(drop, &tab, 0), 0);
    EXPECT_EQ(h_getEnt_(&tab, "KEP_LOGDIR"), nullptr);
    h_freeTab_(&tab, HTAB_KEEP_DATA);
}

TEST(ConfParams, FreeReceivedRecord) {
    params_key_value_pair rec = {};
    rec.num_params = 2;
    rec.daemon_time = strdup("t");
    rec.param = (param_entry *)calloc(2, sizeof(param_entry));
    rec.param[0].key = strdup("K");
    rec.param[0].value = strdup("V");
    rec.param[1].default_value = strdup("D");
    free_PKVPs(&rec);
    EXPECT_EQ(rec.num_params, 0);
    EXPECT_EQ(rec.param, nullptr);
    EXPECT_EQ(rec.daemon_time, nullptr);
}
