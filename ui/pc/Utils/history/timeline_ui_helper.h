#pragma once

#include "Dialogs/message_window.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Utils {

// The boxes that tell the user a voice-mail deletion, or a change of read state, failed. One box
// of each at a time: a second failure while it is open brings it forward.
class TimelineUiHelper : public QObject
{
    Q_OBJECT
public:
    explicit TimelineUiHelper(QObject* parent = nullptr);
    ~TimelineUiHelper() override;

    void showDeleteFailed(bool alwaysOnTop);
    void showReadStateFailed(bool alwaysOnTop);

    Dialogs::MessageWindow* deleteFailedBox() const { return m_DeleteFailed; }
    Dialogs::MessageWindow* readStateFailedBox() const { return m_ReadStateFailed; }

private:
    void show(QPointer<Dialogs::MessageWindow>& box, const QString& text, bool alwaysOnTop);

    QPointer<Dialogs::MessageWindow> m_DeleteFailed;
    QPointer<Dialogs::MessageWindow> m_ReadStateFailed;
};

} // namespace Utils
