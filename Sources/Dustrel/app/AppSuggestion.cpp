/*
 * Builds a request for support of an application, posts it as JSON and decides whether the server
 * confirmed it. A folder has to pass SuggestedFolder::make before AppSuggestion::make copies it
 * into a message. send() then serialises the message, and judge() examines the finished reply.
 * Failures are not thrown: they reach the caller through the callback, which runs from the event
 * loop and not inside send().
 */
#include "app/AppSuggestion.h"

#include "model/Localization.h"
#include "model/PathUtil.h"
#include "model/RulesPolicy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>

namespace {

using Failure = AppSuggestion::Failure;

Failure badServerResponse() {
    // The exchange itself worked, so the network error stays NoError; callers have to tell
    // failures apart by kind.
    return {Failure::Kind::badServerResponse, QNetworkReply::NoError,
            translated(QStringLiteral("The server's answer was not understood."))};
}

// Returns nothing when the message is confirmed. Call it once, after the reply has finished, since
// readAll() consumes the body.
std::optional<Failure> judge(QNetworkReply* reply, const QUrl& sent, const QString& expectedID) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int code = status.isValid() ? status.toInt() : 0;
    // Without an answer, or with an accepted one broken off, the transport failed;
    // any other status is an answer that did not confirm the message.
    if (reply->error() != QNetworkReply::NoError && (code == 0 || code == 200 || code == 201))
        return Failure{Failure::Kind::transport, reply->error(), reply->errorString()};
    // A 404 also sets reply->error(), but its status lets it past the test above and it ends here,
    // as does an unfollowed 302.
    if (code != 200 && code != 201) return badServerResponse();
    if (reply->url() != sent) return badServerResponse();
    const QJsonDocument body = QJsonDocument::fromJson(reply->readAll());
    const QJsonValue id = body.object().value(QStringLiteral("id"));
    // The isString() test matters: toString() on a missing or numeric id gives an empty text,
    // which would match an empty expected id. The comparison is case-sensitive.
    if (!body.isObject() || !id.isString() || id.toString() != expectedID) return badServerResponse();
    return std::nullopt;
}

} // namespace

std::optional<SuggestedFolder> SuggestedFolder::make(const QString& absolutePath, qint64 bytes) {
    const QString relative = PathUtil::abbreviate(absolutePath);
    if (!relative.startsWith(QLatin1String("~/"))) return std::nullopt;
    // Counts UTF-16 units with the leading "~/" included: 512 passes, 513 does not.
    if (relative.size() > 512) return std::nullopt;
    // A value from checkPath is a refusal, so the test is not inverted.
    if (RulesPolicy::checkPath(relative)) return std::nullopt;
    if (bytes < 0) return std::nullopt;
    return SuggestedFolder{relative, bytes};
}

AppSuggestion AppSuggestion::make(const QString& app, const std::optional<SuggestedFolder>& folder) {
    AppSuggestion message;
    message.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    message.app = app;
    // Path and size are set together or both left out.
    if (folder) {
        message.folder = folder->path;
        message.bytes = folder->bytes;
    }
    message.platform = platformName();
    message.osVersion = systemVersion();
    return message;
}

QString AppSuggestion::platformName() {
    return QStringLiteral("linux");
}

QString AppSuggestion::systemVersion() {
    static const QString version = [] {
        // "6.1.0-18-amd64" reads 6.1.0; missing numbers are 0.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"))
                .match(QSysInfo::kernelVersion());
        // An absent group counts as 0, so "6.8-rc1" gives 6.8.0 and a text with no leading digit
        // gives 0.0.0.
        const auto number = [&](int group) {
            return m.hasMatch() && m.hasCaptured(group) ? QString::number(m.captured(group).toLongLong())
                                                        : QStringLiteral("0");
        };
        return number(1) + QLatin1Char('.') + number(2) + QLatin1Char('.') + number(3);
    }();
    return version;
}

QUrl AppSuggestion::endpoint() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    // The macro must expand to a string literal. An empty one still builds, but send() then
    // refuses the endpoint for its missing host.
    url.setHost(QStringLiteral(DUSTREL_SUPPORT_HOST));
    url.setPath(QStringLiteral("/api/app-suggestions"));
    return url;
}

QByteArray AppSuggestion::json() const {
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("app"), app);
    if (folder) object.insert(QStringLiteral("folder"), *folder);
    // Presence decides, not the value: a measured size of 0 is still sent.
    if (bytes) object.insert(QStringLiteral("bytes"), *bytes);
    object.insert(QStringLiteral("platform"), platform);
    object.insert(QStringLiteral("osVersion"), osVersion);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void AppSuggestion::send(const Session& session, std::function<void(std::optional<Failure>)> done) const {
    const QUrl url = session.endpoint;
    // Checked before a request exists, so nothing leaves the machine in these cases. The zero
    // timer needs an event loop on the calling thread to deliver the failure.
    if (!session.manager || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        // Reported later, like every other outcome.
        QTimer::singleShot(0, [done] {
            done(Failure{Failure::Kind::transport, QNetworkReply::ProtocolUnknownError,
                         translated(QStringLiteral("The support service is not reachable over HTTPS."))});
        });
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A followed redirect could carry the user's folder path to another address; left unfollowed,
    // it reaches judge() as a status that is not accepted.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(session.timeoutMs);
    request.setSslConfiguration(session.tls);
    QNetworkReply* reply = session.manager->post(request, json());
    // Copied, like the URL and the callback, so this message may be destroyed before the reply
    // finishes.
    const QString expectedID = id;
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, url, expectedID, done] {
        // Deletion waits for the event loop, so judge() can still read the reply below.
        reply->deleteLater();
        done(judge(reply, url, expectedID));
    });
}
