/*
 * Tries the modes in a fixed order: --dump first, then the rendering flags, which yield nothing,
 * and --check-rules last with its optional operand.
 */
#include "ui/shell/cli/DustrelApp.h"

std::optional<QString> DustrelApp::operandOf(const QStringList& arguments, const QString& flag) {
    const qsizetype at = arguments.indexOf(flag);
    // For {"dustrel", "--check-rules"}, at is 1 and at + 1 equals the size 2, so there is no
    // operand.
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

bool DustrelApp::rendersView(const QStringList& arguments) {
    for (const char* flag : {"--snapshot-disk-legend", "--export-icons", "--snapshot"})
        if (operandOf(arguments, QString::fromLatin1(flag))) return true;
    return false;
}

std::optional<int> DustrelApp::dispatch(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--dump"))) return dump();
    // The rendering modes come before --check-rules; they need the window
    // system, so the windowed entry runs them.
    if (rendersView(arguments)) return std::nullopt;
    const QString checkFlag = QStringLiteral("--check-rules");
    if (arguments.contains(checkFlag)) return checkRules(operandOf(arguments, checkFlag));
    return std::nullopt;
}
