#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

// A catalogue document that cannot be decoded: not JSON, a missing required
// key, a null in a required place or a value of the wrong JSON type.
// what() describes the first fault and where it is.
class RulesDecodeError : public std::exception {
public:
    explicit RulesDecodeError(const QString& description);
    QString description() const { return QString::fromUtf8(text); }
    const char* what() const noexcept override { return text.constData(); }

private:
    QByteArray text;
};

// The catalogue document as written, before validation. Every JSON key is the
// name of the field it fills; unknown keys are ignored.
struct RulesFile {
    struct BrandSpec {
        QString name;
        QString monogram;
        QString color;
        std::optional<QStringList> bundleIDs;
        std::optional<QString> symbol;
    };

    struct CommandSpec {
        std::optional<QString> tool;
        QString run;
        std::optional<QString> fallback;
        friend bool operator==(const CommandSpec&, const CommandSpec&) = default;
    };

    struct LocationSpec {
        QString id;
        QString title;
        QString brand;
        QString category;
        QString safety;
        QStringList paths;
        std::optional<QString> hint;
        QString note;
        std::optional<CommandSpec> command;
        std::optional<bool> contentsOnly;
        std::optional<bool> excludeKnownChildren;
        std::optional<bool> moveToTrash;
        std::optional<QString> breakdown;

        // Whether both clean up the same way: same path set, command, flags and
        // breakdown word as written. Names, brand, category and safety do not count.
        bool hasSameCleanup(const LocationSpec& other) const;
    };

    struct Marker {
        QString file;
        QString tool;
    };

    struct AgentLocation {
        QString fragment;
        QString tool;
    };

    qint64 schema = 0;
    qint64 version = 0;
    std::optional<QString> updated;
    std::optional<QHash<QString, BrandSpec>> brands;
    QList<LocationSpec> locations;
    std::optional<QList<Marker>> aiMarkers;
    std::optional<QList<AgentLocation>> aiLocations;
    std::optional<QHash<QString, QString>> folderBrands;
    std::optional<QHash<QString, QString>> categoryRoots;

    // Strict decoding: throws RulesDecodeError and yields nothing partial.
    static RulesFile decode(const QByteArray& data);
};
