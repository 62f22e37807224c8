#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QPointer>

namespace Utils {

// The selection of one list that QML shows: turns clicks and arrow keys into selection commands
// (a click selects the row alone, Ctrl toggles it, Shift selects the range from the current row,
// adding to the selection when Ctrl is held too), keeps the list's current row and reports the
// selected rows' objects. Subclasses say which rows are selectable and which role holds the object.
class SelectionHandlerBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<QObject*> selection READ selection CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)

public:
    // The role that tells what a row is, and its values.
    static const int kItemKindRole = Qt::UserRole + 60;
    enum ItemKind {
        HeaderKind = 0,
        ContactKind = 1,
        ActiveCommunicationKind = 2,
        ParticipantKind = 3,
        TimelineKind = 4,
    };
    // The roles that hold a row's object.
    static const int kContactObjectRole = 326;
    static const int kParticipantObjectRole = 327;
    static const int kActiveSessionObjectRole = 348;
    static const int kTimelineEntryObjectRole = 350;

    // Neither model is owned; both must outlive the handler or be destroyed with its parent.
    SelectionHandlerBase(QAbstractItemModel* model, QItemSelectionModel* selectionModel, QObject* parent);

    Q_INVOKABLE void select(int index, int modifiers);
    Q_INVOKABLE void clearSelection();
    // The selection as text: comma-separated contact ids, or empty where the list carries none.
    Q_INVOKABLE virtual QString selectionAsString() const = 0;

    // The objects of the selected rows, header rows left out, each once, in selection order.
    QList<QObject*> selection() const;
    int currentIndex() const;
    void setCurrentIndex(int row);

    // One keyboard step to the next selectable row; stops at the ends (false: nothing to step to).
    bool moveSelection(bool up);
    // The one selectable row the list shows, or -1 when it shows none or several.
    int onlySelectableRow() const;
    // The modifier bits of the last select() call.
    int lastModifiers() const { return m_LastModifiers; }

    QAbstractItemModel* model() const { return m_Model; }
    QItemSelectionModel* selectionModel() const { return m_SelectionModel; }

signals:
    void currentIndexChanged();

protected:
    virtual int objectRole() const = 0;
    virtual bool isSelectable(const QModelIndex& index) const = 0;

    // The row's kind is kind.
    static bool hasKind(const QModelIndex& index, int kind);
    static QString joinIds(const QList<int>& ids);

private:
    QPointer<QAbstractItemModel> m_Model;
    QPointer<QItemSelectionModel> m_SelectionModel;
    int m_LastModifiers = 0;
};

} // namespace Utils
