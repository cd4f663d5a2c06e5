#pragma once

#include "common/utils/position.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>

class ProjectFilesIndex;
class QAction;

// The actions on one identifier of a source file, as a submenu titled with
// the identifier: evaluate it, watch it, view it as an array, compare it
// across processes or threads, find it in files and, when the debugger
// knows it as a function, view its source and break in it. Each time it is
// about to be shown it rebuilds its entries and asks the current process
// for the identifier's type, whether it names a function and, for a plain
// variable, its value; the answers change the open menu in place. Each
// entry emits the signal of the same purpose; the menu changes nothing
// itself. Destroying the menu cancels its outstanding questions.
class IdentifierSubmenu : public QMenu
{
    Q_OBJECT

public:
    IdentifierSubmenu(QWidget *parent, const QString &identifier, const QString &fileName);
    ~IdentifierSubmenu() override;

    // Where a function the debugger names without a usable source place is
    // looked up; none: the debugger's answer stands as given.
    void setFileIndex(ProjectFilesIndex *index);
    ProjectFilesIndex *fileIndex() const;

    // Takes the place where the identifier is defined: a line above 0 offers
    // the jump there, a function name the breakpoint in it (and then the
    // entries for variables go off).
    void defineIdentifier(const Position &position);
    Position definition() const { return m_definition; }

    // Each shows its line with the text; an empty text changes nothing.
    void setTypeText(const QString &text);
    void setValueText(const QString &text);

    QString identifier() const { return m_identifier; }
    QString fileName() const { return m_fileName; }

    // Whether asking the debugger for the value of a text leaves the program
    // as it is: only names joined by ".", "->", "::" or "%", each possibly
    // subscripted by a name or a number. "i++", "x = 0" or "free(p)" would
    // change the program, so their value is never asked.
    static bool isPlainReference(const QString &text);

    // The entries of the latest opening (null before it, and while a menu
    // without a process is shown).
    QAction *typeEntry() const { return m_typeEntry; }
    QAction *valueEntry() const { return m_valueEntry; }
    QAction *jumpEntry() const { return m_jumpEntry; }
    QAction *breakpointEntry() const { return m_breakpointEntry; }
    QAction *watchEntry() const { return m_watchEntry; }
    QAction *viewArrayEntry() const { return m_viewArrayEntry; }
    QList<QAction *> variableEntries() const { return m_variableEntries; }

signals:
    void addToEvaluate(const QString &identifier);
    void addToWatches(const QString &identifier);
    void sendToCPC(const QString &identifier);
    void sendToCTC(const QString &identifier);
    void viewInMDA(const QString &identifier);
    void jumpTo(const QString &file, int line);
    void breakAtFunction(const QString &function, int line, const QString &file);
    void findInFiles(const QString &identifier);

public slots:
    void populate();
    void addVarToEvaluate();
    void addVarToWatches();
    void sendVarToCPC();
    void sendVarToCTC();
    void viewVarInMDA();
    void findInFiles();
    void jumpTo();
    void addBreakpointIn();

private:
    QAction *addEntry(const QString &text, void (IdentifierSubmenu::*slot)());
    void forgetEntries();

    QString m_identifier;
    QString m_fileName;
    Position m_definition;
    QAction *m_breakpointEntry = nullptr;
    QAction *m_jumpEntry = nullptr;
    QAction *m_typeEntry = nullptr;
    QAction *m_valueEntry = nullptr;
    QAction *m_watchEntry = nullptr;
    QAction *m_viewArrayEntry = nullptr;
    QList<QAction *> m_variableEntries;
    // Owned by the main window, which may replace it while the menu is open.
    QPointer<ProjectFilesIndex> m_fileIndex;
};
