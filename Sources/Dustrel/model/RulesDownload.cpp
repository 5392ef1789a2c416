// The HTTPS side of the updater: one GET per fetch, redirects followed by hand so
// that each hop is checked, and the body limit enforced while data arrives.

#include "model/RulesUpdater.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

constexpr int maxRedirects = 10;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

RulesUpdater::UpdateError invalidResponse() {
    return RulesUpdater::UpdateError::makeInvalid(QStringLiteral("Invalid response"));
}

// What one request left behind once its reply has finished.
struct Exchange {
    int status = 0; // 0: no HTTP status arrived
    QUrl location;  // a redirect's target, resolved against the request
    QByteArray body;
    bool overLimit = false;
    bool timedOut = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
};

Exchange exchange(QNetworkAccessManager& manager, const QUrl& url, qsizetype limit,
                  const RulesUpdater::Transport& transport, int timeLeftMs) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transport.requestTimeoutMs);
    request.setSslConfiguration(transport.tls);

    Exchange result;
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);

    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        result.status = status.toInt();
        if (isRedirect(result.status)) {
            // Read raw: the typed header drops a relative target.
            const QUrl target = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode);
            if (target.isValid()) result.location = url.resolved(target);
        }
        // Only a 200 answer has a body worth reading; a declared length over the
        // limit is refused before any of it arrives.
        if (result.status != 200) {
            // An error status has already failed the reply; closing it drops the body.
            if (reply->error() == QNetworkReply::NoError)
                reply->abort();
            else
                reply->close();
        } else if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit) {
            result.overLimit = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        result.body += reply->read(limit + 1 - result.body.size());
        if (result.body.size() > limit) {
            result.overLimit = true;
            reply->abort();
        }
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);

    deadline.start(std::max(timeLeftMs, 0));
    if (!reply->isFinished()) loop.exec();

    if (result.status == 0)
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!result.overLimit && !result.timedOut && result.status == 200) {
        result.body += reply->read(limit + 1 - result.body.size());
        result.overLimit = result.body.size() > limit;
    }
    result.error = reply->error();
    result.errorText = reply->errorString();
    return result;
}

// One GET of at most `limit` body bytes over HTTPS only.
QByteArray fetch(QNetworkAccessManager& manager, QUrl url, qsizetype limit,
                 const RulesUpdater::Transport& transport) {
    QElapsedTimer clock;
    clock.start();
    for (int hop = 0;; ++hop) {
        // Plain HTTP is refused before anything is sent, redirects included.
        if (url.scheme() != QLatin1String("https")) throw invalidResponse();
        if (hop > maxRedirects) throw RulesUpdater::TransportError(QStringLiteral("Too many redirects"));

        const Exchange answer =
            exchange(manager, url, limit, transport, transport.resourceTimeoutMs - int(clock.elapsed()));
        if (answer.timedOut)
            throw RulesUpdater::TransportError(QStringLiteral("The catalogue download timed out"));
        if (answer.overLimit) throw invalidResponse();
        if (answer.error == QNetworkReply::OperationCanceledError ||
            answer.error == QNetworkReply::TimeoutError) {
            if (answer.status == 0 || answer.status == 200)
                throw RulesUpdater::TransportError(QStringLiteral("The catalogue download timed out"));
        }
        if (answer.status == 0) throw RulesUpdater::TransportError(answer.errorText);
        if (isRedirect(answer.status) && answer.location.isValid()) {
            url = answer.location;
            continue;
        }
        if (answer.status != 200) throw RulesUpdater::UpdateError::makeHttp(answer.status);
        // A connection that broke off mid-body must not pass as a short catalogue.
        if (answer.error != QNetworkReply::NoError) throw RulesUpdater::TransportError(answer.errorText);
        return answer.body;
    }
}

// The same URL with ".sig" added to its path; query and fragment stay.
QUrl signatureURL(const QUrl& catalogURL) {
    if (!catalogURL.isValid())
        throw RulesUpdater::UpdateError::makeInvalid(QStringLiteral("Invalid catalogue URL"));
    QUrl url = catalogURL;
    url.setPath(catalogURL.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::TolerantMode);
    if (!url.isValid()) throw RulesUpdater::UpdateError::makeBadSignature();
    return url;
}

// The request's own words for a host that has no address.
RulesUpdater::TransportError hostNotFound(const QUrl& url) {
    return RulesUpdater::TransportError(QCoreApplication::translate("QHttp", "Host %1 not found").arg(url.host()));
}

// Names under the reserved top-level domain "invalid" never resolve, neither
// here nor through a proxy (RFC 6761): nobody needs to be asked.
bool isReservedInvalid(const QString& host) {
    QString name = host.toLower();
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    return name == QLatin1String("invalid") || name.endsWith(QLatin1String(".invalid"));
}

// Fails as the network request would when the catalogue's host has no address
// and no proxy would look it up instead. Asked before the request exists: the
// TLS libraries and their configuration load with the first HTTPS request, a
// few megabytes that an offline start does without.
void refuseUnknownHost(const QUrl& url, int timeoutMs) {
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) return;
    if (isReservedInvalid(url.host())) throw hostNotFound(url);
    for (const QNetworkProxy& proxy : QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)))
        if (proxy.type() != QNetworkProxy::NoProxy && proxy.type() != QNetworkProxy::DefaultProxy) return;
    // Bounded like the request itself: a resolver that never answers must not
    // hold the check, nor a quit that waits for it, longer than a download may.
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    std::optional<QHostInfo> lookup;
    const int id = QHostInfo::lookupHost(url.host(), &loop, [&](const QHostInfo& info) {
        lookup = info;
        loop.quit();
    });
    deadline.start(std::max(timeoutMs, 0));
    if (!lookup) loop.exec();
    if (!lookup) {
        QHostInfo::abortHostLookup(id);
        throw RulesUpdater::TransportError(QStringLiteral("The catalogue download timed out"));
    }
    if (lookup->error() == QHostInfo::NoError && !lookup->addresses().isEmpty()) return;
    throw hostNotFound(url);
}

SignedRulesCatalog downloadOver(const QUrl& url, const RulesUpdater::Transport& transport) {
    // A manager per download keeps nothing between downloads: no cache, no
    // cookies, no connections; its replies go with it on every way out.
    QNetworkAccessManager manager;
    manager.setAutoDeleteReplies(false);
    const QByteArray body = fetch(manager, url, RulesUpdater::maxBodyBytes, transport);
    if (auto envelope = SignedRulesCatalog::decode(body)) return *envelope;

    const QByteArray signatureFile =
        fetch(manager, signatureURL(url), RulesUpdater::maxSignatureBodyBytes, transport);
    const auto signature = RulesUpdater::decodeSignature(signatureFile);
    if (!signature) throw RulesUpdater::UpdateError::makeBadSignature();
    return {body, *signature};
}

} // namespace

SignedRulesCatalog RulesUpdater::download(const QUrl& url, const Transport& transport) {
    refuseUnknownHost(url, transport.resourceTimeoutMs);
    return downloadOver(url, transport);
}

SignedRulesCatalog RulesUpdater::download(const QUrl& url) {
    // The default transport reads the system's TLS configuration: only once the host is known.
    refuseUnknownHost(url, defaultResourceTimeoutMs);
    return downloadOver(url, Transport());
}

RulesUpdater::Load RulesUpdater::defaultLoad() {
    return [](const QUrl& url) { return download(url); };
}
