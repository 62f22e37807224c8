#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

typedef struct _LinphoneEvent LinphoneEvent;

namespace Vorn::Sip {

class Core;

// One subscription of the registered account to an event package of a resource (SUBSCRIBE; the
// library renews it before it expires and ends it with the object). Only NOTIFYs within its own
// dialog reach it: the library matches them by dialog, and a NOTIFY it took outside any
// subscription, or one of another subscription, is not this one's. A body over MaxBody is dropped
// (logged once). A subscription the server refuses or ends is not tried again.
class Subscription : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxBody = 64 * 1024;
    static constexpr int Expiry = 3600;

    // resource: "sip:user@domain"; event: the package's name ("message-summary", "dialog").
    Subscription(Core& core, const QString& resource, const QByteArray& event, QObject* parent);
    ~Subscription() override;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Sends the SUBSCRIBE; false when the library would not.
    bool start();
    bool isActive() const { return m_Active; }

signals:
    void notified(const QByteArray& body);
    // The server accepted the subscription; refused it (or never answered); ended it.
    void accepted();
    void refused();
    void ended();

private:
    void onStateChanged(LinphoneEvent* event, int state);
    void onNotify(LinphoneEvent* event, const QByteArray& body);

    Core& m_Core;
    const QString m_Resource;
    const QByteArray m_EventName;
    LinphoneEvent* m_Event = nullptr; // ours to unreference
    bool m_Active = false;
    bool m_OversizeLogged = false;
};

} // namespace Vorn::Sip
