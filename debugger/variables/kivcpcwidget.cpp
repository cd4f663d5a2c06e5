#include "kivcpcwidget.h"

#include "debugger/control/pausequery.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vprocessgroup.h"
#include "debugger/variables/variablecombobox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

KIVCPCWidget::KIVCPCWidget(QWidget *parent)
    : QDialog(parent)
    , mExpression(new VariableComboBox(this, "expression"))
    , mSubjectLabel(new QLabel(this))
    , mRounded(new QCheckBox(tr("&Limit comparison to"), this))
    , mSignificantFigures(new QSpinBox(this))
    , mFilterCheckBox(new QCheckBox(tr("&Only show if: "), this))
    , mFilterLineEdit(new QLineEdit(this))
    , mCompareButton(new QPushButton(tr("Co&mpare"), this))
    , mCancelButton(new QPushButton(tr("C&ancel"), this))
    , mCloseButton(new QPushButton(tr("Close"), this))
    , mTableView(new QTableView(this))
    , mProgressBar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("KIVCPCWidget"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setSizeGripEnabled(true);
    resize(780, 700);
    mSubjectLabel->setObjectName(QStringLiteral("compareSubjectLabel"));
    mRounded->setObjectName(QStringLiteral("rounded"));
    mSignificantFigures->setObjectName(QStringLiteral("numsf"));
    mSignificantFigures->setMinimum(1);
    mFilterCheckBox->setObjectName(QStringLiteral("filterCheckBox"));
    mFilterLineEdit->setObjectName(QStringLiteral("filterLineEdit"));
    mFilterLineEdit->setEnabled(false);
    mCompareButton->setObjectName(QStringLiteral("compareButton"));
    mCompareButton->setAutoDefault(false);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    mCancelButton->setAutoDefault(false);
    mCloseButton->setObjectName(QStringLiteral("closeButton"));
    mCloseButton->setAutoDefault(false);
    mTableView->setObjectName(QStringLiteral("tableView"));
    mTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTableView->setShowGrid(false);
    mTableView->verticalHeader()->hide();
    mTableView->horizontalHeader()->setStretchLastSection(true);
    mProgressBar->setObjectName(QStringLiteral("pBar"));
    mExpression->setEditable(true);
    mExpression->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *expressionLabel = new QLabel(tr("E&xpression:"), this);
    expressionLabel->setObjectName(QStringLiteral("textLabel1"));
    expressionLabel->setBuddy(mExpression);
    auto *figuresLabel = new QLabel(tr("significant figures"), this);
    figuresLabel->setObjectName(QStringLiteral("textLabel1_4"));

    auto *layout = new QVBoxLayout(this);
    auto *expressionRow = new QHBoxLayout;
    expressionRow->addWidget(expressionLabel);
    expressionRow->addWidget(mExpression);
    layout->addLayout(expressionRow);
    auto *options = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(mSubjectLabel);
    auto *roundRow = new QHBoxLayout;
    roundRow->addWidget(mRounded);
    roundRow->addWidget(mSignificantFigures);
    roundRow->addWidget(figuresLabel);
    roundRow->addStretch();
    left->addLayout(roundRow);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(mFilterCheckBox);
    filterRow->addWidget(mFilterLineEdit);
    filterRow->addStretch();
    left->addLayout(filterRow);
    options->addLayout(left);
    auto *right = new QVBoxLayout;
    right->addWidget(mCompareButton);
    right->addWidget(mCancelButton);
    right->addStretch();
    options->addLayout(right);
    layout->addLayout(options);
    layout->addWidget(mTableView, 100);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(mProgressBar, 100);
    bottom->addWidget(mCloseButton);
    layout->addLayout(bottom);

    connect(mCompareButton, &QPushButton::clicked, this, &KIVCPCWidget::compareClicked);
    connect(mCancelButton, &QPushButton::clicked, this, &KIVCPCWidget::cancelClicked);
    connect(mRounded, &QCheckBox::toggled, this, &KIVCPCWidget::roundNumbers);
    connect(mFilterCheckBox, &QCheckBox::toggled, mFilterLineEdit, &QWidget::setEnabled);
    connect(mCloseButton, &QPushButton::clicked, this, &KIVCPCWidget::cancelClicked);
    connect(mCloseButton, &QPushButton::clicked, this, &QWidget::close);
    if (QLineEdit *edit = mExpression->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, &KIVCPCWidget::returnPressedOnExpression);
    mExpression->setFocus();

    roundNumbers(false);
    mCancelButton->setEnabled(false);
    mProgressBar->hide();
    setCompareAcrossProcs();
}

QString KIVCPCWidget::getExpression() const
{
    return mExpression->currentText();
}

void KIVCPCWidget::setExpressionText(const QString &text)
{
    mExpression->setEditText(text);
}

bool KIVCPCWidget::isRounded() const
{
    return mRounded->isChecked();
}

int KIVCPCWidget::getSignificantFigures() const
{
    return isRounded() ? mSignificantFigures->value() : 0;
}

QString KIVCPCWidget::getFilter() const
{
    return mFilterCheckBox->isChecked() ? mFilterLineEdit->text() : QString();
}

void KIVCPCWidget::setItemModel(QAbstractItemModel *model)
{
    mTableView->setModel(model);
}

void KIVCPCWidget::compareClicked()
{
    const QString text = mExpression->currentText().trimmed();
    if (text.isEmpty())
        return;
    const int known = mExpression->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (known < 0) {
        mExpression->insertItem(0, text);
        mExpression->setCurrentIndex(0);
    } else {
        mExpression->setCurrentIndex(known);
    }
    if (!PauseQuery(this).pauseGroupAndContinue())
        return;
    mCompareButton->setEnabled(false);
    mCancelButton->setEnabled(true);
    emit doComparison(mExpression->currentText());
}

void KIVCPCWidget::cancelClicked()
{
    if (mCancelButton->isEnabled())
        emit cancelled();
}

void KIVCPCWidget::comparisonDone()
{
    mProgressBar->hide();
    mCompareButton->setEnabled(mInteractionEnabled);
    mCancelButton->setEnabled(false);
    mTableView->resizeColumnsToContents();
}

void KIVCPCWidget::returnPressedOnExpression()
{
    if (mCompareButton->isEnabled())
        compareClicked();
}

void KIVCPCWidget::roundNumbers(bool on)
{
    mRounded->setChecked(on);
    mSignificantFigures->setEnabled(on);
}

void KIVCPCWidget::setCompareAcrossProcs()
{
    mMode = 0;
    setWindowTitle(tr("Cross-Process Comparison View"));
    updateProcessInfo();
}

void KIVCPCWidget::setCompareAcrossThreads()
{
    mMode = 1;
    setWindowTitle(tr("Cross-Thread Comparison View"));
    updateProcessInfo();
}

void KIVCPCWidget::updateProcessInfo()
{
    if (mMode == 1) {
        const VProcess *process = VProcess::getCurrent();
        if (!process)
            return;
        const int threads = process->getLastKnownNumberOfVisibleThreads();
        const QString count = (threads == 1 ? tr("%0 thread") : tr("%0 threads")).arg(threads);
        mSubjectLabel->setText(tr("Threads in current process (Process %0, with %1)")
                                   .arg(QString::number(process->getRank()), count));
        return;
    }
    const VProcessGroup *group = VProcessGroup::getCurrent();
    if (!group)
        return;
    const int members = group->getSize();
    const QString count = (members == 1 ? tr("%0 proc") : tr("%0 procs")).arg(members);
    // %0 and %1 in one pass: a group name holding "%1" stays as written.
    mSubjectLabel->setText(tr("Processes in current group (%0, %1)")
                               .replace(QLatin1String("%1"), QLatin1String("%2"))
                               .replace(QLatin1String("%0"), QLatin1String("%1"))
                               .arg(group->getName(), count));
}

void KIVCPCWidget::setProgress(double fraction)
{
    const double percent = fraction * 100.0;
    // NaN is no progress.
    const int value = std::isnan(percent) ? 0 : int(std::clamp(percent, 0.0, 100.0));
    mProgressBar->setValue(value);
}

void KIVCPCWidget::enableInteraction()
{
    setInteractionEnabled(true);
}

void KIVCPCWidget::disableInteraction()
{
    setInteractionEnabled(false);
}

void KIVCPCWidget::setInteractionEnabled(bool enabled)
{
    // The cancel first: the actor's answer to it must not turn interaction
    // back on.
    if (!enabled)
        cancelClicked();
    mInteractionEnabled = enabled;
    mExpression->setEnabled(enabled);
    mCompareButton->setEnabled(enabled);
    mRounded->setEnabled(enabled);
    mFilterCheckBox->setEnabled(enabled);
    mSignificantFigures->setEnabled(enabled && mRounded->isChecked());
    mFilterLineEdit->setEnabled(enabled && mFilterCheckBox->isChecked());
    mCancelButton->setEnabled(false);
}

void KIVCPCWidget::setIdle()
{
    setBusy(false, true);
}

void KIVCPCWidget::setBusy(bool busy, bool showProgressBar)
{
    // A session that ended keeps the inputs off.
    const bool inputs = !busy && mInteractionEnabled;
    mExpression->setEnabled(inputs);
    mCompareButton->setEnabled(inputs);
    mRounded->setEnabled(inputs);
    mFilterCheckBox->setEnabled(inputs);
    if (busy) {
        mSignificantFigures->setEnabled(false);
        mFilterLineEdit->setEnabled(false);
        mCancelButton->setEnabled(true);
        mProgressBar->reset();
        mProgressBar->setVisible(showProgressBar);
    } else {
        mSignificantFigures->setEnabled(inputs && mRounded->isChecked());
        mFilterLineEdit->setEnabled(inputs && mFilterCheckBox->isChecked());
        mCancelButton->setEnabled(false);
        mProgressBar->hide();
    }
}

void KIVCPCWidget::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (!isVisible())
        emit closed();
}
