#pragma once

// Shared by the code view and editor manager tests: a concrete editor over a
// real file, and question boxes answered from inside their own event loop.

#include "common/editor/codeeditor.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

// The least editor; its copy opens the same file under the same paths.
class TestEditor : public CodeEditor
{
public:
    explicit TestEditor(EditorHost *gui = nullptr, QWidget *parent = nullptr)
        : CodeEditor(gui, true, parent, "testEditor", false, nullptr)
    {
    }
    CodeEditor *clone(QWidget *parent) override
    {
        auto *copy = new TestEditor(mainGUI(), parent);
        copy->open(getLocalPath(), getDebugPath());
        if (isReadOnly())
            copy->setReadOnly(true);
        ++clones;
        return copy;
    }
    int clones = 0;

protected:
    void jumpToIdentifier(const QString &) override {}
};

// Answers question boxes with the given buttons, in order, from inside the
// box's own event loop, and keeps what each box said. Boxes that do not offer
// the next answer (a "Save Failed" report, say) are left alone.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers)
        : mAnswers(std::move(answers))
    {
        mTimer.setInterval(0);
        connect(&mTimer, &QTimer::timeout, this, &BoxAnswerer::answer);
        mTimer.start();
    }

    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButtons> offered;

private:
    void answer()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || mAnswers.isEmpty() || !box->button(mAnswers.first()))
            return;
        titles << box->windowTitle();
        texts << box->text();
        offered << box->standardButtons();
        box->button(mAnswers.takeFirst())->click();
    }

    QList<QMessageBox::StandardButton> mAnswers;
    QTimer mTimer;
};

inline void closeMessageBoxes()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox *>(widget))
            delete widget;
    }
}

// Writes a source file the test's user may read and write; its path, or a
// null text when it cannot be written.
inline QString writeTestFile(const QTemporaryDir &dir, const QString &name,
                             const QByteArray &contents)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(contents);
    return path;
}

Q_DECLARE_METATYPE(QMessageBox::StandardButton)
