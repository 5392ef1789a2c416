// A FIFO where a file is expected is turned away by a look at it, before any
// open: opening it, even without blocking, would release a writer waiting on
// the other end and lose what it writes.

#include "model/PathUtil.h"
#include "model/RegularFile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether anyone opened the watched file since the watch began; events are
// queued by the open itself, so nothing is waited for.
bool wasOpened(int watch) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) return true;
        at += ssize_t(sizeof(inotify_event) + event->len);
    }
    return false;
}

} // namespace

class RegularFileTest : public QObject {
    Q_OBJECT

private slots:
    void aFifoIsNeverOpened_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("fifo") << false;
        QTest::newRow("link to a fifo") << true;
    }
    void aFifoIsNeverOpened() {
        QFETCH(bool, throughLink);
        QTemporaryDir dir;
        const QByteArray fifo = PathUtil::encodeName(dir.filePath("fifo"));
        QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
        QString path = PathUtil::decodeName(fifo);
        if (throughLink) {
            path = dir.filePath("link");
            QVERIFY(QFile::link(PathUtil::decodeName(fifo), path));
        }
        // A writer that waits in open() until some reader comes.
        QProcess writer;
        writer.start("/bin/sh", {"-c", "printf written > \"$1\"", "sh", PathUtil::decodeName(fifo)});
        QVERIFY(writer.waitForStarted());
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, fifo.constData(), IN_OPEN) >= 0);

        const RegularFile::Read read = RegularFile::read(path, 1000);

        QVERIFY(!read.bytes);
        QCOMPARE(read.error, QString("Not a regular file"));
        const bool opened = wasOpened(watch);
        ::close(watch);
        QVERIFY2(!opened, "the FIFO was opened");

        // The writer still waits for its reader, and what it writes arrives whole.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(reader >= 0);
        QByteArray received;
        char chunk[64];
        ssize_t n;
        while ((n = ::read(reader, chunk, sizeof chunk)) > 0)
            received.append(chunk, n);
        ::close(reader);
        QCOMPARE(received, QByteArray("written"));
        QVERIFY(writer.waitForFinished());
        QCOMPARE(writer.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regularfile.moc"
