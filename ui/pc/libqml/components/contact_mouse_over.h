#pragma once

#include "libqml/window/qml_view.h"

#include <QPointer>
#include <QRect>

class QTimer;

namespace Providers {
class Factory;
}

namespace QML {

// The hover card: a frameless tool-tip view with a contact's presence, location and status, or a
// history entry's details. It hides itself a while (5 s) after its contact was last set.
class ContactMouseOver : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* contact READ contact WRITE setContact NOTIFY contactChanged)
    Q_PROPERTY(QObject* timelineEntry READ timelineEntry WRITE setTimelineEntry NOTIFY timelineEntryChanged)
    Q_PROPERTY(int affiliation READ affiliation WRITE setAffiliation NOTIFY affiliationChanged)
    Q_PROPERTY(bool isExtended READ isExtended WRITE setExtended NOTIFY extendedChanged)

public:
    static const int HideInterval = 5000;

    explicit ContactMouseOver(Providers::Factory* factory, QWidget* parent = nullptr);
    ~ContactMouseOver() override;

    // Sets the scene's context and loads it; false without a factory.
    bool activate();

    QObject* contact() const { return m_Contact; }
    // Restarts the hide timer every time, also for the same contact.
    void setContact(QObject* contact);
    QObject* timelineEntry() const { return m_TimelineEntry; }
    void setTimelineEntry(QObject* entry);
    int affiliation() const { return m_Affiliation; }
    bool isExtended() const { return m_Extended; }
    void setExtended(bool extended);

    QTimer* hideTimer() const { return m_HideTimer; }
    // Where the card of that size goes for the cursor, on a screen's available area: right of and
    // below the cursor, or left of and above it where it would leave the screen.
    static QPoint placement(const QPoint& cursor, const QRect& screen, const QSize& card);

public slots:
    void setAffiliation(int affiliation);

signals:
    void contactChanged();
    void timelineEntryChanged();
    void affiliationChanged();
    void extendedChanged();

private:
    void adjustSize();

    QPointer<Providers::Factory> m_Factory;
    QPointer<QObject> m_Contact;
    QPointer<QObject> m_TimelineEntry;
    int m_Affiliation = 0;
    bool m_Extended = false;
    QTimer* m_HideTimer;
};

} // namespace QML
