/*
 * Turns the back end's text entries into rows of the module tree and fills in their values when an
 * evaluation answer arrives. lazyEvaluate asks the pane for a module's contents, addModuleEntries
 * parses and sorts them and hands the evaluation names to the pane, and setValue later takes the
 * values out of a record. The index into that record belongs to the caller: a module moves it past
 * the entries it uses and leaves it at the first one it does not. This works only while the rows
 * keep the order in which their names were handed out.
 */
#include "fortranmoduleitems.h"

#include "common/protocol/vnoderecords.h"
#include "debugger/variables/fortranmodulespane.h"

#include <QRegularExpression>
#include <QTreeWidget>

#include <cstring>

namespace {

// Removes a leading "<module>::", whatever its letter case.
QString withoutModulePrefix(const QString &name, const QString &module)
{
    const QString prefix = module + QLatin1String("::");
    if (name.startsWith(prefix, Qt::CaseInsensitive))
        return name.mid(prefix.size());
    return name;
}

// The name of one entry of an evaluation answer, in the local 8-bit encoding
// of the record. Answers hold many entries and their names are nearly always
// ASCII, which reads the same in every such encoding: those are looked at in
// place; only others are converted. A missing name reads as empty.
class EntryName
{
public:
    // Keeps a pointer into the record instead of a copy, so the record must outlive the use of
    // this name. The flag and size are reset because one object is reused for many entries.
    void read(const VNodeVariables *record, int index)
    {
        const char *raw = record->names ? record->names[index] : nullptr;
        mRaw = raw ? raw : "";
        mAscii = true;
        mSize = 0;
        for (const char *c = mRaw; *c; ++c, ++mSize) {
            if (static_cast<unsigned char>(*c) >= 0x80)
                mAscii = false;
        }
        if (!mAscii)
            mText = QString::fromLocal8Bit(mRaw, mSize);
    }

    bool equals(const QString &text) const
    {
        // Unlike the module part, the whole name is compared with its letter case.
        return mAscii ? text == QLatin1String(mRaw, mSize) : text == mText;
    }

    // Whether the name is two parts around one "::" of which the first is
    // the module (any letter case); false also for other names.
    bool isTwoPartsOf(const QString &module, bool &twoParts) const
    {
        if (mAscii) {
            const char *first = std::strstr(mRaw, "::");
            // A second separator means a deeper scope: mod::x has two parts, mod::p::x has three
            // and is refused. twoParts is reported apart from the result so that the caller can
            // tell another module's entry from a name of a different shape.
            twoParts = first && !std::strstr(first + 2, "::");
            return twoParts
                && module.compare(QLatin1String(mRaw, int(first - mRaw)), Qt::CaseInsensitive)
                == 0;
        }
        static const QLatin1String separator("::");
        const int first = mText.indexOf(separator);
        twoParts = first >= 0 && mText.indexOf(separator, first + 2) < 0;
        return twoParts
            && QStringView(mText).left(first).compare(module, Qt::CaseInsensitive) == 0;
    }

private:
    const char *mRaw = "";
    int mSize = 0;
    bool mAscii = true;
    QString mText;
};

QString recordValue(const VNodeVariables *record, int index)
{
    const char *value = record->values ? record->values[index] : nullptr;
    if (!value)
        return QString();
    // Stops at the terminator or at the first byte outside ASCII. Only in the second case is the
    // slower conversion from the local encoding needed, and it then starts over from the beginning
    // of the value.
    const char *c = value;
    while (*c && static_cast<unsigned char>(*c) < 0x80)
        ++c;
    return *c ? QString::fromLocal8Bit(value) : QString::fromLatin1(value, int(c - value));
}

// Whether the entry at index, or the first later one whose name is two parts
// around one "::", names the module; index is left there, and name holds
// that entry's name.
bool entryForModule(const QString &module, const VNodeVariables *record, int &index,
                    EntryName &name)
{
    while (record && index < record->variableCount) {
        name.read(record, index);
        bool twoParts = false;
        const bool ours = name.isTwoPartsOf(module, twoParts);
        // A two-part name ends the search even when it belongs to another module; the index stays
        // on it so that the other module can still take it. Names of any other shape are passed
        // over for good.
        if (twoParts)
            return ours;
        ++index;
    }
    return false;
}

} // namespace

// Both group rows are created as children of this item, which owns them, and exist before any
// contents arrive. Without a pane the generation is 0.
FortranModule::FortranModule(QTreeWidgetItem *parent, FortranModulesPane *pane)
    : QTreeWidgetItem(parent)
    , mPane(pane)
    , mProcedures(new QTreeWidgetItem(this, {QObject::tr("Procedures")}))
    , mVariables(new QTreeWidgetItem(this, {QObject::tr("Variables")}))
    , mGeneration(pane ? pane->getCurrentGeneration() : 0)
{
}

void FortranModule::lazyEvaluate()
{
    if (mInfoRequested)
        return;
    // Set whether or not a request goes out: a module asks once.
    mInfoRequested = true;
    if (mPane)
        mPane->getModuleInfo(text(0), this);
}

void FortranModule::addModuleEntries(const QStringList &procedures, const QStringList &variables,
                                     unsigned int generation)
{
    if (generation != mGeneration)
        return;
    const QString module = text(0);
    if (!procedures.isEmpty()) {
        // Shows the expander even if none of the entries can be read and the group stays without
        // children.
        mProcedures->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        mProcedures->setExpanded(true);
        for (const QString &entry : procedures) {
            QString type, name, fullPath;
            int line = 0;
            if (FortranModuleProcedure::convertProcString(entry, module, type, name, fullPath,
                                                          line))
                new FortranModuleProcedure(mProcedures, type, name, fullPath, line);
        }
    }
    if (!variables.isEmpty()) {
        mVariables->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        mVariables->setExpanded(true);
        for (const QString &entry : variables) {
            QString type, name, evalName, secondField, value;
            if (FortranModuleVariable::convertVarString(entry, module, type, name, evalName,
                                                        secondField, value))
                new FortranModuleVariable(mVariables, type, name, evalName, secondField, value);
        }
    }
    // Sorting has to come before the names are collected. setValue walks the rows and the answer
    // side by side, so the names must go out in the final row order.
    mProcedures->sortChildren(0, Qt::AscendingOrder);
    mVariables->sortChildren(0, Qt::AscendingOrder);
    QStringList names;
    retrieveModuleVariables(names);
    if (mPane)
        mPane->processEvaluateList(names);
}

void FortranModule::retrieveModuleVariables(QStringList &names) const
{
    for (int i = 0; i < mVariables->childCount(); ++i) {
        if (const auto *variable
            = dynamic_cast<const FortranModuleVariable *>(mVariables->child(i)))
            names.append(variable->getEvalName());
    }
}

bool FortranModule::valueForThisModule(const VNodeVariables *record, int &index) const
{
    EntryName name;
    return entryForModule(text(0), record, index, name);
}

void FortranModule::setValue(const VNodeVariables *record, int &index)
{
    const QString module = text(0);
    EntryName name;
    if (!entryForModule(module, record, index, name))
        return;
    // Rows and entries advance together, but a row without a matching entry is skipped while the
    // index waits. With rows m::a, m::b, m::c and entries m::a, m::c, the first row takes entry 0,
    // the second takes nothing, the third takes entry 1, and the index ends at 2. An entry that
    // matches no remaining row stays unconsumed.
    for (int i = 0; i < mVariables->childCount() && index < record->variableCount; ++i) {
        auto *variable = dynamic_cast<FortranModuleVariable *>(mVariables->child(i));
        if (!variable || !name.equals(variable->getEvalName()))
            continue;
        variable->setValue(recordValue(record, index));
        ++index;
        // Reads the next name for the coming row, and stops at the end of the record or at another
        // module's entry.
        if (!entryForModule(module, record, index, name))
            break;
    }
}

FortranModuleProcedure::FortranModuleProcedure(QTreeWidgetItem *parent, const QString &type,
                                               const QString &name, const QString &fullPath,
                                               const int &lineNumber)
    : QTreeWidgetItem(parent, {name})
    , mType(type)
    , mFullPath(fullPath)
    , mLineNumber(lineNumber)
{
}

bool FortranModuleProcedure::convertProcString(const QString &entry, const QString &module,
                                               QString &type, QString &name, QString &fullPath,
                                               int &lineNumber)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("([^; ]+) ([^;]+);(.+);(\\d+);")));
    const QRegularExpressionMatch match = form.match(entry);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const int line = match.captured(4).toInt(&ok, 10);
    // The pattern admits digits of any length, so a number too large for an int is refused here.
    // The output arguments are written only after this point and are untouched on failure.
    if (!ok)
        return false;
    type = match.captured(1) + QLatin1String(" ()");
    name = withoutModulePrefix(match.captured(2), module);
    fullPath = match.captured(3);
    lineNumber = line;
    return true;
}

FortranModuleVariable::FortranModuleVariable(QTreeWidgetItem *parent, const QString &type,
                                             const QString &name, const QString &evalName,
                                             const QString &secondField, const QString &value)
    : QTreeWidgetItem(parent, {name, value})
    , mType(type)
    , mEvalName(evalName)
    , mSecondField(secondField)
{
}

bool FortranModuleVariable::convertVarString(const QString &entry, const QString &module,
                                             QString &type, QString &name, QString &evalName,
                                             QString &secondField, QString &value)
{
    // Empty fields count, so "INTEGER n;;" has the three fields required. Only the first two are
    // read; the third merely has to be present.
    const QStringList fields = entry.split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (fields.size() < 3)
        return false;
    const QString &declaration = fields.at(0);
    // Splits at the last blank because a type may have several words. A declaration without a
    // blank is all name and leaves the type empty.
    const int blank = declaration.lastIndexOf(QLatin1Char(' '));
    type = blank < 0 ? QString() : declaration.left(blank);
    QString variableName = blank < 0 ? declaration : declaration.mid(blank + 1);
    static const QRegularExpression bracket(QStringLiteral("[()]"));
    const int bounds = variableName.indexOf(bracket);
    // For "REAL mod::a(1:10)" the type becomes "REAL(1:10)" and the name mod::a, so neither the
    // shown name nor the evaluation name carries the bounds.
    if (bounds >= 0) {
        type += variableName.mid(bounds);
        variableName.truncate(bounds);
    }
    // Taken before the prefix is cut off, so a qualified name is evaluated just as the entry
    // spells it. In module mod, mod::a is shown as a and evaluated as mod::a; a bare n is shown as
    // n and evaluated as mod::n; other::n stays the same in both.
    evalName = variableName;
    secondField = fields.at(1);
    value = QObject::tr("unknown");
    const QString prefix = module + QLatin1String("::");
    if (variableName.startsWith(prefix, Qt::CaseInsensitive))
        variableName = variableName.mid(prefix.size());
    else if (!variableName.contains(QLatin1String("::")))
        evalName = prefix + evalName;
    name = variableName;
    return true;
}

QTreeWidgetItem *findTreeChild(const QTreeWidgetItem *item, const QString &text)
{
    if (!item)
        return nullptr;
    // Looks at direct children only and compares with letter case; of several equal texts the
    // topmost row wins.
    for (int i = 0; i < item->childCount(); ++i) {
        if (item->child(i)->data(0, Qt::DisplayRole).toString() == text)
            return item->child(i);
    }
    return nullptr;
}

QTreeWidgetItem *findTreeChild(const QTreeWidget *tree, const QString &text)
{
    // An empty tree has no item 0, and the null it returns is handled by the overload above.
    return tree ? findTreeChild(tree->topLevelItem(0), text) : nullptr;
}
