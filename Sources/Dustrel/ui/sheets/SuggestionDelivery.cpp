#include "ui/sheets/SuggestionDelivery.h"

#include "app/AppSuggestion.h"

#include <QNetworkAccessManager>

namespace {
// The one network session of the interface, made on first use on the main thread.
QNetworkAccessManager& sharedManager() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return *manager;
}
} // namespace

SuggestionDelivery SuggestionDelivery::live() {
    SuggestionDelivery d;
    d.systemVersion = [] { return AppSuggestion::systemVersion(); };
    d.send = [](const SuggestionForm::Attempt& attempt, std::function<void(bool)> done) {
        AppSuggestion message = AppSuggestion::make(attempt.app, attempt.folder);
        // A retry of the same request goes out under the id of the first try.
        message.id = attempt.id;
        AppSuggestion::Session session;
        session.manager = &sharedManager();
        message.send(session, [done = std::move(done)](std::optional<AppSuggestion::Failure> failure) {
            done(!failure.has_value());
        });
    };
    return d;
}
