/*
 * Shows coloured build output in a read-only view, inside a dock with build controls above and a
 * status line below. Program output passes through enqueue() into m_queue, from which a
 * single-shot timer has showSlice() take portions; other texts go through appendData(), which
 * empties the queue first so that the order of arrival holds. m_queuedParagraphs has to equal the
 * sum of the paragraph counts in the queue, since trimming, cutting and flushing all reckon with
 * it.
 */
#include "common/vcs/ui/buildoutputdockwidget.h"

#include "common/vcs/ui/buildmanager.h"
#include "common/vcs/ui/outputcolours.h"
#include "common/widgets/guiutil.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

const QColor SimpleViewer::sBuildMessageColour(48, 145, 41);
const QColor SimpleViewer::sBuildErrorColour(255, 0, 0);

SimpleViewer::SimpleViewer(QWidget *parent)
    : QPlainTextEdit(tr("Build Output Viewer"), parent)
{
    setObjectName(QStringLiteral("Build Output Viewer"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(QTextOption::NoWrap);
    document()->setDefaultTextOption(option);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The document itself drops its oldest paragraphs beyond this number. The queue is trimmed by
    // the same constant, so it discards only what would be pushed out here anyway.
    setMaximumBlockCount(MaximumParagraphs);
    setFont(GuiUtil::getFixedWidthFont());
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(SliceIntervalMs);
    connect(&m_sliceTimer, &QTimer::timeout, this, &SimpleViewer::showSlice);
    show();
}

void SimpleViewer::appendData(const QString &text, const QColor &colour)
{
    // Without this a finish line could appear above output that arrived before it.
    flush();
    QTextCharFormat format = currentCharFormat();
    format.setForeground(QBrush(colour));
    setCurrentCharFormat(format);
    appendPlainText(text);
}

void SimpleViewer::enqueue(const QString &text, const QColor &colour)
{
    // Counts line ends plus one, so "a\nb" is 2 and an empty text is 1. No entry has fewer than
    // one paragraph, so each pass in showQueued() makes progress.
    const int paragraphs = int(text.count(QLatin1Char('\n'))) + 1;
    m_queue.append({colour, text, paragraphs});
    m_queuedParagraphs += paragraphs;
    // Texts that the newer ones would push out of the viewer are never shown.
    while (m_queue.size() > 1
           && m_queuedParagraphs - m_queue.first().paragraphs >= MaximumParagraphs) {
        // With 3000, 2500 and 2600 paragraphs queued, 5100 remain without the first text, so it
        // goes. Without the second only 2600 would remain, so it stays and showQueued() cuts it.
        m_queuedParagraphs -= m_queue.first().paragraphs;
        m_queue.removeFirst();
    }
    // A running timer is left alone: restarting it on each text would let a steady stream put the
    // display off again and again.
    if (!m_sliceTimer.isActive())
        m_sliceTimer.start();
}

void SimpleViewer::showQueued(int paragraphs)
{
    if (m_queue.isEmpty())
        return;
    // A single text longer than the viewer keeps: only its end can show.
    Queued &first = m_queue.first();
    if (m_queuedParagraphs > MaximumParagraphs && first.paragraphs > 1) {
        // Cutting the first text is enough, as enqueue() keeps those after it below the limit.
        // With 2500 and 2600 queued, 100 paragraphs go from the first; a lone text of 7000 loses
        // 2000. At least one paragraph of it is kept.
        int drop = qMin(m_queuedParagraphs - MaximumParagraphs, first.paragraphs - 1);
        int cut = 0;
        // Each pass moves the cut to just behind the next line end. A text has one line end fewer
        // than paragraphs and the drop is no larger than that, so the search always finds one.
        for (int i = 0; i < drop; ++i)
            cut = first.text.indexOf(QLatin1Char('\n'), cut) + 1;
        first.text.remove(0, cut);
        first.paragraphs -= drop;
        m_queuedParagraphs -= drop;
    }
    int shown = 0;
    while (!m_queue.isEmpty() && shown < paragraphs) {
        Queued &next = m_queue.first();
        const int wanted = paragraphs - shown;
        // Copied because takeFirst() below removes the entry that the reference points to.
        const QColor colour = next.colour;
        QString part;
        int partParagraphs = next.paragraphs;
        if (next.paragraphs > wanted) {
            // Split at a line end: the rest stays a paragraph of its own.
            int cut = 0;
            for (int i = 0; i < wanted; ++i)
                cut = next.text.indexOf(QLatin1Char('\n'), cut) + 1;
            // The line end at the cut is left out, since appendPlainText() starts a new paragraph
            // anyway. Taking 2 paragraphs of "a\nb\nc" puts the cut at 4, shows "a\nb" and leaves
            // "c".
            part = next.text.left(cut - 1);
            next.text.remove(0, cut);
            next.paragraphs -= wanted;
            partParagraphs = wanted;
        } else {
            part = m_queue.takeFirst().text;
        }
        m_queuedParagraphs -= partParagraphs;
        shown += partParagraphs;
        QTextCharFormat format = currentCharFormat();
        format.setForeground(QBrush(colour));
        setCurrentCharFormat(format);
        appendPlainText(part);
    }
}

// The time is checked between steps, not within one, so a step that has begun is completed. At
// most four steps of 100 make up a slice; if anything is left, the timer is started again and the
// event loop gets its turn.
void SimpleViewer::showSlice()
{
    QElapsedTimer spent;
    spent.start();
    for (int shown = 0; shown < ParagraphsPerSlice && !m_queue.isEmpty()
         && !spent.hasExpired(SliceBudgetMs);
         shown += ParagraphsPerStep)
        showQueued(ParagraphsPerStep);
    if (!m_queue.isEmpty())
        m_sliceTimer.start();
}

// Shows the whole queue in one go, without the limits of a slice. The timer is stopped as nothing
// is left for it.
void SimpleViewer::flush()
{
    m_sliceTimer.stop();
    showQueued(m_queuedParagraphs);
}

// Hides the base class's clear(), which is not virtual: a call through a QPlainTextEdit pointer
// would leave the queue, and its texts would appear afterwards.
void SimpleViewer::clear()
{
    m_sliceTimer.stop();
    m_queue.clear();
    m_queuedParagraphs = 0;
    QPlainTextEdit::clear();
}

bool SimpleViewer::appendStandardOutput(const QString &text)
{
    enqueue(text, QColor(OutputColours::StandardOutput));
    return true;
}

bool SimpleViewer::appendStandardInput(const QString &text)
{
    appendData(text, QColor(OutputColours::StandardInput));
    return true;
}

bool SimpleViewer::appendStandardError(const QString &text)
{
    enqueue(text, QColor(OutputColours::StandardError));
    return true;
}

bool SimpleViewer::appendBuildMessage(const QString &text)
{
    appendData(text, sBuildMessageColour);
    return true;
}

bool SimpleViewer::appendBuildError(const QString &text)
{
    appendData(text, sBuildErrorColour);
    return true;
}

void SimpleViewer::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    QAction *clearAction = menu->addAction(tr("C&lear"));
    clearAction->setShortcut(QKeySequence());
    connect(clearAction, &QAction::triggered, this, &SimpleViewer::clear);
    // The caller owns the standard menu, and popup() returns while it is still open, so it has to
    // delete itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

BuildOutputDockWidget::BuildOutputDockWidget(QWidget *parent, BuildManager *manager)
    : QDockWidget(tr("Build Output Dock Widget"), parent)
    , m_commandLabel(new QLabel)
    , m_manager(manager)
{
    // QMainWindow's saveState() and restoreState() know docks and toolbars by object name, so a
    // new name would not match a saved layout.
    setObjectName(QStringLiteral("Build Output Dock Widget"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                | QDockWidget::DockWidgetFloatable);
    setWindowTitle(tr("Build Output"));
    auto *frame = new QFrame(this);
    setWidget(frame);
    auto *layout = new QVBoxLayout(frame);

    auto *toolBar = new QToolBar(frame);
    toolBar->setObjectName(QStringLiteral("Process Controls"));
    toolBar->setWindowTitle(tr("Process Controls"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    layout->addWidget(toolBar);
    if (m_manager) {
        // With the configure menu but without the shortcut. Both actions belong to the manager,
        // not to the tool bar, so they outlive this dock.
        toolBar->addAction(m_manager->createBuildAction(true, false));
        toolBar->addAction(m_manager->createAbortAction());
    }

    m_viewer = new SimpleViewer(this);
    // Adding the viewer to the frame's layout makes the frame its parent in place of the dock.
    layout->addWidget(m_viewer);

    m_commandLabel->setParent(frame);
    m_commandLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Lets a long command wrap instead of forcing the dock to grow as wide as the text.
    m_commandLabel->setWordWrap(true);
    layout->addWidget(m_commandLabel);
}

void BuildOutputDockWidget::setCommandLabelText(const QString &text)
{
    m_commandLabel->setText(text);
}

QString BuildOutputDockWidget::commandLabelText() const
{
    return m_commandLabel->text();
}
