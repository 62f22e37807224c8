#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Controllers {

// One ring location of simultaneous ring: a number that rings with the user's calls, and whether
// answering there needs a confirmation (active). Both are edited locally until the controller
// saves the ring locations; update() brings the server's values back.
class SimultaneousRingDetail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber WRITE setPhoneNumber NOTIFY detailChanged)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY detailChanged)

public:
    // record: the server's map of the location (id, phoneNumber, active).
    explicit SimultaneousRingDetail(const QVariantMap& record, QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getPhoneNumber() const { return m_PhoneNumber; }
    void setPhoneNumber(const QString& phoneNumber);
    bool getActive() const { return m_Active; }
    void setActive(bool active);
    void update(const QVariantMap& record);
    // The location as it stands now, edits included (id, phoneNumber, active).
    QVariantMap toMap() const;

signals:
    void detailChanged();

private:
    void set(const QString& phoneNumber, bool active);

    int m_Id;
    QString m_PhoneNumber;
    bool m_Active = false;
};

} // namespace Controllers
} // namespace Vorn
