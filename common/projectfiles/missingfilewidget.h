#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QMouseEvent;
class QPushButton;

// The page shown in place of a source file that could not be read: it says
// which file is missing and lets the user name a local copy of it, step
// through the navigation history or read the help on source files.
class MissingFileWidget : public QWidget
{
    Q_OBJECT

public:
    // The help page that explains where source files are looked for.
    static inline const QString HelpPage
        = QStringLiteral("kiv/source_code/finding_lost_source_files.html"
                         "#finding-lost-source-files");

    explicit MissingFileWidget(const QString &debugPath, QWidget *parent = nullptr);
    ~MissingFileWidget() override;

    QString debugPath() const { return m_debugPath; }
    QLineEdit *pathEdit() const { return m_pathEdit; }

    // The back and forward mouse buttons step through the navigation
    // history; true when the event was one of them.
    bool handleForwardBackwardMouseButtons(QMouseEvent *event);

public slots:
    // Looks for the file with the source-code chooser, offering only files
    // whose names end with the missing file's name.
    void on_browsePushButton_clicked();

signals:
    void localPathSelected(const QString &localPath);
    void goBackInNavigationHistory();
    void goForwardInNavigationHistory();
    void launchAssistant(const QString &page);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    // The chooser; null when cancelled.
    virtual QString chooseFile(const QString &caption, const QString &directory,
                               const QString &filter);

private:
    void choose();

    QString m_debugPath;
    QLineEdit *m_pathEdit;
    QPushButton *m_openButton;
};
