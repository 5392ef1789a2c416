/*
 * Runs the built program in its picture modes and checks the files, the printed text and the exit
 * codes. initTestCase builds one fixture home and a catalogue of two locations for all tests, and
 * init gives each test its own output folder. That folder is the child's working folder, so
 * relative operands land there and written() can compare the complete list of files. The dustrel()
 * helper passes the catalogue and removes the display settings. Two tests start the program by
 * other means, one to pass names as raw bytes and one to redirect standard output.
 */
#include "FixtureFile.h"
#include "model/PathUtil.h"
#include "platform/ProcessRunner.h"
#include "ui/cli/SnapshotPlan.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The rendering modes and the dispatch of the command line, run as the user
// runs them: the built program with HOME at a fixture home and a fixture
// catalogue, without a display.
class TestRenderModes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void plainSnapshotWritesPictureAndScript();
    void accessIgnoresEveryOtherOption();
    void detailsPrintAndRenderEachFoundItem();
    void extraPictures();
    void darkChangesTheDashboard();
    void exportIcons();
    void diskLegend();
    void dispatchOrder_data();
    void dispatchOrder();
    void scriptRemovesExactlyTheSafeItems();
    void windowNeedsADisplay();
    void unreachableDisplay_data();
    void unreachableDisplay();
    void emptyOperandIsRefused_data();
    void emptyOperandIsRefused();
    void operandsKeepTheirBytes_data();
    void operandsKeepTheirBytes();
    void failedWritesAreSaid_data();
    void failedWritesAreSaid();

private:
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // An empty `home` stands for the shared fixture home. Pairs in `environment` win over
    // everything the helper sets or removes.
    Run dustrel(const QStringList& arguments, const QString& home = QString(),
                const QList<std::pair<QString, QString>>& environment = {});
    // Lists plain files directly in the output folder, sorted by name. Subfolders and hidden files
    // do not appear, so tests that care about those look for themselves.
    QStringList written() const;
    static void makeHome(const QString& home);

    QTemporaryDir dir;
    QString home;
    QString rules;
    QString out; // a fresh folder for each test's files
};

namespace {

// Pixels that differ from the top-left one: 0 for a blank picture.
int inkedPixels(const QImage& picture) {
    // One fixed format makes equal colours compare equal however the file stored them. An image
    // that failed to load has no pixels, so the loops do not run and the result is 0.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != image.pixel(0, 0);
    return count;
}

// A missing or unreadable file gives a null image of size 0x0, so comparing the size also proves
// that the picture exists.
QSize pictureSize(const QString& path) {
    return QImage(path).size();
}

} // namespace

// Static and told where to build, so that a test can make a second home of its own; the parameter
// hides the member of the same name.
void TestRenderModes::makeHome(const QString& home) {
    writeFixture(home + "/.cache/CocoaPods/blob", 25'000'000); // safe by the catalogue
    writeFixture(home + "/.cache/other/blob", 22'000'000);     // review by the catalogue
    writeFixture(home + "/code/site/package.json", 100);       // a project
    writeFixture(home + "/code/site/node_modules/lib/index.js", 24'000'000);
    writeFixture(home + "/code/site/.git/HEAD", 30);
    writeFixture(home + "/Documents/report.txt", 3'000'000); // nobody's item
}

void TestRenderModes::initTestCase() {
    QVERIFY(dir.isValid());
    home = dir.filePath("home");
    makeHome(home);
    // A catalogue named on the command line is not trusted: a location stays
    // safe only with the shipped entry's cleanup, so the safe one is copied.
    QFile shipped(DUSTREL_SOURCE_DIR "/Resources/rules.json");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QJsonObject safe;
    const QJsonArray locations = QJsonDocument::fromJson(shipped.readAll()).object()["locations"].toArray();
    for (const QJsonValue& location : locations)
        if (location.toObject()["id"] == QString("cocoapods-cache")) safe = location.toObject();
    // Stops the run if the shipped catalogue has no such entry: the object would then be empty and
    // its safety an empty text.
    QCOMPARE(safe["safety"].toString(), QString("safe"));
    const QJsonObject review{{"id", "other-cache"},   {"title", "Other cache"},
                             {"brand", "npm"},        {"category", "packages"},
                             {"safety", "review"},    {"paths", QJsonArray{"~/.cache/other"}},
                             {"note", "Check first."}};
    // The path is absolute because the child's working folder changes from test to test.
    rules = dir.filePath("rules.json");
    QFile file(rules);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when this function returns, which flushes it before any child reads the
    // catalogue.
    file.write(
        QJsonDocument(QJsonObject{{"schema", 1}, {"version", 7}, {"locations", QJsonArray{safe, review}}})
            .toJson());
}

void TestRenderModes::init() {
    // Qt Test calls init before every test function and every data row, so the counter yields
    // out1, out2 and so on. Leftovers of one run therefore cannot satisfy or upset the file list
    // of the next.
    static int round = 0;
    out = dir.filePath(QString("out%1").arg(++round));
    QVERIFY(QDir().mkpath(out));
}

TestRenderModes::Run TestRenderModes::dustrel(const QStringList& arguments, const QString& atHome,
                                              const QList<std::pair<QString, QString>>& environment) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", atHome.isEmpty() ? home : atHome);
    // A locale with a decimal comma: printed numbers keep their point.
    for (const char* name : {"LANG", "LC_ALL", "LC_NUMERIC"})
        env.insert(name, "de_DE.UTF-8");
    // No display and no chosen platform: the program picks its own for pictures.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    // Applied after the removals above, so a caller can put back DISPLAY or QT_QPA_PLATFORM, as
    // unreachableDisplay does.
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(out);
    // The catalogue option goes in front, so a test's last argument is also the last on the
    // command line. The row "rendering-flag-last-is-ignored" depends on that.
    process.start(DUSTREL_BINARY, QStringList{"--rules", rules} + arguments);
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
    }
    // A child that was killed or crashed counts as -1, so it cannot pass for one of the program's
    // own exit codes.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList TestRenderModes::written() const {
    return QDir(out).entryList(QDir::Files, QDir::Name);
}

void TestRenderModes::plainSnapshotWritesPictureAndScript() {
    const Run run = dustrel({"--snapshot", "shot.png"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    // Nothing on standard error that is not the program's own.
    QCOMPARE(run.err, QString());
    // The script's name is the whole picture name with ".sh" added, not the name with its suffix
    // replaced.
    QCOMPARE(written(), (QStringList{"shot.png", "shot.png.sh"}));
    const QImage picture(out + "/shot.png");
    QCOMPARE(picture.size(), QSize(1320, 900));
}

void TestRenderModes::accessIgnoresEveryOtherOption() {
    const Run run = dustrel({"--snapshot", "p", "--access", "--dark", "--details", "cocoapods-cache,project",
                             "--highlight", "--both"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    // A single file shows that the other flags did nothing: a plain snapshot would add p.sh, and
    // --details would add pictures and printed lines.
    QCOMPARE(written(), QStringList{"p"});
    // The name has no suffix, so QImage has to recognise the format from the file's content.
    const QImage picture(out + "/p");
    QCOMPARE(picture.size(), QSize(1100, 760));
    QVERIFY(inkedPixels(picture) > 1000);
}

void TestRenderModes::detailsPrintAndRenderEachFoundItem() {
    const QString projectID = "proj:" + home + "/code/site";
    // The list mixes a known id, an empty element, an unknown id, an id with a leading space, the
    // short name "project" and a project's full id. The output must follow this order, and the
    // empty element leaves no line.
    const Run run = dustrel({"--snapshot", "p.png", "--details",
                             "cocoapods-cache,,nothing, cocoapods-cache,project," + projectID});
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split('\n');
    QCOMPARE(lines.last(), QString()); // every line ends with a line feed
    // The fraction needs a decimal point. The child runs under a German locale, so a number
    // formatted by that locale, such as 1,5 MB, would not match.
    static const QRegularExpression header(
        "^cocoapods-cache: (\\d+) entries, idle \\d+(\\.\\d+)? (bytes|KB|MB|GB)$");
    const auto match = header.match(lines.value(0));
    QVERIFY2(match.hasMatch(), qPrintable(run.out));
    const int entries = match.captured(1).toInt();
    // At most six entries are printed, whatever the header's count says. value() returns an empty
    // text past the end of the list, so a missing line fails the check instead of reading out of
    // range.
    for (int i = 1; i <= std::min(entries, 6); ++i)
        QVERIFY2(lines.value(i).startsWith("   ") && lines.value(i).contains(" used:"),
                 qPrintable(lines.value(i)));
    // Skips the header and the printed entries: 1 entry puts the next item at index 2, and 8
    // entries put it at index 7.
    const int after = 1 + std::min(entries, 6);
    QCOMPARE(lines.value(after), QString("missing nothing"));
    // There are two spaces because one belongs to the message and the other to the id, which is
    // not trimmed. An id with a leading space is thus a different, unknown id.
    QCOMPARE(lines.value(after + 1), QString("missing  cocoapods-cache"));
    QVERIFY2(lines.value(after + 2).startsWith("project: "), qPrintable(run.out));
    QVERIFY2(run.out.contains("\n" + projectID + ": "), qPrintable(run.out));

    // A project's id is a path; its picture still lands next to P.
    const QString projectPicture = "p.png-" + QString(projectID).replace("/", "%2F") + ".png";
    // Items reported as missing get no picture. In the project's name each slash becomes %2F, so
    // proj:/tmp/x would give p.png-proj:%2Ftmp%2Fx.png. Sorting is needed because that name
    // depends on the temporary folder and written() returns names in order.
    QStringList expected{"p.png", "p.png-project.png", "p.png-cocoapods-cache.png", "p.png.sh",
                         projectPicture};
    std::sort(expected.begin(), expected.end());
    QCOMPARE(written(), expected);
    QCOMPARE(pictureSize(out + "/" + projectPicture), QSize(780, 680));
    QCOMPARE(pictureSize(out + "/p.png-cocoapods-cache.png"), QSize(780, 680));
    QCOMPARE(pictureSize(out + "/p.png-project.png"), QSize(780, 680));
}

void TestRenderModes::extraPictures() {
    const Run run = dustrel(
        {"--snapshot", "p.png", "--highlight", "--both", "--projects", "--cleanup", "--open", "code"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    // The five extra flags together add just two files to the usual picture and script. The two
    // names are formed differently: one appends "-projects.png", the other ".popover.png".
    QCOMPARE(written(), (QStringList{"p.png", "p.png-projects.png", "p.png.popover.png", "p.png.sh"}));
    QCOMPARE(pictureSize(out + "/p.png-projects.png"), QSize(1320, 900));
    QCOMPARE(pictureSize(out + "/p.png.popover.png"), QSize(440, 540));
}

void TestRenderModes::darkChangesTheDashboard() {
    QCOMPARE(dustrel({"--snapshot", "light.png"}).exitCode, 0);
    QCOMPARE(dustrel({"--snapshot", "dark.png", "--dark"}).exitCode, 0);
    const QImage light(out + "/light.png");
    const QImage dark(out + "/dark.png");
    // Pictures of different sizes would count as unequal anyway, so the sizes are compared first.
    // If neither file could be read, both images would be null and equal, and the next check would
    // fail.
    QCOMPARE(light.size(), dark.size());
    QVERIFY(light != dark);
    // The page behind the cards is darker in the dark appearance.
    QVERIFY(qGray(dark.pixel(2, 2)) < qGray(light.pixel(2, 2)));
}

void TestRenderModes::exportIcons() {
    // Neither folder of this path exists yet, so the program has to create both levels.
    const Run run = dustrel({"--export-icons", "icons/brands"});
    QCOMPARE(run.exitCode, 0);
    QStringList lines = run.out.split('\n');
    QCOMPARE(lines.takeLast(), QString());
    // The loops below would pass on an empty list, so a minimum number of lines is required first.
    QVERIFY(lines.size() > 10);
    QStringList keys;
    // The key is a single word without spaces, and the rest of the line must be one of exactly
    // three descriptions.
    static const QRegularExpression line("^(\\S+) (badge|app icon|badge \\(app not installed\\))$");
    for (const QString& l : lines) {
        const auto m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        keys << m.captured(1);
    }
    QVERIFY(std::is_sorted(keys.begin(), keys.end()));
    QStringList files;
    for (const QString& key : keys)
        files << key + ".png";
    // Sorted again although the keys already are, because the suffix can change the order: "a"
    // comes before "a-b", but "a-b.png" comes before "a.png", since the hyphen sorts before the
    // dot.
    std::sort(files.begin(), files.end());
    QCOMPARE(QDir(out + "/icons/brands").entryList(QDir::Files, QDir::Name), files);
    for (const QString& file : files) {
        const QImage icon(out + "/icons/brands/" + file);
        QCOMPARE(icon.size(), QSize(128, 128));
        // A picture of one flat colour would have the right size too; counting differing pixels
        // rules that out.
        QVERIFY2(inkedPixels(icon) > 100, qPrintable(file));
    }
}

void TestRenderModes::diskLegend() {
    const Run run = dustrel({"--snapshot-disk-legend", "legend.png"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());
    QCOMPARE(written(), QStringList{"legend.png"});
    const QImage legend(out + "/legend.png");
    // The legend has no fixed size here, so only a lower bound is checked, and the pixel count
    // then excludes a blank picture.
    QVERIFY(legend.width() > 100 && legend.height() > 100);
    QVERIFY(inkedPixels(legend) > 1000);
}

void TestRenderModes::dispatchOrder_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("firstLine"); // a regular expression
    // The legend's flag comes last and still wins, so a fixed precedence decides and not the
    // position. The empty expression means that the first line of output must be empty.
    QTest::newRow("legend-first")
        << QStringList{"--snapshot", "p.png", "--export-icons", "d", "--snapshot-disk-legend", "l.png"}
        << QStringList{"l.png"} << "";
    // The icons go into the subfolder d, which written() does not list, so the expected file list
    // is empty. Any file there would come from the snapshot.
    QTest::newRow("icons-before-snapshot")
        << QStringList{"--snapshot", "p.png", "--export-icons", "d"} << QStringList{} << "\\S+ badge.*";
    // Had the check run, the missing file would have produced an "Invalid rules" line; the empty
    // first line shows that it did not.
    QTest::newRow("snapshot-before-check")
        << QStringList{"--check-rules", "missing.json", "--snapshot", "p.png"}
        << QStringList{"p.png", "p.png.sh"} << "";
    // A rendering flag without an operand selects no mode, so the check runs as if the flag were
    // not there.
    QTest::newRow("rendering-flag-last-is-ignored")
        << QStringList{"--check-rules", "missing.json", "--snapshot"} << QStringList{} << "Invalid rules: .*";
    QTest::newRow("dump-wins") << QStringList{"--snapshot", "p.png", "--dump"} << QStringList{}
                               << "Scanned .*";
}

void TestRenderModes::dispatchOrder() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QFETCH(QString, firstLine);
    const Run run = dustrel(arguments);
    QCOMPARE(written(), files);
    // section() takes the text before the first line feed, so only the first line is compared, and
    // the rest appears in the failure message.
    QVERIFY2(QRegularExpression("\\A(?:" + firstLine + ")\\z").match(run.out.section('\n', 0, 0)).hasMatch(),
             qPrintable(run.out));
}

// The script the snapshot writes is the cleanup script of the selection: run by
// zsh against the home it was made for, it removes the safe items and nothing else.
void TestRenderModes::scriptRemovesExactlyTheSafeItems() {
    // The script deletes files, so it gets a home of its own; running it on the shared one would
    // take away the fixture of the other tests.
    const QString ownHome = out + "/home";
    makeHome(ownHome);
    QCOMPARE(dustrel({"--snapshot", "p.png"}, ownHome).exitCode, 0);
    QFile script(out + "/p.png.sh");
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    QVERIFY(text.contains("CocoaPods"));

    QProcess zsh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME must name the same home as in the snapshot run, so that anything the script resolves
    // through it stays inside the fixture.
    env.insert("HOME", ownHome);
    zsh.setProcessEnvironment(env);
    // The script is handed to zsh as an argument, so it does not need to be marked executable.
    zsh.start("/bin/zsh", {out + "/p.png.sh"});
    QVERIFY(zsh.waitForFinished(60'000));
    QVERIFY2(zsh.exitCode() == 0, zsh.readAllStandardError().constData());

    QVERIFY(!QFile::exists(ownHome + "/.cache/CocoaPods/blob"));
    // The first of these belongs to the location marked "review" in the catalogue. It has to
    // survive, because only items rated safe are removed.
    for (const char* kept :
         {"/.cache/other/blob", "/code/site/package.json", "/code/site/node_modules/lib/index.js",
          "/code/site/.git/HEAD", "/Documents/report.txt"})
        QVERIFY2(QFile::exists(ownHome + kept), kept);
}

void TestRenderModes::windowNeedsADisplay() {
    // With no mode given, the program tries to open its window, which cannot work after the helper
    // has removed the display variables.
    const Run run = dustrel({});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("no display"), qPrintable(run.err));
}

void TestRenderModes::unreachableDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, when set
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("files");
    const QStringList legend{"--snapshot-disk-legend", "l.png"};
    // The window cannot do without the display and exits with 1, while the picture modes must
    // succeed. "xcb" is the platform that talks to an X server, so those rows show that pictures
    // come out even when the user's own choice points at the dead display.
    QTest::newRow("window") << QStringList{} << "" << 1 << QStringList{};
    QTest::newRow("window-on-chosen-platform") << QStringList{} << "xcb" << 1 << QStringList{};
    QTest::newRow("legend") << legend << "" << 0 << QStringList{"l.png"};
    QTest::newRow("legend-on-chosen-platform") << legend << "xcb" << 0 << QStringList{"l.png"};
    QTest::newRow("snapshot") << QStringList{"--snapshot", "p.png"} << "" << 0
                              << QStringList{"p.png", "p.png.sh"};
    // The expected names come from the program's own key list, one picture for each key. Exporting
    // into "." puts them straight into the working folder, where written() sees them.
    QStringList icons;
    for (const QString& key : SnapshotPlan::brandKeys())
        icons << key + ".png";
    std::sort(icons.begin(), icons.end());
    QTest::newRow("icons") << QStringList{"--export-icons", "."} << "" << 0 << icons;
}

// A display that is set but cannot be reached (a closed forwarding, a stopped
// server): the pictures are drawn off screen all the same, and the window says
// in one line that it cannot open the display.
void TestRenderModes::unreachableDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QStringList, files);
    // Display 59999 is a number at which no server is expected.
    QList<std::pair<QString, QString>> environment{{"DISPLAY", ":59999"}};
    if (!platform.isEmpty()) environment.append({"QT_QPA_PLATFORM", platform});
    const Run run = dustrel(arguments, QString(), environment);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(written(), files);
    // Only the end of standard error is compared, which leaves room for other lines printed before
    // the program's own message.
    if (exitCode == 1)
        QVERIFY2(run.err.endsWith("dustrel: cannot open the display :59999; --dump and --check-rules work "
                                  "without one\n"),
                 qPrintable(run.err));
}

void TestRenderModes::emptyOperandIsRefused_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("err");
    // The refusal must end the run. Falling through to --check-rules would print a report, and the
    // test demands an empty standard output.
    QTest::newRow("icons") << QStringList{"--export-icons", "", "--check-rules"}
                           << "dustrel: --export-icons needs a folder, and an empty argument names none\n";
    QTest::newRow("snapshot")
        << QStringList{"--snapshot", ""}
        << "dustrel: --snapshot needs a picture file, and an empty argument names none\n";
    QTest::newRow("legend")
        << QStringList{"--snapshot-disk-legend", ""}
        << "dustrel: --snapshot-disk-legend needs a picture file, and an empty argument names none\n";
}

// An empty operand names no file: nothing is written (not into "/", not as
// ".sh" in the working folder) and the mode says why.
void TestRenderModes::emptyOperandIsRefused() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, err);
    const Run run = dustrel(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, err);
    // Hidden entries and folders are included here, because a file called ".sh" would not appear
    // in written().
    QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestRenderModes::operandsKeepTheirBytes_data() {
    QTest::addColumn<QByteArray>("flag");
    QTest::addColumn<QByteArray>("name");     // below the test's folder, bytes that are not UTF-8
    QTest::addColumn<QByteArray>("expected"); // a file the mode must write, or standard output
    // The byte ff never occurs in UTF-8, nor does fe in the next row, where c3 also opens a
    // sequence that is not continued. In the last two rows e9 opens a sequence that the dot breaks
    // off. Converting such a name to text and back without care would name another file.
    QTest::newRow("legend-picture") << QByteArray("--snapshot-disk-legend") << QByteArray("l\xff.png")
                                    << QByteArray("l\xff.png");
    QTest::newRow("icons-folder") << QByteArray("--export-icons") << QByteArray("ic\xfe\xc3")
                                  << QByteArray("ic\xfe\xc3/npm.png");
    // The %1 is replaced by the raw bytes of the full path, so the printed line has to carry the
    // name unaltered.
    QTest::newRow("checked-catalogue") << QByteArray("--check-rules") << QByteArray("r\xe9.json")
                                       << QByteArray("Rules v7 (%1): 2 locations, 0 AI markers\n");
    QTest::newRow("rules-option") << QByteArray("--rules") << QByteArray("r\xe9.json")
                                  << QByteArray("Rules v7 (%1): 2 locations, 0 AI markers\n");
}

// A file name is bytes: an operand that is not UTF-8 reaches the file it names.
void TestRenderModes::operandsKeepTheirBytes() {
    QFETCH(QByteArray, flag);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    // The operands are absolute paths, as the call to ProcessRunner below names no working folder.
    const QByteArray folder = QFile::encodeName(out) + '/';
    if (name.endsWith(".json")) {
        QFile catalogue(rules);
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        const QByteArray data = catalogue.readAll();
        // Created with the system call so that the name reaches the file system byte for byte,
        // without passing through a QString. O_EXCL makes the call fail if the file already
        // exists.
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
        ::close(fd);
    }
    QStringList arguments{QString::fromLatin1(flag), PathUtil::decodeName(folder + name)};
    // --rules only chooses a catalogue and is no mode of its own; the check makes the program
    // report which one it loaded.
    if (flag == "--rules") arguments << "--check-rules";
    // Started with the operands' own bytes (a QProcess would pass them as UTF-8 text).
    const ProcessRunner::Outcome run = ProcessRunner::run(DUSTREL_BINARY, arguments, 120);
    QVERIFY(run.exitedWithZero);
    if (expected.startsWith("Rules ")) {
        QCOMPARE(run.output, QByteArray(expected).replace("%1", folder + name));
    } else {
        // Asks the system with the raw bytes and accepts only a regular file that is not empty, so
        // neither a folder nor a file that was merely created would pass.
        struct stat info {};
        QVERIFY2(::stat((folder + expected).constData(), &info) == 0 && S_ISREG(info.st_mode) &&
                     info.st_size > 0,
                 "the file is not where its name says");
    }
}

// A picture, script or printed line that does not reach its place is said,
// and the exit code says so too.
void TestRenderModes::failedWritesAreSaid_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    // "file" is a plain file, so nothing can be written below it.
    QTest::newRow("snapshot") << QStringList{"--snapshot", "file/shot.png"} << "cannot write file/shot.png:";
    // The arguments equal those of the row before. Together the two rows require that the script
    // is still attempted, and its failure reported, after the picture could not be written.
    QTest::newRow("snapshot-script") << QStringList{"--snapshot", "file/shot.png"}
                                     << "cannot write file/shot.png.sh:";
    QTest::newRow("disk-legend") << QStringList{"--snapshot-disk-legend", "file/legend.png"}
                                 << "cannot write file/legend.png:";
    // The expected text stops at the folder, since the name of the icon that failed comes next.
    QTest::newRow("icons") << QStringList{"--export-icons", "file/icons"} << "cannot write file/icons/";
    // The last element is an instruction to the test, not an argument for the program. On Linux
    // every write to /dev/full fails with "no space left on device".
    QTest::newRow("details-to-a-full-disk")
        << QStringList{"--snapshot", "shot.png", "--details", "cocoapods-cache", ">/dev/full"}
        << "cannot write to standard output:";
}
// Starts the program itself instead of calling dustrel(), because the output has to be redirected
// before the process starts. Each row expects exit code 1 and a message that begins with the
// program's name.
void TestRenderModes::failedWritesAreSaid() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    writeFixture(out + "/file", 10);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(out);
    // takeLast() removes the marker from the arguments, and mid(1) cuts off the ">", which leaves
    // /dev/full as the file for standard output.
    if (arguments.last() == ">/dev/full") process.setStandardOutputFile(arguments.takeLast().mid(1));
    process.start(DUSTREL_BINARY, QStringList{"--rules", rules} + arguments);
    QVERIFY(process.waitForFinished(120'000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains("dustrel: " + said), qPrintable(err));
}

// Reading pictures with QImage needs no GUI application, so the test runs without a display; the
// drawing happens in the child processes.
QTEST_GUILESS_MAIN(TestRenderModes)
#include "tst_rendermodes.moc"
