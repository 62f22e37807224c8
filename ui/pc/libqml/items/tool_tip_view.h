#pragma once

#include "libqml/window/qml_view.h"

#include <QString>

namespace QML {

// The small window a tool tip shows its text in, as big as its content.
class ToolTipView : public View
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit ToolTipView(QWidget* parent = nullptr);
    ~ToolTipView() override;

    QString text() const { return m_Text; }
    void setText(const QString& text);

signals:
    void textChanged();

private:
    QString m_Text;
};

} // namespace QML
