#pragma once

#include <QList>
#include <QObject>

class QAbstractItemModel;

namespace Vorn {
namespace Configuration {
class Config;
}

namespace Contacts {

class IContact;

// A store of temporary contacts apart from the user's list: the people one directory search
// found. It owns what it holds and lists it, in the order added, in one model.
class ContactsImpl : public QObject
{
    Q_OBJECT
public:
    // Holds back the model's update until the last batch of the store goes, so that many
    // contacts added at once become one insertion.
    class Batch
    {
    public:
        explicit Batch(ContactsImpl& store);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ContactsImpl& m_Store;
    };

    explicit ContactsImpl(const Vorn::Configuration::Config* config, QObject* parent = nullptr);
    ~ContactsImpl() override;

    // The store's list model (the roles of Models::ContactRows); 3 is the only list there is, any
    // other filter gives null.
    QAbstractItemModel* getModel(int flags) const;
    // A new empty temporary contact that the caller owns until it is added; -1 gives it a new
    // (negative) id.
    IContact* createContact(int id);
    // Takes the contact in, last; it then belongs to the store. False for null or a contact already
    // held. Nothing of the store reaches the service: requestService must be false.
    bool addContact(IContact* contact, bool requestService, bool takeOwnership);
    // Empties the store; its contacts are deleted once the event loop runs, after the model let
    // them go.
    void reset();
    const QList<IContact*>& contacts() const { return m_Contacts; }
    const Vorn::Configuration::Config* config() const { return m_Config; }

private:
    void refresh();

    const Vorn::Configuration::Config* m_Config;
    QList<IContact*> m_Contacts;
    class Model;
    Model* m_Model;
    int m_NextId = -2;
    int m_BatchDepth = 0;
};

} // namespace Contacts
} // namespace Vorn
