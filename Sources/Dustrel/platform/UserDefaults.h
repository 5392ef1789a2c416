#pragma once

#include <QString>
#include <QVariant>

// A user-defaults domain: one QSettings file under $XDG_CONFIG_HOME/Dustrel/.
// A value copies cheaply (it only names the file) and may be used from any
// thread; every write reaches the file before the call returns.
class UserDefaults {
public:
    // The program's own domain, "Dustrel.conf".
    static UserDefaults standard();
    // Another domain, "<domain>.conf" in the same folder.
    static UserDefaults domain(const QString& name);
    // A domain kept in the given file (tests use a temporary one).
    explicit UserDefaults(const QString& filePath);

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    void setValue(const QString& key, const QVariant& value) const;
    void remove(const QString& key) const;

    QString filePath() const { return path; }

private:
    QString path;
};
