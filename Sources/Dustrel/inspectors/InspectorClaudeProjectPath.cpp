// The coding agent stores each project's conversations in a folder named after
// the project's path with every "/" and "." written as "-". Decoding is
// ambiguous, so it is resolved against the disk, longest existing run first.
#include "inspectors/Inspector.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The agent's encoding of one file name.
QString encoded(QString name) {
    return name.replace(QLatin1Char('.'), QLatin1Char('-'));
}

// The name in `folder` that a run of pieces stands for: the literal reading
// ("-" kept, a leading empty piece meaning a hidden name) when that exists,
// else an existing name whose dots were encoded (so "example.com" is found
// from "example-com").
std::optional<QString> resolve(const QString& folder, const QStringList& run, const QStringList& names) {
    const QString literal = run.first().isEmpty() ? QLatin1Char('.') + run.mid(1).join(QLatin1Char('-'))
                                                  : run.join(QLatin1Char('-'));
    if (literal.isEmpty() || literal == QLatin1String(".")) return std::nullopt;
    if (QFileInfo::exists(folder + QLatin1Char('/') + literal)) return literal;
    const QString wanted = run.join(QLatin1Char('-'));
    for (const QString& name : names)
        if (encoded(name) == wanted && QFileInfo::exists(folder + QLatin1Char('/') + name)) return name;
    return std::nullopt;
}

} // namespace

std::optional<QString> Inspector::claudeProjectPath(const QString& name) {
    QStringList pieces = name.split(QLatin1Char('-'));
    if (pieces.size() <= 1) return std::nullopt;
    pieces.removeFirst();
    QString result;
    const qsizetype n = pieces.size();
    qsizetype i = 0;
    while (i < n) {
        const QString folder = result.isEmpty() ? QStringLiteral("/") : result;
        QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool accepted = false;
        for (qsizetype end = n; end > i && !accepted; --end) {
            if (const auto part = resolve(result, pieces.mid(i, end - i), names)) {
                result += QLatin1Char('/') + *part;
                i = end;
                accepted = true;
            }
        }
        if (!accepted) return std::nullopt;
    }
    if (result.isEmpty()) return std::nullopt;
    return result;
}
