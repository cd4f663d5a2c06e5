#pragma once

#include "kivutilgui_global.h"

#include <QDialog>

class Terminal;
class TerminalWidget;

// A fixed-size dialog holding one TerminalWidget; its title follows the
// process that runs on the terminal.
class KIVUTILGUI_EXPORT TerminalWindow : public QDialog
{
    Q_OBJECT

public:
    explicit TerminalWindow(QWidget *parent = nullptr);
    explicit TerminalWindow(Terminal *terminal, QWidget *parent = nullptr);

    void setTerminal(Terminal *terminal);
    Terminal *terminal() const;

private slots:
    void processFinished();

private:
    void init();

    TerminalWidget *view = nullptr;
};
