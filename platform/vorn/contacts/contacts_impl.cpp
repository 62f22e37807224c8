/*
 * Keeps temporary contacts in a list and mirrors that list into one row model. addContact() and
 * reset() change the list, and refresh() then rebuilds the rows from it. A Batch raises a depth
 * counter that makes addContact() skip its refresh until the count is back at 0.
 */
#include "vorn/contacts/contacts_impl.h"

#include "vorn/contacts/icontact.h"
#include "vorn/models/contact_rows.h"
#include "zu/core/logging/logging.h"

namespace Vorn {
namespace Contacts {

namespace {
constexpr int ListModel = 3;
}

class ContactsImpl::Model : public Vorn::Models::ContactRows
{
public:
    explicit Model(QObject* parent)
        : ContactRows(parent)
    {
    }

    void show(const QList<IContact*>& contacts)
    {
        QVector<Row> rows;
        rows.reserve(contacts.size());
        for (IContact* contact : contacts)
            rows.append(Row {nullptr, contact});
        setRows(rows, {});
    }

    void changed(IContact* contact) { contactDataChanged(contact); }
};

ContactsImpl::Batch::Batch(ContactsImpl& store)
    : m_Store(store)
{
    ++m_Store.m_BatchDepth;
}

ContactsImpl::Batch::~Batch()
{
    // Batches may nest: two of them take the depth from 0 to 2 and back, and the one refresh comes
    // when it reaches 0.
    if (--m_Store.m_BatchDepth == 0)
        m_Store.refresh();
}

ContactsImpl::ContactsImpl(const Vorn::Configuration::Config* config, QObject* parent)
    : QObject(parent)
    , m_Config(config)
    , m_Model(new Model(this))
{
}

ContactsImpl::~ContactsImpl()
{
    // The model goes first: it points at the contacts.
    delete m_Model;
    // The contacts are also children of the store. Deleting them here takes them off its child
    // list, so QObject's destructor doesn't meet them again.
    qDeleteAll(m_Contacts);
}

QAbstractItemModel* ContactsImpl::getModel(int flags) const
{
    return flags == ListModel ? m_Model : nullptr;
}

IContact* ContactsImpl::createContact(int id)
{
    // New ids run -2, -3 and on downwards; -1 is the request for one and so is not handed out.
    auto* contact = new IContact(id == -1 ? m_NextId-- : id);
    contact->setTemporary(true);
    return contact;
}

bool ContactsImpl::addContact(IContact* contact, bool requestService, bool takeOwnership)
{
    // Being a child of the store is the mark of a contact already held.
    if (!contact || requestService || !takeOwnership || contact->parent() == this)
        return false;
    contact->setParent(this);
    m_Contacts.append(contact);
    ZU_CONNECT(contact, &IContact::nameChanged, this, [this, contact] { m_Model->changed(contact); });
    if (m_BatchDepth == 0)
        refresh();
    return true;
}

void ContactsImpl::reset()
{
    if (m_Contacts.isEmpty())
        return;
    const QList<IContact*> gone = std::move(m_Contacts);
    m_Contacts.clear();
    // The refresh comes at once, even inside a batch, so that the model drops its pointers before
    // the contacts die.
    refresh();
    for (IContact* contact : gone) {
        // The contacts live on until the event loop runs; a name change in that time must not
        // reach a model without their rows.
        disconnect(contact, nullptr, this, nullptr);
        contact->deleteLater();
    }
}

void ContactsImpl::refresh()
{
    m_Model->show(m_Contacts);
}

} // namespace Contacts
} // namespace Vorn
