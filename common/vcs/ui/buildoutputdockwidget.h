#pragma once

#include <QColor>
#include <QDockWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVector>

class BuildManager;
class QLabel;

// The build's output, each appended text a paragraph in the colour of its
// kind; keeps the last 5000 paragraphs. The program's output is queued and
// shown a slice at a time from the event loop, so that a flood of output
// never holds the window up; the viewer's own messages (and input) show at
// once, after what was queued.
class SimpleViewer : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaximumParagraphs = 5000;
    // Paragraphs shown per turn of the event loop, and the pause between.
    static constexpr int ParagraphsPerSlice = 400;
    static constexpr int SliceIntervalMs = 10;
    // A slice is shown in steps and ends early once it has taken its time,
    // so that a turn stays short when the machine is busy.
    static constexpr int ParagraphsPerStep = 100;
    static constexpr int SliceBudgetMs = 8;
    static const QColor sBuildMessageColour;
    static const QColor sBuildErrorColour;

    explicit SimpleViewer(QWidget *parent);

    void appendData(const QString &text, const QColor &colour);
    bool appendStandardOutput(const QString &text);
    bool appendStandardInput(const QString &text);
    bool appendStandardError(const QString &text);
    bool appendBuildMessage(const QString &text);
    bool appendBuildError(const QString &text);

    // Shows everything queued now.
    void flush();
    bool hasQueuedOutput() const { return !m_queue.isEmpty(); }
    void clear();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct Queued
    {
        QColor colour;
        QString text;
        int paragraphs;
    };

    void enqueue(const QString &text, const QColor &colour);
    // Shows up to the given number of queued paragraphs.
    void showQueued(int paragraphs);
    void showSlice();

    QVector<Queued> m_queue;
    int m_queuedParagraphs = 0;
    QTimer m_sliceTimer;
};

// The main window's dock of the build: Build and Abort, the output and the
// line that says what runs.
class BuildOutputDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    BuildOutputDockWidget(QWidget *parent, BuildManager *manager);

    void setCommandLabelText(const QString &text);
    QString commandLabelText() const;
    SimpleViewer *viewer() const { return m_viewer; }

private:
    QLabel *m_commandLabel;
    BuildManager *m_manager;
    SimpleViewer *m_viewer;
};
