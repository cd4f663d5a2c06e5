#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;
class QMouseEvent;

// The banner shown in place of a source file that could not be found where
// it was expected: it shows that path, lets the user look for the file with
// the source-code chooser, and offers help. Back and forward mouse buttons
// step through the navigation history.
class MissingFileWidget : public QFrame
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
    QLineEdit *pathEdit() const { return m_fileLineEdit; }

    // The back and forward mouse buttons step through the navigation
    // history; true when the event was one of them.
    bool handleForwardBackwardMouseButtons(QMouseEvent *event);

public slots:
    // Looks for the file with the source-code chooser, offering only files
    // whose names end with the missing file's name.
    void on_browsePushButton_clicked();
    void on_helpPushButton_clicked();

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
    QString m_debugPath;
    QLineEdit *m_fileLineEdit;
};
