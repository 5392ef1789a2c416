#pragma once

#include "inspectors/PathName.h"
#include "model/Localization.h"
#include "model/Models.h"

#include <QStringList>

// Small pieces shared by the advice for each kind of folder.
namespace AdviceKit {

using PathName::lastComponent;

// Name of the folder that holds the path.
inline QString parentName(const QString& path) {
    return path.section(QLatin1Char('/'), -2, -2);
}

inline void judge(CleanupEntry& entry, Verdict verdict, const QString& reasonKey,
                  const QVariantList& values = {}) {
    entry.verdict = verdict;
    entry.reason = values.isEmpty() ? translated(reasonKey) : translatedFormat(reasonKey, values);
}

// Newest version per key, the first of equal versions staying.
class NewestByKey {
public:
    void offer(const QString& key, const QString& version);
    std::optional<QString> operator[](const QString& key) const;

private:
    QHash<QString, QString> newest;
};

} // namespace AdviceKit
