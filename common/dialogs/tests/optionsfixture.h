#pragma once

#include "common/config/editorconfig.h"
#include "common/config/kivconfig.h"
#include "common/dialogs/optionsdialog.h"
#include "debugger/session/morphable.h"
#include "common/startup/zorvanetool.h"
#include "testing/scriptedlaunchhost.h"
#include "testing/zorvaneglobalsfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

// The debugger tool, with its window logic up, so that mode broadcasts
// reach the dialog.
class FixtureTool : public ZorvaneTool
{
public:
    QString getCanonicalName() const override { return QStringLiteral("kiv"); }
    bool isLogicInitialised() const override { return true; }
};

template<typename T> T *child(const QObject *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

// One question the dialog asked: a message box or a file chooser.
struct Asked
{
    QString title;
    QString text;
    QString directory;
    QString filter;
    bool remote = false;
};

// A configuration store over two files of a temporary directory, a scripted
// launch host as the portal, and the dialog's questions answered from
// scripts instead of by a user.
struct OptionsFixture
{
    OptionsFixture()
    {
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(&tool);
        Morphable::setSingleProcessMode(false);
        Morphable::updateNow();
        config = std::make_unique<KIVConfig>(systemFile(), userFile());
    }
    ~OptionsFixture()
    {
        config.reset();
        ZorvaneTool::setInitialToolForUnitTest_DoNotUseInProductionCode(nullptr);
    }

    QString systemFile() const { return globals.scratchPath() + QStringLiteral("/system.config"); }
    QString userFile() const { return globals.scratchPath() + QStringLiteral("/user.config"); }
    bool written() const { return QFile::exists(systemFile()) || QFile::exists(userFile()); }
    // Both files as written, system first.
    QString writtenText() const
    {
        QString text;
        for (const QString &path : {systemFile(), userFile()}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    QString userStylesDir() const
    {
        const QString dir = globals.localConfigDir() + QStringLiteral("/styles");
        QDir().mkpath(dir);
        return dir;
    }

    std::unique_ptr<OptionsDialog> makeDialog()
    {
        auto dialog = std::make_unique<KIVOptionsDialog>();
        dialog->setModalRunner([this](QDialog &modal) {
            if (auto *box = qobject_cast<QMessageBox *>(&modal))
                asked.append({box->windowTitle(), box->text(), {}, {}, false});
            else
                asked.append({modal.windowTitle(), {}, {}, {}, false});
            if (onModal)
                return onModal(modal);
            return int(QMessageBox::No);
        });
        dialog->setFileChooser([this](QWidget *, const QString &caption, const QString &directory,
                                      const QString &filter, bool remote) {
            asked.append({caption, {}, directory, filter, remote});
            return chosenFiles.isEmpty() ? QString() : chosenFiles.takeFirst();
        });
        return dialog;
    }

    // Stores an appearance the dialog's lists hold (the first font family the
    // list offers), so that only a change made by a test counts as one.
    void settleAppearance(OptionsDialog *dialog)
    {
        config->setStyle(QStringLiteral("Default"));
        config->setGlobalFontName(child<QFontComboBox>(dialog, "globalFontName")->itemText(0));
        dialog->setCurrentValues();
    }

    ZorvaneGlobalsFixture globals;
    FixtureTool tool;
    ScriptedLaunchHost host;
    std::unique_ptr<KIVConfig> config;
    QList<Asked> asked;
    // Answers of the file choosers, in order; none left: cancelled.
    QStringList chosenFiles;
    // Runs for every modal dialog; by default a box is answered No.
    std::function<int(QDialog &)> onModal;
};

inline QString writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

// The information boxes the dialog shows (they do not block).
inline QList<QMessageBox *> infoBoxes(const QWidget *dialog)
{
    QList<QMessageBox *> boxes;
    for (QMessageBox *box : dialog->findChildren<QMessageBox *>()) {
        if (box->windowTitle() == QLatin1String("Appearance Options Changed"))
            boxes.append(box);
    }
    return boxes;
}
