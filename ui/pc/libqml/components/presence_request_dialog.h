#pragma once

#include "libqml/window/qml_window.h"
#include "vorn/utils/shared_pointer.h"

#include <QHash>
#include <QModelIndex>
#include <QPointer>

class QAbstractItemModel;

namespace Vorn {
namespace Contacts {
class Contacts;
class ContactSynchronizer;
} // namespace Contacts
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace QML {

// Lists the people who ask to see the user's presence, each with Accept and Decline, and with several
// Accept All and Decline All. It shows itself when a request arrives (without taking the keyboard,
// telling requestsArrived), is as high as its rows up to two thirds of its screen's free height (the
// list scrolls beyond), stays on that screen, and hides when none is left; a close by the user only
// hides it. Each new request's contact is completed from the directory first, one synchronisation at
// a time.
class PresenceRequestDialog : public Window
{
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* model READ model CONSTANT)
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight NOTIFY itemHeightChanged)
    Q_PROPERTY(
        int heightExtraSpacing READ heightExtraSpacing WRITE setHeightExtraSpacing NOTIFY heightExtraSpacingChanged)

public:
    static const char* const SceneUrl;

    PresenceRequestDialog(Vorn::Sessions::SessionManagerBase* session,
        Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> contacts, bool alwaysOnTop);
    ~PresenceRequestDialog() override;

    QAbstractItemModel* model() const { return m_Model.data(); }
    int itemHeight() const { return m_ItemHeight; }
    void setItemHeight(int height);
    int heightExtraSpacing() const { return m_HeightExtraSpacing; }
    void setHeightExtraSpacing(int spacing);
    // Synchronisations queued or running.
    int pendingSynchronizations() const { return m_PendingSynchronizers.size(); }

    QSize minimumWindowSize() const override;

public slots:
    void add(QObject* c);
    void decline(QObject* c);
    void acceptAll();
    void declineAll();
    void modelDataChanged();
    void onDataChanged();
    void searchContacts(const QModelIndex& parent, int first, int last);
    void contactSynchronized();

signals:
    void itemHeightChanged();
    void heightExtraSpacingChanged();
    // The window came up by itself with that many requests.
    void requestsArrived(int count);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void resizeToRows();
    // Moves a shown window up where its bottom would be off its screen.
    void keepOnScreen();
    // The rows' contacts, for an answer to all of them.
    QList<QPointer<QObject>> requestContacts() const;
    // Starts the first queued synchroniser; one that cannot start is dropped and the next tried.
    void startNextSynchronizer();

    Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts> m_ContactsManager;
    QPointer<QAbstractItemModel> m_Model;
    QPointer<Vorn::Sessions::SessionManagerBase> m_Session;
    int m_ItemHeight = 0;
    int m_HeightExtraSpacing = 0;
    // Each synchroniser (a child) and the id of the contact it serves, in the order queued.
    QList<QPair<Vorn::Contacts::ContactSynchronizer*, int>> m_PendingSynchronizers;
};

} // namespace QML
