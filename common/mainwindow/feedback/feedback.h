#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSize>
#include <QWidget>

class FeedbackSummaryWidget;
class QTextDocument;

// Problems with a dialog's input, each under a key chosen by the caller
// ("bp:filename"), in the order they were found. Listeners hear whether any
// problem remains; widgets can be kept disabled until none does.
class Feedback : public QObject
{
    Q_OBJECT

public:
    explicit Feedback(QObject *parent = nullptr);

    // A true condition records the problem (a changed message moves it to
    // the end), a false one clears it. Returns the condition.
    bool check(const QString &id, bool condition, const QString &message);
    void remove(const QString &id);
    bool isEmpty() const { return messages.isEmpty(); }
    QString lastMessage() const;

    FeedbackSummaryWidget *createSummaryWidget(QWidget *parent);
    // Enabled now and later exactly while there is no problem.
    void connectEnabled(QWidget *widget);

signals:
    void changed(bool empty);

private:
    QList<QPair<QString, QString>> messages;
};

// The latest problem as rich text beside a warning icon, in a strip whose
// height fits the message and never shrinks.
class FeedbackSummaryWidget : public QWidget
{
    Q_OBJECT

public:
    FeedbackSummaryWidget(Feedback *feedback, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override { return minimumSize; }
    QString text() const;

public slots:
    void internalUpdate();
    QRectF getTextBounds();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize minimumSize;
    Feedback *feedback;
    QImage icon;
    QTextDocument *document;
};
