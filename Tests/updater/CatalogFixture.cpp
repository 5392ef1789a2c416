/*
 * Gives the updater tests signed rule catalogues and plain file access. make starts libsodium and
 * creates the key pair, so it comes before sign, which needs the secret key. The catalogues are
 * JSON text with the version filled in, ready to be signed as bytes.
 */
#include "CatalogFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <sodium.h>

TestKeyPair TestKeyPair::make() {
    // sodium_init returns 1 when the library is already running, so only a negative value is a
    // failure and make can be called repeatedly.
    if (sodium_init() < 0) qFatal("libsodium failed to start");
    TestKeyPair pair;
    // libsodium writes through bare pointers and checks no length, so both buffers get their full
    // size first.
    pair.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    pair.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

QByteArray TestKeyPair::sign(const QByteArray& data) const {
    // Ed25519 signatures have a fixed length, so the buffer is sized up front and no length is
    // asked back.
    QByteArray signature(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return signature;
}

QByteArray cleanCatalog(qint64 version) {
    return QStringLiteral(R"({"schema":1,"version":%1,"locations":[]})").arg(version).toUtf8();
}

QByteArray catalogWithOneWarning(int version) {
    return QStringLiteral(
               R"({"schema":1,"version":%1,"locations":[{"id":"odd","title":"Odd","brand":"nosuchbrand",)"
               R"("category":"other","safety":"review","paths":["~/odd-cache"],"note":"n"}]})")
        .arg(version)
        .toUtf8();
}

QString oneWarningText() {
    // Repeats the id and the brand from catalogWithOneWarning; a change to either there has to be
    // made here too.
    return QStringLiteral("location odd: unknown brand nosuchbrand");
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed check marks the running test as failed but returns only from this function, so the
    // caller goes on.
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(data), data.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
