#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <memory>
#include <utility>
#include <vector>

class FindInFilesModel;
class FindTool;
class ProjectFilesIndex;
class QModelIndex;

namespace Ui {
class FindInFilesDialog;
}

// Searches every source file of the project files index for a text or a
// regular expression and lists the matching lines; a click on a hit asks for
// that file and line. The search runs where the sources live, in a finder
// behind the source-code portal, which reports hits, progress and its end as
// signals. The main window makes one dialog for the whole run.
class FindInFilesDialog : public QDialog
{
    Q_OBJECT

public:
    static const char *const HelpPage;

    FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent = nullptr);
    ~FindInFilesDialog() override;

    // The pattern handed to the finder for a text as typed: a whole-word
    // search wraps it in word boundaries, escaping a plain text first, and
    // is then always a regular expression (the second member).
    static std::pair<QString, bool> searchPattern(const QString &text, bool regular,
                                                  bool wholeWords);

    bool isSearching() const { return m_searching; }
    FindInFilesModel *resultsModel() const { return m_model; }

signals:
    void jumpTo(const QString &path, int line);
    void cancelFind();
    void searchFinished();
    void launchAssistant(const QString &page);

public slots:
    void clicked(const QModelIndex &index);
    void searchButtonClicked();
    void setProgress(int done, int total);
    void addHit(const QString &filename, int line, const QString &text);
    void finished(int hits, int lines, int files);
    // Clears the progress and the hits; a running search goes on.
    void reset();
    // A search for s at once (stopping one that runs); with an empty s only
    // the find field is cleared, when no search runs. Shows the dialog.
    void startSearchForString(const QString &s);
    // Connected by name to the buttons of these names.
    void on_helpPushButton_clicked();
    void on_closePushButton_clicked();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Escape and closing both end here: a running search stops first.
    void done(int result) override;

private:
    void startSearch();
    void stopSearch();
    // The finder is let go of after the signal being delivered returns.
    void retireFinder();
    void showSearchButtonState();
    void flushHits();
    // Gives the other columns their contents' width out of that of the
    // matching lines, while the user has not sized that column.
    void fitColumns();

    std::unique_ptr<Ui::FindInFilesDialog> ui;
    ProjectFilesIndex *m_index;
    std::unique_ptr<FindTool> m_findTool;
    std::vector<std::unique_ptr<FindTool>> m_retiredFinders;
    bool m_searching = false;
    FindInFilesModel *m_model;
    // Hits reach the list in batches, one per tick while they arrive.
    QTimer m_flushTimer;
    // The matching lines' usual width, in the dialog's font.
    int m_textColumnWidth = 0;
    bool m_textColumnSetByUser = false;
    bool m_fittingColumns = false;
};
