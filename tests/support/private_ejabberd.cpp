/*
 * Runs an ejabberd of the test's own, with its SQLite database, configuration and process
 * settings. Accounts, rosters, archives and vCards become lists of SQL statements, which
 * writeDatabase() passes to execute() as one transaction once prepared() agrees. Accounts can also
 * change while the server runs; they then go through its HTTP API with callApi(). The remaining
 * methods give the base class what it needs to start the server and to read its state from the
 * log.
 */
#include "support/private_ejabberd.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// Milliseconds, for the handshake and the answer together.
constexpr int ApiTimeout = 30000;
constexpr int ScramIterations = 4096;

// Debian's ejabberd keeps its modules and the database schema in a directory named after its version.
QString ejabberdLibraryDirectory()
{
    for (const QString& libraries :
        QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
        const QDir dir(QStringLiteral("/usr/lib/") + libraries);
        const QStringList found = dir.entryList({QStringLiteral("ejabberd-*")}, QDir::Dirs, QDir::Name);
        // The list is sorted by name, so the last one wins when several versions are installed.
        if (!found.isEmpty())
            return dir.filePath(found.last());
    }
    // An empty result means that no ejabberd was found; prepareData() turns it into an error.
    return {};
}

// A YAML double-quoted string.
QByteArray yaml(const QString& text)
{
    QByteArray quoted = "\"";
    for (const char c : text.toUtf8()) {
        // A quote or backslash gets a backslash before it, so a"b is written as "a\"b". Working on
        // UTF-8 bytes is sound here, as neither character occurs inside a multi-byte sequence.
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

QString xmlEscaped(const QString& text)
{
    // This escapes the double quote as well as the angle brackets and the ampersand, so the result
    // also fits inside the double-quoted attributes built below.
    return text.toHtmlEscaped();
}

// The tables' text columns take no NULL, which a null string binds as.
QString notNull(const QString& text)
{
    // The literal is empty but not null, and so binds as an empty text.
    return text.isNull() ? QStringLiteral("") : text;
}

// The roster table's letter for a subscription.
QString subscriptionLetter(const QString& subscription)
{
    if (subscription == QLatin1String("both"))
        return QStringLiteral("B");
    if (subscription == QLatin1String("to"))
        return QStringLiteral("T");
    if (subscription == QLatin1String("from"))
        return QStringLiteral("F");
    // Anything else, "none" and an empty string included, counts as no subscription.
    return QStringLiteral("N");
}

// What the users table holds of a password under SCRAM-SHA-1, without the user: never the password
// itself.
QVariantList scramColumns(const QString& password)
{
    // A fresh salt for each call, so two accounts with the same password get different keys unless
    // they are made together by createAccounts().
    QByteArray salt(16, '\0');
    for (char& byte : salt)
        byte = char(QRandomGenerator::global()->bounded(256));
    // 20 bytes is the length of a SHA-1 digest, as SCRAM-SHA-1 asks for its salted password.
    const QByteArray salted
        = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha1, password.toUtf8(), salt, ScramIterations, 20);
    // The fixed text is the message and the salted password is the key, in this order of
    // arguments.
    const QByteArray clientKey = QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha1);
    const QByteArray serverKey = QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha1);
    // Text, not blobs: the server reads these columns as strings.
    const auto text = [](const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); };
    // The order must match InsertUser's columns after username: password, serverkey, salt,
    // iterationcount. The password column gets the hash of the client key, from which the client
    // key cannot be worked back.
    return {text(QCryptographicHash::hash(clientKey, QCryptographicHash::Sha1)), text(serverKey), text(salt),
        ScramIterations};
}

// The first value is the user name; scramColumns() supplies the other four in this order.
const QString InsertUser = QStringLiteral(
    "INSERT OR REPLACE INTO users (username, password, serverkey, salt, iterationcount) VALUES (?, ?, ?, ?, ?)");

} // namespace

PrivateEjabberd::PrivateEjabberd() = default;

// Stopped before this object goes: the base's destructor can no longer reach it.
PrivateEjabberd::~PrivateEjabberd()
{
    stop();
}

bool PrivateEjabberd::createAccount(const QString& user, const QString& password, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // A running server registers the account itself through its API. Otherwise the row goes
    // straight into the database file, for the server to find when it starts.
    if (isRunning()) {
        return callApi(QStringLiteral("register"),
            {{QStringLiteral("user"), user}, {QStringLiteral("host"), domain()},
                {QStringLiteral("password"), password}},
            error);
    }
    return writeDatabase(
        QStringLiteral("account"), {{InsertUser, QVariantList {user} + scramColumns(password)}}, error);
}

bool PrivateEjabberd::createAccounts(const QStringList& users, const QString& password, QString* error)
{
    // The shared keys below are only for writing the database directly; a running server takes
    // passwords, not keys.
    if (isRunning())
        return PrivateXmppServer::createAccounts(users, password, error);
    // One salt for the crowd: the keys are derived once (thousands of hash rounds each).
    const QVariantList keys = scramColumns(password);
    QList<Statement> statements;
    // The rows go in as one transaction, so either the whole crowd is created or nobody is.
    for (const QString& user : users)
        statements.append({InsertUser, QVariantList {user} + keys});
    return writeDatabase(QStringLiteral("accounts"), statements, error);
}

bool PrivateEjabberd::deleteAccount(const QString& user, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    if (isRunning()) {
        return callApi(
            QStringLiteral("unregister"), {{QStringLiteral("user"), user}, {QStringLiteral("host"), domain()}}, error);
    }
    QList<Statement> statements;
    // The tables that hold rows of an account under its user name. Going through them in one
    // transaction means a failure leaves the account whole instead of half deleted.
    for (const char* table : {"users", "rosterusers", "rostergroups", "roster_version", "archive", "spool", "vcard",
             "private_storage", "last"})
        statements.append({QStringLiteral("DELETE FROM %1 WHERE username = ?").arg(QLatin1String(table)), {user}});
    return writeDatabase(QStringLiteral("account"), statements, error);
}

bool PrivateEjabberd::writeRoster(const QString& user, const QList<RosterEntry>& entries, QString* error)
{
    // The old roster is deleted in the same transaction that writes the new one. The call
    // therefore replaces the roster, an empty list clears it, and a failure leaves the old one in
    // place. The stored version goes too, as it belonged to the old roster.
    QList<Statement> statements {{QStringLiteral("DELETE FROM rosterusers WHERE username = ?"), {user}},
        {QStringLiteral("DELETE FROM rostergroups WHERE username = ?"), {user}},
        {QStringLiteral("DELETE FROM roster_version WHERE username = ?"), {user}}};
    for (const RosterEntry& entry : entries) {
        statements.append(
            {QStringLiteral("INSERT INTO rosterusers (username, jid, nick, subscription, ask, askmessage, "
                            "server, subscribe, type) VALUES (?, ?, ?, ?, 'N', '', 'N', '', 'item')"),
                {user, entry.jid, notNull(entry.name), subscriptionLetter(entry.subscription)}});
        // One row for each group; a contact without groups gets none and still has its rosterusers
        // row.
        for (const QString& group : entry.groups) {
            statements.append({QStringLiteral("INSERT INTO rostergroups (username, jid, grp) VALUES (?, ?, ?)"),
                {user, entry.jid, group}});
        }
    }
    return writeDatabase(QStringLiteral("roster"), statements, error);
}

bool PrivateEjabberd::writeArchive(const QString& user, const QList<ArchivedMessage>& messages, QString* error)
{
    // Each row as the archive stores a message: the stanza, the other party, and a time in
    // microseconds that is also the message's archive id, so unique and rising.
    const QString own = jid(user);
    // The new messages replace the user's earlier archive instead of adding to it.
    QList<Statement> statements {{QStringLiteral("DELETE FROM archive WHERE username = ?"), {user}}};
    qint64 previous = 0;
    int key = 0;
    for (const ArchivedMessage& message : messages) {
        ++key;
        // Milliseconds become microseconds, pushed up by one where needed. Messages at 5 ms, 5 ms
        // and 3 ms get 5000, 5001 and 5002. The list should therefore be in order of time, or a
        // late entry loses its own time to the one before it.
        const qint64 stamp = qMax(previous + 1, message.time.toMSecsSinceEpoch() * 1000);
        previous = stamp;
        // The sender is compared without its resource, so "anna@localhost/phone" counts as
        // "anna@localhost". A message from anybody else is taken as received.
        const bool sent = message.from.section(QLatin1Char('/'), 0, 0) == own;
        // The other party is the receiver of a sent message and the sender of a received one. Here
        // it keeps its resource; the bare_peer column gets it without.
        const QString peer = (sent ? message.to : message.from).toLower();
        const QString xml = QStringLiteral("<message xmlns=\"jabber:client\" type=\"chat\" from=\"%1\" to=\"%2\" "
                                           "id=\"m%3\"><body>%4</body></message>")
                                .arg(xmlEscaped(message.from), xmlEscaped(message.to), QString::number(key),
                                    xmlEscaped(message.text));
        statements.append({QStringLiteral("INSERT INTO archive (username, timestamp, peer, bare_peer, xml, txt, kind, "
                                          "nick) VALUES (?, ?, ?, ?, ?, ?, 'chat', '')"),
            {user, stamp, peer, peer.section(QLatin1Char('/'), 0, 0), xml, notNull(message.text)}});
    }
    return writeDatabase(QStringLiteral("archive"), statements, error);
}

bool PrivateEjabberd::writeVCard(
    const QString& user, const QString& fullName, const QByteArray& photo, const QString& photoType, QString* error)
{
    // The stanza as the server stores it, which it hands out as it is.
    const QString vCard
        = QStringLiteral("<vCard xmlns=\"vcard-temp\"><FN>%1</FN><PHOTO><TYPE>%2</TYPE><BINVAL>%3</BINVAL>"
                         "</PHOTO></vCard>")
              .arg(xmlEscaped(fullName), xmlEscaped(photoType), QString::fromLatin1(photo.toBase64()));
    // Only the vcard table is written, and an earlier card of the same user is replaced.
    return writeDatabase(QStringLiteral("vCard"),
        {{QStringLiteral("INSERT OR REPLACE INTO vcard (username, vcard) VALUES (?, ?)"), {user, vCard}}}, error);
}

void PrivateEjabberd::addComponent(const QString& domain, const QByteArray& secret, int port)
{
    // To be called before the configuration is written: configuration() makes a listener for each
    // component, and listensOnAllPorts() then expects a log line for each.
    m_Components.append({domain, secret, port});
}

QString PrivateEjabberd::uploadUrl() const
{
    // Ends in a slash, so a file's path can be appended; configuration() cuts the slash off for
    // put_url.
    return QStringLiteral("https://%1:%2/upload/").arg(QLatin1String(Host)).arg(httpsPort());
}

QString PrivateEjabberd::configurationFile() const
{
    return path(QStringLiteral("ejabberd.yml"));
}

QString PrivateEjabberd::logFile() const
{
    return path(QStringLiteral("ejabberd.log"));
}

// Lays the ground for the first start: the directories that the configuration and the process
// settings point to, and an empty database with the server's tables. error must not be null here.
bool PrivateEjabberd::prepareData(QString* error)
{
    const QString library = ejabberdLibraryDirectory();
    QFile schema(library + QStringLiteral("/priv/sql/lite.sql"));
    // The empty library is tested as well, because the path would then point at the root of the
    // file system.
    if (library.isEmpty() || !schema.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("ejabberd's database schema was not found; is ejabberd installed?");
        return false;
    }
    // spool is for Mnesia, upload holds the uploaded files, and msgs stays empty as the catalogue
    // directory.
    if (!QDir(directory()).mkpath(QStringLiteral("spool")) || !QDir(directory()).mkpath(QStringLiteral("upload"))
        || !QDir(directory()).mkpath(QStringLiteral("msgs"))) {
        *error = QStringLiteral("cannot make the server's directories");
        return false;
    }
    // The schema the server would make at its first start, made now so that accounts, rosters and
    // archives can be written before it.
    QString statements;
    // Comment lines go before the text is cut at semicolons, since a semicolon in a comment would
    // split a statement in two.
    for (const QString& line : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            statements += line + QLatin1Char('\n');
    }
    QList<Statement> creations;
    // The SQLite driver runs one statement per query, hence the cut. It relies on the schema
    // having no semicolon inside a statement, as a trigger or a quoted text could have.
    for (const QString& statement : statements.split(QLatin1Char(';'))) {
        if (!statement.trimmed().isEmpty())
            creations.append({statement, {}});
    }
    return execute(creations, error);
}

QByteArray PrivateEjabberd::configuration() const
{
    // A feature is on unless the test left it out.
    const bool archive = !leftOut().testFlag(PrivateXmppServer::Feature::Archive);
    const bool upload = !leftOut().testFlag(PrivateXmppServer::Feature::FileUpload);
    // One entry of the listen section, bound to 127.0.0.1. The options must bring their own
    // indentation of four spaces and their final newline, as none is added here.
    const auto listener = [](int port, const QByteArray& module, const QByteArray& options) {
        return "  - port: " + QByteArray::number(port) + "\n    ip: \"127.0.0.1\"\n    module: " + module + '\n'
            + options;
    };
    QByteArray components;
    for (const Component& component : m_Components) {
        // The domain is a key below hosts, so its password is indented one step further.
        components += listener(component.port, "ejabberd_service",
            "    hosts:\n      " + yaml(component.domain)
                + ":\n        password: " + yaml(QString::fromUtf8(component.secret)) + '\n');
    }
    // Indentation carries the meaning in YAML: a piece spliced in must start at the depth of its
    // section and end with a newline. The modules section comes last in this text because optional
    // modules may be added to it below.
    QByteArray text = "# Written by the test's PrivateEjabberd.\n"
                      "hosts: [\"localhost\", \"elsewhere.test\"]\n"
                      "loglevel: info\n"
                      "log_rotate_count: 0\n"
                      "certfiles:\n  - "
        + yaml(certificateFile()) + "\n  - " + yaml(keyFile()) + "\nca_file: " + yaml(caCertificateFile())
        + "\n"
          "listen:\n"
        + listener(port(), "ejabberd_c2s", "    max_stanza_size: 262144\n    starttls_required: true\n")
        + listener(directTlsPort(), "ejabberd_c2s", "    max_stanza_size: 262144\n    tls: true\n")
        + listener(httpsPort(), "ejabberd_http",
            "    tls: true\n    request_handlers:\n      /api: mod_http_api\n"
                + QByteArray(upload ? "      /upload: mod_http_upload\n" : ""))
        + components
        // Only the test's own process reaches the API, for its accounts.
        + "api_permissions:\n"
          "  \"the test's accounts\":\n"
          "    from: [mod_http_api]\n"
          "    who:\n"
          "      ip: \"127.0.0.1/32\"\n"
          "    what: [register, unregister]\n"
          // No other server is ever reached: nothing leaves the machine.
          "s2s_access: none\n"
          "acme:\n  auto: false\n"
          "auth_method: sql\n"
          "auth_password_format: scram\n"
          "default_db: sql\n"
          "sql_type: sqlite\n"
          "sql_database: "
        + yaml(databaseFile())
        + "\n"
          "acl:\n  local:\n    user_regexp: \"\"\n"
          "access_rules:\n"
          "  local:\n    allow: local\n"
          "  muc_create:\n    allow: local\n"
          "  pubsub_createnode:\n    allow: local\n"
          "modules:\n"
          "  mod_adhoc: {}\n"
          "  mod_avatar: {}\n"
          "  mod_blocking: {}\n"
          "  mod_caps: {}\n"
          "  mod_carboncopy: {}\n"
          "  mod_client_state: {}\n"
          "  mod_disco: {}\n"
          "  mod_http_api: {}\n"
          "  mod_last: {}\n"
          "  mod_muc:\n"
          "    host: \"conference.localhost\"\n"
          "    access: [allow]\n"
          "    access_create: muc_create\n"
          "    access_persistent: muc_create\n"
          "    access_mam: [allow]\n"
          "    default_room_options:\n"
          "      mam: "
        + QByteArray(archive ? "true" : "false")
        + "\n"
          "  mod_offline: {}\n"
          "  mod_ping: {}\n"
          "  mod_privacy: {}\n"
          "  mod_private: {}\n"
          "  mod_pubsub:\n"
          "    access_createnode: pubsub_createnode\n"
          "    plugins: [flat, pep]\n"
          "    force_node_config:\n"
          "      storage:bookmarks:\n"
          "        access_model: whitelist\n"
          "  mod_roster:\n    versioning: true\n"
          "  mod_stream_mgmt:\n    resend_on_timeout: if_offline\n"
          "  mod_time: {}\n"
          "  mod_vcard:\n    search: false\n"
          "  mod_vcard_xupdate: {}\n"
          "  mod_version: {}\n";
    // Still inside the modules section, so this and the upload module have to be appended before
    // host_config begins.
    if (archive)
        text += "  mod_mam:\n    default: always\n";
    if (upload) {
        text += "  mod_http_upload:\n    host: \"upload.localhost\"\n    put_url: " + yaml(uploadUrl().chopped(1))
            + "\n    docroot: " + yaml(path(QStringLiteral("upload"))) + '\n';
    }
    // Another server's room service, as the client meets one: on a host of its own, so that
    // localhost does not list it, and without an archive.
    text += "host_config:\n"
            "  \"elsewhere.test\":\n"
            "    modules:\n"
            "      mod_muc:\n"
            "        host: \""
        + QByteArray(ForeignRoomService)
        + "\"\n"
          "        default_room_options:\n"
          "          mam: false\n";
    // A test's additions come after host_config, so they need to start with an unindented key of
    // their own.
    return text + extraConfiguration();
}

// Prepares the Erlang virtual machine that runs the server, without starting it. The spool path is
// passed with quotes around it because Erlang reads the value of the Mnesia option as a term,
// where a string needs them.
void PrivateEjabberd::setUpProcess(QProcess& process) const
{
    // Starts from the test's own environment, so that settings such as the search path stay in
    // force.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("EJABBERD_CONFIG_PATH"), configurationFile());
    environment.insert(QStringLiteral("EJABBERD_LOG_PATH"), logFile());
    // ERL_LIBS names the directory that contains the libraries, so it is the parent of ejabberd's
    // own.
    environment.insert(QStringLiteral("ERL_LIBS"), QFileInfo(ejabberdLibraryDirectory()).path());
    // Zero bytes means that Erlang writes no crash dump.
    environment.insert(QStringLiteral("ERL_CRASH_DUMP_BYTES"), QStringLiteral("0"));
    // An empty catalogue directory: the tests' clients read the server's texts in English, and the
    // sixty catalogues took a second of every start on a loaded machine.
    environment.insert(QStringLiteral("EJABBERD_MSGS_PATH"), path(QStringLiteral("msgs")));
    process.setProcessEnvironment(environment);
    process.setProgram(QLatin1String(Binary));
    // Without -sname or -name the node is not distributed: no epmd, no node name to clash. Its
    // schedulers sleep when idle instead of spinning, which a machine running many tests needs.
    process.setArguments({QStringLiteral("-noinput"), QStringLiteral("+sbwt"), QStringLiteral("none"),
        QStringLiteral("+sbwtdcpu"), QStringLiteral("none"), QStringLiteral("+sbwtdio"), QStringLiteral("none"),
        QStringLiteral("-mnesia"), QStringLiteral("dir"),
        QLatin1Char('"') + path(QStringLiteral("spool")) + QLatin1Char('"'), QStringLiteral("-ejabberd"),
        QStringLiteral("quiet"), QStringLiteral("true"), QStringLiteral("-s"), QStringLiteral("ejabberd")});
}

bool PrivateEjabberd::listensOnAllPorts(const QByteArray& log) const
{
    // These texts must match the server's log to the letter, and they show only at a log level of
    // info, which the configuration sets. The STARTTLS port is logged as TCP because its
    // connections begin unencrypted.
    QList<QByteArray> listeners {
        "Start accepting TCP connections at 127.0.0.1:" + QByteArray::number(port()) + " for ejabberd_c2s",
        "Start accepting TLS connections at 127.0.0.1:" + QByteArray::number(directTlsPort()) + " for ejabberd_c2s",
        "Start accepting TLS connections at 127.0.0.1:" + QByteArray::number(httpsPort()) + " for ejabberd_http"};
    for (const Component& component : m_Components) {
        listeners << "Start accepting TCP connections at 127.0.0.1:" + QByteArray::number(component.port)
                + " for ejabberd_service";
    }
    // One missing line is enough for false, so the question can be asked again as the log grows.
    for (const QByteArray& listener : listeners) {
        if (!log.contains(listener))
            return false;
    }
    return true;
}

bool PrivateEjabberd::portWasTaken(const QByteArray& log) const
{
    return log.contains("address already in use");
}

// The virtual machine takes seconds more to end after this.
bool PrivateEjabberd::hasStopped(const QByteArray& log) const
{
    return log.contains("is stopped in the node");
}

// The way into the database for the writing methods above. It gives a caller without an error
// string a local one, so the functions below can write to it unchecked.
bool PrivateEjabberd::writeDatabase(const QString& what, const QList<Statement>& statements, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    // Nothing is executed unless prepared() succeeds.
    return prepared(what, true, error) && execute(statements, error);
}

// Runs the statements in order within one transaction: the first refused one ends the loop and
// undoes those before it. An empty list succeeds. error must not be null.
bool PrivateEjabberd::execute(const QList<Statement>& statements, QString* error)
{
    // The object's address makes the connection name unique, so two servers in one test do not
    // share a connection.
    const QString connection = QStringLiteral("private_ejabberd_%1").arg(quintptr(this));
    bool written = false;
    {
        // The database object and its queries live in this inner block because removeDatabase()
        // needs them gone; otherwise Qt warns that the connection is still in use.
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        database.setDatabaseName(databaseFile());
        if (database.open() && database.transaction()) {
            written = true;
            for (const Statement& statement : statements) {
                QSqlQuery query(database);
                query.prepare(statement.first);
                // Values are bound by position, so their order must be that of the question marks.
                for (const QVariant& value : statement.second)
                    query.addBindValue(value);
                if (!query.exec()) {
                    *error = QStringLiteral("ejabberd's database refused %1: %2")
                                 .arg(statement.first.simplified(), query.lastError().text());
                    written = false;
                    break;
                }
            }
            // The comma expression rolls back and then yields false.
            written = written ? database.commit() : (database.rollback(), false);
        } else {
            *error = QStringLiteral("cannot open ejabberd's database: ") + database.lastError().text();
        }
        database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return written;
}

// Sends one command as a hand-written HTTP request over TLS and blocks until the answer is
// complete or the time is up. It needs no event loop, only a running server and a non-null error.
bool PrivateEjabberd::callApi(const QString& command, const QVariantMap& arguments, QString* error)
{
    const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(arguments)).toJson(QJsonDocument::Compact);
    QSslSocket socket;
    QSslConfiguration trusting = socket.sslConfiguration();
    // Replaces the system's authorities for this socket, so only certificates issued by the test's
    // own authority are accepted.
    trusting.setCaCertificates({caCertificate()});
    socket.setSslConfiguration(trusting);
    socket.connectToHostEncrypted(host(), quint16(httpsPort()));
    // Started before the handshake: if that takes 10 of the 30 seconds, 20 remain for the answer.
    QDeadlineTimer deadline(ApiTimeout);
    if (!socket.waitForEncrypted(ApiTimeout)) {
        *error = QStringLiteral("ejabberd's API did not answer: ") + socket.errorString();
        return false;
    }
    // Asking the server to close the connection lets the loop below take the close as the end of
    // the answer, without reading the length from its header. The request's own length is counted
    // in bytes of the UTF-8 body.
    socket.write("POST /api/" + command.toUtf8() + " HTTP/1.1\r\nHost: " + host().toUtf8() + ':'
        + QByteArray::number(httpsPort())
        + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        answer += socket.readAll();
    }
    // Picks up bytes that are still buffered after the connection has left the connected state.
    answer += socket.readAll();
    // Only status 200 counts as success. An answer that never came is empty and fails here too.
    if (answer.startsWith("HTTP/1.1 200"))
        return true;
    // The arguments may hold a password: only the command goes into the message.
    *error = QStringLiteral("ejabberd's API refused %1: %2").arg(command, QString::fromUtf8(answer));
    return false;
}
