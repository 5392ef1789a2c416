#include "ui/shell/cli/DustrelApp.h"

std::optional<QString> DustrelApp::operandOf(const QStringList& arguments, const QString& flag) {
    const qsizetype at = arguments.indexOf(flag);
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

std::optional<int> DustrelApp::dispatch(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--dump"))) return dump();
    const QString checkFlag = QStringLiteral("--check-rules");
    if (arguments.contains(checkFlag)) return checkRules(operandOf(arguments, checkFlag));
    return std::nullopt;
}
