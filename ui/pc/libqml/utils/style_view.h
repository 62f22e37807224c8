#pragma once

#include "libqml/window/qml_window.h"

#include <QString>

namespace QML {

class Style;

// The hidden palette editor ("qrc:/windows/StyleView.qml"): changes the colours of the one Style
// live, and imports or exports them as a CSV file chosen in the desktop's file dialog. At most one
// exists; open() makes it or reuses it. Deletes itself when closed.
class StyleView : public Window
{
    Q_OBJECT
public:
    // What the pending file choice is for.
    enum FileMode {
        NoFile = 0,
        ImportColors = 1,
        ExportColors = 2,
        ExportColorsAndFont = 3,
    };

    static const char* const SceneUrl;
    static const char* const ColorsFileName;
    static const char* const StyleFileName;

    explicit StyleView(QWidget* parent = nullptr);
    ~StyleView() override;

    // The open editor, null when there is none.
    static StyleView* instance();
    // Shows the one editor with its scene loaded afresh, making it first when there is none.
    static StyleView* open();

    QSize minimumWindowSize() const override;
    int fileMode() const { return m_FileMode; }

    // Ask for the file to read or write; the choice arrives in fileSelected().
    Q_INVOKABLE void importCsv();
    Q_INVOKABLE void exportCsv(bool exportFont);

signals:
    void importCsv(const QString& filename);
    void exportCsv(const QString& filename, bool exportFont);

public slots:
    void fileSelected(const QString& path);
    void onFontFamilyChanged();

private:
    void chooseFile(int dialogMode, const QString& defaultName);

    int m_FileMode = NoFile;
};

} // namespace QML
