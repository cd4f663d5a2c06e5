#pragma once

#include <QWidget>

class QTextBrowser;
class QUrl;

// The page a code view shows when no source file could be displayed: a
// help text in a browser. A relative link names a help page and is passed on
// as launchAssistant; an absolute one (the support address) goes to the
// desktop.
class FindingFilesWidget : public QWidget
{
    Q_OBJECT

public:
    explicit FindingFilesWidget(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString getText() const;
    QTextBrowser *browser() const { return m_textBrowser; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void achorClicked(const QUrl &link);

private:
    void retranslateUi();

    QTextBrowser *m_textBrowser;
};
