/*
 * Builds the shared options dialog and then hides seven of its form's widgets; they are hidden,
 * not deleted, so base-class code that reads or fills them still finds them.
 */
#include "profiler/mainwindow/lumoptionsdialog.h"

#include "common/dialogs/optionsdialogform.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

LUMOptionsDialog::LUMOptionsDialog(QWidget *parent) : OptionsDialog(parent)
{
    Ui::Options &ui = form();
    for (QWidget *widget : std::initializer_list<QWidget *> {
             ui.mRootWorkersCheckBox, ui.groupsFileLbl, ui.groupsFile, ui.reqFileList,
             ui.nodeFileLbl, ui.nodeListFile, ui.reqNodeFile})
        widget->hide();
}

LUMOptionsDialog::~LUMOptionsDialog() = default;
