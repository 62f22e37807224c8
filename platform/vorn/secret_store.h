#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Vorn {

// How one secret-store call ended.
enum class SecretStatus {
    Done, // written, read or removed
    NotFound, // a read found nothing under the key; the store itself works
    Unavailable, // no secret service can be reached (a headless desktop)
    Refused, // the user or the service refused access
};

struct SecretAnswer
{
    SecretStatus status = SecretStatus::Unavailable;
    QString secret; // what a read found; empty otherwise

    bool storeWorks() const { return status == SecretStatus::Done || status == SecretStatus::NotFound; }
};

// What the secret store allows, as its latest answer showed.
enum class SecretStoreState {
    Unknown, // not asked yet
    Works,
    Unavailable,
    Refused,
};

using SecretCallback = std::function<void(const Vorn::SecretAnswer&)>;

// Somewhere outside our own files that keeps secrets by key (the OS secret store in the program,
// memory in tests). Every call answers exactly once, later, from the event loop (never before it
// returns), and only while its context object lives; calls are answered in the order they were made.
class SecretStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void write(const QString& key, const QString& secret, QObject* context, SecretCallback done) = 0;
    virtual void read(const QString& key, QObject* context, SecretCallback done) = 0;
    // Done also when nothing was kept under the key.
    virtual void remove(const QString& key, QObject* context, SecretCallback done) = 0;
};

} // namespace Vorn
