#pragma once

#include "libqml/window/qml_window.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QStringList>

namespace Vorn::Sessions {
class SubSession;
}

namespace QML {

// A diagnostic window over a session's list model of sub-sessions (Vorn::Sessions::SubSessionModel):
// each one's type, state and current host, with a button that stops or starts it, and the SIP
// sub-session's protocol log, which its back end redacted. Never on top;
// its opener loads the scene. The model is followed, not owned: when it is destroyed the window
// holds none and shows an empty list. It registers with the window registry, so it goes when the
// session ends.
class SessionDebugWindow : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* sessionModel READ sessionModel NOTIFY modelChanged)
    Q_PROPERTY(QStringList protocolLog READ protocolLog NOTIFY protocolLogChanged)

public:
    static const char* const SceneUrl;

    explicit SessionDebugWindow(QWidget* parent = nullptr);
    ~SessionDebugWindow() override;

    using Window::loadQML;

    QAbstractItemModel* sessionModel() const { return m_Model.data(); }
    // The SIP sub-session's protocol log (SubSession::log) of the model held; empty without one.
    QStringList protocolLog() const;

public slots:
    // Holds model instead of the one held (nothing happens for the same one) and follows its
    // destruction; emits modelChanged, also for none.
    void setModel(QAbstractItemModel* model);
    void setModel();

signals:
    void modelChanged(QAbstractItemModel* model);
    void protocolLogChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Follows the model's SIP sub-session, whichever row it is in now.
    void followProtocolLog();

    QPointer<QAbstractItemModel> m_Model;
    // Which model is held, for comparing only: the guard above reads null already while the
    // model's destroyed() is being told.
    const QObject* m_Held = nullptr;
    QPointer<Vorn::Sessions::SubSession> m_Sip;
};

} // namespace QML
