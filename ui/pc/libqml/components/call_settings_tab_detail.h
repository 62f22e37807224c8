#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace QML {

class CallSettings;

// One tab of the call-settings window: its title and the kind of page it shows.
class CallSettingsTabDetail : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString tabTitle READ tabTitle NOTIFY tabTitleChanged)
    Q_PROPERTY(TabType tabType READ tabType NOTIFY tabTypeChanged)

public:
    enum TabType {
        Invalid = -1,
        HalcyraAnywhereTab = 0,
        RemoteOfficeTab = 1,
        CallForwardingTab = 2,
        DoNotDisturbTab = 3,
        HideNumberTab = 4,
        SimultaneousRingTab = 5,
    };
    Q_ENUM(TabType)

    // An empty title and type 0 until the window sets them.
    explicit CallSettingsTabDetail(CallSettings* window, QObject* parent = nullptr);

    QString tabTitle() const { return m_Title; }
    void setTabTitle(const QString& title);
    TabType tabType() const { return m_Type; }
    void setTabType(TabType type);
    // The window that made the tab; null once it is gone.
    CallSettings* window() const;

signals:
    void tabTitleChanged();
    void tabTypeChanged();

private:
    QPointer<CallSettings> m_Window;
    QString m_Title;
    TabType m_Type = HalcyraAnywhereTab;
};

} // namespace QML
