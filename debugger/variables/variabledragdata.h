#pragma once

#include "debugger/variables/variableitem.h"
#include "debugger/variables/variablepersistentitemdata.h"

#include <QString>

class QDataStream;

// One dragged variable: its expression and the display settings it takes
// with it to the pane it is dropped on.
class VariableDragData : public VariablePersistentItemData
{
public:
    VariableDragData() = default;
    // The item's plain expression (no options) and its type, language, view
    // mode and vector length in force.
    explicit VariableDragData(const VariableItem &item) : m_expression(item.expression())
    {
        setOverrideType(item.overrideType());
        setOverrideLanguage(item.overrideLanguage());
        setViewMode(item.viewMode());
        setVectorElementCount(item.vectorElementCount());
    }

    QString expression() const { return m_expression; }
    void setExpression(const QString &expression) { m_expression = expression; }

private:
    QString m_expression;
};

// One record of the binary drag form, on a stream of the default version
// and byte order:
//   expression      QString (32-bit byte count, 0xFFFFFFFF when null, UTF-16)
//   override type   QString
//   language        qint32 (LanguageTag)
//   view mode       qint32 (ViewMode, -1 default)
//   vector length   qint32
QDataStream &operator<<(QDataStream &stream, const VariableDragData &data);
// Sets the record only when all of it was read. A string longer than the
// bytes left on the stream is not read at all: the stream's status says
// ReadPastEnd, as for any record cut short.
QDataStream &operator>>(QDataStream &stream, VariableDragData &data);
