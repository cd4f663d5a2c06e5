/*
 * Adds a choice of file system to the general file dialog of the base class. The location is kept
 * per dialog, in m_location, while prefix, home directory, working directory and hook are static
 * and so belong to the process. The static get functions take the location as their last argument,
 * next to the parameters known from QFileDialog, and hand back plain paths. Typed text reaches the
 * class through the overrides for tilde, environment variable and typed file names.
 */
#pragma once

#include "gui-util/kivutilgui_global.h"
#include "gui-util/remotefiledialogbase.h"

class QComboBox;

// The file dialog that the program uses for local or remote files. Inside
// the dialog a remote path carries the remote prefix ("remote:/home/u");
// callers give and receive remote paths without it.
class KIVUTILGUI_EXPORT RemoteFileDialog : public RemoteFileDialogBase
{
    Q_OBJECT
    Q_PROPERTY(FileSystemLocation location READ location WRITE setLocation)

public:
    // These are not bit flags: the value for both systems is 2, and 2 & RemoteFileSystem gives 0,
    // so compare with ==.
    enum FileSystemLocation {
        LocalFileSystem = 0,
        RemoteFileSystem = 1,
        LocalAndRemoteFileSystems = 2
    };
    Q_ENUM(FileSystemLocation)

    typedef void (*Hook)(RemoteFileDialog *);

    RemoteFileDialog(QWidget *parent, Qt::WindowFlags flags);
    RemoteFileDialog(QWidget *parent, const QString &caption, const QString &directory,
                     const QString &filter, FileSystemLocation location);
    ~RemoteFileDialog() override;

    void setLocation(FileSystemLocation location);
    FileSystemLocation location() const { return m_location; }

    QString mungePath(const QString &path) const;
    QString unmungePath(const QString &path) const;
    QStringList unmungePaths(const QStringList &paths) const;
    bool isLocalPath(const QString &path) const;
    bool isRemotePath(const QString &path) const;

    QStringList selectedFiles() const;
    QString selectedFile() const;

    // Without a second argument the pointer is null, so an implementation can write the result
    // through it just when a caller passed one.
    QString tildeExpansion(const QString &text, bool *expanded = nullptr) override;
    QString getEnvironmentVariable(const QString &text) override;
    QStringList typedFiles() const override;

    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter,
                                   QFileDialog::Options options, FileSystemLocation location);
    static QStringList getOpenFileNames(QWidget *parent, const QString &caption, const QString &dir,
                                        const QString &filter, QString *selectedFilter,
                                        QFileDialog::Options options, FileSystemLocation location);
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                                   const QString &filter, QString *selectedFilter,
                                   QFileDialog::Options options, FileSystemLocation location);
    static QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir,
                                        QFileDialog::Options options, FileSystemLocation location);

    // Shared by every dialog of the process; the prefix is also read by the
    // program's file engine from other threads, hence the lock.
    static void setRemotePrefix(const QString &prefix);
    static QString remotePrefix();
    static void setRemoteHomeDirectory(const QString &directory);
    static QString remoteHomeDirectory();
    static void setDefaultWorkingDirectory(const QString &directory);
    static QString defaultWorkingDirectory();
    // A plain function pointer, so a lambda with captures does not convert to it; whatever the
    // hook needs must come from the dialog it receives or from globals.
    static void setHook(Hook hook);
    static Hook hook();
    static RemoteFileDialog *instance();

Q_SIGNALS:
    void aboutToBeDestroyed();

protected:
    void checkDirectory(const QString &text);

private Q_SLOTS:
    void delayedCheckDirectory();
    // Shares its name with the overload that takes text, so a connection by member pointer has to
    // name the signature.
    void checkDirectory();

private:
    void init();

    // The value in force until a constructor or setLocation() sets another; the first constructor
    // has no location parameter.
    FileSystemLocation m_location = RemoteFileSystem;
    QComboBox *m_lookInCombo = nullptr;
};
