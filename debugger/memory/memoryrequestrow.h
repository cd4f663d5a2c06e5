#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>

class MemoryTypeSelectorWidget;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;

// The row of controls both memory windows open with: how many processes to
// ask, the memory-kind filters, Refresh and the memory type selector. The
// window owns the widgets; this keeps them and what the two windows do alike
// with them.
class MemoryRequestRow
{
    Q_DECLARE_TR_FUNCTIONS(MemoryRequestRow)

public:
    // Makes the controls as children of the window, under the object names
    // the windows' callers find them by, and lays them out in a row.
    QHBoxLayout *build(QWidget *window);
    void retranslate();
    // Shows or hides the memory-kind filters and words the process label
    // to match.
    void filterVisibility(bool visible);
    void setRestricted(int value, int maximum);

    QLabel *restrictLabel = nullptr;
    QSpinBox *restrictSpinBox = nullptr;
    QLabel *processTextLabel = nullptr;
    QLabel *textLabelMemkind = nullptr;
    QCheckBox *showMemkind = nullptr;
    QCheckBox *showDefault = nullptr;
    QPushButton *mRefreshButton = nullptr;
    MemoryTypeSelectorWidget *memoryTypeWidget = nullptr;
};

// The row of buttons both memory windows close with: Help, the window's own
// buttons, Export, the status text and Close.
class MemoryButtonRow
{
    Q_DECLARE_TR_FUNCTIONS(MemoryButtonRow)

public:
    // Makes the controls as children of the window; ownButtons makes and
    // adds the window's own buttons after Help.
    QHBoxLayout *build(QWidget *window, const std::function<void(QHBoxLayout *)> &ownButtons = {});
    void retranslate();

    QPushButton *helpPushButton = nullptr;
    QPushButton *exportPushButton = nullptr;
    QLabel *mStatusLabel = nullptr;
    QPushButton *mCloseButton = nullptr;
};

// Asks for a CSV file and writes the text into it through a file beside it,
// renamed over it once whole, so a failed export never leaves half a file
// where a whole one was; a failure shows "Export Error". The text is made
// only once a file was chosen.
void exportCsvToFile(QWidget *parent, const std::function<QString()> &text);
// The file dialog of those exports; empty when it was cancelled.
QString askCsvExportFile(QWidget *parent);
// The "Export Error" box's title and text.
QString csvExportErrorTitle();
QString csvExportErrorText();
