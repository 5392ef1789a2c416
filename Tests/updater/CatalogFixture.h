#pragma once

#include "model/SignedRulesCatalog.h"

#include <QByteArray>
#include <QString>

// An Ed25519 key pair made for one test run, so catalogues can be signed here.
struct TestKeyPair {
    QByteArray publicKey;
    QByteArray secretKey;

    static TestKeyPair make();
    QByteArray sign(const QByteArray& data) const;
    SignedRulesCatalog signedCatalog(const QByteArray& rules) const { return {rules, sign(rules)}; }
};

// A catalogue document that validates without warnings.
QByteArray cleanCatalog(qint64 version);
// A catalogue whose one location names a brand that no table holds.
QByteArray catalogWithOneWarning(int version);
// The warning that catalogWithOneWarning gives.
QString oneWarningText();

void writeFile(const QString& path, const QByteArray& data);
QByteArray readFile(const QString& path);
