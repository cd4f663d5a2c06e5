#include "variablecombobox.h"

#include "debugger/variables/variabledrag.h"
#include "debugger/variables/variablelineedit.h"

#include <QDragEnterEvent>
#include <QDropEvent>

VariableComboBox::VariableComboBox(QWidget *parent, const char *name)
    : QComboBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAcceptDrops(true);
    setEditable(true);
    setLineEdit(new VariableLineEdit(this));
    setDuplicatesEnabled(false);
    setInsertPolicy(QComboBox::InsertAtTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VariableComboBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (VariableDrag::canDecode(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void VariableComboBox::dropEvent(QDropEvent *event)
{
    QString expression = currentText();
    if (VariableDrag::decode(event, expression)) {
        setEditText(expression);
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
