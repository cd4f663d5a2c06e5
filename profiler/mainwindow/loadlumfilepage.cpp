/*
 * Lays out the loading page and wires progress into it. Each loading step has a row in the main
 * column, a row in the baseline column and a terminal printer, all found by the same Step index,
 * and the setters hand progress objects to them. "Cancel" travels the other way, through
 * requestCancelLoadLumFile to the models and source tasks the setters connected. Separately, a
 * timer compares the memory in use with a threshold and raises paused until requestContinue
 * switches the check off.
 */
#include "profiler/mainwindow/loadlumfilepage.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/tasks/backgroundtaskmanager.h"
#include "common/tasks/backgroundtaskprogress.h"
#include "common/tasks/progressobject.h"
#include "common/utils/suiteenv.h"
#include "common/utils/systemmemory.h"
#include "common/widgets/guiutil.h"
#include "common/widgets/progresswidget.h"
#include "profiler/categories/multisamplepsvmodelprogress.h"
#include "profiler/mainwindow/console/consoleprogressbar.h"
#include "profiler/profile/multisamplepsvmodelprogressobjects.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int ProgressWidth = 500;

} // namespace

LoadLumFilePage::LoadLumFilePage(QWidget *parent, bool consoleMode)
    : QWidget(parent)
    , mMemoryStats(&SystemMemory::stats)
{
    mMemoryCheck = !suiteEnvFlag("DISABLE_LUM_MEMORY_CHECK");
    // A value that is not wholly a decimal number is read as the default.
    mThreshold = suiteEnvInt("MEMORY_CHECK_THRESHOLD", 95);
    mMemoryDebug = suiteEnvFlag("DEBUG_LUM_MEMORY_CHECK");

    mConsoleText = new QTextEdit(this);
    mConsoleText->setObjectName(QStringLiteral("consoleText"));
    mConsoleText->setReadOnly(true);
    mConsoleText->setFixedWidth(600);
    mConsoleText->setMaximumHeight(1000);
    mConsoleText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mConsoleText->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mConsoleText->setWordWrapMode(QTextOption::WrapAnywhere);
    mConsoleText->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    mConsoleText->setLineWidth(1);
    if (const KIVConfig *config = KIVConfig::getInstance()) {
        if (const EditorConfig *editor = config->getEditorConfig()) {
            QFont font = GuiUtil::getFixedWidthFont(editor->getFontFamily());
            font.setPointSize(editor->getFontSize());
            mConsoleText->setFont(font);
        }
    }

    // Indexed by Step, so the order must follow the enum. The file step gets an empty title here.
    const QString titles[StepCount] = {QString(), tr("Searching for source files..."),
                                       tr("Collecting aggregate samples..."), tr("Calculating...")};
    auto makeColumn = [this, &titles](ProgressWidget **widgets, const QString &name) {
        auto *column = new QWidget(this);
        column->setObjectName(name);
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        for (int step = 0; step < StepCount; ++step) {
            widgets[step] = new ProgressWidget(titles[step], column);
            widgets[step]->setFixedWidth(ProgressWidth);
            layout->addWidget(widgets[step]);
            connect(widgets[step], &ProgressWidget::abortedAndErrorDisplayed, this,
                    &LoadLumFilePage::abortedAndErrorDisplayed);
        }
        return column;
    };
    mBaselineColumn = makeColumn(mBaseline, QStringLiteral("baselineColumn"));
    QWidget *mainColumn = makeColumn(mMain, QStringLiteral("mainColumn"));
    // Stays hidden until a baseline is handed in, so loading a single profile shows one column.
    mBaselineColumn->setVisible(false);

    for (int step = 0; step < StepCount; ++step) {
        // The printer's constructor takes no parent, so the page adopts it afterwards and deletes
        // it. Outside console mode it ignores any object it is given.
        mConsoleBars[step] = new ConsoleProgressBar(consoleMode);
        mConsoleBars[step]->setParent(this);
    }

    mCancelButton = new QPushButton(tr("Cancel"), this);
    mCancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(mCancelButton, &QPushButton::clicked, this, &LoadLumFilePage::cancel);

    auto *vertical = new QVBoxLayout;
    vertical->addStretch(5);
    auto *textRow = new QHBoxLayout;
    textRow->addStretch(1);
    textRow->addWidget(mConsoleText);
    textRow->addStretch(1);
    vertical->addLayout(textRow, 50);
    if (mMemoryDebug) {
        mMemoryDebugLabel = new QLabel(this);
        mMemoryDebugLabel->setObjectName(QStringLiteral("memoryDebugLabel"));
        vertical->addWidget(mMemoryDebugLabel);
    }
    vertical->addSpacing(20);
    auto *columns = new QHBoxLayout;
    columns->addStretch(5);
    columns->addWidget(mBaselineColumn);
    columns->addWidget(mainColumn);
    columns->addStretch(5);
    vertical->addLayout(columns);
    vertical->addSpacing(40);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(mCancelButton);
    buttonRow->addStretch(1);
    vertical->addLayout(buttonRow);
    vertical->addStretch(5);
    auto *outer = new QHBoxLayout(this);
    outer->addStretch(10);
    outer->addLayout(vertical);
    outer->addStretch(10);

    // Ticks once a second from construction on. With the check off no timer is made, and
    // performMemoryCheck runs only when called from elsewhere.
    if (mMemoryCheck) {
        mMemoryCheckTimer = new QTimer(this);
        mMemoryCheckTimer->setInterval(1000);
        connect(mMemoryCheckTimer, &QTimer::timeout, this, &LoadLumFilePage::performMemoryCheck);
        mMemoryCheckTimer->start();
    }
}

LoadLumFilePage::~LoadLumFilePage()
{
    if (mMemoryCheckTimer)
        mMemoryCheckTimer->stop();
}

void LoadLumFilePage::setMemoryStatsSource(std::function<QPair<quint64, quint64>()> source)
{
    // An empty function would throw when called, so it brings back the system's figures.
    mMemoryStats = source ? std::move(source)
                          : std::function<QPair<quint64, quint64>()>(&SystemMemory::stats);
}

void LoadLumFilePage::appendConsoleText(ProgressObject *progress)
{
    // Connections add up: an object passed twice has its text appended twice, so each should come
    // here once.
    if (progress)
        connect(progress, &ProgressObject::newConsoleText, mConsoleText, &QTextEdit::append);
}

void LoadLumFilePage::setLoadFileProgress(ProgressObject *main, ProgressObject *baseline)
{
    mMain[FileStep]->setProgressObject(main);
    mBaseline[FileStep]->setProgressObject(baseline);
    // A null baseline hides its column again. Of the two, only the main profile's text goes to the
    // console view and the terminal.
    mBaselineColumn->setVisible(baseline != nullptr);
    appendConsoleText(main);
    mConsoleBars[FileStep]->setProgressObject(main);
}

void LoadLumFilePage::setSearchForSourcesProgress(ProgressObject *progress)
{
    mMain[SourcesStep]->setProgressObject(progress);
    appendConsoleText(progress);
    mConsoleBars[SourcesStep]->setProgressObject(progress);
}

void LoadLumFilePage::setMultiSamplePSVModelProgress(MultiSamplePSVModelProgress *main,
                                                     MultiSamplePSVModelProgress *baseline)
{
    if (main) {
        // The helper lasts only for this block, so the progress objects it returns must outlive
        // it.
        const MultiSamplePSVModelProgressObjects objects(main);
        mMain[SamplesStep]->setProgressObject(objects.addSamplesProgress());
        mMain[RestructureStep]->setProgressObject(objects.restructureProgress());
        appendConsoleText(objects.addSamplesProgress());
        appendConsoleText(objects.restructureProgress());
        connect(this, &LoadLumFilePage::requestCancelLoadLumFile, main,
                &MultiSamplePSVModelProgress::cancel);
        mConsoleBars[SamplesStep]->setProgressObject(objects.addSamplesProgress());
        mConsoleBars[RestructureStep]->setProgressObject(objects.restructureProgress());
    }
    if (baseline) {
        const MultiSamplePSVModelProgressObjects objects(baseline);
        mBaseline[SamplesStep]->setProgressObject(objects.addSamplesProgress());
        mBaseline[RestructureStep]->setProgressObject(objects.restructureProgress());
        // Shown here too, since setLoadFileProgress hides the column when it gets no baseline.
        mBaselineColumn->setVisible(true);
        connect(this, &LoadLumFilePage::requestCancelLoadLumFile, baseline,
                &MultiSamplePSVModelProgress::cancel);
    }
}

// Two tasks share the one sources row and differ in its waiting text. Any other task returns
// before its progress is connected, so it neither replaces the row's object nor hears "Cancel"
// from here.
void LoadLumFilePage::setProjectFilesIndexProgress(ProjectFilesIndex::ProjectFilesTask task,
                                                   BackgroundTaskProgress *progress)
{
    ProgressWidget *sources = mMain[SourcesStep];
    if (task == ProjectFilesIndex::IdentifySourceDirs)
        sources->setOverridePleaseWaitText(tr("Searching source directories..."));
    else if (task == ProjectFilesIndex::SearchSourceFiles)
        sources->setOverridePleaseWaitText(tr("Searching for source files..."));
    else
        return;
    if (progress)
        connect(this, &LoadLumFilePage::requestCancelLoadLumFile, progress,
                &BackgroundTaskProgress::cancel);
    sources->setProgressObject(progress);
}

void LoadLumFilePage::requestContinue()
{
    // Holds for the rest of the page's life. The timer keeps ticking, so in debug mode the memory
    // figures go on updating.
    mMemoryCheck = false;
}

void LoadLumFilePage::cancel()
{
    // Set before the signal, so that a slot run directly from it already sees cancelled() as true.
    mCancelled = true;
    emit requestCancelLoadLumFile();
}

void LoadLumFilePage::performMemoryCheck() const
{
    if (!mMemoryCheck && !mMemoryDebug)
        return;
    const QPair<quint64, quint64> memory = mMemoryStats();
    const quint64 total = memory.second;
    // Available memory above the total counts as nothing used; the unsigned subtraction would
    // otherwise wrap to a huge number.
    const quint64 used = total > memory.first ? total - memory.first : 0;
    // A total of 0 reads as 0 percent instead of dividing by zero.
    const double percent = total == 0 ? 0.0 : double(used) * 100.0 / double(total);
    if (mMemoryDebug && mMemoryDebugLabel)
        mMemoryDebugLabel->setText(tr("System memory used: %1 MB / %2 MB (%3%)")
                                           .arg(used >> 20)
                                           .arg(total >> 20)
                                           .arg(percent, 0, 'f', 1));
    // Strictly above: with a threshold of 95, exactly 95 percent stays quiet, while 15360 used of
    // 16000 is 96 percent and asks. The question is raised again at each tick until
    // requestContinue is called or usage falls.
    if (mMemoryCheck && percent > double(mThreshold))
        emit paused(tr("System memory low. Would you like to continue loading the profile?"));
}
