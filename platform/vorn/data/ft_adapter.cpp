#include "vorn/data/ft_adapter.h"

#include "vorn/backend/utils/text_direction.h"
#include "vorn/configuration/config.h"
#include "vorn/requests/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace Vorn {
namespace Data {

namespace {

const QString IdKey = QStringLiteral("id");

// Characters that do not show but change what is shown: control characters, line and paragraph
// separators, and the marks, embeddings, overrides and isolates that reorder text ("txt.exe"
// shown as "exe.txt"); and the byte-order mark, which Qt's file-name decoding drops at the start of
// a name, so that a folder's listing would name a file that cannot be opened by that name.
bool isHiddenControl(QChar c)
{
    const ushort u = c.unicode();
    return c.category() == QChar::Other_Control || Utils::isDirectionMark(c) || Utils::isReorderingControl(c)
        || u == 0x2028 || u == 0x2029 || u == 0xFEFF;
}

int utf8Size(const QString& text)
{
    return text.toUtf8().size();
}

// Cut to the longest start of text within bytes of UTF-8, never inside a surrogate pair.
QString cutToBytes(const QString& text, int bytes)
{
    QString cut = text.left(bytes);
    while (!cut.isEmpty() && utf8Size(cut) > bytes)
        cut.chop(cut.size() > 1 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    if (!cut.isEmpty() && cut.at(cut.size() - 1).isHighSurrogate())
        cut.chop(1);
    return cut;
}

// A name within the byte bound, its short extension kept.
QString boundedName(const QString& name)
{
    const int limit = FTAdapter::MaxFileNameBytes;
    if (utf8Size(name) <= limit)
        return name;
    constexpr int MaxKeptExtensionBytes = 32;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    if (extension.isEmpty() || utf8Size(extension) > MaxKeptExtensionBytes)
        return cutToBytes(name, limit);
    return cutToBytes(name.left(dot), limit - utf8Size(extension)) + extension;
}

QString withoutHiddenControls(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        if (!isHiddenControl(c))
            kept.append(c);
    }
    return kept;
}

// Percent-encoding undone until nothing more decodes, so that no later decoding of the name finds
// what this one did not.
QString fullyPercentDecoded(const QString& text)
{
    QString decoded = text;
    while (decoded.contains(QLatin1Char('%'))) {
        const QString next = QUrl::fromPercentEncoding(decoded.toUtf8());
        if (next == decoded)
            break;
        decoded = next;
    }
    return decoded;
}

bool hasSeparator(const QString& text)
{
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\'));
}

// Names a desktop runs or reads by themselves: launchers, folder settings, removable media's autorun.
bool isLaunchedByName(const QString& name)
{
    static const QStringList Endings
        = {QStringLiteral(".desktop"), QStringLiteral(".kdelnk"), QStringLiteral(".directory")};
    static const QStringList Names = {QStringLiteral("autorun"), QStringLiteral("autorun.sh"),
        QStringLiteral("autorun.inf"), QStringLiteral("desktop.ini")};
    const QString lower = name.toLower();
    return Names.contains(lower)
        || std::any_of(Endings.cbegin(), Endings.cend(), [&lower](const QString& e) { return lower.endsWith(e); });
}

} // namespace

bool FTAdapter::isFileSizeTooLarge(const Configuration::Config* config, qint64 size, bool outgoing)
{
    if (!config)
        return false;
    const qint64 limitKb
        = config->value(outgoing ? Configuration::Id::MaxOutgoingFileSize : Configuration::Id::MaxIncomingFileSize)
              .toLongLong();
    return limitKb > 0 && size > limitKb * 1024;
}

QString FTAdapter::safeFileName(const QString& offered)
{
    QString name = withoutHiddenControls(offered);
    // A separator that only a decoding shows still makes a path of it.
    const QString decoded = fullyPercentDecoded(name);
    if (hasSeparator(decoded))
        name = withoutHiddenControls(decoded);
    name = name.replace(QLatin1Char('\\'), QLatin1Char('/')).section(QLatin1Char('/'), -1);
    // Never hidden: a leading dot would also make a shell's or desktop's start-up file of it.
    int start = 0;
    while (start < name.size() && (name.at(start) == QLatin1Char('.') || name.at(start).isSpace()))
        ++start;
    name = name.mid(start).trimmed();
    if (name.isEmpty())
        return QStringLiteral("file");
    name = boundedName(name);
    if (isLaunchedByName(name))
        name = boundedName(name + QStringLiteral(".txt"));
    return name;
}

QString FTAdapter::pathInFolder(const QString& folder, const QString& fileName)
{
    // Not QDir::filePath, which takes a name it holds for absolute (":name") as the whole path.
    return QDir::cleanPath(QDir(folder).absolutePath() + QLatin1Char('/') + fileName);
}

bool FTAdapter::isPending(int state)
{
    return Backend::FileTransferRecord::isPending(state);
}

FTAdapter::FTAdapter(const Backend::FileTransferRecord& record, const QString& ownAddress, QObject* parent)
    : QObject(parent)
    , m_Record(record)
    , m_OwnAddress(ownAddress)
    , m_FileName(safeFileName(record.fileName))
    , m_OfferedSize(record.size)
{
}

FTAdapter::~FTAdapter()
{
    discardPart();
}

int FTAdapter::getPercent() const
{
    if (m_Record.size <= 0)
        return m_Record.state == Sent || m_Record.state == Received ? 100 : 0;
    return int(qBound<qint64>(0, m_Record.transferred * 100 / m_Record.size, 100));
}

bool FTAdapter::isUsable() const
{
    return !m_Requests.isNull();
}

void FTAdapter::attach(Requests::RequestChannel* requests)
{
    m_Requests = requests;
}

void FTAdapter::ask(int kind, const QVariantMap& payload)
{
    if (!m_Requests)
        return;
    m_Requests->send(Backend::Request::Kind(kind), payload, this, nullptr, [kind](const Backend::RequestError& error) {
        ZU_LOG_WARNING << "The service refused " << Backend::Request::kindName(Backend::Request::Kind(kind))
                       << " of a file transfer with code " << error.code;
    });
}

void FTAdapter::accept(const QString& path)
{
    if (!isUsable() || m_Record.state != WaitingForUser || m_Part || path.isEmpty())
        return;
    // A folder gets the file under the name offered; a file name chosen by the user is the user's.
    const QFileInfo chosen(path);
    m_LocalPath = chosen.isDir() ? pathInFolder(path, m_FileName) : chosen.absoluteFilePath();
    // The file goes where it was asked to: a link there, of the offered name or the one the save
    // dialog chose (which asks only whether to overwrite), would write elsewhere.
    const bool throughLink = QFileInfo(m_LocalPath).isSymLink();
    m_Part = std::make_unique<QSaveFile>(m_LocalPath);
    if (throughLink || !m_Part->open(QIODevice::WriteOnly)) {
        ZU_LOG_WARNING << "Cannot write a received file: "
                       << (throughLink ? QStringLiteral("a link has its name") : m_Part->errorString());
        m_Part.reset();
        ask(Backend::Request::RejectFileTransfer, {{IdKey, m_Record.id}, {QStringLiteral("reason"), int(NotRejected)}});
        return;
    }
    ask(Backend::Request::AcceptFileTransfer, {{IdKey, m_Record.id}});
}

void FTAdapter::reject()
{
    if (isUsable() && m_Record.state == WaitingForUser)
        ask(Backend::Request::RejectFileTransfer, {{IdKey, m_Record.id}, {QStringLiteral("reason"), int(NotRejected)}});
}

void FTAdapter::cancelTransfer(bool byUser)
{
    if (!isUsable() || !isPending(m_Record.state) || m_CancelAsked)
        return;
    m_CancelAsked = true;
    if (!byUser)
        ZU_LOG_INFO << "File transfer " << m_Record.id << " stopped by the client's rules";
    if (m_Record.state == WaitingForUser)
        reject();
    else
        ask(Backend::Request::CancelFileTransfer, {{IdKey, m_Record.id}});
}

void FTAdapter::receiveData(const QByteArray& chunk)
{
    if (!m_Part || m_Record.state != Transferring)
        return;
    m_Received += chunk.size();
    if ((m_OfferedSize >= 0 && m_Received > m_OfferedSize) || (m_ReceiveLimit > 0 && m_Received > m_ReceiveLimit)) {
        ZU_LOG_WARNING << "File transfer " << m_Record.id << " brings more than it offered (" << m_OfferedSize
                       << " bytes) or is allowed: stopped";
        m_Overrun = true;
        discardPart();
        cancelTransfer(false);
        return;
    }
    if (m_Part->write(chunk) != chunk.size()) {
        ZU_LOG_WARNING << "Writing a received file failed: " << m_Part->errorString();
        discardPart();
        ask(Backend::Request::CancelFileTransfer, {{IdKey, m_Record.id}});
    }
}

void FTAdapter::apply(const Backend::FileTransferRecord& record)
{
    if (record.id != m_Record.id)
        return;
    const int oldState = m_Record.state;
    const qint64 oldTransferred = m_Record.transferred;
    const int oldReason = m_Record.rejectReason;
    m_Record = record;
    // The size is the one offered, whatever the service says later.
    if (m_Record.incoming)
        m_Record.size = m_OfferedSize;
    if (m_Overrun && !isPending(m_Record.state))
        m_Record.state = Cancelled;
    else if (record.state == Received && oldState != Received && !completeFile())
        m_Record.state = Failed;
    if (!isPending(m_Record.state))
        discardPart();
    if (m_Record.rejectReason != oldReason && m_Record.rejectReason != NotRejected)
        emit transferRejected(RejectReason(m_Record.rejectReason));
    if (m_Record.transferred != oldTransferred && m_Record.state == Transferring)
        emit progressChanged(m_Record.id, getPercent(), m_Record.transferred);
    if (m_Record.state != oldState)
        emit stateChanged(State(m_Record.state));
}

bool FTAdapter::completeFile()
{
    if (!m_Record.incoming)
        return true;
    if (m_Part && m_OfferedSize >= 0 && m_Received != m_OfferedSize) {
        ZU_LOG_WARNING << "File transfer " << m_Record.id << " ended with " << m_Received << " of the " << m_OfferedSize
                       << " bytes offered";
        discardPart();
        return false;
    }
    if (!m_Part || !m_Part->commit()) {
        ZU_LOG_WARNING << "A received file could not be completed";
        m_Part.reset();
        return false;
    }
    m_Part.reset();
    return true;
}

void FTAdapter::discardPart()
{
    if (!m_Part)
        return;
    // Without a commit the partial file is removed and the destination left as it was.
    m_Part->cancelWriting();
    m_Part.reset();
}

} // namespace Data
} // namespace Vorn
