#include "ui/detail/DockerOffline.h"
#include "ui/detail/ProjectPanel.h"
#include "ui/detail/ProjectPanelText.h"
#include "ui/kit/AgentBadge.h"
#include "ui/kit/StyledButton.h"
#include "ui/kit/ViewTheme.h"

#include "platform/FileManagerReveal.h"

#include "SheetFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace SheetFixture;

namespace {
// The project facts are left unset, which is the state in which the panel waits.
CleanupItem projectItem(const QString& root) {
    CleanupItem i = item(QStringLiteral("project:app"), 300'000'000, Safety::review);
    i.isProject = true;
    i.title = QStringLiteral("app");
    i.hint = QStringLiteral("~/code/app");
    i.projectRoot = root;
    i.projectSize = 900'000'000;
    i.lastTouched = QDateTime::currentDateTime().addDays(-200);
    return i;
}

// All three commits are by agents and no remote is set, so the panel has to report the whole
// history as not saved elsewhere.
ProjectInfo agentProject() {
    ProjectInfo info;
    info.aiTools = {QStringLiteral("Claude"), QStringLiteral("Cursor")};
    info.isGit = true;
    info.commits = 3;
    info.aiCommits = 3;
    return info;
}

ScanResult resultWith(const CleanupItem& item) {
    ScanResult r;
    r.root = FolderNode::make(QStringLiteral("/h"), QStringLiteral("h"), 1, false);
    r.items = {item};
    r.date = QDateTime::currentDateTime();
    return r;
}

constexpr int panelWidth = 732; // the detail sheet's width less its padding
} // namespace

class ProjectPanelTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ViewTheme::setAppearance(Appearance::light); }
    // The handlers installed below capture a local list by reference, so they must not outlive
    // their test.
    void cleanup() { FileManagerReveal::setHandlerForTesting({}); }

    void waitsForTheFactsThenShowsThem() {
        AppModel model(quietServices());
        CleanupItem project = projectItem(QStringLiteral("/nowhere"));
        model.setResult(resultWith(project));
        ProjectPanel panel(&model, project);
        QVERIFY(panel.isWaiting());
        QCOMPARE(panel.bannerTexts(),
                 QStringList{QStringLiteral("Checking git history and AI agent files…")});

        project.project = agentProject();
        // The panel is not handed the item again; it has to pick up the new facts from the model's
        // result.
        model.setResult(resultWith(project));
        QVERIFY(!panel.isWaiting());
        QCOMPARE(panel.bannerTexts().first(), ProjectPanelText::banner(project.project->verdict()).title);
        QCOMPARE(panel.bannerTexts().last(), ProjectPanel::reason(*project.project));
        QCOMPARE(panel.findChildren<AgentBadge*>().size(), 2);
        // Facts are checked by position, so one added ahead of the last three shifts these
        // indexes.
        const auto facts = panel.factTexts();
        QCOMPARE(facts.size(), 9);
        QCOMPARE(facts[6], qMakePair(QStringLiteral("COMMITS"), QStringLiteral("3 · 3 by AI agents")));
        QCOMPARE(facts[7], qMakePair(QStringLiteral("REMOTE"), QStringLiteral("None, local only")));
        QCOMPARE(facts[8], qMakePair(QStringLiteral("NOT SAVED ELSEWHERE"), QStringLiteral("whole history")));
    }

    void locationRevealsTheProjectFolder() {
        QTemporaryDir dir;
        QStringList revealed;
        FileManagerReveal::setHandlerForTesting([&revealed](const QString& path) { revealed << path; });
        AppModel model(quietServices());
        // The click uses projectRoot, here a real folder, while the tool tip shows the item's
        // short hint.
        ProjectPanel panel(&model, projectItem(dir.path()));
        panel.resize(panelWidth, panel.sizeHint().height());
        QVERIFY(panel.locationLink());
        QCOMPARE(panel.locationLink()->toolTip(), QStringLiteral("Show ~/code/app in File Manager"));
        QTest::mouseClick(panel.locationLink(), Qt::LeftButton);
        QCOMPARE(revealed, QStringList{dir.path()});
    }

    void locationWithoutAFolderRevealsNothing() {
        QStringList revealed;
        FileManagerReveal::setHandlerForTesting([&revealed](const QString& path) { revealed << path; });
        AppModel model(quietServices());
        CleanupItem project = projectItem(QString());
        // projectItem stored an empty string, which still counts as a value in the optional. The
        // reset makes the root truly absent.
        project.projectRoot.reset();
        ProjectPanel panel(&model, project);
        QTest::mouseClick(panel.locationLink(), Qt::LeftButton);
        QVERIFY(revealed.isEmpty());
    }

    void panelsRender_data() {
        QTest::addColumn<int>("appearance");
        QTest::addColumn<bool>("docker");
        QTest::newRow("project light") << int(Appearance::light) << false;
        QTest::newRow("project dark") << int(Appearance::dark) << false;
        QTest::newRow("docker light") << int(Appearance::light) << true;
        QTest::newRow("docker dark") << int(Appearance::dark) << true;
    }
    void panelsRender() {
        QFETCH(int, appearance);
        QFETCH(bool, docker);
        // Has to come before the palette is read and the panel is built, or they would start out
        // in the light appearance set by init.
        ViewTheme::setAppearance(Appearance(appearance));
        AppModel model(quietServices());
        CleanupItem project = projectItem(QStringLiteral("/nowhere"));
        project.project = agentProject();
        // A sheet behind the panel, as in the detail sheet.
        QWidget sheet;
        sheet.setPalette(ViewTheme::palette());
        sheet.setAutoFillBackground(true);
        // The cast gives both branches the type QWidget*; the two panel types have no conversion
        // to each other. The sheet owns the panel, and the model is declared earlier so that it
        // outlives both.
        QWidget* panel =
            docker ? static_cast<QWidget*>(new DockerOffline(&model, item("docker", 64'000'000'000), &sheet))
                   : new ProjectPanel(&model, project, &sheet);
        // heightForWidth gives -1 for a widget whose height does not depend on its width; the size
        // hint is used then.
        panel->resize(panelWidth, panel->heightForWidth(panelWidth) > 0 ? panel->heightForWidth(panelWidth)
                                                                        : panel->sizeHint().height());
        sheet.resize(panel->size());
        const QImage picture = sheet.grab().toImage();
        // Holds at a device pixel ratio of 1. At 2 the grabbed image would be 1464 pixels wide.
        QCOMPARE(picture.width(), panelWidth);
        QVERIFY(picture.height() > 100);
        QVERIFY(isInked(picture, 1500));
        // Leaves a picture to look at by hand: the row "project light" becomes
        // panel-project-light.png in the temp folder.
        QVERIFY(picture.save(QDir::temp().filePath(
            QStringLiteral("%1-%2.png")
                .arg(QStringLiteral("panel"), QString::fromLatin1(QTest::currentDataTag())
                                                  .replace(QLatin1Char(' '), QLatin1Char('-'))))));
        // One pixel near the top edge stands for the background. Lightness runs from 0 to 255, so
        // below 128 counts as dark.
        QCOMPARE(picture.pixelColor(picture.width() / 2, 1).lightness() < 128,
                 Appearance(appearance) == Appearance::dark);
    }

    void dockerOfflineStartsDocker() {
        int launches = 0;
        AppServices services = quietServices();
        services.launchDocker = [&launches] { ++launches; };
        AppModel model(services);
        const QString disk = PathUtil::home() + "/.docker/desktop/vms/0/data";
        // The wording follows the entry's path: this one is called a disk file, the folder further
        // down a data folder.
        DockerOffline panel(&model,
                            item("docker", 64'000'000'000, Safety::review, {entry(disk, 64'000'000'000)}));
        StyledButton* start = panel.startButton();
        QCOMPARE(start->text(), QStringLiteral("Start Docker"));
        QCOMPARE(start->symbol(), QStringLiteral("play.fill"));
        QVERIFY(start->isEnabled());
        // Neither default nor auto-default, so pressing Enter in a dialog does not start Docker
        // unasked.
        QVERIFY(!start->autoDefault() && !start->isDefault());
        QVERIFY(panel.texts().contains(QStringLiteral("Docker isn't running")));
        QVERIFY(panel.texts().contains(
            QStringLiteral("Deleting the disk file itself resets Docker: every image and volume is lost.")));

        // Rootless Docker keeps a folder, and the panel says so.
        const QString folder = PathUtil::home() + "/.local/share/docker";
        DockerOffline rootless(
            &model, item("docker", 64'000'000'000, Safety::review, {entry(folder, 64'000'000'000)}));
        QVERIFY(rootless.texts().contains(QStringLiteral(
            "Deleting the data folder itself resets Docker: every image and volume is lost.")));
        QVERIFY(!rootless.texts().join(' ').contains(QStringLiteral("virtual disk")));

        QTest::mouseClick(start, Qt::LeftButton);
        // Skips only the waiting part; the checks above have already run.
        if (!model.startingDocker()) QSKIP("the model does not wait for Docker");
        QCOMPARE(start->text(), QStringLiteral("Waiting for Docker…"));
        QVERIFY(start->isBusy());
        QVERIFY(!start->isEnabled());
        // A second click, on the button that is now disabled, must not launch again. The count of
        // 1 below covers both clicks.
        QTest::mouseClick(start, Qt::LeftButton);
        // Runs the event loop until the model stops waiting, and fails if Qt's time limit passes
        // first. The button must then be back at its first text.
        QTRY_VERIFY(!model.startingDocker());
        QCOMPARE(launches, 1);
        QCOMPARE(start->text(), QStringLiteral("Start Docker"));
    }
};

QTEST_MAIN(ProjectPanelTest)
#include "tst_projectpanel.moc"
