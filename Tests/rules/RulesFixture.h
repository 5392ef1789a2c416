#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Small catalogue documents for the tests.
namespace RulesFixture {

// A complete, valid location entry; tests change single keys.
inline QJsonObject location(const QString& id,
                            const QStringList& paths = {QStringLiteral("~/Library/Caches/tool")}) {
    return QJsonObject{
        {"id", id},
        {"title", "Tool cache"},
        {"brand", "npm"},
        {"category", "packages"},
        {"safety", "safe"},
        {"paths", QJsonArray::fromStringList(paths)},
        {"note", "Downloaded again when needed."},
    };
}

inline QJsonObject document(const QJsonArray& locations, int version = 1) {
    return QJsonObject{{"schema", 1}, {"version", version}, {"locations", locations}};
}

inline QByteArray bytes(const QJsonObject& document) {
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

} // namespace RulesFixture
