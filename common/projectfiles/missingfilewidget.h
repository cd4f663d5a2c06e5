#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// The page shown in place of a source file that could not be read: it says
// which file is missing and lets the user name a local copy of it, step
// through the navigation history or read the help on source files.
class MissingFileWidget : public QWidget
{
    Q_OBJECT

public:
    // The help page that explains where source files are looked for.
    static inline const QString HelpPage = QStringLiteral("source-files.html");

    explicit MissingFileWidget(const QString &debugPath, QWidget *parent = nullptr);
    ~MissingFileWidget() override;

    QString debugPath() const { return m_debugPath; }
    QLineEdit *pathEdit() const { return m_pathEdit; }

signals:
    void localPathSelected(const QString &localPath);
    void goBackInNavigationHistory();
    void goForwardInNavigationHistory();
    void launchAssistant(const QString &page);

private:
    void browse();
    void choose();

    QString m_debugPath;
    QLineEdit *m_pathEdit;
    QPushButton *m_openButton;
};
