#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QBoxLayout;
class QLayout;
class QWidget;

namespace QML {

// The 1-pixel separators between the panes of a communications window. Separators are made on
// demand, reused from one layout pass to the next in creation order, and die with the window.
class BorderWidgetHandler : public QObject
{
    Q_OBJECT
public:
    // A separator's width, which the layout counts in the window's minimum width.
    static constexpr int SeparatorWidth = 1;

    // styleSheetTemplate holds the style's placeholders ("%%colors:NAME%%"); parent is the window.
    BorderWidgetHandler(const QString& styleSheetTemplate, QObject* parent);

    // Whether object is one of the separators.
    bool contains(QObject* object) const;
    // Puts the next free separator (a new one when all are in use) at index of layout and shows it.
    void insertWidgetToLayout(int index, QBoxLayout* layout);
    // Takes every separator out of layout and hides it; all are free again.
    void resetWidgets(QLayout* layout);

    QString styleSheet() const { return m_StyleSheet; }
    int inUseCount() const { return m_InUse; }
    int createdCount() const { return m_Widgets.size(); }

public slots:
    void onStyleChanged();

private:
    QWidget* createWidget();

    QString m_Template;
    QString m_StyleSheet;
    QList<QPointer<QWidget>> m_Widgets;
    int m_InUse = 0;
};

} // namespace QML
