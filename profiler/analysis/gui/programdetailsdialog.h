#pragma once

#include <QDialog>
#include <QHash>

class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTextEdit;

// Three texts about the profiled program, one page each, chosen from a list
// on the left: the profile's metadata, the environment of the launch and the
// plain-text report. It only shows what it is given; the owner keeps one and
// refills it.
class ProgramDetailsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProgramDetailsDialog(const QString &title, QWidget *parent = nullptr);
    ~ProgramDetailsDialog() override;

    // An empty environment or report hides its page's item until a later
    // call gives it text; the metadata page is shown.
    void setContents(const QString &metadata, const QString &environment, const QString &report);
    // The report page alone, for a report that came later; the page shown
    // stays.
    void setReport(const QString &report);
    void setPageToMetadataSummary();
    void setPageToEnvironment();
    void setPageToReport();

private slots:
    // An item without a page (null, when the list loses its current item)
    // leaves the page shown.
    void selectPage(QListWidgetItem *item);

private:
    QListWidget *mPageList = nullptr;
    QStackedWidget *mStack = nullptr;
    QTextEdit *mMetadataText = nullptr;
    QTextEdit *mEnvironmentText = nullptr;
    QTextEdit *mReportText = nullptr;
    QListWidgetItem *mMetadataItem = nullptr;
    QListWidgetItem *mEnvironmentItem = nullptr;
    QListWidgetItem *mReportItem = nullptr;
    QHash<QListWidgetItem *, QWidget *> mPages;
};
