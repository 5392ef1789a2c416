#include "inspectors/GitOrigin.h"
#include "inspectors/SshLookup.h"

#include <QtTest>

Q_DECLARE_METATYPE(GitOrigin::Place)

// Where an origin address leads, in the spellings git accepts.
class TestGitOrigin : public QObject {
    Q_OBJECT
private slots:
    void whereOriginIs_data();
    void whereOriginIs();
    void whatTheSystemSays_data();
    void whatTheSystemSays();
    void whereSshConnects_data();
    void whereSshConnects();
    void sshConfigOptions_data();
    void sshConfigOptions();
};

void TestGitOrigin::whereOriginIs_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host"); // empty: no host reached over the network
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("https") << "https://example.invalid/o/r.git"
                           << "example.invalid" << true;
    QTest::newRow("https-with-credentials-and-port") << "https://me:token@Example.INVALID:8443/o/r.git"
                                                     << "example.invalid" << true;
    QTest::newRow("scp-like") << "git@example.invalid:o/r.git"
                              << "example.invalid" << true;
    QTest::newRow("ssh-with-port") << "ssh://git@example.invalid:2222/o/r.git"
                                   << "example.invalid" << true;
    QTest::newRow("git-protocol") << "git://example.invalid/r.git"
                                  << "example.invalid" << true;
    QTest::newRow("remote-ipv6") << "ssh://[2001:db8::7]/r.git"
                                 << "2001:db8::7" << true;
    QTest::newRow("scp-like-bracketed-ipv6") << "[2001:db8::7]:r.git"
                                             << "2001:db8::7" << true;
    QTest::newRow("absolute-path") << "/srv/git/r.git"
                                   << "" << false;
    QTest::newRow("relative-path") << "../r.git"
                                   << "" << false;
    QTest::newRow("home-path") << "~/r.git"
                               << "" << false;
    QTest::newRow("path-with-colon-after-slash") << "./a:b/r.git"
                                                 << "" << false;
    QTest::newRow("file-url") << "file:///srv/My%20Backup/r.git"
                              << "" << false;
    QTest::newRow("file-localhost") << "file://localhost/srv/r.git"
                                    << "" << false;
    QTest::newRow("file-url-of-another-host") << "file://example.invalid/srv/r.git"
                                              << "" << false;
    QTest::newRow("bundle") << "/tmp/r.bundle"
                            << "" << false;
    QTest::newRow("remote-helper") << "ext::ssh example.invalid %S r.git"
                                   << "" << false;
    QTest::newRow("unknown-scheme") << "foo://example.invalid/r.git"
                                    << "" << false;
    QTest::newRow("localhost") << "ssh://localhost/r.git"
                               << "localhost" << false;
    QTest::newRow("localhost-with-dot-and-case") << "ssh://LocalHost./r.git"
                                                 << "localhost." << false;
    QTest::newRow("subdomain-of-localhost") << "https://git.localhost/r.git"
                                            << "git.localhost" << false;
    QTest::newRow("loopback") << "ssh://127.0.0.1/r.git"
                              << "127.0.0.1" << false;
    QTest::newRow("loopback-elsewhere-in-8") << "ssh://127.45.0.9/r.git"
                                             << "127.45.0.9" << false;
    QTest::newRow("loopback-short-form") << "ssh://127.1/r.git"
                                         << "127.1" << false;
    QTest::newRow("loopback-as-number") << "ssh://2130706433/r.git"
                                        << "2130706433" << false;
    QTest::newRow("any-address") << "ssh://0.0.0.0/r.git"
                                 << "0.0.0.0" << false;
    QTest::newRow("ipv6-loopback") << "ssh://[::1]/r.git"
                                   << "::1" << false;
    QTest::newRow("ipv6-mapped-loopback") << "ssh://[::ffff:127.0.0.1]/r.git"
                                          << "::ffff:127.0.0.1" << false;
    QTest::newRow("escaped-localhost") << "ssh://%6Cocalhost/r.git"
                                       << "localhost" << false;
    QTest::newRow("scp-like-localhost") << "me@localhost:r.git"
                                        << "localhost" << false;
    QTest::newRow("this-machines-name") << "ssh://MyBox/r.git"
                                        << "mybox" << false;
    QTest::newRow("this-machines-full-name") << "mybox.example.invalid:r.git"
                                             << "mybox.example.invalid" << false;
    QTest::newRow("this-machines-address") << "ssh://192.0.2.5/r.git"
                                           << "192.0.2.5" << false;
    QTest::newRow("another-machine-beside-it") << "ssh://192.0.2.6/r.git"
                                               << "192.0.2.6" << true;
    // A zone written without its escape: "%et" is no escape, and the scp-like
    // form's colons belong to the address.
    QTest::newRow("unescaped-zone") << "ssh://[fe80::6%eth0]/r.git"
                                    << "fe80::6%eth0" << false;
    QTest::newRow("scp-like-unescaped-zone") << "[fe80::6%eth0]:r.git"
                                             << "fe80::6%eth0" << false;
}

void TestGitOrigin::whereOriginIs() {
    QFETCH(QString, url);
    QFETCH(QString, host);
    QFETCH(bool, elsewhere);
    GitOrigin::ThisComputer computer;
    computer.names = {QStringLiteral("mybox"), QStringLiteral("mybox.example.invalid")};
    computer.addresses = {QHostAddress(QStringLiteral("192.0.2.5"))};
    QCOMPARE(GitOrigin::networkHost(url), host);
    QCOMPARE(GitOrigin::isElsewhere(url, computer), elsewhere);
}

// The host ssh connects to for an alias, a zone, ".local" and the resolver's
// addresses (here a stand-in that knows "alias" and "named", and cannot say
// where "proxied" leads).
void TestGitOrigin::whatTheSystemSays_data() {
    using Place = GitOrigin::Place;
    QTest::addColumn<QString>("url");
    QTest::addColumn<Place>("place");
    QTest::newRow("zoned-own-link-local-address") << "ssh://[fe80::5%25eth0]/r.git" << Place::thisComputer;
    QTest::newRow("zoned-loopback") << "ssh://[::1%25lo]/r.git" << Place::thisComputer;
    QTest::newRow("zoned-other-address") << "ssh://[fe80::6%25eth0]/r.git" << Place::unknown;
    QTest::newRow("other-link-local-address") << "ssh://[fe80::6]/r.git" << Place::unknown;
    QTest::newRow("no-escape-in-name") << "https://exa%zzmple.invalid/r.git" << Place::unknown;
    QTest::newRow("own-name-dot-local") << "ssh://MyBox.local/r.git" << Place::thisComputer;
    QTest::newRow("other-name-dot-local") << "ssh://otherbox.local/r.git" << Place::elsewhere;
    QTest::newRow("mapped-own-address") << "ssh://[::ffff:192.0.2.5]/r.git" << Place::thisComputer;
    QTest::newRow("ssh-alias-for-this-machine") << "alias:r.git" << Place::thisComputer;
    QTest::newRow("ssh-cannot-say") << "proxied:r.git" << Place::unknown;
    QTest::newRow("alias-means-nothing-to-https") << "https://alias/r.git" << Place::elsewhere;
    QTest::newRow("resolves-to-own-address") << "https://named/r.git" << Place::thisComputer;
    QTest::newRow("resolves-elsewhere") << "https://example.invalid/r.git" << Place::elsewhere;
}

void TestGitOrigin::whatTheSystemSays() {
    QFETCH(QString, url);
    QFETCH(GitOrigin::Place, place);
    GitOrigin::ThisComputer computer;
    computer.names = {QStringLiteral("mybox")};
    computer.addresses = {QHostAddress(QStringLiteral("192.0.2.5")),
                          QHostAddress(QStringLiteral("fe80::5%eth0"))};
    GitOrigin::Lookup lookup;
    lookup.sshHost = [](const QString& host) -> std::optional<QString> {
        if (host == QLatin1String("proxied")) return std::nullopt;
        return host == QLatin1String("alias") ? QStringLiteral("127.0.0.1") : host;
    };
    lookup.addresses = [](const QString& host) {
        if (host == QLatin1String("named"))
            return QList<QHostAddress>{QHostAddress(QStringLiteral("::ffff:192.0.2.5"))};
        return QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.6"))};
    };
    QCOMPARE(GitOrigin::where(url, computer, lookup), place);
}

// What `ssh -G` says about where it connects.
void TestGitOrigin::whereSshConnects_data() {
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("host"); // empty: ssh cannot say
    QTest::newRow("host-name") << "user me\nhostname Git.Example.invalid\nport 22\n"
                               << "git.example.invalid";
    QTest::newRow("jump-ends-at-the-host-name") << "hostname 127.0.0.1\nproxyjump gate.example.invalid\n"
                                                << "127.0.0.1";
    QTest::newRow("proxy-command") << "hostname git.example.invalid\nproxycommand nc %h %p\n"
                                   << "";
}

void TestGitOrigin::whereSshConnects() {
    QFETCH(QString, output);
    QFETCH(QString, host);
    QCOMPARE(SshLookup::destination(output).value_or(QString()), host);
}

// The options of git's ssh command that ssh -G must be given too.
void TestGitOrigin::sshConfigOptions_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("config-file-with-space")
        << "ssh -F '/home/me/my config' -v" << QStringList{"-F", "/home/me/my config"};
    QTest::newRow("joined-and-option")
        << "/usr/bin/ssh -Fcfg -4 -oProxyJump=gate" << QStringList{"-F", "cfg", "-o", "ProxyJump=gate"};
    QTest::newRow("values-of-other-options") << "ssh -i -F -p 22 -l me" << QStringList();
}

void TestGitOrigin::sshConfigOptions() {
    QFETCH(QString, command);
    QFETCH(QStringList, options);
    QCOMPARE(SshLookup::configOptions(command), options);
}

QTEST_GUILESS_MAIN(TestGitOrigin)
#include "tst_gitorigin.moc"
