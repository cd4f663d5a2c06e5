#pragma once

#include "debugger/responses/disassemblyresponse.h"
#include "debugger/variables/disassemblyactor.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

#include <limits>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class ReadOnlySelectionTreeWidget;

// The "Disassembly" window over its actor: the symbol to disassemble, the
// instructions of the answer (address, offset, bytes, text), and the row of
// the current instruction selected. The whole application shows the busy
// cursor while the actor's request is out.
class DisassemblyWindow : public QDialog
{
    Q_OBJECT

public:
    static inline const QString HelpPage =
            QStringLiteral("kiv/variables_and_data/disassembly.html#disassembly");

    // The actor is not owned.
    DisassemblyWindow(DisassemblyActor *actor, QWidget *parent);
    ~DisassemblyWindow() override;

    bool hasDisassembly() const;
    QString symbolText() const;
    Address currentInstructionAddress() const { return mCurrentAddress; }
    // Whether this window set the application's busy cursor.
    bool showsBusyCursor() const { return mBusyCursor; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void symbolChanged(const QString &symbol);
    void disassembly(const QList<DisassemblyResponse::Instruction> &instructions);
    void busy();
    void idle();
    void allBusy();
    void currentInstructionAddressChanged(Address address);
    void disassemblyFailed(const QString &symbol, const QString &error);
    void updateSelectedLine();
    void disassemble();
    void helpPushButton_clicked();

private:
    void restoreCursor();

    // The form.
    QLineEdit *mSymbolLineEdit = nullptr;
    QPushButton *mDisassembleButton = nullptr;
    ReadOnlySelectionTreeWidget *mInstructions = nullptr;
    QDialogButtonBox *mButtonBox = nullptr;

    QPointer<DisassemblyActor> mActor;
    Address mCurrentAddress = std::numeric_limits<Address>::max();
    QMap<Address, QTreeWidgetItem *> mRows;
    bool mEditing = false;
    bool mBusyCursor = false;
};
