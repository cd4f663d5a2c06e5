#pragma once

#include "debugger/session/morphable.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class QEvent;
class QLineEdit;
class QListWidgetItem;
class QShowEvent;

namespace Ui {
class Options;
}

// The icon of a debugger entry: a tick when its program is on the host, a
// cross when not; both loaded once and shared.
QPixmap getAvailabilityPixmap(bool available);

// The preferences dialog of both tools: four pages (System, Job Submission,
// Code Viewer, Appearance) chosen from a list, loaded from the configuration
// store and written back on OK.
//
// Modal questions (file choosers, message boxes, the queue parameters
// dialog) go through two replaceable functions, so that a caller that has no
// user (a test, an offline run) answers them without a nested event loop.
class OptionsDialog : public QDialog, public Morphable
{
    Q_OBJECT

public:
    enum Page {
        SystemPage = 0,
        JobSubmissionPage = 1,
        CodeViewerPage = 2,
        AppearancePage = 3,
    };

    // Runs a modal dialog (a message box, the queue parameters dialog) and
    // gives its result code; by default exec().
    using ModalRunner = std::function<int(QDialog &)>;
    // Asks for a file to open: parent, caption, start directory, filter and
    // whether the file is on the launch host; a null text when cancelled.
    using FileChooser = std::function<QString(QWidget *, const QString &, const QString &,
                                              const QString &, bool)>;

    explicit OptionsDialog(QWidget *parent = nullptr);
    ~OptionsDialog() override;

    void setModalRunner(ModalRunner runner);
    void setFileChooser(FileChooser chooser);

    void showPage(OptionsDialog::Page page);
    void setPageVisible(OptionsDialog::Page page, bool visible);
    bool verify();

    int getTabSize() const;
    QString getFontName() const;
    int getFontSize() const;
    QString getDefaultGroupFile() const;

    QString displayNameToConfigName(const QString &displayName);
    QString getExpandedTemplateFile() const;
    void parseTemplateFile();
    void updateMaxDebuggersPerNodeWidgetVisibility();

    bool event(QEvent *e) override;

signals:
    void launchAssistant(const QString &page);

public slots:
    void setCurrentValues();
    void reqTempListClicked();
    void reqNodeListClicked();
    void setDefaultGroupFile(QString file);
    void setFontName(QString name);
    void setFontSize(int size);
    void setTabSize(int size);
    void setRunning(bool running);
    void reqEditorClicked();
    void browsePathToMpiRun();
    void templateVariablesButton_clicked();
    void checkTemplateVariablesButton();
    void updateMPIImplementationList();
    void setTemplateFile(const QString &path);
    void selectPage(QListWidgetItem *item);
    void showQueuePage();
    void showMPIPage();
    void showEditorPage();
    void showOrHideImplementation();
    void on_whatIsQuickRestartLabel_linkActivated(QString link);
    void on_debuggerName_currentIndexChanged(int index);
    void on_MPIImplementation_currentIndexChanged(int mpiIndex);
    void okClicked();
    void cancelClicked();
    void reqFileListClicked();
    void on_buttonBox_helpRequested();
    void on_templateFile_editingFinished();
    void on_templateFile_textChanged(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void morphToSingleProcess(bool single) override;

    // The form; the profiler's dialog hides rows of it.
    Ui::Options &form() const { return *ui; }

private:
    bool verifyJobRegExp();
    bool verifyFolders();
    // Portal and store queries of the pages.
    static bool hostHasBackendSupport();
    void fillDebuggerList();
    void selectStoredMpiImplementation();
    void fillColourSchemeList();
    void storeDebugger();
    void storeMpiImplementation();
    void updateLauncherRowEnabled();
    void setRootWorkersGroupsRow(bool rootWorkers);
    void setColourSchemeRowEnabled(bool autodetect);
    QString chooseFile(const QString &caption, const QString &directory, const QString &filter,
                       bool remote);
    int runModal(QDialog &dialog);

    std::unique_ptr<Ui::Options> ui;
    QHash<QListWidgetItem *, QWidget *> pageForItem;
    // The path fields' texts as the settings last filled them.
    QHash<const QLineEdit *, QString> loadedPaths;
    QMap<QString, QString> templateVariables;
    QString autoDetectText;
    bool templateFileEdited = false;
    bool running = false;
    // Whether the launch host answered the lists shown: when it did not, OK
    // keeps the stored choice rather than replacing it with a fallback.
    bool mpiListFetched = false;
    bool debuggerListFetched = false;
    // The display names of the colour scheme files, read again only when a
    // file's size or time changes: the list is refilled on every show.
    struct SchemeName
    {
        qint64 size = -1;
        QDateTime modified;
        QString name;
    };
    QHash<QString, SchemeName> schemeNames;
    ModalRunner mModalRunner;
    FileChooser mFileChooser;
};

// The debugger's options dialog.
class KIVOptionsDialog : public OptionsDialog
{
    Q_OBJECT

public:
    explicit KIVOptionsDialog(QWidget *parent = nullptr);
};
