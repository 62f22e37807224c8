#pragma once

#include <QPoint>
#include <QQuickItem>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QTimer;

namespace QML {

class ToolTipView;

// A tool tip in its own small window near the mouse cursor: shown after a delay and hidden after a
// display time that grows with the length of the text. Registered as "ToolTip" in "Zelvana"; QML
// imports the module with a qualifier, since QtQuick's controls have a ToolTip of their own.
class QmlToolTip : public QQuickItem
{
    Q_OBJECT

public:
    static constexpr int DefaultShowAfterMsec = 500;
    // Without a display time of its own a tip stays this long, plus PerCharacterMsec for every
    // character beyond the first LongTextLength.
    static constexpr int BaseDisplayMsec = 10000;
    static constexpr int PerCharacterMsec = 40;
    static constexpr int LongTextLength = 100;

    explicit QmlToolTip(QQuickItem* parent = nullptr);
    ~QmlToolTip() override;

    // An empty text hides the tip at once.
    Q_INVOKABLE void showToolTip(
        const QString& text, int showAfterMsec = DefaultShowAfterMsec, int msecDisplayTime = 0);
    Q_INVOKABLE void hideToolTip();

    // Made on the first showToolTip(): a window per tip in every list row would cost too much.
    ToolTipView* view() const { return m_View.get(); }
    const QTimer* showTimer() const { return m_ShowTimer; }
    const QTimer* hideTimer() const { return m_HideTimer; }

    // Where a tip of viewSize goes for the cursor at cursor, inside the screen's available area.
    static QPoint placement(const QPoint& cursor, const QSize& viewSize, const QRect& available);

private slots:
    void showTimerTimeout();
    void hideTimerTimeout();

private:
    std::unique_ptr<ToolTipView> m_View;
    QTimer* m_ShowTimer;
    QTimer* m_HideTimer;
    int m_DisplayTime = 0;
};

} // namespace QML
