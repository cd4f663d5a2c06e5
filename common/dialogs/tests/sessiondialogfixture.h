#pragma once

#include "common/config/kivconfig.h"
#include "common/dialogs/sessionquestions.h"
#include "common/dialogs/tests/optionsfixture.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>

#include <functional>
#include <memory>

class NamedFixtureTool : public FixtureTool
{
public:
    QString getFriendlyName() const override { return QStringLiteral("Strix Debugger"); }
};

// The session dialogs over a configuration store in a temporary directory
// and a scripted launch host as the portal; their questions are recorded
// and answered by the test instead of a user.
struct SessionDialogFixture
{
    SessionDialogFixture()
    {
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        config = std::make_unique<KIVConfig>(globals.scratchPath() + QStringLiteral("/system.config"),
                                             globals.scratchPath() + QStringLiteral("/user.config"));
    }
    ~SessionDialogFixture()
    {
        config.reset();
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    }

    QString path(const QString &name) const { return globals.scratchPath() + QLatin1Char('/') + name; }

    void answer(SessionQuestions &questions)
    {
        questions.setModalRunner([this](QDialog &modal) {
            if (auto *box = qobject_cast<QMessageBox *>(&modal))
                asked.append({box->windowTitle(), box->text(), {}, {}, false});
            else
                asked.append({modal.windowTitle(), {}, {}, {}, false});
            if (onModal)
                return onModal(modal);
            return int(QDialog::Rejected);
        });
        questions.setFileChooser([this](QWidget *, SessionQuestions::FileKind, const QString &caption,
                                        const QString &directory, const QString &filter) {
            asked.append({caption, {}, directory, filter, true});
            return chosenFiles.isEmpty() ? QStringList() : chosenFiles.takeFirst();
        });
    }

    // Presses the message box button with that text, as a user would.
    static int press(QDialog &modal, const QString &text)
    {
        auto *box = qobject_cast<QMessageBox *>(&modal);
        if (!box)
            return QDialog::Rejected;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == text && button->isEnabled()) {
                button->click();
                return box->result();
            }
        }
        return QDialog::Rejected;
    }

    ZorvaneGlobalsFixture globals;
    NamedFixtureTool tool;
    ScriptedLaunchHost host;
    std::unique_ptr<KIVConfig> config;
    QList<Asked> asked;
    // Answers of the file choosers, in order; none left: cancelled.
    QList<QStringList> chosenFiles;
    std::function<int(QDialog &)> onModal;
};
