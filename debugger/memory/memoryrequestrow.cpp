#include "debugger/memory/memoryrequestrow.h"

#include "common/widgets/filedialog.h"
#include "common/widgets/memorytypeselectorwidget.h"
#include "debugger/memory/memkindutil.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextStream>

#include <initializer_list>

QHBoxLayout *MemoryRequestRow::build(QWidget *window)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    restrictLabel = new QLabel(window);
    restrictLabel->setObjectName(QStringLiteral("restrictLabel"));
    restrictSpinBox = new QSpinBox(window);
    restrictSpinBox->setObjectName(QStringLiteral("restrictSpinBox"));
    restrictSpinBox->setRange(1, 64);
    restrictSpinBox->setValue(16);
    restrictLabel->setBuddy(restrictSpinBox);
    processTextLabel = new QLabel(window);
    processTextLabel->setObjectName(QStringLiteral("processTextLabel"));
    textLabelMemkind = new QLabel(window);
    textLabelMemkind->setObjectName(QStringLiteral("textLabelMemkind"));
    showMemkind = new QCheckBox(window);
    showMemkind->setObjectName(QStringLiteral("showMemkind"));
    showMemkind->setChecked(true);
    showDefault = new QCheckBox(window);
    showDefault->setObjectName(QStringLiteral("showDefault"));
    showDefault->setChecked(true);
    mRefreshButton = new QPushButton(window);
    mRefreshButton->setObjectName(QStringLiteral("mRefreshButton"));
    memoryTypeWidget = new MemoryTypeSelectorWidget(window);
    memoryTypeWidget->setObjectName(QStringLiteral("memoryTypeWidget"));
    for (QWidget *widget : std::initializer_list<QWidget *> {
             restrictLabel, restrictSpinBox, processTextLabel, textLabelMemkind, showMemkind,
             showDefault, mRefreshButton})
        row->addWidget(widget);
    row->addStretch();
    row->addWidget(memoryTypeWidget);
    return row;
}

void MemoryRequestRow::retranslate()
{
    restrictLabel->setText(tr("&Restrict to the top"));
    processTextLabel->setText(tr("processes"));
    textLabelMemkind->setText(tr("showing"));
    showMemkind->setText(tr("memkind"));
    showDefault->setText(tr("default memory"));
    mRefreshButton->setText(tr("&Refresh"));
    mRefreshButton->setShortcut(QKeySequence(tr("Alt+R")));
}

void MemoryRequestRow::filterVisibility(bool visible)
{
    textLabelMemkind->setVisible(visible);
    showMemkind->setVisible(visible);
    showDefault->setVisible(visible);
    processTextLabel->setText(MemkindUtil::buildFilterText(visible));
}

void MemoryRequestRow::setRestricted(int value, int maximum)
{
    restrictSpinBox->setMaximum(maximum);
    restrictSpinBox->setValue(value);
}

QHBoxLayout *MemoryButtonRow::build(QWidget *window,
                                    const std::function<void(QHBoxLayout *)> &ownButtons)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    helpPushButton = new QPushButton(window);
    helpPushButton->setObjectName(QStringLiteral("helpPushButton"));
    buttons->addWidget(helpPushButton);
    if (ownButtons)
        ownButtons(buttons);
    exportPushButton = new QPushButton(window);
    exportPushButton->setObjectName(QStringLiteral("exportPushButton"));
    mStatusLabel = new QLabel(window);
    mStatusLabel->setObjectName(QStringLiteral("mStatusLabel"));
    mStatusLabel->setIndent(2);
    mCloseButton = new QPushButton(window);
    mCloseButton->setObjectName(QStringLiteral("mCloseButton"));
    buttons->addWidget(exportPushButton);
    buttons->addWidget(mStatusLabel);
    buttons->addStretch();
    buttons->addWidget(mCloseButton);
    return buttons;
}

void MemoryButtonRow::retranslate()
{
    helpPushButton->setText(tr("&Help"));
    exportPushButton->setText(tr("&Export to Spreadsheet..."));
    mCloseButton->setText(tr("Close"));
    mCloseButton->setShortcut(QKeySequence(tr("Alt+C")));
}

QString askCsvExportFile(QWidget *parent)
{
    return FileDialog::getLocalSaveFileName(parent, MemoryRequestRow::tr("Export Data"), QString(),
                                            MemoryRequestRow::tr("Comma Separated Values (*.csv)"));
}

QString csvExportErrorTitle()
{
    return MemoryRequestRow::tr("Export Error");
}

QString csvExportErrorText()
{
    return MemoryRequestRow::tr("Could not open file for writing.\nMake sure you have write "
                                "access.");
}

void exportCsvToFile(QWidget *parent, const std::function<QString()> &text)
{
    const QString name = askCsvExportFile(parent);
    if (name.isEmpty())
        return;
    QSaveFile file(name);
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (written) {
        QTextStream stream(&file);
        stream << text();
        stream.flush();
        written = stream.status() == QTextStream::Ok && file.commit();
    }
    if (!written)
        QMessageBox::critical(parent, csvExportErrorTitle(), csvExportErrorText(), QMessageBox::Ok);
}
