// What the servers of offered files answer (the XMPP back end's downloads): each input is an answer
// to the one request an accepted offer makes (its status, whether the transfer breaks, the body and
// the pieces it comes in), played by a network access of the harness's own. The offer comes as a
// chat message with an address, https or plain http.
//
// Properties: nothing is requested before the user accepts, and nothing at all for a plain http
// address (refused as insecure); an accepted https offer asks its own address once; the transfer
// ends Received exactly when the answer succeeded (a 2xx status, no error), and then the data told
// is exactly the body; no data is told once the transfer ended; what is told as transferred never
// runs ahead of the data.
#include "fuzz_support.h"
#include "support/xmpp_test_tuning.h"
#include "vorn/backend/chat_record.h"
#include "vorn/data/ft_adapter.h"
#include "vorn/xmpp/account.h"
#include "vorn/xmpp/domain_host.h"
#include "vorn/xmpp/file_domain.h"
#include "vorn/xmpp/iq_requests.h"
#include "vorn/xmpp/service_discovery.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QXmppClient.h>
#include <QXmppMessage.h>

#include <memory>

using Ft = Vorn::Data::FTAdapter;
using Vorn::Backend::FileTransferRecord;
using Vorn::Backend::Request;

namespace {

const QString Own = QStringLiteral("me@zarn.example");
const QString Ada = QStringLiteral("ada@zarn.example");

// The answer an input plays.
struct Answer
{
    int status = 200;
    bool breaks = false; // a network error before the end
    QByteArray body;
    int piece = 1;
};

// A reply that hands out the answer a piece per event-loop turn.
class PlayedReply : public QNetworkReply
{
public:
    PlayedReply(const QNetworkRequest& request, const Answer& answer, QObject* parent)
        : QNetworkReply(parent)
        , m_Answer(answer)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
        QTimer::singleShot(0, this, [this] { step(); });
    }

    void abort() override
    {
        if (isFinished())
            return;
        m_Aborted = true;
        setError(OperationCanceledError, QStringLiteral("aborted"));
        setFinished(true);
        emit errorOccurred(OperationCanceledError);
        emit finished();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_Buffer.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_Buffer.size());
        memcpy(data, m_Buffer.constData(), size_t(n));
        m_Buffer.remove(0, int(n));
        return n;
    }

private:
    void step()
    {
        if (m_Aborted)
            return;
        if (m_Sent == 0 && !m_HeadersSent) {
            m_HeadersSent = true;
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_Answer.status);
            setHeader(QNetworkRequest::ContentLengthHeader, m_Answer.body.size());
            emit metaDataChanged();
        }
        const int end = m_Answer.breaks ? m_Answer.body.size() / 2 : m_Answer.body.size();
        if (m_Sent < end) {
            const QByteArray piece = m_Answer.body.mid(m_Sent, qMin(m_Answer.piece, end - m_Sent));
            m_Sent += piece.size();
            m_Buffer += piece;
            emit readyRead();
            QTimer::singleShot(0, this, [this] { step(); });
            return;
        }
        if (m_Answer.breaks) {
            setError(RemoteHostClosedError, QStringLiteral("closed"));
            emit errorOccurred(RemoteHostClosedError);
        } else if (m_Answer.status < 200 || m_Answer.status >= 300) {
            setError(ContentNotFoundError, QStringLiteral("refused"));
            emit errorOccurred(ContentNotFoundError);
        }
        setFinished(true);
        emit finished();
    }

    Answer m_Answer;
    QByteArray m_Buffer;
    int m_Sent = 0;
    bool m_HeadersSent = false;
    bool m_Aborted = false;
};

class PlayedNetwork : public QNetworkAccessManager
{
public:
    PlayedNetwork(const Answer& answer, QObject* parent)
        : QNetworkAccessManager(parent)
        , m_Answer(answer)
    {
    }

    QList<QUrl> asked;

protected:
    QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override
    {
        asked.append(request.url());
        return new PlayedReply(request, m_Answer, this);
    }

private:
    Answer m_Answer;
};

// The connection as the file domain sees it: a client that never connects, and the events it tells.
class Host : public Vorn::Xmpp::DomainHost
{
public:
    Host()
        : DomainHost(QStringLiteral("xmpp://zarn.example"), nullptr)
    {
    }
    void signIn(const QString&, const QString&, const QString&, bool) override { }
    void signOut() override { }
    int send(Request::Kind, const QVariantMap&) override { return 0; }
    int sendWithSecret(Request::Kind, const QVariantMap&, const QString&) override { return 0; }
    QXmppClient* xmppClient() const override { return &m_Client; }
    Vorn::Xmpp::Account& account() const override { return m_Account; }
    QString bareJid() const override { return Own; }
    void answer(int, const QVariant&) override { }
    void refuse(int, const Vorn::Backend::RequestError&) override { }
    Vorn::Xmpp::IqRequests& iqRequests() const override { return m_Iqs; }
    const Vorn::Xmpp::ServiceDiscovery& discovery() const override { return m_Discovery; }
    void domainReady() override { }

private:
    mutable QXmppClient m_Client;
    mutable Vorn::Xmpp::Account m_Account;
    mutable Vorn::Xmpp::IqRequests m_Iqs;
    Vorn::Xmpp::ServiceDiscovery m_Discovery {m_Iqs, nullptr};
};

void drain(int turns)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// Until the transfer ends; a bound that no answer needs, so that a transfer that never ends fails.
void drainUntilEnded(const QList<FileTransferRecord>& changes, int bound)
{
    for (int i = 0; i < bound && Ft::isPending(changes.last().state); ++i)
        QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::quietQt();
    FuzzSupport::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static const int Statuses[] = {200, 201, 204, 206, 299, 300, 301, 304, 400, 404, 500, 100};
    Answer answer;
    answer.status = Statuses[(data[0] & 0x7f) % 12];
    answer.breaks = data[0] & 0x80;
    answer.piece = 1 + data[1] % 64;
    const bool plain = data[2] & 1;
    answer.body = FuzzSupport::bytes(data + 3, size - 3);

    PlayedNetwork* network = nullptr;
    Vorn::Xmpp::TestTuning::setNetworkMaker([&network, &answer](QObject* parent) {
        network = new PlayedNetwork(answer, parent);
        return network;
    });
    Host host;
    QList<FileTransferRecord> changes;
    QByteArray told;
    bool toldAfterEnd = false;
    QObject::connect(&host, &Vorn::Backend::Connection::fileTransferChanged,
        [&changes](const FileTransferRecord& record) { changes.append(record); });
    QObject::connect(&host, &Vorn::Backend::Connection::fileTransferData, [&](const QString&, const QByteArray& chunk) {
        toldAfterEnd = toldAfterEnd || (!changes.isEmpty() && !Ft::isPending(changes.last().state));
        told += chunk;
    });
    {
        auto domain = std::make_unique<Vorn::Xmpp::FileDomain>(host);
        Vorn::Xmpp::TestTuning::setNetworkMaker({});
        const QString url = (plain ? QStringLiteral("http") : QStringLiteral("https"))
            + QStringLiteral("://files.zarn.example/f/report.pdf");
        QXmppMessage message(Ada + QStringLiteral("/desk"), Own, url);
        message.setType(QXmppMessage::Chat);
        message.setOutOfBandUrl(url);
        emit host.xmppClient()->messageReceived(message);
        drain(3);
        FUZZ_CHECK(!changes.isEmpty(), url);
        FUZZ_CHECK(network->asked.isEmpty(), url);
        const QString id = changes.first().id;
        domain->handle(1, Request::AcceptFileTransfer, {{QStringLiteral("id"), id}}, QString());
        drainUntilEnded(changes, 4 * (answer.body.size() / answer.piece) + 64);
        drain(3);

        const FileTransferRecord last = changes.last();
        if (plain) {
            FUZZ_CHECK(network->asked.isEmpty(), url);
            FUZZ_CHECK(last.state == Ft::Cancelled && last.rejectReason == Ft::InsecureAddress, url);
        } else {
            FUZZ_CHECK(network->asked == QList<QUrl> {QUrl(url)}, url);
            const bool succeeded = !answer.breaks && answer.status >= 200 && answer.status < 300;
            FUZZ_CHECK((last.state == Ft::Received) == succeeded, QString::number(answer.status));
            FUZZ_CHECK(!Ft::isPending(last.state), QString::number(last.state));
            if (succeeded) {
                FUZZ_CHECK(told == answer.body, QString::number(told.size()));
                FUZZ_CHECK(last.transferred == answer.body.size(), QString::number(last.transferred));
            }
        }
        qint64 before = 0;
        for (const FileTransferRecord& record : qAsConst(changes)) {
            FUZZ_CHECK(record.transferred >= before || record.transferred == 0, QString::number(record.transferred));
            FUZZ_CHECK(record.transferred <= told.size(), QString::number(record.transferred));
            before = record.transferred;
        }
        FUZZ_CHECK(!toldAfterEnd, url);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
