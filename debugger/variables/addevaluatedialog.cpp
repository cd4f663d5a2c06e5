/*
 * Runs a dialog whose single field serves both for adding an expression and for editing one, with
 * mTarget deciding between the two. For an edit, prepare has to store the target and load its text
 * before the user confirms. okClicked then reports the result through editExpr or addExpr and
 * closes the dialog; the receivers of these signals make the actual change.
 */
#include "addevaluatedialog.h"

#include "debugger/variables/variablelineedit.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

AddEvaluateDialog::AddEvaluateDialog(QWidget *parent)
    : FixedHeightDialog(parent)
    , mPrompt(new QLabel(this))
    , mExpression(new VariableLineEdit(this, "expr"))
    , mButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    mPrompt->setObjectName(QStringLiteral("TextLabel1"));
    mPrompt->setText(defaultPrompt());
    // The buddy link lets the mnemonic in the prompt, Alt+N, move the focus to the field.
    mPrompt->setBuddy(mExpression);
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mPrompt);
    layout->addWidget(mExpression);
    layout->addStretch();
    layout->addWidget(mButtons);
    connect(mButtons, &QDialogButtonBox::accepted, this, &AddEvaluateDialog::okClicked);
    connect(mButtons, &QDialogButtonBox::rejected, this, &AddEvaluateDialog::cancelClicked);
    resize(457, 309);
    mExpression->setFocus();
}

QString AddEvaluateDialog::defaultPrompt()
{
    return tr("E&nter expression to add:");
}

QString AddEvaluateDialog::prompt() const
{
    return mPrompt->text();
}

QString AddEvaluateDialog::text() const
{
    return mExpression->text();
}

void AddEvaluateDialog::okClicked()
{
    const QString expression = mExpression->text();
    if (!expression.isEmpty()) {
        if (mTarget.isValid())
            emit editExpr(mTarget, expression);
        else
            emit addExpr(expression);
    }
    // Forgets the row, so that the next OK adds an expression unless prepare names a target again.
    mTarget = QPersistentModelIndex();
    accept();
}

void AddEvaluateDialog::cancelClicked()
{
    reject();
}

void AddEvaluateDialog::prepare(const QModelIndex &target)
{
    // The persistent index follows its row when others are inserted or removed. If the row itself
    // goes away it turns invalid, and OK then adds the text as a new expression.
    mTarget = target;
    // The expression is read from column 0, whichever column the target is in.
    if (target.isValid())
        mExpression->setText(target.sibling(target.row(), 0).data(Qt::EditRole).toString());
    mExpression->selectAll();
}

void AddEvaluateDialog::setPrompt(const QString &prompt)
{
    mPrompt->setText(prompt);
}

void AddEvaluateDialog::setText(const QString &text)
{
    mExpression->setText(text);
}

void AddEvaluateDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        mPrompt->setText(defaultPrompt());
    FixedHeightDialog::changeEvent(event);
}
