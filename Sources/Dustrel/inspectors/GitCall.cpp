/*
 * Builds the arguments, environment changes and zsh lines that tie a git call to one project's
 * repository. Both environments start with the bare names of repositoryVariables and append
 * NAME=value entries, so a name can stand in the list twice, first bare and then set. The script
 * text follows the same order with unset and export, and takes the real path from PWD where the
 * others use realFolder.
 */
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

namespace {

// The project's folder as git compares it: its real path.
QString realFolder(const QString& root) {
    // canonicalFilePath is empty for a path that does not exist; the folder then stays as given.
    const QString real = QFileInfo(root).canonicalFilePath();
    return real.isEmpty() ? root : real;
}

} // namespace

QStringList GitCall::arguments(const QString& root, const QStringList& command) {
    return QStringList{QStringLiteral("-C"), realFolder(root)} + command;
}

QStringList GitCall::environment(const QString& root) {
    const QString folder = realFolder(root);
    return repositoryVariables() << QStringLiteral("GIT_DIR=") + folder + QStringLiteral("/.git")
                                 << QStringLiteral("GIT_WORK_TREE=") + folder;
}

QStringList GitCall::searchEnvironment(const QString& root) {
    // The search stops below the folder above the project; git compares with
    // the real path of the folder it starts in.
    const QString folder = realFolder(root);
    // For /src/app the ceiling is /src, so git looks in /src/app and goes no higher.
    return repositoryVariables() << QStringLiteral("GIT_CEILING_DIRECTORIES=") + QFileInfo(folder).path()
                                 << QStringLiteral("GIT_WORK_TREE=") + folder;
}

QString GitCall::scriptStart(const QString& root, const QString& onFailure) {
    // The cd comes first because PWD must be the project when the exports expand, and unset comes
    // before them because its list holds both exported names. One arg call fills all three places,
    // so a "%2" in the folder's name stays as it is.
    return QStringLiteral("cd %1 || { %2; }\nunset %3\n"
                          "export GIT_CEILING_DIRECTORIES=${PWD:A:h} GIT_WORK_TREE=${PWD:A}")
        .arg(Shell::quote(root), onFailure, repositoryVariables().join(QLatin1Char(' ')));
}

QString GitCall::nameRepository() {
    // PWD expands when this line runs, so the script must still be in the project's folder.
    return QStringLiteral("export GIT_DIR=${PWD:A}/.git");
}

QString GitCall::ownGitFolderFunction() {
    // A ".git" file names the folder on its "gitdir: " line, relative to the project.
    return QStringLiteral("ownGitFolder() { local g=${PWD:A}/.git l; if [[ -f $g ]]; then"
                          " l=$(<$g) || return 1; l=${l#gitdir: }; [[ $l == /* ]] || l=${PWD:A}/$l;"
                          " g=$l; fi; print -r -- ${g:A}; }");
}
