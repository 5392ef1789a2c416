/*
 * Maps the argument list to one launch mode with its operand and runs the modes that only print
 * text. The dispatcher chooses the mode and returns an exit code for those; for the others it
 * returns nothing and leaves the launch to its caller. The check for an empty operand is separate
 * and is not made during dispatch.
 */
#include "ui/cli/DustrelApp.h"

std::optional<QString> DustrelApp::operandOf(const QStringList& arguments, const QString& flag) {
    const qsizetype at = arguments.indexOf(flag);
    // The next argument is taken as it stands, even if it looks like a flag: "--snapshot
    // --check-rules" yields the operand "--check-rules".
    if (at < 0 || at + 1 >= arguments.size()) return std::nullopt;
    return arguments.at(at + 1);
}

DustrelApp::Launch DustrelApp::launch(const QStringList& arguments) {
    if (arguments.contains(QStringLiteral("--dump"))) return {Mode::dump, std::nullopt};
    // A rendering flag given last has no operand and does not apply.
    const std::pair<const char*, Mode> rendering[] = {{"--snapshot-disk-legend", Mode::diskLegend},
                                                      {"--export-icons", Mode::exportIcons},
                                                      {"--snapshot", Mode::snapshot}};
    for (const auto& [flag, mode] : rendering)
        if (auto operand = operandOf(arguments, QString::fromLatin1(flag))) return {mode, operand};
    const QString checkFlag = QStringLiteral("--check-rules");
    if (arguments.contains(checkFlag)) return {Mode::checkRules, operandOf(arguments, checkFlag)};
    return {Mode::window, std::nullopt};
}

bool DustrelApp::needsWindowSystem(Mode mode) {
    return mode != Mode::dump && mode != Mode::checkRules;
}

std::optional<QString> DustrelApp::refusal(const Launch& launch) {
    // An absent operand passes here; only one that is present and empty is refused.
    if (!needsWindowSystem(launch.mode) || !launch.operand || !launch.operand->isEmpty()) return std::nullopt;
    const auto [flag, names] = [&]() -> std::pair<const char*, const char*> {
        switch (launch.mode) {
        case Mode::exportIcons:
            return {"--export-icons", "a folder"};
        case Mode::snapshot:
            return {"--snapshot", "a picture file"};
        // From launch, only the disk legend mode gets here: the window carries no operand.
        default:
            return {"--snapshot-disk-legend", "a picture file"};
        }
    }();
    return QStringLiteral("%1 needs %2, and an empty argument names none")
        .arg(QLatin1String(flag), QLatin1String(names));
}

std::optional<int> DustrelApp::dispatch(const QStringList& arguments) {
    const Launch chosen = launch(arguments);
    if (chosen.mode == Mode::dump) return dump();
    if (chosen.mode == Mode::checkRules) return checkRules(chosen.operand);
    return std::nullopt;
}
