/*
 * Displays a program's output in a viewer, with a find bar beneath it and the standard input field
 * at the bottom. Text comes in live, as responses or as text with a channel, or all at once from
 * an IOSummary; the channel decides the colour. Output is dropped from the top once it exceeds the
 * limit read from the environment at construction. The view tracks whether its dock is visible and
 * emits modifiedChanged, so that output nobody has seen can be marked.
 */
#include "common/mainwindow/kivoutputview.h"

#include "common/mainwindow/targetinputview.h"
#include "common/mainwindow/viewer.h"
#include "common/utils/suiteenv.h"
#include "debugger/logbook/offlinesupport.h"
#include "debugger/responses/outputline.h"
#include "debugger/responses/outputresponse.h"
#include "debugger/session/vprocess.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

InputOutputFindWidget::InputOutputFindWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InputOutputFindWidget"));
    setWindowTitle(tr("Find"));
    resize(610, 31);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(5, 2, 0, 2);

    auto *label = new QLabel(tr("Find:"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);

    mSearchLineEdit = new QLineEdit(this);
    mSearchLineEdit->setObjectName(QStringLiteral("mSearchLineEdit"));
    mSearchLineEdit->setMinimumWidth(100);
    layout->addWidget(mSearchLineEdit);
    // Focus given to the bar as a whole lands in the search field; showFindWidget relies on this.
    setFocusProxy(mSearchLineEdit);

    const QSize iconSize(18, 18);
    mPreviousButton = new QToolButton(this);
    mPreviousButton->setObjectName(QStringLiteral("mPreviousButton"));
    mPreviousButton->setArrowType(Qt::UpArrow);
    // A click here leaves the keyboard focus where it was, so typing can go on in the search
    // field.
    mPreviousButton->setFocusPolicy(Qt::NoFocus);
    mPreviousButton->setIconSize(iconSize);
    layout->addWidget(mPreviousButton);

    mNextButton = new QToolButton(this);
    mNextButton->setObjectName(QStringLiteral("mNextButton"));
    mNextButton->setArrowType(Qt::DownArrow);
    mNextButton->setIconSize(iconSize);
    layout->addWidget(mNextButton);

    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    mDoneButton = new QToolButton(this);
    mDoneButton->setObjectName(QStringLiteral("mDoneButton"));
    mDoneButton->setText(tr("X"));
    const QIcon close(QStringLiteral(":/texteditor/images/button_close.png"));
    // Without the editor's picture the button keeps its text.
    if (!close.availableSizes().isEmpty()) {
        mDoneButton->setIcon(close);
        mDoneButton->setText(QString());
    }
    mDoneButton->setIconSize(iconSize);
    layout->addWidget(mDoneButton);

    connect(mPreviousButton, &QToolButton::clicked, this, &InputOutputFindWidget::findPrevious);
    connect(mNextButton, &QToolButton::clicked, this, &InputOutputFindWidget::findNext);
    connect(mSearchLineEdit, &QLineEdit::returnPressed, this, &InputOutputFindWidget::findNext);
    connect(mDoneButton, &QToolButton::clicked, this, &QWidget::hide);
}

void InputOutputFindWidget::findNext()
{
    // The search runs from the cursor and selects what it finds, so a repeated call moves on to
    // the next match. It does not wrap round: at the end the cursor stays put.
    if (textEdit)
        textEdit->find(mSearchLineEdit->text());
}

void InputOutputFindWidget::findPrevious()
{
    if (textEdit)
        textEdit->find(mSearchLineEdit->text(), QTextDocument::FindBackward);
}

void KIVOutputView::layOut(QWidget *box, QWidget *output, QWidget *findBar, QWidget *input)
{
    auto *outer = new QVBoxLayout(box);
    auto *inner = new QVBoxLayout;
    // No margins or spacing in the inner layout keep the find bar flush with the output; the input
    // field is set apart by the outer layout's spacing.
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(output);
    if (findBar)
        inner->addWidget(findBar);
    outer->addLayout(inner);
    outer->addWidget(input);
}

QWidget *KIVOutputView::makePlaceHolder(QWidget *parent)
{
    // The find bar starts hidden: the layout leaves it out.
    auto *box = new QWidget(parent);
    layOut(box, new NoMinSizeTextEdit(box), nullptr, new TargetInputView(box, nullptr));
    return box;
}

// The find bar needs the viewer as its target, so the viewer is made first. The dock may be null:
// then nothing reports visibility, and the view counts as hidden until visibilityChanged is
// called.
KIVOutputView::KIVOutputView(QDockWidget *dock) : QWidget(dock)
{
    viewer = new Viewer(this);
    findWidget = new InputOutputFindWidget(this);
    findWidget->setTextEdit(viewer);
    findWidget->hide();
    targetInputView = new TargetInputView(this, this);
    layOut(this, viewer, findWidget, targetInputView);

    if (dock)
        connect(dock, &QDockWidget::visibilityChanged, this, &KIVOutputView::visibilityChanged);
    connect(viewer, &Viewer::showFindWidget, this, &KIVOutputView::showFindWidget);

    outputLimit = parseOutputLimit(suiteEnvText("OUTPUT_LIMIT"));
    Morphable::init();
}

int KIVOutputView::parseOutputLimit(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?[0-9]+$"));
    // " +50" gives 50 and "0" gives 0, which is a real limit; "50 " fails the pattern on its
    // trailing blank, and "-3" passes it but ends as -1 below.
    if (text.isNull() || !number.match(text).hasMatch())
        return -1;
    bool ok = false;
    const int limit = text.trimmed().toInt(&ok, 10);
    // Out of range is as much no limit as a negative number.
    return ok && limit >= 0 ? limit : -1;
}

QColor KIVOutputView::colourForChannel(IOChannel::Enum channel)
{
    switch (channel) {
    case IOChannel::Stdin:
        return Viewer::sStandardInputColour;
    case IOChannel::Stderr:
        return Viewer::sStandardErrorColour;
    case IOChannel::Zorvane:
        return QColor(Qt::blue);
    case IOChannel::Stdout:
        break;
    }
    // Ordinary output has no colour of its own: the caller gets an invalid QColor.
    return QColor();
}

bool KIVOutputView::displayOutput() const
{
    return !OfflineSupport::isOffline() || OfflineSupport::testOutputView();
}

void KIVOutputView::appendOutputResponse(OutputResponse *response)
{
    if (displayOutput()) {
        viewer->appendData(response);
        removeLinesOverLimit();
    }
    // The value is true only while the view is hidden: output that appears before the user's eyes
    // needs no mark.
    emit modifiedChanged(!visible);
}

void KIVOutputView::appendTextWithChannel(const QString &text, IOChannel::Enum channel)
{
    if (displayOutput()) {
        OutputLine line;
        // Text that comes without a response names no source, so it is attributed to all ranks.
        line.ranks = VProcess::getAllRanks();
        line.text = text;
        viewer->appendData(XML_RIDER_STREAM_FROM_TARGET, line, colourForChannel(channel));
    }
    emit modifiedChanged(!visible);
}

void KIVOutputView::appendLine(const IOSummary::IOLine &line)
{
    // The lines of a summary carry no line end, so one is added. Trimming to the limit and the
    // modified signal are left to the caller, which does them once for a whole batch.
    if (!line.text.isEmpty())
        viewer->appendData(line.text + QLatin1Char('\n'), colourForChannel(line.channel));
}

void KIVOutputView::initFromIOSummary(const IOSummary &summary)
{
    // Clearing first makes a repeated call replace the text rather than double it.
    viewer->clear();
    emit modifiedChanged(false);
    if (!displayOutput())
        return;
    for (const IOSummary::IOLine &line : summary.prologue().lines)
        appendLine(line);
    for (const IOSummary::IOLine &line : summary.epilogue().lines)
        appendLine(line);
    // Comes last, after both the beginning and the end of the output; an empty message adds
    // nothing.
    appendLine(summary.discardedLinesMessage());
    removeLinesOverLimit();
    emit modifiedChanged(!visible);
}

void KIVOutputView::clear()
{
    viewer->clear();
    emit modifiedChanged(false);
}

void KIVOutputView::removeLinesOverLimit()
{
    // With a limit of 100 and 130 lines, the oldest 30 go. A limit of -1 switches the trimming
    // off.
    if (outputLimit >= 0 && viewer->lines() > outputLimit)
        viewer->removeFirstLines(viewer->lines() - outputLimit);
}

void KIVOutputView::setModified(bool modified)
{
    emit modifiedChanged(modified ? !visible : false);
}

bool KIVOutputView::hasNewOutput() const
{
    // The mark lives in the dock's window-modified flag, set through modifiedChanged, and not in
    // this class; the view must therefore sit directly in its dock.
    const QWidget *dock = parentWidget();
    return dock && dock->isWindowModified();
}

QString KIVOutputView::getAllText() const
{
    return viewer->toPlainText();
}

void KIVOutputView::visibilityChanged(bool isVisible)
{
    visible = isVisible;
    // Showing the view counts as having seen the output. Hiding it emits nothing, so no mark
    // appears until something new arrives.
    if (visible)
        emit modifiedChanged(false);
}

void KIVOutputView::setTargetInputViewVisible(bool show)
{
    targetInputView->setVisible(show);
}

bool KIVOutputView::isTargetInputViewVisible() const
{
    // Asks whether the field itself was hidden, so the answer also holds while the whole dock is
    // out of sight.
    return !targetInputView->isHidden();
}

void KIVOutputView::showFindWidget()
{
    findWidget->show();
    findWidget->setFocus();
    // The cursor goes to the top so that the first search covers the whole output and not just
    // what follows the last position.
    QTextCursor cursor = viewer->textCursor();
    cursor.movePosition(QTextCursor::Start);
    viewer->setTextCursor(cursor);
}
