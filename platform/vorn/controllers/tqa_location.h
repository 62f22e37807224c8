#pragma once

#include "vorn/backend/request.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

namespace Vorn {
namespace Requests {
class RequestChannel;
}

namespace Controllers {

// One anywhere location: a phone the user's calls may also reach. setActive() asks the server;
// the new state arrives with the server's report, and locationChanged() announces any change (also
// after a refusal, so that a check box bound to active shows the server's state again).
//
// Its details (useDiversionInhibitor, answerConfirmationRequired, halcyraCallControl) come with
// applyDetails() - HalcyraAnywhereController fetches them - and are edited locally until the
// controller saves them; restoreDetails() drops the edits.
class TqaLocation : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int locationId READ getId CONSTANT)
    Q_PROPERTY(QString description READ getDescription NOTIFY locationChanged)
    Q_PROPERTY(QString phoneNumber READ getPhoneNumber NOTIFY locationChanged)
    Q_PROPERTY(bool active READ getActive WRITE setActive NOTIFY locationChanged)
    Q_PROPERTY(
        bool useDiversionInhibitor READ getUseDiversionInhibitor WRITE setUseDiversionInhibitor NOTIFY detailsChanged)
    Q_PROPERTY(bool answerConfirmationRequired READ getAnswerConfirmationRequired WRITE setAnswerConfirmationRequired
            NOTIFY detailsChanged)
    Q_PROPERTY(bool halcyraCallControl READ getHalcyraCallControl WRITE setHalcyraCallControl NOTIFY detailsChanged)

public:
    // record: the server's map of the location (id, description, phoneNumber, active).
    TqaLocation(const QVariantMap& record, Requests::RequestChannel* requests, QObject* parent);
    // A location of no service (as QML declares one): every change of it is refused.
    explicit TqaLocation(QObject* parent = nullptr);

    int getId() const { return m_Id; }
    QString getDescription() const { return m_Description; }
    QString getPhoneNumber() const { return m_PhoneNumber; }
    bool getActive() const { return m_Active; }
    Q_INVOKABLE void setActive(bool active);

    bool getUseDiversionInhibitor() const { return m_Details.useDiversionInhibitor; }
    bool getAnswerConfirmationRequired() const { return m_Details.answerConfirmationRequired; }
    bool getHalcyraCallControl() const { return m_Details.halcyraCallControl; }
    void setUseDiversionInhibitor(bool use);
    void setAnswerConfirmationRequired(bool required);
    void setHalcyraCallControl(bool control);

    void update(const QVariantMap& record);
    // The server's details (a map as Request::FetchAnywhereLocationDetails answers).
    void applyDetails(const QVariantMap& details);
    // The details as they stand now, edits included: the payload members of a save.
    QVariantMap details() const;
    // The edits give way to the server's details.
    void restoreDetails();

signals:
    void locationChanged();
    void detailsChanged();
    void changeFailed(const Vorn::Backend::RequestError& error);

private:
    struct Details
    {
        bool useDiversionInhibitor = false;
        bool answerConfirmationRequired = false;
        bool halcyraCallControl = false;

        bool operator==(const Details& other) const
        {
            return useDiversionInhibitor == other.useDiversionInhibitor
                && answerConfirmationRequired == other.answerConfirmationRequired
                && halcyraCallControl == other.halcyraCallControl;
        }
    };

    void setDetails(const Details& details);
    void editDetail(bool Details::*member, bool value);

    int m_Id;
    QPointer<Requests::RequestChannel> m_Requests;
    QString m_Description;
    QString m_PhoneNumber;
    bool m_Active = false;
    Details m_Details;
    Details m_ServerDetails;
};

} // namespace Controllers
} // namespace Vorn
