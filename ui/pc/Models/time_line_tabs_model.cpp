/*
 * Turns the provider configuration into the history view's tabs. The constructor hands its
 * candidates to build(), and the lookups then work on that finished list by row, type or name. The
 * type is the link between them: a row leads to a type, and a type to a tool tip, a name or an
 * icon.
 */
#include "Models/time_line_tabs_model.h"

#include "vorn/configuration/config.h"
#include "vorn/models/timeline_filter.h"
#include "vorn/settings/settings_catalogue.h"

namespace Models {

namespace {

using Id = Vorn::Configuration::Id;
using Filter = Vorn::Models::TimelineFilter;

} // namespace

TimeLineTabsModel::TimeLineTabsModel(const Vorn::Configuration::Config* config, QObject* parent)
    : OrderedEntriesModel("filterType", parent)
{
    if (!config)
        return;
    // The order given here breaks ties and numbers the tabs without a configured position: with
    // all three present and none configured, calls get 1, chat 2 and voice mail 3.
    build(*config,
        {
            {Filter::Call, "calls", true, Id::CallsTabPosition},
            {Filter::Chat, "chat", config->flag(Id::XmppChatAndPresence), Id::ChatTabPosition},
            {Filter::VoiceMail, "voicemail", config->flag(Id::VisualVoiceMail), Id::VoiceMailTabPosition},
        });
}

QString TimeLineTabsModel::getToolTip(int index) const
{
    switch (tabTypeAt(index)) {
    case Filter::Chat:
        return tr("Chat");
    case Filter::Call:
        return tr("Calls");
    case Filter::VoiceMail:
        return tr("VoiceMail");
    }
    return QString();
}

int TimeLineTabsModel::lastTabType() const
{
    if (entries().isEmpty())
        return 0;
    // The setting holds a tab's name, not its row, so a changed order does not matter. A stored
    // name whose tab is switched off now finds no entry, and the first tab is taken.
    const Entry* stored
        = entryNamed(Vorn::readSetting(Vorn::SettingsCatalogue::TimelineFilterFlag, entries().first().name));
    return stored ? stored->type : entries().first().type;
}

int TimeLineTabsModel::tabTypeAt(int index) const
{
    if (entries().isEmpty())
        return 0;
    return index >= 0 && index < entries().size() ? entries().at(index).type : entries().first().type;
}

QString TimeLineTabsModel::tabName(int type) const
{
    const Entry* entry = entryOfType(type);
    return entry ? entry->name : QString();
}

QString TimeLineTabsModel::iconBase(int type) const
{
    switch (type) {
    case Filter::Chat:
        return QStringLiteral("qrc:/windows/MainWindow/History/timeline_chat_tab");
    case Filter::Call:
        return QStringLiteral("qrc:/windows/MainWindow/History/timeline_call_tab");
    case Filter::VoiceMail:
        return QStringLiteral("qrc:/windows/MainWindow/History/timeline_vm_tab");
    }
    return QString();
}

} // namespace Models
