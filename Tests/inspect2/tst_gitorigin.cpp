#include "inspectors/GitOrigin.h"

#include <QtTest>

// Where an origin address leads, in the spellings git accepts.
class TestGitOrigin : public QObject {
    Q_OBJECT
private slots:
    void whereOriginIs_data();
    void whereOriginIs();
    void whatTheSystemSays_data();
    void whatTheSystemSays();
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
// addresses (here a stand-in that knows "alias" and "named").
void TestGitOrigin::whatTheSystemSays_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("zoned-own-link-local-address") << "ssh://[fe80::5%25eth0]/r.git" << false;
    QTest::newRow("zoned-loopback") << "ssh://[::1%25lo]/r.git" << false;
    QTest::newRow("zoned-other-address") << "ssh://[fe80::6%25eth0]/r.git" << true;
    QTest::newRow("own-name-dot-local") << "ssh://MyBox.local/r.git" << false;
    QTest::newRow("other-name-dot-local") << "ssh://otherbox.local/r.git" << true;
    QTest::newRow("mapped-own-address") << "ssh://[::ffff:192.0.2.5]/r.git" << false;
    QTest::newRow("ssh-alias-for-this-machine") << "alias:r.git" << false;
    QTest::newRow("alias-means-nothing-to-https") << "https://alias/r.git" << true;
    QTest::newRow("resolves-to-own-address") << "https://named/r.git" << false;
    QTest::newRow("resolves-elsewhere") << "https://example.invalid/r.git" << true;
}

void TestGitOrigin::whatTheSystemSays() {
    QFETCH(QString, url);
    QFETCH(bool, elsewhere);
    GitOrigin::ThisComputer computer;
    computer.names = {QStringLiteral("mybox")};
    computer.addresses = {QHostAddress(QStringLiteral("192.0.2.5")),
                          QHostAddress(QStringLiteral("fe80::5%eth0"))};
    GitOrigin::Lookup lookup;
    lookup.sshHost = [](const QString& host) {
        return host == QLatin1String("alias") ? QStringLiteral("127.0.0.1") : host;
    };
    lookup.addresses = [](const QString& host) {
        if (host == QLatin1String("named"))
            return QList<QHostAddress>{QHostAddress(QStringLiteral("::ffff:192.0.2.5"))};
        return QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.6"))};
    };
    QCOMPARE(GitOrigin::isElsewhere(url, computer, lookup), elsewhere);
}

QTEST_GUILESS_MAIN(TestGitOrigin)
#include "tst_gitorigin.moc"
