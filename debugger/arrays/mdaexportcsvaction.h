#pragma once

#include "common/protocol/arrayexpression.h"
#include "debugger/arrays/mdaexporthdf5action.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

class ArrayBlock;
class QTextStream;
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
// are joined band by band into the table, a few files at a time: a band of
// a dimension spread over a thousand ranks has a thousand blocks, more than
// a process may have open. A block that cannot be read back fails the
// export. The block files go however the export ends.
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

    // The most files the join has open at once, besides the table.
    static constexpr int filesAtOnce = 16;

private:
    bool writeBlock(const ArrayBlock &block);
    // Joins the band's block files, in column order, line by line into the
    // table; wider bands through rounds of joined parts in spool files.
    bool joinBand(const QStringList &blockFiles, QTextStream &out);
    // One line from each file, joined by ", ", for `lines` lines; with
    // lines -1 until the first file ends, and lines becomes their count.
    static bool joinLines(const QStringList &names, QTextStream &out, int &lines);
    void removeBlockFiles();
    // Without a text: the table could not be written.
    void fail(const QString &text = QString());

    MDArrayActor *mActor;
    QFile mFile;
    QMap<quint64, QMap<quint64, QString>> mBlockFiles;
    bool mFailed = false;
    bool mFinished = false;
};
