#include "support/build_tree.h"
#include "support/leak_check.h"

#include <QProcess>
#include <QtTest>

// The leak checker and its suppressions together must still see a leak made in one of our own event
// callbacks, whichever event dispatcher runs them, and report nothing for a program that frees
// what it allocates.
class TestLeakDetection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
#ifndef ZARN_LEAK_CHECK
        QSKIP("needs the sanitizer build");
#endif
        QVERIFY2(qgetenv("LSAN_OPTIONS").contains("suppressions="), "the suppressions are not in use");
    }

    void timerCallbackLeak_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("noGlib");
        QTest::addColumn<bool>("reported");
        QTest::newRow("leak, glib dispatcher") << "leak" << false << true;
        QTest::newRow("leak, Qt's own dispatcher") << "leak" << true << true;
        QTest::newRow("clean, glib dispatcher") << "clean" << false << false;
        QTest::newRow("clean, Qt's own dispatcher") << "clean" << true << false;
    }

    void timerCallbackLeak()
    {
        QFETCH(QString, mode);
        QFETCH(bool, noGlib);
        QFETCH(bool, reported);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (noGlib)
            environment.insert(QStringLiteral("QT_NO_GLIB"), QStringLiteral("1"));
        else
            environment.remove(QStringLiteral("QT_NO_GLIB"));
        QProcess peer;
        peer.setProcessEnvironment(environment);
        peer.start(BuildTree::path(ZARN_LEAKING_PEER), {mode});
        QVERIFY(peer.waitForFinished(120000));
        const QByteArray errors = peer.readAllStandardError();
        QCOMPARE(peer.exitStatus(), QProcess::NormalExit);

        if (reported) {
            QVERIFY2(peer.exitCode() != 0, errors.constData());
            QVERIFY2(errors.contains("ERROR: LeakSanitizer: detected memory leaks"), errors.constData());
            QVERIFY2(errors.contains("Direct leak of 4242 byte(s) in 1 object(s)"), errors.constData());
            QVERIFY2(errors.contains("leakFromTimer"), errors.constData());
        } else {
            QVERIFY2(!errors.contains("LeakSanitizer"), errors.constData());
            QCOMPARE(peer.exitCode(), 0);
        }
    }

    // A block lost inside an image provider of ours is reported, although Qt's pixmap loading calls
    // the provider and Qt's own leaks there are suppressed; a provider that loses nothing leaves
    // nothing to report.
    void imageProviderLeak_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reported");
        QTest::newRow("leak") << "leak" << true;
        QTest::newRow("clean") << "clean" << false;
    }

    void imageProviderLeak()
    {
        QFETCH(QString, mode);
        QFETCH(bool, reported);

        QProcess scene;
        scene.start(BuildTree::path(ZARN_LEAKING_IMAGE_PROVIDER), {mode});
        QVERIFY(scene.waitForFinished(120000));
        const QByteArray errors = scene.readAllStandardError();
        QCOMPARE(scene.exitStatus(), QProcess::NormalExit);

        if (reported) {
            QVERIFY2(scene.exitCode() != 0, errors.constData());
            QVERIFY2(errors.contains("Direct leak of 4343 byte(s) in 1 object(s)"), errors.constData());
            QVERIFY2(errors.contains("leakFromImageProvider"), errors.constData());
            // Reached through the frame a suppression of Qt's pixmap leaks once named.
            QVERIFY2(errors.contains("QQuickPixmap::load"), errors.constData());
        } else {
            QVERIFY2(!errors.contains("LeakSanitizer"), errors.constData());
            QCOMPARE(scene.exitCode(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLeakDetection)
#include "tst_leak_detection.moc"
