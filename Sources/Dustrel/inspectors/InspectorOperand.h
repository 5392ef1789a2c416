#pragma once

#include <QRegularExpression>
#include <QString>

// Whether a name or id read from a tool's output can stand in a command line as
// it is: one word of letters, digits and the punctuation ids use, not starting
// with "-" so that it can never read as an option. Anything else gets no command.
inline bool isPlainOperand(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_.:@/+-]*$"));
    return pattern.match(text).hasMatch();
}
