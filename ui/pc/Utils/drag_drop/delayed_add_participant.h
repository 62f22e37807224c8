#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vorn

namespace Utils {

// Adds dropped parties to a group communication once the user confirms; discarded when the
// question goes away unanswered.
class DelayedAddParticipant : public QObject
{
    Q_OBJECT
public:
    explicit DelayedAddParticipant(QObject* parent);

    void setSession(Vorn::Controllers::CommunicationSession* session);
    // Comma-separated contact ids.
    void setParticipants(const QString& participants);

signals:
    void participantsAdded();
    void aborted();

public slots:
    void addParticipants();
    void abort();

private:
    QPointer<Vorn::Controllers::CommunicationSession> m_Session;
    QString m_Participants;
};

} // namespace Utils
