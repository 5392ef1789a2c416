/*
 * Makes a throwaway Ed25519 key pair with openssl, has the sign-rules script sign two catalogues
 * with it, and reads each one back through RulesUpdater::cachedRules with that public key as the
 * sole accepted one. Each form gets its own folder and its own version number, 9 or 8, so one
 * form's result cannot pass for the other's.
 */
#include "CatalogFixture.h"
#include "model/RulesUpdater.h"
#include "model/Shell.h"

#include <QTemporaryDir>
#include <QtTest>

// The publishing script signs what the program accepts, in both forms.
class TestSignRules : public QObject {
    Q_OBJECT
private slots:
    void signsBothForms();
};

void TestSignRules::signsBothForms() {
    QTemporaryDir dir;
    const QString key = dir.filePath("signing.pem");
    const QString publicDer = dir.filePath("public.der");
    QVERIFY(Shell::run("/usr/bin/openssl", {"genpkey", "-algorithm", "ed25519", "-out", key}, 60).ok);
    QVERIFY(Shell::run("/usr/bin/openssl",
                       {"pkey", "-in", key, "-pubout", "-outform", "DER", "-out", publicDer}, 60)
                .ok);
    // An Ed25519 public key in DER is a short header followed by the 32 raw key bytes, so the tail
    // is the key itself.
    const QByteArray publicKey = readFile(publicDer).right(32);

    const QString catalogue = dir.filePath("catalog.json");
    writeFile(catalogue, cleanCatalog(9));
    const QString script = QStringLiteral(DUSTREL_SOURCE_DIR "/scripts/sign-rules");

    const QString envelope = dir.filePath("cache/rules-catalog.json");
    writeFile(envelope, {});
    QVERIFY(Shell::run("/bin/sh", {script, key, catalogue, envelope}, 60).ok);
    QCOMPARE(RulesUpdater::cachedRules(dir.filePath("cache"), {publicKey})->version, 9);

    const QString legacy = dir.filePath("legacy");
    writeFile(legacy + "/rules.json", cleanCatalog(8));
    QVERIFY(Shell::run("/bin/sh", {script, "--detached", key, legacy + "/rules.json"}, 60).ok);
    QCOMPARE(RulesUpdater::cachedRules(legacy, {publicKey})->version, 8);
}

QTEST_GUILESS_MAIN(TestSignRules)
#include "tst_signrules.moc"
