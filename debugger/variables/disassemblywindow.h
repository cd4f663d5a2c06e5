#pragma once

#include "debugger/responses/disassemblyresponse.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <limits>

class DisassemblyActor;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The "Disassembly" window over its actor: the symbol to disassemble, the
// instructions of the answer, and the current instruction selected.
class DisassemblyWindow : public QDialog
{
    Q_OBJECT

public:
    // The actor is not owned.
    DisassemblyWindow(DisassemblyActor *actor, QWidget *parent);
    ~DisassemblyWindow() override;

    bool hasDisassembly() const;
    QString symbolText() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void symbolChanged(const QString &symbol);
    void disassembly(const QList<DisassemblyResponse::Instruction> &instructions);
    void currentInstructionAddressChanged(quint64 address);
    void disassemblyFailed(const QString &symbol, const QString &error);
    void updateSelectedLine();
    void disassemble();

private:
    QPointer<DisassemblyActor> mActor;
    QLineEdit *mSymbol = nullptr;
    QTreeWidget *mInstructions = nullptr;
    QMap<quint64, QTreeWidgetItem *> mRows;
    quint64 mCurrentAddress = std::numeric_limits<quint64>::max();
    bool mEditing = false;
};
