/*
 * Shows the state of a ProgressObject as texts, a bar and an end mark, and adds a progress dialog
 * that is fed with fractions. The object's signals lead to the update methods, each of which
 * changes its own part of the display; updateProgress() reads everything afresh when an object is
 * attached or an override ends. The update methods can finish by running the event loop, which may
 * delete the widget, so code that goes on after such a call has to check that it still exists.
 */
#include "common/widgets/progresswidget.h"

#include "common/startup/zorvanetool.h"
#include "common/utils/htmlutil.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/toplevelwindow.h"
#include "debugger/logbook/boxes/offlineboxes.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

// Stays outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initWidgetsResources()
{
    // The images live in this static library; the linker keeps them only
    // when something refers to them.
    Q_INIT_RESOURCE(widgets);
}

namespace {
// Appends the page to the stack, so the order of the calls fixes the page's index. The stack owns
// the page, and the page owns its label and layout.
QWidget *imagePage(QStackedWidget *stack, const char *pageName, const char *layoutName,
                   const char *labelName, const QString &image)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QLatin1String(pageName));
    auto *layout = new QVBoxLayout(page);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(page);
    label->setObjectName(QLatin1String(labelName));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setPixmap(QPixmap(image));
    layout->addWidget(label);
    stack->addWidget(page);
    return page;
}
} // namespace

ProgressWidget::ProgressWidget(const QString &pleaseWaitText, QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    mLabelStatus->setElideMode(Qt::ElideLeft);
    if (!pleaseWaitText.isNull())
        mLabelPleaseWait->setText(HtmlUtil::strong(pleaseWaitText));
}

ProgressWidget::ProgressWidget(ProgressObject *progress, QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setProgressObject(progress);
}

ProgressWidget::~ProgressWidget() = default;

void ProgressWidget::setupUi()
{
    initWidgetsResources();
    setObjectName(QStringLiteral("ProgressWidget"));
    resize(412, 50);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    int left = 0, top = 0, right = 0, bottom = 0;
    grid->getContentsMargins(&left, &top, &right, &bottom);
    // Keeps the style's left margin; the other three sides get fixed values.
    grid->setContentsMargins(left, 0, 30, 0);

    mFinishedTickStack = new QStackedWidget(this);
    mFinishedTickStack->setObjectName(QStringLiteral("finishedTickStack"));
    mFinishedTickStack->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // updateRunningStatus() passes EndPage values to the stack as indexes, so the done, abort and
    // empty pages must be added in the order of that enum.
    imagePage(mFinishedTickStack, "finishedTickDonePage", "verticalLayout_2",
              "finishedTickDoneLabel", QStringLiteral(":/shutdownProgressDialog/tick.xpm"));
    imagePage(mFinishedTickStack, "finishedTickAbortPage", "verticalLayout",
              "finishedTickAbortLabel", QStringLiteral(":/kiv/cross.xpm"));
    auto *emptyPage = new QWidget(mFinishedTickStack);
    emptyPage->setObjectName(QStringLiteral("finishedTickEmptyPage"));
    mFinishedTickStack->addWidget(emptyPage);
    grid->addWidget(mFinishedTickStack, 0, 0);

    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    mLabelPleaseWait = new QLabel(this);
    mLabelPleaseWait->setObjectName(QStringLiteral("labelPleaseWait"));
    row->addWidget(mLabelPleaseWait);
    row->addStretch();
    mLabelStatus = new ElidedLabel(this);
    mLabelStatus->setObjectName(QStringLiteral("labelStatus"));
    mLabelStatus->setMinimumSize(100, 0);
    mLabelStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(mLabelStatus);
    grid->addLayout(row, 0, 1);

    mProgressBar = new QProgressBar(this);
    mProgressBar->setObjectName(QStringLiteral("progressBar"));
    mProgressBar->setTextVisible(false);
    mProgressBar->setInvertedAppearance(false);
    grid->addWidget(mProgressBar, 1, 1);

    // Used in place of clear(), which would run the event loop while the constructor is still at
    // work.
    clearPrivate();
}

// Empties the texts and the bar but keeps mProgress attached. The end mark and the enabled state
// still follow that object, so a finished one goes on showing its tick.
void ProgressWidget::clearPrivate()
{
    mLabelPleaseWait->clear();
    mLabelStatus->clear();
    mProgressBar->setValue(0);
    updateRunningStatus(false);
}

void ProgressWidget::clear()
{
    clearPrivate();
    doProcessEvents();
}

void ProgressWidget::doProcessEvents()
{
    // An event handled below may report progress and lead back here; the flag makes that inner
    // call return at once instead of nesting event loops.
    if (mProcessing)
        return;
    // Lets the widget repaint while the GUI thread is busy with the job;
    // user input waits, so nothing can re-enter the job from here.
    // Queued work may delete the widget meanwhile (the page holding it
    // closed): it is not touched then.
    const QPointer<ProgressWidget> self(this);
    mProcessing = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (self)
        mProcessing = false;
}

void ProgressWidget::processEventsIf(bool processEventLoop)
{
    if (processEventLoop)
        doProcessEvents();
}

// Connects at most once, and not while an override text is shown. The handle is kept so that
// setOverridePleaseWaitText() can cut this connection alone and leave the object's other signals
// connected.
void ProgressWidget::connectPleaseWaitText()
{
    if (mProgress && !mOverridePleaseWaitText && !mPleaseWaitConnection)
        mPleaseWaitConnection = connect(mProgress.data(), &ProgressObject::pleaseWaitTextChanged,
                                        this, [this](const QString &text) {
                                            updatePleaseWaitText(text);
                                        });
}

void ProgressWidget::setProgressObject(ProgressObject *progress)
{
    // Cuts every connection from the old object to this widget, so its late signals cannot change
    // the display of the new one.
    if (mProgress)
        disconnect(mProgress.data(), nullptr, this, nullptr);
    mPleaseWaitConnection = QMetaObject::Connection();
    mProgress = progress;
    // Detaching with null leaves the last texts, bar and mark on show; clear() is what empties the
    // texts and the bar.
    if (!mProgress)
        return;
    // The lambdas call the update methods without their event loop argument, so its default
    // applies; a direct connection would not compile, as the signals do not supply that parameter.
    connect(progress, &ProgressObject::aborted, this, [this] { updateAborted(); });
    for (auto signal : {&ProgressObject::cancelled, &ProgressObject::finished,
                        &ProgressObject::running})
        connect(progress, signal, this, [this] { updateRunningStatus(); });
    connect(progress, &ProgressObject::progressChanged, this,
            [this](int value) { updateProgressBar(value); });
    connect(progress, &ProgressObject::statusTextChanged, this,
            [this](const QString &text) { updateStatusText(text); });
    connectPleaseWaitText();
    // Picks up whatever the object reached before it was connected. It comes last because it may
    // run the event loop.
    updateProgress(true);
}

void ProgressWidget::setOverridePleaseWaitText(const QString &text)
{
    // Null ends the override, while an empty text that is not null still overrides and blanks the
    // label. The flag has to be cleared before the two calls below, since both test it; the
    // refresh then fetches a text that changed in the meantime.
    if (text.isNull()) {
        mOverridePleaseWaitText = false;
        if (mProgress) {
            connectPleaseWaitText();
            updateProgress(true);
        }
        return;
    }
    mOverridePleaseWaitText = true;
    disconnect(mPleaseWaitConnection);
    mPleaseWaitConnection = QMetaObject::Connection();
    mLabelPleaseWait->setText(HtmlUtil::strong(text));
}

void ProgressWidget::updateProgress(bool processEventLoop)
{
    if (!mProgress)
        return;
    if (!mOverridePleaseWaitText)
        mLabelPleaseWait->setText(HtmlUtil::strong(mProgress->pleaseWaitText()));
    mLabelStatus->setText(mProgress->statusText());
    // QProgressBar ignores a value below its minimum and would keep the old one, so a negative
    // progress is shown as 0.
    mProgressBar->setValue(qMax(0, mProgress->progress()));
    updateRunningStatus(processEventLoop);
}

void ProgressWidget::updateRunningStatus(bool processEventLoop)
{
    const ProgressObject *progress = mProgress.data();
    // An object in none of these states has not started yet and is shown greyed out, just like no
    // object at all.
    const bool active = progress
        && (progress->isCancelled() || progress->isRunning() || progress->isFinished()
            || progress->isAborted());
    mLabelPleaseWait->setEnabled(active);
    mLabelStatus->setEnabled(active);
    mProgressBar->setEnabled(active);
    EndPage page = EmptyPage;
    // Tested before isFinished(), so an object that reports both finished and cancelled gets the
    // cross and not the tick.
    if (progress && (progress->isAborted() || progress->isCancelled()))
        page = AbortPage;
    else if (progress && progress->isFinished())
        page = DonePage;
    mFinishedTickStack->setCurrentIndex(page);
    // Events run only after all parts are up to date, so a repaint shows one consistent state, and
    // no member is touched afterwards.
    processEventsIf(processEventLoop);
}

void ProgressWidget::updateProgressBar(int value, bool processEventLoop)
{
    mProgressBar->setValue(value);
    processEventsIf(processEventLoop);
}

void ProgressWidget::updateStatusText(const QString &text, bool processEventLoop)
{
    mLabelStatus->setText(text);
    processEventsIf(processEventLoop);
}

void ProgressWidget::updatePleaseWaitText(const QString &text, bool processEventLoop)
{
    mLabelPleaseWait->setText(HtmlUtil::strong(text));
    processEventsIf(processEventLoop);
}

void ProgressWidget::updateAborted(bool processEventLoop)
{
    // The events let in may delete the widget (the page holding it closed).
    const QPointer<ProgressWidget> self(this);
    updateRunningStatus(processEventLoop);
    if (!self)
        return;
    // Tested again here because the events let in above may have changed or removed the progress
    // object.
    if (mProgress && !mProgress->abortReason().isEmpty()) {
        const ZorvaneTool *tool = ZorvaneTool::currentTool();
        OfflineBoxes::warningMsgNonBlock(TopLevelWindow::get(),
                                           tool ? tool->getFriendlyName() : QString(),
                                           mProgress->abortReason(), mProgress->abortDetails());
    }
    // Emitted for every abort the widget survives, even when there was no reason to display.
    emit abortedAndErrorDisplayed();
}

ProgressDialog::ProgressDialog(QWidget *parent)
    : QProgressDialog(parent)
{
    // The last value stays on show until the dialog closes.
    setAutoReset(false);
    setAutoClose(false);
    // Makes the bar count in whole percent, the unit setProgress() computes.
    setMaximum(100);
}

// The function in QProgressDialog is not virtual, so this one hides it: calls made inside the base
// class or through a base pointer still run the base version. Here only the value returns to 0 and
// the dialog stays open.
void ProgressDialog::reset()
{
    setValue(0);
}

// Truncation keeps 100 for real completion: 0.999 shows 99. The limits are applied before the
// cast, as converting a double outside the range of int is undefined; a NaN fails both comparisons
// and shows 0.
void ProgressDialog::setProgress(double fraction)
{
    // A bar ignores values outside its range: past the end shows the end.
    const double percent = std::trunc(100 * fraction);
    setValue(percent >= 100 ? 100 : percent > 0 ? int(percent) : 0);
    // On a modal dialog setValue() also processes events, so other handlers may run before the
    // dialog is accepted here.
    if (fraction >= 1)
        accept();
}
