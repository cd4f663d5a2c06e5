// The Code Viewer and Appearance pages.
#include "optionsdialog.h"

#include "optionsdialogform.h"

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "platform/texteditor/schemes/colorscheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The entry that stands for the built-in classic scheme (stored as "").
const QString ClassicScheme = QStringLiteral("Zorvane Classic");

} // namespace

int OptionsDialog::getTabSize() const
{
    return ui->tabSize->value();
}

// The text shown in the box, which okClicked stores as the font family.
QString OptionsDialog::getFontName() const
{
    return ui->fontName->currentText();
}

int OptionsDialog::getFontSize() const
{
    return ui->fontSize->value();
}

// The spin box clamps the value to its own range, so getTabSize may give back another number than
// the one set here. The same holds for setFontSize.
void OptionsDialog::setTabSize(int size)
{
    ui->tabSize->setValue(size);
}

void OptionsDialog::setFontSize(int size)
{
    ui->fontSize->setValue(size);
}

// The match is exact and case-sensitive. A family that is not in the list gives -1, which leaves
// no entry selected.
void OptionsDialog::setFontName(QString name)
{
    ui->fontName->setCurrentIndex(
        ui->fontName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void OptionsDialog::setColourSchemeRowEnabled(bool autodetect)
{
    ui->colourScheme->setEnabled(!autodetect);
    ui->labelColourScheme->setEnabled(!autodetect);
}

// Rebuilds the list and selects the stored scheme. The clear comes first, so without a
// configuration the list ends up empty.
void OptionsDialog::fillColourSchemeList()
{
    ui->colourScheme->clear();
    KIVConfig *config = KIVConfig::getInstance();
    EditorConfig *editor = config ? config->getEditorConfig() : nullptr;
    if (!editor)
        return;
    const QMap<QString, QString> schemes = editor->getColourSchemeList();
    QHash<QString, SchemeName> known;
    known.reserve(schemes.size());
    for (auto it = schemes.cbegin(); it != schemes.cend(); ++it) {
        const QFileInfo file(it.value());
        // A file not seen before gets a default entry of size -1, which no real file has, so its
        // name is read. If size and time both match, the remembered name is used and the file is
        // not opened.
        SchemeName entry = schemeNames.value(it.value());
        if (entry.size != file.size() || entry.modified != file.lastModified()) {
            entry.size = file.size();
            entry.modified = file.lastModified();
            entry.name = TextEditor::ColorScheme::readNameOfScheme(it.value());
        }
        // The map's key travels as the item's data: okClicked stores it and the search below
        // compares with it. The map's value is the path of the file.
        ui->colourScheme->addItem(entry.name, it.key());
        known.insert(it.value(), entry);
    }
    // Only the files offered now are remembered.
    schemeNames.swap(known);
    ui->colourScheme->addItem(ClassicScheme, QString(QLatin1String("")));
    const int stored = ui->colourScheme->findData(editor->getColourSchemeFile(false), Qt::UserRole,
                                                  Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A stored scheme that is no longer offered falls back to the classic entry, which was added
    // just above and is therefore found.
    ui->colourScheme->setCurrentIndex(
        stored >= 0
            ? stored
            : ui->colourScheme->findText(ClassicScheme, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The editor is picked on this machine, not the launch host. With "/usr/bin/vim" in the field the
// chooser starts in "/usr/bin"; cancelling keeps the text.
void OptionsDialog::reqEditorClicked()
{
    const QString text = ui->editor->text();
    const QString chosen
        = chooseFile(QStringLiteral("Choose Editor"),
                     text.isEmpty() ? QString() : QFileInfo(text).path(), QString(), false);
    if (!chosen.isEmpty())
        ui->editor->setText(chosen);
}
