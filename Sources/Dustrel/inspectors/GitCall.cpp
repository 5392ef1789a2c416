#include "inspectors/GitCall.h"

#include "model/Shell.h"

#include <QFileInfo>

QStringList GitCall::repositoryVariables() {
    return {QStringLiteral("GIT_ALTERNATE_OBJECT_DIRECTORIES"),
            QStringLiteral("GIT_CONFIG"),
            QStringLiteral("GIT_CONFIG_PARAMETERS"),
            QStringLiteral("GIT_CONFIG_COUNT"),
            QStringLiteral("GIT_OBJECT_DIRECTORY"),
            QStringLiteral("GIT_DIR"),
            QStringLiteral("GIT_WORK_TREE"),
            QStringLiteral("GIT_IMPLICIT_WORK_TREE"),
            QStringLiteral("GIT_GRAFT_FILE"),
            QStringLiteral("GIT_INDEX_FILE"),
            QStringLiteral("GIT_NO_REPLACE_OBJECTS"),
            QStringLiteral("GIT_REPLACE_REF_BASE"),
            QStringLiteral("GIT_PREFIX"),
            QStringLiteral("GIT_INTERNAL_SUPER_PREFIX"),
            QStringLiteral("GIT_SHALLOW_FILE"),
            QStringLiteral("GIT_COMMON_DIR"),
            QStringLiteral("GIT_NAMESPACE"),
            QStringLiteral("GIT_QUARANTINE_PATH"),
            QStringLiteral("GIT_CEILING_DIRECTORIES"),
            QStringLiteral("GIT_DISCOVERY_ACROSS_FILESYSTEM")};
}

QString GitCall::program() {
    return QStringLiteral("/usr/bin/env");
}

QStringList GitCall::arguments(const QString& git, const QString& root, const QStringList& command) {
    QStringList out;
    for (const QString& name : repositoryVariables())
        out << QStringLiteral("-u") << name;
    // The search stops below the folder above the project; git compares with
    // the real path of the folder it starts in.
    const QString real = QFileInfo(root).canonicalFilePath();
    const QString folder = real.isEmpty() ? root : real;
    out << QStringLiteral("GIT_CEILING_DIRECTORIES=") + QFileInfo(folder).path()
        << QStringLiteral("GIT_WORK_TREE=") + folder << git << QStringLiteral("-C") << folder << command;
    return out;
}

QString GitCall::scriptStart(const QString& root, const QString& onFailure) {
    return QStringLiteral("cd %1 || { %2; }\nunset %3\n"
                          "export GIT_CEILING_DIRECTORIES=${PWD:A:h} GIT_WORK_TREE=${PWD:A}")
        .arg(Shell::quote(root), onFailure, repositoryVariables().join(QLatin1Char(' ')));
}
