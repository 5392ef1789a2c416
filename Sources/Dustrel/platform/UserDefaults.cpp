#include "platform/UserDefaults.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>

namespace {

// Opening a FIFO or a device would block or read without end: such a file is
// no settings at all, and it is never written over either.
bool isUsable(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return true; // absent: written anew
    return S_ISREG(info.st_mode);
}

} // namespace

UserDefaults UserDefaults::standard() {
    return domain(QStringLiteral("Dustrel"));
}

UserDefaults UserDefaults::domain(const QString& name) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return UserDefaults(folder + QStringLiteral("/Dustrel/") + name + QStringLiteral(".conf"));
}

UserDefaults::UserDefaults(const QString& filePath) : path(filePath) {}

// QSettings shares one parsed copy of each file across the process under its own
// lock, so a short-lived instance per call is both cheap and thread-safe.
bool UserDefaults::contains(const QString& key) const {
    if (!isUsable(path)) return false;
    return QSettings(path, QSettings::IniFormat).contains(key);
}

QVariant UserDefaults::value(const QString& key) const {
    if (!isUsable(path)) return {};
    return QSettings(path, QSettings::IniFormat).value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) const {
    if (!isUsable(path)) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void UserDefaults::remove(const QString& key) const {
    if (!isUsable(path)) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}
