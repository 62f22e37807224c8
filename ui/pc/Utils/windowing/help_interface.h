#pragma once

#include <QWidget>

#include <functional>

class QUrl;

namespace Utils {

// Base of every top-level window: carries the window's help topic and opens the help pages.
class HelpInterface : public QWidget
{
    Q_OBJECT
public:
    // Hands a URL to the desktop; returns whether it was opened.
    using UrlOpener = std::function<bool(const QUrl&)>;

    explicit HelpInterface(QWidget* parent = nullptr);
    ~HelpInterface() override;

    // The window's help topic; empty here.
    virtual QString helpContext() const;

    // Opens the configured help file for a topic in the desktop's browser. Nothing happens when no
    // help file is configured or its scheme is not http, https or file.
    static void showHelp(const QString& context);
    // Whether there is a help file showHelp() would open: one is installed, of a scheme it opens.
    static bool canShowHelp();
    // The active language ("settings/language/active", data store), empty when none is set.
    static QString currentLanguage();
    // The help address for a topic, empty when no help file is configured.
    static QUrl helpUrl(const QString& context);

private:
    // Tests replace how URLs are opened (tests/support/ui_test_tuning.h); empty: QDesktopServices.
    friend struct TestTuning;
    static UrlOpener& urlOpener();
};

} // namespace Utils
