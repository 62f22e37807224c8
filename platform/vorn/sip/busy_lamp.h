#pragma once

#include "vorn/sip/dialog_info.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace Vorn::Sip {

class Core;
class Subscription;

// The lines the user watches (the login address's watch parameter) as the busy lamp's lines: each a
// subscription to the dialog events (RFC 4235) of its address, whose NOTIFYs set its state
// (LineDialogs, one after another; one without a body: Available). A line is Offline until the server accepts its
// subscription (Available then, as a server tells a line without calls with a NOTIFY without body),
// and stays so where the server refuses it (no presence server). Line ids are 1, 2, ... in the order given; a
// line travels as a map: "id", "name" (as written), "number" (the user part, what a call to the line dials), "state"
// (LineState), "caller".
class BusyLamp : public QObject
{
    Q_OBJECT
public:
    // watched: as the login address gives them; domain: the account's, for those without one.
    BusyLamp(Core& core, const QStringList& watched, const QString& domain, QObject* parent);
    ~BusyLamp() override;

    bool isEmpty() const { return m_Lines.isEmpty(); }
    QVariantList lines() const;
    // Subscribes to every line whose subscription is not active (at sign-in, and again once a lost
    // registration is back).
    void start();

signals:
    void lineChanged(const QVariantMap& line);

private:
    struct Line
    {
        QString name;
        QString address;
        LineState state;
        LineDialogs dialogs;
        Subscription* subscription = nullptr; // a child
    };

    QVariantMap mapOf(int index) const;
    void onNotified(int index, const QByteArray& body);

    Core& m_Core;
    QList<Line> m_Lines;
};

} // namespace Vorn::Sip
