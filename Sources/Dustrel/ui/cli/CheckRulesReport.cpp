/*
 * Loads a rules catalogue and prints a summary line followed by its warnings. Given a file, it
 * reads and parses the bytes, and a failure in either step ends in one helper that prints the
 * reason; with no file the active rules are reported. Output is buffered by stdio, so each path
 * flushes before it settles its exit code.
 */
#include "model/Models.h"
#include "model/PathUtil.h"
#include "model/RulesSelection.h"
#include "ui/cli/DustrelApp.h"
#include "ui/cli/OutputFile.h"

#include <cstdio>

namespace {

// The file's path goes out as the bytes it was given as.
void printLine(const QString& line) {
    const QByteArray bytes = PathUtil::encodeName(line + QLatin1Char('\n'));
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int invalid(const QString& description) {
    printLine(QStringLiteral("Invalid rules: ") + description);
    // The code 2 stands only if the message got out; a failed write turns it into 1.
    return OutputFile::flushStandardOutput() ? 2 : 1;
}

} // namespace

int DustrelApp::checkRules(const std::optional<QString>& file) {
    Rules rules;
    if (file) {
        QString error;
        const auto bytes = RulesSelection::readFile(*file, error);
        if (!bytes) return invalid(error);
        try {
            rules = Rules::parse(*bytes, Rules::Source::makeFile(*file), false, std::nullopt);
        } catch (const std::exception& e) {
            return invalid(RulesSelection::describe(e));
        }
    } else {
        rules = Rules::current();
    }

    // Plain decimal numbers: the report reads the same in every locale.
    printLine(QStringLiteral("Rules v%1 (%2): %3 locations, %4 AI markers")
                  .arg(QString::number(rules.version), rules.source.description(),
                       QString::number(rules.locations.size()), QString::number(rules.aiMarkers.size())));
    for (const QString& warning : rules.warnings)
        printLine(QStringLiteral("  warning: ") + warning);
    if (!OutputFile::flushStandardOutput()) return 1;
    // Warnings give 1 although the catalogue was parsed.
    return rules.warnings.isEmpty() ? 0 : 1;
}
