#include "findinfilesdialog.h"

#include "findinfilesmodel.h"
#include "ui_findinfilesdialog.h"

#include "common/config/kivconfig.h"
#include "common/launch/findtool.h"
#include "common/portal/portal.h"
#include "common/projectfiles/projectfilesindex.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QTreeView>

#include <algorithm>

namespace {

// Hits arriving within this time show together: one insertion and one view
// update per batch keeps the window responsive under many hits.
constexpr int FlushIntervalMs = 50;

} // namespace

const char *const FindInFilesDialog::HelpPage
    = "kiv/source_code/find_files_or_functions.html#find-code-or-variables-in-files";

FindInFilesDialog::FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FindInFilesDialog>())
    , m_index(index)
    , m_model(new FindInFilesModel(this))
{
    ui->setupUi(this);

    ui->results->setModel(m_model);
    QHeaderView *header = ui->results->header();
    // Measuring the texts of a thousand rows on every batch of hits would
    // take most of the time of a large search: the columns fit the rows in
    // view.
    header->setResizeContentsPrecision(0);
    header->setSectionResizeMode(FindInFilesModel::NameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FindInFilesModel::LineColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FindInFilesModel::DirectoryColumn, QHeaderView::ResizeToContents);
    m_textColumnWidth = QFontMetrics(font()).horizontalAdvance(
        QStringLiteral("hereisasortofreasonablelengthofsourcethatonemightseeinafile"));
    header->resizeSection(FindInFilesModel::TextColumn, m_textColumnWidth);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (column == FindInFilesModel::TextColumn && !m_fittingColumns)
            m_textColumnSetByUser = true;
    });
    ui->results->setSortingEnabled(true);
    ui->results->sortByColumn(FindInFilesModel::NameColumn, Qt::AscendingOrder);

    ui->findString->setCompleter(nullptr);
    if (KIVConfig *config = KIVConfig::getInstance())
        ui->findString->setModel(config->getRecentlyUsedFindInFiles());

    connect(ui->results, &QAbstractItemView::clicked, this, &FindInFilesDialog::clicked);
    connect(ui->mSearchButton, &QPushButton::clicked, this,
            &FindInFilesDialog::searchButtonClicked);

    m_flushTimer.setSingleShot(true);
    m_flushTimer.setInterval(FlushIntervalMs);
    connect(&m_flushTimer, &QTimer::timeout, this, &FindInFilesDialog::flushHits);

    ui->progressBar->hide();
    ui->errorLabel->hide();
}

// A finder still searching goes with the dialog, and its worker with it.
FindInFilesDialog::~FindInFilesDialog() = default;

std::pair<QString, bool> FindInFilesDialog::searchPattern(const QString &text, bool regular,
                                                          bool wholeWords)
{
    if (!wholeWords)
        return {text, regular};
    const QString word = regular ? text : QRegularExpression::escape(text);
    return {QStringLiteral("\\b(%1)\\b").arg(word), true};
}

void FindInFilesDialog::clicked(const QModelIndex &index)
{
    if (!index.isValid() || index.model() != m_model)
        return;
    // The path the hit came with: joining directory and name again would
    // turn a file in "/" into "//x" and a relative one into "/x".
    emit jumpTo(m_model->path(index.row()), m_model->line(index.row()));
}

void FindInFilesDialog::searchButtonClicked()
{
    // While a search runs the button reads "Cancel" and always stops it.
    if (m_searching) {
        stopSearch();
        return;
    }
    if (ui->findString->currentText().isEmpty())
        return;
    startSearch();
}

void FindInFilesDialog::setProgress(int done, int total)
{
    if (total == 0)
        return;
    const float percent = float(done) / float(total) * 100.0f;
    // Figures a finder should never send are ignored rather than converted.
    if (!(percent >= 0.0f && percent <= 100.0f))
        return;
    const int value = int(percent);
    if (value != ui->progressBar->value())
        ui->progressBar->setValue(value);
}

void FindInFilesDialog::addHit(const QString &filename, int line, const QString &text)
{
    m_model->addHit(filename, line, text);
    if (!m_flushTimer.isActive())
        m_flushTimer.start();
}

void FindInFilesDialog::flushHits()
{
    m_flushTimer.stop();
    m_model->commit();
    fitColumns();
}

void FindInFilesDialog::fitColumns()
{
    if (m_textColumnSetByUser)
        return;
    QTreeView *results = ui->results;
    QHeaderView *header = results->header();
    // The tree view's own measure of a column's rows (the rows in view).
    auto *view = static_cast<QAbstractItemView *>(results);
    const auto needed = [header, view](int column) {
        return std::max(header->sectionSizeHint(column), view->sizeHintForColumn(column));
    };
    // The other columns fit their contents where the matching lines can
    // spare the room: those give up what their own rows do not fill, up to
    // their usual width, and keep at least their header.
    const int others = needed(FindInFilesModel::NameColumn) + needed(FindInFilesModel::LineColumn)
        + needed(FindInFilesModel::DirectoryColumn);
    const int room = results->viewport()->width() - others;
    const int lines = std::min(m_textColumnWidth, needed(FindInFilesModel::TextColumn));
    const int width = std::max(lines, std::min(m_textColumnWidth, room));
    if (width == header->sectionSize(FindInFilesModel::TextColumn))
        return;
    m_fittingColumns = true;
    header->resizeSection(FindInFilesModel::TextColumn, width);
    m_fittingColumns = false;
}

void FindInFilesDialog::finished(int, int, int)
{
    flushHits();
    retireFinder();
    ui->progressBar->hide();
    m_searching = false;
    showSearchButtonState();
    emit searchFinished();
}

void FindInFilesDialog::reset()
{
    ui->progressBar->reset();
    m_flushTimer.stop();
    m_model->clear();
}

void FindInFilesDialog::startSearchForString(const QString &s)
{
    if (!s.isEmpty()) {
        if (m_searching)
            stopSearch();
        ui->findString->setEditText(s);
        startSearch();
    } else if (!m_searching) {
        ui->findString->clearEditText();
    }
    show();
}

void FindInFilesDialog::on_helpPushButton_clicked()
{
    emit launchAssistant(QString::fromLatin1(HelpPage));
}

void FindInFilesDialog::on_closePushButton_clicked()
{
    close();
}

void FindInFilesDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        showSearchButtonState();
        m_model->retranslate();
    }
    QDialog::changeEvent(event);
}

void FindInFilesDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitColumns();
}

void FindInFilesDialog::closeEvent(QCloseEvent *event)
{
    if (m_searching)
        stopSearch();
    QDialog::closeEvent(event);
}

void FindInFilesDialog::done(int result)
{
    if (m_searching)
        stopSearch();
    QDialog::done(result);
}

void FindInFilesDialog::startSearch()
{
    const QString text = ui->findString->currentText();
    const auto [pattern, regular] = searchPattern(text, ui->regExp->isChecked(),
                                                  ui->wholeWordsOnly->isChecked());
    // An expression that does not compile would find nothing and say
    // nothing: its error is shown instead, and no search starts.
    for (const QString &expression : {ui->regExp->isChecked() ? text : QString(),
                                      regular ? pattern : QString()}) {
        if (expression.isEmpty())
            continue;
        const QRegularExpression compiled(expression);
        if (!compiled.isValid()) {
            ui->errorLabel->setText(tr("Invalid regular expression: %1 (at character %2)")
                                        .arg(compiled.errorString())
                                        .arg(compiled.patternErrorOffset() + 1));
            ui->errorLabel->show();
            return;
        }
    }
    ui->errorLabel->hide();
    ui->errorLabel->clear();

    m_searching = true;
    showSearchButtonState();
    ui->progressBar->reset();
    ui->progressBar->show();

    m_findTool = std::make_unique<FindTool>(Portal::getSourceCodeReaderInstance(), nullptr);
    m_findTool->init(m_index ? m_index->getLocalPaths() : QStringList(), pattern, regular,
                     ui->caseSensitive->isChecked());
    FindTool *finder = m_findTool.get();
    connect(finder, &FindTool::progress, this, &FindInFilesDialog::setProgress);
    connect(finder, &FindTool::finished, this, &FindInFilesDialog::finished);
    connect(finder, &FindTool::hit, this, &FindInFilesDialog::addHit);
    connect(this, &FindInFilesDialog::cancelFind, finder, &FindTool::cancel);

    m_flushTimer.stop();
    m_model->clear();
    finder->start();
}

void FindInFilesDialog::stopSearch()
{
    emit cancelFind();
    // What was found so far stays in the list.
    flushHits();
    m_searching = false;
    showSearchButtonState();
    ui->progressBar->reset();
    ui->progressBar->hide();
    retireFinder();
}

void FindInFilesDialog::retireFinder()
{
    if (!m_findTool)
        return;
    // No signal of this finder reaches the dialog any more.
    m_findTool->disconnect(this);
    disconnect(this, nullptr, m_findTool.get(), nullptr);
    m_retiredFinders.push_back(std::move(m_findTool));
    // It may be the sender of the signal being handled: deleted on the next
    // turn of the event loop, or with the dialog.
    QTimer::singleShot(0, this, [this] { m_retiredFinders.clear(); });
}

void FindInFilesDialog::showSearchButtonState()
{
    ui->mSearchButton->setText(m_searching ? tr("Cancel") : tr("&Search"));
}
