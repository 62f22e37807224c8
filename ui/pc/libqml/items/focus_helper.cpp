/*
 * Turns a call from QML into a signal that carries no data.
 */
#include "libqml/items/focus_helper.h"

FocusHelper::FocusHelper(QObject* parent)
    : QObject(parent)
{
}

FocusHelper::~FocusHelper() = default;

void FocusHelper::activeCommsItemSelected()
{
    emit focusItemChanged();
}
