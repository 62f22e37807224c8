// The errors of the server interface: their numbers, which the user interface's texts go by, and
// how a refused request becomes one.
#include "vorn/backend/request.h"
#include "vorn/ivq/ivq_component.h"

#include <QtTest>

using Vorn::Backend::RequestError;
using Vorn::Ivq::IvqComponent;
using Vorn::Ivq::IvqErrorInfo;

// Reports an error as the controllers do.
class Reporter : public QObject
{
    Q_OBJECT
signals:
    // Queued delivery may have to look the argument types up by name, so the signal spells them
    // with their full namespaces.
    void failed(Vorn::Ivq::IvqComponent::Error error, const Vorn::Ivq::IvqErrorInfo& info);
};

class TestIvqComponent : public QObject
{
    Q_OBJECT

private slots:
    void errorsKeepTheirNumbers();
    void fromRequestError_data();
    void fromRequestError();
    void fromRequestErrorWithoutInfo();
    void errorsTravelQueued();
};

void TestIvqComponent::errorsKeepTheirNumbers()
{
    // Looking the values up by key name ties each name to its number. A renamed key gives -1 and
    // fails the comparison.
    const QMetaEnum errors = QMetaEnum::fromType<IvqComponent::Error>();
    // The count catches an added error, which the loop over six names would not notice.
    QCOMPARE(errors.keyCount(), 6);
    const QList<QByteArray> names
        = {"NoError", "CredentialsMissing", "AuthenticationFailed", "NetworkError", "NotFound", "ServerError"};
    // A name's place in the list is its expected number: NetworkError stands at index 3, so its
    // value must be 3.
    for (int number = 0; number < names.size(); ++number)
        QCOMPARE(errors.keyToValue(names.at(number).constData()), number);
}

void TestIvqComponent::fromRequestError_data()
{
    // Both enums travel as int, so the columns need no metatype of their own.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error");
    QTest::newRow("network unreachable") << int(RequestError::NetworkUnreachable) << int(IvqComponent::NetworkError);
    QTest::newRow("server connection failed")
        << int(RequestError::ServerConnectionFailed) << int(IvqComponent::NetworkError);
    QTest::newRow("unavailable") << int(RequestError::Unavailable) << int(IvqComponent::NetworkError);
    QTest::newRow("authentication failed")
        << int(RequestError::AuthenticationFailed) << int(IvqComponent::AuthenticationFailed);
    QTest::newRow("refused") << int(RequestError::Refused) << int(IvqComponent::ServerError);
    // NotFound becomes ServerError too, although IvqComponent has a NotFound of its own.
    QTest::newRow("not found") << int(RequestError::NotFound) << int(IvqComponent::ServerError);
    QTest::newRow("configuration") << int(RequestError::ConfigurationError) << int(IvqComponent::ServerError);
    QTest::newRow("certificate") << int(RequestError::CertificateNotTrusted) << int(IvqComponent::ServerError);
    QTest::newRow("banned") << int(RequestError::Banned) << int(IvqComponent::ServerError);
}

void TestIvqComponent::fromRequestError()
{
    QFETCH(int, code);
    QFETCH(int, error);
    // Filled with other values first, so that a field left untouched shows up as 99 or "stale".
    IvqErrorInfo info(99, QStringLiteral("stale"));
    const RequestError refused(RequestError::Code(code), QStringLiteral("Number <b>blocked</b>"));
    QCOMPARE(int(IvqComponent::fromRequestError(refused, &info)), error);
    // The info keeps the request's own code, not the mapped error, so the rows that end in
    // ServerError can still be told apart.
    QCOMPARE(info.getCode(), code);
    // The server's text as it came, for the reader to escape.
    QCOMPARE(info.getText(), QStringLiteral("Number <b>blocked</b>"));
}

void TestIvqComponent::fromRequestErrorWithoutInfo()
{
    // A caller that wants only the error may pass null for the info.
    QCOMPARE(
        IvqComponent::fromRequestError(RequestError(RequestError::Unavailable), nullptr), IvqComponent::NetworkError);
}

void TestIvqComponent::errorsTravelQueued()
{
    // A queued signal copies its arguments into an event, which needs their metatypes, so they are
    // registered before the emit.
    IvqComponent::registerMetaTypes();
    Reporter reporter;
    IvqComponent::Error received = IvqComponent::NoError;
    IvqErrorInfo receivedInfo;
    connect(
        &reporter, &Reporter::failed, this,
        [&](IvqComponent::Error error, const IvqErrorInfo& info) {
            received = error;
            receivedInfo = info;
        },
        Qt::QueuedConnection);
    emit reporter.failed(IvqComponent::ServerError, IvqErrorInfo(1234, QStringLiteral("Busy")));
    // The lambda runs only once the event loop turns, which this macro lets happen. It sets both
    // variables in one call, so waiting for the error is enough to read the info as well.
    QTRY_COMPARE(received, IvqComponent::ServerError);
    QCOMPARE(receivedInfo.getCode(), 1234);
    QCOMPARE(receivedInfo.getText(), QStringLiteral("Busy"));
}

QTEST_GUILESS_MAIN(TestIvqComponent)
#include "tst_ivq_component.moc"
