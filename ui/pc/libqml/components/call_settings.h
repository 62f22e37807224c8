#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/ivq/ivq_component.h"
#include "vorn/ivq/ivq_error_info.h"
#include "vorn/sessions/session_manager_base.h"

#include <QPointer>
#include <QString>

#include <optional>

class QQuickItem;

namespace Vorn {
namespace Controllers {
class HalcyraAnywhereController;
class IvqSupplementaryServicesController2;
class SimultaneousRingController;
} // namespace Controllers
} // namespace Vorn

namespace QML {

class CallSettingsTabDetailList;

// "Call Settings": the call services the server keeps for the account, one tab per kind of service
// the session offers. The window decides the tabs, publishes the session's controllers to its scene
// (whose pages read and change the services through them), turns the controllers' errors into texts
// (the one on screen worded again when the language changes) and opens a given page. It holds the
// session and the controllers through guarded pointers and closes when the session signs out or
// goes. Not resizable; it deletes itself when closed.
//
// Its scene reads the controllers as "ss_ctrl2" (the call services), "kx_controller" (anywhere)
// and "sim_ring_controller" (simultaneous ring), each null once its controller goes. The main
// window opens one at a page (Utils::CallSettingsPage); in call-settings-only mode it is the
// session's only window.
class CallSettings : public Window
{
    Q_OBJECT
public:
    static const char* const SceneUrl;

    CallSettings(Vorn::Sessions::SessionManagerBase* session, bool alwaysOnTop, QWidget* parent = nullptr);
    ~CallSettings() override;

    // Shows the tab of a Utils::CallSettingsPage; a page without a tab here shows the first tab.
    // Nothing happens while there is no tab, or when the page's tab is not there.
    void showTab(int page);
    // Builds the tab list anew from the controllers and services offered now.
    void buildTabs();
    // Whether the supplementary-services controller exists and offers no forwarding service.
    bool isForwardingUnavailable() const;

    CallSettingsTabDetailList* tabs() const { return m_Tabs; }
    Vorn::Sessions::SessionManagerBase* session() const { return m_Session.data(); }
    // The name of the page shown, empty until the first one was; also the help topic.
    QString currentPage() const { return m_CurrentPage; }

    QString helpContext() const override;
    QSize minimumWindowSize() const override;
    QSize maximumWindowSize() const override;

    // The tab type a Utils::CallSettingsPage shows, Invalid for a page of no tab (the first tab's).
    static int tabTypeOfPage(int page);

signals:
    // The scene removes its blocking overlay.
    void unblockUi();
    void showErrorMessage(const QString& message);
    // The language changed while the scene's message box shows an error: its text in the new one.
    void errorMessageRetold(const QString& message);
    // The scene shows the page of tab type tab and selects row tabIndex of its tab list.
    void changeTab(int tab, int tabIndex);
    // The Tab key was released in the window: the scene moves its keyboard focus on.
    void switchTab();

public slots:
    QString getNumberAttribute();
    void onSupplementaryServicesReady();
    void onFetchFailed(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);
    void sessionStateChange(Vorn::Sessions::SessionManagerBase* sess, Vorn::Sessions::SessionManagerBase::State state);
    void pageChanged(const QString& currentPage);
    // The scene's message box opened or closed.
    void onErrorBoxShownChanged(bool shown);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setContextProperties();
    // A controller that goes takes its context property along: the scene then reads null.
    void clearContextPropertyWhenGone(QObject* controller, const QString& name);
    void watchSupplementaryServices();
    // Escape leaves a field being typed in first; only without one does it close the window.
    void onEscape();
    void loadScene();
    void connectScene(QQuickItem* root);
    void appendTab(int type, const QString& title);
    QString errorText(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info) const;

    struct ShownError
    {
        Vorn::Ivq::IvqComponent::Error error;
        Vorn::Ivq::IvqErrorInfo info;
    };

    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    QPointer<Vorn::Controllers::IvqSupplementaryServicesController2> m_Services;
    QPointer<Vorn::Controllers::HalcyraAnywhereController> m_Anywhere;
    QPointer<Vorn::Controllers::SimultaneousRingController> m_Ring;
    CallSettingsTabDetailList* m_Tabs; // a child
    QString m_CurrentPage;
    QString m_NumberAttribute;
    bool m_NumberAttributeRead = false;
    bool m_ErrorBoxShown = false;
    // The error the message box shows, worded again when the language changes.
    std::optional<ShownError> m_ShownError;
};

} // namespace QML
