/*
 * Sends each question of a session dialog to the callback that was set for it, or to the real
 * modal loop or remote file chooser if there is none. The callback is looked up at each question,
 * so it can be set after the dialog is made.
 */
#include "common/dialogs/sessionquestions.h"

#include "common/widgets/filedialog.h"

#include <QDialog>

int SessionQuestions::runModal(QDialog &dialog) const
{
    return mModalRunner ? mModalRunner(dialog) : dialog.exec();
}

QString SessionQuestions::askOpenFile(QWidget *parent, const QString &caption,
                                      const QString &directory, const QString &filter) const
{
    // value(0) turns the empty list of a cancelled chooser into a null QString instead of reading
    // past its end.
    if (mFileChooser)
        return mFileChooser(parent, FileKind::Open, caption, directory, filter).value(0);
    return FileDialog::getRemoteOpenFileName(parent, caption, directory, filter);
}

QStringList SessionQuestions::askOpenFiles(QWidget *parent, const QString &caption,
                                           const QString &directory) const
{
    if (mFileChooser)
        return mFileChooser(parent, FileKind::OpenMany, caption, directory, QString());
    return FileDialog::getRemoteOpenFileNames(parent, caption, directory);
}

QString SessionQuestions::askExecutable(QWidget *parent, const QString &caption,
                                        const QString &directory) const
{
    if (mFileChooser)
        return mFileChooser(parent, FileKind::Executable, caption, directory, QString()).value(0);
    return FileDialog::getRemoteExecutableFileName(parent, caption, directory);
}
