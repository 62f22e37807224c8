#pragma once

#include "Models/ordered_entries_model.h"

namespace Models {

// The main window's view buttons down its left side, as the provider configuration switches them
// on and orders them, and the view the user had last: it starts the next session there, and is
// stored when the model goes. Tool tips are a row's Qt::ToolTipRole.
class LeftPaneButtonsModel : public OrderedEntriesModel
{
    Q_OBJECT
    // A LeftPaneButtonType; the scene writes it when the user picks a view.
    Q_PROPERTY(int lastActiveView READ lastActiveView WRITE setLastActiveView)

public:
    enum LeftPaneButtonType {
        ContactsButton = 0,
        RoomsButton = 1,
        HistoryButton = 2,
        DialpadButton = 3,
        DirectoryButton = 4,
        WebButton = 5,
    };
    Q_ENUM(LeftPaneButtonType)

    // Without a configuration the model stays empty and lastActiveView 0.
    LeftPaneButtonsModel(const Vorn::Configuration::Config* config, QObject* parent);
    // Stores the name of the last active view's button, or an empty text when it has none.
    ~LeftPaneButtonsModel() override;

    int lastActiveView() const { return m_LastActiveView; }
    void setLastActiveView(int type) { m_LastActiveView = type; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Q_INVOKABLE QString getToolTip(Models::LeftPaneButtonsModel::LeftPaneButtonType button) const;
    // The configuration's default view name.
    Q_INVOKABLE QString getConfDefaultButtonAsString() const;
    // The type of the button of that name; 0 when none has it.
    Q_INVOKABLE int confNameToButtonType(const QString& configName) const;

    // The scene's name of a button's view ("contactsView", ...); empty for an unknown type.
    static QString viewName(int type);

protected:
    QString iconBase(int type) const override;

private:
    QString startViewName() const;

    const Vorn::Configuration::Config* m_Config;
    int m_LastActiveView = 0;
};

} // namespace Models
