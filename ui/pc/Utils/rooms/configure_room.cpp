/*
 * Builds the room window in code, fills it from the configuration form when editing, and writes
 * the choices back into that same form on confirmation. Creating and editing share one set of
 * widgets; the constructor hides what the mode does not use. Typing in the name field and changes
 * of the session state both decide whether Create is enabled, which takes a valid name and a
 * connected session, while Save needs the name alone. accepted() sets a flag before it closes the
 * window, and closeEvent() reads it to tell a confirmation from a cancel.
 */
#include "Utils/rooms/configure_room.h"

#include "Dialogs/message_window.h"
#include "Models/Chat/room_members_model.h"
#include "Utils/windowing/escape_closer.h"
#include "zu/core/logging/logging.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// Serves as the translation context of the texts that go through formText(), and as the window's
// object name. Texts passed to tr() are looked up under the class's own context, so moving a text
// from one to the other can lose its translation.
const char* const FormContext = "ConfigureRoomDialog";

QString formText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

QString key(const char* var)
{
    return QLatin1String(var);
}

} // namespace

ConfigureRoom::ConfigureRoom(const QString& roomJid, const Vorn::Controllers::RoomForm& configuration, bool createMode,
    int historyCount, const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, QWidget* parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
    , m_Configuration(configuration)
    , m_CreateMode(createMode)
    , m_HistoryCount(historyCount)
    , m_ControlCharacters(QStringLiteral("[\f|\n|\r|\t|\v]"), Qt::CaseSensitive)
    , m_NameValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[^\f|\n|\r|\t|\v]+$")), this))
    , m_Members(new Models::Chat::RoomMembersModel(contacts, this))
{
    buildForm();
    setCanMaximize(false);
    setResizable(false);
    // Needs the widgets from buildForm(), and has to come before the create mode's resize below,
    // because the size hint depends on the texts.
    retranslate();
    m_MembersList->setModel(m_Members);
    m_MembersWidget->layout()->setContentsMargins(0, 0, 0, 0);
    // Members arrive after construction through setMembers() and leave through removeClicked(), so
    // the focus policy is worked out again whenever the rows change.
    ZU_CONNECT(m_Members, &QAbstractItemModel::rowsInserted, this, &ConfigureRoom::updateMembersFocus);
    ZU_CONNECT(m_Members, &QAbstractItemModel::rowsRemoved, this, &ConfigureRoom::updateMembersFocus);
    ZU_CONNECT(m_Members, &QAbstractItemModel::modelReset, this, &ConfigureRoom::updateMembersFocus);

    ZU_CONNECT(m_CreateButton, &QPushButton::clicked, this, &ConfigureRoom::accepted);
    ZU_CONNECT(m_EditButton, &QPushButton::clicked, this, &ConfigureRoom::accepted);
    ZU_CONNECT(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    Utils::closeOnEscape(this);
    ZU_CONNECT(m_RemoveButton, &QPushButton::clicked, this, &ConfigureRoom::removeClicked);
    // Connected before fillFromForm() on purpose: Private starts checked, so loading a public room
    // toggles it and switches the members part off. Loading a private room toggles nothing, and
    // the initial state already fits.
    ZU_CONNECT(m_PrivateRoom, &QRadioButton::toggled, this, &ConfigureRoom::privateStatusChanged);

    updateMembersFocus();
    if (m_CreateMode) {
        m_EditButton->hide();
        m_EnableHistory->setChecked(true);
        m_MembersWidget->hide();
        // The hint is taken after the members part and the Save button are hidden, so the window
        // does not reserve room for them.
        resize(layout()->sizeHint());
    } else {
        m_CreateButton->hide();
        fillFromForm();
    }
    // textEdited reports typing but not setText(). The starting name, empty or taken from the
    // form, therefore needs the direct call that follows, and the setText() inside the slot does
    // not call it again.
    ZU_CONNECT(m_NameEdit, &QLineEdit::textEdited, this, &ConfigureRoom::enableCreateIfValidName);
    enableCreateIfValidName();
}

void ConfigureRoom::buildForm()
{
    setObjectName(QLatin1String(FormContext));
    m_NameLabel = new QLabel(this);
    m_NameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_NameEdit = new QLineEdit(this);
    m_NameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_NameEdit->setMaxLength(128);
    m_PrivateRoom = new QRadioButton(this);
    m_PrivateRoom->setObjectName(QStringLiteral("privateRoomButton"));
    // The two radio buttons have the same parent, so Qt unchecks one when the other is checked.
    // That lets accepted() read this one alone, and a form without a members-only field leaves the
    // room private.
    m_PrivateRoom->setChecked(true);
    m_PublicRoom = new QRadioButton(this);
    m_PublicRoom->setObjectName(QStringLiteral("publicRoomButton"));
    m_EnableHistory = new QCheckBox(this);
    m_EnableHistory->setObjectName(QStringLiteral("enableHistory"));
    m_MembersWidget = new QWidget(this);
    m_MembersWidget->setObjectName(QStringLiteral("membersWidget"));
    auto* membersLayout = new QVBoxLayout(m_MembersWidget);
    membersLayout->setObjectName(QStringLiteral("membersLayout"));
    m_RemoveLabel = new QLabel(m_MembersWidget);
    m_RemoveLabel->setObjectName(QStringLiteral("removeParticipantsLabel"));
    m_RemoveLabel->setMargin(0);
    m_MembersList = new QListView(m_MembersWidget);
    m_MembersList->setObjectName(QStringLiteral("membersList"));
    m_MembersList->setMaximumSize(250, 130);
    m_RemoveButton = new QPushButton(m_MembersWidget);
    m_RemoveButton->setObjectName(QStringLiteral("removeButton"));
    membersLayout->addWidget(m_RemoveLabel);
    membersLayout->addWidget(m_MembersList);
    membersLayout->addWidget(m_RemoveButton, 0, Qt::AlignLeft);
    m_CreateButton = new QPushButton(this);
    m_CreateButton->setObjectName(QStringLiteral("createButton"));
    m_EditButton = new QPushButton(this);
    m_EditButton->setObjectName(QStringLiteral("editButton"));
    m_CancelButton = new QPushButton(this);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSizeConstraint(QLayout::SetMinimumSize);
    mainLayout->addWidget(m_NameLabel);
    mainLayout->addWidget(m_NameEdit);
    mainLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    mainLayout->addWidget(m_PrivateRoom);
    mainLayout->addWidget(m_PublicRoom);
    mainLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    mainLayout->addWidget(m_EnableHistory);
    mainLayout->addWidget(m_MembersWidget);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));
    buttons->addWidget(m_CreateButton);
    buttons->addWidget(m_EditButton);
    buttons->addWidget(m_CancelButton);
    mainLayout->addLayout(buttons);

    // Starting size for editing; in create mode the constructor replaces it with the layout's
    // hint.
    resize(263, 424);
    setMaximumWidth(270);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void ConfigureRoom::retranslate()
{
    m_NameLabel->setText(formText("Name"));
    m_PrivateRoom->setText(formText("Private Room"));
    m_PublicRoom->setText(formText("Public Room"));
    m_EnableHistory->setText(formText("Enable History"));
    m_RemoveLabel->setText(formText("Remove participants from room:"));
    m_RemoveButton->setText(formText("Remove"));
    m_CreateButton->setText(formText("Create"));
    m_EditButton->setText(formText("Save"));
    m_CancelButton->setText(formText("Cancel"));
    setTitle(m_CreateMode ? tr("Create Room") : tr("Edit Room"));
    // Without a positive count there is no number to name, so no tooltip is set.
    if (m_HistoryCount > 0)
        m_EnableHistory->setToolTip(
            tr("If you enable the history anyone joining this room will see the last %1 messages sent")
                .arg(m_HistoryCount));
}

void ConfigureRoom::fillFromForm()
{
    // Fields with other keys are passed over here and stay in the form as they came.
    for (const Vorn::Controllers::RoomForm::Field& field : m_Configuration.fields()) {
        if (field.key() == key(Vorn::Controllers::RoomForm::MembersOnly)) {
            if (field.value().toBool())
                m_PrivateRoom->setChecked(true);
            else
                m_PublicRoom->setChecked(true);
        } else if (field.key() == key(Vorn::Controllers::RoomForm::MaxHistoryFetch)) {
            // The stored number serves as a yes or no. With 50 in the form and a history count of
            // 20, the box is checked and saving writes 20.
            m_EnableHistory->setChecked(field.value().toInt() > 0);
        } else if (field.key() == key(Vorn::Controllers::RoomForm::RoomName)) {
            m_NameEdit->setText(field.value().toString());
        }
    }
}

QString ConfigureRoom::helpContext() const
{
    return m_CreateMode ? QStringLiteral("createRoom") : QStringLiteral("editRoom");
}

void ConfigureRoom::setMembers(const QStringList& jids)
{
    m_Members->addMembers(jids);
}

void ConfigureRoom::enableCreateIfValidName()
{
    QString text = m_NameEdit->text();
    const QString cleaned = QString(text).replace(m_ControlCharacters, QStringLiteral(" "));
    if (cleaned != text) {
        // setText() moves the cursor to the end, so its place is kept and restored. Each replaced
        // character becomes exactly one space, so the position still fits: "a", tab, "b" with the
        // cursor at 3 becomes "a b" with the cursor at 3.
        const int cursor = m_NameEdit->cursorPosition();
        m_NameEdit->setText(cleaned);
        m_NameEdit->setCursorPosition(cursor);
    }
    // The check runs on a trimmed copy, so a name of spaces becomes empty and is not acceptable.
    // The field keeps its outer spaces while the user types; accepted() trims them when it saves.
    QString name = cleaned.trimmed();
    int position = 0;
    const bool valid = m_NameValidator->validate(name, position) == QValidator::Acceptable;
    m_CreateButton->setEnabled(valid && m_XmppConnected);
    m_EditButton->setEnabled(valid);
}

void ConfigureRoom::enableCreate()
{
    m_XmppConnected = true;
    enableCreateIfValidName();
}

void ConfigureRoom::disableCreate()
{
    // Disabling the button is not enough: the next keystroke runs enableCreateIfValidName(), which
    // would enable it again without this flag.
    m_XmppConnected = false;
    m_CreateButton->setEnabled(false);
}

void ConfigureRoom::onXmppSessionStateChanged(
    const Vorn::Sessions::SubSession*, Vorn::Sessions::SubSession::State state)
{
    // States on the way to a connection count as disconnected too. Once connected, the name is
    // checked again before Create becomes available.
    if (state == Vorn::Sessions::SubSession::Connected)
        enableCreate();
    else
        disableCreate();
}

void ConfigureRoom::accepted()
{
    m_Accepted = true;
    // Starts as true so that a form without a members-only field does not bring up the message
    // about re-inviting members.
    bool wasMembersOnly = true;
    const bool makePrivate = m_PrivateRoom->isChecked();
    for (Vorn::Controllers::RoomForm::Field& field : m_Configuration.fields()) {
        const QString name = field.key();
        if (name == key(Vorn::Controllers::RoomForm::PublicRoom)
            || name == key(Vorn::Controllers::RoomForm::PersistentRoom)) {
            field.setValue(true);
        } else if (name == key(Vorn::Controllers::RoomForm::PasswordProtected)) {
            field.setValue(false);
        } else if (name == key(Vorn::Controllers::RoomForm::MembersOnly)) {
            // The old value has to be read before the next line overwrites it; the comparison
            // after the loop depends on it.
            wasMembersOnly = field.value().toBool();
            field.setValue(makePrivate);
        } else if (name == key(Vorn::Controllers::RoomForm::MaxHistoryFetch)) {
            // Zero stands for no history, matching the test in fillFromForm().
            field.setValue(m_EnableHistory->isChecked() ? m_HistoryCount : 0);
        } else if (name == key(Vorn::Controllers::RoomForm::RoomName)) {
            field.setValue(m_NameEdit->text().trimmed());
        }
    }
    m_Configuration.setType(Vorn::Controllers::RoomForm::Submit);
    emit roomConfigAccepted(m_RoomJid, m_Configuration, m_CreateMode);
    // Shown when an existing room goes from public to private. A room that was private already, or
    // one being created, gets no message.
    if (!m_CreateMode && !wasMembersOnly && makePrivate)
        Dialogs::MessageWindow::showInformation(tr("Room Changed to Private Room"),
            tr("Chat room changed to private room, re-invite members to chat room."), false, 0, QDialogButtonBox::Ok,
            false, nullptr);
    close();
}

void ConfigureRoom::removeClicked()
{
    // The checked members must be read before they are removed from the model, or the signal would
    // carry an empty list. The request goes out at once, not with Save.
    emit removeParticipants(m_RoomJid, m_Members->checkedMembers());
    m_Members->removeCheckedMembers();
}

void ConfigureRoom::privateStatusChanged(bool isPrivate)
{
    if (m_CreateMode)
        return;
    m_MembersWidget->setEnabled(isPrivate);
    // Taking the model away empties the view, while m_Members keeps its rows for a switch back to
    // Private. Swapping models emits none of the row signals connected in the constructor, hence
    // the explicit focus update.
    m_MembersList->setModel(isPrivate ? m_Members : nullptr);
    updateMembersFocus();
}

void ConfigureRoom::updateMembersFocus()
{
    // An empty list would hold the keys with nothing to show them on: Tab passes it by.
    const QAbstractItemModel* model = m_MembersList->model();
    m_MembersList->setFocusPolicy(model && model->rowCount() > 0 ? Qt::StrongFocus : Qt::ClickFocus);
}

void ConfigureRoom::closeEvent(QCloseEvent* event)
{
    // A window can get more than one close event; m_CancelSent keeps the cancel signal to one.
    // After a confirmation neither the first nor a later close reports a cancel.
    if (!m_Accepted && !m_CancelSent) {
        m_CancelSent = true;
        emit roomConfigCanceled(m_RoomJid);
    }
    Widgets::Window::closeEvent(event);
}

void ConfigureRoom::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
