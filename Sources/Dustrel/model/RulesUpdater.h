#pragma once

#include "model/Models.h"
#include "model/SignedRulesCatalog.h"
#include "platform/UserDefaults.h"

#include <QFuture>
#include <QMutex>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QUrl>
#include <exception>
#include <functional>
#include <optional>

// Keeps the downloaded catalogue up to date.
//
// Threads: a check runs on the updater's own worker thread (a one-thread pool,
// so checks run one at a time); `check` only schedules it and returns a QFuture
// at once, so any thread may call it. The main thread awaits the result without
// blocking through a continuation bound to a QObject of that thread:
//
//     RulesUpdater::shared().check(false, RulesUpdater::configuredURL())
//         .then(model, [](std::optional<RulesUpdater::Outcome> outcome) { ... })
//         .onFailed(model, [](const std::exception& error) { ... });
//
// A background thread may simply call result(), which rethrows the check's error.
// Concurrent callers share the check in flight: they get the same future, hence
// the same outcome or the same error. `load`, `minimumVersion` and `didInstall`
// run on the worker thread.
class RulesUpdater {
public:
    struct Outcome {
        enum Kind { updated, current };
        Kind kind = current;
        qint64 version = 0;

        static Outcome makeUpdated(qint64 v) { return {updated, v}; }
        static Outcome makeCurrent(qint64 v) { return {current, v}; }
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };

    // A refused download. The cache and the active catalogue are unchanged.
    class UpdateError : public std::exception {
    public:
        enum Kind { http, invalid, tooLarge, badSignature };
        Kind kind;
        int status = 0;  // http: the status code, 0 when the answer was no HTTP response
        QString message; // invalid: "Invalid response", "Invalid catalogue URL" or the warnings

        static UpdateError makeHttp(int status);
        static UpdateError makeInvalid(const QString& message);
        static UpdateError makeTooLarge();
        static UpdateError makeBadSignature();

        QString description() const;
        const char* what() const noexcept override { return text.constData(); }

    private:
        UpdateError(Kind kind, int status, const QString& message);
        QByteArray text;
    };

    // The network or the cache folder failed: the system's own message.
    class TransportError : public std::runtime_error {
    public:
        explicit TransportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    };
    class WriteError : public std::runtime_error {
    public:
        explicit WriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
    };

    // Fetches a signed catalogue; runs on the worker thread and may block.
    using Load = std::function<SignedRulesCatalog(const QUrl&)>;

    // How `download` talks to the server. Tests trust their own certificate
    // authority through `tls`; TLS errors are never ignored.
    static constexpr int defaultResourceTimeoutMs = 12'000;
    struct Transport {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        int requestTimeoutMs = 8'000;                     // no data for this long ends the request
        int resourceTimeoutMs = defaultResourceTimeoutMs; // one fetch, redirects included
    };

    static constexpr qsizetype maxBodyBytes = 2'700'000;
    static constexpr qsizetype maxSignatureBodyBytes = 1'024;
    static constexpr double checkInterval = 86'400; // seconds between unforced checks of one URL

    RulesUpdater(const QString& cacheDirectory, const QList<QByteArray>& publicKeys,
                 std::function<qint64()> minimumVersion, std::function<void()> didInstall,
                 const UserDefaults& defaults, Load load = defaultLoad());
    ~RulesUpdater(); // waits for the check in flight
    RulesUpdater(const RulesUpdater&) = delete;
    RulesUpdater& operator=(const RulesUpdater&) = delete;

    // The one updater of the program: the cache folder, the built-in keys, the
    // active catalogue's version as the floor, Rules::reload() after an install.
    static RulesUpdater& shared();

    // The built-in catalogue URL.
    static QUrl officialURL();
    // DUSTREL_RULES_URL when set, else the "rulesURL" setting, else officialURL;
    // the chosen text must be an https URL with a host, or officialURL is used.
    static QUrl configuredURL();

    // Checks `url`, at most once a day per URL unless `force`. The future gives
    // nothing when the check was skipped, and fails with the check's error.
    QFuture<std::optional<Outcome>> check(bool force, const QUrl& url);

    // One HTTPS download: the signed envelope, or a bare catalogue with its
    // detached signature at the same URL with ".sig" added to the path.
    static SignedRulesCatalog download(const QUrl& url);
    static SignedRulesCatalog download(const QUrl& url, const Transport& transport);
    static Load defaultLoad();

    // The stored catalogue in `folder` when it passes every check, else nothing.
    static std::optional<Rules> cachedRules(const QString& folder, const QList<QByteArray>& publicKeys);
    // $XDG_DATA_HOME/Dustrel (default ~/.local/share/Dustrel).
    static QString cacheDirectory();
    // The accepted raw 32-byte Ed25519 public keys, built in.
    static QList<QByteArray> publicKeys();
    // The bytes of a detached signature file, trimmed and strictly base64-decoded.
    static std::optional<QByteArray> decodeSignature(const QByteArray& file);

private:
    Outcome installIfNewer(const QUrl& url);

    const QString folder;
    const QList<QByteArray> keys;
    const std::function<qint64()> minimumVersion;
    const std::function<void()> didInstall;
    const Load load;
    const UserDefaults defaults;

    QMutex mutex; // guards inFlight and the check records in `defaults`
    std::optional<QFuture<std::optional<Outcome>>> inFlight;
    QThreadPool worker;
};
