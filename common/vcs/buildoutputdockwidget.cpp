/*
 * Builds the dock that shows a build's output: a fixed tool bar, a text view and a label, stacked
 * in one frame. Text reaches the view through append methods that differ only in colour and meet
 * in appendData. The tool bar's actions come from the build manager.
 */
#include "common/vcs/buildoutputdockwidget.h"

#include "common/mainwindow/viewer.h"
#include "common/vcs/buildmanager.h"
#include "common/widgets/guiutil.h"

#include <QContextMenuEvent>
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
    // The title passed to the base constructor is the first paragraph, so the 5000th appended line
    // pushes it out. A text with line breaks counts as several paragraphs.
    setMaximumBlockCount(MaximumParagraphs);
    setFont(GuiUtil::getFixedWidthFont());
    show();
}

void SimpleViewer::appendData(const QString &text, const QColor &colour)
{
    // The appended paragraph takes the text cursor's character format, so the colour has to be set
    // before the append.
    QTextCharFormat format = currentCharFormat();
    format.setForeground(QBrush(colour));
    setCurrentCharFormat(format);
    appendPlainText(text);
}

bool SimpleViewer::appendStandardOutput(const QString &text)
{
    appendData(text, Viewer::sStandardOutputColour);
    return true;
}

bool SimpleViewer::appendStandardInput(const QString &text)
{
    appendData(text, Viewer::sStandardInputColour);
    return true;
}

bool SimpleViewer::appendStandardError(const QString &text)
{
    appendData(text, Viewer::sStandardErrorColour);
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
    // A new menu is made for each event, so Clear is added just once to each.
    QMenu *menu = createStandardContextMenu();
    menu->addSeparator();
    QAction *clearAction = menu->addAction(tr("C&lear"));
    clearAction->setShortcut(QKeySequence());
    connect(clearAction, &QAction::triggered, this, &QPlainTextEdit::clear);
    // popup returns while the menu is still open, so it cannot be deleted here; closing it does
    // that.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

BuildOutputDockWidget::BuildOutputDockWidget(QWidget *parent, BuildManager *manager)
    : QDockWidget(tr("Build Output Dock Widget"), parent)
    , m_commandLabel(new QLabel)
    , m_manager(manager)
{
    // QMainWindow stores a dock's place under its object name, so another name would lose a saved
    // layout.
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
    // Without a manager the tool bar stays empty and the output view still works.
    if (m_manager) {
        toolBar->addAction(m_manager->createBuildAction(true, false));
        toolBar->addAction(m_manager->createAbortAction());
    }

    m_viewer = new SimpleViewer(this);
    layout->addWidget(m_viewer);

    // The label was made before the frame existed, so it gets its parent only here; the frame then
    // deletes it.
    m_commandLabel->setParent(frame);
    m_commandLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
