/*
 * Simulates file transfers in one-to-one chats, in both directions, with timers standing in for
 * the other party and for the network. offerFromUser() and offerToUser() store a record under a
 * new id. Once the offer is accepted, run() starts it and step() re-arms itself until the last
 * byte. Later state changes go through change(), which also tells the signed-in connections.
 * Timers are not withdrawn when a transfer ends: they carry the user and id, look the transfer up
 * again when they fire, and do nothing if its state has moved on.
 */
#include "vorn/sim/chat_file_transfers.h"

#include "vorn/backend/chat_record.h"
#include "vorn/sim/connection.h"
#include "vorn/sim/domain_host.h"

#include <QJsonArray>
#include <QTimer>

namespace Vorn {
namespace Sim {

namespace {

using Ft = Backend::FileTransferRecord;

const QString IdKey = QStringLiteral("id");
const int PeerAnswerMs = 1000;

// Made-up contents of a file nobody gave any: readable text of the size asked.
QByteArray madeUpContents(const QString& name, qint64 size)
{
    // The fixed text keeps the line from being empty even for an empty name, so the loop below
    // ends.
    const QByteArray line = QStringLiteral("%1 from the demo service\n").arg(name).toUtf8();
    QByteArray data;
    data.reserve(int(size));
    while (data.size() < size)
        data.append(line);
    // The loop stops at the first whole line past the size. For "a.txt" a line is 28 bytes, so a
    // size of 50 gives 56 bytes, cut here to 50.
    data.truncate(int(size));
    return data;
}

// A transfer's record as it begins in the chat.
FileTransferRecord newRecord(
    int number, const ChatRecord& chat, const QString& fileName, qint64 size, bool incoming, Ft::State state)
{
    FileTransferRecord record;
    // transfers() sorts by the number after this two-letter prefix, so the prefix and its mid(2)
    // must change together.
    record.id = QStringLiteral("ft%1").arg(number);
    record.session = chat.session;
    record.address = chat.address;
    record.fileName = fileName;
    record.size = size;
    record.incoming = incoming;
    record.state = state;
    record.time = QDateTime::currentDateTimeUtc();
    return record;
}

} // namespace

QString chatAddressKey(const QString& address)
{
    return address.trimmed().toLower();
}

QStringList chatAddressKeys(const QJsonValue& value)
{
    // A value that is not an array gives an empty list, and an element that is not a string
    // becomes an empty entry, removed below.
    QStringList addresses;
    for (const QJsonValue& address : value.toArray())
        addresses.append(chatAddressKey(address.toString()));
    addresses.removeAll(QString());
    return addresses;
}

ChatFileTransfers::ChatFileTransfers(DomainHost& host, OfferToUser offerToUser)
    : m_Host(host)
    , m_OfferToUser(std::move(offerToUser))
{
}

// Overrides only the members the section holds, so settings should come in with its defaults. It
// stops at the first broken offer, and what was read before that stays in settings.
bool ChatFileTransfers::readSettings(
    const QString& user, const QJsonObject& section, Settings& settings, QString* error)
{
    settings.offerTimeoutMs = section.value(QLatin1String("offerTimeoutMs")).toInt(settings.offerTimeoutMs);
    settings.stepMs = qMax(1, section.value(QLatin1String("stepMs")).toInt(settings.stepMs));
    // With a chunk of 0, step() would move no bytes and never reach the end of a file that has
    // any, hence the lower bound of 1.
    settings.chunk = qMax(1, section.value(QLatin1String("chunk")).toInt(settings.chunk));
    for (const QString& address : chatAddressKeys(section.value(QLatin1String("declineFiles"))))
        settings.declineFiles.insert(address);
    for (const QJsonValue& value : section.value(QLatin1String("offers")).toArray()) {
        const QJsonObject entry = value.toObject();
        Settings::Offer offer;
        offer.from = chatAddressKey(entry.value(QLatin1String("from")).toString());
        offer.name = entry.value(QLatin1String("name")).toString();
        offer.file = entry.value(QLatin1String("file")).toString();
        // JSON numbers are doubles, so the size is read as one and converted; an offer without a
        // size gets 1024 bytes. A size of 0 is allowed.
        offer.size = qint64(entry.value(QLatin1String("size")).toDouble(1024));
        offer.afterMs = entry.value(QLatin1String("afterMs")).toInt(offer.afterMs);
        offer.everyMs = entry.value(QLatin1String("everyMs")).toInt(0);
        if (offer.from.isEmpty() || offer.file.isEmpty() || offer.size < 0) {
            if (error)
                *error = QStringLiteral("account %1: a chat \"offers\" entry needs \"from\" and \"file\"").arg(user);
            return false;
        }
        settings.offers.append(offer);
    }
    return true;
}

// Replaces the whole account, so its transfers and its started mark go too, and timers still
// running for those transfers find nothing to change. The user is the key as given, so it must
// already be the name accountUser() returns, which is what account() looks up.
void ChatFileTransfers::setSettings(const QString& user, const Settings& settings)
{
    Account data;
    data.settings = settings;
    m_Accounts.insert(user, data);
}

// Creates an account with default settings on first use, so a user the host knows needs no
// setSettings() first. Null means the host gave no name for the user.
ChatFileTransfers::Account* ChatFileTransfers::account(const QString& user)
{
    const QString name = m_Host.accountUser(user);
    return name.isEmpty() ? nullptr : &m_Accounts[name];
}

// Unlike the other overload this one creates nothing, so null can also mean that nothing has been
// stored for the user yet.
const ChatFileTransfers::Account* ChatFileTransfers::account(const QString& user) const
{
    const auto found = m_Accounts.constFind(m_Host.accountUser(user));
    return found == m_Accounts.constEnd() ? nullptr : &found.value();
}

void ChatFileTransfers::later(int ms, const std::function<void()>& step) const
{
    // The steps hold a bare this. Qt drops a pending call when its context object is destroyed, so
    // that context must not outlive this object.
    QTimer::singleShot(qMax(0, m_Host.realMs(ms)), m_Host.timerContext(), step);
}

// Answers at once with the record in its Offered state; the party's reaction comes later through
// change(). Refused requests use up no transfer number.
Domain::Answer ChatFileTransfers::offerFromUser(const QString& user, const ChatRecord& chat, const Request& request)
{
    Account* data = account(user);
    const QString fileName = request.payload.value(QStringLiteral("name")).toString().trimmed();
    const qint64 size = request.payload.value(QStringLiteral("size")).toLongLong();
    if (!data || chat.group || fileName.isEmpty() || size < 0)
        return {
            QVariant(), RequestError(RequestError::Refused, QStringLiteral("no file for a group or without a name"))};
    Transfer transfer;
    // The counter is shared by all accounts, so an id is unique across users as well.
    transfer.record = newRecord(++m_LastTransfer, chat, fileName, size, false, Ft::Offered);
    const FileTransferRecord& record = transfer.record;
    data->transfers.insert(record.id, transfer);
    const QString name = m_Host.accountUser(user);
    const QString id = record.id;
    // Decided when the offer is made, so changing the settings within the next second does not
    // alter this answer.
    const bool declines = data->settings.declineFiles.contains(chatAddressKey(chat.address));
    later(PeerAnswerMs, [this, name, id, declines] {
        const Account* now = account(name);
        // The user may have cancelled, or a caller failed the transfer, while the party was
        // thinking; the party's answer must not revive it.
        if (!now || now->transfers.value(id).record.state != Ft::Offered)
            return;
        if (declines) {
            change(name, id, [](FileTransferRecord& changed) {
                changed.state = Ft::Cancelled;
                changed.rejectReason = Ft::DeclinedByPeer;
            });
            return;
        }
        run(name, id);
    });
    return {QVariant::fromValue(record), RequestError()};
}

// Cancelling works in either direction for as long as the transfer is pending. Rejecting and
// accepting need an incoming offer that still waits, so a second answer to the same offer is
// refused. A kind that is neither cancel nor reject counts as accepting.
Domain::Answer ChatFileTransfers::answer(const QString& user, const Request& request)
{
    Account* data = account(user);
    const QString id = request.payload.value(IdKey).toString();
    if (!data || !data->transfers.contains(id))
        return {QVariant(), RequestError(RequestError::NotFound, QStringLiteral("no such transfer"))};
    const FileTransferRecord record = data->transfers.value(id).record;
    const QString name = m_Host.accountUser(user);
    if (request.kind == Request::CancelFileTransfer) {
        if (!Ft::isPending(record.state))
            return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("the transfer has ended"))};
        change(name, id, [](FileTransferRecord& changed) { changed.state = Ft::Cancelled; });
        return {id, RequestError()};
    }
    if (!record.incoming || record.state != Ft::WaitingForUser)
        return {QVariant(), RequestError(RequestError::Refused, QStringLiteral("no offer waiting"))};
    if (request.kind == Request::RejectFileTransfer) {
        // A request without a reason stores 0.
        const int reason = request.payload.value(QStringLiteral("reason")).toInt();
        change(name, id, [reason](FileTransferRecord& changed) {
            changed.state = Ft::Cancelled;
            changed.rejectReason = reason;
        });
        return {id, RequestError()};
    }
    run(name, id);
    return {id, RequestError()};
}

bool ChatFileTransfers::change(
    const QString& user, const QString& id, const std::function<void(FileTransferRecord&)>& apply)
{
    Account* data = account(user);
    if (!data || !data->transfers.contains(id))
        return false;
    FileTransferRecord& record = data->transfers[id].record;
    apply(record);
    // The lambda gets its own copy, so each notice carries the record as it was after this change,
    // even when run() makes two changes in a row.
    const FileTransferRecord changed = record;
    m_Host.tellSignedIn(
        m_Host.accountUser(user), [changed](Connection* connection) { emit connection->fileTransferChanged(changed); });
    return true;
}

// The user must have an account, because its settings are read here without a check; both callers
// have looked it up before.
void ChatFileTransfers::run(const QString& user, const QString& id)
{
    // Two separate changes, so that connections are told of Accepted before Transferring instead
    // of seeing only the second.
    change(user, id, [](FileTransferRecord& changed) { changed.state = Ft::Accepted; });
    change(user, id, [](FileTransferRecord& changed) { changed.state = Ft::Transferring; });
    const int stepMs = account(user)->settings.stepMs;
    later(stepMs, [this, user, id] { step(user, id); });
}

void ChatFileTransfers::step(const QString& user, const QString& id)
{
    Account* data = account(user);
    if (!data || !data->transfers.contains(id))
        return;
    Transfer& transfer = data->transfers[id];
    // Cancelling, failing or stopping as too large only sets the state. This check is what ends
    // the chain of timers and the flow of data.
    if (transfer.record.state != Ft::Transferring)
        return;
    // Contents are made up at the first step and not with the offer, so an offer nobody accepts
    // takes no memory for them. Later steps find them at full length and skip this.
    if (transfer.record.incoming && transfer.madeUp && transfer.contents.size() < transfer.record.size)
        transfer.contents = madeUpContents(transfer.record.fileName, transfer.record.size);
    // An incoming file is as long as what the sender sends, whatever it offered.
    const qint64 total = transfer.record.incoming ? transfer.contents.size() : transfer.record.size;
    // The last step takes what is left: 150000 bytes in chunks of 65536 go as 65536, 65536 and
    // 18928.
    const qint64 bytes = qMin<qint64>(data->settings.chunk, total - transfer.record.transferred);
    // Data goes out before the change below, so the connections are given the last bytes before
    // they hear of Received. An outgoing file only has its count moved, as no contents are kept
    // for it.
    if (transfer.record.incoming && bytes > 0) {
        const QByteArray chunk = transfer.contents.mid(int(transfer.record.transferred), int(bytes));
        m_Host.tellSignedIn(m_Host.accountUser(user),
            [id, chunk](Connection* connection) { emit connection->fileTransferData(id, chunk); });
    }
    // Worked out before change() adds the bytes to transferred. An empty file has 0 of 0 bytes and
    // so ends at its first step.
    const bool done = transfer.record.transferred + bytes >= total;
    change(user, id, [bytes, done](FileTransferRecord& changed) {
        changed.transferred += bytes;
        if (done)
            changed.state = changed.incoming ? Ft::Received : Ft::Sent;
    });
    if (!done)
        later(data->settings.stepMs, [this, user, id] { step(user, id); });
}

// Returns an empty string when the host does not know the user, and the id otherwise. The offer
// then waits for answer() or for its time limit.
QString ChatFileTransfers::offerToUser(
    const QString& user, const ChatRecord& chat, const QString& fileName, qint64 size, const QByteArray& contents)
{
    Account* data = account(user);
    if (!data)
        return QString();
    const QString name = m_Host.accountUser(user);
    Transfer transfer;
    transfer.contents = contents;
    // Noted now, because once step() has filled the contents they no longer tell whether the
    // caller gave any.
    transfer.madeUp = contents.isEmpty();
    transfer.record = newRecord(++m_LastTransfer, chat, fileName, size, true, Ft::WaitingForUser);
    const FileTransferRecord& record = transfer.record;
    data->transfers.insert(record.id, transfer);
    const FileTransferRecord offered = record;
    m_Host.tellSignedIn(name, [offered](Connection* connection) { emit connection->fileTransferChanged(offered); });
    const QString id = record.id;
    // Left running when the user answers; timeOut() then sees another state and leaves the
    // transfer alone.
    later(data->settings.offerTimeoutMs, [this, name, id] { timeOut(name, id); });
    return id;
}

// A transfer that has ended keeps its outcome and gives false. An unknown id gives false too,
// since change() finds no such transfer.
bool ChatFileTransfers::fail(const QString& user, const QString& id)
{
    const Account* data = account(user);
    if (!data || !Ft::isPending(data->transfers.value(id).record.state))
        return false;
    return change(user, id, [](FileTransferRecord& changed) { changed.state = Ft::Failed; });
}

bool ChatFileTransfers::stopAsTooLarge(const QString& user, const QString& id)
{
    const Account* data = account(user);
    if (!data || !Ft::isPending(data->transfers.value(id).record.state))
        return false;
    // Works in both directions, and the step already scheduled sends no more data once the state
    // is Cancelled.
    return change(user, id, [](FileTransferRecord& changed) {
        changed.state = Ft::Cancelled;
        changed.rejectReason = Ft::SizeTooLarge;
    });
}

bool ChatFileTransfers::timeOut(const QString& user, const QString& id)
{
    const Account* data = account(user);
    // Without an account the 0 is only a filler: whichever way the test below goes, the result is
    // false, because change() finds no account either.
    const int state = data ? data->transfers.value(id).record.state : 0;
    // Only an offer nobody answered times out; a running transfer goes on.
    if (state != Ft::WaitingForUser && state != Ft::Offered)
        return false;
    return change(user, id, [](FileTransferRecord& changed) { changed.state = Ft::TimedOut; });
}

void ChatFileTransfers::userSignedIn(const QString& user)
{
    Account* data = account(user);
    if (!data || data->started)
        return;
    // Set before scheduling and kept from then on, so signing in again does not start a second
    // series of the same offers.
    data->started = true;
    for (const Settings::Offer& offer : qAsConst(data->settings.offers))
        scheduleOffer(m_Host.accountUser(user), offer, offer.afterMs);
}

// Each run schedules the next, so afterMs 30000 with everyMs 10000 offers the file about 30, 40
// and 50 seconds after the sign-in, and so on. An everyMs of 0 offers it once. The lambda keeps
// its own copy of the offer, so a later setSettings() does not stop the series.
void ChatFileTransfers::scheduleOffer(const QString& user, const Settings::Offer& offer, int afterMs)
{
    later(afterMs, [this, user, offer] {
        m_OfferToUser(user, offer.from, offer.file, offer.size, offer.name);
        if (offer.everyMs > 0)
            scheduleOffer(user, offer, offer.everyMs);
    });
}

QList<FileTransferRecord> ChatFileTransfers::transfers(const QString& user) const
{
    const Account* data = account(user);
    QList<FileTransferRecord> list;
    if (data) {
        for (const Transfer& transfer : data->transfers)
            list.append(transfer.record);
    }
    // The hash has no order of its own, and ids compared as text would put "ft10" before "ft9", so
    // the numbers are compared.
    std::sort(list.begin(), list.end(), [](const FileTransferRecord& a, const FileTransferRecord& b) {
        return a.id.mid(2).toInt() < b.id.mid(2).toInt();
    });
    return list;
}

// Comes in the hash's order, not in the order the transfers began as transfers() gives.
QList<FileTransferRecord> ChatFileTransfers::pending(const QString& user) const
{
    const Account* data = account(user);
    QList<FileTransferRecord> list;
    if (data) {
        for (const Transfer& transfer : data->transfers) {
            if (Ft::isPending(transfer.record.state))
                list.append(transfer.record);
        }
    }
    return list;
}

} // namespace Sim
} // namespace Vorn
