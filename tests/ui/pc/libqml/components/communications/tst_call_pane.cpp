// The call pane alone over a signed-in session of the simulated service, without a window: a file
// handed to it plays into the session's call through a copy of its own.
#include "libqml/components/communications/call_pane.h"
#include "support/comms_window_rig.h"
#include "support/qml_test_main.h"
#include "vorn/backend/call_record.h"
#include "vorn/media_engine/call_base_ptr.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

using QML::Communications::CallPane;
using QML::Communications::PaneContext;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::CallBasePtr;

namespace {

const QByteArray Contacts
    = SimFixtures::json("'contacts': [{'id': 1, 'name': 'Ada Lovelace', 'numbers': {'work': '+49 30 1'}}]");

} // namespace

class TestCallPane : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileHandedToItPlaysIntoTheCall();

private:
    std::unique_ptr<CallPane> makePane() const;

    std::unique_ptr<CommsWindowRig> m_Rig;
    std::unique_ptr<QWidget> m_Window;
    QPointer<CommunicationSession> m_Session;
};

void TestCallPane::init()
{
    m_Rig = std::make_unique<CommsWindowRig>();
    m_Rig->signIn(SimFixtures::oneAccount(Contacts));
    Vorn::Backend::CallRecord record;
    record.address = QStringLiteral("+49 30 1");
    record.incoming = true;
    record.state = CallBasePtr::Incoming;
    record.type = CallBasePtr::AudioCall;
    const int id = m_Rig->sim.service->calls().ringIn(CommsWindowRig::user(), record);
    m_Session = m_Rig->waitForSession(id);
    QVERIFY(m_Session);
    QVERIFY(m_Rig->sim.service->calls().connectCall(CommsWindowRig::user(), id));
    QTRY_COMPARE(m_Session->callState(), int(CallBasePtr::Connected));
    m_Window = std::make_unique<QWidget>();
}

void TestCallPane::cleanup()
{
    m_Window.reset();
    m_Rig.reset();
}

std::unique_ptr<CallPane> TestCallPane::makePane() const
{
    return std::make_unique<CallPane>(
        PaneContext {m_Session.data(), m_Rig->sim.session.get(), m_Rig->factory.get(), m_Window.get()}, nullptr);
}

void TestCallPane::fileHandedToItPlaysIntoTheCall()
{
    std::unique_ptr<CallPane> pane = makePane();
    QSignalSpy started(pane.get(), &CallPane::startPlayingFileIntoCall);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("greeting.wav"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("RIFF....WAVE");
    file.close();

    pane->insertFileIntoCall(source);
    const auto played = [this] { return m_Rig->sim.service->calls().playedFiles(CommsWindowRig::user()); };
    QTRY_COMPARE(played().size(), 1);
    QCOMPARE(played().last().session, m_Session->getId());
    QVERIFY(played().last().name.startsWith(QLatin1String("sound_")));
    QCOMPARE(played().last().data, QByteArray("RIFF....WAVE"));
    QCOMPARE(started.count(), 1);
    // It played from the copy, not the user's file.
    QVERIFY(started.first().first().toString() != source);
}

ZARN_QML_TEST_MAIN(TestCallPane)
#include "tst_call_pane.moc"
