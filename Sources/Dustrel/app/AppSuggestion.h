#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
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

// A request for support of a new application: the JSON message and its
// delivery to the support service over HTTPS.
struct AppSuggestion {
    QString id; // lower-case UUID; an earlier attempt's id may be put back
    QString app;
    std::optional<QString> folder;
    std::optional<qint64> bytes;
    QString platform;
    QString osVersion;

    // A new message with a fresh id, the folder's path and size when given, this
    // platform and its version.
    static AppSuggestion make(const QString& app, const std::optional<SuggestedFolder>& folder);

    // "linux": the platform the program runs on.
    static QString platformName();
    // The running kernel's version as major.minor.patch, computed once.
    static QString systemVersion();
    // https://<support host>/api/app-suggestions; the host is a build setting.
    static QUrl endpoint();

    // The message as one JSON object; "folder" and "bytes" only when present.
    QByteArray json() const;

    struct Failure {
        enum class Kind {
            transport,         // no usable exchange: connection, TLS, time-out; `error` says which
            badServerResponse, // an exchange that does not confirm this message
        };
        Kind kind = Kind::badServerResponse;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString message;
    };

    // How a message travels; tests point it at a local server they trust.
    struct Session {
        QNetworkAccessManager* manager = nullptr;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        QUrl endpoint = AppSuggestion::endpoint();
        int timeoutMs = 15'000; // without a byte moving, the request gives up
    };

    // Posts the message. `done` runs later on the manager's thread with nothing
    // on success (a 200 or 201 answer from the endpoint itself, not redirected,
    // whose body is a JSON object with this message's "id") and the failure
    // otherwise. Only an https endpoint is ever contacted.
    void send(const Session& session, std::function<void(std::optional<Failure>)> done) const;

    friend bool operator==(const AppSuggestion&, const AppSuggestion&) = default;
};
