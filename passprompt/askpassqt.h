#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QEvent;

namespace Ui {
class AskPassQt;
}

// The dialog of passprompt: shows the prompt ssh passes on and writes the
// answer to standard output when the user accepts it.
class AskPassQt : public QDialog
{
    Q_OBJECT

public:
    // A null prompt keeps the form's default text; a prompt asking "yes/no"
    // shows what is typed.
    explicit AskPassQt(const QString &prompt, QWidget *parent = nullptr);
    ~AskPassQt() override;

    // 0 once the answer was written, 1 before.
    int exitStatus() const { return m_exitStatus; }

private slots:
    // Ends the program at once with the exit status; main connects it to
    // the last window closing.
    void quitWithStatus();
    void okSlot();
    void on_buttons_helpRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    std::unique_ptr<Ui::AskPassQt> m_ui;
    int m_exitStatus = 1;

    friend int main(int argc, char **argv);
};
