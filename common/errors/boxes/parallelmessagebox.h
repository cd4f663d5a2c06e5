#pragma once

#include "common/utils/compactset.h"

#include <QMessageBox>
#include <QString>

class QAbstractButton;

// One message box for a message that many processes may report: it gathers
// the reporting processes (or counts repeats of reports that name none) and
// puts them in front of the message, offers a Help button, an extra action
// button and resizable details, writes its content to the logbook when it
// closes (in an offline run also when it goes while shown) and answers
// itself in offline runs.
class ParallelMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit ParallelMessageBox(QWidget *parent, const char *name = nullptr);
    ~ParallelMessageBox() override;

    void setKey(const QString &key) { m_key = key; }
    QString key() const { return m_key; }
    CompactSet<int> processes() const { return m_processes; }
    unsigned repeatCount() const { return m_repeatCount; }
    QString helpPage() const { return m_helpPage; }
    QAbstractButton *helpButton() const { return m_helpButton; }
    // The shown text, with any pending process or repeat update applied.
    QString currentText()
    {
        rebuildText();
        return text();
    }

    void setDetailedText(const QString &text);
    void addExtraButton(const QString &label);
    // An empty page removes the Help button.
    void setHelp(const QString &page);

signals:
    void closed();
    void deleting(const QString &key);
    void extraButtonClicked(const QString &label);
    void launchAssistant(const QString &helpLink);

public slots:
    // Automatic text: shown as rich text when it looks like it.
    void setMessage(const QString &message, QMessageBox::Icon icon,
                    Qt::TextFormat format = Qt::AutoText);
    void addProcessSet(const CompactSet<int> &ranks);
    void clear();
    void setVisible(bool visible) override;
    void hide();
    void showCancelButton();
    void ref(int count = 1);
    void nonInteractiveAnswer();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private slots:
    void onExtraButtonClicked();
    void updateSizeConstraints(bool detailsVisible);
    void helpButtonClicked();
    void handleLinkActivation(const QString &link);

private:
    // The text of the box: the process list or repeat count, then the message.
    void updateText();
    // Builds that text now when an update is pending.
    void rebuildText();
    // Writes the box as shown to the logbook.
    void logContent() const;
    QWidget *detailsWidget() const;

    QString m_key;
    CompactSet<int> m_processes;
    QString m_message;
    bool m_richText = false;
    unsigned m_repeatCount = 0;
    QString m_helpPage;
    QAbstractButton *m_helpButton = nullptr;
    bool m_textUpdatePending = false;
};
