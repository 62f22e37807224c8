#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QUrl;

namespace Vorn {
namespace Backend {

// A corporate directory the user looks people up in, apart from the service signed in to (an LDAP
// server the configuration names). One search runs at a time: a new one or cancel() drops the one
// running, whose answer then never comes. Every answer and failure comes from the event loop, never
// from inside the call. The back end signs in with the credentials given (anonymously without),
// keeps its connection for the next searches and gives a search up after the time limit.
class DirectorySearch : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // From the next search on; empty: anonymously. The password is never logged.
    virtual void setCredentials(const QString& name, const QString& password) = 0;
    // Seconds a search may take, from connecting to its last record, before it fails.
    virtual void setTimeLimit(int seconds) = 0;
    // term: matched at the start of the name, surname, given name, mail and telephone number; a
    // trailing "*" matches any ending, every other character stands for itself. maxResults: 0 no limit.
    virtual void search(const QString& term, int maxResults) = 0;
    virtual void cancel() = 0;

signals:
    // One record a person, under the names of the service's directory records (displayName,
    // firstName, lastName, phone, uid; the others, such as mail, title, department, as they are).
    void answered(const QList<QVariantMap>& records);
    // reason: for the user. Sent after credentialsRefused when the credentials were the cause.
    void failed(const QString& reason);
    // The directory refused the credentials (or the anonymous sign-in it was asked for).
    void credentialsRefused();
    // The directory accepted the credentials given.
    void credentialsAccepted();
};

// Makes the search of the directory at url (scheme and address the back end's own) as parent's child.
using DirectoryMaker = std::function<DirectorySearch*(const QUrl& url, QObject* parent)>;

} // namespace Backend
} // namespace Vorn
