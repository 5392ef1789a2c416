#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// The toolchain versions that the user's projects pin, each mapped to the
// names of the projects that pin it. Collected by a bounded walk of the
// project roots, at most once per distinct list of roots.
struct ProjectNeeds {
    QStringList androidProjects;
    QMap<int, QStringList> compileSdks;
    QMap<QString, QStringList> ndkVersions;
    QMap<QString, QStringList> buildToolsVersions;
    QMap<QString, QStringList> gradleVersions;
    QMap<QString, QStringList> nodeVersions;

    // The needs of these roots; concurrent callers share one collection.
    static ProjectNeeds shared(const QStringList& roots);
    // Project names as they read inside a reason: "a, b and 3 more".
    static QString list(const QStringList& names);
    // Why no project needs an Android package.
    QString noAndroidText() const;

private:
    static ProjectNeeds collect(const QStringList& roots);
};
