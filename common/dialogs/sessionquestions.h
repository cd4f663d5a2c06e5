#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// How a session dialog asks the user: modal boxes and file choosers. By
// default they run for real (exec and FileDialog); a test hands in answers.
class SessionQuestions
{
public:
    enum class FileKind { Open, OpenMany, Executable };

    // Runs a modal dialog (message box, hosts dialog) and gives its result.
    using ModalRunner = std::function<int(QDialog &)>;
    // Asks for files on the portal host: parent, kind, caption, start
    // directory and filter; an empty list when cancelled.
    using FileChooser = std::function<QStringList(QWidget *, FileKind, const QString &,
                                                  const QString &, const QString &)>;

    void setModalRunner(ModalRunner runner) { mModalRunner = std::move(runner); }
    void setFileChooser(FileChooser chooser) { mFileChooser = std::move(chooser); }

    int runModal(QDialog &dialog) const;
    QString askOpenFile(QWidget *parent, const QString &caption, const QString &directory,
                        const QString &filter = QString()) const;
    QStringList askOpenFiles(QWidget *parent, const QString &caption,
                             const QString &directory) const;
    QString askExecutable(QWidget *parent, const QString &caption, const QString &directory) const;

private:
    ModalRunner mModalRunner;
    FileChooser mFileChooser;
};
