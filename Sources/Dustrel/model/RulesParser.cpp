/*
 * Builds the Rules the app works with from a catalogue's bytes. A document that cannot be decoded
 * or has a newer schema throws; a bad entry inside a good document costs just that entry, or its
 * command, and mostly leaves a warning. Rules::parse first builds the brand table, which the
 * locations and folder brands look their keys up in, then passes each location through validate()
 * with one shared Validation. For an untrusted catalogue the shipped one serves as the yardstick:
 * an entry that cleans up differently from its shipped namesake gets a lower standing.
 */
#include "model/BundledCatalogue.h"
#include "model/Catalog.h"
#include "model/Models.h"
#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/RulesFile.h"
#include "model/RulesPolicy.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <pwd.h>
#include <unistd.h>

// The text is built by description(), which reads the schema member, so that member has to be set
// first. It is stored so that a pointer to it can outlive this call.
Rules::ParseError::ParseError(qint64 schema) : schema(schema), text(description().toUtf8()) {}

QString Rules::ParseError::description() const {
    return QStringLiteral("schema %1 is newer than this app understands (%2)")
        .arg(schema)
        .arg(supportedSchema);
}

// A source of kind `file` is named by its path; the other kinds have a fixed word.
QString RulesSource::description() const {
    switch (kind) {
    case file:
        return path;
    case bundled:
        return QStringLiteral("bundled");
    case downloaded:
        return QStringLiteral("downloaded");
    case none:
        break;
    }
    return QStringLiteral("none");
}

namespace {

using LocationEntry = RulesFile::LocationSpec;

// A catalogue's text as a warning shows it: a control character would run as
// an escape sequence or split the line.
QString shown(const QString& text) {
    return RulesPolicy::visibleControls(text);
}

// Why the paths under "~" have no place of their own, if so.
std::optional<QString> homeProblem(const QString& home) {
    const QString leftOut = QStringLiteral(": the locations in the home folder are left out");
    // An empty HOME ends here too, since it has no leading slash.
    if (!home.startsWith(QLatin1Char('/')))
        return QStringLiteral("HOME must be an absolute path, not \"%1\"").arg(shown(home)) + leftOut;
    // The whole system would count as the user's own folder.
    if (home == QLatin1String("/")) return QStringLiteral("HOME is \"/\", which is no home folder") + leftOut;
    return std::nullopt;
}

QString loginName() {
    // The account database is asked first; USER counts just when there is no entry or no name in
    // it. The result replaces $USER in the paths of locations.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

// The colour as an unsigned 32-bit hexadecimal number once every "#" at either
// end is removed; nothing when it does not read.
std::optional<quint32> readColor(const QString& written) {
    QString digits = written;
    // Any number of signs may go: "##ff8800#" reads as ff8800, while "#" alone leaves nothing and
    // is refused.
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    while (digits.endsWith(QLatin1Char('#')))
        digits.chop(1);
    if (digits.isEmpty()) return std::nullopt;
    // Leading zeros are no significant digits: only the value must fit 32 bits.
    quint64 value = 0;
    for (const QChar c : digits) {
        // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
        // nonsense, hence the limit to ASCII.
        const int digit = c.isDigit() && c.unicode() < 128                   ? c.unicode() - '0'
                          : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
                          : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                             : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + quint64(digit);
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
        // it is at most 0xFFFFFFFF before the next multiplication by 16. "00000000ff" passes as
        // 255, "100000000" does not.
        if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    return quint32(value);
}

// The first `count` user-perceived characters, so an emoji counts as one.
QString firstCharacters(const QString& text, int count) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        // Gives -1 once the text is used up, so a text shorter than `count` characters comes back
        // whole.
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) break;
        end = next;
    }
    return text.left(end);
}

// Starts from the built-in brands and lets the document add to them or replace them by key. A
// refused entry leaves the built-in brand of that key, if there is one, as it was.
QHash<QString, Brand> brandTable(const RulesFile& file, QStringList& warnings) {
    QHash<QString, Brand> table = Brands::byKey();
    if (!file.brands) return table;
    for (auto it = file.brands->cbegin(); it != file.brands->cend(); ++it) {
        const RulesFile::BrandSpec& entry = it.value();
        if (RulesPolicy::hasControlCharacter(it.key())) {
            warnings.append(QStringLiteral("brand %1: control character in the key").arg(shown(it.key())));
            continue;
        }
        const auto rgb = readColor(entry.color);
        if (!rgb) {
            warnings.append(QStringLiteral("brand %1: bad color %2").arg(shown(it.key()), shown(entry.color)));
            continue;
        }
        // The mask keeps the low 24 bits, so an eight-digit color loses its first two digits:
        // ff112233 becomes 112233. The monogram is cut to three visible characters.
        table.insert(it.key(), Brand{entry.name, firstCharacters(entry.monogram, 3), Color{*rgb & 0xFFFFFF},
                                     entry.bundleIDs.value_or(QStringList()), entry.symbol});
    }
    return table;
}

// The shipped catalogue's locations by id, the first entry winning; empty
// when the shipped catalogue cannot be read or decoded.
QHash<QString, LocationEntry> bundledLocations(const std::optional<QByteArray>& data) {
    QByteArray bytes;
    // Bytes handed in by the caller take the place of the shipped file, which is then not looked
    // for.
    if (data) {
        bytes = *data;
    } else {
        const auto url = Rules::bundledURL();
        if (!url) return {};
        const auto read = RegularFile::read(*url, RegularFile::catalogueLimit).bytes;
        if (!read) return {};
        bytes = *read;
    }
    QHash<QString, LocationEntry> byId;
    try {
        // decode() finishes or throws before the first insert, so a broken catalogue contributes
        // no entry at all.
        for (const LocationEntry& entry : RulesFile::decode(bytes).locations)
            if (!byId.contains(entry.id)) byId.insert(entry.id, entry);
    } catch (const RulesDecodeError&) {
        // An empty table means that no entry can match a shipped one. validate() then gives each
        // location of an untrusted catalogue the `review` safety, so failing to read the shipped
        // file makes the result stricter.
        return {};
    }
    return byId;
}

// What the validate() calls of one parse share. The first two members are references, so the
// tables must outlive it. parse() fills it by position, so a new field has to go in at the same
// place there.
struct Validation {
    const QHash<QString, Brand>& brands;
    const QHash<QString, LocationEntry>& shipped;
    bool trusted;
    bool downloaded;
    QString user;
    QSet<QString> seenIds;
    // A HOME that gives the paths under "~" no place of their own is said
    // once, in place of the same refusal for each such location.
    std::optional<QString> homeProblem;
    bool homeReported = false;
};

// Just the user's own home counts; "~name/x" does not, and checkPath refuses it later because it
// is not expanded.
bool isUnderHome(const QString& written) {
    return written == QLatin1String("~") || written.startsWith(QLatin1String("~/"));
}

// The accepted location, or nothing with the reason appended to `warnings`.
std::optional<KnownLocation> validate(const LocationEntry& entry, Validation& v, QStringList& warnings) {
    const QString prefix = QStringLiteral("location ") + shown(entry.id);
    // Returns nullopt itself, so a check can record its reason and leave validate() in one
    // statement.
    auto reject = [&](const QString& why) {
        warnings.append(prefix + QStringLiteral(": ") + why);
        return std::nullopt;
    };

    // Looked up before the id is added, or each entry would count as its own repeat. The id is
    // recorded even if a later check rejects this entry, so a second one with the same id cannot
    // take its place.
    const bool repeated = v.seenIds.contains(entry.id);
    if (!entry.id.isEmpty()) v.seenIds.insert(entry.id);
    if (entry.id.isEmpty() || repeated) return reject(QStringLiteral("duplicate or empty id"));
    // Ids name pictures and settings and are printed: refused as paths are.
    if (RulesPolicy::hasControlCharacter(entry.id)) return reject(QStringLiteral("control character in the id"));

    const auto brand = v.brands.constFind(entry.brand);
    if (brand == v.brands.cend()) return reject(QStringLiteral("unknown brand ") + shown(entry.brand));
    const auto category = CategoryInfo::fromRaw(entry.category);
    if (!category) return reject(QStringLiteral("unknown category ") + shown(entry.category));
    const auto safety = SafetyInfo::fromRaw(entry.safety);
    if (!safety) return reject(QStringLiteral("unknown safety ") + shown(entry.safety));
    // Two levels: no result means an unknown word, while a missing word gives the value for no
    // breakdown and passes.
    const auto breakdown = Rules::parseBreakdown(entry.breakdown);
    if (!breakdown) return reject(QStringLiteral("unknown breakdown ") + shown(entry.breakdown.value_or(QString())));

    // One path under "~" is enough to drop the whole location, even if its other paths lie
    // elsewhere.
    if (v.homeProblem && std::any_of(entry.paths.begin(), entry.paths.end(), isUnderHome)) {
        if (!std::exchange(v.homeReported, true)) warnings.append(*v.homeProblem);
        return std::nullopt;
    }

    QStringList paths;
    // $USER is filled in before the checks, so the policy judges the path that will be used: for
    // the login name sam, "/private/var/tmp/$USER/x" is checked as "/private/var/tmp/sam/x". A
    // leading "~" stays in the stored path.
    for (const QString& written : entry.paths)
        paths.append(QString(written).replace(QLatin1String("$USER"), v.user));
    if (paths.isEmpty()) return reject(QStringLiteral("rejected (no paths)"));
    // Every path is checked before deciding, so one warning lists all the refused ones. A single
    // refused path rejects the location; it is not kept with the rest.
    QStringList refused;
    for (const QString& path : paths)
        if (const auto reason = RulesPolicy::checkPath(path))
            refused.append(RulesPolicy::visibleControls(path) + QStringLiteral(": ") + *reason);
    if (!refused.isEmpty())
        return reject(QStringLiteral("rejected (") + refused.join(QStringLiteral("; ")) + u')');

    // For a trusted catalogue parse() passes an empty table, so sameAsShipped is false there; the
    // tests below ask for `trusted` first.
    const auto shipped = v.shipped.constFind(entry.id);
    const bool sameAsShipped = shipped != v.shipped.cend() && entry.hasSameCleanup(*shipped);
    // Narrower than "not trusted": a catalogue from another source, such as a local file, keeps
    // its commands and its own moveToTrash, and just its safety is lowered below.
    const bool restricted = !v.trusted && v.downloaded && !sameAsShipped;

    KnownLocation location;
    location.id = entry.id;
    location.title = entry.title;
    location.brand = *brand;
    location.category = *category;
    location.paths = paths;
    location.hint = entry.hint;
    location.note = entry.note;
    location.contentsOnly = entry.contentsOnly.value_or(false);
    location.excludeKnownChildren = entry.excludeKnownChildren.value_or(false);
    // A restricted entry goes to the Trash whatever the document says, so a removal it causes can
    // be undone.
    location.moveToTrash = entry.moveToTrash.value_or(false) || restricted;
    location.breakdown = *breakdown;

    // A command the policy refuses is dropped with a warning and the location stays. A restricted
    // entry loses even an acceptable command, without a warning.
    if (entry.command) {
        const ToolCommand command{entry.command->tool, entry.command->run, entry.command->fallback};
        if (const auto reason = RulesPolicy::checkCommand(command))
            warnings.append(prefix + QStringLiteral(": command dropped (") + shown(*reason) + u')');
        else if (!restricted)
            location.command = command;
    }

    // An untrusted entry keeps its own word just when it cleans up like its shipped namesake and
    // that one is "safe". Adding one path to such an entry makes sameAsShipped false, and it
    // becomes `review` even if it is still marked "safe".
    if (v.trusted)
        location.safety = *safety;
    else
        location.safety =
            sameAsShipped && shipped->safety == QLatin1String("safe") ? *safety : Safety::review;
    return location;
}

} // namespace

// Returns nullopt for an unknown word; a missing word, an empty one and "none" all mean no
// breakdown.
std::optional<Breakdown> Rules::parseBreakdown(const std::optional<QString>& word) {
    if (!word || word->isEmpty() || *word == QLatin1String("none")) return Breakdown::of(Breakdown::none);
    if (*word == QLatin1String("simulators")) return Breakdown::of(Breakdown::simulators);
    if (*word == QLatin1String("docker")) return Breakdown::of(Breakdown::docker);
    if (*word == QLatin1String("androidAVDs")) return Breakdown::of(Breakdown::androidAVDs);
    if (*word == QLatin1String("androidSDK")) return Breakdown::of(Breakdown::androidSDK);
    const QLatin1String children("children:");
    if (word->startsWith(children)) {
        // A plain decimal integer with an optional sign: no blanks, no other digits.
        static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
        const QString digits = word->mid(children.size());
        bool ok = false;
        // The pattern decides on the form and toInt() on the size: a number too large for int
        // leaves `ok` false. "children:+2" gives depth 2, while "children:5" and "children:-1"
        // fail the range test.
        const int depth = integer.match(digits).hasMatch() ? digits.toInt(&ok, 10) : 0;
        if (ok && depth >= 1 && depth <= 4) return Breakdown::makeChildren(depth);
    }
    return std::nullopt;
}

Rules Rules::parse(const QByteArray& data, const Source& source, bool trusted,
                   const std::optional<QByteArray>& bundledData) {
    const RulesFile file = RulesFile::decode(data);
    // Checked after decoding, so a newer document whose known keys changed type fails with a
    // RulesDecodeError instead. An older schema is accepted.
    if (file.schema > supportedSchema) throw ParseError(file.schema);

    Rules rules;
    rules.version = file.version;
    rules.source = source;

    const QHash<QString, Brand> brands = brandTable(file, rules.warnings);
    // Read just for an untrusted catalogue, which also keeps parsing the shipped, trusted one from
    // loading it a second time.
    const QHash<QString, LocationEntry> shipped =
        trusted ? QHash<QString, LocationEntry>() : bundledLocations(bundledData);
    Validation validation{brands,
                          shipped,
                          trusted,
                          source.kind == Source::downloaded,
                          loginName(),
                          {},
                          homeProblem(PathUtil::home())};
    // Accepted locations keep the order of the document.
    for (const LocationEntry& entry : file.locations)
        if (auto location = validate(entry, validation, rules.warnings)) rules.locations.append(*location);

    for (const auto& marker : file.aiMarkers.value_or(QList<RulesFile::Marker>())) {
        // A marker must be relative and must not climb out of its folder. The test is on the text,
        // so "a..b" is refused as well as "../x".
        if (marker.file.isEmpty() || marker.file.startsWith(QLatin1Char('/')) ||
            marker.file.contains(QLatin1String(".."))) {
            rules.warnings.append(QStringLiteral("aiMarker %1: rejected").arg(shown(marker.file)));
            continue;
        }
        rules.aiMarkers.append(AIMarker{marker.file, marker.tool});
    }
    // An entry with an empty fragment is skipped without a warning.
    for (const auto& agent : file.aiLocations.value_or(QList<RulesFile::AgentLocation>()))
        if (!agent.fragment.isEmpty()) rules.aiLocations.append(AILocation{agent.fragment, agent.tool});

    // A named copy, because value_or() returns a new hash on each call and both iterators must
    // come from the same one.
    const QHash<QString, QString> folderBrands = file.folderBrands.value_or(QHash<QString, QString>());
    for (auto it = folderBrands.cbegin(); it != folderBrands.cend(); ++it) {
        // Looked up in the merged table, so a folder may name a built-in brand that the document
        // does not list.
        const auto brand = brands.constFind(it.value());
        if (brand == brands.cend())
            rules.warnings.append(
                QStringLiteral("folderBrands %1: unknown brand %2").arg(shown(it.key()), shown(it.value())));
        else
            rules.folderBrands.insert(it.key(), *brand);
    }
    const QHash<QString, QString> categoryRoots = file.categoryRoots.value_or(QHash<QString, QString>());
    for (auto it = categoryRoots.cbegin(); it != categoryRoots.cend(); ++it) {
        if (const auto category = CategoryInfo::fromRaw(it.value()))
            rules.categoryRoots.insert(it.key(), *category);
        else
            rules.warnings.append(
                QStringLiteral("categoryRoots %1: unknown category %2").arg(shown(it.key()), shown(it.value())));
    }
    return rules;
}

// The ":/" path is a Qt resource compiled into the program; find() gets it together with the path
// of the executable.
std::optional<QString> Rules::bundledURL() {
    return BundledCatalogue::find(QStringLiteral(":/rules.json"), BundledCatalogue::executablePath());
}
