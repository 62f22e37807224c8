#include "Models/Chat/message_model.h"

#include "Models/Chat/chat_page_bridge.h"
#include "Models/Chat/chat_text_formatter.h"
#include "Utils/text/string_helper.h"
#include "constants.h"
#include "libqml/utils/style.h"
#include "vorn/contacts/contacts.h"
#include "vorn/controllers/chat_interface.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/models/chat_model.h"
#include "vorn/models/comms_session_participants.h"
#include "vorn/models/ft_model.h"
#include "vorn/models/smileys.h"
#include "vorn/settings/settings_catalogue.h"
#include "zu/core/logging/logging.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace Models {
namespace Chat {

namespace {

const char* const StyleSheetTemplate = ":/windows/CommunicationsWindow/Chat/chatstyle.css.in";

} // namespace

MessageModel::MessageModel(
    const Vorn::Utils::SharedPointer<Vorn::Contacts::Contacts>& contacts, bool linksEnabled, QObject* parent)
    : QObject(parent)
    , m_Contacts(contacts)
    , m_Bridge(new ChatPageBridge(this))
    , m_Tokens(QStringLiteral("t"))
    , m_MessageTokens(QStringLiteral("m"))
    , m_LinksEnabled(linksEnabled)
    , m_MaxMessageLength(Vorn::readSetting(Vorn::SettingsCatalogue::ChatMaxMessageLength))
    , m_OwnDisplayName(tr("Me"))
{
    if (QML::Style* style = QML::Style::instance()) {
        connect(style, &QML::Style::colorsChanged, this, &MessageModel::cssChanged);
        connect(style, &QML::Style::fontFamilyChanged, this, &MessageModel::cssChanged);
        fillStyleSheet();
    }
    setContent(QString());
}

MessageModel::~MessageModel() = default;

QObject* MessageModel::bridge() const
{
    m_Bridge->nameForPage();
    return m_Bridge;
}

QString MessageModel::defaultSaveName(const QString& senderFileName)
{
    // A sender's name may carry a path of either kind; only its last part is a file name.
    QString name = senderFileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return name;
}

void MessageModel::setOwnDisplayName(const QString& name)
{
    ZU_LOG_DEBUG << "Own: " << name;
    m_OwnDisplayName = name;
}

void MessageModel::fillStyleSheet()
{
    QML::Style* style = QML::Style::instance();
    if (!style)
        return;
    QFile file(QString::fromLatin1(StyleSheetTemplate));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        m_StyleSheet.clear();
        return;
    }
    QString css = QString::fromUtf8(file.readAll());
    if (!style->replaceCssWithStyle(css)) {
        ZU_LOG_WARNING << "FAIL: invalid template date in .css.in";
        return;
    }
    // The sheet sits inside a style element: no markup may end it.
    m_StyleSheet = css.remove(QLatin1Char('<'));
}

QString MessageModel::head() const
{
    // Nothing on the page may reach the network: only the program's own resources load.
    return QStringLiteral("<html><head><meta http-equiv='Content-Security-Policy' content=\"default-src 'none'; "
                          "script-src qrc: 'unsafe-inline'; style-src qrc: 'unsafe-inline'; img-src qrc: data:\">"
                          "<style type='text/css'><!--%1--></style><script language='javascript' "
                          "type='text/javascript' src='qrc:/windows/CommunicationsWindow/Chat/progressbar.js'>"
                          "</script><script language='javascript' type='text/javascript' "
                          "src='qrc:/windows/CommunicationsWindow/Chat/chat.js'></script></head>\n")
        .arg(m_StyleSheet);
}

void MessageModel::setContent(const QString& body)
{
    // Every new content is a new load: fragments wait until the page of this generation is up.
    ++m_Generation;
    m_PageLoaded = false;
    m_HtmlContent = head() + QStringLiteral("<body><div id='messagelist' data-generation='%1'>").arg(m_Generation)
        + body + QStringLiteral("</div></body>");
    emit htmlChanged();
}

void MessageModel::addHtml(const QString& html, bool incoming, bool prepend)
{
    if (m_PageLoaded)
        emit messageAdded(html, prepend);
    else if (prepend)
        m_Pending.prepend({PageUpdate::Entry, QString(), html});
    else
        m_Pending.append({PageUpdate::Entry, QString(), html});
    if (incoming)
        emit incomingMessage();
}

void MessageModel::deliverUpdate(PageUpdate::Kind kind, const QString& id, const QString& html)
{
    const PageUpdate update {kind, id, html};
    if (m_PageLoaded)
        send(update);
    else
        m_Pending.append(update);
}

void MessageModel::send(const PageUpdate& update)
{
    switch (update.kind) {
    case PageUpdate::Entry:
        emit messageAdded(update.html, false);
        break;
    case PageUpdate::Message:
        emit messageChanged(update.id, update.html);
        break;
    case PageUpdate::Transfer:
        emit stateChanged(update.id, update.html);
        break;
    }
}

void MessageModel::pageLoadFinished(int generation)
{
    if (generation >= 0 && generation != m_Generation) {
        ZU_LOG_DEBUG << "Load of an earlier page: " << generation << ", now " << m_Generation;
        return;
    }
    // After the web view's own load handling has returned.
    QMetaObject::invokeMethod(this, "pageLoadFinishedDelayed", Qt::QueuedConnection, Q_ARG(int, m_Generation));
}

void MessageModel::pageLoadFinishedDelayed(int generation)
{
    ZU_TRACE_SCOPE;
    if (generation >= 0 && generation != m_Generation)
        return;
    m_PageLoaded = true;
    while (!m_Pending.isEmpty())
        send(m_Pending.takeFirst());
    for (auto it = m_Names.constBegin(); it != m_Names.constEnd(); ++it) {
        ZU_LOG_TRACE << " Contact[" << it.key() << "]";
        emit contactNameChanged(ChatTextFormatter::classId(it.key()), it.value());
    }
}

QString MessageModel::dateRow(const QDateTime& stamp)
{
    if (!m_LastDate.isNull() && m_LastDate.date() == stamp.date())
        return QString();
    return Constants::ChatDateRow.arg(
        ChatTextFormatter::escape(QLocale::system().toString(stamp.date(), QLocale::ShortFormat)));
}

QString MessageModel::senderRow(bool local, const QString& senderId, const QString& name, const QDateTime& stamp) const
{
    const QString& row = local ? Constants::ChatLocalSenderRow : Constants::ChatRemoteSenderRow;
    return row.arg(ChatTextFormatter::classId(senderId), ChatTextFormatter::escape(name),
        ChatTextFormatter::escape(Utils::StringHelper::formatTimeWithoutSeconds(stamp.time())));
}

QString MessageModel::displayNameOf(const QString& id) const
{
    const auto known = m_Names.constFind(id);
    if (known != m_Names.constEnd()) {
        ZU_LOG_TRACE << "FromParticipants: " << id;
        return known.value();
    }
    ZU_LOG_TRACE << "FromMessage: " << id;
    return id;
}

void MessageModel::typersChanged(const QStringList& typers)
{
    ZU_LOG_DEBUG << " Typers: " << typers.size();
    QStringList names;
    for (const QString& typer : typers) {
        const QString id = typer.toLower();
        names << m_Names.value(id, id);
    }
    if (names.isEmpty())
        m_TypingNotification.clear();
    else if (names.size() == 1)
        m_TypingNotification = tr("%1 is typing...").arg(names.first());
    else
        m_TypingNotification = tr("%1 are typing...").arg(names.join(QStringLiteral(", ")));
    emit typingNotificationChanged();
}

void MessageModel::cssChanged()
{
    fillStyleSheet();
    modelReset();
}

void MessageModel::updateMessagesFrom(int age)
{
    m_HistoryAge = age;
    // The chat model answers with modelReset(), whose new content holds back what follows until it
    // has loaded; until then the page shown keeps taking entries, so that none waits for an answer
    // that may never come.
    requestMessagesFrom(age);
}

} // namespace Chat
} // namespace Models
