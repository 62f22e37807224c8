#pragma once

#include <QString>

namespace Models {
namespace Chat {

// The chat page's document: a head (the theme's style sheet, the page's scripts, and a policy that
// lets nothing load but the program's own resources) and a body holding the list of entries. A page
// that holds a document of the same head takes a later body into its list in place; only a new head
// (a new style sheet) makes it load a new document.
class PageDocument
{
public:
    // The theme's style-sheet template filled from the shared style; unchanged without a style.
    void fillStyleSheet();
    QString head() const;
    // The document of generation with head and the entries of body; older: entries wait above them.
    static QString compose(const QString& head, const QString& body, int generation, bool older);

    // Whether the page has said it holds a document of this head.
    bool holds(const QString& head) const { return m_Loaded && head == m_Head; }
    // The page is to load a new document of this head.
    void willLoad(const QString& head);
    // The page has said it holds the document it was given last.
    void markLoaded() { m_Loaded = true; }

private:
    QString m_StyleSheet;
    QString m_Head;
    bool m_Loaded = false;
};

} // namespace Chat
} // namespace Models
