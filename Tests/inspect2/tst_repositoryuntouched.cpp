// Reading a repository never writes into it: the model's whole analysis and
// every inspection run on a repository whose file times no longer match its
// index, and its git folder stays the same byte for byte.

#include "Fixture.h"
#include "app/AppModel.h"
#include "model/PathUtil.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every file, link and folder below `root` with what it holds.
QMap<QString, QByteArray> contents(const QString& root) {
    QMap<QString, QByteArray> out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray& value = out[path.mid(root.size())];
        if (info.isSymLink()) {
            value = "link " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            value = "folder";
        } else {
            QFile file(path);
            value = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        }
    }
    return out;
}

CleanupItem item(const QString& id, Breakdown breakdown, const QStringList& paths) {
    CleanupItem it;
    it.id = id;
    it.title = id;
    it.size = 200'000'000;
    it.breakdown = breakdown;
    for (const QString& path : paths) {
        CleanupEntry entry;
        entry.path = path;
        entry.label = QFileInfo(path).fileName();
        entry.size = 200'000'000;
        it.entries << entry;
    }
    return it;
}

// Whether every project has its facts and every inspected item an outcome.
bool analysed(const AppModel& model) {
    if (!model.result()) return false;
    for (const auto& it : model.result()->items) {
        if (it.isProject && it.projectRoot && (!it.project || !it.projectSize)) return false;
        if (it.breakdown.kind == Breakdown::none || it.breakdown.kind == Breakdown::docker) continue;
        const auto state = model.inspections().constFind(it.id);
        if (state == model.inspections().constEnd() || state->state.kind == Inspection::State::loading)
            return false;
    }
    return true;
}

} // namespace

class TestRepositoryUntouched : public QObject {
    Q_OBJECT
private slots:
    void analysisAndInspectionsLeaveTheGitFolderAlone();

private:
    QTemporaryDir tmp;
};

void TestRepositoryUntouched::analysisAndInspectionsLeaveTheGitFolderAlone() {
    const QString home = PathUtil::home();
    // Only ever a home made for the test (Tests/run-test.sh gives each test its own).
    if (!home.contains(QLatin1String("dustrel-test"))) QSKIP("needs the temporary home of run-test.sh");
    QVERIFY(tmp.isValid());
    Fixture::useTestGitConfig(tmp.path());
    Fixture::liftTimeLimits();
    const QString repository = home + QStringLiteral("/code/app");
    QDir().mkpath(repository);
    // Pushed to an origin, with a second branch, a tag and a stash: every fact
    // of the history inspection is read. The tracked file is then touched, so
    // a status allowed to refresh the index would write it.
    const auto made = Fixture::zsh(repository, QStringLiteral(R"(set -e
git init -q --bare %1/origin.git
git init -q .
print '{}' > package.json
print one > a.txt
head -c 3000000 /dev/zero > big.bin
git add -A && git commit -q -m one
git tag v1
git branch topic
git remote add origin %1/origin.git
git push -q -u origin main topic v1
print two > a.txt && git stash -q
touch -d 2020-01-01 a.txt package.json
)")
                                                   .arg(tmp.path()));
    QVERIFY2(made.status == 0, qPrintable(made.output));
    const auto before = contents(repository + QStringLiteral("/.git"));

    AppServices services = AppServices::live();
    services.accessProbe = [] { return true; };
    // No network in tests: the catalogue check is skipped.
    services.checkRules = [](bool) {
        return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>());
    };
    services.launchDocker = [] {};
    const QString gitFolder = repository + QStringLiteral("/.git");
    services.scan = [scan = services.scan, repository,
                     gitFolder](const QString& root, bool fullAccess, const Rules& rules,
                                const DiskScanner::ProgressCallback& progress) {
        ScanResult result = scan(root, fullAccess, rules, progress);
        // The items a bigger repository would give, each with its inspection.
        result.items << item(QStringLiteral("git-history"), Breakdown::of(Breakdown::gitHistory), {gitFolder})
                     << item(QStringLiteral("large-files"), Breakdown::of(Breakdown::largeFiles),
                             {repository + QStringLiteral("/big.bin")})
                     << item(QStringLiteral("git-temp-packs"), Breakdown::of(Breakdown::gitTempPacks),
                             {gitFolder + QStringLiteral("/objects/pack")})
                     << item(QStringLiteral("folders"), Breakdown::makeChildren(2), {repository});
        const bool hasProject =
            std::any_of(result.items.cbegin(), result.items.cend(),
                        [&](const CleanupItem& it) { return it.isProject && it.projectRoot == repository; });
        if (!hasProject) {
            CleanupItem project =
                item(QStringLiteral("proj:") + repository, Breakdown::of(Breakdown::none), {});
            project.isProject = true;
            project.projectRoot = repository;
            result.items << project;
        }
        return result;
    };
    AppModel model(services);
    model.start();
    QTRY_VERIFY_WITH_TIMEOUT(model.result() && !model.isScanning(), 240'000);
    QTRY_VERIFY_WITH_TIMEOUT(analysed(model), 240'000);

    // The analysis did read the repository.
    const auto at = model.index(QStringLiteral("git-history"));
    QVERIFY(at);
    QCOMPARE(model.result()->items[*at].entries.size(), 1);
    QCOMPARE(model.result()->items[*at].entries.first().tags,
             QStringList{QStringLiteral("Not safe to shrink")});
    bool projectRead = false;
    for (const auto& it : model.result()->items)
        if (it.isProject && it.projectRoot == repository)
            projectRead = it.project && it.project->commits == std::optional<int>(1);
    QVERIFY(projectRead);

    const auto after = contents(gitFolder);
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

QTEST_GUILESS_MAIN(TestRepositoryUntouched)
#include "tst_repositoryuntouched.moc"
