#pragma once

#include "vorn/backend/controllers/supplementary_service.h"
#include "vorn/backend/request.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Controllers {

// One call service of the server (SupplementaryService::Id) as the client knows it. fetch() reads
// it; setState() and setAttribute() prepare a change that push() asks the server for. What the
// server holds arrives later - the answer to fetch() or push(), or the server's report of a
// change, also one made elsewhere - and replaces the prepared values; ready() announces it. A
// refused fetch or push drops what was prepared, reports failed() (and fetchError() or
// updateError() with the server's text) and then ready(), so that readers show the server's state
// again. Its state is -1 until the server's values first arrive.
class IvqServiceObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int serviceId READ serviceId CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(int state READ getState NOTIFY ready)
    Q_PROPERTY(bool fetched READ isFetched NOTIFY fetchedChanged)
    Q_PROPERTY(int activity READ getActivity NOTIFY activityChanged)

public:
    // What the service waits for: 0 nothing, 1 the answer to fetch(), 2 the answer to push().
    enum Activity { Idle = 0, Fetching = 1, Pushing = 2 };
    Q_ENUM(Activity)

    IvqServiceObject(SupplementaryService::Id id, Requests::RequestChannel* requests, QObject* parent);

    SupplementaryService::Id getId() const { return m_Id; }
    int serviceId() const { return m_Id; }
    // The server's name of the service (SupplementaryService::name).
    QString getName() const;
    // 1 active, 0 not, -1 not known yet; the prepared value after setState().
    int getState() const { return m_State; }
    bool isActive() const { return m_State == 1; }
    Q_INVOKABLE QString getAttribute(const QString& name) const { return m_Attributes.value(name).toString(); }
    // Whether the server's values have arrived since the last markNotFetched().
    bool isFetched() const { return m_Fetched; }
    int getActivity() const;

    Q_INVOKABLE void setState(int state);
    Q_INVOKABLE void setAttribute(const QString& name, const QString& value);
    Q_INVOKABLE void fetch();
    Q_INVOKABLE void push();

    // The server's values of the service (id, state, attributes).
    void apply(const QVariantMap& service);
    // The values stay (nothing flickers), but readers fetch fresh ones when they next show them.
    void markNotFetched();

signals:
    void ready();
    void fetchedChanged();
    void activityChanged();
    void failed(const Vorn::Backend::RequestError& error);
    // After a refused fetch() or push(); text: the server's (may be empty).
    void fetchError(const QString& text);
    void updateError(const QString& text);

private:
    void onFailed(const Vorn::Backend::RequestError& error, bool pushing);
    void setFetched(bool fetched);
    // pending: how many answers of that kind are awaited; delta +1 when asked, -1 when answered.
    void countPending(int& pending, int delta);

    SupplementaryService::Id m_Id;
    QPointer<Requests::RequestChannel> m_Requests;
    int m_State = -1;
    QVariantMap m_Attributes;
    // What the server holds, for a refused push.
    int m_ServerState = -1;
    QVariantMap m_ServerAttributes;
    bool m_Fetched = false;
    int m_PendingFetches = 0;
    int m_PendingPushes = 0;
};

} // namespace Controllers
} // namespace Vorn
