#pragma once

#include <QObject>

namespace Preferences {

// The one notice that the user's preferences were saved; parts that cache settings re-read them
// on preferencesChanged().
//
// Every save in one event-loop pass gives one preferencesChanged(). The Preferences window connects
// its save to changed() after its pages' own connection, so every page has saved when it comes.
class Watcher : public QObject
{
    Q_OBJECT
public:
    static Watcher* create(QObject* parent);

signals:
    // Once per pass of the event loop in which changed() was called.
    void preferencesChanged();
    void dynamicProfileEnabled();

public slots:
    virtual void changed() = 0;
    virtual void qualityDetectionEnabled() = 0;

protected:
    explicit Watcher(QObject* parent)
        : QObject(parent)
    {
    }
};

// Merges the saves of one event-loop pass through a queued call to itself.
class WatcherImpl : public Watcher
{
    Q_OBJECT
public:
    explicit WatcherImpl(QObject* parent);

public slots:
    void changed() override;
    void qualityDetectionEnabled() override;

signals:
    void scheduleChanged();

private slots:
    void scheduledChange();

private:
    bool m_Pending = true;
};

} // namespace Preferences
