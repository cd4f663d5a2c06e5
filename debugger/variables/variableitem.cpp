/*
 * Works out what the views show and ask about one row, from the row's variable, the model's side
 * data and the user's settings, whichever of these pointers are set. The item stores no results:
 * values, types and languages are looked up at each call, and a missing part gives a null text,
 * zero or a default. Answers that depend on ancestors climb through parent(), which asks the
 * model, until the index is invalid at the root. The largest job is expression(), which joins the
 * names on that path into text for the debugger; for Fortran it first builds C-style subscripts,
 * which the helpers at the top then rewrite.
 */
#include "variableitem.h"

#include "common/config/nomenclature.h"
#include "debugger/values/value.h"
#include "debugger/values/variable.h"
#include "debugger/values/variablesresponse.h"
#include "debugger/variables/variableitemdata.h"
#include "debugger/variables/variablemodel.h"
#include "debugger/variables/variablepersistentitemdata.h"
#include "debugger/variables/variablesparkline.h"

#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <QXmlStreamWriter>

#include <algorithm>

const QString VariableItem::ReturnValue = QStringLiteral("<return value>");

namespace {

const QLatin1String UpcBusy("one or more threads are busy");

// The print format letters of the debugger's "/x expr" form, by view mode.
QString formatLetter(ViewMode mode)
{
    // ViewModeDefault leaves the switch, and so does a number outside the enumeration, which a
    // cast from a stored integer can produce. The null string then makes expression() add no
    // format prefix.
    switch (mode) {
    case ViewModeInteger:
        return QStringLiteral("d");
    case ViewModeHexadecimal:
        return QStringLiteral("x");
    case ViewModeBinary:
        return QStringLiteral("t");
    case ViewModeOctal:
        return QStringLiteral("o");
    case ViewModeFloat:
        return QStringLiteral("f");
    case ViewModeRaw:
        return QStringLiteral("z");
    case ViewModeAddress:
        return QStringLiteral("a");
    case ViewModeDefault:
        break;
    }
    return QString();
}

bool isElided(const Value *value)
{
    // A value with nested contents gives false, even when something below it is elided.
    return value && !value->hasNested() && value->hasElidedDecendant();
}

// The first entry of the table of scalar values only.
const Value *firstScalarValue(const Variable *variable)
{
    // A variable that has only aggregate values gives null here, so hasElidedValue() is false for
    // it. The emptiness test must come before begin() is dereferenced.
    if (!variable || variable->scalarValues().empty())
        return nullptr;
    return variable->scalarValues().begin()->second.get();
}

// C subscripts, outermost first, to Fortran's order: a[2][3] is a(3,2),
// t[2]%c is t(2)%c, and "[:]" a whole extent ":".
QString toFortranSubscripts(const QString &expression)
{
    // Cutting at "]%" limits each reversal to one member's subscripts: t[1][2]%c[3] gives "t[1][2"
    // and "c[3]", which become t(2,1) and c(3). The cut swallows the bracket and the percent sign,
    // so the loop puts both back.
    const QStringList parts = expression.split(QStringLiteral("]%"));
    QString result;
    for (int p = 0; p < parts.size(); ++p) {
        QString part = parts.at(p);
        if (p + 1 < parts.size())
            part += QLatin1Char(']');
        // For a[2][3] the pieces are "a", "2]" and "3]". Read backwards, each without its closing
        // bracket, they give "3,2". A part without subscripts is a single piece and stays as it
        // is.
        const QStringList pieces = part.split(QLatin1Char('['));
        if (pieces.size() > 1) {
            QStringList subscripts;
            for (int i = pieces.size() - 1; i >= 1; --i)
                subscripts.append(pieces.at(i).chopped(std::min<int>(1, pieces.at(i).size())));
            part = pieces.first() + QLatin1Char('(') + subscripts.join(QLatin1Char(','))
                + QLatin1Char(')');
        }
        if (p > 0)
            part.prepend(QLatin1Char('%'));
        result += part;
    }
    return result;
}

bool isWholeExtent(const QString &element)
{
    // Accepts ":" with an optional star on either side. A range with bounds, such as "1:3", does
    // not match and keeps its place in a merge.
    static const QRegularExpression wholeExtent(QStringLiteral("^\\*?:\\*?$"));
    return wholeExtent.match(element.trimmed()).hasMatch();
}

// An element of a section of an evaluated section: "a(:,1)(3)" becomes
// "a(3,1)". The later group's subscripts fill the whole-extent subscripts of
// the earlier group in order, so that the result addresses the element the
// later group names within the section the earlier one selects.
QString mergeAdjacentGroups(const QString &expression)
{
    static const QRegularExpression hasWholeExtent(QStringLiteral("[(,]\\*?:\\*?[,)]"));
    if (!expression.endsWith(QLatin1Char(')')))
        return expression;
    // The position is -1 without a "(" and 0 when nothing stands before it. Neither leaves room
    // for an earlier group, and the bound keeps at() inside the string.
    const int laterOpen = expression.lastIndexOf(QLatin1Char('('));
    if (laterOpen < 1 || expression.at(laterOpen - 1) != QLatin1Char(')'))
        return expression;
    // The guard below matters because lastIndexOf counts a negative start from the end of the
    // string and would find the later group again.
    const int earlierClose = laterOpen - 1;
    const int earlierOpen
        = earlierClose > 0 ? expression.lastIndexOf(QLatin1Char('('), earlierClose - 1) : -1;
    if (earlierOpen < 0)
        return expression;
    // A cast such as (T)(x) also has two adjacent groups. It is left alone because its first group
    // holds no whole extent.
    const QString earlier = expression.mid(earlierOpen, earlierClose - earlierOpen + 1);
    if (!earlier.contains(hasWholeExtent))
        return expression;
    QStringList elements = earlier.mid(1, earlier.size() - 2).split(QLatin1Char(','));
    const QString later = expression.mid(laterOpen + 1, expression.size() - laterOpen - 2);
    const QStringList laterElements = later.split(QLatin1Char(','));
    // For a(:,2,:)(5,6), k is 2: "5" replaces the first extent, "2" keeps its place and "6"
    // replaces the last, giving a(5,2,6). When the later subscripts run out first, the remaining
    // extents stay.
    const int k = std::min(elements.size(), laterElements.size());
    int taken = 0;
    for (int i = 0; i < elements.size() && taken < k; ++i) {
        if (isWholeExtent(elements.at(i)))
            elements[i] = laterElements.at(taken++);
    }
    return expression.left(earlierOpen) + QLatin1Char('(') + elements.join(QLatin1Char(','))
        + QLatin1Char(')');
}

QString cast(const QString &type, const QString &expression, bool single)
{
    // Member access and subscripts bind tighter than a cast, so (T)(p).x would take x from p and
    // cast the result. A cast with more to follow needs the outer pair: ((T)(p)).x.
    if (single)
        return QLatin1Char('(') + type + QStringLiteral(")(") + expression + QLatin1Char(')');
    return QStringLiteral("((") + type + QStringLiteral(")(") + expression + QStringLiteral("))");
}

} // namespace

VariableItem::VariableItem(const VariableModel *model, const QModelIndex &index,
                           const Variable *variable, const VariableItemData *itemData,
                           const VariablePersistentItemData *persistentData)
    : m_model(model)
    , m_index(index)
    , m_variable(variable)
    , m_itemData(itemData)
    , m_persistentData(persistentData)
{
}

bool VariableItem::isRoot() const
{
    // An item with a variable but no model counts as a root whatever its index.
    return m_variable && (!m_model || !m_index.isValid());
}

VariableItem VariableItem::parent() const
{
    // The null item returned here has an invalid index, which is what ends the loops that climb
    // through parent().
    if (!m_model || !m_index.isValid())
        return VariableItem();
    return m_model->variableItem(m_model->parent(m_index));
}

VariableItem VariableItem::child(int row) const
{
    if (!m_model)
        return VariableItem();
    // For the root m_index is invalid, which Qt models read as the parent of the top-level rows,
    // so this works for the root too.
    const QModelIndex index = m_model->index(row, 0, m_index);
    // A row the model does not have is no item, not the root.
    if (!index.isValid())
        return VariableItem();
    return m_model->variableItem(index);
}

bool VariableItem::hasChildren() const
{
    return m_model && m_model->hasChildren(m_index);
}

int VariableItem::childCount() const
{
    return m_model ? m_model->rowCount(m_index) : 0;
}

VariableItem VariableItem::findDescendantByTag(int tag) const
{
    if (!m_model)
        return VariableItem();
    const QModelIndex found = m_model->findVariableByTag(tag, m_index);
    if (found.isValid())
        return m_model->variableItem(found);
    // The invalid index stands for the root: only a root with that tag
    // was found, anything else is no item.
    if (!m_index.isValid() && m_variable && m_variable->tag() == tag)
        return *this;
    return VariableItem();
}

QString VariableItem::name() const
{
    return m_variable ? m_variable->name() : QString();
}

QString VariableItem::displayName() const
{
    if (!m_variable)
        return QString();
    const QString slice = sliceName();
    return slice.isNull() ? name() : slice;
}

QString VariableItem::sliceName() const
{
    if (!m_variable || !name().startsWith(QLatin1Char('[')) || actualLanguage() != LanguageFortran)
        return QString();
    // Row "[2]" of a two-dimensional array a has the expression a(:,2), so it is shown as "(:,2)".
    // The last parentheses are the ones wanted, since earlier ones can belong to an enclosing
    // element, as in t(4)%a(:,2).
    const QString plain = expression();
    const int open = plain.lastIndexOf(QLatin1Char('('));
    const int close = plain.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return QString();
    return plain.mid(open, close - open + 1);
}

int VariableItem::tag() const
{
    return m_variable ? m_variable->tag() : 0;
}

bool VariableItem::changed() const
{
    return m_variable && m_variable->changed();
}

const Value *VariableItem::value() const
{
    return m_variable ? m_variable->firstValue() : nullptr;
}

QString VariableItem::textValue() const
{
    const Value *first = value();
    return first ? first->text() : QString();
}

bool VariableItem::hasScalarValue() const
{
    const Value *first = value();
    return first && !first->hasNested();
}

bool VariableItem::hasFullValue() const
{
    return isFullValue(value());
}

bool VariableItem::isFullValue(const Value *value)
{
    return value && !value->text().isEmpty() && !value->hasElidedDecendant();
}

bool VariableItem::isElidedValue(const Value *value)
{
    return isElided(value);
}

bool VariableItem::hasElidedValue() const
{
    return isElided(firstScalarValue(m_variable));
}

bool VariableItem::hasElidedContents() const
{
    // Only the last child is asked, so an elision in an earlier child alone gives false. The count
    // test avoids asking for row -1.
    const int count = childCount();
    return count > 0 && child(count - 1).hasElidedValue();
}

bool VariableItem::hasAutoDereferenceName() const
{
    return name().startsWith(QLatin1Char('*'));
}

bool VariableItem::hasAutoDereferenceContents() const
{
    return hasChildren() && child(0).hasAutoDereferenceName();
}

bool VariableItem::hasUpcBusyError() const
{
    return textValue().contains(UpcBusy);
}

bool VariableItem::hasUpcSharedType() const
{
    // The word boundaries keep longer names out: std::shared_ptr<int> does not match, because "_"
    // counts as part of the word.
    static const QRegularExpression shared(QStringLiteral("\\bshared\\b"));
    if (!m_variable)
        return false;
    if (actualType().contains(shared))
        return true;
    const QString text = textValue();
    return text.startsWith(QLatin1Char('<'))
        && (text.contains(QLatin1String("upc_")) || text.contains(QLatin1String("uda_")));
}

QString VariableItem::editString() const
{
    const Value *first = value();
    if (!first)
        return QString();
    const QString type = actualType();
    if (type == QLatin1String("std::string") || type == QLatin1String("std::__cxx11::string"))
        return QString();
    QString text = first->text();
    if (text.isEmpty() && hasChildren())
        return QString();
    // A character pointer shows its address and then the string.
    const int quoted = text.indexOf(QLatin1String(" \""));
    // 0x4006f4 "a,b" is cut to 0x4006f4. The cut must come before the tests below, or the comma
    // inside the string would make the pointer uneditable.
    if (quoted >= 0)
        text.truncate(quoted);
    // A complex number such as (1.5,2) is the one form allowed to hold parentheses and a comma.
    // With a space, as in (1.5, 2), it is refused like any other text containing them.
    const bool complex = text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))
        && text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char(' '));
    if (!complex
        && (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char(')'))
            || text.contains(QLatin1Char(','))))
        return QString();
    static const QRegularExpression aggregate(QStringLiteral("[{}\\[\\]<>*&]"));
    if (text.contains(aggregate))
        return QString();
    return text;
}

LanguageTag VariableItem::actualLanguage() const
{
    // Up the ancestors until one says; written as a loop because answers
    // nest deeply.
    for (VariableItem item = *this;; item = item.parent()) {
        // A row without a value ends the search at once; its ancestors are not asked.
        const Value *first = item.value();
        if (!first)
            return LanguageAuto;
        if (first->language() != LanguageAuto)
            return first->language();
        if (first->hasNested() && first->nested()->getLanguage() != LanguageAuto)
            return first->nested()->getLanguage();
        // This test comes last so that the root's own value can still name a language before the
        // model's default applies.
        if (!item.m_index.isValid())
            return item.m_model ? item.m_model->defaultLanguage() : LanguageAuto;
    }
}

QString VariableItem::actualLanguageAsDisplayText() const
{
    return Language::languageToDisplayText(actualLanguage());
}

LanguageTag VariableItem::overrideLanguage() const
{
    // Reads the user's settings, not the debugger's answer, and stops before the root, whose
    // settings play no part.
    for (VariableItem item = *this; item.m_index.isValid(); item = item.parent()) {
        if (item.m_persistentData && item.m_persistentData->overrideLanguage() != LanguageAuto)
            return item.m_persistentData->overrideLanguage();
    }
    return LanguageAuto;
}

QString VariableItem::actualType() const
{
    static const QRegularExpression realType(QStringLiteral("\\/\\* real type = (.*) \\*\\/"));
    const Value *first = value();
    if (!first)
        return QString();
    const QString &type = first->type();
    if (type.contains(QLatin1String("/* real type = "))) {
        const QRegularExpressionMatch match = realType.match(type);
        if (match.hasMatch() && !match.capturedRef(1).isEmpty())
            return match.captured(1);
    }
    return type;
}

QString VariableItem::overrideType() const
{
    return m_persistentData ? m_persistentData->overrideType() : QString();
}

bool VariableItem::hasRuntimeTypeDifferentToStaticType() const
{
    const Value *first = value();
    if (!first)
        return false;
    const QString &runtime = first->rttiType();
    // The comparison is with actualType(), so a runtime type that repeats the real type given in
    // the static type's comment is not different. expression() writes a type accepted here into a
    // cast.
    return !runtime.isEmpty() && runtime != actualType() && !runtime.contains(QLatin1Char('?'));
}

int VariableItem::vectorElementCount() const
{
    return m_persistentData ? m_persistentData->vectorElementCount() : 0;
}

ViewMode VariableItem::viewMode() const
{
    return m_persistentData ? m_persistentData->viewMode() : ViewModeDefault;
}

QPixmap VariableItem::sparklinePixmap() const
{
    // Asks for the drawn picture, which is null when there is none, so that the model's blank one
    // can be used instead of creating another.
    if (m_itemData && !m_itemData->drawnSparkline().isNull())
        return m_itemData->drawnSparkline();
    return m_model ? m_model->blankSparkline() : VariableSparkline();
}

VariableRanges VariableItem::sparklineRanges() const
{
    return m_itemData ? m_itemData->sparklineRanges() : VariableRanges();
}

bool VariableItem::hasValueRange() const
{
    return m_itemData && m_itemData->sparklineRanges().visiblyDifferentRange();
}

QString VariableItem::rangeLabel() const
{
    return m_itemData ? m_itemData->sparklineRanges().getRangeLabel() : QString();
}

bool VariableItem::allProcsEqual() const
{
    return !m_itemData || m_itemData->allProcsEqual();
}

QString VariableItem::toolTip() const
{
    QStringList lines;
    const QString type = actualType();
    if (!type.isNull())
        lines.append(QObject::tr("Type: %1").arg(type));
    const ViewMode mode = viewMode();
    if (mode != ViewModeDefault)
        lines.append(QObject::tr("View Mode: %1").arg(viewModeToDisplayString(mode)));
    const LanguageTag language = actualLanguage();
    if (language != LanguageAuto)
        lines.append(QObject::tr("Language: %1").arg(Language::languageToDisplayText(language)));
    if (changed())
        lines.append(QObject::tr("Value changed"));
    if (m_itemData) {
        // Taken from the item data and not from this class's rangeLabel(), since the former gives
        // null when there are no numbers or both ends look alike, and null drops the line.
        const QString range = m_itemData->rangeLabel();
        if (!range.isNull())
            lines.append(QObject::tr("Range: %1").arg(range));
    }
    const QString text = textValue();
    // A non-empty text proves that value() is not null, so the emptiness test has to stay ahead of
    // the call on it.
    if (m_itemData && m_itemData->totalProcs() > 1 && !text.isEmpty()
        && !value()->hasElidedDecendant()) {
        const QString units = m_itemData->statisticsAcrossThreads()
            ? Nomenclature::thread(false, true, false, true)
            : Nomenclature::process(false, true, false, true);
        lines.append(QObject::tr("%1/%2 %3 equal")
                         .arg(QString::number(m_itemData->equalProcs()),
                              QString::number(m_itemData->totalProcs()), units));
    }
    if (!text.isEmpty())
        lines.append(QObject::tr("Value: %1").arg(text));
    return lines.join(QLatin1Char('\n'));
}

void VariableItem::writeXml(QXmlStreamWriter &writer) const
{
    if (!m_variable)
        return;
    // QXmlStreamWriter accepts attributes only straight after an element is opened, so no other
    // output may come between here and the last attribute.
    writer.writeEmptyElement(QStringLiteral("item"));
    writer.writeAttribute(QStringLiteral("name"), name());
    if (vectorElementCount() != 0)
        writer.writeAttribute(QStringLiteral("vector"), QString::number(vectorElementCount()));
    if (!overrideType().isNull())
        writer.writeAttribute(QStringLiteral("overrideType"), overrideType());
    // This climbs the ancestors, so a language chosen on a parent is written for this row too,
    // while the other settings are the row's own.
    const LanguageTag language = overrideLanguage();
    if (language != LanguageAuto)
        writer.writeAttribute(QStringLiteral("overrideLanguage"),
                              Language::languageToInternalString(language));
    // A mode without a name would not load again.
    const QString mode = viewMode() != ViewModeDefault ? viewModeToString(viewMode()) : QString();
    if (!mode.isNull())
        writer.writeAttribute(QStringLiteral("viewMode"), mode);
}

// Works in stages whose order matters: names and casts from the top row down, then Fortran
// subscripts, then the row's own settings around the whole. The C rows p, *p and x give p, then
// *(p), then (*(p)).x.
QString VariableItem::expression(ExpressionOptions options, int *stripDepth) const
{
    const LanguageTag language = actualLanguage();
    const bool fortran = language == LanguageFortran;
    const QString separator = fortran ? QStringLiteral("%") : QStringLiteral(".");
    const bool includeSettings = options.testFlag(IncludeItemSettings);
    const bool parenthesiseLast = options.testFlag(ParenthesiseLastCast);
    const bool escape = m_model && m_model->shouldEscapedTopLevelItem();

    // From the top-level row down to this one; the root is not part of it.
    QVector<VariableItem> chain;
    for (VariableItem item = *this; item.m_index.isValid(); item = item.parent())
        chain.append(item);
    std::reverse(chain.begin(), chain.end());

    QString expression;
    for (int i = 0; i < chain.size(); ++i) {
        const VariableItem &item = chain.at(i);
        const bool last = i + 1 == chain.size();
        // Without parentheses, *(p) followed by .x would dereference the member instead of p. Text
        // starting with "((" is taken as enclosed already, which is how cast() writes a cast with
        // more to follow.
        if (expression.startsWith(QLatin1Char('*'))
            || (expression.startsWith(QLatin1Char('('))
                && !expression.startsWith(QLatin1String("(("))))
            expression = QLatin1Char('(') + expression + QLatin1Char(')');

        QString name = item.name();
        // Quoted before the prefix is added, so that the prefix stays outside the quotes.
        if (escape && name.contains(QLatin1Char('#')))
            name = QLatin1Char('\'') + name + QLatin1Char('\'');
        if (i == 0 && m_model)
            name.prepend(m_model->topLevelVariablePrefix());

        // Must precede the "<...>" test, which this name would also pass, turning it into a cast
        // to a type called "return value".
        if (name == ReturnValue) {
            expression = name;
        } else if (name.size() >= 2 && name.startsWith(QLatin1Char('<'))
                   && name.endsWith(QLatin1Char('>'))) {
            // A part of the parent shown under its type's name (a base class).
            expression = cast(name.mid(1, name.size() - 2), expression, last && !parenthesiseLast);
        } else if (name.startsWith(QLatin1Char('['))) {
            expression += name;
        } else if (name.startsWith(QLatin1Char('*'))) {
            // Below the top level the star is applied to the parent's expression, because the
            // row's name alone would lose the path to it.
            expression = i == 0 ? name : QStringLiteral("*(") + expression + QLatin1Char(')');
        } else if (expression.isEmpty()) {
            expression = name;
        } else {
            expression += separator + name;
        }

        // Casts of ancestors go in whatever the options, since a member may exist only in the cast
        // type. The row's own cast counts as a setting.
        if (!last || includeSettings) {
            // The user's type wins over the runtime type. The runtime test is false without a
            // value, so value() is not null where it is used.
            QString type = item.overrideType();
            if (type.isEmpty() && item.hasRuntimeTypeDifferentToStaticType())
                type = item.value()->rttiType();
            if (!type.isEmpty())
                expression = cast(type, expression, last && !parenthesiseLast);
        }
    }

    if (fortran) {
        if (expression.endsWith(QLatin1Char(']'))) {
            // A slice of a multi-dimensional array: one whole extent for
            // each dimension below it.
            for (VariableItem row = *this; row.hasChildren();) {
                const VariableItem first = row.child(0);
                if (!first.name().startsWith(QLatin1Char('[')))
                    break;
                // Row "[2]" of a three-dimensional array a becomes a[2][:][:], and from that
                // a(:,:,2). Following the first child is enough to count the dimensions.
                expression += QStringLiteral("[:]");
                row = first;
            }
        }
        // Has to run before the settings are added, or the leading "[language]" would be rewritten
        // as a subscript.
        expression = mergeAdjacentGroups(toFortranSubscripts(expression));
    }

    if (includeSettings) {
        // A negative length shows nothing; the debugger would refuse it.
        const int count = vectorElementCount();
        // Settings nest from the inside out: with length 4, hexadecimal mode and a language, v
        // becomes (*(v))@4, then /x (*(v))@4, then [language]/x (*(v))@4.
        if (count > 0)
            expression = QStringLiteral("(*(") + expression + QStringLiteral("))@")
                + QString::number(count);
        if (!options.testFlag(ExcludeViewMode)) {
            const QString letter = formatLetter(viewMode());
            if (!letter.isEmpty())
                expression = QLatin1Char('/') + letter + QLatin1Char(' ') + expression;
        }
        const QString languageName = Language::languageToDisplayText(overrideLanguage());
        if (overrideLanguage() != LanguageAuto && !languageName.isEmpty())
            expression = QLatin1Char('[') + languageName + QLatin1Char(']') + expression;
    }

    // Removed wherever it occurs, so a row named "static count" below s gives s.count.
    expression.remove(QStringLiteral("static "));

    if (stripDepth) {
        static const QRegularExpression leadingWholeExtent(QStringLiteral("\\(\\*?:\\*?[,)]"));
        *stripDepth = 0;
        // Counts the subscripts of the last group that are not whole extents: a(:,:,2) gives 2 + 1
        // - 2 = 1, and a(:,3,2) gives 2. The depth stays 0 unless the group's first subscript is a
        // whole extent.
        const int open = expression.lastIndexOf(QLatin1Char('('));
        const QString group = open >= 0 ? expression.mid(open) : expression;
        if (group.contains(leadingWholeExtent))
            *stripDepth = group.count(QLatin1Char(',')) + 1 - group.count(QLatin1Char(':'));
    }
    return expression;
}
