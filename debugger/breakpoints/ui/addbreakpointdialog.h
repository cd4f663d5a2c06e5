#pragma once

#include "common/widgets/fixedheightdialog.h"
#include "debugger/breakpoints/simplebreakpoint.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class Breakpoint;
class Feedback;
class ProcessSpinBox;
class ProjectFilesIndex;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;
class SmallPlainTextEdit;

// Adds a breakpoint, tracepoint or watchpoint, or edits one. The kind,
// fixed at construction, decides which fields show. Accepting an addition
// hands a new breakpoint to the process-wide model; accepting an edit
// changes the breakpoint in place while only its hit limits (and a
// tracepoint's name and variables) changed, and otherwise makes a
// replacement that takes the old one's place once it is set. The dialog
// never deletes a breakpoint, and it may outlive both the project files
// index and the breakpoint it edits.
class AddBreakpointDialog : public FixedHeightDialog
{
    Q_OBJECT

public:
    // The index may be null.
    AddBreakpointDialog(SimpleBreakpoint::Type type, ProjectFilesIndex *index,
                        QWidget *parent = nullptr);
    ~AddBreakpointDialog() override;

    SimpleBreakpoint::Type type() const { return m_type; }

    void setFileAndLine(const QString &file, int line);
    // One variable a line.
    void setVariables(const QStringList &variables);
    // The frame in which a new watchpoint's expression is read.
    void setCurrentScope(const QString &scope);
    QString currentScope() const { return m_currentScope; }

    LanguageTag getSelectedLanguage() const;
    SimpleBreakpoint::WatchpointType selectedWatchpointType() const;
    // Anything but a read-only or write-only watchpoint (null included)
    // selects "Read and write".
    void selectWatchpointType(const Breakpoint *breakpoint);

public slots:
    // Makes the dialog the editor of the breakpoint; null changes nothing.
    virtual void loadBreakpointInfo(Breakpoint *breakpoint);
    // The entry of the group combo at that position.
    virtual void activateProcessGroup(int position);
    virtual void selectProcess(int rank);
    virtual void selectFile();
    virtual void helpRequested();
    virtual void checkOptions();

    // The new breakpoint, once the model holds it; null when there is no
    // current group or the model discarded it.
    Breakpoint *createBreakpoint();
    // Accepting an edit: the replacement when one was made, else null.
    Breakpoint *createOrModifyBreakpoint();
    // From now on accepting makes a replacement.
    void forceNewBreakpoint();

signals:
    void launchAssistant(QString page);

protected:
    void changeEvent(QEvent *event) override;
    // The button box renames its buttons after the dialog's own change
    // event; the kind's texts go back on them afterwards.
    bool event(QEvent *event) override;

private:
    void buildForm();
    void connectForm();
    void prepareForKind();
    void fillGroups();
    void hideOutOfGroupMode();
    void followFocus();
    void fillLanguages();
    void retranslate();
    void applyKindTexts();
    void applyNomenclature();
    void setStandardButtons(bool adding);
    void loadScope(const Breakpoint &breakpoint);
    void selectThread(int displayId);
    QString appliesToText() const;
    QStringList variablesFromField() const;
    void selectLanguage(LanguageTag language);

    const SimpleBreakpoint::Type m_type;
    QPointer<ProjectFilesIndex> m_index;
    Feedback *m_feedback = nullptr;
    QString m_currentScope;
    // Both set by loadBreakpointInfo; the first is cleared by the first
    // change that needs a replacement. Guarded: the breakpoint may be
    // deleted while the dialog is open.
    QPointer<Breakpoint> m_toModify;
    QPointer<Breakpoint> m_toReplace;
    bool m_editing = false;
    // Cleared only by forceNewBreakpoint: the guard alone cannot tell a
    // forced replacement from a deleted breakpoint.
    bool m_modifyInPlace = false;

    QGroupBox *m_locationGroup = nullptr;
    QRadioButton *m_lineRadio = nullptr;
    QLabel *m_fileLabel = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QToolButton *m_browseButton = nullptr;
    QLabel *m_lineLabel = nullptr;
    QSpinBox *m_lineSpin = nullptr;
    QRadioButton *m_functionRadio = nullptr;
    QLineEdit *m_functionEdit = nullptr;

    QGroupBox *m_appliesToGroup = nullptr;
    QGridLayout *m_appliesToLayout = nullptr;
    QLabel *m_groupLabel = nullptr;
    QComboBox *m_groupCombo = nullptr;
    QLabel *m_processLabel = nullptr;
    ProcessSpinBox *m_processSpin = nullptr;
    QLabel *m_threadLabel = nullptr;
    QComboBox *m_threadCombo = nullptr;

    QGroupBox *m_tracepointGroup = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLabel *m_variablesLabel = nullptr;
    SmallPlainTextEdit *m_variablesEdit = nullptr;

    QGroupBox *m_hitLimitsGroup = nullptr;
    QLabel *m_startAfterLabel = nullptr;
    QSpinBox *m_startAfterSpin = nullptr;
    QLabel *m_triggerEveryLabel = nullptr;
    QSpinBox *m_triggerEverySpin = nullptr;
    QLabel *m_stopAfterLabel = nullptr;
    QSpinBox *m_stopAfterSpin = nullptr;

    QCheckBox *m_conditionCheck = nullptr;
    QLabel *m_expressionLabel = nullptr;
    QLineEdit *m_expressionEdit = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_languageCombo = nullptr;
    QLabel *m_triggerLabel = nullptr;
    QComboBox *m_triggerCombo = nullptr;

    QDialogButtonBox *m_buttonBox = nullptr;
};
