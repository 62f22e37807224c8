/*
 * Loads its fixed QML content from the program's resources once, on construction, and offers it
 * the text as a notifying property; a failed load is only logged, and setting an equal text emits
 * nothing.
 */
#include "libqml/items/tool_tip_view.h"

#include "zu/core/logging/logging.h"

namespace QML {

namespace {

const char* const ContentUrl = "qrc:/components/ToolTipContent.qml";

} // namespace

ToolTipView::ToolTipView(QWidget* parent)
    : View(parent)
{
    setPopupFlags(ToolTip | Frameless | Transparent);
    setResizeMode(QQuickWidget::SizeViewToRootObject);
    if (!loadSource(QUrl(QString::fromLatin1(ContentUrl))))
        ZU_LOG_ERROR << "Tool tip content failed to load:" << ContentUrl;
}

ToolTipView::~ToolTipView() = default;

void ToolTipView::setText(const QString& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    emit textChanged();
}

} // namespace QML
