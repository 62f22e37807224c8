#pragma once

#include <QObject>
#include <QPointer>

namespace Vorn {
namespace Contacts {
class IContact;
}

namespace Controllers {

// On whose behalf the user's calls go out: the executive call contact, one of the executives the
// user may call for (contacts marked executive), or none for the user's own calls. The session's
// communications controller names it in the calls it starts. One per session, a child of it.
//
// The user chooses it in the main window's "Call As:" strip, whose menu offers "Myself" and the
// executives.
class ExecutiveHandler : public QObject
{
    Q_OBJECT
public:
    explicit ExecutiveHandler(QObject* parent);

    // Null: the user's own calls. A contact that is not an executive counts as none.
    Vorn::Contacts::IContact* getExecutiveCallContact() const;
    void setExecutiveCallContact(Vorn::Contacts::IContact* contact);

signals:
    void executiveCallContactChanged();

private:
    QPointer<Vorn::Contacts::IContact> m_Contact;
};

} // namespace Controllers
} // namespace Vorn
