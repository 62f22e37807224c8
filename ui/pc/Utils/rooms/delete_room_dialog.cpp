/*
 * Asks before a room is deleted and reports a yes through the accepted signal with the room's id;
 * the deletion itself is left to the receiver. Delete and Cancel both store the check box and
 * close the window, and Delete then emits the signal. Closing the window without either button
 * stores and emits nothing here.
 */
#include "Utils/rooms/delete_room_dialog.h"

#include "Utils/text/string_helper.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

const char* const FormContext = "ConfirmRoomDeletion";

QString formText(const char* text)
{
    return QCoreApplication::translate(FormContext, text);
}

} // namespace

DeleteRoomDialog::DeleteRoomDialog(const QString& roomJid, const QString& roomName, QWidget* parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
    , m_RoomName(roomName)
    , m_Label(new QLabel(this))
    , m_AlwaysAsk(new QCheckBox(this))
    , m_Yes(new QPushButton(this))
    , m_No(new QPushButton(this))
{
    setObjectName(QLatin1String(FormContext));
    m_Label->setObjectName(QStringLiteral("label"));
    // The room's name is someone's text: never markup.
    m_Label->setTextFormat(Qt::PlainText);
    m_Label->setWordWrap(true);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAskCheckBox"));
    // The stored setting is not read here: the box starts checked, so leaving it alone writes
    // true.
    m_AlwaysAsk->setChecked(true);
    m_Yes->setObjectName(QStringLiteral("yesButton"));
    m_No->setObjectName(QStringLiteral("noButton"));

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(m_Label);
    layout->addWidget(m_AlwaysAsk);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_Yes);
    buttons->addWidget(m_No);
    layout->addLayout(buttons);
    // The texts must be in place before the height is worked out below, since the wrapped question
    // decides it.
    retranslate();
    // The question wraps: the window is as tall as the wrapped question needs at its width, since
    // it cannot be resized.
    const int width = 292;
    // 83 is the least height: a layout that needs 70 still gets 83, and one that needs 130 gets
    // 130.
    resize(width, qMax(83, layout->totalHeightForWidth(width)));
    setCanMaximize(false);
    setResizable(false);

    // Qt calls the slots of a signal in the order they were connected, so the setting is already
    // written when accepted goes out, and a receiver that reads it sees the new value.
    ZU_CONNECT(m_Yes, &QPushButton::clicked, this, &DeleteRoomDialog::checkAlwaysAskStatus);
    ZU_CONNECT(m_No, &QPushButton::clicked, this, &DeleteRoomDialog::checkAlwaysAskStatus);
    ZU_CONNECT(m_Yes, &QPushButton::clicked, this, &QWidget::close);
    ZU_CONNECT(m_No, &QPushButton::clicked, this, &QWidget::close);
    // The empty qOverload picks the slot without arguments, as the signal that carries the room's
    // id has the same name.
    ZU_CONNECT(m_Yes, &QPushButton::clicked, this, qOverload<>(&DeleteRoomDialog::accepted));
}

void DeleteRoomDialog::checkAlwaysAskStatus()
{
    // Runs for Cancel as well: unchecking the box and then keeping the room still stores false.
    Vorn::writeSetting(Vorn::SettingsCatalogue::ConfirmDeleteChatRoom, m_AlwaysAsk->isChecked());
}

void DeleteRoomDialog::accepted()
{
    emit accepted(m_RoomJid);
}

void DeleteRoomDialog::retranslate()
{
    setTitle(formText("Delete Room?"));
    m_AlwaysAsk->setText(formText("Always ask before deleting room"));
    m_Yes->setText(formText("Delete"));
    m_No->setText(formText("Cancel"));
    m_Label->setText(tr("Are you sure you want to delete %1?").arg(Utils::StringHelper::isolated(m_RoomName)));
}

void DeleteRoomDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
