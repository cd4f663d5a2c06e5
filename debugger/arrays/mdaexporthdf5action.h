#pragma once

#include "common/protocol/arrayexpression.h"
#include "debugger/arrays/mdaexportaction.h"

class MDArrayActor;

// An export that writes to a file it opens before the request goes out.
class MDAExportFileAction : public MDAExportAction
{
    Q_OBJECT

public:
    using MDAExportAction::MDAExportAction;

    virtual bool open(const QString &fileName) = 0;
};

// Writes the whole slice as one HDF5 dataset at the file's root, named
// after the expression, in the element's native type, from the binary runs
// the back ends send. Every HDF5 call and every run's byte count is
// checked: on the first failure the export stops, says "Export Error" and
// removes the incomplete file.
class MDAExportHDF5Action : public MDAExportFileAction
{
    Q_OBJECT

public:
    MDAExportHDF5Action(MDArrayActor *actor, const ArrayExpression &expression);
    ~MDAExportHDF5Action() override;

    bool open(const QString &fileName) override;
    // Refuses types that are not basic; otherwise asks for the slice.
    bool setType(const QString &type) override;
    void execute(Command *command, Response *response) override;

    bool hasFailed() const { return mFailed; }
    // The expression as a dataset name: a "/" would make HDF5 read a path of
    // groups, so it becomes "_".
    static QString datasetName(const QString &expression);

private:
    bool writeResponse(const ArrayResponse &response);
    void fail();
    bool closeAll();

    MDArrayActor *mActor;
    ArrayExpression mExpression;
    QString mFileName;
    long long mFile = -1;
    long long mDataspace = -1;
    long long mDataset = -1;
    bool mFailed = false;
};
