#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// A fixture file of `bytes` bytes of data, written so that it takes disk
// blocks, with the folders above it; ends the test program if it cannot.
inline void writeFixture(const QString& path, qint64 bytes) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(int(bytes), 'z')) != bytes)
        qFatal("cannot write fixture");
}
