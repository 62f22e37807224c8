#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace Models {
namespace Chat {

// What the chat page is fed after its content: new entries, and changes of entries it holds. Each new
// content is a new generation that the page loads; updates wait until the load of the current
// generation is reported, then go out in order.
class PageFeed
{
public:
    struct Update
    {
        enum Kind { Entry, Message, Transfer };
        Kind kind;
        QString id;
        QString html;
    };
    // Hands one update to the page; prepend only for entries that go above the others.
    using Sender = std::function<void(const Update& update, bool prepend)>;

    explicit PageFeed(Sender sender);

    const QString& content() const { return m_Content; }
    int generation() const { return m_Generation; }
    bool isLoaded() const { return m_Loaded; }

    // The new content holds back every update until its load is reported.
    void setContent(const QString& content);
    void deliver(const Update& update, bool prepend = false);
    // Drops what waits: the next content will hold it anyway.
    void dropPending() { m_Pending.clear(); }
    // Whether a load report of generation (-1: whatever is current) is about the current content.
    bool isCurrent(int generation) const { return generation < 0 || generation == m_Generation; }
    // The current content has loaded: what waited goes out.
    void markLoaded();

private:
    Sender m_Sender;
    QList<Update> m_Pending;
    QString m_Content;
    int m_Generation = 0;
    bool m_Loaded = false;
};

} // namespace Chat
} // namespace Models
