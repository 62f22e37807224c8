#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Controllers {

// One ring location of simultaneous ring: a number that rings with the user's calls.
class SimultaneousRingDetail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber NOTIFY detailChanged)

public:
    // record: the server's map of the location (id, phoneNumber).
    explicit SimultaneousRingDetail(const QVariantMap& record, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getPhoneNumber() const { return m_PhoneNumber; }
    void update(const QVariantMap& record);

signals:
    void detailChanged();

private:
    int m_Id;
    QString m_PhoneNumber;
};

} // namespace Controllers
} // namespace Vorn
