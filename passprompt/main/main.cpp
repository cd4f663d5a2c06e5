// passprompt: asks the user for an SSH passphrase, password or yes/no answer
// on behalf of ssh (SSH_ASKPASS). The prompt is the first argument; the
// answer and a newline go to standard output; the exit status is 0 after OK
// and 1 otherwise.
#include "passprompt/askpassqt.h"

#include <QApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // The prompt draws nothing with OpenGL, and loading the X platform's GL
    // integration takes about a third of its start-up; a user's own choice
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    auto app = std::make_unique<QApplication>(argc, argv);
    // QApplication has taken its own options (-style, -display...) out of
    // argv by now, so argv[1] is the prompt.
    const QString prompt = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    auto dialog = std::make_unique<AskPassQt>(prompt);
    dialog->show();
    dialog->raise();
    QObject::connect(app.get(), &QApplication::lastWindowClosed, dialog.get(),
                     &AskPassQt::quitWithStatus);
    const int result = app->exec();
    dialog.reset();
    app.reset();
    return result;
}
