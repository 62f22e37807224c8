#pragma once

#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vorn {
namespace Contacts {
class Contacts;
class IContact;
} // namespace Contacts
namespace Controllers {
class CommsSessionController;
class CommunicationSession;
} // namespace Controllers
} // namespace Vorn

namespace Utils {

class CommunicationSessionUiHelper;

// Drops of one call on a busy-lamp contact: transfers the call to that colleague once the user
// confirms.
class BlfContactsDragDropHandler : public QObject
{
    Q_OBJECT
public:
    BlfContactsDragDropHandler(Vorn::Controllers::CommsSessionController* controller,
        Vorn::Contacts::Contacts* contacts, bool transferEnabled, QObject* parent);
    ~BlfContactsDragDropHandler() override;

    // id: the dragged contact id; allowed for one connected or held call.
    Q_INVOKABLE bool checkDropAllowed(Vorn::Contacts::IContact* targetContact, const QString& id) const;
    Q_INVOKABLE void handleDrop(Vorn::Contacts::IContact* targetContact, const QString& id);

    // Where a transfer to the contact goes: its transfer address, else its callable number.
    static QString transferAddress(const Vorn::Contacts::IContact* contact);

public slots:
    // text: the target contact's id, then the dragged id.
    void transferButtonClicked(const QString& text);

private:
    // The session of the one dragged id when its call is connected or held; null otherwise.
    Vorn::Controllers::CommunicationSession* transferableSession(const QString& id) const;
    void askUserToTransfer(Vorn::Contacts::IContact* targetContact, const QString& id);

    QPointer<Vorn::Controllers::CommsSessionController> m_Controller;
    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_Contacts;
    CommunicationSessionUiHelper* m_UiHelper;
    bool m_TransferEnabled;
};

} // namespace Utils
