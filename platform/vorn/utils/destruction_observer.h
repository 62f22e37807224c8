#pragma once

#include <QObject>

namespace Vorn {
namespace Utils {

// Learns of the destruction of one QObject (through its destroyed() signal) and calls
// observedDestroyed() once, after which it observes nothing. It never owns or touches the object.
class DestructionObserver : public QObject
{
    Q_OBJECT

public:
    explicit DestructionObserver(const QObject* object = nullptr);
    // Observes the same object as other.
    DestructionObserver(const DestructionObserver& other);
    ~DestructionObserver() override;

    // Observes object instead of the one observed now; null observes nothing.
    void attach(const QObject* object);
    void detach();
    const QObject* observed() const { return m_Observed; }

protected:
    // The observed object is being destroyed; observed() is already null.
    virtual void observedDestroyed() { }

private:
    void onDestroyed();

    const QObject* m_Observed = nullptr;
    QMetaObject::Connection m_Connection;
};

} // namespace Utils
} // namespace Vorn
