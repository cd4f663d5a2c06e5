#pragma once

#include "common/protocol/arrayexpression.h"
#include "debugger/arrays/mdaexporthdf5action.h"

#include <QFile>
#include <QMap>
#include <QString>

class ArrayBlock;
class MDArrayActor;

// Writes the slice as a CSV list: a header line of the replacement
// variables and "value", then one line per element with its indices (from
// the expression's lower bounds) and its value.
class MDAExportListAction : public MDAExportFileAction
{
    Q_OBJECT

public:
    MDAExportListAction(MDArrayActor *actor, const ArrayExpression &expression);
    ~MDAExportListAction() override;

    bool open(const QString &fileName) override;
    void execute(Command *command, Response *response) override;

    bool hasFailed() const { return mFailed; }

private:
    // A file that could not be written is removed and reported once.
    void fail();

    MDArrayActor *mActor;
    ArrayExpression mExpression;
    QFile mFile;
    bool mFailed = false;
};

// Writes the slice as a CSV table laid out as the data table shows it.
// Answers arrive in any order and from any rank, so each block is spooled
// to a temporary file of its own; once every rank has answered the files
// are joined band by band into the table. The block files go however the
// export ends.
class MDAExportCSVAction : public MDAExportFileAction
{
    Q_OBJECT

public:
    explicit MDAExportCSVAction(MDArrayActor *actor);
    ~MDAExportCSVAction() override;

    bool open(const QString &fileName) override;
    void execute(Command *command, Response *response) override;
    // Joins the block files into the table and removes them.
    void finish();

    bool hasFailed() const { return mFailed; }
    // The block files not yet joined, by first row and first column.
    QStringList blockFileNames() const;

private:
    bool writeBlock(const ArrayBlock &block);
    void removeBlockFiles();
    void fail();

    MDArrayActor *mActor;
    QFile mFile;
    QMap<quint64, QMap<quint64, QString>> mBlockFiles;
    bool mFailed = false;
    bool mFinished = false;
};
