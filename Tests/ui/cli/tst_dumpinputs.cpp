/*
 * Runs --dump on a temporary home in which one Ollama manifest is genuine and another is a FIFO or
 * a link to /dev/zero. The data function names the kind, and the test builds the home, points HOME
 * at it and gives the program 60 seconds. The run must end normally with exit code 0 and still
 * print the Ollama line.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

// --dump on homes holding things that look like files but are not.
class TestDumpInputs : public QObject {
    Q_OBJECT
private slots:
    void manifestsThatAreNoFiles_data();
    void manifestsThatAreNoFiles();
};

namespace {

// Creates the parent folders first, so a fixture can be written at any depth in one call.
void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) qFatal("cannot write fixture");
}

} // namespace

void TestDumpInputs::manifestsThatAreNoFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("device-link") << "device-link";
}

// A FIFO among the Ollama manifests, or a link to a device, is passed over:
// the report ends and still lists the real models.
void TestDumpInputs::manifestsThatAreNoFiles() {
    QFETCH(QString, kind);
    QTemporaryDir tmp;
    const QString home = tmp.path();
    const QString manifests = home + "/.ollama/models/manifests/registry.ollama.ai/library";
    // The layer size equals the size of the blob written next, 25000000 bytes.
    write(manifests + "/llama/8b", R"({"layers":[{"size":25000000}],"config":{"size":100}})");
    write(home + "/.ollama/models/blobs/sha256-1", QByteArray(25'000'000, 'w'));
    QDir().mkpath(manifests + "/odd");
    const QString odd = manifests + "/odd/latest";
    if (kind == "fifo")
        QVERIFY(mkfifo(QFile::encodeName(odd).constData(), 0644) == 0);
    else
        QVERIFY(QFile::link("/dev/zero", odd));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    process.setProcessEnvironment(env);
    process.start(DUSTREL_BINARY, {"--dump"});
    const bool ended = process.waitForFinished(60'000);
    // The check below leaves the function on failure, so a hung child is ended first.
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "the report never ended");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.contains("  Ollama models  "), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestDumpInputs)
#include "tst_dumpinputs.moc"
