#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

// A path field with a browse button that asks through FileDialog. Names that
// hold a blank are written in double quotes; several names are separated by
// blanks. A cancelled dialog leaves the field as it was.
class FileSelectionWidget : public QWidget
{
    Q_OBJECT

public:
    enum Mode { ExistingDirectory = 0, OpenFile = 1, OpenFiles = 2, SaveFile = 3 };
    Q_ENUM(Mode)

    FileSelectionWidget(Mode mode, const QString &caption, const QString &directory,
                        const QString &filter, QWidget *parent = nullptr);

    QString selection() const;
    void setSelection(const QString &text);

private slots:
    void browseForExistingDirectory();
    void browseForOpenFile();
    void browseForOpenFiles();
    void browseForSaveFile();

private:
    void showName(const QString &name);

    QString mCaption;
    QString mDirectory;
    QString mFilter;
    QLineEdit *mLineEdit;
    QPushButton *mBrowseButton;
};
