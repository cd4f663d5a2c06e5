/*
 * Collects validation messages by id and shows the latest one beside a warning picture. Callers
 * report each condition through check, which adds, replaces or drops that id's message and emits
 * changed with whether the list is empty. That signal drives both the widgets tied in by
 * connectEnabled and the summary widget, which lays out the text again and repaints.
 */
#include "common/mainwindow/feedback/feedback.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include <cmath>

// The warning picture lives in the compiled-in resources of a static library.
static void initFeedbackResources()
{
    // A linker may drop the resource object of a static library when nothing refers to it; this
    // call refers to it and registers the pictures. It has to run before the icon is loaded.
    Q_INIT_RESOURCE(resources);
}

Feedback::Feedback(QObject *parent) : QObject(parent) { }

// Returns the condition itself, so a caller can test and report in one step. An unchanged message
// keeps its place, while a changed one moves to the end: with A and B listed, new text for A gives
// B, A, and lastMessage then returns A's text.
bool Feedback::check(const QString &id, bool condition, const QString &message)
{
    auto found = std::find_if(messages.begin(), messages.end(),
                              [&id](const QPair<QString, QString> &entry) { return entry.first == id; });
    bool present = found != messages.end();
    if (present && !(condition && found->second == message)) {
        messages.erase(found);
        present = false;
    }
    if (!present && condition)
        messages.append(qMakePair(id, message));
    // Emitted on every call, even when the list stayed the same; remove emits only when it erased
    // something.
    emit changed(isEmpty());
    return condition;
}

void Feedback::remove(const QString &id)
{
    auto found = std::find_if(messages.begin(), messages.end(),
                              [&id](const QPair<QString, QString> &entry) { return entry.first == id; });
    if (found == messages.end())
        return;
    messages.erase(found);
    emit changed(isEmpty());
}

QString Feedback::lastMessage() const
{
    return messages.isEmpty() ? QString() : messages.last().second;
}

FeedbackSummaryWidget *Feedback::createSummaryWidget(QWidget *parent)
{
    return new FeedbackSummaryWidget(this, parent);
}

void Feedback::connectEnabled(QWidget *widget)
{
    // The signal reports only later checks, so the present state is applied by hand first.
    widget->setEnabled(isEmpty());
    connect(this, &Feedback::changed, widget, &QWidget::setEnabled);
}

FeedbackSummaryWidget::FeedbackSummaryWidget(Feedback *feedback, QWidget *parent)
    : QWidget(parent),
      feedback(feedback),
      document(new QTextDocument(this))
{
    initFeedbackResources();
    icon = QImage(QStringLiteral(":/codedoc/warning.xpm"));
    // Reserves the height of two bold lines from the start, so that short messages do not shift
    // the layout.
    QTextDocument measure;
    measure.setDefaultFont(font());
    measure.setHtml(QStringLiteral("<b>WQDM</b><br><b>WQDM</b>"));
    minimumSize = QSize(0, int(measure.size().height()));
    connect(feedback, &Feedback::changed, this, &FeedbackSummaryWidget::internalUpdate);
    internalUpdate();
}

QString FeedbackSummaryWidget::text() const
{
    return document->toPlainText();
}

void FeedbackSummaryWidget::internalUpdate()
{
    if (feedback->isEmpty()) {
        document->setPlainText(QString());
    } else {
        document->setHtml(feedback->lastMessage());
        // Called for its side effect: it sets the wrapping width, on which the height read next
        // depends.
        getTextBounds();
        const int height = int(std::lround(document->size().height()));
        // The minimum height only grows. Clearing a long message keeps the space, so the layout
        // does not jump back and forth.
        if (height > minimumSize.height()) {
            minimumSize.setHeight(height);
            updateGeometry();
        }
    }
    update();
}

QRectF FeedbackSummaryWidget::getTextBounds()
{
    document->setTextWidth(std::max(0, width() - icon.width()));
    return QRectF(icon.width(), 0, width() - icon.width(), document->size().height());
}

void FeedbackSummaryWidget::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (feedback->isEmpty())
        return;
    // Wraps the text again for the current width, which may have changed since the last update.
    const QRectF bounds = getTextBounds();
    QPainter painter(this);
    // Centres the picture on the text: a text height of 40 and an icon height of 16 give 20 - 8 =
    // 12.
    const int top = int(document->size().height() / 2) - icon.height() / 2;
    painter.drawImage(QPoint(0, top), icon);
    // drawContents paints from the painter's origin, so the origin moves right by the picture's
    // width.
    painter.translate(bounds.left(), 0);
    document->drawContents(&painter);
}
