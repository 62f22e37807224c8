/*
 * Nests a row in the window's vertical layout and keeps the column in the middle of that row for
 * replaceable content. Both constructors build the form before anything else touches the layouts,
 * so setContent() finds its column ready.
 */
#include "popup_window.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QSize FormSize(106, 64);

QSpacerItem* sideSpacer()
{
    // The hint of 0 with Maximum adds no width, while the Minimum policy keeps the row at least 20
    // pixels high.
    return new QSpacerItem(0, 20, QSizePolicy::Maximum, QSizePolicy::Minimum);
}

} // namespace

PopupWindow::PopupWindow(bool alwaysOnTop, QWidget* parent)
    : Widgets::Window(parent, alwaysOnTop, true)
{
    setObjectName(QStringLiteral("popupWindow"));
    buildForm();
    // Also turns the maximise button on, through setCanMaximize().
    setResizable(true);
}

PopupWindow::PopupWindow(const QString& title, QWidget* content, bool alwaysOnTop, QWidget* parent)
    : PopupWindow(alwaysOnTop, parent)
{
    setTitle(title);
    // During construction a virtual call stays in this class, so a subclass's setContent() does
    // not run here.
    setContent(content, 0);
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::setTitle(const QString& title)
{
    Widgets::Window::setTitle(title);
}

void PopupWindow::setContent(QWidget* content, int bottomSpacing)
{
    // Only the layout items go; the widgets they held belong to whoever created them.
    while (QLayoutItem* item = m_ContentsLayout->takeAt(0))
        delete item;
    // The loop above has also taken out rows that subclasses added through contentsLayout(); they
    // have to be added again after each change of content.
    if (content)
        m_ContentsLayout->addWidget(content, 0);
    if (bottomSpacing >= 1)
        m_ContentsLayout->addItem(new QSpacerItem(1, bottomSpacing, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

void PopupWindow::changeEvent(QEvent* event)
{
    Widgets::Window::changeEvent(event);
}

void PopupWindow::buildForm()
{
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    auto* controlLayout = new QHBoxLayout();
    controlLayout->setObjectName(QStringLiteral("popupControlLayout"));
    controlLayout->setSpacing(0);
    controlLayout->addItem(sideSpacer());

    m_ContentsLayout = new QVBoxLayout();
    m_ContentsLayout->setObjectName(QStringLiteral("popupContentsLayout"));
    m_ContentsLayout->setSpacing(0);
    m_ContentsLayout->setSizeConstraint(QLayout::SetNoConstraint);
    // -1 keeps the style's default top margin.
    m_ContentsLayout->setContentsMargins(5, -1, 5, 5);
    controlLayout->addLayout(m_ContentsLayout);
    controlLayout->addItem(sideSpacer());

    verticalLayout->addLayout(controlLayout, 1);
    resize(FormSize);
}
