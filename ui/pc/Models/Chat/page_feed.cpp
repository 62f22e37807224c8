#include "Models/Chat/page_feed.h"

namespace Models {
namespace Chat {

PageFeed::PageFeed(Sender sender)
    : m_Sender(std::move(sender))
{
}

void PageFeed::setContent(const QString& content)
{
    ++m_Generation;
    m_Loaded = false;
    m_Content = content;
}

void PageFeed::deliver(const Update& update, bool prepend)
{
    if (m_Loaded)
        m_Sender(update, prepend);
    else if (prepend)
        m_Pending.prepend(update);
    else
        m_Pending.append(update);
}

void PageFeed::markLoaded()
{
    m_Loaded = true;
    // What asked to go above the others waits at the front already.
    while (!m_Pending.isEmpty())
        m_Sender(m_Pending.takeFirst(), false);
}

} // namespace Chat
} // namespace Models
