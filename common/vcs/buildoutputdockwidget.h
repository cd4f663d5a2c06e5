#pragma once

#include <QColor>
#include <QDockWidget>
#include <QPlainTextEdit>

class BuildManager;
class QLabel;

// The build's output, each appended text a paragraph in the colour of its
// kind; keeps the last 5000 paragraphs.
class SimpleViewer : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaximumParagraphs = 5000;
    static const QColor sBuildMessageColour;
    static const QColor sBuildErrorColour;

    explicit SimpleViewer(QWidget *parent);

    void appendData(const QString &text, const QColor &colour);
    bool appendStandardOutput(const QString &text);
    bool appendStandardInput(const QString &text);
    bool appendStandardError(const QString &text);
    bool appendBuildMessage(const QString &text);
    bool appendBuildError(const QString &text);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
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
