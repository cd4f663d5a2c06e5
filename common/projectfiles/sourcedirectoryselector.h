#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Source Directory Selector": the ordered list of directories searched
// for sources missing from their compile-time place, and whether they are
// searched recursively. Its owner fills it and reads it back.
class SourceDirectorySelector : public QDialog
{
    Q_OBJECT

public:
    SourceDirectorySelector(QWidget *parent = nullptr, const char *name = nullptr,
                            bool modal = false, Qt::WindowFlags flags = {});

    bool isRecursive() const;
    void setRecursive(bool recursive);

signals:
    void launchAssistant(const QString &page);

public slots:
    virtual void addItem(const QString &directory);
    virtual void addClicked();
    virtual void deleteClicked();
    virtual void clearClicked();
    virtual void upClicked();
    virtual void downClicked();
    virtual void dirSelectClicked();
    virtual void addStringList(const QStringList &directories);
    virtual QStringList getDirectories();
    void dirNameChanged();
    void dirListSelectionChanged();
    void deleteButtonStatusNeedsToBeChanged();
    void on_buttonBox_helpRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The directory chooser; null when cancelled.
    virtual QString askForDirectory(const QString &start);

private:
    void retranslate();

    QLabel *textHeader;
    QLabel *textLabel1;
    QLineEdit *dirName;
    QPushButton *dirSelect;
    QPushButton *addButton;
    QCheckBox *recursive;
    QListWidget *dirList;
    QPushButton *deleteButton;
    QPushButton *clearButton;
    QPushButton *upButton;
    QPushButton *downButton;
    QDialogButtonBox *buttonBox;
};
