/*
 * Converts a signed catalogue between its JSON envelope and raw bytes, and checks its Ed25519
 * signature with libsodium. The signature covers the rules bytes exactly as decoded, so nothing
 * here parses or reformats them. Decoding checks neither sizes nor signature: withinLimits and
 * isSignedByAnyOf are separate calls.
 */
#include "model/SignedRulesCatalog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sodium.h>

namespace {

bool isBase64Letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

std::optional<QByteArray> base64Member(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) return std::nullopt;
    return SignedRulesCatalog::decodeBase64(value.toString().toUtf8());
}

bool sodiumReady() {
    // sodium_init gives 1 when the library is already set up, so only a negative result is a
    // failure. The static keeps the first result for the whole process.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

std::optional<QByteArray> SignedRulesCatalog::decodeBase64(const QByteArray& text) {
    // Empty text passes and decodes to no bytes.
    if (text.size() % 4 != 0) return std::nullopt;
    qsizetype padding = 0;
    // Counts at most two "=", so a third meets the letter check below: "QQ==" gives one byte,
    // "Q===" nothing.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    for (qsizetype i = 0; i < text.size() - padding; ++i)
        if (!isBase64Letter(text[i])) return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<SignedRulesCatalog> SignedRulesCatalog::decode(const QByteArray& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    auto rules = base64Member(object, "rules");
    auto signature = base64Member(object, "signature");
    if (!rules || !signature) return std::nullopt;
    return SignedRulesCatalog{*rules, *signature};
}

QByteArray SignedRulesCatalog::encode() const {
    QJsonObject object;
    object.insert(QStringLiteral("rules"), QString::fromLatin1(rules.toBase64()));
    object.insert(QStringLiteral("signature"), QString::fromLatin1(signature.toBase64()));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool SignedRulesCatalog::withinLimits() const {
    return rules.size() <= maxRulesBytes && signature.size() == signatureBytes;
}

bool SignedRulesCatalog::isSignedByAnyOf(const QList<QByteArray>& publicKeys) const {
    if (!sodiumReady() || signature.size() != crypto_sign_BYTES) return false;
    for (const QByteArray& key : publicKeys) {
        // The verify call takes no key length and reads a fixed number of bytes, so a shorter key
        // would be read past its end. Skipping it leaves the other keys their turn.
        if (key.size() != crypto_sign_PUBLICKEYBYTES) continue;
        const int status =
            crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                        reinterpret_cast<const unsigned char*>(rules.constData()),
                                        static_cast<unsigned long long>(rules.size()),
                                        reinterpret_cast<const unsigned char*>(key.constData()));
        if (status == 0) return true;
    }
    return false;
}
