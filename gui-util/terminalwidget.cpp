#include "terminalwidget.h"

#include "terminal.h"
#include "terminalutils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextCursor>
#include <QTextDecoder>
#include <QTextLayout>

class TerminalWidgetPrivate
{
public:
    QByteArray pendingEscape;
    QTextCursor output;
    // Not owned; the terminal may go first (its process ended).
    QPointer<Terminal> terminal;
    std::unique_ptr<QTextDecoder> decoder;
    QPointer<QMenu> menu;
    QAction *pasteAction = nullptr;
};

TerminalWidget::TerminalWidget(QWidget *parent)
    : QTextEdit(parent), d(new TerminalWidgetPrivate)
{
    init();
}

TerminalWidget::TerminalWidget(Terminal *terminal, QWidget *parent)
    : QTextEdit(parent), d(new TerminalWidgetPrivate)
{
    init();
    setTerminal(terminal);
}

TerminalWidget::~TerminalWidget() = default;

void TerminalWidget::init()
{
    setReadOnly(true);
    setLineWrapMode(QTextEdit::FixedColumnWidth);
    setWordWrapMode(QTextOption::WrapAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Program output lines up in columns, and the size hints count cells of
    // the width of "M": every character must take that width.
    const QFont font = QApplication::font();
    const int pointSize = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
    QFont fixed = findGoodFont(pointSize);
    // Fully hinted glyphs advance by whole pixels, as the cells are counted:
    // fractional advances would wrap an 80-character line before its end.
    fixed.setHintingPreference(QFont::PreferFullHinting);
    setFont(fixed);
    setCursorWidth(fontMetrics().horizontalAdvance(QLatin1Char('M')));
    setWindowTitle(tr("Terminal"));
    d->decoder.reset(QTextCodec::codecForLocale()->makeDecoder());
    d->output = QTextCursor(document());
    d->pasteAction = new QAction(tr("&Paste"), this);
    d->pasteAction->setShortcuts(QKeySequence::Paste);
    connect(d->pasteAction, &QAction::triggered, this, &TerminalWidget::pasteFromClipboard);
}

void TerminalWidget::setTerminal(Terminal *terminal)
{
    if (d->terminal)
        disconnect(d->terminal, &Terminal::readyRead, this, &TerminalWidget::terminalReadyRead);
    d->terminal = terminal;
    if (!terminal)
        return;
    // Unique: attaching a terminal again must not show its messages twice.
    connect(terminal, &Terminal::windowSizeChanged, this, &TerminalWidget::windowSizeChanged, Qt::UniqueConnection);
    connect(terminal, &Terminal::readyRead, this, &TerminalWidget::terminalReadyRead, Qt::UniqueConnection);
    connect(terminal, &Terminal::processStarted, this, &TerminalWidget::processStarted, Qt::UniqueConnection);
    connect(terminal, &Terminal::processFinished, this, &TerminalWidget::processFinished, Qt::UniqueConnection);
    setLineWrapColumnOrWidth(terminal->columns());
    updateGeometry();
}

Terminal *TerminalWidget::terminal() const
{
    return d->terminal;
}

void TerminalWidget::windowSizeChanged(int columns, int)
{
    setLineWrapColumnOrWidth(columns);
    updateGeometry();
}

void TerminalWidget::processStarted(const QString &commandLine)
{
    appendString(commandLine + QLatin1Char('\n'));
}

void TerminalWidget::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (exitStatus == QProcess::CrashExit)
        appendString(QLatin1Char('\n') + tr("[process exited abnormally]") + QLatin1Char('\n'));
    else
        appendString(QLatin1Char('\n') + tr("[process exited with exit code %1]").arg(exitCode) + QLatin1Char('\n'));
}

void TerminalWidget::pasteFromClipboard()
{
    if (d->terminal)
        d->terminal->write(QApplication::clipboard()->text().toUtf8());
}

// Output is plain text: line feeds, carriage returns, printable and 8-bit
// bytes pass; backspace moves left, ESC [ K erases to the end of the line,
// every other control byte and escape sequence is dropped. ESC or ESC [ at
// the very end of a read waits for the next read.
//
// Shown bytes are gathered and inserted together; only the two operations
// that depend on the output place (backspace and erase) insert what came
// before them first. Dropped bytes leave nothing between the runs around
// them (but for a CR and an LF, see addRun), and the decoder keeps its state
// across runs, so this shows the same as inserting run by run (bytes that do
// not decode may come out as another number of replacement characters), at a
// fraction of the cost for binary output, where every eighth byte is a
// control byte.
void TerminalWidget::terminalReadyRead()
{
    if (!d->terminal)
        return;
    const QByteArray bytes = d->pendingEscape + d->terminal->readAll();
    d->pendingEscape.clear();
    const int n = bytes.size();
    QByteArray shown;
    shown.reserve(n);
    const auto flush = [&] {
        appendBytes(shown.constData(), shown.size());
        shown.clear();
    };
    // A CR and an LF inserted together make one line break, apart two.
    const auto addRun = [&](int from, int to) {
        if (to <= from)
            return;
        if (shown.endsWith('\r') && bytes.at(from) == '\n')
            flush();
        shown.append(bytes.constData() + from, to - from);
    };
    int runStart = 0;
    int i = 0;
    while (i < n) {
        const uchar c = uchar(bytes.at(i));
        if (c == '\n' || c == '\r' || (c >= 0x20 && c <= 0x7e) || c >= 0x80) {
            ++i;
            continue;
        }
        addRun(runStart, i);
        if (c == 0x08 || c == 0x7f) {
            flush();
            d->output.movePosition(QTextCursor::PreviousCharacter);
            ++i;
        } else if (c == 0x1b) {
            if (i + 1 >= n || (bytes.at(i + 1) == '[' && i + 2 >= n)) {
                d->pendingEscape = bytes.mid(i);
                i = n;
            } else if (bytes.at(i + 1) != '[') {
                i += 2;
            } else {
                if (bytes.at(i + 2) == 'K') {
                    flush();
                    QTextCursor erase = d->output;
                    erase.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                    erase.removeSelectedText();
                }
                i += 3;
            }
        } else {
            ++i;
        }
        runStart = i;
    }
    addRun(runStart, n);
    flush();
}

void TerminalWidget::appendBytes(const char *data, int length)
{
    if (length <= 0)
        return;
    const QString text = d->decoder->toUnicode(data, length);
    if (!text.isEmpty())
        appendString(text);
}

void TerminalWidget::appendString(const QString &text)
{
    QScrollBar *bar = verticalScrollBar();
    const bool atBottom = bar->value() + 1 >= bar->maximum();
    d->output.beginEditBlock();
    d->output.insertText(text);
    d->output.endEditBlock();
    if (atBottom)
        bar->setValue(bar->maximum());
}

void TerminalWidget::keyPressEvent(QKeyEvent *event)
{
    if (!d->terminal)
        return;
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard();
        return;
    }
    // Control+C interrupts, as in a terminal; copying a selection stays on
    // the context menu and the other copy keys.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
        d->terminal->write("\x03", 1);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)
        || event->matches(QKeySequence::Cut)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return;
    QByteArray bytes = text.toLocal8Bit();
    if (bytes == "\r" || event->key() == Qt::Key_Enter)
        bytes = "\n";
    if (bytes == "\n")
        emit returnPressed();
    if (event->key() == Qt::Key_Backspace)
        bytes = "\x7f";
    d->terminal->write(bytes);
}

QSize TerminalWidget::minimumSizeHint() const
{
    ensurePolished();
    const QFontMetrics fm(font());
    const int cellWidth = fm.horizontalAdvance(QLatin1Char('M'));
    const int cellHeight = fm.height();
    const int columns = d->terminal ? d->terminal->columns() : 80;
    const int rows = d->terminal ? d->terminal->rows() : 12;
    int frame = 2 * frameWidth();
    if (frameStyle() != QFrame::NoFrame
        && style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this))
        frame += style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, nullptr, this);
    const int margin = int(2 * document()->documentMargin());
    return QSize(columns * cellWidth + frame + margin + verticalScrollBar()->sizeHint().width(),
                 rows * cellHeight + frame + margin);
}

QSize TerminalWidget::sizeHint() const
{
    return minimumSizeHint();
}

// Shows where output goes next as a block one character wide.
void TerminalWidget::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    const QTextBlock block = d->output.block();
    QTextLayout *layout = block.layout();
    if (!layout)
        return;
    // The layout places the cursor at its own position in the document (the
    // block's place) plus the line's; only the scrolling is added here.
    QPainter painter(viewport());
    const QPointF scrolled(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    layout->drawCursor(&painter, scrolled, d->output.positionInBlock(), cursorWidth());
}

void TerminalWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    d->menu = menu;
    const QList<QAction *> actions = menu->actions();
    int copyIndex = -1;
    for (int i = actions.size() - 1; i >= 0; --i) {
        if (actions.at(i)->text().contains(tr("Copy"))) {
            copyIndex = i;
            break;
        }
    }
    if (copyIndex == -1)
        menu->insertAction(actions.isEmpty() ? nullptr : actions.first(), d->pasteAction);
    else if (copyIndex + 1 < actions.size())
        menu->insertAction(actions.at(copyIndex + 1), d->pasteAction);
    else
        menu->addAction(d->pasteAction);
    menu->exec(event->globalPos());
    delete menu;
}
