#pragma once

#include <QString>

#include <vector>

namespace Models {
namespace Chat {

// Finds web and e-mail addresses in a chat message, left to right, in time linear in the text: a
// message is other people's input, and one built to make a backtracking pattern search for seconds
// would stop the program. Each character class is scanned once; runs shared by many possible
// starts are measured once and looked up.
//
// A web address starts at a word boundary with a scheme ("x1:/", letters first), "www" with up to
// three digits and a dot, or a lower-case host ending in a 2-4 letter domain and "/". It goes on
// over everything but blanks and "<>", with round brackets only where they pair up (two deep), and
// never ends on punctuation or an opening quote, except a closing bracket that pairs or "}]".
// An e-mail address is "local@domain.tld" with a 1-5 letter top-level domain, taking one more
// character when it is no punctuation. Where both start at one place the web address counts.
class ChatLinkScanner
{
public:
    struct Found
    {
        int start = -1;
        int length = 0;
        bool email = false;
    };

    explicit ChatLinkScanner(const QString& text);

    // The first address starting at or after from; start is -1 when there is none.
    Found next(int from);

private:
    Found findWeb(int from);
    Found findEmail(int from);
    // Where a web address whose prefix ends at bodyStart ends, or -1.
    int webEnd(int bodyStart);
    // The end of a bracket pair opening at at, or -1.
    int bracketEnd(int at) const;
    // The shortest web prefix starting at at: its end, or -1.
    int webPrefixEnd(int at) const;
    // The end of an e-mail address whose "@" is at at, or -1.
    int emailDomainEnd(int at) const;
    bool boundaryAt(int at) const;
    bool wordAt(int at) const;

    const QString& m_Text;
    const int m_Size;
    // For each position: where the run of scheme characters ([\w-]), lower-case host characters
    // ([a-z0-9.-]) and e-mail local characters starting there ends.
    std::vector<int> m_SchemeRunEnd;
    std::vector<int> m_HostRunEnd;
    std::vector<int> m_LocalRunEnd;
    // The last search of each kind, kept while later searches start no further than what it found.
    int m_WebFrom = -1;
    Found m_Web;
    int m_EmailFrom = -1;
    Found m_Email;
    // The body start of the last web address that came to nothing, and where the search was then.
    int m_FailedBody = -1;
};

} // namespace Chat
} // namespace Models
