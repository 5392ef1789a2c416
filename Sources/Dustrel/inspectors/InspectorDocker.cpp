/*
 * Asks the docker command line what it holds and turns the answers into cleanup entries with a
 * size, a verdict and a removal command. Inspector::docker() tests the daemon first, then runs the
 * listings through a login shell, and objects() keeps the output lines that are JSON objects.
 * DockerListing::entries() joins them: the containers' image names decide which images are in use,
 * and the disk-usage record supplies volumes and build cache. The removal commands are only stored
 * in the entries, not run here.
 */
#include "inspectors/InspectorDocker.h"

#include "inspectors/Inspector.h"
#include "inspectors/InspectorDates.h"
#include "inspectors/InspectorOperand.h"
#include "model/Localization.h"
#include "model/Shell.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Keeps a missing key or a value of another type apart from an empty string, which is returned as
// a value.
std::optional<QString> text(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// The fallback stands in only for a missing or non-string value; a string that is present but
// empty stays empty.
QString textOr(const QJsonObject& object, const char* key, const QString& fallback = QString()) {
    return text(object, key).value_or(fallback);
}

// The removal command for a docker object, or none (and a blocked text) when
// its id or name could change what the command does.
void setCommand(CleanupEntry& entry, const QString& prefix, const QString& operand) {
    // The operand becomes part of a shell command line, so it is joined on only after this check.
    // Otherwise the entry gets a blocked text and no command.
    if (isPlainOperand(operand)) {
        entry.command = prefix + operand;
        return;
    }
    entry.blocked = translated("Its name can't be passed safely to a command");
}

QList<QJsonObject> objectList(const QJsonObject& object, const char* key) {
    QList<QJsonObject> list;
    const QJsonValue value = object.value(QLatin1String(key));
    // A missing key and a null value end here too, so callers see an empty list in place of an
    // error.
    if (!value.isArray()) return list;
    for (const QJsonValue& element : value.toArray())
        if (element.isObject()) list << element.toObject();
    return list;
}

// Overflow needs two operands of the same sign, so the sign of b tells which end was passed: a sum
// too large stays at the maximum, one too far below becomes 0.
qint64 saturatedSum(qint64 a, qint64 b) {
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? std::numeric_limits<qint64>::max() : 0;
    return sum;
}

QList<QJsonObject> run(const QString& command) {
    // A login shell may print profile lines of its own, which objects() drops. The exit status
    // isn't looked at: a listing that fails before printing anything is an empty list, and for the
    // disk usage that is what makes docker() ask for the plain volume listing.
    const auto result =
        Shell::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-lc"), DockerListing::script(command)}, 60);
    return DockerListing::objects(result.output);
}

} // namespace

QString DockerListing::script(const QString& command) {
    // The double quotes let $PATH expand, so the user's own folders stay on the path after the
    // tool folders. The command is added as shell text, unquoted; the callers here pass fixed
    // strings.
    return QStringLiteral("export PATH=\"") + Shell::toolPath() + QStringLiteral(":$PATH\"; ") + command;
}

QList<QJsonObject> DockerListing::objects(const QString& output) {
    QList<QJsonObject> list;
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        // Both tests are needed: a line holding a JSON array parses without error but is no
        // object.
        if (error.error == QJsonParseError::NoError && document.isObject()) list << document.object();
    }
    return list;
}

bool DockerListing::answered(bool ok, const QString& output) {
    if (!ok) return false;
    // Trimming first keeps a final line break from making the last line empty. For
    // "Welcome\n27.1.0\n" the last line is "27.1.0", which starts with a digit and counts as an
    // answer. Empty output still splits into one empty piece, so last() has something to return.
    const QStringList lines = output.trimmed().split(QLatin1Char('\n'));
    const QString last = lines.last().trimmed();
    return !last.isEmpty() && last.front().isDigit();
}

CleanupEntry DockerListing::container(const QJsonObject& object) {
    const QString id = textOr(object, "ID");
    CleanupEntry entry;
    entry.path = QStringLiteral("docker:container:") + id;
    entry.label = textOr(object, "Names", id);
    entry.size = Inspector::parseSize(text(object, "Size"));
    entry.detail =
        translatedFormat("Container · %@ · %@", {textOr(object, "Image"), textOr(object, "Status")});
    // With -f docker removes a running container too, so the state doesn't change the command,
    // only the tag, verdict and reason below.
    setCommand(entry, QStringLiteral("docker rm -f "), id);
    entry.created = InspectorDates::docker(textOr(object, "CreatedAt"));
    const bool running = textOr(object, "State").toLower() == QLatin1String("running");
    entry.tags = {running ? QStringLiteral("Running") : QStringLiteral("Stopped")};
    entry.verdict = running ? Verdict::keep : Verdict::review;
    entry.reason = running
                       ? translated("Running right now.")
                       : translated("Stopped. Removing it loses files written inside it (not its volumes); "
                                    "`docker compose up` recreates it.");
    return entry;
}

CleanupEntry DockerListing::image(const QJsonObject& object, const QStringList& containerImages,
                                  bool idShared) {
    const QString none = QStringLiteral("<none>");
    const QString id = textOr(object, "ID");
    const QString repository = textOr(object, "Repository", none);
    const QString tag = textOr(object, "Tag", none);
    const QString shortID = id.left(12);
    const bool dangling = repository == none;
    const QString label = dangling ? none : repository + QLatin1Char(':') + tag;
    // A container may name its image with a tag ("nginx:1.25"), without one ("nginx") or by id.
    // The bare name marks every tag of that repository as used, which errs on the side of keeping.
    // The id is compared by its first 12 characters, so a container's longer form of it matches
    // too.
    const bool inUse = containerImages.contains(label) || containerImages.contains(repository) ||
                       std::any_of(containerImages.begin(), containerImages.end(),
                                   [&](const QString& image) { return image.startsWith(shortID); });
    CleanupEntry entry;
    entry.path = QStringLiteral("docker:image:") + id;
    entry.label = label;
    entry.size = Inspector::parseSize(text(object, "Size"));
    entry.detail = translatedFormat("Image · %@ · %@", {shortID, textOr(object, "CreatedSince")});
    // Removing by id removes every tag of the image, the tags a container uses
    // included: a tag is removed by its name, and an image known only by its id
    // is removed by id only when no other tag carries that id.
    if (!dangling && tag != none)
        setCommand(entry, QStringLiteral("docker rmi "), label);
    else if (idShared)
        entry.blocked = translated("Other tags share its image id");
    else
        setCommand(entry, QStringLiteral("docker rmi -f "), id);
    entry.created = InspectorDates::docker(textOr(object, "CreatedAt"));
    if (dangling) entry.tags << QStringLiteral("Dangling");
    entry.tags << (inUse ? QStringLiteral("Used by a container") : QStringLiteral("Unused"));
    if (inUse) {
        entry.verdict = Verdict::keep;
        entry.reason = translated("A container uses it. Remove the container first.");
    } else {
        entry.verdict = Verdict::safe;
        entry.reason = dangling
                           ? translated("Dangling layer left by a rebuild: no tag, no container.")
                           : translated("No container uses it. Pulled or rebuilt again on the next run.");
    }
    return entry;
}

CleanupEntry DockerListing::volume(const QJsonObject& object) {
    const QString name = textOr(object, "Name");
    const QJsonValue linksValue = object.value(QLatin1String("Links"));
    // Links may come as a string or as a number. Anything unreadable counts as 0, which leads to
    // the review verdict below and not to safe.
    qint64 links = 0;
    if (linksValue.isString())
        links = linksValue.toString().toLongLong();
    else if (linksValue.isDouble())
        links = linksValue.toInteger();
    // Docker gives a volume created without a name 64 hex digits. Only the length is tested, and
    // it affects just the label and the reason: verdict and command are the same as for a named
    // volume.
    const bool anonymous = name.size() == 64;
    CleanupEntry entry;
    entry.path = QStringLiteral("docker:volume:") + name;
    entry.label = anonymous ? translatedFormat("Anonymous volume %@", {name.left(12)}) : name;
    entry.size = Inspector::parseSize(text(object, "Size"));
    entry.detail =
        translatedFormat("Volume · %lld container%@", {links, links == 1 ? QString() : QStringLiteral("s")});
    setCommand(entry, QStringLiteral("docker volume rm "), name);
    entry.tags = {links == 0 ? QStringLiteral("Unused") : QStringLiteral("In use")};
    if (links > 0) {
        entry.verdict = Verdict::keep;
        entry.reason = translated("Mounted by a container.");
    } else {
        entry.verdict = Verdict::review;
        entry.reason = anonymous
                           ? translated("Anonymous volume no container uses. Usually leftovers, but it may "
                                        "hold a database.")
                           : translated("Named volume no container uses. Volumes hold data (databases, "
                                        "uploads): not recreated.");
    }
    return entry;
}

// Reads nothing but the name, so size, tags, verdict and reason keep the defaults of CleanupEntry.
CleanupEntry DockerListing::fallbackVolume(const QJsonObject& object) {
    const QString name = textOr(object, "Name");
    CleanupEntry entry;
    entry.path = QStringLiteral("docker:volume:") + name;
    entry.label = name;
    entry.detail = translated("Volume");
    setCommand(entry, QStringLiteral("docker volume rm "), name);
    return entry;
}

std::optional<CleanupEntry> DockerListing::buildCache(const QJsonObject& diskUsage) {
    const QList<QJsonObject> records = objectList(diskUsage, "BuildCache");
    // No records means no entry at all, rather than one of size 0.
    if (records.isEmpty()) return std::nullopt;
    CleanupEntry entry;
    entry.path = QStringLiteral("docker:buildcache");
    entry.label = translated("Build cache");
    for (const QJsonObject& record : records) {
        entry.size = saturatedSum(entry.size, Inspector::parseSize(text(record, "Size")));
        const QString lastUsed = textOr(record, "LastUsedAt");
        // The time is tried in both known forms, ISO 8601 first. A record whose time fits neither
        // still adds its size but has no say in the date.
        OptDate date = InspectorDates::iso8601(lastUsed);
        if (!date) date = InspectorDates::docker(lastUsed);
        // The newest use among the records stands for the whole cache.
        if (date && (!entry.lastUsed || *date > *entry.lastUsed)) entry.lastUsed = date;
    }
    entry.detail = translatedFormat("%lld cache records", {qint64(records.size())});
    // One command clears the cache as a whole, which is why the records are summed into a single
    // entry. Here -a takes in more than dangling cache, and -f skips the prompt.
    entry.command = QStringLiteral("docker builder prune -a -f");
    entry.verdict = Verdict::safe;
    entry.reason = translated("Layers cached by docker build. Rebuilt on the next build (slower once).");
    return entry;
}

QList<CleanupEntry> DockerListing::entries(const QList<QJsonObject>& containers,
                                           const QList<QJsonObject>& images,
                                           const QList<QJsonObject>& diskUsage,
                                           const QList<QJsonObject>& volumes) {
    QList<CleanupEntry> list;
    QStringList containerImages;
    // Containers must come first: the image loop needs the complete list of image names in use.
    for (const QJsonObject& object : containers) {
        containerImages << textOr(object, "Image");
        list << container(object);
    }
    // An image with two tags is listed twice under one id, giving a count of 2. Both listings are
    // then passed as shared, and image() won't offer removal by that id.
    QHash<QString, int> listingsOfID;
    for (const QJsonObject& object : images)
        ++listingsOfID[textOr(object, "ID")];
    for (const QJsonObject& object : images)
        list << image(object, containerImages, listingsOfID.value(textOr(object, "ID")) > 1);
    if (diskUsage.isEmpty()) {
        for (const QJsonObject& object : volumes)
            list << fallbackVolume(object);
    } else {
        // Only the first object is read, as the one record that holds both the Volumes and the
        // BuildCache arrays.
        for (const QJsonObject& object : objectList(diskUsage.first(), "Volumes"))
            list << volume(object);
        if (const auto cache = buildCache(diskUsage.first())) list << *cache;
    }
    // A stable sort keeps entries of equal size in the order they were added: containers, images,
    // volumes, build cache.
    std::stable_sort(list.begin(), list.end(),
                     [](const CleanupEntry& a, const CleanupEntry& b) { return a.size > b.size; });
    return list;
}

// Reads a docker size in decimal units: "1.5GB" gives 1500000000. Missing or unreadable text gives
// 0, so a caller can't tell an unknown size from an empty object.
qint64 Inspector::parseSize(const std::optional<QString>& input) {
    if (!input) return 0;
    const auto trim = [](QString s) {
        qsizetype start = 0, end = s.size();
        while (start < end && (s[start] == QLatin1Char(' ') || s[start] == QLatin1Char('\t')))
            ++start;
        while (end > start && (s[end - 1] == QLatin1Char(' ') || s[end - 1] == QLatin1Char('\t')))
            --end;
        return s.mid(start, end - start);
    };
    QString text = trim(*input);
    if (text.isEmpty()) return 0;
    // A container's size may carry a second figure: "2MB (virtual 180MB)" is cut to "2MB", so only
    // the container's own layer counts.
    if (const qsizetype paren = text.indexOf(QLatin1Char('(')); paren >= 0) text = trim(text.left(paren));
    // "B" must stay last, since the other suffixes end in it too: tried first, it would leave
    // "1.5G" of "1.5GB", which is no number.
    static const std::pair<const char*, double> units[] = {{"TB", 1e12}, {"GB", 1e9}, {"MB", 1e6},
                                                           {"kB", 1e3},  {"KB", 1e3}, {"B", 1}};
    for (const auto& [suffix, factor] : units) {
        if (!text.endsWith(QLatin1String(suffix))) continue;
        const QString number = text.chopped(qsizetype(qstrlen(suffix)));
        // A gap before the unit isn't accepted: "1.5 GB" leaves "1.5 " and reads as 0.
        if (number.isEmpty() || number.front().isSpace() || number.back().isSpace()) return 0;
        bool ok = false;
        const double value = number.toDouble(&ok) * factor;
        // Sizes docker never prints (inf, 1e30TB) read as 0 rather than wrapping.
        if (!ok || !std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
        // The cast cuts off any fraction of a byte. It stays in range because 9.2e18 lies just
        // below the qint64 maximum of about 9.22e18.
        return qint64(value);
    }
    // Without a unit only a whole number of bytes counts: "512" is 512, but "1.5" reads as 0.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

// Asks for the server's version because the client can print its own while no daemon runs. The
// short limit of 8 seconds keeps a daemon that hangs from holding up the inspection.
bool Inspector::dockerRunning() {
    const auto result =
        Shell::run(QStringLiteral("/bin/zsh"),
                   {QStringLiteral("-lc"),
                    DockerListing::script(QStringLiteral("docker version --format '{{.Server.Version}}' "
                                                         "2>/dev/null"))},
                   8);
    return DockerListing::answered(result.ok, result.output);
}

Inspector::Outcome Inspector::docker() {
    // Must come before the listings: with no daemon they would come back empty and look like a
    // docker that holds nothing.
    if (!dockerRunning()) return Outcome::makeNeedsDocker();
    const auto containers = run(QStringLiteral("docker ps -a --size --format '{{json .}}'"));
    const auto images = run(QStringLiteral("docker image ls --format '{{json .}}'"));
    const auto diskUsage = run(QStringLiteral("docker system df -v --format '{{json .}}'"));
    const auto volumes = diskUsage.isEmpty() ? run(QStringLiteral("docker volume ls --format '{{json .}}'"))
                                             : QList<QJsonObject>();
    return Outcome::makeEntries(DockerListing::entries(containers, images, diskUsage, volumes));
}
