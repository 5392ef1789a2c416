// The explorer's Delete and Move to Trash act on the place that was chosen,
// as it is when the user answers: a folder on its way that became a link while
// the question was open leads nowhere else; the question's answer swaps it
// here, so the test is the same every run.

#include "CleanupFixture.h"

#include "platform/Trash.h"

#include <QTest>

using namespace CleanupFixture;

namespace {

QString h() {
    return PathUtil::home();
}

QString trashFiles() {
    return Trash::homeTrash() + QStringLiteral("/files");
}

} // namespace

class ExplorerRemovalTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!isThrowAwayHome()) QSKIP("works only in the throw-away home of run-test.sh");
        emptyFolder(h());
        QDir(Trash::homeTrash()).removeRecursively();
    }

    void aFolderOnTheWaySwappedDuringTheQuestion_data() {
        QTest::addColumn<bool>("permanently");
        QTest::addColumn<QString>("swapped"); // relative to home; empty: nothing changes
        QTest::newRow("Delete, nothing swapped") << true << "";
        QTest::newRow("Move to Trash, nothing swapped") << false << "";
        QTest::newRow("Delete, the parent swapped") << true << "work/app";
        QTest::newRow("Move to Trash, the parent swapped") << false << "work/app";
        QTest::newRow("Delete, a folder higher up swapped") << true << "work";
        QTest::newRow("Move to Trash, a folder higher up swapped") << false << "work";
    }
    void aFolderOnTheWaySwappedDuringTheQuestion() {
        QFETCH(bool, permanently);
        QFETCH(QString, swapped);
        const QByteArray home = bytes(h());
        // The chosen folder, with a read-only folder and a link out of it inside.
        for (const char* folder : {"/work", "/work/app", "/work/app/cache", "/work/app/cache/ro"})
            QVERIFY(makeFolder(home + folder));
        QVERIFY(writeFile(home + "/work/app/cache/blob", QByteArray(64 * 1024, 'c')));
        QVERIFY(writeFile(home + "/work/app/cache/ro/kept", "read-only\n"));
        QVERIFY(::chmod(home + "/work/app/cache/ro", 0555) == 0);
        // Where the swapped-in link leads: a folder of the same shape, not chosen.
        for (const char* folder : {"/other", "/other/app", "/other/app/cache"})
            QVERIFY(makeFolder(home + folder));
        QVERIFY(writeFile(home + "/other/app/cache/precious", "not chosen\n"));
        QVERIFY(::symlink((home + "/other").constData(), (home + "/work/app/cache/out").constData()) == 0);

        const QString chosen = h() + "/work/app/cache";
        auto questions = std::make_shared<QList<AlertSpec>>();
        auto atAnswer = std::make_shared<Tree>();
        AppServices s = AppServices::live();
        s.accessProbe = [] { return true; };
        s.currentRules = [] { return Rules(); };
        s.alert = [=](const AlertSpec& alert) {
            if (questions->isEmpty() && !swapped.isEmpty()) {
                const QByteArray place = home + '/' + swapped.toUtf8();
                const QByteArray target = home + "/other" + place.mid((home + "/work").size());
                if (::rename(place.constData(), (place + ".was").constData()) != 0 ||
                    ::symlink(target.constData(), place.constData()) != 0)
                    return -1;
            }
            if (questions->isEmpty()) *atAnswer = snapshot(h());
            questions->append(alert);
            return 0;
        };
        AppModel model(s);
        const auto cache = node(chosen, 200'000);
        ScanResult r;
        r.root =
            node(h(), 1'000'000, {node(h() + "/work", 200'000, {node(h() + "/work/app", 200'000, {cache})})});
        model.setResult(r);
        model.remove(cache, permanently);
        QVERIFY(QTest::qWaitFor([&] { return !model.deleting(); }, 60'000));
        QVERIFY(!questions->isEmpty());

        const Tree after = snapshot(h());
        if (swapped.isEmpty()) {
            QCOMPARE(questions->size(), 1);
            const Tree expected = without(*atAnswer, {"work/app/cache"});
            QVERIFY2(after == expected, qPrintable(difference(expected, after)));
            QCOMPARE(QFileInfo::exists(trashFiles() + "/cache"), !permanently);
            QCOMPARE(model.result()->root->size, qint64(800'000));
            return;
        }
        // Nothing moved or went, on either side of the link; the user is told why.
        QVERIFY2(after == *atAnswer, qPrintable(difference(*atAnswer, after)));
        QVERIFY(!QFileInfo::exists(trashFiles() + "/cache"));
        QCOMPARE(questions->size(), 2);
        QVERIFY2(questions->last().informative.contains(QLatin1String("link ~/") + swapped),
                 qPrintable(questions->last().informative));
        QCOMPARE(model.result()->root->size, qint64(1'000'000));
    }
};

QTEST_GUILESS_MAIN(ExplorerRemovalTest)
#include "tst_explorerremoval.moc"
