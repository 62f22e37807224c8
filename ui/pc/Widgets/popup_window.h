#pragma once

#include "Widgets/window.h"

class QVBoxLayout;

// A widget dialog with a small fixed frame that centres one replaceable content widget.
class PopupWindow : public Widgets::Window
{
    Q_OBJECT
public:
    explicit PopupWindow(bool alwaysOnTop, QWidget* parent = nullptr);
    PopupWindow(const QString& title, QWidget* content, bool alwaysOnTop, QWidget* parent = nullptr);
    ~PopupWindow() override;

    void setTitle(const QString& title) override;
    // Replaces the content; earlier content widgets stay children of the window (their owners
    // delete them). bottomSpacing of 1 or more adds a fixed gap of that height below it.
    virtual void setContent(QWidget* content, int bottomSpacing = 0);

protected:
    void changeEvent(QEvent* event) override;
    // The layout that holds the content; subclasses add rows below it.
    QVBoxLayout* contentsLayout() const { return m_ContentsLayout; }

private:
    void buildForm();

    QVBoxLayout* m_ContentsLayout = nullptr;
};
