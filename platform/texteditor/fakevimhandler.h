#pragma once

#include <QHash>
#include <QObject>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariant>

namespace TextEditor {
namespace FakeVim {

// Settings of the vi emulation, by number. Item 0 switches it on.
enum FakeVimSettingCode { ConfigUseFakeVim = 0 };

class FakeVimSetting : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);

signals:
    void valueChanged(const QVariant &value);

private:
    QVariant m_value;
};

class FakeVimSettings : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Made on first request; null for a negative code.
    FakeVimSetting *item(int code);

private:
    QHash<int, FakeVimSetting *> m_items;
};

// The process-wide settings (GUI thread), made on first use.
FakeVimSettings *theFakeVimSettings();

// The vi emulation of one widget. The emulation itself is not part of this
// component: the handler carries the requests its owner answers, and its
// event filter passes every event on, so it never edits the text.
class FakeVimHandler : public QObject
{
    Q_OBJECT

public:
    explicit FakeVimHandler(QWidget *widget, QObject *parent = nullptr);
    ~FakeVimHandler() override;

    QWidget *widget() const { return m_widget; }
    void installEventFilter();
    void setCurrentFileName(const QString &fileName) { m_fileName = fileName; }
    QString currentFileName() const { return m_fileName; }
    // Shown in the command line; the owner hears it as commandBufferChanged.
    void showMessage(const QString &message);
    void enterCommandMode();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void commandBufferChanged(const QString &contents, int cursorPosition);
    void statusDataChanged(const QString &text);
    void extraInformationChanged(const QString &text);
    void selectionChanged(const QList<QTextEdit::ExtraSelection> &selection);
    void moveToMatchingParenthesis(bool *moved, bool *forward, QTextCursor *cursor);
    void indentRegion(int beginLine, int endLine, QChar typedChar);
    void checkForElectricCharacter(bool *result, QChar c);
    void requestSetBlockSelection(bool on);
    void requestHasBlockSelection(bool *on);
    void windowCommandRequested(int key);
    void findRequested(bool reverse);
    void findNextRequested(bool reverse);
    void handleExCommandRequested(bool *handled, const QString &command, bool bang,
                                  const QString &arguments, int count);
    void readOnlyDocumentTemporarilyModified();
    void readOnlyDocumentModified();

private:
    QWidget *m_widget;
    QString m_fileName;
    bool m_filterInstalled = false;
};

} // namespace FakeVim
} // namespace TextEditor
