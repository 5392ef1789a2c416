#include "platform/MountTable.h"

#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/Shell.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <climits>
#include <cstdlib>

namespace {

const QString realTable = QStringLiteral("/proc/self/mountinfo");

QMutex sourceLock;
std::optional<QString> replacementSource;

QString source() {
    QMutexLocker lock(&sourceLock);
    return replacementSource.value_or(realTable);
}

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// The kernel writes a space, tab, line feed or backslash in a mount point as a
// backslash and three octal digits.
QByteArray unescaped(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
            i += 3;
            continue;
        }
        out += field[i];
    }
    return out;
}

// The path with its folders resolved and its last name as it is: what the
// mount table lists for it. A path whose folders cannot be resolved stays as
// written.
QByteArray resolvedFolders(QByteArray path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return path;
    const QByteArray parent = slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
    char resolved[PATH_MAX];
    if (!::realpath(parent.constData(), resolved)) return path;
    QByteArray out(resolved);
    if (!out.endsWith('/')) out += '/';
    return out + path.mid(slash + 1);
}

} // namespace

MountTable MountTable::parse(const QByteArray& text) {
    MountTable table;
    for (const QByteArray& line : text.split('\n')) {
        // id, parent id, device, root, mount point, …
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4].startsWith('/')) table.points.append(unescaped(fields[4]));
    }
    return table;
}

std::optional<MountTable> MountTable::read() {
    QFile file(source());
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // A file of /proc has no size: read to its end.
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return parse(text);
}

std::optional<QByteArray> MountTable::mountAtOrBelow(const QByteArray& path) const {
    const QByteArray below = path.endsWith('/') ? path : path + '/';
    for (const QByteArray& point : points)
        if (point == path || point.startsWith(below)) return point;
    return std::nullopt;
}

std::optional<QString> MountTable::refusal(const QString& path) {
    return refusal(read(), path);
}

std::optional<QString> MountTable::unreadable(const std::optional<MountTable>& table) {
    if (table && !table->points.isEmpty()) return std::nullopt;
    return translated(QStringLiteral("Left alone: the list of mounted file systems could not be read."));
}

std::optional<QString> MountTable::refusal(const std::optional<MountTable>& table, const QString& path) {
    if (const std::optional<QString> refused = unreadable(table)) return refused;
    const std::optional<QByteArray> point =
        table->mountAtOrBelow(resolvedFolders(PathUtil::encodeName(path)));
    if (!point) return std::nullopt;
    return translatedFormat(QStringLiteral("Left alone: a file system is mounted at %@."),
                            {PathUtil::abbreviate(PathUtil::decodeName(*point))});
}

QString MountTable::shellGuard() {
    return QStringLiteral("unless_linked unless_mounted ");
}

QString MountTable::shellFunction() {
    // zsh's own defaults inside each function (emulate -L): the user's options
    // (ksh_arrays, sh_word_split, …) never reach the guard. The table is read in
    // one go and split here. Each argument's folders are resolved as refusal()
    // resolves them, and the result is written as the table writes it, so the
    // two compare as text. A link on the way below home is refused as the runner
    // refuses it (RulesPolicy::checkOnDisk), when the line runs.
    return QStringLiteral("# Runs a removal only when no path it names has a mount point at or below it:\n"
                          "# rm and find tell file systems apart by device number, and a folder mounted\n"
                          "# from the same disk has the same one. The mount table is read as it runs.\n"
                          "unless_mounted() {\n"
                          "  emulate -L zsh\n"
                          "  local arg target point table\n"
                          "  local -a fields points\n"
                          "  { table=$(<%1) } 2>/dev/null\n"
                          "  for point in ${(f)table}; do\n"
                          "    fields=(${(s: :)point})\n"
                          "    points+=(\"${fields[5]-}\")\n"
                          "  done\n"
                          "  if (( ! $#points )); then\n"
                          "    print -r -- \"Left alone, the mount table could not be read: $*\" >&2\n"
                          "    return 1\n"
                          "  fi\n"
                          "  for arg in \"$@\"; do\n"
                          "    [[ $arg == /* ]] || continue\n"
                          "    while [[ $arg == */ && $arg != / ]]; do arg=${arg%/}; done\n"
                          "    target=${arg:h:A}\n"
                          "    target=${target%/}/${arg:t}\n"
                          "    target=${target//\\\\/\\\\134}; target=${target// /\\\\040}\n"
                          "    target=${target//$'\\t'/\\\\011}; target=${target//$'\\n'/\\\\012}\n"
                          "    for point in \"${points[@]}\"; do\n"
                          "      [[ $point == \"$target\" || $point == \"$target\"/* ]] || continue\n"
                          "      point=${point//\\\\040/ }; point=${point//\\\\011/$'\\t'}\n"
                          "      point=${point//\\\\012/$'\\n'}; point=${point//\\\\134/\\\\}\n"
                          "      print -r -- \"Left alone, a file system is mounted at $point: $arg\" >&2\n"
                          "      return 1\n"
                          "    done\n"
                          "  done\n"
                          "  \"$@\"\n"
                          "}\n"
                          "# Runs a removal only when no folder on the way to a path below home is a link:\n"
                          "# one made after this was written would lead the removal somewhere else.\n"
                          "unless_linked() {\n"
                          "  emulate -L zsh\n"
                          "  local arg folder rest\n"
                          "  for arg in \"$@\"; do\n"
                          "    [[ $arg == \"${HOME%/}\"/* ]] || continue\n"
                          "    folder=${HOME%/}\n"
                          "    rest=${arg#\"$folder\"/}\n"
                          "    while [[ $rest == */* ]]; do\n"
                          "      folder=$folder/${rest%%/*}\n"
                          "      rest=${rest#*/}\n"
                          "      [[ -L $folder ]] || continue\n"
                          "      print -r -- \"Left alone, it goes through the link $folder: $arg\" >&2\n"
                          "      return 1\n"
                          "    done\n"
                          "  done\n"
                          "  \"$@\"\n"
                          "}")
        .arg(Shell::quote(source()));
}

void MountTable::setSourceForTesting(std::optional<QString> file) {
    QMutexLocker lock(&sourceLock);
    replacementSource = std::move(file);
}
