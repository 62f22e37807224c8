#pragma once

#include <QObject>
#include <QPointer>

class Ui_preferencesForm;

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Preferences {

// The "Confirmations", "Miscellaneous" and "Outlook" groups, signed in only, and the Proxy tab,
// always: which questions are asked, the desktop's "callto:" handler, the default ring device
// notice, the directory switches and the proxy servers.
class ConfirmationsHandler : public QObject
{
    Q_OBJECT
public:
    static const char* const CallToScheme; // "callto"

    // session: null while nobody is signed in; then only the proxy settings are saved.
    ConfirmationsHandler(Ui_preferencesForm* form, Vorn::Sessions::SessionManagerBase* session, QObject* parent);

    // Whether "callto:" links start this program.
    static bool isCallToHandlerRegistered();
    // Makes this program the "callto:" handler or gives the scheme up; false when the desktop's
    // files could not be written.
    static bool registerCallToHandler(bool enable);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();
    void zarnProxyToggled(bool enabled);

private:
    void setUpConfirmations();
    void setUpSearchSwitches();
    void saveConfirmations();
    void saveProxySettings();

    Ui_preferencesForm* m_Form;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    // What the page offered when it opened; only offered switches are saved.
    bool m_OutlookCalendarOffered = false;
    bool m_OutlookSearchOffered = false;
    bool m_RingDeviceOffered = false;
};

} // namespace Preferences
