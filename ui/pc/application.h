#pragma once

#include "qtsingleapplication/qt_single_application.h"

#include <QDir>
#include <QMap>
#include <QPointer>
#include <QTranslator>

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn
namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class CommunicationsWindowManager;
class ZarnUrlHandler;
} // namespace Utils

// The one application object: owns what lives for the whole run and the signed-in session's objects.
class Application : public QtSingleApplication
{
    Q_OBJECT
public:
    static const char* const ApplicationId;
    static const char* const Version;
    static const char* const ActivateMessage;

    Application(int& argc, char** argv);
    ~Application() override;

    // What a second start sends to the running instance: "activate!" without arguments,
    // otherwise the arguments (never the program path) joined by single blanks.
    static QString instanceMessage(int argc, char** argv);

    bool initialize();

    Providers::MenuActionProvider* getMenuActionProvider() const { return m_MenuActionProvider; }
    bool isAlwaysOnTop() const;
    // The handler of the most recent room-join link, or null.
    Utils::ZarnUrlHandler* zarnUrlHandler() const { return m_ZarnUrlHandler; }

    bool event(QEvent* e) override;

signals:
    void advancedLoggingEnabled(bool enable);
    void clearLogs();
    void disclaimerAccepted();
    void disclaimerRejected();

public slots:
    void onMessageReceived(const QString& message);
    void cbQuit();

private:
    void createMenuProviderAndActions();
    void handleZarnLink(const QString& payload);

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QDir m_UserSettingsDir;
    QMap<int, QPointer<QTranslator>> m_Translators;
    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    Providers::Factory* m_Factory = nullptr;
    Utils::CommunicationsWindowManager* m_CommunicationsWindowManager = nullptr;
    Providers::DefaultCallActionProvider* m_DefaultCallActionProvider = nullptr;
    Utils::ZarnUrlHandler* m_ZarnUrlHandler = nullptr;
};
