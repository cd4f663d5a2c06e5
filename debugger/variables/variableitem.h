#pragma once

#include "common/utils/language.h"
#include "debugger/values/variableranges.h"
#include "debugger/variables/viewmode.h"

#include <QFlags>
#include <QModelIndex>
#include <QPixmap>
#include <QString>

class QXmlStreamWriter;
class Value;
class Variable;
class VariableItemData;
class VariableModel;
class VariablePersistentItemData;

// One row of a variable model as the views, menus and dialogs read it: the
// row's variable from the last answer, the model's side data about it and
// the user's settings for it, and what follows from them: names, value,
// type and language in force, tool tip, saved form, and the expression
// that makes the debugger evaluate exactly this row again.
//
// A small value built by VariableModel::variableItem for one query; it owns
// nothing and is good only until the model changes. The default item is
// null: no model, no variable, an invalid index.
class VariableItem
{
public:
    enum ExpressionOption {
        // The row's own vector length, view mode and language, and its own
        // type override or runtime type as a cast.
        IncludeItemSettings = 1,
        // Doubles the parentheses of a cast of the row itself, so that the
        // expression can be followed by a member or an element.
        ParenthesiseLastCast = 2,
        // Leaves out the print format of IncludeItemSettings.
        ExcludeViewMode = 4,
    };
    Q_DECLARE_FLAGS(ExpressionOptions, ExpressionOption)

    // "<return value>": the row that shows a function's return value.
    static const QString ReturnValue;

    VariableItem() = default;
    VariableItem(const VariableModel *model, const QModelIndex &index, const Variable *variable,
                 const VariableItemData *itemData,
                 const VariablePersistentItemData *persistentData);

    // Structure. The items that ask the model about children need a model;
    // without one they answer as for a row without children.
    bool isNull() const { return !m_variable; }
    bool isRoot() const;
    QModelIndex index() const { return m_index; }
    const VariableModel *model() const { return m_model; }
    const Variable *variable() const { return m_variable; }
    VariableItem parent() const;
    VariableItem child(int row) const;
    bool hasChildren() const;
    int childCount() const;
    VariableItem findDescendantByTag(int tag) const;

    // Name, value and state. Texts are null (not empty) where there is none.
    QString name() const;
    QString displayName() const;
    // The subscripts of a Fortran array row, such as "(:,2)".
    QString sliceName() const;
    int tag() const;
    bool changed() const;
    // The first value: the first scalar one by text, else the first
    // aggregate one.
    const Value *value() const;
    const Value *displayValue() const { return value(); }
    QString textValue() const;
    QString displayTextValue() const { return textValue(); }
    bool hasValue() const { return value() != nullptr; }
    bool hasScalarValue() const;
    bool hasFullValue() const;
    static bool isFullValue(const Value *value);
    static bool isElidedValue(const Value *value);
    bool hasElidedValue() const;
    bool hasElidedContents() const;
    bool hasAutoDereferenceName() const;
    bool hasAutoDereferenceContents() const;
    bool hasUpcBusyError() const;
    bool hasUpcSharedType() const;
    // The text offered when the value is edited in place; null when the
    // value is not a plain number, character or address.
    QString editString() const;
    bool hasEditableValue() const { return !editString().isNull(); }

    // Language, type and settings in force.
    LanguageTag actualLanguage() const;
    QString actualLanguageAsDisplayText() const;
    // The row's own choice, else that of its nearest ancestor.
    LanguageTag overrideLanguage() const;
    QString actualType() const;
    QString overrideType() const;
    bool isOverriddenByUser() const { return !overrideType().isEmpty(); }
    bool hasRuntimeTypeDifferentToStaticType() const;
    int vectorElementCount() const;
    ViewMode viewMode() const;

    // The spread of the value across processes.
    QPixmap sparklinePixmap() const;
    VariableRanges sparklineRanges() const;
    bool hasValueRange() const;
    QString rangeLabel() const;
    bool allProcsEqual() const;

    QString toolTip() const;
    // <item name=".." vector="n" overrideType=".." overrideLanguage=".."
    //       viewMode=".."/>     (each attribute but the name only when set)
    void writeXml(QXmlStreamWriter &writer) const;
    // stripDepth, when given, receives the number of outer subscript levels
    // the debugger's answer to a Fortran array section has beyond the row.
    QString expression(ExpressionOptions options = {}, int *stripDepth = nullptr) const;

private:
    const VariablePersistentItemData *persistentData() const { return m_persistentData; }

    const VariableModel *m_model = nullptr;
    QModelIndex m_index;
    const Variable *m_variable = nullptr;
    const VariableItemData *m_itemData = nullptr;
    const VariablePersistentItemData *m_persistentData = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(VariableItem::ExpressionOptions)
