/*
 * Keeps a pool of separator widgets for a layout that is filled anew on each pass. The first
 * m_InUse entries of the pool are in use, the rest are free. A pass starts with resetWidgets,
 * which frees them all, and then calls insertWidgetToLayout once per separator. A colour change
 * restyles the whole pool, free separators included.
 */
#include "libqml/components/communications/border_widget_handler.h"

#include "libqml/utils/style.h"
#include "zu/core/logging/logging.h"

#include <QBoxLayout>
#include <QWidget>

namespace QML {

namespace {

void logDeadSeparator()
{
    ZU_LOG_ERROR << "wp"
                 << "failed. Continuing with failed assertion";
}

} // namespace

BorderWidgetHandler::BorderWidgetHandler(const QString& styleSheetTemplate, QObject* parent)
    : QObject(parent)
    , m_Template(styleSheetTemplate)
{
    if (Style* style = Style::instance()) {
        if (!connect(style, &Style::colorsChanged, this, &BorderWidgetHandler::onStyleChanged))
            ZU_LOG_ERROR << "___connect3_check___"
                         << " failed";
    }
    // Fills m_StyleSheet now, since createWidget hands it to each new separator.
    onStyleChanged();
}

bool BorderWidgetHandler::contains(QObject* object) const
{
    ZU_ASSERT_RETURN_VALUE(object, false);
    for (const QPointer<QWidget>& widget : m_Widgets) {
        if (widget && widget == object)
            return true;
    }
    return false;
}

void BorderWidgetHandler::insertWidgetToLayout(int index, QBoxLayout* layout)
{
    if (!layout)
        return;
    QWidget* widget = nullptr;
    // With 3 created and 1 in use, entry 1 is taken; with all 3 in use a fourth is made and lands
    // at index 3, where the count expects it.
    if (m_Widgets.size() > m_InUse) {
        widget = m_Widgets.at(m_InUse);
        if (!widget) {
            Zu::Core::Logging::preconditionFailed("w", false, __FILE__, __LINE__, Q_FUNC_INFO);
            return;
        }
    } else {
        widget = createWidget();
    }
    widget->show();
    ++m_InUse;
    layout->insertWidget(index, widget);
}

void BorderWidgetHandler::resetWidgets(QLayout* layout)
{
    m_InUse = 0;
    QWidget* owner = qobject_cast<QWidget*>(parent());
    for (const QPointer<QWidget>& widget : qAsConst(m_Widgets)) {
        if (!widget) {
            logDeadSeparator();
            continue;
        }
        if (layout)
            layout->removeWidget(widget);
        widget->hide();
        // Inserting into a layout can make the layout's own widget the parent; this undoes it, so
        // a free separator does not die with that widget.
        widget->setParent(owner);
    }
}

void BorderWidgetHandler::onStyleChanged()
{
    // Starts from the template each time, because the replacement works in place and would leave
    // no placeholders for the next colours.
    m_StyleSheet = m_Template;
    if (Style* style = Style::instance())
        style->replaceCssWithStyle(m_StyleSheet);
    for (const QPointer<QWidget>& widget : qAsConst(m_Widgets)) {
        if (!widget) {
            logDeadSeparator();
            continue;
        }
        widget->setStyleSheet(m_StyleSheet);
    }
}

QWidget* BorderWidgetHandler::createWidget()
{
    auto* widget = new QWidget(qobject_cast<QWidget*>(parent()));
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setObjectName(QStringLiteral("Border%1").arg(m_Widgets.size() + 1));
    widget->setMinimumWidth(SeparatorWidth);
    widget->setMaximumWidth(SeparatorWidth);
    widget->setStyleSheet(m_StyleSheet);
    m_Widgets.append(widget);
    return widget;
}

} // namespace QML
