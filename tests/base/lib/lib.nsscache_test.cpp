#include "base/lib/lib.nsscache.h"

#include <grp.h>
#include <pwd.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/standins/testutil.h"

namespace {

struct LineCase {
    const char *what;
    const char *text;
    const char *db;
    const char *want; /* null: the text is left to the C library */
};

std::string serviceLine(const std::string &text, const char *db, size_t room = 1024) {
    char line[1024];
    memset(line, 'x', sizeof line);
    if (!nssServiceLine_(text.data(), text.size(), db, line, room)) return "<none>";
    return line;
}

} // namespace

TEST(NameServiceLine, FindsTheOnePlainLineOfTheDatabase) {
    const LineCase cases[] = {
        {"plain", "passwd: files systemd\ngroup: files\n", "passwd", "files systemd"},
        {"second line", "passwd: files systemd\ngroup:\tfiles  \n", "group", "files"},
        {"blanks before the name and the colon", "  hosts :  files dns\n", "hosts", "files dns"},
        {"actions kept as written", "hosts: files [NOTFOUND=return] dns\n", "hosts",
         "files [NOTFOUND=return] dns"},
        {"carriage return", "passwd: files\r\n", "passwd", "files"},
        {"no last newline", "group: files", "group", "files"},
        {"commented line skipped", "#passwd: nis\npasswd: files\n", "passwd", "files"},
        {"longer name is another database", "passwdx: nis\npasswd: files\n", "passwd", "files"},
        {"a comment on the line", "passwd: files # local\n", "passwd", nullptr},
        {"twice", "passwd: files\npasswd: nis\n", "passwd", nullptr},
        {"another case", "Passwd: nis\npasswd: files\n", "passwd", nullptr},
        {"missing", "group: files\n", "passwd", nullptr},
        {"no services", "passwd:\n", "passwd", nullptr},
        {"no colon", "passwd files\n", "passwd", nullptr},
        {"two colons", "passwd:: files\n", "passwd", nullptr},
        {"empty text", "", "passwd", nullptr},
    };
    for (const LineCase &c : cases)
        EXPECT_EQ(serviceLine(c.text, c.db), c.want ? c.want : "<none>") << c.what;
}

TEST(NameServiceLine, RefusesWhatDoesNotFitOrHoldsANul) {
    EXPECT_EQ(serviceLine("passwd: files\n", "passwd", 6), "files");
    EXPECT_EQ(serviceLine("passwd: files\n", "passwd", 5), "<none>");
    EXPECT_EQ(serviceLine(std::string("passwd: fi\0les\n", 15), "passwd"), "<none>");
    /* The text is read to its size only, not to a NUL. */
    std::string text = "group: files\npasswd: files systemd";
    char line[64];
    EXPECT_EQ(nssServiceLine_(text.data(), 13, "passwd", line, sizeof line), 0);
    ASSERT_EQ(nssServiceLine_(text.data(), text.size() - 8, "passwd", line, sizeof line), 1);
    EXPECT_STREQ(line, "files");
}

TEST(NameServiceCache, AnAbsentDaemonLeavesTheSameAnswers) {
    struct passwd *pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    std::string user = pw->pw_name;
    struct group *gr = getgrgid(getgid());
    ASSERT_NE(gr, nullptr);
    std::string group = gr->gr_name;

    tqtest::TempDir dir;
    std::string conf = dir.write("nsswitch.conf", "# site\npasswd: files\ngroup:  files\nshadow: files\n");
    EXPECT_EQ(skipAbsentNameCacheAt_(dir.file("nscd/socket").c_str(), conf.c_str()), 2)
        << "the host database has no line and is left alone";

    pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(user, pw->pw_name);
    pw = getpwnam(user.c_str());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(pw->pw_uid, getuid());
    gr = getgrgid(getgid());
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(group, gr->gr_name);
}

TEST(NameServiceCache, APresentDaemonOrAnUnreadableConfigurationIsLeftAlone) {
    tqtest::TempDir dir;
    std::string conf = dir.write("nsswitch.conf", "passwd: files\n");
    std::string sock = dir.file("socket");
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(sock.size(), sizeof addr.sun_path);
    memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr *>(&addr), sizeof addr), 0);
    EXPECT_EQ(skipAbsentNameCacheAt_(sock.c_str(), conf.c_str()), -1);
    close(fd);

    /* A dangling link may lead to a daemon yet to start: not absent. */
    ASSERT_EQ(symlink(dir.file("gone").c_str(), dir.file("link").c_str()), 0);
    EXPECT_EQ(skipAbsentNameCacheAt_(dir.file("link").c_str(), conf.c_str()), -1);

    EXPECT_EQ(skipAbsentNameCacheAt_(dir.file("none").c_str(), dir.file("no.conf").c_str()), -1);
    std::string big = dir.write("big.conf", "passwd: files\n" + std::string(70 * 1024, '#') + "\n");
    EXPECT_EQ(skipAbsentNameCacheAt_(dir.file("none").c_str(), big.c_str()), -1);
    EXPECT_EQ(skipAbsentNameCacheAt_(nullptr, conf.c_str()), -1);
}
