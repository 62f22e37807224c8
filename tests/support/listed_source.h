#pragma once

#include "vorn/actions/source.h"

// An action source that offers a given list of platform actions.
class ListedSource : public Vorn::Actions::Source
{
public:
    explicit ListedSource(const QList<int>& ids)
        : m_Ids(ids)
    {
    }
    QList<Vorn::Actions::ActionData> getActions() const override
    {
        QList<Vorn::Actions::ActionData> actions;
        for (int id : m_Ids)
            actions << Vorn::Actions::ActionData(id);
        return actions;
    }
    int getSourceType() const override { return 0; }

    // Offers another list from now on and says so.
    void setIds(const QList<int>& ids)
    {
        m_Ids = ids;
        emit actionsChanged();
    }

private:
    QList<int> m_Ids;
};
