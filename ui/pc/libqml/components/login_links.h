#pragma once

#include <QObject>
#include <QPointer>

class QAction;

namespace QML {

// The links under the sign-in form: Help and the forgot-password page, which the installation's
// settings offer, and Preferences, the application's menu action while it exists and is enabled.
class LoginLinks : public QObject
{
    Q_OBJECT
public:
    explicit LoginLinks(QObject* parent);

    bool showHelp() const;
    bool showPasswordHelp() const;
    // Opens the forgot-password page in the browser, in the active language; only web pages.
    void openPasswordHelp() const;

    bool showPreferences() const;
    QAction* preferencesAction() const;
    void setPreferencesAction(QAction* action);
    // Only while the link shows: trigger() fires even for a disabled action.
    void triggerPreferences();

signals:
    void preferencesChanged();

private:
    QPointer<QAction> m_PreferencesAction;
};

} // namespace QML
