/*
 * Runs a scan and turns its result into text lines: a summary, the cleanup items, the first top
 * folders, a closer look below "Library" and a sample of unreadable paths. Building the lines is
 * kept apart from printing them, so the report can be made from a given result without a scan.
 * Names from the disk pass through one escaping routine on the way, which keeps each entry on a
 * single line. The last two sections appear only when there is something to base them on.
 */
#include "ui/cli/DumpReport.h"

#include "app/AgeLabel.h"
#include "model/Bytes.h"
#include "model/PathUtil.h"
#include "scanner/Access.h"
#include "scanner/DiskScanner.h"
#include "ui/cli/DustrelApp.h"
#include "ui/cli/OutputFile.h"

#include <charconv>
#include <cstdio>
#include <functional>

namespace {

// Folders below "Library" must be larger than this to be listed; one of exactly this size is left
// out.
constexpr qint64 libraryFloor = 5'000'000'000;

QString categoryWord(Category c) {
    return CategoryInfo::rawValue(c);
}

// "%.1f" with a point whatever the locale.
QString oneDecimal(double value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return QString::fromLatin1(text, end.ptr - text);
}

} // namespace

namespace {

// Backslash escapes for a backslash, the characters that end or split a line
// (C0, DEL, C1 and the two Unicode separators) and the bytes of a name that
// is not UTF-8; `quotes` escapes " and ' too.
QString escape(const QString& text, bool quotes) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Raw bytes are tested before the character itself, since they must come out as bytes and
        // not as the characters that stand in for them: byte 0xFF becomes \x{ff}.
        if (const int raw = PathUtil::rawByteAt(text, i); raw >= 0) {
            out += QStringLiteral("\\x{%1}").arg(raw, 2, 16, QLatin1Char('0'));
            continue;
        }
        const char16_t c = text[i].unicode();
        switch (c) {
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case 0:
            out += QStringLiteral("\\0");
            break;
        // Doubling the backslash keeps the output unambiguous: a name holding a backslash and an n
        // differs from one holding a line feed.
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
        case '\'':
            if (quotes) out += QLatin1Char('\\');
            out += text[i];
            break;
        default:
            if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
                out += QStringLiteral("\\u{%1}").arg(int(c), 0, 16);
            else
                out += text[i];
        }
    }
    return out;
}

} // namespace

QString DumpReport::escaped(const QString& text) {
    return escape(text, false);
}

QString DumpReport::quoted(const QString& text) {
    return QLatin1Char('"') + escape(text, true) + QLatin1Char('"');
}

QStringList DumpReport::lines(const ScanResult& result) {
    QStringList out;
    // Both differences stop at zero. With 500 GB total, 100 GB free and 300 GB scanned, 400 GB are
    // used and 100 GB not scanned; a scan that counted 420 GB would report 0, not a negative size.
    const qint64 used = std::max<qint64>(0, result.volumeTotal - result.volumeFree);
    const qint64 notScanned = std::max<qint64>(0, used - result.scannedBytes);
    out << QStringLiteral("Scanned ") + Bytes::format(result.scannedBytes) + QStringLiteral(" in ") +
               oneDecimal(result.duration) + QStringLiteral("s · free ") + Bytes::format(result.volumeFree) +
               QStringLiteral(" of ") + Bytes::format(result.volumeTotal) +
               QStringLiteral(" · not scanned ") + Bytes::format(notScanned);

    for (const CleanupItem& item : result.items) {
        QString line = SafetyInfo::rawValue(item.safety).leftJustified(8) + QLatin1Char(' ') +
                       Bytes::format(item.size).rightJustified(10) + QStringLiteral("  ") +
                       escaped(item.title) + QStringLiteral("  (") + escaped(item.hint) + QLatin1Char(')');
        if (item.lastTouched) line += QStringLiteral("  touched ") + AgeLabel::text(*item.lastTouched);
        out << line;
    }

    out << QString() << QStringLiteral("Top folders:");
    const QList<FolderNodePtr> top = result.root ? result.root->children : QList<FolderNodePtr>();
    // The children are taken in the order the tree holds them; nothing is sorted here.
    for (qsizetype i = 0; i < std::min<qsizetype>(15, top.size()); ++i) {
        const FolderNode& node = *top[i];
        const QString safety =
            node.safety ? QLatin1Char('/') + SafetyInfo::rawValue(*node.safety) : QString();
        out << QStringLiteral("  ") + Bytes::format(node.size).rightJustified(10) + QStringLiteral("  ") +
                   escaped(node.name) + QStringLiteral("  [") + categoryWord(node.category) + safety +
                   QLatin1Char(']');
    }

    // A missing root leaves the list empty, so the search ends at end() and the section is
    // skipped.
    const auto library = std::find_if(
        top.begin(), top.end(), [](const FolderNodePtr& n) { return n->name == QLatin1String("Library"); });
    if (library != top.end()) {
        out << QString() << QStringLiteral("Library:");
        // Held in a std::function so that the lambda can call itself. Depths 0, 1 and 2 are
        // printed, with 4, 6 and 8 spaces of indentation, and the call at depth 3 returns at once.
        std::function<void(const FolderNode&, int)> walk = [&](const FolderNode& node, int depth) {
            if (depth > 2) return;
            for (qsizetype i = 0; i < std::min<qsizetype>(6, node.children.size()); ++i) {
                const FolderNode& child = *node.children[i];
                // A small child still uses up one of the six places, and nothing below it is
                // visited.
                if (child.size <= libraryFloor) continue;
                out << QString(2 * (depth + 2), QLatin1Char(' ')) + Bytes::format(child.size) +
                           QStringLiteral("  ") + escaped(child.name);
                walk(child, depth + 1);
            }
        };
        walk(**library, 0);
    }

    if (!result.deniedPaths.isEmpty()) {
        QStringList first;
        for (const QString& p : result.deniedPaths.mid(0, 5))
            first << quoted(p);
        // The count covers all denied paths, the list at most five. The paths are filled in last,
        // so a "%1" within one is not taken for a placeholder.
        out << QString()
            << QStringLiteral("Unreadable: %1, e.g. [%2]")
                   .arg(result.deniedPaths.size())
                   .arg(first.join(QStringLiteral(", ")));
    }
    return out;
}

int DustrelApp::dump() {
    DiskScanner scanner(PathUtil::home(), Access::hasFullDiskAccess(), Rules::current());
    const ScanResult result = scanner.run({});
    for (const QString& line : DumpReport::lines(result)) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
    }
    return OutputFile::flushStandardOutput() ? 0 : 1;
}
