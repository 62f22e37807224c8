#pragma once

#include "sim_fixtures.h"
#include "vorn/sessions/session_manager.h"
#include "vorn/sim/service.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

// A simulated service loaded with a fixture and one platform session signed in to it: the fixture of
// the tests that drive the platform against the service without the application.
struct SimSession
{
    std::unique_ptr<Vorn::Sim::Service> service;
    std::unique_ptr<Vorn::Configuration::Config> config;
    std::unique_ptr<Vorn::Sessions::SessionManager> session;
    // The corporate directory's back end of the sessions signed in from now on; none by default.
    Vorn::Backend::DirectoryMaker corporateDirectory;

    // A new service with the fixture's accounts and a configuration named "A".
    void load(const QByteArray& fixture)
    {
        service = std::make_unique<Vorn::Sim::Service>();
        QString error;
        QVERIFY2(service->loadJson(fixture, &error), qPrintable(error));
        config = SimFixtures::config(QStringLiteral("A"));
    }

    // Starts a session that reconnects quickly, and waits until it has opened. whenOpened runs as
    // the session opens, where the program makes what listens to it.
    void signIn(const QString& user, const QString& password,
        const std::function<void(Vorn::Sessions::SessionManager&)>& whenOpened = {})
    {
        Vorn::Sessions::SessionManager::Options options;
        options.reconnectDelay = 10;
        options.corporateDirectory = corporateDirectory;
        session = std::make_unique<Vorn::Sessions::SessionManager>(service.get(),
            SimFixtures::credentials(user, password), config.get(), QString(), nullptr, options, nullptr);
        if (whenOpened) {
            Vorn::Sessions::SessionManager* opening = session.get();
            QObject::connect(
                opening, &Vorn::Sessions::SessionManager::opened, [opening, whenOpened] { whenOpened(*opening); });
        }
        QSignalSpy opened(session.get(), &Vorn::Sessions::SessionManager::opened);
        session->start();
        QVERIFY(opened.wait());
    }

    // The session goes before the service it talks to.
    void reset()
    {
        session.reset();
        service.reset();
    }
};
