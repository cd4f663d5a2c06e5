// What moves in and out of a variable model: the session XML of its
// expressions, the logbook's variants, the statistics for the sparklines
// and a diagnostic dump.

#include "variablemodel.h"

#include "debugger/logbook/variableofflinemap.h"
#include "debugger/values/statisticsresponse.h"
#include "debugger/values/value.h"
#include "debugger/values/variablesresponse.h"
#include "variableactor.h"
#include "variableitem.h"
#include "debugger/variables/variablesparkline.h"

#include <QDebug>
#include <QDomElement>
#include <QXmlStreamWriter>

#include <algorithm>

const QString VariableModel::ValueTagHasRange = QStringLiteral("EQUAL");
const QString VariableModel::ValueTagChanged = QStringLiteral("CHANGED");

namespace {
// How deep the offline log follows a variable's members.
const int OfflineDepth = 10;
} // namespace

// <item name=".." vector=".." overrideType=".." overrideLanguage=".."
//       viewMode=".."/>*
bool VariableModel::loadFromXml(const QDomElement &element)
{
    clearNonPersistentDataExceptRoot();
    beginResetModel();
    m_root.clear();
    QExplicitlySharedDataPointer<VariablesResponse> items(new VariablesResponse);
    auto holder = std::make_unique<Value>();
    // The response is hung under the root while it is still empty; the loop then fills the same
    // object through items.
    holder->setNested(items.data());
    m_root.addValue(std::move(holder));
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement item = node.toElement();
        // Comments and text nodes turn into null elements and are skipped along with elements of
        // other names.
        if (item.isNull() || item.tagName() != QLatin1String("item"))
            continue;
        // Each expression gets a tag of its own, by which later answers such as statistics find
        // their row.
        const int tag = m_nextTag++;
        const QString name = item.attribute(QStringLiteral("name"));
        items->addVariable(name, nullptr, QString(), QString(), QString(), LanguageAuto, tag,
                           PointerLocation::NotPointer);
        // With tags in the keys, x under tag 7 is stored as "7_x", so two rows of the same name
        // keep separate settings. Without them both use "x" and share one entry, where an
        // attribute of the later item replaces that of the earlier one.
        const QString key = m_includeTagInKeys ? QStringLiteral("%1_").arg(tag) + name : name;
        VariablePersistentItemData &data = persistentItemData[key];
        if (item.hasAttribute(QStringLiteral("overrideLanguage"))) {
            data.setOverrideLanguage(Language::internalStringToLanguage(
                item.attribute(QStringLiteral("overrideLanguage"))));
        }
        if (item.hasAttribute(QStringLiteral("overrideType")))
            data.setOverrideType(item.attribute(QStringLiteral("overrideType")));
        if (item.hasAttribute(QStringLiteral("viewMode")))
            data.setViewMode(stringToViewMode(item.attribute(QStringLiteral("viewMode"))));
        if (item.hasAttribute(QStringLiteral("vector"))) {
            bool ok = false;
            // The text "12" gives 12, while "abc" fails to convert and "-3" is not positive, so
            // both end as 0, which means no vector.
            const int count = item.attribute(QStringLiteral("vector")).toInt(&ok, 10);
            // A negative length would make the expression "@-n".
            data.setVectorElementCount(ok && count > 0 ? count : 0);
        }
    }
    // This has to happen before endResetModel(), because attached views query the model again as
    // soon as the reset ends.
    m_sortedChildren.clear();
    endResetModel();
    // The rows have been added with a null value, so a refresh is needed to fill them in.
    startRefresh();
    return true;
}

void VariableModel::saveToXml(QXmlStreamWriter &writer) const
{
    const int rows = rowCount();
    // Only top-level rows are written, in the order of the model's rows; their members are not
    // saved.
    for (int row = 0; row < rows; ++row)
        variableItem(index(row, 0)).writeXml(writer);
}

QString VariableModel::valueTagText(const VariableItem &item) const
{
    // The range tag comes first when both apply, and the text is empty when neither does.
    QStringList tags;
    if (!item.allProcsEqual())
        tags << ValueTagHasRange;
    if (item.changed())
        tags << ValueTagChanged;
    return tags.join(QLatin1Char(','));
}

QMap<QString, QVariant> VariableModel::topLevelValuesAsVariants() const
{
    QMap<QString, QVariant> values;
    addTopLevelValuesAsVariants(0, rowCount(), values);
    return values;
}

void VariableModel::addTopLevelValuesAsVariants(int first, int end,
                                                QMap<QString, QVariant> &values) const
{
    // Both ends are clamped to the existing rows, so with 3 rows a request from -1 to 10 covers
    // rows 0 to 2, and an empty or reversed range adds nothing.
    end = std::min(end, rowCount());
    for (int row = std::max(first, 0); row < end; ++row) {
        const VariableItem item = variableItem(index(row, 0));
        // Readers depend on the positions: tag text, sparkline, displayed value, and a fourth
        // element only when the processes differ and a range is known.
        QVariantList entry {valueTagText(item), item.sparklinePixmap(), item.displayTextValue()};
        if (!item.allProcsEqual() && item.hasValueRange())
            entry << tr("(%1)").arg(item.rangeLabel());
        // The map is keyed by name, so of two rows with the same name the later one replaces the
        // earlier.
        values.insert(item.name(), entry);
    }
}

QVariantList VariableModel::offlineVariableAsVariant(const QString &key) const
{
    const QModelIndex found = indexForKey(key);
    if (!found.isValid())
        return {};
    const VariableItem item = variableItem(found);
    VariableOfflineMap captured;
    // The capture starts with the variable itself, so its members are the second half of the first
    // pair. The list is tested for being empty before first(), which must not be called on an
    // empty list.
    VariableOfflineMap::generateVariableChildren(captured, *item.variable(), OfflineDepth);
    // The row shows the variable itself: its record holds the members alone.
    const VariableOfflineMap members
        = captured.toList().isEmpty() ? VariableOfflineMap() : captured.toList().first().second;
    return {valueTagText(item), item.sparklinePixmap(), members.toString()};
}

QPixmap VariableModel::blankSparkline() const
{
    // The pixmap is made on first use and then shared; copying a QPixmap is cheap because its data
    // is implicitly shared.
    if (m_blankSparkline.isNull())
        m_blankSparkline = VariableSparkline();
    return m_blankSparkline;
}

void VariableModel::requestSparklines()
{
    const int rows = rowCount();
    if (rows == 0 || !m_actor)
        return;
    // The three lists run in parallel: entry n of each belongs to the same row. A skipped row must
    // therefore be left out of all three, which is why the test comes before the first append.
    QStringList expressions;
    QStringList values;
    QList<int> tags;
    for (int row = 0; row < rows; ++row) {
        const VariableItem item = variableItem(index(row, 0));
        if (!item.hasFullValue() || item.hasUpcSharedType())
            continue;
        expressions << item.expression(VariableItem::IncludeItemSettings);
        tags << item.tag();
        values << item.textValue();
    }
    m_actor->requestSparklines(expressions, values, tags);
}

void VariableModel::addStatistics(VariablesResponse *response)
{
    if (response) {
        const bool acrossThreads = response->getCommandName()
            == QLatin1String("evaluate expression list across threads");
        // The index is built once for the whole response, so the tree is not searched again for
        // each variable. It points into the tree and is used only within this call.
        TagIndex tags;
        buildTagIndex(tags, &m_root);
        for (const auto &v : response->getVariables()) {
            // Tag 0 is no tag (it is the root's).
            Variable *target = v->tag() != 0 ? tags.find(v->tag()) : nullptr;
            // A row may have been removed since the request was sent; its answer is dropped.
            if (!target)
                continue;
            VariableItemData &data = m_itemData[target];
            data.setSparkline(v->valueRanges());
            data.setStatistics(v->statistics());
            data.setStatisticsAcrossThreads(acrossThreads);
            // Only the cell in column 1 is announced as changed, not the whole row.
            const QModelIndex value = indexOfVariable(target, 1);
            if (value.isValid())
                emit dataChanged(value, value);
        }
    }
    // This is sent for a null response too, so a listener waiting for the answer is not left
    // waiting.
    emit statisticsResponseReceived();
}

void VariableModel::dump(const QModelIndex &index, int depth) const
{
    // The recursion passes depth + 1, so this header is printed once, by the outermost call.
    if (depth == 0)
        qDebug("default language: %s",
               qPrintable(Language::languageToDisplayText(m_defaultLanguage)));
    const VariableItem item = variableItem(index);
    QString language;
    if (!item.value())
        language = QStringLiteral("<no value>");
    else if (item.value()->language() == LanguageAuto)
        language = QStringLiteral("<null>");
    else
        language = Language::languageToDisplayText(item.value()->language());
    qDebug("%s%s %s [%s]", qPrintable(QString(2 * depth, QLatin1Char(' '))),
           qPrintable(item.name()), qPrintable(language),
           qPrintable(item.actualLanguageAsDisplayText()));
    const int rows = rowCount(index);
    // The parameter hides the method of the same name, hence this->. Each row is printed before
    // its children, indented by two spaces per level, so depth 3 gives 6 spaces.
    for (int row = 0; row < rows; ++row)
        dump(this->index(row, 0, index), depth + 1);
}
