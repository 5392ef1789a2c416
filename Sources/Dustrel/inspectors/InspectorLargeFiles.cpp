// Large files explained: kind, generated-output folder, dates and, inside a
// repository below home, whether git ignores, tracks or has never seen them.
#include "inspectors/FileKind.h"
#include "inspectors/GitCall.h"
#include "inspectors/Inspector.h"
#include "inspectors/InspectorProjectInfo.h"
#include "model/PathUtil.h"
#include "model/Shell.h"
#include "scanner/DiskScanner.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <unistd.h>

namespace {

const QSet<QString> generatedOutputFolders{
    QStringLiteral("output"), QStringLiteral("outputs"), QStringLiteral("dist"),    QStringLiteral("build"),
    QStringLiteral("out"),    QStringLiteral("renders"), QStringLiteral("exports"), QStringLiteral("export"),
    QStringLiteral("tmp"),    QStringLiteral("temp"),    QStringLiteral("cache"),   QStringLiteral(".cache"),
    QStringLiteral("logs")};

// Separates the ignored paths from the tracked ones in the script's output.
const QString trackedMarker = QStringLiteral("--tracked--");

// The nearest folder above the file, strictly below home, that holds a ".git".
std::optional<QString> repositoryOf(const QString& path, const QString& home) {
    const QString below = home + QLatin1Char('/');
    for (QString dir = PathUtil::parentPath(path); dir.startsWith(below) && dir.size() > below.size();
         dir = PathUtil::parentPath(dir))
        if (::access(PathUtil::encodeName(dir + QStringLiteral("/.git")).constData(), F_OK) == 0) return dir;
    return std::nullopt;
}

// Only the folders the user controls count: a home folder that happens to lie
// below /build or /tmp does not make every file generated output.
bool inGeneratedOutputFolder(const QString& path, const QString& home) {
    const QString below = home + QLatin1Char('/');
    const QString relevant = path.startsWith(below) ? path.mid(below.size()) : path;
    for (const QString& piece : relevant.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (generatedOutputFolders.contains(piece)) return true;
    return false;
}

QString singleQuoted(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1String("'"), QLatin1String("'\\''")) +
           QLatin1Char('\'');
}

// One zsh run per repository. Everything is NUL-separated on the way in and
// out, so names with newlines or non-ASCII characters come back as they went
// in; pathspecs are literal, so a name like ":(glob)*" names only itself.
QString gitStatusScript(const QString& repository, const QStringList& rels) {
    QStringList absolute, quotedRels;
    for (const QString& rel : rels) {
        absolute.append(Shell::quote(repository + QLatin1Char('/') + rel));
        quotedRels.append(singleQuoted(rel));
    }
    // Only the file's own repository answers, whatever GIT_* variables the
    // program inherited.
    return GitProbe::withoutOptionalLocks() + QLatin1Char('\n') + GitCall::scriptStart(repository) +
           QStringLiteral("\nprintf '%s\\0' ") + absolute.join(QLatin1Char(' ')) +
           QStringLiteral(" | git check-ignore -z --stdin 2>/dev/null; printf '%s\\0' '") + trackedMarker +
           QStringLiteral("'; git --literal-pathspecs ls-files -z -- ") + quotedRels.join(QLatin1Char(' '));
}

struct GitStatus {
    QSet<QString> ignored;
    QSet<QString> tracked;
};

GitStatus parseGitStatus(const QString& output, const QString& repository) {
    GitStatus status;
    bool afterMarker = false;
    for (const QString& item : output.split(QChar(0), Qt::SkipEmptyParts)) {
        if (!afterMarker && item == trackedMarker)
            afterMarker = true;
        else if (afterMarker)
            status.tracked.insert(repository + QLatin1Char('/') + item);
        else
            status.ignored.insert(item);
    }
    return status;
}

} // namespace

constinit TimeLimit Inspector::largeFilesTimeLimit(20);

QList<CleanupEntry> Inspector::largeFiles(const QList<CleanupEntry>& entries) {
    const QString home = PathUtil::home();
    QList<CleanupEntry> out = entries;
    QMap<QString, QList<qsizetype>> repositories;
    for (qsizetype n = 0; n < out.size(); ++n) {
        CleanupEntry& entry = out[n];
        if (const auto repository = repositoryOf(entry.path, home)) repositories[*repository].append(n);
        const FileKind::Info info = FileKind::describe(entry.path);
        entry.detail =
            info.title + QStringLiteral(" \u00B7 ") + PathUtil::abbreviate(PathUtil::parentPath(entry.path));
        entry.tags = info.tags;
        if (inGeneratedOutputFolder(entry.path, home))
            entry.tags.append(QStringLiteral("In a generated-output folder"));
        const auto dates = DiskScanner::activityDates(entry.path, 1);
        entry.created = dates.created;
        entry.lastUsed = dates.touched;
    }

    for (auto it = repositories.cbegin(); it != repositories.cend(); ++it) {
        const QString& repository = it.key();
        QStringList rels;
        for (qsizetype n : it.value())
            rels.append(out[n].path.mid(repository.size() + 1));
        const Shell::RunResult run =
            Shell::run(QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), gitStatusScript(repository, rels)},
                       Inspector::largeFilesTimeLimit.seconds());
        // Read whatever happened: a partial answer still tags the files it names.
        const GitStatus status = parseGitStatus(run.output, repository);
        for (qsizetype n : it.value()) {
            CleanupEntry& entry = out[n];
            if (status.ignored.contains(entry.path))
                entry.tags.append(QStringLiteral("Ignored by git: not source"));
            else if (status.tracked.contains(entry.path))
                entry.tags.append(QStringLiteral("Committed to git"));
            else
                entry.tags.append(QStringLiteral("Untracked in ") + repository.section(QLatin1Char('/'), -1));
        }
    }
    return out;
}
