#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// A downloaded catalogue with its Ed25519 signature: the form in which it travels
// and is stored ("rules-catalog.json"), a JSON object {"rules": base64,
// "signature": base64}.
struct SignedRulesCatalog {
    QByteArray rules;     // the catalogue document, exactly as signed
    QByteArray signature; // RFC 8032 signature of `rules`

    // The same limits wherever a signed catalogue is verified.
    static constexpr qsizetype maxRulesBytes = 2'000'000;
    static constexpr qsizetype signatureBytes = 64;

    // Nothing unless the bytes are a JSON object whose "rules" and "signature"
    // members are both strict base64 strings; other members are ignored.
    static std::optional<SignedRulesCatalog> decode(const QByteArray& json);
    // Compact JSON, base64 without line breaks.
    QByteArray encode() const;

    bool withinLimits() const;
    // True when any of the raw 32-byte public keys verifies the signature; keys
    // of the wrong length or that are no valid point are skipped.
    bool isSignedByAnyOf(const QList<QByteArray>& publicKeys) const;

    // Standard base64 with padding, nothing else: a character outside the
    // alphabet, white space or a wrong padding gives nothing.
    static std::optional<QByteArray> decodeBase64(const QByteArray& text);

    friend bool operator==(const SignedRulesCatalog&, const SignedRulesCatalog&) = default;
};
