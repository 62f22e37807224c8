#include "vorn/data/ft_adapter.h"

#include "vorn/configuration/config.h"
#include "vorn/sessions/request_channel.h"
#include "zu/core/logging/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Vorn {
namespace Data {

namespace {

const QString IdKey = QStringLiteral("id");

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
    QString name = offered;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("file");
    return name;
}

bool FTAdapter::isPending(int state)
{
    switch (state) {
    case Created:
    case Offered:
    case Accepted:
    case Connecting:
    case Transferring:
    case WaitingForUser:
    case Finishing:
        return true;
    default:
        return false;
    }
}

FTAdapter::FTAdapter(const Sim::FileTransferRecord& record, const QString& ownAddress, QObject* parent)
    : QObject(parent)
    , m_Record(record)
    , m_OwnAddress(ownAddress)
    , m_FileName(safeFileName(record.fileName))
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

void FTAdapter::attach(Sessions::RequestChannel* requests)
{
    m_Requests = requests;
}

void FTAdapter::ask(int kind, const QVariantMap& payload)
{
    if (!m_Requests)
        return;
    m_Requests->send(Sim::Request::Kind(kind), payload, this, nullptr, [this, kind](const Sim::RequestError& error) {
        ZU_LOG_WARNING << "The service refused " << Sim::Request::kindName(Sim::Request::Kind(kind))
                       << " of a file transfer with code " << error.code;
    });
}

void FTAdapter::accept(const QString& path)
{
    if (!isUsable() || m_Record.state != WaitingForUser || m_Part || path.isEmpty())
        return;
    // A folder gets the file under the name offered; a file name chosen by the user is the user's.
    const QFileInfo chosen(path);
    m_LocalPath = chosen.isDir() ? QDir(path).filePath(m_FileName) : chosen.absoluteFilePath();
    m_Part = std::make_unique<QSaveFile>(m_LocalPath);
    if (!m_Part->open(QIODevice::WriteOnly)) {
        ZU_LOG_WARNING << "Cannot write a received file: " << m_Part->errorString();
        m_Part.reset();
        ask(Sim::Request::RejectFileTransfer, {{IdKey, m_Record.id}, {QStringLiteral("reason"), int(NotRejected)}});
        return;
    }
    ask(Sim::Request::AcceptFileTransfer, {{IdKey, m_Record.id}});
}

void FTAdapter::reject()
{
    if (isUsable() && m_Record.state == WaitingForUser)
        ask(Sim::Request::RejectFileTransfer, {{IdKey, m_Record.id}, {QStringLiteral("reason"), int(NotRejected)}});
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
        ask(Sim::Request::CancelFileTransfer, {{IdKey, m_Record.id}});
}

void FTAdapter::receiveData(const QByteArray& chunk)
{
    if (!m_Part || m_Record.state != Transferring)
        return;
    if (m_Part->write(chunk) != chunk.size()) {
        ZU_LOG_WARNING << "Writing a received file failed: " << m_Part->errorString();
        discardPart();
        ask(Sim::Request::CancelFileTransfer, {{IdKey, m_Record.id}});
    }
}

void FTAdapter::apply(const Sim::FileTransferRecord& record)
{
    if (record.id != m_Record.id)
        return;
    const int oldState = m_Record.state;
    const qint64 oldTransferred = m_Record.transferred;
    const int oldReason = m_Record.rejectReason;
    m_Record = record;
    if (record.state == Received && oldState != Received && !completeFile())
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
