/*
 * Settles which catalogue the app runs with by trying candidates in order and stopping at the
 * first usable one. A candidate that can't be read or parsed turns into one reported line, and the
 * choice moves on. The arguments, both lookups and the report sink come in through Inputs, so
 * choose() touches the real process only when given what processInputs() builds.
 */
#include "model/RulesSelection.h"

#include "model/PathUtil.h"
#include "model/RegularFile.h"
#include "model/RulesFile.h"
#include "model/RulesUpdater.h"

#include <unistd.h>

namespace {

const QString prefix = QStringLiteral("rules: ");

// Parses a candidate, reporting a failure as "rules: <label>: <error>".
std::optional<Rules> parseCandidate(const RulesSelection::Inputs& inputs, const QString& label,
                                    const QString& path, const Rules::Source& source, bool trusted) {
    QString error;
    const auto bytes = RulesSelection::readFile(path, error);
    if (!bytes) {
        inputs.report(prefix + label + QStringLiteral(": ") + error);
        return std::nullopt;
    }
    try {
        return Rules::parse(*bytes, source, trusted, std::nullopt);
    } catch (const std::exception& e) {
        inputs.report(prefix + label + QStringLiteral(": ") + RulesSelection::describe(e));
        return std::nullopt;
    }
}

// Called only for the catalogue about to be returned, so a candidate that loses the choice leaves
// no warnings behind.
void reportWarnings(const RulesSelection::Inputs& inputs, const Rules& rules) {
    for (const QString& warning : rules.warnings)
        inputs.report(prefix + warning);
}

void writeToStandardError(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    qsizetype written = 0;
    // A write may take only part of the line, so the loop goes on from the first unwritten byte.
    // An error or a write of nothing drops the rest, as there is nowhere left to report it.
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) return;
        written += n;
    }
}

} // namespace

std::optional<QByteArray> RulesSelection::readFile(const QString& path, QString& error) {
    // QFile would also print a warning of its own on standard error.
    if (path.isEmpty()) {
        error = QStringLiteral("The file \"\" couldn't be read: No file name specified");
        return std::nullopt;
    }
    // A FIFO or a device named here is refused at once, never waited on.
    RegularFile::Read read = RegularFile::read(path, RegularFile::catalogueLimit);
    if (!read.bytes) error = QStringLiteral("The file \"%1\" couldn't be read: %2").arg(path, read.error);
    return read.bytes;
}

QString RulesSelection::describe(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

Rules RulesSelection::choose(const Inputs& inputs) {
    const qsizetype flag = inputs.arguments.indexOf(QStringLiteral("--rules"));
    // As the last argument, "--rules" has no path after it and is ignored.
    if (flag >= 0 && flag + 1 < inputs.arguments.size()) {
        const QString path = inputs.arguments.at(flag + 1);
        // A file that fails here is reported and the choice falls through to the shipped
        // catalogue.
        if (auto rules = parseCandidate(inputs, path, path, Rules::Source::makeFile(path), false)) {
            reportWarnings(inputs, *rules);
            return *rules;
        }
    }

    std::optional<Rules> shipped;
    if (const auto url = inputs.bundledURL())
        shipped = parseCandidate(inputs, QStringLiteral("bundled ") + *url, *url,
                                 Rules::Source::of(Rules::Source::bundled), true);
    else
        inputs.report(prefix + QStringLiteral("rules.json not found in the app bundle"));

    const std::optional<Rules> downloaded = inputs.downloaded();
    // The downloaded version must be strictly higher: with 7 shipped, a downloaded 7 loses and 8
    // wins. Without a shipped catalogue the bar is 0, so version 1 is enough.
    if (downloaded && downloaded->version > (shipped ? shipped->version : 0)) return *downloaded;
    if (shipped) {
        reportWarnings(inputs, *shipped);
        return *shipped;
    }
    return Rules{};
}

RulesSelection::Inputs RulesSelection::processInputs() {
    Inputs inputs;
    inputs.arguments = PathUtil::commandLine();
    inputs.bundledURL = [] { return Rules::bundledURL(); };
    // Runs only when choose() gets this far, so a usable --rules file means the cache is not read
    // at all.
    inputs.downloaded = [] {
        return RulesUpdater::cachedRules(RulesUpdater::cacheDirectory(), RulesUpdater::publicKeys());
    };
    inputs.report = writeToStandardError;
    return inputs;
}
