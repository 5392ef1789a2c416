#include "platform/UserDefaults.h"

#include <QSettings>
#include <QStandardPaths>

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
    return QSettings(path, QSettings::IniFormat).contains(key);
}

QVariant UserDefaults::value(const QString& key) const {
    return QSettings(path, QSettings::IniFormat).value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value) const {
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
}

void UserDefaults::remove(const QString& key) const {
    QSettings settings(path, QSettings::IniFormat);
    settings.remove(key);
    settings.sync();
}
