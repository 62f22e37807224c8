#pragma once

#include <QColor>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace QML {

// The one palette of the program: colour names to colour values plus a font family. A QML root file
// reads it as "zarnStyle", a component as the singleton Style of Kalvos; widget code fills style
// sheets from its placeholders. main() creates it before the application starts; everything else
// reaches it through instance().
class Style : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(QStringList colorNames READ colorNames CONSTANT)
    Q_PROPERTY(QVariant fontFamily READ fontFamily WRITE setFontFamily NOTIFY fontFamilyChanged)

public:
    explicit Style(QObject* parent = nullptr);
    ~Style() override;

    // The last constructed style; null once that one is gone.
    static Style* instance();

    QVariantMap colors() const { return m_Colors; }
    QStringList colorNames() const { return m_Colors.keys(); }
    QVariant fontFamily() const { return m_FontFamily; }
    void setFontFamily(const QVariant& fontFamily);

    // Invalid when the name is unknown or its value names no colour.
    QColor color(const QString& name) const;

    // Fills "%%colors:NAME%%" and "%%font:defaultFontFamily%%". False, with the font placeholder left
    // alone, when a colour placeholder has no closing "%%".
    bool replaceCssWithStyle(QString& css) const;

    Q_INVOKABLE void setColor(const QString& name, const QVariant& val);
    Q_INVOKABLE void setDefaults();
    Q_INVOKABLE void invertAll();
    Q_INVOKABLE void randomizeAll();

public slots:
    void importCsv(const QString& filename);
    void exportCsv(const QString& filename, bool exportFont);

signals:
    void colorsChanged();
    void fontFamilyChanged();

private:
    void setDefaultColors();

    QVariantMap m_Colors;
    QVariantMap m_Defaults;
    QVariant m_FontFamily;
    QRandomGenerator m_Random;
};

} // namespace QML
