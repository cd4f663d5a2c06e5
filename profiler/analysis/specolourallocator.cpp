/*
 * Picks the colour of a table by trying three sources in turn: the style tied to its name, the
 * style tied to its index, and the palette's highlight. Each step is taken only when the one
 * before gave no valid colour, so a scheme need not define any of these styles.
 */
#include "profiler/analysis/specolourallocator.h"

#include "common/config/editorconfig.h"
#include "platform/texteditor/schemes/colorscheme.h"

#include <QHash>
#include <QPalette>

namespace {

// The text styles of the known tables.
int knownTableStyle(const QString &name)
{
    static const QHash<QString, int> styles = {
        {QStringLiteral("com.tavrel.strix.spe.tlb-walk"), 61},
        {QStringLiteral("com.tavrel.strix.spe.branch-mispredict"), 49},
        {QStringLiteral("com.tavrel.strix.spe.llc-miss"), 56},
        {QStringLiteral("com.tavrel.strix.spe.l1d-refills"), 55},
        {QStringLiteral("com.tavrel.strix.spe.sve-partial"), 65},
        {QStringLiteral("com.tavrel.strix.spe.sve-empty"), 53},
    };
    // An unknown name gives -1, which styleColour answers with an invalid colour.
    return styles.value(name, -1);
}

// The style's foreground when the scheme holds it with a valid one.
QColor styleColour(const TextEditor::ColorScheme *scheme, int style)
{
    if (!scheme || style < 0)
        return QColor();
    const auto textStyle = TextEditor::TextStyle(style);
    if (!scheme->contains(textStyle))
        return QColor();
    return scheme->formatFor(textStyle).foreground();
}

constexpr int FirstIndexStyle = 70;
constexpr int LastStyledIndex = 15;

} // namespace

QColor SPEColourAllocator::colourForTable(int tableIndex, const QString &tableName,
                                          const EditorConfig *config)
{
    // Without a config there is no scheme, both lookups fail and the highlight is used.
    const TextEditor::ColorScheme *scheme = config ? config->getColorScheme() : nullptr;
    QColor colour = styleColour(scheme, knownTableStyle(tableName));
    if (colour.isValid())
        return colour;
    if (tableIndex >= 0 && tableIndex <= LastStyledIndex) {
        // Index 0 takes style 70 and index 15 style 85; a negative or higher index skips this
        // step.
        colour = styleColour(scheme, FirstIndexStyle + tableIndex);
        if (colour.isValid())
            return colour;
    }
    return EditorConfig::paletteColour(QPalette::Highlight);
}
