#pragma once

#include <QLabel>

namespace Widgets {

// A label for names of any length in fixed-width layouts: one line, elided at the right to its
// current width, with the full text as its tool tip. It shows its text as plain text unless a
// caller switches the text format, since the names come from other people.
class CuttingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CuttingLabel(
        const QString& text = QString(), QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // Room for the whole text on one line, so layouts offer that much.
    QSize sizeHint() const override;
    // The minimum size, so layouts may shrink the label that far.
    QSize minimumSizeHint() const override;

public slots:
    // Takes the place of QLabel::setText: keeps the full text and shows what fits.
    void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString toolTipText() const;
    void showElidedText();
    bool showsRichText(const QString& text) const;

    QString m_FullText;
    int m_MaxToolTipLength;
};

} // namespace Widgets
