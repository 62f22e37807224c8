#pragma once

#include "Providers/factory.h"
#include "libqml/components/communication_notification.h"
#include "libqml/components/communications/communications_window.h"
#include "libqml/components/communications/communications_window_manager.h"
#include "notification_manager.h"
#include "support/settings_store_fixture.h"
#include "support/sim_fixtures.h"
#include "support/sim_session.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/comms_session_controller.h"
#include "vorn/controllers/communication_session.h"
#include "vorn/media_engine/call_base_ptr.h"
#include "vorn/requests/request_channel.h"
#include "vorn/settings/settings.h"
#include "vorn/sim/calls_domain.h"
#include "vorn/sim/service.h"

#include <QPointer>
#include <QtTest>

#include <memory>

// A signed-in session of the simulated service with the communications-window manager and the
// factory a window needs, settings in temporary folders. It takes down what it made in the
// reverse order, the window first.
class CommsWindowRig
{
    // First made, last gone: everything below keeps its settings here.
    SettingsStoreFixture m_Stores {Vorn::Settings::User, Vorn::Settings::Data};

public:
    // The user of SimFixtures::oneAccount.
    static QString user() { return QStringLiteral("x@example.net"); }

    CommsWindowRig() = default;
    ~CommsWindowRig()
    {
        delete window;
        factory.reset();
        manager.reset();
        if (popups)
            popups->removeNotifications();
        popups.reset();
        sim.reset();
    }

    CommsWindowRig(const CommsWindowRig&) = delete;
    CommsWindowRig& operator=(const CommsWindowRig&) = delete;

    // Signs the user in on a service with these accounts; a configuration by id when one is given.
    void signIn(const QByteArray& accounts, const QMap<int, QString>& config = {}) { signIn(accounts, config, false); }

    // Signs in as signIn() does, with the manager announcing incoming calls through a popup stack
    // of its own and initialised with the session, as the application wires it. False when the
    // manager refuses the session.
    bool signInWired(const QByteArray& accounts, const QMap<int, QString>& config = {})
    {
        signIn(accounts, config, true);
        return manager->Initialize(sim.session.get(), factory.get());
    }

    Vorn::Controllers::CommsSessionController* controller() const { return sim.session->getCommsSessionController(); }
    Vorn::Sim::CallsDomain& calls() const { return sim.service->calls(); }

    // The user calls the address; the call's session once the service has announced it.
    Vorn::Controllers::CommunicationSession* place(
        const QString& address, const QString& media = QStringLiteral("audio")) const
    {
        const int before = controller()->commsList().size();
        controller()->getRequestChannel()->send(Vorn::Backend::Request::StartCall,
            {{QStringLiteral("addresses"), QStringList {address}}, {QStringLiteral("media"), media}}, controller(),
            nullptr, nullptr);
        if (!QTest::qWaitFor([&] { return controller()->commsList().size() > before; }))
            return nullptr;
        Vorn::Controllers::CommunicationSession* session = controller()->commsList().last();
        return QTest::qWaitFor([session] { return session->getCall() != nullptr; }) ? session : nullptr;
    }

    // The user's video call to the address, answered with video both ways; its session.
    Vorn::Controllers::CommunicationSession* placeVideo(const QString& address) const
    {
        using Vorn::MediaEngine::CallBasePtr;
        Vorn::Controllers::CommunicationSession* session = place(address, QStringLiteral("video"));
        if (!session)
            return nullptr;
        calls().connectCall(user(), session->getId());
        if (!QTest::qWaitFor([session] { return session->callState() == CallBasePtr::InACall; }))
            return nullptr;
        std::optional<Vorn::Backend::CallRecord> record = calls().call(user(), session->getId());
        if (!record)
            return nullptr;
        // Where the service has not reported video both ways, the report it would send.
        if (record->videoState != CallBasePtr::Connected) {
            record->videoState = CallBasePtr::Connected;
            session->getCall()->apply(*record);
        }
        return session->getCall()->getVideoState() == CallBasePtr::Connected ? session : nullptr;
    }

    // The session of the service's call with that id, once it carries the call.
    Vorn::Controllers::CommunicationSession* waitForSession(int id) const
    {
        Vorn::Controllers::CommunicationSession* found = nullptr;
        const bool arrived = QTest::qWaitFor([&] {
            found = controller()->findSession(id);
            return found && found->getCall();
        });
        return arrived ? found : nullptr;
    }

    // A call from the address, answered on the service; its session once it is connected.
    Vorn::Controllers::CommunicationSession* connectedCall(
        int type = Vorn::MediaEngine::CallBasePtr::AudioCall, const QString& address = QStringLiteral("+49 30 1")) const
    {
        Vorn::Backend::CallRecord record;
        record.address = address;
        record.incoming = true;
        record.state = Vorn::MediaEngine::CallBasePtr::Incoming;
        record.type = type;
        const int id = calls().ringIn(user(), record);
        Vorn::Controllers::CommunicationSession* session = waitForSession(id);
        if (!session || !calls().connectCall(user(), id))
            return nullptr;
        return QTest::qWaitFor([session] { return session->callState() == Vorn::MediaEngine::CallBasePtr::Connected; })
            ? session
            : nullptr;
    }

    // What a window gives its panes, for a pane made without one; the widget stands in for the window.
    QML::Communications::PaneContext paneContext(
        Vorn::Controllers::CommunicationSession* session, QWidget* window) const
    {
        return {session, sim.session.get(), factory.get(), window};
    }

    // A window for the session, built and activated as the manager does.
    QML::CommunicationsWindow* open(Vorn::Controllers::CommunicationSession* session)
    {
        window = new QML::CommunicationsWindow(sim.session.get(), session, factory.get(), false);
        window->Activate();
        if (session && session->getCall())
            window->ActivateCall();
        return window;
    }

    SimSession sim;
    // Only with signInWired().
    std::unique_ptr<NotificationManager> popups;
    std::unique_ptr<Utils::CommunicationsWindowManager> manager;
    std::unique_ptr<Providers::Factory> factory;
    QPointer<QML::CommunicationsWindow> window;

private:
    void signIn(const QByteArray& accounts, const QMap<int, QString>& config, bool withPopups)
    {
        sim.load(accounts);
        // The service's calls, video and shares are offered unless the test's configuration turns them off.
        sim.config = SimFixtures::config(QStringLiteral("A"),
            SimFixtures::withTelephony(config.isEmpty() ? QMap<int, QString> {{361, QStringLiteral("true")}} : config));
        sim.signIn(user(), QStringLiteral("p"));
        if (withPopups) {
            popups = std::make_unique<NotificationManager>();
            popups->setCommsNotificationFactory(&QML::CommunicationNotification::create);
            // As the application reads a guest popup's guest.
            popups->setGuestContactReader([](QWidget* widget) {
                auto* popup = qobject_cast<QML::CommunicationNotification*>(widget);
                return popup ? popup->guestContact() : Vorn::Utils::SharedPointer<Vorn::Contacts::IContact>();
            });
        }
        auto contacts = sim.session->contactsManager();
        manager = std::make_unique<Utils::CommunicationsWindowManager>(popups.get(), contacts, nullptr, nullptr);
        factory = std::make_unique<Providers::Factory>(sim.session.get(), contacts, manager.get(), nullptr);
    }
};
