#pragma once

#include "vorn/backend/request.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Sessions {
class RequestChannel;
}

namespace Controllers {

// One anywhere location: a phone the user's calls may also reach. setActive() asks the server;
// the new state arrives with the server's report, and locationChanged() announces any change.
class TqaLocation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int locationId READ getId CONSTANT)
    Q_PROPERTY(QString description READ getDescription NOTIFY locationChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber NOTIFY locationChanged)
    Q_PROPERTY(bool active READ getActive NOTIFY locationChanged)

public:
    // record: the server's map of the location (id, description, phoneNumber, active).
    TqaLocation(const QVariantMap& record, Sessions::RequestChannel* requests, QObject* parent);

    int getId() const { return m_Id; }
    QString getDescription() const { return m_Description; }
    QString getPhoneNumber() const { return m_PhoneNumber; }
    bool getActive() const { return m_Active; }
    Q_INVOKABLE void setActive(bool active);

    void update(const QVariantMap& record);

signals:
    void locationChanged();
    void changeFailed(const Vorn::Backend::RequestError& error);

private:
    int m_Id;
    QPointer<Sessions::RequestChannel> m_Requests;
    QString m_Description;
    QString m_PhoneNumber;
    bool m_Active = false;
};

} // namespace Controllers
} // namespace Vorn
