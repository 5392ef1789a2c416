#pragma once

#include "model/Models.h"
#include "model/PathUtil.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The same for a path whose names need not be UTF-8 (as PathUtil::decodeName
// gives them): folders and file are made by their bytes.
inline void writeRaw(const QString& path, const QByteArray& data = QByteArray(4096, 'x')) {
    const QByteArray bytes = PathUtil::encodeName(path);
    for (qsizetype slash = bytes.indexOf('/', 1); slash > 0; slash = bytes.indexOf('/', slash + 1))
        ::mkdir(bytes.left(slash).constData(), 0755);
    const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, bytes.constData());
    QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(fd);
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

inline QList<CleanupEntry> entries(const QStringList& paths) {
    QList<CleanupEntry> out;
    for (const QString& p : paths)
        out.append(entry(p));
    return out;
}

inline QString home() {
    return QDir::homePath();
}

} // namespace Fixture

namespace Fixture {

// Every field of the two entries is equal.
inline bool same(const CleanupEntry& a, const CleanupEntry& b) {
    return a.path == b.path && a.label == b.label && a.size == b.size && a.detail == b.detail &&
           a.command == b.command && a.created == b.created && a.lastUsed == b.lastUsed && a.tags == b.tags &&
           a.blocked == b.blocked && a.verdict == b.verdict && a.reason == b.reason;
}

// An XML property list holding one dictionary of string and date values.
inline QByteArray xmlPlist(const QList<std::pair<QString, QVariant>>& values) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, value] : values) {
        out += "<key>" + key.toHtmlEscaped().toUtf8() + "</key>";
        if (value.typeId() == QMetaType::QDateTime)
            out += "<date>" + value.toDateTime().toUTC().toString(Qt::ISODate).toUtf8() + "</date>\n";
        else if (value.typeId() == QMetaType::Int)
            out += "<integer>" + QByteArray::number(value.toInt()) + "</integer>\n";
        else
            out += "<string>" + value.toString().toHtmlEscaped().toUtf8() + "</string>\n";
    }
    return out + "</dict>\n</plist>\n";
}

} // namespace Fixture
