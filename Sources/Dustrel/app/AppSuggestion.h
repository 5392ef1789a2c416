#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QUuid>
#include <optional>

// A folder offered with a request for support of a new application.
struct SuggestedFolder {
    QString path; // relative to home, always beginning with "~/"
    qint64 bytes = 0;

    // Nothing when the folder may not be suggested (home itself, outside home,
    // longer than 512, refused by the path policy, negative size).
    static std::optional<SuggestedFolder> make(const QString& absolutePath, qint64 bytes);
    friend bool operator==(const SuggestedFolder&, const SuggestedFolder&) = default;
};

// The request form waiting to be shown.
struct AppSuggestionDraft {
    QUuid id = QUuid::createUuid();
    std::optional<SuggestedFolder> folder;
    friend bool operator==(const AppSuggestionDraft&, const AppSuggestionDraft&) = default;
};
