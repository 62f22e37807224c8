#pragma once

#include "vorn/actions/source.h"
#include "vorn/utils/shared_pointer.h"

#include <QObject>
#include <QString>

namespace Vorn {
namespace Contacts {

// A group of contacts as a list shows it: a header with its name and count that opens and closes.
// Groups of the user's list belong to the contacts manager; result groups to their groups model.
// As an action source (its group menu) it offers no platform action of its own.
class IGroup : public Vorn::Actions::Source
{
    Q_OBJECT
    Q_PROPERTY(int id READ getId CONSTANT)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int contactCount READ getContactCount NOTIFY contactCountChanged)
    Q_PROPERTY(bool open READ isOpen WRITE setOpen NOTIFY openChanged)
    Q_PROPERTY(bool searching READ isSearching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(bool special READ isSpecial CONSTANT)

public:
    // Ids of the groups the list makes itself.
    enum SpecialId {
        AllContactsId = 0xFFFFF3, // the contacts that are in none of the user's groups
        FavouritesId = 0xFFFFF4,
    };
    Q_ENUM(SpecialId)
    enum Move {
        MoveFirst,
        MoveUp,
        MoveDown,
        MoveLast,
    };
    Q_ENUM(Move)

    IGroup(int id, const QString& name, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getName() const { return m_Name; }
    void setName(const QString& name);
    int getContactCount() const { return m_ContactCount; }
    void setContactCount(int count);
    bool isOpen() const { return m_Open; }
    void setOpen(bool open);
    // A search for the group's contacts is running.
    bool isSearching() const { return m_Searching; }
    void setSearching(bool searching);
    // A group the list makes itself rather than one of the user's.
    bool isSpecial() const { return m_Id == AllContactsId || m_Id == FavouritesId; }

    // Its position among the user's groups (0 the first), kept by the contacts manager.
    int getQValue() const { return m_QValue; }
    void setQValue(int qValue) { m_QValue = qValue; }

    static const int kSourceType = 2;
    QList<Vorn::Actions::ActionData> getActions() const override { return {}; }
    int getSourceType() const override { return kSourceType; }

public slots:
    // Ask the contacts manager to move the group among the user's groups.
    void moveFirst() { emit moveRequested(MoveFirst); }
    void moveUp() { emit moveRequested(MoveUp); }
    void moveDown() { emit moveRequested(MoveDown); }
    void moveLast() { emit moveRequested(MoveLast); }

signals:
    void moveRequested(Vorn::Contacts::IGroup::Move where);
    void nameChanged();
    void contactCountChanged();
    void openChanged();
    void searchingChanged();

private:
    int m_Id;
    QString m_Name;
    int m_ContactCount = 0;
    int m_QValue = -1;
    bool m_Open = true;
    bool m_Searching = false;
};

using GroupPtr = Vorn::Utils::SharedPointer<IGroup>;

} // namespace Contacts
} // namespace Vorn
