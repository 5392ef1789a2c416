#pragma once

#include "model/Models.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Fixture trees written at test time, and a pinned clock.
namespace Fixture {

inline const QDateTime fixedNow = QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

inline void pinClock() {
    Clock::setNow([] { return fixedNow; });
}

inline QDateTime daysAgo(qint64 days) {
    return fixedNow.addSecs(-days * 86'400);
}

// Writes the file with real data (never sparse), making its folders.
inline void write(const QString& path, const QByteArray& data = QByteArray(4096, 'x')) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

inline void mkdir(const QString& path) {
    QVERIFY2(QDir().mkpath(path), qPrintable(path));
}

inline CleanupEntry entry(const QString& path, OptDate lastUsed = std::nullopt, QStringList tags = {}) {
    CleanupEntry e;
    e.path = path;
    e.lastUsed = lastUsed;
    e.tags = tags;
    return e;
}

inline QString home() {
    return QDir::homePath();
}

} // namespace Fixture
