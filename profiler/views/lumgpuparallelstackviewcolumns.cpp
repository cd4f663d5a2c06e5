/*
 * Turns the position and function name of a call tree row into cell texts, sort results and
 * tooltip headings for both GPU trees. The two row predicates, for a usable position and for a
 * known function name, come first, and the ordering, cell and heading functions are built on them.
 * Nothing is kept between calls: configuration is read afresh each time and may be absent.
 */
#include "profiler/views/lumgpuparallelstackviewcolumns.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/htmlutil.h"
#include "platform/kiv-util/pathstring.h"

#include <QApplication>
#include <QCoreApplication>

namespace LUMGpuColumns {

namespace {

QString trimmedFileName(const PSVModelItem &item)
{
    return PathString(item.position().file).fileName().trimmed();
}

} // namespace

bool isPlaced(const PSVModelItem &item)
{
    return !item.position().file.isEmpty() && item.position().line > 0;
}

bool hasKnownFunction(const PSVModelItem &item)
{
    const QString &function = item.position().function;
    return !function.isEmpty() && function != QLatin1String("??");
}

// The name is compared before the position, so a named row without a file goes ahead of an unnamed
// row that has one.
int knownThenPlaced(const PSVModelItem &a, const PSVModelItem &b)
{
    const bool knownA = hasKnownFunction(a);
    if (knownA != hasKnownFunction(b))
        return knownA ? -1 : 1;
    const bool placedA = isPlaced(a);
    if (placedA != isPlaced(b))
        return placedA ? -1 : 1;
    return 0;
}

int positionOrder(const PSVModelItem &a, const PSVModelItem &b)
{
    // Lines are compared as numbers: 9 goes before 12, which a comparison of the texts would
    // reverse.
    if (PathString::fileNamesEqual(a.position().file, b.position().file)) {
        const int lineA = a.position().line, lineB = b.position().line;
        return lineA < lineB ? -1 : lineA > lineB ? 1 : 0;
    }
    return QString::localeAwareCompare(trimmedFileName(a), trimmedFileName(b));
}

QVariant positionCell(const PSVModelItem *item)
{
    if (!item || !isPlaced(*item))
        return QString();
    return QStringLiteral("%1:%2").arg(trimmedFileName(*item)).arg(item->position().line);
}

QVariant sourceCell(const PSVModelItem &item, bool hasSourceLine, const QString &sourceLine,
                    const char *context)
{
    if (hasSourceLine)
        return sourceLine;
    // The fallbacks run from most to least informative: the missing file's path, then the bare
    // function name, then the plain notice.
    if (isPlaced(item))
        return QCoreApplication::translate(context, "source file not found: %1")
            .arg(item.position().file.toString());
    if (!item.position().function.isEmpty())
        return QCoreApplication::translate(context, "%1 (no debug info)")
            .arg(item.position().function);
    return QCoreApplication::translate(context, "(no debug info)");
}

QString groupHeading(int children, const QString &text, const QString &pluralEnding)
{
    const KIVConfig *config = KIVConfig::getInstance();
    const LUMConfig *lum = config ? config->getLUMConfig() : nullptr;
    // The threshold is a fraction. Without a configuration it is 0.01, which the scaling by 100
    // below prints as 1.
    const double threshold = lum ? lum->getInsignificantNodeThreshold() : 0.01;
    // All three values go into one arg() call, so a percent sign in an inserted text is not taken
    // for a further placeholder.
    return HtmlUtil::nowrap(text.arg(HtmlUtil::strong(QString::number(children)),
                                     children < 2 ? QString() : pluralEnding,
                                     QString::number(threshold * 100, 'g', 6)));
}

QString positionHeading(const PSVModelItem &item, ProjectFilesIndex *index, const char *context)
{
    const Position &position = item.position();
    // A null index sends even a placed row on to the wording without debug information.
    if (index && isPlaced(item))
        return HtmlUtil::tt(
            index->getDisplayPath(position.file.toString(), ProjectFilesIndex::SearchFilesystem)
            + QLatin1Char(':') + QString::number(position.line));
    if (!hasKnownFunction(item))
        return QCoreApplication::translate(context, "(no debug info)");
    // The name is text, not markup: templates and operators show as written.
    return QCoreApplication::translate(context, "%1 (no debug info)")
        .arg(HtmlUtil::h(position.function, false));
}

QFont sourceFont()
{
    QFont font;
    const KIVConfig *config = KIVConfig::getInstance();
    // Without an editor configuration the family stays that of a default-constructed font.
    if (const EditorConfig *editor = config ? config->getEditorConfig() : nullptr)
        font.setFamily(editor->getFontFamily());
    font.setPointSize(QApplication::font().pointSize() + 1);
    return font;
}

} // namespace LUMGpuColumns
