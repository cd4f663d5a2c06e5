#pragma once

#include <QFileDialog>
#include <QMap>
#include <QString>
#include <QStringList>

// The program's file dialogs: every file or directory choice goes through
// here. A request is local (the front end's machine) or remote (the job's
// machine, through the remote file dialog), by its entry point:
//   Local...      always local;
//   Remote...     remote unless all files are local;
//   SourceCode... remote unless all files or the sources are local.
// Each kind of request, named by its caption (see directoryKey), opens where
// the last one of its side ended when the caller gives no directory. A
// cancelled request gives a null text or an empty list and remembers nothing.
class FileDialog
{
public:
    static QString getLocalSaveFileName(QWidget *parent, const QString &caption,
                                        const QString &directory, const QString &filter = QString(),
                                        QString *selectedFilter = nullptr,
                                        QFileDialog::Options options = {});
    static QString getRemoteSaveFileName(QWidget *parent, const QString &caption,
                                         const QString &directory,
                                         const QString &filter = QString(),
                                         QString *selectedFilter = nullptr,
                                         QFileDialog::Options options = {});
    static QString getSourceCodeSaveFileName(QWidget *parent, const QString &caption,
                                             const QString &directory,
                                             const QString &filter = QString(),
                                             QString *selectedFilter = nullptr,
                                             QFileDialog::Options options = {});

    static QString getLocalOpenFileName(QWidget *parent, const QString &caption,
                                        const QString &directory, const QString &filter = QString(),
                                        QString *selectedFilter = nullptr,
                                        QFileDialog::Options options = {});
    static QString getRemoteOpenFileName(QWidget *parent, const QString &caption,
                                         const QString &directory,
                                         const QString &filter = QString(),
                                         QString *selectedFilter = nullptr,
                                         QFileDialog::Options options = {});
    static QString getSourceCodeFileName(QWidget *parent, const QString &caption,
                                         const QString &directory,
                                         const QString &filter = QString(),
                                         QString *selectedFilter = nullptr,
                                         QFileDialog::Options options = {});

    static QStringList getLocalOpenFileNames(QWidget *parent, const QString &caption,
                                             const QString &directory,
                                             const QString &filter = QString(),
                                             QString *selectedFilter = nullptr,
                                             QFileDialog::Options options = {});
    static QStringList getRemoteOpenFileNames(QWidget *parent, const QString &caption,
                                              const QString &directory,
                                              const QString &filter = QString(),
                                              QString *selectedFilter = nullptr,
                                              QFileDialog::Options options = {});
    static QStringList getSourceCodeFileNames(QWidget *parent, const QString &caption,
                                              const QString &directory,
                                              const QString &filter = QString(),
                                              QString *selectedFilter = nullptr,
                                              QFileDialog::Options options = {});

    static QString
    getLocalExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                              QFileDialog::Options options = QFileDialog::ShowDirsOnly);
    static QString
    getRemoteExistingDirectory(QWidget *parent, const QString &caption, const QString &directory,
                               QFileDialog::Options options = QFileDialog::ShowDirsOnly);
    static QString getSourceCodeExistingDirectory(QWidget *parent, const QString &caption,
                                                  const QString &directory,
                                                  QFileDialog::Options options
                                                  = QFileDialog::ShowDirsOnly);

    // Choosers of a program to run: by default they show executables and
    // directories only; the "All Files" filter shows everything.
    static QString getLocalExecutableFileName(QWidget *parent, const QString &caption,
                                              const QString &directory,
                                              QFileDialog::Options options = {});
    static QString getRemoteExecutableFileName(QWidget *parent, const QString &caption,
                                               const QString &directory,
                                               QFileDialog::Options options = {});

    // The key of a dialog in the directory tables: its caption without a
    // leading "Choose ", then without a leading "Save ", then without a
    // leading "Open ", in lower case. "Save Foo" and "Open Foo" share "foo".
    static QString directoryKey(const QString &caption);
    // The default suffix a filter gives typed names: the extension of its
    // first pattern ("csv" for "Values (*.csv)"); null for several filters
    // ("A (*.a);;B (*.b)") or a first pattern without "*." ("All (*)").
    static QString suffixFromFilter(const QString &filter);

    // Dialog key to the last directory a local or a remote dialog used. The
    // configuration store fills and reads them.
    static QMap<QString, QString> &localDirectories();
    static QMap<QString, QString> &remoteDirectories();

    // True: every dialog is local. False: dialogs may browse the remote host.
    static void setAllFilesLocal(bool local);
    static bool allFilesLocal();
    // The same for the dialogs that choose source files.
    static void setSourcesLocal(bool local);
    static bool sourcesLocal();

    class FileDialogFilterMonitor;
    class RemoteFileDialogFilterMonitor;
    class LocalExecutableFileProxyModel;
    class RemoteExecutableFileProxyModel;
    class ExecutableFileIconProvider;

private:
    static QString askSaveFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter,
                                   QString *selectedFilter, QFileDialog::Options options,
                                   bool remote);
    static QString askOpenFileName(QWidget *parent, const QString &caption,
                                   const QString &directory, const QString &filter,
                                   QString *selectedFilter, QFileDialog::Options options,
                                   bool remote);
    static QStringList askOpenFileNames(QWidget *parent, const QString &caption,
                                        const QString &directory, const QString &filter,
                                        QString *selectedFilter, QFileDialog::Options options,
                                        bool remote);
    static QString askExistingDirectory(QWidget *parent, const QString &caption,
                                        const QString &directory, QFileDialog::Options options,
                                        bool remote);
    static QString askExecutableFileName(QWidget *parent, const QString &caption,
                                         const QString &directory, QFileDialog::Options options,
                                         bool remote);
    static QString lastDirectory(const QString &key, bool remote);
    static QString startDirectory(const QString &caption, const QString &directory, bool remote);
    static void rememberFileDirectory(const QString &caption, const QString &file, bool remote);
    static bool remoteRequest();
    static bool remoteSourceRequest();
};
