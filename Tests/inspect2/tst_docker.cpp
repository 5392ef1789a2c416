/*
 * Checks how docker's JSON listings become cleanup entries, on two levels. Most tests pass parsed
 * text straight to DockerListing::entries, which takes containers, images, disk usage and a plain
 * volume listing in that order, and need no process. The others go through Inspector::docker and
 * dockerRunning, which run the script that fakeDocker writes; it replies from files in tmp and
 * logs its arguments for calls() to read. Those tests must call fakeDocker first, since it sets
 * the replies and clears the log.
 */
#include "Fixture.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorDocker.h"
#include "model/Shell.h"

#include <QTemporaryDir>
#include <QtTest>

// Docker is answered by a fake `docker` put first on the tool path; it replies
// with recorded listings and notes every call it gets.
class TestDocker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void parseSize_data();
    void parseSize();
    void containersAndImages();
    void volumesAndBuildCache();
    void tagsSharingOneImage();
    void fallbackVolumes();
    void orderOfEqualSizes();
    void throughTheFakeClient();
    void daemonDown();
    void profileTalksBeforeTheVersion();
    void hostileNamesGetNoCommand_data();
    void hostileNamesGetNoCommand();

private:
    QTemporaryDir tmp;
    QString bin;
    void fakeDocker(const QString& version, const QString& containers, const QString& images,
                    const QString& df, const QString& volumes);
    QStringList calls() const;
};

namespace {

// Text that does not parse gives an empty object instead of a failure, so a typo in a test's JSON
// shows up as missing fields.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// One object per line, as docker prints them. The second container names its image by id, which is
// a prefix of an untagged image's id in imagesListing, and has no creation date. The last line is
// not JSON and must be dropped without losing the lines before it.
const char* const containersListing =
    R"J({"ID":"c1","Image":"web:latest","State":"Running","Names":"web-1","Size":"1.2kB (virtual 150MB)","Status":"Up 2 hours","CreatedAt":"2024-05-01 10:20:30 +0200 CEST"})J"
    "\n"
    R"J({"ID":"c2","Image":"0123456789abcdef","State":"exited","Names":"old-1","Size":"3MB (virtual 9MB)","Status":"Exited (0)"})J"
    "\nnot json\n";

// Covers the four combinations of tagged or dangling and used or unused, when read together with
// containersListing: web is tagged and used, 0123456789abcdef99 dangling and used, feedfacefeed00
// dangling and unused, redis tagged and unused.
const char* const imagesListing =
    R"J({"ID":"sha256:aaaa","Repository":"web","Tag":"latest","Size":"150MB","CreatedSince":"2 weeks ago"})J"
    "\n"
    R"J({"ID":"0123456789abcdef99","Repository":"<none>","Tag":"<none>","Size":"80MB"})J"
    "\n"
    R"J({"ID":"feedfacefeed00","Repository":"<none>","Tag":"<none>","Size":"70MB"})J"
    "\n"
    R"J({"ID":"b0b0","Repository":"redis","Tag":"7","Size":"40MB","CreatedAt":"2024-05-01 10:20:30 +0000 UTC"})J"
    "\n";

// The pieces join into a single line holding one object. Links appears both as a string and as a
// number, and both must be read. The first volume's name is 64 hex digits, the form docker gives
// to volumes created without a name.
const char* const dfListing =
    R"J({"Volumes":[{"Name":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef","Links":"0","Size":"5MB"},)J"
    R"J({"Name":"pgdata","Links":2,"Size":"1GB"},{"Name":"cache","Links":"1","Size":"2MB"}],)J"
    R"J("BuildCache":[{"Size":"100MB","LastUsedAt":"2024-05-01T10:00:00Z"},{"Size":"20MB","LastUsedAt":"2024-06-01T10:00:00+02:00"},)J"
    R"J({"Size":"1MB","LastUsedAt":"2024-07-01T10:00:00.123456Z"}]})J"
    "\n";

} // namespace

void TestDocker::initTestCase() {
    QVERIFY(tmp.isValid());
    // Set once for the whole run. Only the script inside this directory changes between tests, so
    // the tool path can stay as it is.
    bin = tmp.path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    Shell::setToolPathForTesting(bin);
}

// Qt Test calls this after each test function, even one that stopped at a failed check, so the
// profile written by profileTalksBeforeTheVersion cannot leak into a later test. Removing a file
// that is not there does no harm.
void TestDocker::cleanup() {
    QFile::remove(QDir::homePath() + QStringLiteral("/.zprofile"));
}

// Writes one reply file per listing, then the script that serves them. An empty version stands for
// a stopped daemon, while an empty listing is a successful call that prints nothing.
void TestDocker::fakeDocker(const QString& version, const QString& containers, const QString& images,
                            const QString& df, const QString& volumes) {
    const QString data = tmp.path() + QStringLiteral("/data");
    Fixture::writeText(data + QStringLiteral("/version"), version);
    Fixture::writeText(data + QStringLiteral("/containers"), containers);
    Fixture::writeText(data + QStringLiteral("/images"), images);
    Fixture::writeText(data + QStringLiteral("/df"), df);
    Fixture::writeText(data + QStringLiteral("/volumes"), volumes);
    // The script appends to this log, so without the removal calls() would also return the calls
    // made before this setup.
    QFile::remove(data + QStringLiteral("/calls"));
    // The reply is chosen by the first two arguments only; the full argument list goes to the log
    // before that, so even a call the script rejects with exit code 2 is recorded. %1 becomes the
    // data directory. The -s test fails on an empty version file, which turns an empty string into
    // exit code 1.
    Fixture::writeScript(bin + QStringLiteral("/docker"), QStringLiteral(R"J(#!/bin/sh
d='%1'
echo "$*" >> "$d/calls"
case "$1 $2" in
  "version --format") [ -s "$d/version" ] || exit 1; cat "$d/version" ;;
  "ps -a") cat "$d/containers" ;;
  "image ls") cat "$d/images" ;;
  "system df") cat "$d/df" ;;
  "volume ls") cat "$d/volumes" ;;
  *) exit 2 ;;
esac
)J")
                                                              .arg(data));
}

QStringList TestDocker::calls() const {
    QFile file(tmp.path() + QStringLiteral("/data/calls"));
    // The log does not exist until the script has run once, so a missing file means no calls.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void TestDocker::parseSize_data() {
    // The column is optional so that a missing size field can be told apart from a text that holds
    // no number; both count as 0 bytes.
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("no-text") << std::optional<QString>() << qint64(0);
    // Only the part before the parenthesis counts: 1.2 times 1000 gives 1200, and the virtual size
    // is left out. Units are decimal, not powers of 1024.
    QTest::newRow("container-with-virtual")
        << std::optional<QString>("1.2kB (virtual 150MB)") << qint64(1200);
    QTest::newRow("gigabytes") << std::optional<QString>("2.5GB") << qint64(2'500'000'000);
    QTest::newRow("terabytes") << std::optional<QString>("1.5TB") << qint64(1'500'000'000'000);
    QTest::newRow("capital-KB") << std::optional<QString>("3KB") << qint64(3000);
    QTest::newRow("zero-bytes") << std::optional<QString>("0B") << qint64(0);
    QTest::newRow("plain-number") << std::optional<QString>("512") << qint64(512);
    QTest::newRow("not-available") << std::optional<QString>("N/A") << qint64(0);
    // White space around the text is accepted, as tabs-and-spaces shows, but a gap between number
    // and unit makes the whole text count as 0.
    QTest::newRow("space-before-unit") << std::optional<QString>("1.5 GB") << qint64(0);
    QTest::newRow("tabs-and-spaces") << std::optional<QString>(" \t7MB\t ") << qint64(7'000'000);
    QTest::newRow("fraction-truncated") << std::optional<QString>("1.9999B") << qint64(1);
    // Both this and the next row start with something a floating-point parser accepts. 1e30 times
    // 10^12 is far above the largest qint64, about 9.2e18, and converting such a value would be
    // undefined, so the result has to be 0.
    QTest::newRow("infinite") << std::optional<QString>("infTB") << qint64(0);
    QTest::newRow("beyond-64-bits") << std::optional<QString>("1e30TB") << qint64(0);
}

void TestDocker::parseSize() {
    QFETCH(std::optional<QString>, text);
    QFETCH(qint64, bytes);
    QCOMPARE(Inspector::parseSize(text), bytes);
}

void TestDocker::containersAndImages() {
    const auto list = DockerListing::entries(DockerListing::objects(containersListing),
                                             DockerListing::objects(imagesListing), {}, {});
    // Two containers and four images; the line that is not JSON adds nothing.
    QCOMPARE(list.size(), 6);
    // Looked up by path, so these checks do not depend on the order of the list, which other tests
    // cover.
    QHash<QString, CleanupEntry> byPath;
    for (const auto& e : list)
        byPath.insert(e.path, e);

    const CleanupEntry running = byPath.value("docker:container:c1");
    QCOMPARE(*running.label, QStringLiteral("web-1"));
    QCOMPARE(running.size, 1200);
    QCOMPARE(*running.detail, QStringLiteral("Container · web:latest · Up 2 hours"));
    QCOMPARE(*running.command, QStringLiteral("docker rm -f c1"));
    QCOMPARE(running.tags, QStringList{"Running"});
    QCOMPARE(running.verdict, Verdict::keep);
    // The offset is applied: 10:20:30 at +0200 is 08:20:30 UTC. The zone name after it does not
    // get in the way.
    QCOMPARE(running.created, QDateTime(QDate(2024, 5, 1), QTime(8, 20, 30), Qt::UTC));

    const CleanupEntry stopped = byPath.value("docker:container:c2");
    // The state "exited" is shown as Stopped, and a stopped container is left for the user to
    // decide, while a running one is kept.
    QCOMPARE(stopped.tags, QStringList{"Stopped"});
    QCOMPARE(stopped.verdict, Verdict::review);
    QVERIFY(!stopped.created);

    const CleanupEntry tagged = byPath.value("docker:image:sha256:aaaa");
    QCOMPARE(*tagged.label, QStringLiteral("web:latest"));
    QCOMPARE(tagged.tags, QStringList{"Used by a container"});
    QCOMPARE(tagged.verdict, Verdict::keep);
    // The path is built from the image id but the command from repository and tag, because
    // removing by id would affect other tags of the same image.
    QCOMPARE(*tagged.command, QStringLiteral("docker rmi web:latest"));
    QCOMPARE(*tagged.detail, QStringLiteral("Image · sha256:aaaa · 2 weeks ago"));

    // A container started from an image id uses the dangling image with that id prefix.
    const CleanupEntry usedDangling = byPath.value("docker:image:0123456789abcdef99");
    QCOMPARE(*usedDangling.label, QStringLiteral("<none>"));
    QCOMPARE(usedDangling.tags, (QStringList{"Dangling", "Used by a container"}));
    QCOMPARE(usedDangling.verdict, Verdict::keep);

    const CleanupEntry dangling = byPath.value("docker:image:feedfacefeed00");
    QCOMPARE(dangling.tags, (QStringList{"Dangling", "Unused"}));
    QCOMPARE(dangling.verdict, Verdict::safe);
    QCOMPARE(*dangling.reason, QStringLiteral("Dangling layer left by a rebuild: no tag, no container."));

    const CleanupEntry unused = byPath.value("docker:image:b0b0");
    QCOMPARE(unused.tags, QStringList{"Unused"});
    QCOMPARE(*unused.reason,
             QStringLiteral("No container uses it. Pulled or rebuilt again on the next run."));

    // Referenced by repository alone.
    const auto byRepository = DockerListing::entries({json(R"J({"ID":"c9","Image":"redis"})J")},
                                                     DockerListing::objects(imagesListing), {}, {});
    for (const auto& e : byRepository)
        if (e.path == QLatin1String("docker:image:b0b0")) QCOMPARE(e.verdict, Verdict::keep);
}

void TestDocker::volumesAndBuildCache() {
    const auto list = DockerListing::entries({}, {}, DockerListing::objects(dfListing), {});
    // Entries come out largest first: pgdata with 1 GB, the build cache with 121 MB, the anonymous
    // volume with 5 MB, then cache with 2 MB. The indexes below rely on that order.
    QCOMPARE(list.size(), 4);
    QCOMPARE(list[0].path, QStringLiteral("docker:volume:pgdata"));
    QCOMPARE(list[0].verdict, Verdict::keep);
    QCOMPARE(*list[0].detail, QStringLiteral("Volume · 2 containers"));
    QCOMPARE(list[0].tags, QStringList{"In use"});
    QCOMPARE(*list[0].command, QStringLiteral("docker volume rm pgdata"));

    const CleanupEntry cache = list[1];
    QCOMPARE(cache.path, QStringLiteral("docker:buildcache"));
    // The records are summed into one entry, 100 MB + 20 MB + 1 MB, because the prune command
    // clears them together.
    QCOMPARE(cache.size, 121'000'000);
    QCOMPARE(*cache.detail, QStringLiteral("3 cache records"));
    QCOMPARE(*cache.command, QStringLiteral("docker builder prune -a -f"));
    QCOMPARE(cache.verdict, Verdict::safe);
    // The fractional-second date is not read; the latest of the other two wins.
    QCOMPARE(cache.lastUsed, QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC));

    const CleanupEntry anonymous = list[2];
    // The label keeps the first 12 of the 64 digits; the path is still built from the full name.
    QCOMPARE(*anonymous.label, QStringLiteral("Anonymous volume 0123456789ab"));
    QCOMPARE(anonymous.tags, QStringList{"Unused"});
    QCOMPARE(anonymous.verdict, Verdict::review);
    QCOMPARE(*anonymous.detail, QStringLiteral("Volume · 0 containers"));

    // The count is 1 here, so the noun is singular; 0 and 2 take the plural.
    QCOMPARE(*list[3].detail, QStringLiteral("Volume · 1 container"));

    // Without build-cache records there is no build-cache entry, and records
    // without a readable date give none.
    const auto noDates = DockerListing::entries(
        {}, {}, {json(R"J({"BuildCache":[{"Size":"1MB","LastUsedAt":"yesterday"}]})J")}, {});
    QCOMPARE(noDates.size(), 1);
    QVERIFY(!noDates[0].lastUsed);
    QVERIFY(DockerListing::entries({}, {}, {json(R"J({"Volumes":[]})J")}, {}).isEmpty());
}

// Two tags of one image: removing the tag no container uses must leave the
// image to the other tag, so the command names the tag, never the id.
void TestDocker::tagsSharingOneImage() {
    const auto containers = DockerListing::objects(R"J({"ID":"c1","Image":"web:latest","State":"exited"})J");
    const auto images = DockerListing::objects(
        R"J({"ID":"sha256:abc","Repository":"web","Tag":"latest","Size":"50MB"})J"
        "\n"
        R"J({"ID":"sha256:abc","Repository":"web","Tag":"old","Size":"50MB"})J"
        "\n"
        R"J({"ID":"sha256:abc","Repository":"mirror.invalid/web","Tag":"<none>","Size":"50MB"})J"
        "\n"
        R"J({"ID":"sha256:def","Repository":"cache","Tag":"<none>","Size":"40MB"})J"
        "\n");
    // Three of the images share one id and therefore one path, so a table keyed by path would keep
    // only the last of them. The labels differ.
    QHash<QString, CleanupEntry> byLabel;
    for (const auto& e : DockerListing::entries(containers, images, {}, {}))
        byLabel.insert(*e.label, e);

    const CleanupEntry used = byLabel.value("web:latest");
    QCOMPARE(used.verdict, Verdict::keep);
    QCOMPARE(used.command, std::optional<QString>("docker rmi web:latest"));
    // Use is judged per tag: the container refers to web:latest, so web:old counts as unused
    // although it is the same image.
    const CleanupEntry other = byLabel.value("web:old");
    QCOMPARE(other.verdict, Verdict::safe);
    QCOMPARE(other.command, std::optional<QString>("docker rmi web:old"));
    QVERIFY(!other.blocked);
    // Known only by its id, which other tags carry too: no command can remove it alone.
    const CleanupEntry byDigest = byLabel.value("mirror.invalid/web:<none>");
    QCOMPARE(byDigest.command, std::optional<QString>());
    QCOMPARE(byDigest.blocked, std::optional<QString>("Other tags share its image id"));
    // An id of its own is still removed by id.
    QCOMPARE(byLabel.value("cache:<none>").command, std::optional<QString>("docker rmi -f sha256:def"));
}

// The plain volume listing gives names only. Size, link count and so verdict and tags stay empty:
// it is unknown whether a container uses the volume, and the entry must not claim that it is
// unused.
void TestDocker::fallbackVolumes() {
    const auto list = DockerListing::entries({}, {}, {}, DockerListing::objects(R"J({"Name":"data"})J"));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].path, QStringLiteral("docker:volume:data"));
    QCOMPARE(*list[0].label, QStringLiteral("data"));
    QCOMPARE(*list[0].detail, QStringLiteral("Volume"));
    QCOMPARE(*list[0].command, QStringLiteral("docker volume rm data"));
    QCOMPARE(list[0].size, 0);
    QVERIFY(!list[0].verdict);
    QVERIFY(list[0].tags.isEmpty());
}

void TestDocker::orderOfEqualSizes() {
    // All four sizes are equal, so sorting by size decides nothing and the entries must keep the
    // order container, image, volume, build cache. A sort that is not stable could shuffle them
    // from run to run.
    const auto list = DockerListing::entries(
        {json(R"J({"ID":"c","Size":"1MB"})J")}, {json(R"J({"ID":"i","Size":"1MB"})J")},
        {json(R"J({"Volumes":[{"Name":"v","Size":"1MB"}],"BuildCache":[{"Size":"1MB"}]})J")}, {});
    QStringList paths;
    for (const auto& e : list)
        paths << e.path;
    QCOMPARE(paths,
             (QStringList{"docker:container:c", "docker:image:i", "docker:volume:v", "docker:buildcache"}));
}

void TestDocker::throughTheFakeClient() {
    fakeDocker("27.3.1\n", containersListing, imagesListing, dfListing, "");
    const auto outcome = Inspector::docker();
    QCOMPARE(outcome.kind, Inspector::Outcome::entries);
    // Built from the same text without a process, so a difference can only come from running the
    // client and reading its output.
    const auto expected =
        DockerListing::entries(DockerListing::objects(containersListing),
                               DockerListing::objects(imagesListing), DockerListing::objects(dfListing), {});
    // Must come before the loop: on a mismatch QCOMPARE leaves the test, so the indexes below stay
    // within both lists.
    QCOMPARE(outcome.list.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(outcome.list[i].path, expected[i].path);
        QCOMPARE(outcome.list[i].command, expected[i].command);
        QCOMPARE(outcome.list[i].verdict, expected[i].verdict);
    }
    // The version is asked first, as it decides whether the listings run at all. There is no
    // "volume ls" because the disk-usage listing already named the volumes. The log shows the
    // arguments after the shell has removed any quotes.
    QCOMPARE(calls(), (QStringList{"version --format {{.Server.Version}}", "ps -a --size --format {{json .}}",
                                   "image ls --format {{json .}}", "system df -v --format {{json .}}"}));

    // An older docker without the disk-usage listing: volumes from the plain listing.
    fakeDocker("20.10.0", "", "", "", R"J({"Name":"data"})J");
    const auto older = Inspector::docker();
    QCOMPARE(older.list.size(), 1);
    QCOMPARE(*older.list[0].detail, QStringLiteral("Volume"));
    QCOMPARE(calls().last(), QStringLiteral("volume ls --format {{json .}}"));
}

void TestDocker::daemonDown() {
    // The listings are filled although the version fails, so if they were read by mistake the
    // outcome would show it.
    fakeDocker("", containersListing, imagesListing, dfListing, "");
    QVERIFY(!Inspector::dockerRunning());
    QCOMPARE(Inspector::docker().kind, Inspector::Outcome::needsDocker);
    // No listing runs without a daemon.
    for (const QString& call : calls())
        QVERIFY(call.startsWith(QLatin1String("version")));

    // Here the script prints text and exits with 0, so success alone is not enough: the output
    // must also look like a version.
    fakeDocker("Cannot connect to the daemon\n", "", "", "", "");
    QVERIFY(!Inspector::dockerRunning());
}

void TestDocker::profileTalksBeforeTheVersion() {
    // A login shell reads the user's profile, which may print before docker does.
    Fixture::writeText(QDir::homePath() + QStringLiteral("/.zprofile"),
                       QStringLiteral("echo 'Welcome back'\n"));
    // The profile's greeting comes before the version in the output, and docker must still count
    // as running.
    fakeDocker("27.3.1\n", "", "", "", "");
    QVERIFY(Inspector::dockerRunning());
    QCOMPARE(Inspector::docker().kind, Inspector::Outcome::entries);
    // The version has to be on the last line. A greeting before it is accepted, as shown above,
    // but text after it is not. The two checks below cover the other conditions: a failed call is
    // refused even with a good version, and blank output is no answer.
    QVERIFY(!DockerListing::answered(true, QStringLiteral("27.3.1\nWelcome back\n")));
    QVERIFY(!DockerListing::answered(false, QStringLiteral("27.3.1")));
    QVERIFY(!DockerListing::answered(true, QStringLiteral(" \n")));
}

// Ids, tags and names end up in a command line, so one that a shell would interpret or docker
// would take as an option gets no command at all. The entry is still listed, with the raw text in
// its path. The first row is the ordinary case, which shows that the check does not refuse
// everything.
void TestDocker::hostileNamesGetNoCommand_data() {
    QTest::addColumn<QString>("listing"); // containers, images or volumes
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("path");
    QTest::addColumn<std::optional<QString>>("command");

    QTest::newRow("plain-container") << "containers"
                                     << R"J({"ID":"4f1c9e","Names":"db"})J"
                                     << "docker:container:4f1c9e"
                                     << std::optional<QString>("docker rm -f 4f1c9e");
    // With no id the command would be a bare "docker rm -f", so a missing id is treated like an
    // unusable one.
    QTest::newRow("empty-container-id") << "containers"
                                        << R"J({"Names":"ghost"})J"
                                        << "docker:container:" << std::optional<QString>();
    QTest::newRow("container-id-with-command") << "containers"
                                               << R"J({"ID":"x; rm -rf ~"})J"
                                               << "docker:container:x; rm -rf ~" << std::optional<QString>();
    QTest::newRow("image-id-substitution") << "images"
                                           << R"J({"ID":"$(reboot)"})J"
                                           << "docker:image:$(reboot)" << std::optional<QString>();
    // Contains nothing special to a shell, but the leading dash would make docker read it as an
    // option.
    QTest::newRow("image-id-option") << "images"
                                     << R"J({"ID":"--help"})J"
                                     << "docker:image:--help" << std::optional<QString>();
    // The id is fine and only the tag is not; the command is dropped rather than built from the id
    // instead.
    QTest::newRow("image-tag-with-command") << "images"
                                            << R"J({"ID":"abc","Repository":"web","Tag":"1;reboot"})J"
                                            << "docker:image:abc" << std::optional<QString>();
    QTest::newRow("image-repository-option") << "images"
                                             << R"J({"ID":"abc","Repository":"-f","Tag":"1"})J"
                                             << "docker:image:abc" << std::optional<QString>();
    QTest::newRow("volume-backquote") << "volumes"
                                      << R"J({"Name":"a`id`"})J"
                                      << "docker:volume:a`id`" << std::optional<QString>();
    // In the raw string \n is a JSON escape that becomes a line break when parsed; in the expected
    // path it is a C++ escape for the same character. A line break would end the command and start
    // a second one.
    QTest::newRow("volume-newline") << "volumes"
                                    << R"J({"Name":"a\nrm -rf /"})J"
                                    << "docker:volume:a\nrm -rf /" << std::optional<QString>();
}

void TestDocker::hostileNamesGetNoCommand() {
    QFETCH(QString, listing);
    QFETCH(QString, line);
    QFETCH(QString, path);
    QFETCH(std::optional<QString>, command);
    // The temporary byte array lives until the end of this statement, which is long enough because
    // json() parses the text before it returns.
    const QList<QJsonObject> objects = {json(line.toUtf8().constData())};
    // The column picks which argument receives the object. Volumes go in as the fourth one, the
    // plain listing, so no disk-usage object is needed around them.
    const auto list = listing == QLatin1String("containers") ? DockerListing::entries(objects, {}, {}, {})
                      : listing == QLatin1String("images")   ? DockerListing::entries({}, objects, {}, {})
                                                             : DockerListing::entries({}, {}, {}, objects);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list[0].path, path);
    QCOMPARE(list[0].command, command);
    // Without a command the entry cannot be picked for a cleanup.
    QCOMPARE(list[0].blocked.has_value(), !command.has_value());
}

QTEST_GUILESS_MAIN(TestDocker)
#include "tst_docker.moc"
