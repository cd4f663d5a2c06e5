// The Job Submission page: the queue template, its commands and parameters,
// and quick restart.
#include "optionsdialog.h"

#include "optionsdialogform.h"

#include "common/portal/portal.h"
#include "common/run/templatedialog.h"
#include "common/run/templateparser.h"
#include "common/startup/branding.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWhatsThis>

// Without a portal the text is given back unexpanded, and an empty text stays empty; callers test
// for that.
QString OptionsDialog::getExpandedTemplateFile() const
{
    const QString text = ui->templateFile->text();
    Portal *portal = Portal::getInstance();
    return portal && !text.isEmpty() ? portal->expandVariables(text) : text;
}

// The parameters can be edited only while the named template exists on the host, so this has to be
// called after each change of the file.
void OptionsDialog::checkTemplateVariablesButton()
{
    const QString path = getExpandedTemplateFile();
    Portal *portal = Portal::getInstance();
    ui->templateVariablesButton->setEnabled(!path.isEmpty() && portal && portal->fileExists(path));
}

// Copies the commands a template declares into their fields.
void OptionsDialog::parseTemplateFile()
{
    // Cleared even if the load fails below, so leaving the field again without typing does not
    // parse the same text twice.
    templateFileEdited = false;
    const QString path = getExpandedTemplateFile();
    if (path.isEmpty())
        return;
    TemplateParser parser;
    if (!parser.load(path))
        return;
    const struct
    {
        const char *attribute;
        QLineEdit *field;
    } fields[] = {
        {"submit", ui->submitCommand},
        {"display", ui->displayCommand},
        {"cancel", ui->cancelCommand},
        {"job regexp", ui->jobRegExp},
    };
    for (const auto &entry : fields) {
        const QString value = parser.getAttribute(QLatin1String(entry.attribute));
        // Only attributes the template gives are taken over: one that declares just "submit"
        // replaces the submit command and leaves the other three fields as they were.
        if (!value.isEmpty())
            entry.field->setText(value);
    }
}

void OptionsDialog::setTemplateFile(const QString &path)
{
    // This may raise templateFileEdited through textChanged; parseTemplateFile clears it again.
    ui->templateFile->setText(path);
    parseTemplateFile();
    checkTemplateVariablesButton();
}

void OptionsDialog::on_templateFile_textChanged(const QString &)
{
    templateFileEdited = true;
}

void OptionsDialog::on_templateFile_editingFinished()
{
    // A line edit reports the end of editing on Return or on losing the focus, even if nothing was
    // typed. Parsing then would overwrite commands the user has changed by hand.
    if (!templateFileEdited)
        return;
    parseTemplateFile();
    checkTemplateVariablesButton();
}

// Starts in the folder of the current template, or in "templates" under the portal's kivPath when
// the field is empty. The file is chosen on the launch host, and cancelling changes nothing.
void OptionsDialog::reqTempListClicked()
{
    QString start;
    if (!ui->templateFile->text().isEmpty()) {
        start = QFileInfo(getExpandedTemplateFile()).path();
    } else if (Portal *portal = Portal::getInstance()) {
        start = QDir(portal->kivPath()).filePath(QStringLiteral("templates"));
    }
    const QString chosen = chooseFile(QStringLiteral("Choose Queue Template File"), start,
                                      QStringLiteral("Queue Template File (*.qtf)"), true);
    if (chosen.isEmpty())
        return;
    ui->templateFile->setText(chosen);
    parseTemplateFile();
    checkTemplateVariablesButton();
}

// Edits the working copy of the parameters. Only an accepted dialog replaces it, and okClicked is
// what puts it into the store.
void OptionsDialog::templateVariablesButton_clicked()
{
    TemplateDialog dialog(nullptr, nullptr, true);
    dialog.load(getExpandedTemplateFile());
    dialog.setValues(templateVariables);
    if (runModal(dialog) == QDialog::Accepted)
        templateVariables = dialog.getValues();
}

// Shows the explanation at the mouse pointer; the link's target is not used.
void OptionsDialog::on_whatIsQuickRestartLabel_linkActivated(QString)
{
    QWhatsThis::showText(
        QCursor::pos(),
        QStringLiteral("<p>%1 allows you to quickly restart a job without resubmitting it to the "
                       "queue if your MPI implementation supports it.</p><p>In order to use quick "
                       "restart, your queue template file must use <tt>AUTO_LAUNCH_TAG</tt> to "
                       "execute your job.</p>")
            .arg(QString::fromUtf8(Branding::SuiteName)),
        ui->whatIsQuickRestartLabel);
}
