#pragma once

#include "vorn/backend/request.h"
#include "vorn/controllers/supplementary_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}

namespace Controllers {

// One call service of the server (SupplementaryService::Id) as the client knows it. fetch() reads
// it; setState() and setAttribute() prepare a change that push() asks the server for. What the
// server holds arrives later - the answer to fetch(), or the server's report of a change, also one
// made elsewhere - and replaces the prepared values; ready() announces it. A refused fetch or push
// drops what was prepared, reports failed() and then ready(), so that readers show the server's
// state again.
class IvqServiceObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int serviceId READ serviceId CONSTANT)
    Q_PROPERTY(int state READ getState NOTIFY ready)
    Q_PROPERTY(bool fetched READ isFetched NOTIFY ready)

public:
    IvqServiceObject(SupplementaryService::Id id, Sessions::RequestChannel* requests, QObject* parent);

    SupplementaryService::Id getId() const { return m_Id; }
    int serviceId() const { return m_Id; }
    // 1 active, 0 not; the prepared value after setState().
    int getState() const { return m_State; }
    bool isActive() const { return m_State == 1; }
    QVariantMap getAttributes() const { return m_Attributes; }
    Q_INVOKABLE QString getAttribute(const QString& name) const { return m_Attributes.value(name).toString(); }
    // Whether the server's values have arrived once.
    bool isFetched() const { return m_Fetched; }

    Q_INVOKABLE void setState(int state);
    Q_INVOKABLE void setAttribute(const QString& name, const QString& value);
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void push();

    // The server's values of the service (id, state, attributes).
    void apply(const QVariantMap& service);

signals:
    void ready();
    void failed(const Vorn::Backend::RequestError& error);

private:
    void onFailed(const Vorn::Backend::RequestError& error);

    SupplementaryService::Id m_Id;
    QPointer<Sessions::RequestChannel> m_Requests;
    int m_State = 0;
    QVariantMap m_Attributes;
    // What the server holds, for a refused push.
    int m_ServerState = 0;
    QVariantMap m_ServerAttributes;
    bool m_Fetched = false;
};

} // namespace Controllers
} // namespace Vorn
