/*
 * Tries each drag or drop as a variable first and hands whatever VariableDrag cannot read to
 * QLineEdit's own handling.
 */
#include "variablelineedit.h"

#include "debugger/variables/variablecompleter.h"
#include "debugger/variables/variabledrag.h"

#include <QDragEnterEvent>
#include <QDropEvent>

VariableLineEdit::VariableLineEdit(QWidget *parent, const char *name)
    : QLineEdit(parent)
{
    // A null name becomes a null QString, so the default argument leaves the object name empty.
    setObjectName(QString::fromLatin1(name));
    setAcceptDrops(true);
    setCompleter(VariableCompleter::createLocalCompleter(this));
}

void VariableLineEdit::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event))
        event->acceptProposedAction();
    else
        QLineEdit::dragEnterEvent(event);
}

void VariableLineEdit::dropEvent(QDropEvent *event)
{
    // A drop that carries no expression leaves the text as it was.
    QString expression = text();
    if (VariableDrag::decode(event, expression)) {
        // Replaces everything, where QLineEdit's own drop would insert.
        setText(expression);
        event->acceptProposedAction();
    } else {
        QLineEdit::dropEvent(event);
    }
}
