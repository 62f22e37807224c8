#pragma once

#include "Utils/selection/selection_handler_base.h"

namespace Utils {

// The selection of a communication's participants (rows of kind 3).
class ParticipantSelectionHandler : public SelectionHandlerBase
{
    Q_OBJECT
public:
    using SelectionHandlerBase::SelectionHandlerBase;

    // What the participant menu acts on: the selection as it is.
    Q_INVOKABLE QList<QObject*> selectionAsParticipantsList() const { return selection(); }
    // Participants travel by no contact id.
    QString selectionAsString() const override { return QString(); }

protected:
    int objectRole() const override { return kParticipantObjectRole; }
    bool isSelectable(const QModelIndex& index) const override { return hasKind(index, ParticipantKind); }
};

} // namespace Utils
