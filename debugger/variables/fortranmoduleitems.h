#pragma once

#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>

class FortranModulesPane;
class QTreeWidget;
struct VNodeVariables;

// The rows of the Fortran modules tree: a module opens into "Procedures" and
// "Variables", whose leaves are made from the back end's entries.

// One module (column 0: its name). It remembers the generation of the module
// list it came from, so that contents asked for before a rescan are dropped.
class FortranModule : public QTreeWidgetItem
{
public:
    FortranModule(QTreeWidgetItem *parent, FortranModulesPane *pane);

    // Asks for the module's contents on the first call only.
    void lazyEvaluate();
    // Entries of another generation are dropped; entries that do not read
    // are skipped.
    void addModuleEntries(const QStringList &procedures, const QStringList &variables,
                          unsigned int generation);
    // Appends the evaluation names of the module's variables, in row order.
    void retrieveModuleVariables(QStringList &names) const;
    // Whether the entry at index, or the first later one whose name has two
    // "::" parts, belongs to this module (any letter case); index is left at
    // that entry, or at the count when there is none.
    bool valueForThisModule(const VNodeVariables *record, int &index) const;
    // Takes the values of this module's variables from the shared index on,
    // in row order, while the entries name them exactly.
    void setValue(const VNodeVariables *record, int &index);
    unsigned int getCurrentGeneration() const { return mGeneration; }
    bool infoRequested() const { return mInfoRequested; }
    QTreeWidgetItem *getProcedures() const { return mProcedures; }
    QTreeWidgetItem *getVariables() const { return mVariables; }

private:
    FortranModulesPane *mPane;
    bool mInfoRequested = false;
    QTreeWidgetItem *mProcedures;
    QTreeWidgetItem *mVariables;
    unsigned int mGeneration;
};

// A procedure of a module; selecting it opens its file at its line.
class FortranModuleProcedure : public QTreeWidgetItem
{
public:
    FortranModuleProcedure(QTreeWidgetItem *parent, const QString &type, const QString &name,
                           const QString &fullPath, const int &lineNumber);

    QString getType() const { return mType; }
    QString getFullPath() const { return mFullPath; }
    int getLineNum() const { return mLineNumber; }

    // An entry "<type> <name>;<full path>;<line>;": the type gets " ()"
    // appended, and a leading "<module>::" (any letter case) leaves the name.
    static bool convertProcString(const QString &entry, const QString &module, QString &type,
                                  QString &name, QString &fullPath, int &lineNumber);

private:
    QString mType;
    QString mFullPath;
    int mLineNumber;
};

// A module variable (column 1: its value, "unknown" until one arrives).
class FortranModuleVariable : public QTreeWidgetItem
{
public:
    FortranModuleVariable(QTreeWidgetItem *parent, const QString &type, const QString &name,
                          const QString &evalName, const QString &secondField,
                          const QString &value);

    QString getType() const { return mType; }
    QString getEvalName() const { return mEvalName; }
    void setValue(const QString &value) { setText(1, value); }

    // An entry of at least three ";"-separated fields, the first the
    // declaration "<type words> <name>[bounds]": the bounds join the type,
    // and the evaluation name is qualified by the module unless the name
    // already names a scope.
    static bool convertVarString(const QString &entry, const QString &module, QString &type,
                                 QString &name, QString &evalName, QString &secondField,
                                 QString &value);

private:
    QString mType;
    QString mEvalName;
    QString mSecondField;
};

// The first child whose column 0 text is exactly the text; null for a null
// item or when none is. The tree form searches under the first top-level item.
QTreeWidgetItem *findTreeChild(const QTreeWidgetItem *item, const QString &text);
QTreeWidgetItem *findTreeChild(const QTreeWidget *tree, const QString &text);
