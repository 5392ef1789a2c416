/*
 * Turns the bytes of a JSON catalogue into a RulesFile, or throws a RulesDecodeError at the first
 * fault. decode() parses the text and wraps the top object in a Reader; a nested object gets a
 * Reader of its own that carries the path leading to it, so a message can point at a place such as
 * locations[3].command.run. The read functions then fill the structs from those Readers. JSON
 * types are checked here but meanings are not: an unknown brand or a bad color passes through as
 * text.
 */
#include "model/RulesFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <functional>

// Kept as UTF-8 bytes in the object, because what() returns a pointer into them that must stay
// valid as long as the exception does.
RulesDecodeError::RulesDecodeError(const QString& description) : text(description.toUtf8()) {}

namespace {

// Reads one JSON object strictly: a required key must be present and not null,
// every value must have its declared type. `where` names the object in errors.
class Reader {
public:
    Reader(const QJsonObject& object, QString where) : object(object), where(std::move(where)) {}

    QString string(const char* key) const { return asString(required(key), path(key)); }
    // A null counts as absent, but a present value of another type still throws; it is not taken
    // for a missing one.
    std::optional<QString> optString(const char* key) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        return asString(v, path(key));
    }
    qint64 integer(const char* key) const { return asInteger(required(key), path(key)); }
    std::optional<bool> optBool(const char* key) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        if (!v.isBool()) throw mismatch(path(key), "a boolean", v);
        return v.toBool();
    }
    QStringList strings(const char* key) const { return asStrings(required(key), path(key)); }
    std::optional<QStringList> optStrings(const char* key) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        return asStrings(v, path(key));
    }

    template <typename T>
    QList<T> array(const char* key, const std::function<T(const Reader&)>& element) const {
        return asArray(required(key), path(key), element);
    }
    // A missing key gives nullopt and an empty array gives an empty list, so the caller can tell
    // the two apart.
    template <typename T>
    std::optional<QList<T>> optArray(const char* key, const std::function<T(const Reader&)>& element) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        return asArray(v, path(key), element);
    }
    // The callback gets the raw value and its path, not a Reader, so one function serves maps of
    // strings and maps of objects.
    template <typename T>
    std::optional<QHash<QString, T>>
    optMap(const char* key, const std::function<T(const QJsonValue&, const QString&)>& value) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        const QString at = path(key);
        if (!v.isObject()) throw mismatch(at, "an object", v);
        QHash<QString, T> out;
        const QJsonObject members = v.toObject();
        // The member's key joins the path: "go" inside "brands" is reported as brands.go.
        for (auto it = members.begin(); it != members.end(); ++it)
            out.insert(it.key(), value(it.value(), at + QLatin1Char('.') + it.key()));
        return out;
    }
    template <typename T>
    std::optional<T> optObject(const char* key, const std::function<T(const Reader&)>& read) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (isAbsent(v)) return std::nullopt;
        return read(asObject(v, path(key)));
    }

    // Static and public because decode() also needs it for map values, where there is a QJsonValue
    // but no Reader yet.
    static Reader asObject(const QJsonValue& v, const QString& at) {
        if (!v.isObject()) throw mismatch(at, "an object", v);
        return Reader(v.toObject(), at);
    }
    static QString asString(const QJsonValue& v, const QString& at) {
        if (!v.isString()) throw mismatch(at, "a string", v);
        return v.toString();
    }

private:
    QJsonObject object;
    QString where;

    static bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    // At the top level `where` is empty and the path is the bare key; deeper down, "locations[2]"
    // and "paths" give locations[2].paths.
    QString path(const char* key) const {
        return where.isEmpty() ? QString::fromLatin1(key) : where + QLatin1Char('.') + QLatin1String(key);
    }

    // Tells a missing key from a null one before the type is looked at, so neither is reported as
    // a type mismatch.
    QJsonValue required(const char* key) const {
        const QJsonValue v = object.value(QLatin1String(key));
        if (v.isUndefined())
            throw RulesDecodeError(
                QStringLiteral("missing required key \"%1\"%2")
                    .arg(QLatin1String(key), where.isEmpty() ? QString() : " in " + where));
        if (v.isNull())
            throw RulesDecodeError(QStringLiteral("null value for required key %1").arg(path(key)));
        return v;
    }

    static const char* typeName(const QJsonValue& v) {
        switch (v.type()) {
        case QJsonValue::Null:
            return "null";
        case QJsonValue::Bool:
            return "a boolean";
        case QJsonValue::Double:
            return "a number";
        case QJsonValue::String:
            return "a string";
        case QJsonValue::Array:
            return "an array";
        case QJsonValue::Object:
            return "an object";
        case QJsonValue::Undefined:
            break;
        }
        return "nothing";
    }

    // Returns the error and leaves the throw to the caller. All three texts go into one arg()
    // call, so a "%2" inside a document key is not taken for a placeholder.
    static RulesDecodeError mismatch(const QString& at, const char* expected, const QJsonValue& found) {
        return RulesDecodeError(QStringLiteral("%1: expected %2, found %3")
                                    .arg(at, QLatin1String(expected), QLatin1String(typeName(found))));
    }

    static qint64 asInteger(const QJsonValue& v, const QString& at) {
        if (!v.isDouble()) throw mismatch(at, "an integer", v);
        // An integral number within 64 bits, as a strict integer decoder accepts.
        // The parser keeps integer literals exact, so read them as integers: a
        // double would round anything above 2^53.
        const qint64 value = v.toInteger(0);
        // toInteger() returns its default when the number is no exact 64-bit integer, so two
        // different defaults tell a real 0 from a failure. 0 gives 0 both times and passes; 1.5
        // gives 0, then 1, and throws.
        if (value == 0 && v.toInteger(1) != 0)
            throw RulesDecodeError(QStringLiteral("%1: expected an integer, found %2")
                                       .arg(at, QString::number(v.toDouble(), 'g', 17)));
        return value;
    }

    // "at[i]"; `at` holds keys of the document, so it must not meet a second arg().
    static QString indexed(const QString& at, qsizetype i) {
        return QStringLiteral("%1[%2]").arg(at, QString::number(i));
    }

    // One element of the wrong type fails the whole list, and the message carries its index.
    static QStringList asStrings(const QJsonValue& v, const QString& at) {
        if (!v.isArray()) throw mismatch(at, "an array", v);
        QStringList out;
        const QJsonArray items = v.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            out.append(asString(items.at(i), indexed(at, i)));
        return out;
    }

    template <typename T>
    static QList<T> asArray(const QJsonValue& v, const QString& at,
                            const std::function<T(const Reader&)>& element) {
        if (!v.isArray()) throw mismatch(at, "an array", v);
        QList<T> out;
        const QJsonArray items = v.toArray();
        for (qsizetype i = 0; i < items.size(); ++i)
            out.append(element(asObject(items.at(i), indexed(at, i))));
        return out;
    }
};

// The values fill BrandSpec by position, so their order must match the order of its fields. Most
// are strings, and two swapped ones would still compile.
RulesFile::BrandSpec readBrand(const Reader& r) {
    return {r.string("name"), r.string("monogram"), r.string("color"), r.optStrings("bundleIDs"),
            r.optString("symbol")};
}

// Filled by position as well: tool, run, fallback. `run` must be present but may be empty; whether
// an empty one is acceptable is left to RulesPolicy::checkCommand.
RulesFile::CommandSpec readCommand(const Reader& r) {
    return {r.optString("tool"), r.string("run"), r.optString("fallback")};
}

RulesFile::LocationSpec readLocation(const Reader& r) {
    RulesFile::LocationSpec l;
    l.id = r.string("id");
    l.title = r.string("title");
    l.brand = r.string("brand");
    l.category = r.string("category");
    l.safety = r.string("safety");
    l.paths = r.strings("paths");
    l.hint = r.optString("hint");
    l.note = r.string("note");
    // The type is written out because it cannot be deduced from a plain function passed where a
    // std::function is expected.
    l.command = r.optObject<RulesFile::CommandSpec>("command", readCommand);
    l.contentsOnly = r.optBool("contentsOnly");
    l.excludeKnownChildren = r.optBool("excludeKnownChildren");
    l.moveToTrash = r.optBool("moveToTrash");
    l.breakdown = r.optString("breakdown");
    return l;
}

// Gives Reader::asString the signature optMap takes, for maps whose values are plain strings.
QString readWord(const QJsonValue& v, const QString& at) {
    return Reader::asString(v, at);
}

// Where a character below U+0020 stands unescaped inside a string, which JSON
// does not allow (the platform's parser lets it through); -1 when none does.
qsizetype rawControlInString(const QByteArray& data) {
    bool inString = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Unsigned, since a UTF-8 byte from 0x80 up would be negative as a signed char and pass
        // for a control character below.
        const uchar c = uchar(data[i]);
        if (!inString) {
            // Outside strings just the opening quote matters: line feeds and tabs are ordinary
            // white space there.
            inString = c == '"';
        } else if (c == '\\') {
            // Stepping over it keeps an escaped quote from ending the string, which would turn
            // inside and outside around for the rest of the text.
            ++i; // the escaped character, whatever it is
        } else if (c == '"') {
            inString = false;
        } else if (c < 0x20) {
            return i;
        }
    }
    return -1;
}

} // namespace

RulesFile RulesFile::decode(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        throw RulesDecodeError(QStringLiteral("not valid JSON: %1 at offset %2")
                                   .arg(error.errorString(), QString::number(error.offset)));
    // Runs after the parser has accepted the text, so the scan can rely on the quotes being
    // paired.
    if (const qsizetype at = rawControlInString(data); at >= 0)
        throw RulesDecodeError(
            QStringLiteral("not valid JSON: unescaped control character in a string at offset %1").arg(at));
    if (!document.isObject())
        throw RulesDecodeError(QStringLiteral("expected a JSON object at the top level"));

    // The empty path makes messages start at the key itself.
    const Reader r(document.object(), QString());
    RulesFile file;
    // The number is just read here; Rules::parse compares it with the schema it supports, after
    // the whole document has been decoded.
    file.schema = r.integer("schema");
    file.version = r.integer("version");
    file.updated = r.optString("updated");
    file.brands = r.optMap<BrandSpec>(
        "brands", [](const QJsonValue& v, const QString& at) { return readBrand(Reader::asObject(v, at)); });
    // The one collection that must be present, though it may be empty; the others may be missing
    // or null.
    file.locations = r.array<LocationSpec>("locations", readLocation);
    file.aiMarkers = r.optArray<Marker>("aiMarkers", [](const Reader& m) {
        return Marker{m.string("file"), m.string("tool")};
    });
    file.aiLocations = r.optArray<AgentLocation>("aiLocations", [](const Reader& a) {
        return AgentLocation{a.string("fragment"), a.string("tool")};
    });
    file.folderBrands = r.optMap<QString>("folderBrands", readWord);
    file.categoryRoots = r.optMap<QString>("categoryRoots", readWord);
    return file;
}

// Paths are compared as sets, so order and repeats make no difference: "~/a", "~/b" equals "~/b",
// "~/a", "~/a". Rules::parse relies on this answer when it decides how far to believe an entry
// from a catalogue that is not trusted.
bool RulesFile::LocationSpec::hasSameCleanup(const LocationSpec& other) const {
    if (QSet<QString>(paths.begin(), paths.end()) != QSet<QString>(other.paths.begin(), other.paths.end()))
        return false;
    // Compared field by field as written: a command without a tool differs from one whose tool is
    // an empty string.
    if (command != other.command) return false;
    // For the flags a missing value equals false, which is also how validate() reads it.
    if (contentsOnly.value_or(false) != other.contentsOnly.value_or(false)) return false;
    if (excludeKnownChildren.value_or(false) != other.excludeKnownChildren.value_or(false)) return false;
    if (moveToTrash.value_or(false) != other.moveToTrash.value_or(false)) return false;
    // The words themselves are compared, so a missing breakdown and "none" count as different
    // although parseBreakdown reads both alike.
    return breakdown == other.breakdown;
}
