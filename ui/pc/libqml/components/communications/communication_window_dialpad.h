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

// The small frameless window with the twelve telephone keys that a communications window opens
// during a call. Keys (also those typed in the communications window) become tones on the session's
// call; Ctrl+V sends the clipboard's number as one sequence. Tones are often PINs: nothing here
// logs them.
class CommunicationWindowDialpad : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    // The tone values the scene's sendDTMF() takes for "*" and for "#".
    static constexpr int StarTone = 10;
    static constexpr int HashTone = 11;

    CommunicationWindowDialpad(Vorn::Controllers::CommunicationSession* session, QWidget* parent);
    ~CommunicationWindowDialpad() override;

    QObject* session() const;

    // Turns a key press into a tone or a paste; other keys are ignored.
    void keyHandler(QKeyEvent* event);
    // Hides the dial pad and says so.
    void hideDialpad();

    // The tone of a key: 0-9 for the digits, StarTone, HashTone (also Return and Enter); -1 for
    // any other key.
    static int toneForKey(int key);

signals:
    void dialpadVisibleChanged();

protected:
    bool event(QEvent* event) override;

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
};

} // namespace QML
