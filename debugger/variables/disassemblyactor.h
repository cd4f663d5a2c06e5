#pragma once

#include "debugger/responses/disassemblyresponse.h"
#include "debugger/session/actorbase.h"

#include <QList>
#include <QString>

class Command;
class Response;

// An instruction address; all 64 bits set stands for none.
using Address = quint64;

// Disassembles a symbol in the current (or first ready) process, one request
// at a time, and announces the current instruction address, for the
// disassembly window over it.
class DisassemblyActor : public Actor
{
    Q_OBJECT

public:
    explicit DisassemblyActor(QObject *parent = nullptr);
    ~DisassemblyActor() override;

    // Disassembles the text as it stands; the debugger takes an empty text
    // for the function the process stands in.
    void setSymbol(const QString &symbol);
    // The same with the text in single quotes, so that the debugger takes a
    // C++ name with blanks or colons whole.
    void setSymbolAndQuote(const QString &symbol);
    QString symbol() const { return mSymbol; }

signals:
    void symbolChanged(const QString &symbol);
    void disassembly(const QList<DisassemblyResponse::Instruction> &instructions);
    void allBusy();
    void currentInstructionAddressChanged(Address address);
    void disassemblyFailed(const QString &symbol, const QString &error);

public slots:
    void updateValueWatcher();
    void disassemblyResponse(Command *command, Response *response);

private:
    QString mSymbol;
};
