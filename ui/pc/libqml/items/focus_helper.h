#pragma once

#include <QObject>

// Relays the selection of an active-communications row to the rooms list, which sit in different
// scenes of the main window. The main window hands it to QML as "focusHelper".
class FocusHelper : public QObject
{
    Q_OBJECT

public:
    explicit FocusHelper(QObject* parent = nullptr);
    ~FocusHelper() override;

    Q_INVOKABLE void activeCommsItemSelected();

signals:
    void focusItemChanged();
};
