// The whole model without a window: a real scan of a fixture home, the
// analysis with real git, an inspection, the lists, the selection and the
// highlight, all through a QCoreApplication.

#include "ModelFakes.h"
#include "model/PathUtil.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

void write(const QString& path, qint64 bytes) {
    QDir().mkpath(PathUtil::parentPath(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray chunk(qMin<qint64>(bytes, 1 << 20), 'x');
    for (qint64 left = bytes; left > 0; left -= chunk.size())
        file.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
}

bool git(const QString& dir, const QStringList& args) {
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start("git", args);
    return process.waitForFinished(60'000) && process.exitCode() == 0;
}

const CleanupItem* find(const AppModel& model, const QString& id) {
    const auto at = model.index(id);
    return at ? &model.result()->items[*at] : nullptr;
}

// Whether the analysis has come to its end: every item it inspects has an outcome.
bool analysed(const AppModel& model) {
    if (!model.result()) return false;
    for (const auto& item : model.result()->items) {
        if (item.isProject && item.projectRoot && (!item.project || !item.projectSize)) return false;
        if (item.breakdown.kind == Breakdown::none || item.breakdown.kind == Breakdown::docker) continue;
        const auto state = model.inspections().constFind(item.id);
        if (state == model.inspections().constEnd() || state->state.kind == Inspection::State::loading)
            return false;
    }
    return true;
}

} // namespace

class ModelFlowTest : public QObject {
    Q_OBJECT
    QString home;

private slots:
    void initTestCase() {
        home = PathUtil::home();
        // Only ever a home made for the test (Tests/run-test.sh gives each test its own).
        if (!home.contains("dustrel-test")) QSKIP("needs the temporary home of run-test.sh");
        const QString gitConfig = QDir::tempPath() + "/gitconfig";
        QFile config(gitConfig);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(
            "[user]\n\tname = Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n");
        config.close();
        qputenv("GIT_CONFIG_GLOBAL", gitConfig.toUtf8());
        qputenv("GIT_CONFIG_NOSYSTEM", "1");

        // A project made with a coding agent, with installed dependencies and one commit.
        const QString app = home + "/code/app";
        write(app + "/package.json", 100);
        write(app + "/CLAUDE.md", 100);
        write(app + "/node_modules/left-pad/index.js", 2'000'000);
        QVERIFY(git(app, {"init", "-q"}));
        QVERIFY(git(app, {"add", "package.json", "CLAUDE.md"}));
        QVERIFY(git(app, {"commit", "-q", "-m", "first"}));
        // Places of the shipped catalogue, each well above the smallest item listed: a
        // plain cache and one broken down by its children.
        write(home + "/.cache/pip/http/blob", 30'000'000);
        write(home + "/.cache/huggingface/hub/models--a/blob", 16'000'000);
        write(home + "/.cache/huggingface/hub/models--b/blob", 15'000'000);
    }

    void scanAnalyseInspectAndList() {
        AppServices services = AppServices::live();
        services.accessProbe = [] { return true; };
        // No network in tests: the catalogue check is skipped.
        services.checkRules = [](bool) {
            return QtFuture::makeReadyFuture(std::optional<RulesUpdater::Outcome>());
        };
        services.launchDocker = [] {};
        AppModel model(services);
        ThreadWatch watch(&model);
        QVERIFY(!model.needsAccessPrompt());
        model.start();
        QVERIFY(model.isScanning());
        QTRY_VERIFY_WITH_TIMEOUT(model.result() && !model.isScanning(), 240'000);
        QCOMPARE(model.result()->root->path(), home);
        QVERIFY(model.progress().files > 0);
        QTRY_VERIFY_WITH_TIMEOUT(analysed(model), 240'000);

        // The analysis: git and agent facts, the project's size, the children of a cache.
        const CleanupItem* app = find(model, "proj:" + home + "/code/app");
        QVERIFY(app);
        QVERIFY(app->project);
        QVERIFY(app->project->isGit);
        QCOMPARE(app->project->commits, std::optional<int>(1));
        QVERIFY(!app->project->remote);
        QVERIFY(app->project->aiTools.contains("Claude Code"));
        QVERIFY(app->projectSize.value_or(0) >= 2'000'000);
        const CleanupItem* hub = find(model, "huggingface");
        QVERIFY(hub);
        QCOMPARE(model.inspections().value("huggingface").state,
                 Inspection::State::of(Inspection::State::ready));
        QStringList children;
        qint64 sum = 0;
        for (const auto& entry : hub->entries) {
            children << entry.path;
            sum += entry.size;
        }
        children.sort();
        QCOMPARE(children, (QStringList{home + "/.cache/huggingface/hub/models--a",
                                        home + "/.cache/huggingface/hub/models--b"}));
        QCOMPARE(hub->size, sum);

        // Lists and selection.
        const CleanupItem* pip = find(model, "pip-cache");
        QVERIFY(pip);
        QVERIFY(model.safeItems().size() >= 1);
        QVERIFY(model.selection().contains("pip-cache"));
        QVERIFY(!model.selection().contains(app->id));
        model.setProjectFilter(ProjectFilter::prototypes);
        QCOMPARE(model.projectItems().size(), 1);
        QCOMPARE(model.projectItems().first().id, app->id);
        QVERIFY(model.selectedBytes() >= pip->size);

        // The highlight of the safe items in the treemap.
        model.setHighlight("card-safe", model.safeItems(), Color{0x16A34A});
        QVERIFY(model.highlight());
        QCOMPARE(model.highlight()->match(home + "/.cache/pip/http"), Highlight::Match::full);
        QCOMPARE(model.highlight()->match(home + "/.cache"), Highlight::Match::partial);
        QCOMPARE(model.highlight()->match(home + "/.cache/#other"), Highlight::Match::partial);
        QCOMPARE(model.highlight()->match(home + "/Documents"), Highlight::Match::none);
        model.clearHighlight("card-safe");
        QVERIFY(!model.highlight());

        // The explorer opens a folder below home and finds it again after a rescan.
        FolderNodePtr cache;
        for (const auto& child : model.result()->root->children)
            if (child->path() == home + "/.cache") cache = child;
        QVERIFY(cache);
        model.open(cache);
        QCOMPARE(model.trail().size(), 1);

        // A user's inspection of the project, asked for by its detail sheet.
        const QString appID = app->id;
        model.inspect(*app);
        QCOMPARE(model.inspections().value(appID).state, Inspection::State::of(Inspection::State::loading));
        QTRY_COMPARE_WITH_TIMEOUT(model.inspections().value(appID).state,
                                  Inspection::State::of(Inspection::State::ready), 120'000);

        model.scan();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isScanning(), 240'000);
        QCOMPARE(model.trail().size(), 1);
        QVERIFY(model.trail().first() != cache); // the node of the new tree
        QCOMPARE(model.trail().first()->path(), home + "/.cache");
        QTRY_VERIFY_WITH_TIMEOUT(analysed(model), 240'000);
        settle();
        QVERIFY(watch.allOnMainThread());
    }
};

QTEST_GUILESS_MAIN(ModelFlowTest)
#include "tst_modelflow.moc"
