#pragma once

#include "debugger/session/morphable.h"
#include "debugger/values/memorytype.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class Command;
class Response;
class QComboBox;
class QHBoxLayout;
class QLabel;

namespace Ui {
class MemoryTypeSelectorWidget;
}

// "Allocations from:" and the memory types the back ends report (host,
// persistent memory, each GPU): the memory views pass the chosen one with
// their own requests.
class MemoryTypeSelectorWidget : public QWidget, public Morphable
{
    Q_OBJECT

public:
    explicit MemoryTypeSelectorWidget(QWidget *parent = nullptr);
    ~MemoryTypeSelectorWidget() override;

    // Host, device 0, until an answer arrived.
    MemoryType memoryType() const;
    // Selects the entry of that exact display text; nothing when none.
    void setSelectedMemoryType(const QString &text);
    QStringList memoryTypeDisplayStrings() const;
    static QString displayStringFromMemoryType(MemoryType type);

signals:
    // The user picked another entry; rebuilding the list does not count.
    void memoryTypeChanged();

public slots:
    void refresh();

private slots:
    void populateMemoryTypes(Command *command, Response *response);
    void on_combo_currentIndexChanged(int index);

private:
    void sendMemoryTypesRequest();
    void updateCombos();

    std::unique_ptr<Ui::MemoryTypeSelectorWidget> ui;
    std::vector<MemoryType> memoryTypes;
};
