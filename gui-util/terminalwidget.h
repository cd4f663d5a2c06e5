#pragma once

#include "kivutilgui_global.h"

#include <QProcess>
#include <QTextEdit>

#include <memory>

class Terminal;
class TerminalWidgetPrivate;

// A minimal text view of a Terminal: shows the child's terminal output as
// plain text with backspace and erase-to-end-of-line understood, and sends
// the user's keys back. Made for password and yes/no prompts, not for
// full-screen programs.
class KIVUTILGUI_EXPORT TerminalWidget : public QTextEdit
{
    Q_OBJECT

public:
    explicit TerminalWidget(QWidget *parent = nullptr);
    explicit TerminalWidget(Terminal *terminal, QWidget *parent = nullptr);
    ~TerminalWidget() override;

    void setTerminal(Terminal *terminal);
    Terminal *terminal() const;

    void appendBytes(const char *data, int length);
    void appendString(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void windowSizeChanged(int columns, int rows);
    void terminalReadyRead();
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void processStarted(const QString &commandLine);
    void pasteFromClipboard();

private:
    void init();

    std::unique_ptr<TerminalWidgetPrivate> d;
};
