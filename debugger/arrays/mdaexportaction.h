#pragma once

#include "debugger/session/actorbase.h"

#include <QString>

class MDASetTypeAction;

// The base of the actions that write the whole slice somewhere (a file, the
// 3D view): each first learns the slice's element type and maps it to the
// HDF5 type its values are written as.
class MDAExportAction : public ActorAction
{
    Q_OBJECT

public:
    // The value of a type that is not a basic type.
    static constexpr long long notBasic = -1;

    explicit MDAExportAction(ActorBase *actor);
    ~MDAExportAction() override;

    // Stores the type text and its HDF5 type; derived actions accept or
    // refuse it (false ends the export).
    virtual bool setType(const QString &type);
    const QString &typeText() const { return mTypeText; }
    long long hdf5Type() const { return mHdf5Type; }

    // The HDF5 type of a debugger's type name, notBasic for pointers,
    // arrays, references inside types, derived types and unknown names.
    static long long hdf5TypeForName(const QString &type);
    // The process-wide compound types of complex numbers.
    static long long complexFloatType();
    static long long complexDoubleType();
    static long long complexLongDoubleType();
    static bool isComplexType(long long hdf5Type);

    // The question for the slice's element type, made on the first call;
    // it hands its answer to setType.
    Action *setTypeAction();
    bool hasTypeQuestion() const { return mTypeQuestion; }

private:
    friend class MDASetTypeAction;
    MDASetTypeAction *mTypeQuestion = nullptr;
    long long mHdf5Type = notBasic;
    QString mTypeText;
};

// The "get type" question of an export: its answer goes to the export's
// setType, and a refused type ends the export. Each side forgets the other
// when it goes.
class MDASetTypeAction : public Action
{
    Q_OBJECT

public:
    explicit MDASetTypeAction(MDAExportAction *exportAction);
    ~MDASetTypeAction() override;

    void execute(Command *command, Response *response) override;

private:
    friend class MDAExportAction;
    MDAExportAction *mExport;
};
