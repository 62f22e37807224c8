#pragma once

#include "vorn/settings/settings_catalogue.h"

#include <QObject>

namespace Vorn {
namespace Controllers {

// The user's consent to one Outlook feature, kept under its settings key. The desktops this
// platform runs on have no Outlook, so a session makes no such object; what the user answered
// stays stored for the preferences all the same.
class OutlookConsent : public QObject
{
    Q_OBJECT
public:
    OutlookConsent(const Vorn::BoolSetting& key, QObject* parent);

    // Whether the user allowed the feature; false until asked.
    bool isEnabled() const;

public slots:
    // The answer to the first-run question.
    void outlookQueryResponse(bool accepted);
    // The answer to the question asked when Outlook was found.
    void outlookCalendarChecked(bool enabled);

signals:
    void enabledChanged(bool enabled);

private:
    void store(bool enabled);

    const Vorn::BoolSetting m_Key;
};

// Updates the user's presence from the Outlook calendar.
class OutlookCalendar : public OutlookConsent
{
    Q_OBJECT
public:
    explicit OutlookCalendar(QObject* parent);
};

namespace Search {

// Searches the Outlook address book with the directory.
class OutlookContactSearch : public OutlookConsent
{
    Q_OBJECT
public:
    explicit OutlookContactSearch(QObject* parent);
};

} // namespace Search
} // namespace Controllers
} // namespace Vorn
