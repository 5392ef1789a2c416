#include "ui/sheets/SuggestionDelivery.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>

SuggestionDelivery SuggestionDelivery::live() {
    SuggestionDelivery d;
    d.systemVersion = [] {
        // The kernel release ("6.1.0-18-amd64") as major.minor.patch.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"))
                .match(QSysInfo::kernelVersion());
        if (!m.hasMatch()) return QStringLiteral("0.0.0");
        const auto part = [&m](int i) {
            return m.captured(i).isEmpty() ? QStringLiteral("0") : m.captured(i);
        };
        return part(1) + QLatin1Char('.') + part(2) + QLatin1Char('.') + part(3);
    };
    // No delivery is wired in this build: every request reports failure, so the
    // form offers to try again and nothing claims success.
    d.send = [](const SuggestionForm::Attempt&, std::function<void(bool)> done) {
        QTimer::singleShot(0, [done = std::move(done)] { done(false); });
    };
    return d;
}
