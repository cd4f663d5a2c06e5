/*
 * Builds a window-modal dialog whose labels start as placeholders and are filled in by setters
 * before the user picks how many cores per process to show. The spin box is the single store of
 * that choice: its change signal and setCoresPerProcess both lead to updateNumTotalCores, which
 * multiplies it by the stored process count. The recorded average, the guess and the limits are
 * kept in members, from which updateAdviceText composes the paragraph under the grid. Not each
 * setter refreshes what depends on it, so the process count belongs before setCoresPerProcess and
 * the average before the guess or a limit.
 */
#include "profiler/analysis/gui/processesandcoresdialog.h"

#include "common/config/nomenclature.h"
#include "common/widgets/guiutil.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The parent owns the label, so callers may drop the returned pointer, as is done for "label_10".
QLabel *newLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// Right alignment and a shared minimum width keep the numbers of the three grid rows in one
// column.
QLabel *newValue(QWidget *parent, const char *name, const QString &text)
{
    QLabel *label = newLabel(parent, name, text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(55);
    return label;
}

} // namespace

ProcessesAndCoresDialog::ProcessesAndCoresDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProcessesAndCoresDialog"));
    setWindowTitle(tr("Processes and Cores"));
    setWindowModality(Qt::WindowModal);

    auto *layout = new QVBoxLayout(this);
    // A fixed size constraint ties the dialog to its size hint, so it follows the advice text when
    // that grows or shrinks, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mTextHeaderAndTarget = newLabel(this, "mTextHeaderAndTarget",
                                    tr("Performance data for <program> is being shown for:"));
    mTextHeaderAndTarget->setWordWrap(true);
    layout->addWidget(mTextHeaderAndTarget);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(0);
    mTextNodesValue = newValue(this, "mTextNodesValue", QStringLiteral("X"));
    mTextNodesLabel = newLabel(this, "mTextNodesLabel", tr("node(s)"));
    mTextProcessesValue = newValue(this, "mTextProcessesValue", QStringLiteral("Y"));
    mTextProcessesLabel = newLabel(this, "mTextProcessesLabel", tr("process(es)"));
    mTextCoresValue = newValue(this, "mTextCoresValue", QStringLiteral("Z"));
    mTextCoresLabel = newLabel(this, "mTextCoresLabel", tr("core(s)"));
    mSpinCoresPerProc = new QSpinBox(this);
    mSpinCoresPerProc->setObjectName(QStringLiteral("mSpinCoresPerProc"));
    mSpinCoresPerProc->setRange(1, 999);
    mSpinCoresPerProc->setValue(1);
    mSpinCoresPerProc->setAlignment(Qt::AlignRight);
    mSpinCoresPerProc->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    mTextCoresPerProcessLabel
        = newLabel(this, "mTextCoresPerProcessLabel", tr(" core(s) per process)"));
    // The last grid row reads as one sentence across several widgets, such as "32 cores (showing
    // data for [4] cores per process)". The opening bracket sits in "label_10" and the closing one
    // in mTextCoresPerProcessLabel, so the two texts must change together.
    auto *coresRow = new QHBoxLayout;
    coresRow->addWidget(mTextCoresLabel);
    coresRow->addWidget(newLabel(this, "label_10", tr(" (showing data for ")));
    coresRow->addWidget(mSpinCoresPerProc);
    coresRow->addWidget(mTextCoresPerProcessLabel);
    coresRow->addStretch(1);
    // Each row needs a spacer of its own, because the grid takes ownership of the item it is
    // given.
    const auto spacer = [] {
        return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    };
    grid->addItem(spacer(), 0, 0);
    grid->addWidget(mTextNodesValue, 0, 1);
    grid->addWidget(mTextNodesLabel, 0, 2);
    grid->addItem(spacer(), 1, 0);
    grid->addWidget(mTextProcessesValue, 1, 1);
    grid->addWidget(mTextProcessesLabel, 1, 2);
    grid->addItem(spacer(), 2, 0);
    grid->addWidget(mTextCoresValue, 2, 1);
    grid->addLayout(coresRow, 2, 2);
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);

    mTextGuess = newLabel(
        this, "mTextGuess",
        tr("Data was recorded for <Z> cores per process, but it appears the application was "
           "configured to use <A> simultaneously. You can show data for more or fewer processes "
           "by changing the value above."));
    mTextGuess->setWordWrap(true);
    // The advice is assembled from <p> and <b> markup, so the format is set outright instead of
    // being detected from the text.
    mTextGuess->setTextFormat(Qt::RichText);
    layout->addWidget(mTextGuess);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *buttonRow = new QHBoxLayout;
    auto *help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttonRow->addWidget(help);
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);

    // Connected after the range and value are set, so building the dialog does not run the slot;
    // the total keeps its placeholder until the first setCoresPerProcess or a change of the spin
    // box.
    connect(mSpinCoresPerProc, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ProcessesAndCoresDialog::updateNumTotalCores);
    connect(help, &QPushButton::clicked, this, &ProcessesAndCoresDialog::helpPushButton_clicked);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ProcessesAndCoresDialog::~ProcessesAndCoresDialog() = default;

void ProcessesAndCoresDialog::setTarget(const QString &path)
{
    // Keeps what follows the last slash: "/opt/app/solver" gives "solver", and a path without a
    // slash is kept whole.
    const QString name = path.section(QLatin1Char('/'), -1);
    // The heading is rich text: a program name with markup stays a name.
    mTextHeaderAndTarget->setText(
        tr("Performance data for <tt>%1</tt> is being shown for:").arg(name.toHtmlEscaped()));
}

void ProcessesAndCoresDialog::setNumProcesses(qint64 count)
{
    mNumProcesses = count;
    mTextProcessesValue->setText(QLocale::system().toString(count));
    // The plural flag is set for every count but 1, so 0 reads as a plural too. The total in the
    // cores row is not recomputed here.
    mTextProcessesLabel->setText(Nomenclature::process(false, count != 1, false, true).toLower());
}

void ProcessesAndCoresDialog::setNumNodes(int count)
{
    // Without a count the label carries the whole explanation beside a "?"; a later call with a
    // positive count replaces both texts.
    if (count <= 0) {
        mTextNodesValue->setText(QStringLiteral("?"));
        mTextNodesLabel->setText(tr("Node count unavailable in pre-LUM 4.3 data files"));
        return;
    }
    mTextNodesValue->setText(QLocale::system().toString(count));
    mTextNodesLabel->setText(pluralWord(count, tr("node"), tr("nodes")));
}

void ProcessesAndCoresDialog::setCoresPerProcess(int cores)
{
    // QSpinBox clamps a value above its maximum, so the range has to grow before the value is set:
    // with a maximum of 8, setting 16 first would leave 8.
    if (mSpinCoresPerProc->maximum() < cores)
        mSpinCoresPerProc->setMaximum(cores);
    mSpinCoresPerProc->setValue(cores);
    // Called directly because valueChanged stays silent when the value is the one already set.
    // Setting 1 on a new dialog would otherwise leave the placeholder, and a new process count
    // would not reach the total.
    updateNumTotalCores();
}

void ProcessesAndCoresDialog::setMaxCoresPerProcess(int maximum)
{
    mMaxCoresPerProcess = maximum;
    // Lowering the maximum below the current value makes the spin box clamp it and emit
    // valueChanged, which refreshes the total as well.
    mSpinCoresPerProc->setMaximum(maximum);
    updateAdviceText();
}

void ProcessesAndCoresDialog::setAverageCoresPerProcess(double average)
{
    mAverageCoresPerProcess = average;
}

void ProcessesAndCoresDialog::setGuessedCoresPerProcess(int guess)
{
    mGuessedCoresPerProcess = guess;
    updateAdviceText();
}

void ProcessesAndCoresDialog::setMaxCoresPerNode(int logical, int physical)
{
    // A physical count of 0 stands for a system that does not report it, and updateAdviceText
    // words the node sentence accordingly.
    mLogicalCoresPerNode = logical;
    mPhysicalCoresPerNode = physical;
    updateAdviceText();
}

// Gives the spin box value whether the dialog was accepted or cancelled, so the owner has to check
// the dialog result before using it.
int ProcessesAndCoresDialog::getCoresPerProcess() const
{
    return mSpinCoresPerProc->value();
}

void ProcessesAndCoresDialog::updateNumTotalCores()
{
    const int perProcess = mSpinCoresPerProc->value();
    // Widened before the multiplication, so that a large process count cannot overflow int. With 4
    // cores for each of 8 processes the total is 32.
    const qint64 total = qint64(perProcess) * mNumProcesses;
    mTextCoresValue->setText(QLocale::system().toString(total));
    mTextCoresLabel->setText(total == 1 ? tr("core") : tr("cores"));
    mTextCoresPerProcessLabel->setText(perProcess == 1 ? tr(" core per process)")
                                                       : tr(" cores per process)"));
}

void ProcessesAndCoresDialog::helpPushButton_clicked()
{
    // The dialog only names the help page and stays open; showing it is up to whoever is connected
    // to the signal.
    emit launchAssistant(
        QStringLiteral("lum/processes_and_cores_view/index.html#processes-and-cores-window"));
}

void ProcessesAndCoresDialog::updateAdviceText()
{
    const double average = mAverageCoresPerProcess;
    const double rounded = std::floor(average + 0.5);
    // A relative comparison, so that an average with a tiny rounding error still counts as whole.
    // 4.0 differs from its rounded value by 0 and passes; 3.5 rounds to 4, and 0.5 * 1e12 is far
    // above 3.5, so it is shown as "~" with three decimals.
    const bool whole = std::fabs(rounded - average) * 1e12
        <= std::min(std::fabs(rounded), std::fabs(average));
    QString averageText;
    bool singular = false;
    bool showClause = true;
    if (whole) {
        const qint64 r = qint64(rounded);
        averageText = QString::number(r);
        singular = r == 1;
        // The remark about the configured cores is dropped only when a whole average equals the
        // guess. A fractional average keeps it, as does 16 recorded against 8 guessed.
        showClause = r != mGuessedCoresPerProcess;
    } else {
        averageText = QStringLiteral("~") + QLocale::system().toString(average, 'f', 3);
    }

    QString nodePiece;
    const QString logicalCount = QString::number(mLogicalCoresPerNode);
    // Physical is tested first, since 0 there means that only the logical count can be named. With
    // 4 physical and 8 logical cores the other branch gives "4 physical cores, increased to 8
    // logical cores by hyperthreading"; with equal counts the second part is left out.
    if (mPhysicalCoresPerNode == 0) {
        nodePiece = tr("<p>Each node has at most <b>%1</b> logical %2. This system does not "
                       "report the number of physical cores available.")
                        .arg(logicalCount,
                             pluralWord(mLogicalCoresPerNode, tr("core"), tr("cores")));
    } else if (mLogicalCoresPerNode > 0) {
        const QString hyperthreading = mLogicalCoresPerNode > mPhysicalCoresPerNode
            ? tr(", increased to <b>%1</b> logical cores by hyperthreading").arg(logicalCount)
            : QString();
        nodePiece = tr("<p>Each node has at most <b>%1</b> physical %2%3.")
                        .arg(QString::number(mPhysicalCoresPerNode),
                             pluralWord(mPhysicalCoresPerNode, tr("core"), tr("cores")),
                             hyperthreading);
    }

    const QString clause = showClause
        ? tr(", but it appears the application was configured to use %1")
              .arg(plural(mGuessedCoresPerProcess, tr("<b>%1</b> core"),
                          tr("<b>%1</b> cores simultaneously")))
        : QString();
    const QString recorded = tr("<p>Data was recorded for <b>%1</b> %2 per process%3. ")
                                 .arg(averageText, singular ? tr("core") : tr("cores"), clause);
    // With a maximum of 1 there is nothing to choose, so the hint is left out.
    const QString hint = mMaxCoresPerProcess > 1
        ? tr("You can show data for more or fewer cores per process by changing the value "
             "above. ")
        : QString();
    mTextGuess->setText(nodePiece + recorded + hint);
}
