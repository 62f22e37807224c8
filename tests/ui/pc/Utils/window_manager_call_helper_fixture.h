#pragma once

#include "Dialogs/message_window.h"
#include "Providers/factory.h"
#include "Utils/sounds/sounds_player.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "libqml/components/communications/video_call.h"
#include "libqml/components/communications/window_manager_call_helper.h"
#include "libqml/qml_types.h"
#include "libqml/utils/style.h"
#include "notification_manager.h"
#include "support/comms_sessions.h"
#include "support/comms_window_rig.h"
#include "support/message_window_test_answer.h"
#include "support/scene_items.h"
#include "support/sim_fixtures.h"
#include "support/test_audio.h"
#include "vorn/actions/action.h"
#include "vorn/actions/action_data.h"
#include "vorn/actions/provider.h"
#include "vorn/backend/call_record.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/configuration/config_id.h"
#include "vorn/contacts/contacts.h"
#include "vorn/contacts/icontact.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/media_engine/call_controller_base.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/communications_domain.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>

using Vorn::Backend::Request;
using Vorn::Controllers::CommunicationSession;
using Vorn::MediaEngine::Call;
using Vorn::MediaEngine::CallBasePtr;
using Vorn::MediaEngine::CallControllerBase;
using Answer = Dialogs::MessageWindowTestAnswer;

// The account the call helper's tests sign in to, and a name meant to harm where it is shown.
namespace CallHelperScene {

inline const QString User = QStringLiteral("x@example.net");
inline const QString Hostile = QStringLiteral("<b>Boss</b><script>alert(1)</script>\u202Eevil");
// The same set apart from the sentence it goes into: its override cannot reach the rest.
inline const QString Isolated = QChar(0x2068) + Hostile + QChar(0x2069);

} // namespace CallHelperScene

using CallHelperScene::Hostile;
using CallHelperScene::Isolated;
using CallHelperScene::User;

// A window manager signed in to a live service, as the call helper's tests share it: each test
// case signs in afresh (signIn) and cleanup closes what it left.
class WindowManagerCallHelperFixture : public QObject
{
protected:
    // For initTestCase.
    void startProgram()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Zarn"));
        QML::registerQmlTypes();
    }

    // For cleanup: boxes left open by a test go (each deletes itself when closed), and the rig.
    void closeEverything()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<Dialogs::MessageWindow*>(widget))
                widget->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_Rig.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A configuration by id when one is given.
    void signIn(const QMap<int, QString>& config = {})
    {
        m_Rig = std::make_unique<CommsWindowRig>();
        QVERIFY(m_Rig->signInWired(
            SimFixtures::oneAccount(SimFixtures::json(
                "'contacts': [{'id': 1, 'firstName': 'Ada', 'lastName': 'Lovelace', 'numbers': {'work': '+49305551'}},"
                "  {'id': 2, 'name': 'Ben', 'numbers': {'work': '+4930486'}},"
                "  {'id': 3, 'firstName': 'Fay', 'lastName': 'Vance', 'im': 'fay@example.net',"
                "   'numbers': {'work': '+49 (30) 5550-106', 'extension': '106', 'mobile': '+49 170 555 1006'}}],"
                "'calls': {'noAnswerMs': 100, 'parties': [{'address': '+4930486', 'answer': 'busy'},"
                "  {'address': '+4930603', 'answer': 'refuse', 'afterMs': 50},"
                "  {'address': '+49 (30) 5550-106', 'answer': 'refuse', 'afterMs': 50},"
                "  {'address': '+4930480', 'answer': 'never'}]}")),
            config));
    }

    CommunicationSession* ringIn(const QString& number)
    {
        return sessionOfCall(m_Rig->sim.service->calls().ringIn(User, number));
    }

    // The user's Call from Phone to Ada, refused by the service with that error.
    void callFromPhoneRefused(Vorn::Backend::RequestError::Code refusal)
    {
        QVERIFY(m_Rig->sim.service->communications().setDeskPhoneRefusal(User, refusal));
        Vorn::Controllers::CommsSessionController* controller = m_Rig->sim.session->getCommsSessionController();
        Vorn::Contacts::IContact* ada = m_Rig->sim.session->contactsManager()->getContact(1);
        QVERIFY(ada);
        QSignalSpy failed(controller, &Vorn::Controllers::CommsSessionController::communicationFailed);
        Vorn::Actions::ActionData call(Vorn::Actions::Action::CallFromPhone);
        controller->actionTriggered(call, *ada);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(
            m_Rig->sim.service->requests(Request::StartCall).last().payload.value(QStringLiteral("media")).toString(),
            QStringLiteral("deskphone"));
    }

    // The session of the call the service reports with that id, once it has its call.
    CommunicationSession* sessionOfCall(int id)
    {
        return ::sessionOfCall(m_Rig->sim.session->getCommsSessionController(), id);
    }

    CallControllerBase* calls() const { return m_Rig->sim.session->getCallController(); }
    Utils::WindowManagerCallHelper* helper() const { return m_Rig->manager->getCallHelper(); }

    QML::Style m_Style;
    // The speaker the ringer and the ring-back play on.
    TestAudio m_Audio;
    std::unique_ptr<CommsWindowRig> m_Rig;
};
