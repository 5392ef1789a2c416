/*
 * Fetches a signed catalogue, verifies it and keeps it in a cache folder, from which later starts
 * read it back. check() decides whether a fetch is due and hands it to a single worker thread,
 * where installIfNewer() loads, verifies, compares versions, stores and then calls didInstall.
 * cachedRules() puts what it reads through the same limits, signature and warning checks as a
 * download, so being in the folder earns a file nothing. The mutex covers the in-flight future and
 * the record of the last check.
 */
#include "model/RulesUpdater.h"

#include "model/RegularFile.h"
#include "platform/Clock.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Holds catalogue and signature together, so one file replacement updates both. The two legacy
// files are only read here; installs write the envelope alone.
const QString envelopeFile = QStringLiteral("rules-catalog.json");
const QString legacyFile = QStringLiteral("rules.json");
const QString legacySignatureFile = QStringLiteral("rules.json.sig");

const QString lastCheckKey = QStringLiteral("rulesLastCheck");
const QString lastCheckedURLKey = QStringLiteral("rulesLastCheckedURL");
const QString rulesURLKey = QStringLiteral("rulesURL");

// The counterpart of the key that signs published catalogues. It is no secret;
// being built in is what makes the signature mean anything.
const char* const builtInPublicKeys[] = {"6SfFQWz6YnyB3n1Z1Vlp8SAFcEoosziELCDJRk4AW28="};

// The cache is read at every start: anything but a small regular file there is ignored.
std::optional<QByteArray> readFile(const QString& path) {
    return RegularFile::read(path, RegularFile::cachedCatalogueLimit).bytes;
}

double secondsSince1970() {
    return Clock::now().toMSecsSinceEpoch() / 1000.0;
}

} // namespace

// MARK: errors

RulesUpdater::UpdateError::UpdateError(Kind kind, int status, const QString& message)
    : kind(kind), status(status), message(message), text(description().toUtf8()) {}

// A status of 0 stands for a reply that was not HTTP at all, and description() words it
// differently.
RulesUpdater::UpdateError RulesUpdater::UpdateError::makeHttp(int status) {
    return {http, status, {}};
}
RulesUpdater::UpdateError RulesUpdater::UpdateError::makeInvalid(const QString& message) {
    return {invalid, 0, message};
}
RulesUpdater::UpdateError RulesUpdater::UpdateError::makeTooLarge() {
    return {tooLarge, 0, {}};
}
RulesUpdater::UpdateError RulesUpdater::UpdateError::makeBadSignature() {
    return {badSignature, 0, {}};
}

QString RulesUpdater::UpdateError::description() const {
    // The constructor calls this to fill `text`, so it must not read `text` itself.
    switch (kind) {
    case http:
        return status == 0 ? QStringLiteral("The catalogue server sent no HTTP response")
                           : QStringLiteral("The catalogue server answered with status %1").arg(status);
    case invalid:
        return message;
    case tooLarge:
        return QStringLiteral("The catalogue is too large or its signature has the wrong length");
    case badSignature:
        return QStringLiteral("The catalogue's signature is missing or does not verify");
    }
    return message;
}

// MARK: the cache

QString RulesUpdater::cacheDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Dustrel");
}

QList<QByteArray> RulesUpdater::publicKeys() {
    QList<QByteArray> keys;
    for (const char* text : builtInPublicKeys)
        if (auto key = SignedRulesCatalog::decodeBase64(QByteArray(text))) keys.append(*key);
    return keys;
}

std::optional<QByteArray> RulesUpdater::decodeSignature(const QByteArray& file) {
    // Whitespace around the signature, such as a line break at the end of the file, is stripped
    // before decoding.
    return SignedRulesCatalog::decodeBase64(QString::fromUtf8(file).trimmed().toUtf8());
}

namespace {

// The catalogue when it is within the limits, signed by one of the keys and
// validates without a single warning.
std::optional<Rules> verified(const SignedRulesCatalog& catalog, const QList<QByteArray>& keys) {
    // Limits and signature come before parsing, so bytes that no key has signed never reach the
    // parser.
    if (!catalog.withinLimits() || !catalog.isSignedByAnyOf(keys)) return std::nullopt;
    try {
        Rules rules =
            Rules::parse(catalog.rules, Rules::Source::of(Rules::Source::downloaded), false, std::nullopt);
        if (!rules.warnings.isEmpty()) return std::nullopt;
        return rules;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

std::optional<Rules> RulesUpdater::cachedRules(const QString& folder, const QList<QByteArray>& publicKeys) {
    const QDir dir(folder);
    // An envelope that is missing, can't be decoded or fails verification is passed over, and the
    // legacy pair gets its turn.
    if (auto json = readFile(dir.filePath(envelopeFile)))
        if (auto envelope = SignedRulesCatalog::decode(*json))
            if (auto rules = verified(*envelope, publicKeys)) return rules;

    const auto rules = readFile(dir.filePath(legacyFile));
    const auto signatureFile = readFile(dir.filePath(legacySignatureFile));
    if (!rules || !signatureFile) return std::nullopt;
    const auto signature = decodeSignature(*signatureFile);
    if (!signature) return std::nullopt;
    return verified({*rules, *signature}, publicKeys);
}

// MARK: configuration

QUrl RulesUpdater::officialURL() {
    return QUrl(QStringLiteral(DUSTREL_RULES_URL_DEFAULT));
}

QUrl RulesUpdater::configuredURL() {
    QString text;
    if (qEnvironmentVariableIsSet("DUSTREL_RULES_URL"))
        text = qEnvironmentVariable("DUSTREL_RULES_URL");
    else if (const UserDefaults defaults = UserDefaults::standard(); defaults.contains(rulesURLKey))
        text = defaults.value(rulesURLKey).toString();
    else
        return officialURL();

    // A variable that is set but empty still beats the stored setting: its text fails the test
    // below and the official address is used. So does "HTTPS:" in capitals.
    const QUrl url(text, QUrl::StrictMode);
    // The scheme must be written exactly "https"; QUrl itself would lower-case it.
    if (!url.isValid() || !text.startsWith(QLatin1String("https:")) || url.host().isEmpty())
        return officialURL();
    return url;
}

// MARK: the check

RulesUpdater::RulesUpdater(const QString& cacheDirectory, const QList<QByteArray>& publicKeys,
                           std::function<qint64()> minimumVersion, std::function<void()> didInstall,
                           const UserDefaults& defaults, Load load)
    : folder(cacheDirectory), keys(publicKeys), minimumVersion(std::move(minimumVersion)),
      didInstall(std::move(didInstall)), load(std::move(load)), defaults(defaults) {
    // One thread makes installs run one after another, so two never compare versions and write the
    // envelope at the same time.
    worker.setMaxThreadCount(1);
}

RulesUpdater::~RulesUpdater() {
    // The queued task uses this object's members, so they must outlive it.
    worker.waitForDone();
}

RulesUpdater& RulesUpdater::shared() {
    // Never destroyed: a check may still be running while the program exits.
    static RulesUpdater* const updater = new RulesUpdater(
        cacheDirectory(), publicKeys(), [] { return Rules::current().version; }, [] { Rules::reload(); },
        UserDefaults::standard());
    return *updater;
}

QFuture<std::optional<RulesUpdater::Outcome>> RulesUpdater::check(bool force, const QUrl& url) {
    QMutexLocker lock(&mutex);
    // A caller arriving during a check shares its future, whatever `url` and `force` it passed.
    if (inFlight) return *inFlight;

    const QString urlText = url.toString(QUrl::FullyEncoded);
    const double lastCheck = defaults.value(lastCheckKey).toDouble();
    // Skipped only when not forced, the last check was for this same address and checkInterval has
    // not passed. The ready future then holds an empty optional, which tells a skipped check from
    // an outcome.
    if (!force && defaults.contains(lastCheckedURLKey) &&
        defaults.value(lastCheckedURLKey).toString() == urlText &&
        secondsSince1970() - lastCheck < checkInterval)
        return QtFuture::makeReadyFuture(std::optional<Outcome>());

    // QPromise can't be copied; the shared pointer lets the lambda carrying it be copied.
    auto promise = std::make_shared<QPromise<std::optional<Outcome>>>();
    promise->start();
    inFlight = promise->future();
    // The mutex is still held here, so even a task that ends at once can't reset `inFlight` before
    // the return below has copied it.
    worker.start([this, promise, url, urlText] {
        std::optional<Outcome> outcome;
        std::exception_ptr error;
        try {
            outcome = installIfNewer(url);
        } catch (...) {
            // Kept rather than passed on at once, so that the bookkeeping below runs after a
            // failure too.
            error = std::current_exception();
        }
        {
            // A failed check counts as a check for the daily limit too.
            QMutexLocker lock(&mutex);
            defaults.setValue(lastCheckKey, secondsSince1970());
            defaults.setValue(lastCheckedURLKey, urlText);
            // Cleared before the promise finishes, so whoever wakes on the result can start a new
            // check instead of getting this finished one.
            inFlight.reset();
        }
        // Done after the mutex is released: a continuation may run right here and call check(),
        // which takes the same mutex.
        if (error)
            promise->setException(error);
        else
            promise->addResult(outcome);
        promise->finish();
    });
    return *inFlight;
}

RulesUpdater::Outcome RulesUpdater::installIfNewer(const QUrl& url) {
    const SignedRulesCatalog catalog = load(url);
    if (!catalog.withinLimits()) throw UpdateError::makeTooLarge();
    if (!catalog.isSignedByAnyOf(keys)) throw UpdateError::makeBadSignature();

    const Rules rules =
        Rules::parse(catalog.rules, Rules::Source::of(Rules::Source::downloaded), false, std::nullopt);
    // cachedRules() turns down a catalogue with warnings, so storing one would only replace a
    // usable envelope with one that is ignored.
    if (!rules.warnings.isEmpty()) throw UpdateError::makeInvalid(rules.warnings.join(QLatin1Char('\n')));

    const auto stored = cachedRules(folder, keys);
    // The higher of the version in use and the stored one. With 12 in use and 14 stored the floor
    // is 14: a download of 13 or 14 reports current and only 15 installs, so an old catalogue
    // can't come back on its still valid signature.
    const qint64 floor = std::max(minimumVersion(), stored ? stored->version : qint64(0));
    if (rules.version <= floor) return Outcome::makeCurrent(floor);

    if (!QDir().mkpath(folder))
        throw WriteError(QStringLiteral("Could not create the catalogue folder %1").arg(folder));
    // QSaveFile writes to a temporary file and replaces the envelope only on commit, so a failure
    // on the way leaves the previous one whole.
    QSaveFile file(QDir(folder).filePath(envelopeFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(catalog.encode()) < 0 || !file.commit())
        throw WriteError(QStringLiteral("Could not write %1: %2").arg(file.fileName(), file.errorString()));

    // Must follow the commit: shared() reloads the rules here, and the reload has to find the new
    // envelope. It runs on the worker thread.
    didInstall();
    return Outcome::makeUpdated(rules.version);
}
