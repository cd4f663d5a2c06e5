// The program as main starts it, with a user at the debugger's window who
// opens the run dialog from the welcome page for /bin/true (without MPI),
// presses Run, reads the error box that follows and waits for the welcome
// page. It prints one line for each step it sees:
//   run dialog        the dialog was shown and its Run pressed
//   box: <text>       a critical box was shown (and answered)
//   other box: <text> a box of another kind was shown (and answered)
//   welcome page      the welcome page is back with no session left
// and then quits. Ends with the program's own exit status.
#include "common/config/kivconfig.h"
#include "common/mainwindow/maingui.h"
#include "common/mainwindow/zorvanetoolwithlogic.h"
#include "common/startup/app/startup.h"
#include "common/startup/app/startupstate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

MainGUI *logic()
{
    ZorvaneToolWithLogic *tool = ZorvaneToolWithLogic::currentToolWithLogic();
    return tool ? tool->logic() : nullptr;
}

// The visible widget of that name, in whichever window holds it.
QWidget *visibleWidget(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        QWidget *widget = top->objectName() == name ? top : top->findChild<QWidget *>(name);
        if (widget && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Answers the first box it finds; true when there was one.
bool answerBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (!box || !box->isVisible())
            continue;
        say((box->icon() == QMessageBox::Critical ? QStringLiteral("box: ")
                                                  : QStringLiteral("other box: "))
            + box->text());
        if (QAbstractButton *button = box->button(QMessageBox::Ok))
            button->click();
        else if (QAbstractButton *yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->accept();
        return true;
    }
    return false;
}

class User : public QObject
{
public:
    explicit User(QObject *parent)
        : QObject(parent)
    {
        connect(&mTimer, &QTimer::timeout, this, &User::look);
        mTimer.start(20);
    }

private:
    void look()
    {
        QWidget *window = StartupState::instance().mainWindow;
        MainGUI *gui = logic();
        if (!gui || !window || !window->isVisible())
            return;
        if (answerBox()) {
            // Only a box after Run is its answer.
            mAnswered = mRunPressed;
            return;
        }
        if (!mDialogOpened) {
            KIVConfig *config = KIVConfig::getInstance();
            if (!config || !gui->isWelcomePageShowing())
                return;
            config->application = QStringLiteral("/bin/true");
            config->setMPIEnabled(false);
            mDialogOpened = true;
            gui->showRunDialog();
            return;
        }
        if (!mRunPressed) {
            QWidget *dialog = visibleWidget(QStringLiteral("KIVRun"));
            auto *run
                = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("runButton")) : nullptr;
            if (!run || !run->isEnabled())
                return;
            say(QStringLiteral("run dialog"));
            mRunPressed = true;
            run->click();
            return;
        }
        if (mAnswered && gui->isWelcomePageShowing() && !gui->hasSession()) {
            say(QStringLiteral("welcome page"));
            mTimer.stop();
            QCoreApplication::quit();
        }
    }

    QTimer mTimer;
    bool mDialogOpened = false;
    bool mRunPressed = false;
    bool mAnswered = false;
};

void installUser()
{
    // Only the program's application object; a console-only run has none
    // worth watching.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        new User(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installUser)

int main(int argc, char **argv)
{
    return strixMain(argc, argv);
}
