#include "inspectors/GitConfigRemotes.h"
#include "inspectors/InspectorProjectInfo.h"

#include <QtTest>

class TestGitConfigRemotes : public QObject {
    Q_OBJECT
private slots:
    void repositoryListing_data();
    void repositoryListing();
    void remoteOfTheListing_data();
    void remoteOfTheListing();
    void otherConfigs_data();
    void otherConfigs();
};

using OptString = std::optional<QString>;

// The config texts are given as they stand in the file; a missing listing
// means git must be asked.
void TestGitConfigRemotes::repositoryListing_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<OptString>("listing");
    const QByteArray core = "[core]\n\trepositoryformatversion = 0\n\tbare = false\n";
    QTest::newRow("no-remotes") << core << OptString(QString());
    QTest::newRow("origin") << core + "[remote \"origin\"]\n\turl = https://h/o.git\n"
                                      "\tfetch = +refs/heads/*:refs/remotes/origin/*\n"
                            << OptString("origin\thttps://h/o.git (fetch)\n");
    QTest::newRow("sorted-by-bytes") << QByteArray(
                                            "[remote \"zeta\"]\n\turl = z\n[remote \"_mid\"]\n\turl = m\n"
                                            "[remote \"Alpha\"]\n\turl = a\n")
                                     << OptString("Alpha\ta (fetch)\n_mid\tm (fetch)\nzeta\tz (fetch)\n");
    QTest::newRow("remote-without-url")
        << QByteArray("[remote \"up\"]\n\tfetch = +refs/heads/*:refs/x/*\n") << OptString("up\t\n");
    QTest::newRow("first-url-counts")
        << QByteArray("[remote \"o\"]\n\turl = one\n\turl = two\n") << OptString("o\tone (fetch)\n");
    QTest::newRow("sections-spread") << QByteArray("[remote \"o\"]\n\tfetch = f\n[core]\n\tbare = false\n"
                                                   "[remote \"o\"]\n\turl = later\n")
                                     << OptString("o\tlater (fetch)\n");
    QTest::newRow("case-of-names") << QByteArray("[REMOTE \"Origin\"]\n\tURL = x\n")
                                   << OptString("Origin\tx (fetch)\n");
    QTest::newRow("old-section-form-lowered")
        << QByteArray("[remote.Legacy]\n\turl = x\n") << OptString("legacy\tx (fetch)\n");
    QTest::newRow("quotes-and-escapes") << QByteArray("[remote \"o\"]\n\turl = \"a \\\"b\\\" \\\\c\" ; x\n")
                                        << OptString("o\ta \"b\" \\c (fetch)\n");
    QTest::newRow("comment-outside-quotes")
        << QByteArray("[remote \"o\"]\n\turl = \"x;y\"#z # c\n") << OptString("o\tx;y (fetch)\n");
    QTest::newRow("white-space-runs")
        << QByteArray("[remote \"o\"]\n\turl =   a  b\t c   \n") << OptString("o\ta  b  c (fetch)\n");
    QTest::newRow("continued-line") << QByteArray("[remote \"o\"]\n\turl = https://h/\\\n   p.git # c\n")
                                    << OptString("o\thttps://h/   p.git (fetch)\n");
    QTest::newRow("tab-escape") << QByteArray("[remote \"o\"]\n\turl = a\\tb\n")
                                << OptString("o\ta\tb (fetch)\n");
    QTest::newRow("crlf-and-same-line")
        << QByteArray("[remote \"o\"] url = x\r\n[remote \"p\"]\r\n\turl=y\r\n")
        << OptString("o\tx (fetch)\np\ty (fetch)\n");
    QTest::newRow("escaped-subsection")
        << QByteArray("[remote \"a\\\"b\\\\c\"]\n\turl = x\n") << OptString("a\"b\\c\tx (fetch)\n");
    QTest::newRow("dotted-name") << QByteArray("[remote \"a.b\"]\n\turl = x\n")
                                 << OptString("a.b\tx (fetch)\n");
    QTest::newRow("partial-clone-filter")
        << QByteArray("[remote \"origin\"]\n\turl = file:///r.git\n\tpromisor = true\n"
                      "\tpartialclonefilter = blob:none\n")
        << OptString("origin\tfile:///r.git (fetch) [blob:none]\n");
    QTest::newRow("byte-order-mark") << QByteArray("\xEF\xBB\xBF[remote \"o\"]\n\turl = x\n")
                                     << OptString("o\tx (fetch)\n");
    QTest::newRow("flag-without-value") << QByteArray("[remote \"o\"]\n\tmirror\n") << OptString("o\t\n");

    // Git's answer could differ, or git would refuse the text.
    QTest::newRow("include") << QByteArray("[include]\n\tpath = more.config\n") << OptString();
    QTest::newRow("include-if") << QByteArray("[includeIf \"gitdir:~/w/\"]\n\tpath = w.config\n")
                                << OptString();
    QTest::newRow("url-rewrite") << QByteArray("[url \"https://h/\"]\n\tinsteadOf = h:\n") << OptString();
    QTest::newRow("push-url-rewrite")
        << QByteArray("[url \"ssh://h/\"]\n\tpushInsteadOf = h:\n") << OptString();
    QTest::newRow("worktree-config") << QByteArray("[extensions]\n\tworktreeConfig = true\n") << OptString();
    QTest::newRow("unknown-escape") << QByteArray("[remote \"o\"]\n\turl = \\q\n") << OptString();
    QTest::newRow("open-quote") << QByteArray("[remote \"o\"]\n\turl = \"x\n") << OptString();
    QTest::newRow("space-before-bracket") << QByteArray("[remote \"o\" ]\n\turl = x\n") << OptString();
    QTest::newRow("url-without-value") << QByteArray("[remote \"o\"]\n\turl\n") << OptString();
    QTest::newRow("empty-url") << QByteArray("[remote \"o\"]\n\turl =\n") << OptString();
    QTest::newRow("name-with-slash") << QByteArray("[remote \"/o\"]\n\turl = x\n") << OptString();
    QTest::newRow("key-outside-section") << QByteArray("url = x\n") << OptString();
    QTest::newRow("flag-not-a-flag") << QByteArray("[remote \"o\"]\n\tmirror = maybe\n") << OptString();
    QTest::newRow("line-break-in-push-url")
        << QByteArray("[remote \"o\"]\n\turl = x\n\tpushurl = a\\nb\tc\n") << OptString();
    QTest::newRow("nul-byte") << QByteArray("[remote \"o\"]\n\turl = x") + '\0' + "y\n" << OptString();
}

void TestGitConfigRemotes::repositoryListing() {
    QFETCH(QByteArray, config);
    QFETCH(OptString, listing);
    const auto remotes = GitConfigRemotes::repositoryRemotes(config);
    QCOMPARE(remotes ? OptString(GitConfigRemotes::listing(*remotes)) : OptString(), listing);
}

// What the listing comes to: the same reading as `git remote -v`'s output.
void TestGitConfigRemotes::remoteOfTheListing_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<OptString>("remote");
    QTest::newRow("none") << QByteArray() << OptString();
    QTest::newRow("origin-among-others")
        << QByteArray("[remote \"alpha\"]\n\turl = a\n[remote \"origin\"]\n\turl = o\n") << OptString("o");
    QTest::newRow("origin-without-url")
        << QByteArray("[remote \"alpha\"]\n\turl = a\n[remote \"origin\"]\n\tpushurl = p\n")
        << OptString("origin");
    QTest::newRow("first-name-without-origin")
        << QByteArray("[remote \"zeta\"]\n\turl = z\n[remote \"Beta\"]\n\turl = b\n") << OptString("Beta");
    QTest::newRow("origin-with-filter")
        << QByteArray("[remote \"origin\"]\n\turl = x\n\tpartialclonefilter = blob:none\n") << OptString("x");
}

void TestGitConfigRemotes::remoteOfTheListing() {
    QFETCH(QByteArray, config);
    QFETCH(OptString, remote);
    const auto remotes = GitConfigRemotes::repositoryRemotes(config);
    QVERIFY(remotes);
    QCOMPARE(GitProbe::readRemote(GitConfigRemotes::listing(*remotes)), remote);
}

void TestGitConfigRemotes::otherConfigs_data() {
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("alone");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("user-and-credentials")
        << QByteArray("[user]\n\tname = A\n[credential \"https://h\"]\n\thelper = x\n") << true;
    QTest::newRow("credentials-by-address")
        << QByteArray("[credential \"https://source.example.com\"]\n\thelper = gcloud.sh\n") << true;
    QTest::newRow("remote-default") << QByteArray("[remote]\n\tpushDefault = o\n") << false;
    QTest::newRow("remote") << QByteArray("[remote \"o\"]\n\turl = x\n") << false;
    QTest::newRow("url-rewrite") << QByteArray("[url \"git@h:\"]\n\tinsteadOf = https://h/\n") << false;
    QTest::newRow("include") << QByteArray("[include]\n\tpath = x\n") << false;
    QTest::newRow("unreadable") << QByteArray("[user\n") << false;
}

void TestGitConfigRemotes::otherConfigs() {
    QFETCH(QByteArray, config);
    QFETCH(bool, alone);
    QCOMPARE(GitConfigRemotes::leavesRemotesAlone(config), alone);
}

QTEST_GUILESS_MAIN(TestGitConfigRemotes)
#include "tst_gitconfigremotes.moc"
