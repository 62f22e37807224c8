#pragma once

#include "vorn/media_engine/call_base_ptr.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace MediaEngine {

// The live statistics and parameters of one call's media engine, as the service reports them
// (FetchCallDebugInfo): values by name, which the debug scenes read. init() asks for them again;
// setValue() asks the engine to change one, and the answer brings the values in force. A refusal
// or a lost call is told as lastError.
class CallDebugInfoBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap values READ values NOTIFY valuesChanged)
    Q_PROPERTY(QString lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(QString engine READ engine CONSTANT)

public:
    ~CallDebugInfoBase() override;

    QVariantMap values() const { return m_Values; }
    QString lastError() const { return m_LastError; }
    // "webrtc" or "spirit".
    virtual QString engine() const = 0;

    // Asks the service for the statistics again.
    Q_INVOKABLE void init();
    // Asks the engine to change one parameter (one of values()).
    Q_INVOKABLE void setValue(const QString& name, const QVariant& value);

signals:
    void valuesChanged();
    void lastErrorChanged();

protected:
    // Starts init() from the event loop once the object is complete.
    CallDebugInfoBase(const Call& call, QObject* parent);

private:
    void ask(int kind, const QVariantMap& payload);
    void setLastError(const QString& error);

    QPointer<CallBasePtr> m_Call;
    QVariantMap m_Values;
    QString m_LastError;
};

} // namespace MediaEngine
} // namespace Vorn
