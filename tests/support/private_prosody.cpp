/*
 * Runs Prosody behind the PrivateXmppServer interface: the base class drives the process, and the
 * methods here give it the Lua configuration, the command line and the log lines that tell a good
 * start from a taken port. Single accounts go through prosodyctl, while rosters, archives, vCards
 * and, with the server stopped, whole lists of accounts are written straight into the file storage
 * under "data". Both ways call prepared() first, so that ports, certificates and configuration
 * exist before any data is made. Everything written into a Lua file from a test's strings passes
 * through lua(), and user and host names become file names through storageName().
 */
#include "support/private_prosody.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>

namespace {

// Milliseconds for a whole run of prosodyctl, from its start to its exit.
constexpr int CtlTimeout = 30000;
// Looked for in the log; on a first start the base class answers it with fresh ports and another
// attempt.
const char* const PortTakenMessage = "Failed to open server port";

// A short write counts as a failure, and an existing file is replaced as a whole.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// A Lua string literal.
QByteArray lua(const QString& text)
{
    QByteArray quoted = "\"";
    // Goes byte by byte through the UTF-8 text, so bytes from 0x80 up pass unchanged. A newline
    // (10) becomes \010: followed by the text's own "5" it reads \0105, which Lua takes as newline
    // and "5", since a decimal escape has at most three digits.
    for (const char c : text.toUtf8()) {
        // Where plain char is signed, a byte such as 0xc3 would be negative and count as a control
        // character below.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            quoted += '\\' + QByteArray(1, c);
        else if (byte < 0x20 || byte == 0x7f)
            quoted += '\\' + QByteArray::number(byte).rightJustified(3, '0'); // a digit may follow
        else
            quoted += c;
    }
    return quoted + '"';
}

// How Prosody's file storage names a user's or a host's files.
QString storageName(const QString& name)
{
    QString encoded;
    // Only ASCII letters and digits stay; each other byte becomes '%' and two lower-case hex
    // digits. "a.b" gives "a%2eb", and a two-byte UTF-8 character gives two such groups. '%'
    // itself is encoded too (%25), so two names never share a file.
    for (const char c : name.toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(c);
        else
            encoded += QStringLiteral("%%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

} // namespace

PrivateProsody::PrivateProsody() = default;

// Stopped before this object goes: the base's destructor can no longer reach it.
PrivateProsody::~PrivateProsody()
{
    stop();
}

// Works with the server running or stopped, as runCtl() asks for neither.
bool PrivateProsody::createAccount(const QString& user, const QString& password, QString* error)
{
    return runCtl({QStringLiteral("register"), user, QLatin1String(Domain), password}, error);
}

bool PrivateProsody::createAccounts(const QStringList& users, const QString& password, QString* error)
{
    // writeStore() refuses a running server, so the base class then creates the accounts one by
    // one through createAccount().
    if (isRunning())
        return PrivateXmppServer::createAccounts(users, password, error);
    // One salt for the crowd: the keys are derived once.
    const QByteArray salt = "crowd-salt";
    const int iterations = 4096;
    // The SCRAM-SHA-1 chain: the salted password has 20 bytes, the length of a SHA-1 digest, and
    // both keys below are HMACs keyed with it.
    const QByteArray salted
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, password.toUtf8(), salt, iterations, 20);
    // The client key itself is not stored, only its hash; hash() takes the message first and the
    // key second.
    const QByteArray clientKey = QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha1);
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha1).toHex();
    const QByteArray serverKey
        = QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha1).toHex();
    // Holds no user name, so the same bytes serve each user of the list. The iteration count and
    // salt must be those used above, or no sign-in would match the keys.
    const QByteArray account = "return {\n\t[\"iteration_count\"] = " + QByteArray::number(iterations)
        + ";\n\t[\"stored_key\"] = \"" + storedKey + "\";\n\t[\"server_key\"] = \"" + serverKey
        + "\";\n\t[\"salt\"] = " + lua(QString::fromLatin1(salt)) + ";\n};\n";
    // Ends at the first failure; the accounts written before it stay.
    for (const QString& user : users) {
        if (!writeStore(QStringLiteral("accounts"), user, QStringLiteral(".dat"), account, error))
            return false;
    }
    return true;
}

bool PrivateProsody::deleteAccount(const QString& user, QString* error)
{
    return runCtl({QStringLiteral("deluser"), jid(user)}, error);
}

bool PrivateProsody::writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error)
{
    // The entry under the key false carries the roster's own data; contacts have string keys and
    // cannot collide with it. An empty list still writes this entry and so replaces an earlier
    // roster with an empty one.
    QByteArray roster = "return {\n\t[false] = { version = 1; pending = {}; };\n";
    for (const RosterEntry& entry : entries) {
        roster += "\t[" + lua(entry.jid) + "] = { subscription = " + lua(entry.subscription) + "; ";
        // Without a name the field is left out rather than written as an empty string.
        if (!entry.name.isEmpty())
            roster += "name = " + lua(entry.name) + "; ";
        roster += "groups = { ";
        // Groups form a set, with the name as key: "Work" and "Friends" give { ["Work"] = true;
        // ["Friends"] = true; }, and a group named twice counts once.
        for (const QString& group : entry.groups)
            roster += '[' + lua(group) + "] = true; ";
        roster += "}; };\n";
    }
    roster += "};\n";
    return writeStore(QStringLiteral("roster"), user, QStringLiteral(".dat"), roster, error);
}

bool PrivateProsody::writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error)
{
    // Each item as the archive stores a message: the stanza as a table, with its key, time and the
    // other party's bare address.
    const QString own = jid(user);
    QByteArray archive;
    int key = 0;
    for (const ArchivedMessage& message : messages) {
        // Numbers start at 1 on each call, giving "a1" and "m1" to the first message. They cannot
        // clash with an earlier call's, because writeStore() replaces the whole file.
        ++key;
        const QString fromBare = message.from.section(QLatin1Char('/'), 0, 0);
        // For a message the user sent, the other party is the recipient, otherwise the sender.
        // With alice as the user, one from "bob@localhost/phone" is filed under "bob@localhost".
        const QString with = fromBare == own ? message.to.section(QLatin1Char('/'), 0, 0) : fromBare;
        const QByteArray stamp = message.time.toUTC().toString(Qt::ISODate).toLatin1();
        // "when" and "stamp" give the same moment in whole seconds, once as Unix time and once as
        // UTC text. Items keep the order of the list passed in, and lua() escapes line breaks in
        // the body, so each item stays on one line.
        archive += "item({key = " + lua(QStringLiteral("a%1").arg(key))
            + "; when = " + QByteArray::number(message.time.toSecsSinceEpoch()) + "; with = " + lua(with)
            + "; name = \"message\"; attr = { xmlns = \"jabber:client\"; type = \"chat\"; from = " + lua(message.from)
            + "; to = " + lua(message.to) + "; id = " + lua(QStringLiteral("m%1").arg(key)) + "; stamp = \"" + stamp
            + "\"; }; { name = \"body\"; attr = {}; " + lua(message.text) + " }; });\n";
    }
    return writeStore(QStringLiteral("archive"), user, QStringLiteral(".list"), archive, error);
}

// The photo needs no lua(): Base64 has no quotes, backslashes or control characters. The name and
// the type do go through it.
bool PrivateProsody::writeVCard(
    const QString& user, const QString& fullName, const QByteArray& photo, const QString& photoType, QString* error)
{
    // The stanza as the store keeps one: a table with its name, attributes and children in order.
    const QByteArray vCard = "return { name = \"vCard\"; attr = { xmlns = \"vcard-temp\"; };\n"
                             "\t{ name = \"FN\"; attr = {}; "
        + lua(fullName)
        + " };\n"
          "\t{ name = \"PHOTO\"; attr = {}; { name = \"TYPE\"; attr = {}; "
        + lua(photoType) + " }; { name = \"BINVAL\"; attr = {}; \"" + photo.toBase64() + "\" }; };\n};\n";
    return writeStore(QStringLiteral("vcard"), user, QStringLiteral(".dat"), vCard, error);
}

bool PrivateProsody::writeStore(
    const QString& store, const QString& user, const QString& extension, const QByteArray& data, QString* error)
{
    // Stands in for a null error, because prepared() and the failures below write through the
    // pointer.
    QString ignored;
    if (!error)
        error = &ignored;
    // Fails while the server runs; otherwise makes the certificates and the configuration if this
    // is the first call to need them.
    if (!prepared(store, true, error))
        return false;
    // For alice's roster the file becomes data/localhost/roster/alice.dat, below the data_path of
    // the configuration. Host and user are encoded, the store's name is used as it is.
    const QString directory = QStringLiteral("data/%1/%2").arg(storageName(QLatin1String(Domain)), store);
    // The local variable hides the method directory(), hence this->. mkpath() also succeeds when
    // the directory exists.
    if (!QDir(this->directory()).mkpath(directory)) {
        *error = QStringLiteral("cannot make ") + directory;
        return false;
    }
    const QString file = path(directory + QLatin1Char('/') + storageName(user) + extension);
    if (!writeFile(file, data)) {
        *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    return true;
}

QString PrivateProsody::uploadUrl() const
{
    // The port may still change during the first start, so take the URL after start() has
    // succeeded.
    return QStringLiteral("https://%1:%2/").arg(QLatin1String(Host)).arg(httpsPort());
}

QString PrivateProsody::configurationFile() const
{
    return path(QStringLiteral("prosody.cfg.lua"));
}

QString PrivateProsody::logFile() const
{
    return path(QStringLiteral("prosody.log"));
}

// Called by prepare() with a non-null error. The directory must be the one configuration() names
// as data_path.
bool PrivateProsody::prepareData(QString* error)
{
    if (QDir(directory()).mkpath(QStringLiteral("data")))
        return true;
    *error = QStringLiteral("cannot make the data directory");
    return false;
}

QByteArray PrivateProsody::configuration() const
{
    const QByteArray tls = "{ certificate = " + lua(certificateFile()) + "; key = " + lua(keyFile()) + "; }";
    // Leaving out the archive drops both "mam" and "muc_mam"; leaving out uploads drops the
    // component, and listensOnAllPorts() then does not wait for https.
    const bool archive = !leftOut().testFlag(Feature::Archive);
    const bool upload = !leftOut().testFlag(Feature::FileUpload);
    QByteArray modules;
    // Names are quoted but not escaped, so addModule() needs plain module names.
    for (const QByteArray& module : m_Modules)
        modules += "\"" + module + "\"; ";
    // The ports are written in as numbers, so the file must be written again after pickPorts().
    // The log level has to let "info" through, as the start is recognised by such lines.
    // extraConfiguration() stands before the VirtualHost line because settings after it would
    // belong to that host alone.
    return "-- Written by the test's PrivateProsody.\n"
           // Whoever runs the test runs the server: root in CI (no switching to a "prosody" user).
           "run_as_root = true\n"
           "data_path = "
        + lua(path(QStringLiteral("data"))) + "\ncertificates = " + lua(path(QStringLiteral("certs")))
        + "\nlog = { { levels = { min = \"info\" }; to = \"file\"; filename = " + lua(logFile())
        + " } }\n"
          "interfaces = { \"127.0.0.1\" }\n"
          "local_interfaces = { \"127.0.0.1\" }\n"
          "c2s_ports = { "
        + QByteArray::number(port()) + " }\nc2s_direct_tls_ports = { " + QByteArray::number(directTlsPort())
        + " }\nlegacy_ssl_ports = {}\ns2s_ports = {}\nhttp_ports = {}\nhttps_ports = { "
        + QByteArray::number(httpsPort())
        + " }\nhttps_interfaces = { \"127.0.0.1\" }\n"
          "http_default_host = \"upload.localhost\"\n"
          "ssl = "
        + tls + "\nhttps_ssl = " + tls
        + "\n"
          "c2s_require_encryption = true\n"
          "allow_registration = false\n"
          "authentication = \"internal_hashed\"\n"
          "storage = \"internal\"\n"
          "default_archive_policy = true\n"
          "archive_expires_after = \"never\"\n"
          "modules_enabled = { \"roster\"; \"saslauth\"; \"tls\"; \"disco\"; \"vcard_legacy\"; \"private\";"
          " \"bookmarks\"; \"blocklist\"; \"carbons\"; \"ping\"; \"pep\"; \"time\"; \"version\";"
          " \"posix\"; "
        + (archive ? "\"mam\"; " : "") + modules
        + "}\n"
          "modules_disabled = { \"s2s\"; \"s2s_auth_certs\" }\n"
        + extraConfiguration()
        + "\nVirtualHost \"localhost\"\n"
          "Component \"conference.localhost\" \"muc\"\n"
        + (archive ? "\tmodules_enabled = { \"muc_mam\" }\n" : "") + "Component \"rooms.elsewhere.test\" \"muc\"\n"
        + (upload
                ? "Component \"upload.localhost\" \"http_file_share\"\n\thttp_external_url = " + lua(uploadUrl()) + "\n"
                : QByteArray());
}

void PrivateProsody::setUpProcess(QProcess& process) const
{
    // -F keeps it in the foreground as the test's child; the configuration runs it as whoever we are.
    process.setProgram(QLatin1String(Binary));
    // The same file that runCtl() passes, so that server and prosodyctl work on the same data.
    process.setArguments({QStringLiteral("--config"), configurationFile(), QStringLiteral("-F")});
}

bool PrivateProsody::listensOnAllPorts(const QByteArray& log) const
{
    // The texts must match Prosody's log lines exactly, address and port included; a service
    // missing from the log keeps the start waiting until its timeout.
    QList<QByteArray> activations {"Activated service 'c2s' on [127.0.0.1]:" + QByteArray::number(port()),
        "Activated service 'c2s_direct_tls' on [127.0.0.1]:" + QByteArray::number(directTlsPort())};
    if (!leftOut().testFlag(Feature::FileUpload))
        activations << "Activated service 'https' on [127.0.0.1]:" + QByteArray::number(httpsPort());
    for (const QByteArray& activation : activations) {
        if (!log.contains(activation))
            return false;
    }
    return true;
}

bool PrivateProsody::portWasTaken(const QByteArray& log) const
{
    return log.contains(PortTakenMessage);
}

bool PrivateProsody::runCtl(const QStringList& arguments, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // A running server is no obstacle here, but the configuration file must exist before
    // prosodyctl is pointed at it.
    if (!prepared(QStringLiteral("account"), false, error))
        return false;
    QProcess ctl;
    // Puts error output into what readAll() returns for the message below.
    ctl.setProcessChannelMode(QProcess::MergedChannels);
    ctl.start(QStringLiteral("prosodyctl"), QStringList {QStringLiteral("--config"), configurationFile()} + arguments);
    // A timeout, a crash and a non-zero exit code all count as failure. After a timeout, the
    // destructor of ctl kills the process still running.
    if (ctl.waitForFinished(CtlTimeout) && ctl.exitStatus() == QProcess::NormalExit && ctl.exitCode() == 0)
        return true;
    // The arguments hold a password: only the command's name goes into the message.
    *error = QStringLiteral("prosodyctl %1 failed: %2").arg(arguments.value(0), QString::fromUtf8(ctl.readAll()));
    return false;
}
