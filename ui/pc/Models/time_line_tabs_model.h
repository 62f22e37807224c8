#pragma once

#include "Models/ordered_entries_model.h"

namespace Models {

// The history view's tabs (calls, chat, voice mail) as the provider configuration switches them
// on and orders them. A tab's type is the history filter it shows (a
// Vorn::Models::TimelineFilter::Type); the tab to start with is the one the user had last.
class TimeLineTabsModel : public OrderedEntriesModel
{
    Q_OBJECT
public:
    // Without a configuration the model stays empty.
    TimeLineTabsModel(const Vorn::Configuration::Config* config, QObject* parent);

    // The tool tip of the tab at that row; of the first tab for a row out of range.
    Q_INVOKABLE QString getToolTip(int index) const;

    // The type of the tab stored last, else of the first tab; 0 without tabs.
    int lastTabType() const;
    // The type of the tab at that row, or of the first tab for a row out of range; 0 without tabs.
    int tabTypeAt(int index) const;
    // The name of the tab of that type; empty without one.
    QString tabName(int type) const;

protected:
    QString iconBase(int type) const override;
};

} // namespace Models
