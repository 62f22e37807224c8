/*
 * Fills an ordered list of view buttons from the configuration and decides which view is active at
 * the start. The constructor builds the entries first, since the start view is chosen among them:
 * the stored name, else the configured default, else the first button. While the model lives the
 * active view is a button type; in the settings it is a name, which the destructor writes back.
 */
#include "Models/left_pane_buttons_model.h"

#include "vorn/configuration/config.h"
#include "vorn/settings/settings_catalogue.h"

#include <iterator>

namespace Models {

namespace {

using Id = Vorn::Configuration::Id;

struct ButtonInfo
{
    // Matched against the stored setting and the configured default view, so after a rename a view
    // stored under the old name is no longer found.
    const char* name;
    const char* icon;
    const char* view;
};

// By type.
const ButtonInfo Buttons[] = {
    {"contacts", "qrc:/windows/MainWindow/lp_contacts", "contactsView"},
    {"rooms", "qrc:/windows/MainWindow/lp_ownroom", "roomsView"},
    {"history", "qrc:/windows/MainWindow/lp_history", "historyView"},
    {"dialpad", "qrc:/windows/MainWindow/lp_dialpad", "dialpadView"},
    {"directory", "qrc:/windows/MainWindow/lp_directory", "directoryView"},
    {"web-button", "qrc:/windows/MainWindow/lp_extapp", "webButtonView"},
};

const ButtonInfo* info(int type)
{
    return type >= 0 && type < int(std::size(Buttons)) ? &Buttons[type] : nullptr;
}

} // namespace

LeftPaneButtonsModel::LeftPaneButtonsModel(const Vorn::Configuration::Config* config, QObject* parent)
    : OrderedEntriesModel("buttonType", parent)
    , m_Config(config)
{
    if (!config)
        return;
    // One button serves both features, so either flag brings it in; startViewName() tells them
    // apart again.
    const bool rooms = config->flag(Id::MyRoom) || config->flag(Id::ProjectRooms);
    build(*config,
        {
            {ContactsButton, Buttons[ContactsButton].name, true, Id::ContactsButtonPosition},
            {RoomsButton, Buttons[RoomsButton].name, rooms, Id::RoomsButtonPosition},
            {HistoryButton, Buttons[HistoryButton].name, true, Id::HistoryButtonPosition},
            {DialpadButton, Buttons[DialpadButton].name, true, Id::DialpadButtonPosition},
            {DirectoryButton, Buttons[DirectoryButton].name, config->flag(Id::Directory), Id::DirectoryButtonPosition},
            {WebButton, Buttons[WebButton].name, config->flag(Id::WebButton), Id::WebButtonPosition},
        });
    // startViewName() may fall back to entries().first(), which needs a non-empty list.
    if (!entries().isEmpty())
        m_LastActiveView = confNameToButtonType(startViewName());
}

LeftPaneButtonsModel::~LeftPaneButtonsModel()
{
    const Entry* last = entryOfType(m_LastActiveView);
    Vorn::writeSetting(Vorn::SettingsCatalogue::LastActiveView, last ? last->name : QString());
}

QString LeftPaneButtonsModel::startViewName() const
{
    // A stored view whose button is gone falls back as if none were stored.
    QString name = Vorn::readSetting(Vorn::SettingsCatalogue::LastActiveView);
    if (!entryNamed(name))
        name = getConfDefaultButtonAsString();
    if (!entryNamed(name))
        name = entries().first().name;
    const QString rooms = QString::fromLatin1(Buttons[RoomsButton].name);
    if (name == rooms && !m_Config->flag(Id::ProjectRooms)) {
        // Without project rooms the rooms button only starts My Room: it is no view to open on.
        const QString fallback = getConfDefaultButtonAsString();
        if (entryNamed(fallback) && fallback != rooms)
            return fallback;
        // The default is unusable too, so the first other button in sorted order is taken. With
        // the entries rooms, contacts, history in that order and a default of "rooms", the result
        // is "contacts".
        for (const Entry& entry : entries()) {
            if (entry.name != rooms)
                return entry.name;
        }
    }
    return name;
}

QVariant LeftPaneButtonsModel::data(const QModelIndex& index, int role) const
{
    // The index is checked before at(), which must not get a row out of range. Other roles, and a
    // tool tip asked for an invalid index, go to the base class.
    if (role == Qt::ToolTipRole
        && checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return getToolTip(LeftPaneButtonType(entries().at(index.row()).type));
    return OrderedEntriesModel::data(index, role);
}

QString LeftPaneButtonsModel::getToolTip(LeftPaneButtonType button) const
{
    switch (button) {
    case ContactsButton:
        return tr("Contacts");
    case HistoryButton:
        return tr("Communication History");
    case DialpadButton:
        return tr("Dialpad");
    case DirectoryButton:
        return tr("Directory");
    case RoomsButton:
    // Listed by name instead of under a default label, so a compiler that checks enum switches can
    // point out a new type.
    case WebButton:
        break;
    }
    return QString();
}

QString LeftPaneButtonsModel::getConfDefaultButtonAsString() const
{
    // The configuration is kept as a plain pointer and read on each call, so it must live as long
    // as the model is asked.
    return m_Config ? m_Config->text(Id::DefaultView) : QString();
}

int LeftPaneButtonsModel::confNameToButtonType(const QString& configName) const
{
    const Entry* entry = entryNamed(configName);
    // An unknown name and "contacts" both give 0; a caller that must tell them apart uses
    // entryNamed(), as startViewName() does.
    return entry ? entry->type : ContactsButton;
}

QString LeftPaneButtonsModel::viewName(int type)
{
    const ButtonInfo* button = info(type);
    return button ? QString::fromLatin1(button->view) : QString();
}

QString LeftPaneButtonsModel::iconBase(int type) const
{
    const ButtonInfo* button = info(type);
    return button ? QString::fromLatin1(button->icon) : QString();
}

} // namespace Models
