#pragma once

#include "vorn/actions/action.h"
#include "vorn/api_provider/controller.h"
#include "vorn/backend/contacts/properties.h"
#include "vorn/contacts/contacts.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Backend {
class Connection;
}
namespace ApiProvider {

// The session's side of the add-ins interface: what an add-in on the user's computer asks of the
// session. A call it asks for (Connection::addinCallRequested) goes out as CreateCall with the
// contact of the address (a temporary one for an address outside the list), the key of the number
// to call and the call type the user chose as default (SetCallActionType; Call until then).
// Only an add-in the user accepted and that is connected (the controller's list) is heard; any
// other request is logged and dropped, as is one without a controller.
class AddinsInterface : public QObject
{
    Q_OBJECT
public:
    AddinsInterface(Vorn::Contacts::Contacts* contacts, QObject* parent);

    // The add-ins the user decided about; not owned.
    void setController(Controller* controller) { m_Controller = controller; }
    // Follows the requests the connection reports.
    void attach(Vorn::Backend::Connection* connection);

public slots:
    // Call, Call from Phone or Video Call; other actions are ignored.
    void SetCallActionType(Vorn::Actions::Action::Id action);

signals:
    void CreateCall(const QList<Vorn::Contacts::ContactPtr>& contacts, Vorn::Contacts::Properties::Key key,
        Vorn::Actions::Action::Id action);

private:
    void onCallRequested(const QString& addin, const QString& address);
    bool mayAsk(const QString& addin) const;
    // The contact the address belongs to, or a temporary one (a child of this object, gone once the
    // request is served) for it.
    Vorn::Contacts::IContact* contactFor(const QString& address);

    QPointer<Vorn::Contacts::Contacts> m_Contacts;
    QPointer<Controller> m_Controller;
    Vorn::Actions::Action::Id m_CallAction = Vorn::Actions::Action::Call;
    QMetaObject::Connection m_Watch;
};

} // namespace ApiProvider
} // namespace Vorn
