/* The Kerberos loader against the machine's real libraries and against
 * test-built ones for its refusals, and the ticket helpers against a realm
 * of the test's own on 127.0.0.1. */
#include "batch/tvq.proto/tvq.krb.h"
#include "batch/tvq.proto/tvq.krb.int.h"

#include <dirent.h>
#include <pwd.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/lib/lib.log.h"
#include "tests/standins/standin_kdc.h"
#include "tests/standins/testutil.h"

namespace {

std::vector<std::string> logged;
void sink(int, const char *msg) {
    logged.emplace_back(msg);
}

class Krb : public ::testing::Test {
  protected:
    void SetUp() override {
        logged.clear();
        tq_setSyslogSink(sink);
        tq_setlogmask(LOG_UPTO(LOG_DEBUG3));
        logclassArray[LC2_KRB] = '1';
    }
    void TearDown() override { krb5_unload(); }
};

bool loggedLine(const std::string &text) {
    for (const std::string &l : logged)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

std::string me() {
    struct passwd *pw = getpwuid(getuid());
    return pw != nullptr ? pw->pw_name : "root";
}

/* Names in a directory, "." and ".." left out. */
std::vector<std::string> entries(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (struct dirent *e = readdir(d))
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
    closedir(d);
    return names;
}

} // namespace

TEST_F(Krb, LoadsTheMachinesLibrariesOnceWithEveryEntryPoint) {
    ASSERT_EQ(krb5Init(TQ_KRB_LIBDIR, 0), 0);
    EXPECT_TRUE(krb5Loaded());
    EXPECT_EQ(newCredAPI, 1);
    EXPECT_TRUE(loggedLine(std::string("krb5Init: successfully loaded krb5 symbols from ") + TQ_KRB_LIBDIR));
    EXPECT_EQ(krb5Init("/nowhere", 0), 1); /* already loaded: the list is not looked at */
    EXPECT_EQ(krb5_unload(), 0);
    EXPECT_FALSE(krb5Loaded());
}

TEST_F(Krb, ListedDirectoriesComeFirstThenTheDefaults) {
    tqtest::TempDir a, b;
    std::string list = a.path + "/none:" + b.path + "/none";
    int rc = krb5Init(list.c_str(), 0);
    std::vector<std::string> tried;
    const std::string mark = "unable to load libkrb5support.so from <";
    for (const std::string &l : logged) {
        size_t at = l.find(mark);
        if (at != std::string::npos)
            tried.push_back(l.substr(at + mark.size(), l.find('>', at) - at - mark.size()));
    }
    ASSERT_GE(tried.size(), 3u);
    EXPECT_EQ(tried[0], a.path + "/none");
    EXPECT_EQ(tried[1], b.path + "/none");
    const std::vector<std::string> defaults = {"/lib64", "/usr/lib64", "/usr/local/lib64"};
    for (size_t i = 2; i < tried.size(); i++)
        EXPECT_EQ(tried[i], defaults[i - 2]);
    if (rc != 0) {
        EXPECT_EQ(tried.size(), 5u); /* every default tried before giving up */
    }
}

/* A directory holding the test-built libraries in some shape; whether the
 * loader takes it, and with which entry points. */
TEST_F(Krb, TestBuiltLibrariesAreTakenOnlyWhenCompleteAndRootsOwn) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make root-owned and foreign-owned libraries";
    enum Shape {
        Plain,
        Versioned,
        NoDestroy,
        ForeignOwner,
        GroupWritable,
        ForeignLink,
        RootLink,
        LinkToForeign
    };
    struct Case {
        const char *what;
        Shape shape;
        bool loads;
        const char *logText;
    } cases[] = {
        {"plain names, no krb5_unparse_name", Plain, true, "loading function : krb5_unparse_name error!"},
        {"versioned names only", Versioned, true, "trying libkrb5.so.3"},
        {"no krb5_cc_destroy", NoDestroy, false, "loading function : krb5_cc_destroy error!"},
        {"library owned by another user", ForeignOwner, false, "must be owned by root"},
        {"library writable by group", GroupWritable, false, "must not be writable by group or other"},
        {"link owned by another user", ForeignLink, false, "symbolic link that is not owned by root"},
        {"root's link to a good library", RootLink, true, "successfully loaded"},
        {"root's link to a foreign library", LinkToForeign, false, "must be owned by root"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        tqtest::TempDir d;
        std::string dep = tqtest::readFile(TQ_KRB5FAKE_DEP);
        std::string krb =
            tqtest::readFile(c.shape == NoDestroy ? TQ_KRB5FAKE_NODESTROY : TQ_KRB5FAKE_NOUNPARSE);
        if (c.shape == Versioned) {
            d.write("libkrb5support.so.0", dep, 0755);
            d.write("libk5crypto.so.3", dep, 0755);
            d.write("libcom_err.so.2", dep, 0755);
            d.write("libkrb5.so.3", krb, 0755);
        } else {
            d.write("libkrb5support.so", dep, 0755);
            d.write("libk5crypto.so", dep, 0755);
            d.write("libcom_err.so", dep, 0755);
            std::string lib = c.shape >= ForeignLink ? "real/libkrb5.so.3.3" : "libkrb5.so";
            d.write(lib, krb, c.shape == GroupWritable ? 0775 : 0755);
            if (c.shape == ForeignOwner || c.shape == LinkToForeign) {
                ASSERT_EQ(chown(d.file(lib).c_str(), 65534, 65534), 0);
            }
            if (c.shape >= ForeignLink) {
                ASSERT_EQ(symlink(d.file(lib).c_str(), d.file("libkrb5.so").c_str()), 0);
                if (c.shape == ForeignLink) {
                    ASSERT_EQ(lchown(d.file("libkrb5.so").c_str(), 65534, 65534), 0);
                }
            }
        }
        int rc = krb5Init(d.path.c_str(), 0);
        bool fromHere = loggedLine("successfully loaded krb5 symbols from " + d.path);
        EXPECT_EQ(fromHere, c.loads);
        EXPECT_TRUE(loggedLine(c.logText));
        if (c.loads) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(newCredAPI, 0); /* the stand-in lacks krb5_unparse_name */
        }
        krb5_unload();
    }
}

TEST_F(Krb, HelpersFailWithoutLoadedLibraries) {
    struct lenData tgt = {7, nullptr};
    char buf[16] = "kept";
    EXPECT_EQ(krb5_getforwardable_ticket(&tgt), -1);
    EXPECT_EQ(tgt.len, 7);
    EXPECT_EQ(krb5_get_user_from_ticket(buf, 1, sizeof buf), -1);
    EXPECT_EQ(krb5_trytoNewTicket("FILE:/nowhere", 10), -1);
    EXPECT_EQ(krb5_getTGTtime("FILE:/nowhere"), -1);
}

/* ---- With a realm of the test's own ---- */

class KrbRealm : public Krb {
  protected:
    tqtest::StandinKdc kdc{me()};
    tqtest::TempDir tmp;
    std::unique_ptr<tqtest::EnvGuard> tmpdir;
    void SetUp() override {
        Krb::SetUp();
        ASSERT_TRUE(kdc.start()) << kdc.error;
        tmpdir.reset(new tqtest::EnvGuard("TMPDIR", tmp.path.c_str()));
        ASSERT_EQ(krb5Init(TQ_KRB_LIBDIR, 0), 0);
    }
};

TEST_F(KrbRealm, ForwardableTicketIsACacheImageWithTheUsersTgt) {
    ASSERT_TRUE(kdc.kinit({"-f"})) << kdc.error;
    struct lenData tgt = {0, nullptr};
    ASSERT_EQ(krb5_getforwardable_ticket(&tgt), 0);
    ASSERT_GT(tgt.len, 0);
    ASSERT_NE(tgt.data, nullptr);
    EXPECT_TRUE(entries(tmp.path).empty()); /* the temporary cache is gone */

    /* The distribution's own tool reads the image as a cache. */
    tqtest::TempDir out;
    std::string image = out.write("image", std::string(tgt.data, (size_t)tgt.len), 0600);
    free(tgt.data);
    std::string listing = kdc.output({"/usr/bin/klist", "-c", "FILE:" + image});
    std::string realm = tqtest::StandinKdc::kRealm;
    EXPECT_NE(listing.find("Default principal: " + me() + "@" + realm), std::string::npos) << listing;
    EXPECT_NE(listing.find("krbtgt/" + realm + "@" + realm), std::string::npos) << listing;
}

TEST_F(KrbRealm, NoTgtInTheCacheFailsAndLeavesNoFileBehind) {
    struct Case {
        const char *what;
        std::vector<std::string> kinit; /* empty: no cache at all */
        const char *logText;
    } cases[] = {
        {"no cache", {}, "retrieving user principal from krb5 cache error!"},
        {"service ticket only", {"-S", "svc/tavq"}, "retrieving TGT from local ccache error!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        unlink(kdc.cache.substr(5).c_str());
        if (!c.kinit.empty()) {
            ASSERT_TRUE(kdc.kinit(c.kinit)) << kdc.error;
        }
        struct lenData tgt = {0, nullptr};
        EXPECT_EQ(krb5_getforwardable_ticket(&tgt), -1);
        EXPECT_EQ(tgt.data, nullptr);
        EXPECT_TRUE(loggedLine(c.logText));
        EXPECT_TRUE(entries(tmp.path).empty());
    }
}

TEST_F(KrbRealm, UserOfTheTicketWithAndWithoutTheRealm) {
    ASSERT_TRUE(kdc.kinit()) << kdc.error;
    char buf[128];
    ASSERT_EQ(krb5_get_user_from_ticket(buf, 1, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), me());
    ASSERT_EQ(krb5_get_user_from_ticket(buf, 0, sizeof buf), 0);
    EXPECT_EQ(std::string(buf), me() + "@" + tqtest::StandinKdc::kRealm);
    char small[3];
    ASSERT_EQ(krb5_get_user_from_ticket(small, 0, sizeof small), 0);
    EXPECT_EQ(std::string(small), me().substr(0, 2));
}

TEST_F(KrbRealm, RenewalOnlyWhenTheTicketEndsWithinTheInterval) {
    ASSERT_TRUE(kdc.kinit({"-l", "1h", "-r", "2d"})) << kdc.error;
    time_t end = krb5_getTGTtime(kdc.cache.c_str());
    time_t now = time(nullptr);
    EXPECT_GT(end, now + 3000);
    EXPECT_LE(end, now + 3700);
    EXPECT_EQ(krb5_trytoNewTicket(kdc.cache.c_str(), 60), 0);
    EXPECT_TRUE(loggedLine("so don't need renew"));
    EXPECT_EQ(krb5_trytoNewTicket(kdc.cache.c_str(), 7200), 1);
    EXPECT_GE(krb5_getTGTtime(kdc.cache.c_str()), end); /* the renewed ticket is in the cache */
    EXPECT_EQ(krb5_trytoNewTicket(nullptr, 60), -1);
    EXPECT_EQ(krb5_trytoNewTicket(kdc.cache.c_str(), -1), -1);
    EXPECT_EQ(krb5_getTGTtime(("FILE:" + tmp.file("none")).c_str()), -1);
}

TEST_F(KrbRealm, LastMatchingCredentialOfTheCache) {
    ASSERT_TRUE(kdc.kinit()) << kdc.error;
    EXPECT_EQ(tav_retrieve_last_matched_cred_from_cache(nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_TRUE(loggedLine("Invalid parameter"));

    /* Through the loader's own table: the user's TGT is found by its names. */
    struct tav_krb5_handle &k = tavKrb5Handle;
    krb5_context ctx = nullptr;
    krb5_ccache cc = nullptr;
    krb5_principal user = nullptr, tgs = nullptr;
    ASSERT_EQ(k.krb5_init_context(&ctx), 0);
    ASSERT_EQ(k.krb5_cc_default(ctx, &cc), 0);
    ASSERT_EQ(k.krb5_cc_get_principal(ctx, cc, &user), 0);
    std::string realm = tqtest::StandinKdc::kRealm;
    ASSERT_EQ(k.krb5_build_principal_ext(ctx, &tgs, (unsigned)realm.size(), realm.c_str(), 6, "krbtgt",
                                         (unsigned)realm.size(), realm.c_str(), 0),
              0);
    krb5_creds match, out;
    memset(&match, 0, sizeof match);
    memset(&out, 0, sizeof out);
    match.client = user;
    match.server = tgs;
    EXPECT_EQ(tav_retrieve_last_matched_cred_from_cache(ctx, cc, &match, &out, 0), 0);
    EXPECT_TRUE(loggedLine("got 1 credential(s)"));
    char *server = nullptr;
    ASSERT_EQ(k.krb5_unparse_name(ctx, out.server, &server), 0);
    EXPECT_EQ(std::string(server), "krbtgt/" + realm + "@" + realm);
    k.krb5_free_unparsed_name(ctx, server);
    k.krb5_free_cred_contents(ctx, &out);

    match.server = user; /* nothing in the cache is issued for the user itself */
    EXPECT_EQ(tav_retrieve_last_matched_cred_from_cache(ctx, cc, &match, &out, 0), -1);
    k.krb5_free_principal(ctx, tgs);
    k.krb5_free_principal(ctx, user);
    k.krb5_cc_close(ctx, cc);
    k.krb5_free_context(ctx);
}
