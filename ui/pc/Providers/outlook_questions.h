#pragma once

#include <QObject>

#include <functional>

namespace Vorn {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vorn

namespace Providers {

// The questions about the Outlook features (contact search, calendar): whether the user allows
// them, asked where the configuration offers one whose answer is not stored yet. The features keep
// the answer.
class OutlookQuestions : public QObject
{
    Q_OBJECT
public:
    // session: the signed-in session, null once it has gone; onTop: whether questions stay on top.
    OutlookQuestions(
        std::function<Vorn::Sessions::SessionManagerBase*()> session, std::function<bool()> onTop, QObject* parent);

    // Whether to ask: a feature the configuration offers has no stored answer yet.
    bool isConsentNeeded() const;
    // At session start: asks for the features when an answer is missing, else says they were
    // accepted.
    void askAtFirstRun();
    // Outlook was found (available) while the session runs: asks to enable its features.
    void askOnceAvailable(bool available);

signals:
    void readyToProcessOutlook();
    void firstRunQueryAccepted();

private:
    std::function<Vorn::Sessions::SessionManagerBase*()> m_Session;
    std::function<bool()> m_OnTop;
};

} // namespace Providers
