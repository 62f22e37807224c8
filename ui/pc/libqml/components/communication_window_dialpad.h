#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>

class QKeyEvent;

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace QML {

// The frameless dial pad a communications window opens during a call. Only what the window uses
// exists yet.
class CommunicationWindowDialpad : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
public:
    CommunicationWindowDialpad(Vorn::Controllers::CommunicationSession* session, QWidget* parent);

    QObject* sessionObject() const;
    // Every key press the communications window receives comes here.
    void keyHandler(QKeyEvent* event);
    void hideDialpad();

signals:
    void dialpadVisibleChanged();

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
};

} // namespace QML
