/*
 * Connects the palette editor window to the one Style: the invokable importCsv() and exportCsv()
 * note what is wanted and open a file dialog, fileSelected() turns the chosen path into the signal
 * of the same name, and Style does the file work. A Style has to exist before an editor is
 * constructed, because the constructor connects to it.
 */
#include "libqml/utils/style_view.h"

#include "Dialogs/file_dialog.h"
#include "libqml/utils/style.h"
#include "zu/core/logging/logging.h"

#include <QQuickItem>

namespace QML {

namespace {

StyleView* s_Instance = nullptr;

} // namespace

const char* const StyleView::SceneUrl = "qrc:/windows/StyleView.qml";
const char* const StyleView::ColorsFileName = "colors.csv";
const char* const StyleView::StyleFileName = "style.csv";

StyleView::StyleView(QWidget* parent)
    : Window(false, parent)
{
    setTitle(QStringLiteral("Style view"));
    setAttribute(Qt::WA_DeleteOnClose);
    s_Instance = this;

    ZU_CONNECT(view(), &View::keyEscapePressed, this, &QWidget::close);
    Style* style = Style::instance();
    // The signals share their names with the invokables, so the argument types pick the overload.
    ZU_CONNECT(this, QOverload<const QString&>::of(&StyleView::importCsv), style, &Style::importCsv);
    ZU_CONNECT(this, QOverload<const QString&, bool>::of(&StyleView::exportCsv), style, &Style::exportCsv);
    ZU_CONNECT(style, &Style::fontFamilyChanged, this, &StyleView::onFontFamilyChanged);
}

StyleView::~StyleView()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

StyleView* StyleView::instance()
{
    return s_Instance;
}

StyleView* StyleView::open()
{
    StyleView* styleView = s_Instance ? s_Instance : new StyleView;
    styleView->loadQML(QString::fromLatin1(SceneUrl));
    styleView->showAndActivate();
    return styleView;
}

QSize StyleView::minimumWindowSize() const
{
    return QSize(375, 400);
}

void StyleView::importCsv()
{
    // Set before the dialog opens, since fileSelected() receives nothing but a path.
    m_FileMode = ImportColors;
    chooseFile(Dialogs::FileDialog::OpenCsv, QString());
}

void StyleView::exportCsv(bool exportFont)
{
    m_FileMode = exportFont ? ExportColorsAndFont : ExportColors;
    chooseFile(Dialogs::FileDialog::SaveCsv, QString::fromLatin1(exportFont ? StyleFileName : ColorsFileName));
}

void StyleView::fileSelected(const QString& path)
{
    // Deferred, because the dialog is still emitting the signal that led here. A direct call has
    // no sender.
    if (QObject* dialog = sender())
        dialog->deleteLater();
    // An empty path ends the request without touching the palette.
    if (path.isEmpty())
        return;
    if (m_FileMode == ImportColors)
        emit importCsv(path);
    else
        emit exportCsv(path, m_FileMode == ExportColorsAndFont);
}

void StyleView::onFontFamilyChanged()
{
    // The font can change before a scene has loaded, when there is no root.
    if (QQuickItem* root = view()->rootObject())
        root->setProperty("fontSelectorVisible", true);
}

void StyleView::chooseFile(int dialogMode, const QString& defaultName)
{
    auto* dialog = new Dialogs::FileDialog(this, dialogMode, defaultName);
    ZU_CONNECT(dialog, &Dialogs::FileDialog::fileSelected, this, &StyleView::fileSelected);
    dialog->open();
}

} // namespace QML
