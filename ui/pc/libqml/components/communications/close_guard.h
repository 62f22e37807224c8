#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace Providers {
class Factory;
}
namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {
namespace Communications {

// Closing a communications window during a call: the first close asks the user whether to end the
// call (one question at a time); a confirmation lets the next close pass.
class CloseGuard : public QObject
{
    Q_OBJECT

public:
    // The question stays on top as the factory says; it closes with the window.
    CloseGuard(Vorn::Controllers::CommunicationSession* session, Providers::Factory* factory, QObject* window);

    // False while the session has a call the user has not confirmed to end: then it asks.
    bool mayClose();
    // The window closed: the next close during a call asks again.
    void closed() { m_Confirmed = false; }

public slots:
    void onConfirmed();
    void onRejected();

signals:
    // The user confirmed: the window closes.
    void closeConfirmed();

private:
    void ask();
    // Stops listening to the question and lets a new one open.
    void disconnectDialogSignaling();

    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    Providers::Factory* m_Factory;
    QObject* m_Window;
    bool m_QuestionOpen = false;
    bool m_Confirmed = false;
    // The open question, to stop listening to it.
    QPointer<QWidget> m_Question;
};

} // namespace Communications
} // namespace QML
