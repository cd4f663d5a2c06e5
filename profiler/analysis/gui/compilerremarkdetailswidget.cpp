/*
 * Builds the remarks panel and translates between its widgets and plain values. The two editable
 * combo boxes show the settings' own history models, so an entry added to a history appears in the
 * list at once. The kind boxes are kept in a map by kind, which lets the setter and the getter
 * walk them without naming a kind. A checked kind is embedded and an unchecked one excluded, so
 * both directions invert the state.
 */
#include "profiler/analysis/gui/compilerremarkdetailswidget.h"

#include "common/config/kivconfig.h"
#include "common/config/lumconfig.h"
#include "common/config/recentlyuseditemsmodel.h"
#include "common/widgets/filedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Null while there is no KIVConfig instance. The panel still works then, but with empty histories
// that nothing is added to.
LUMConfig *settings()
{
    KIVConfig *config = KIVConfig::getInstance();
    return config ? config->getLUMConfig() : nullptr;
}

// A history box: typing never adds an entry, the list is the settings'.
QComboBox *historyBox(QWidget *parent, RecentlyUsedItemsModel *history)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setDuplicatesEnabled(false);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Without a history the box keeps the empty model it was created with.
    if (history)
        box->setModel(history);
    // Has to follow setModel: the completer is bound to the model it is given here and would not
    // follow a later change.
    auto *completer = new QCompleter(box->model(), box);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    // An editable combo box completes without regard to case by default, but directory paths may
    // differ in case alone.
    completer->setCaseSensitivity(Qt::CaseSensitive);
    box->setCompleter(completer);
    return box;
}

} // namespace

CompilerRemarkDetailsWidget::CompilerRemarkDetailsWidget(QWidget *parent)
    : DetailsWidget(parent)
{
    setVisible(true);
    // Ignored makes the layout disregard the width hint, so a long history entry cannot force the
    // dialog wider.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setObjectName(QStringLiteral("CompilerRemarkDetailsWidget"));
    setSummaryText(tr("<b>Compiler Remarks</b>"));
    setState(Collapsed);
    setUseCheckBox(false);

    LUMConfig *lum = settings();
    auto *details = new QWidget(this);
    auto *layout = new QVBoxLayout(details);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *directoriesRow = new QHBoxLayout;
    directoriesRow->setContentsMargins(0, 0, 0, 0);
    auto *directoriesLabel = new QLabel(tr("&Build directories:"), details);
    mBuildDirectories = historyBox(details, lum ? &lum->recentBuildDirectories() : nullptr);
    directoriesLabel->setBuddy(mBuildDirectories);
    mBrowseButton = new QPushButton(QIcon(QStringLiteral(":/folder.png")), QString(), details);
    mBrowseButton->setObjectName(QStringLiteral("buildDirectoryBrowseButton"));
    directoriesRow->addWidget(directoriesLabel);
    directoriesRow->addWidget(mBuildDirectories);
    directoriesRow->addWidget(mBrowseButton);
    layout->addLayout(directoriesRow);

    mEmbedGroup = new QGroupBox(tr("&Embed remarks"), details);
    // Unchecking a checkable group box disables its children, so kinds and passes cannot be edited
    // while embedding is off. Their values stay and excludedRemarks still reports them.
    mEmbedGroup->setCheckable(true);
    mEmbedGroup->setToolTip(
        tr("Embedding compiler remarks requires additional processing time during\n%1's "
           "analysis phase and will increase the size of your LUM file.\n\nConsider "
           "fine-tuning the size of your LUM file with these options.")
            .arg(tr("Tavrel LUM")));
    auto *groupLayout = new QVBoxLayout(mEmbedGroup);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    auto *kindsRow = new QHBoxLayout;
    kindsRow->setContentsMargins(0, 0, 0, 0);
    // The boxes appear in the order of remarkTypes(). A new check box is unchecked, so until
    // setExcludedRemarkKinds is called every kind counts as excluded.
    for (RemarkKind kind : OptimisationRemark::remarkTypes()) {
        auto *box = new QCheckBox(OptimisationRemark::remarkKindToString(kind), mEmbedGroup);
        mKindBoxes.insert(kind, box);
        kindsRow->addWidget(box);
    }
    groupLayout->addLayout(kindsRow);
    auto *passesRow = new QHBoxLayout;
    passesRow->setContentsMargins(0, 0, 0, 0);
    auto *passesLabel = new QLabel(tr("Exclude optimization passes:"), mEmbedGroup);
    mPasses = historyBox(mEmbedGroup, lum ? &lum->recentExcludedOptimisationPasses() : nullptr);
    passesLabel->setBuddy(mPasses);
    const QString passesTip
        = tr("Examples for Quarn Compiler for Linux, Cray Compiling Environment, or Intel oneAPI "
             "HPC Toolkit include:\n- TTI\n- asm-printer\n- gvn\n- inline\n- licm\n- "
             "loop-delete\n- loop-idiom\n- loop-unroll\n- loop-vectorize\n- prologepilog\n- "
             "regalloc\n- select-optimize\n- slp-vectorizer\n\nExamples for GNU C/C++/Fortran "
             "Compiler include:\n- inline\n- loop\n- vec");
    passesLabel->setToolTip(passesTip);
    mPasses->setToolTip(passesTip);
    passesRow->addWidget(passesLabel);
    passesRow->addWidget(mPasses);
    groupLayout->addLayout(passesRow);
    layout->addWidget(mEmbedGroup);
    setWidget(details);

    connect(mBrowseButton, &QPushButton::clicked, this,
            &CompilerRemarkDetailsWidget::openBuildDirectoriesRemoteFileDialog);
}

// Changes only the edit text; the history is left alone.
void CompilerRemarkDetailsWidget::setBuildDirectories(const QString &directories)
{
    mBuildDirectories->setEditText(directories);
}

QString CompilerRemarkDetailsWidget::buildDirectories() const
{
    return mBuildDirectories->currentText();
}

void CompilerRemarkDetailsWidget::setEmbedRemarks(bool embed)
{
    mEmbedGroup->setChecked(embed);
}

bool CompilerRemarkDetailsWidget::embedRemarks() const
{
    return mEmbedGroup->isChecked();
}

// Sets every box, not just the listed ones: passing only Failed unchecks Failed and checks all the
// others.
void CompilerRemarkDetailsWidget::setExcludedRemarkKinds(const QVector<RemarkKind> &kinds)
{
    for (auto it = mKindBoxes.cbegin(); it != mKindBoxes.cend(); ++it)
        it.value()->setChecked(!kinds.contains(it.key()));
}

// A QSet has no fixed order, so the same passes may be joined in a different order from one call
// to the next.
void CompilerRemarkDetailsWidget::setExcludedPasses(const QSet<QString> &passes)
{
    mPasses->setEditText(QStringList(passes.cbegin(), passes.cend()).join(QLatin1Char(',')));
}

// Kind names and pass names share one set, so a caller can tell them apart only by their text.
// Nothing is trimmed: "inline, gvn" gives "inline" and " gvn", and an empty text gives one empty
// string.
QSet<QString> CompilerRemarkDetailsWidget::excludedRemarks() const
{
    QStringList excluded;
    for (auto it = mKindBoxes.cbegin(); it != mKindBoxes.cend(); ++it) {
        if (!it.value()->isChecked())
            excluded.append(OptimisationRemark::remarkKindToString(it.key()));
    }
    // Copied before the history is touched, since adding an entry may rewrite the box's edit text.
    const QString passes = mPasses->currentText();
    // Despite the const, this changes the shared settings: each call with a passes text records it
    // in the history.
    if (LUMConfig *lum = settings(); lum && !passes.isEmpty())
        lum->recentExcludedOptimisationPasses().addItem(passes);
    excluded.append(passes.split(QLatin1Char(','), Qt::KeepEmptyParts));
    return QSet<QString>(excluded.cbegin(), excluded.cend());
}

// Appends to the list instead of replacing it: with "/a" in the box, choosing "/b" gives "/a:/b".
// A cancelled chooser leaves the text as it was.
void CompilerRemarkDetailsWidget::openBuildDirectoriesRemoteFileDialog()
{
    const QString chosen = FileDialog::getRemoteExistingDirectory(
        this, tr("Choose Build Directory"), QString(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (chosen.isEmpty())
        return;
    QString text = mBuildDirectories->currentText();
    if (!text.isEmpty())
        text += QLatin1Char(':');
    text += chosen;
    // Covers the case without settings, where the block below is skipped.
    mBuildDirectories->setEditText(text);
    if (LUMConfig *lum = settings()) {
        lum->recentBuildDirectories().addItem(text);
        // Moving an equal entry of the history may move the box's current
        // entry, which rewrites the edit text.
        mBuildDirectories->setEditText(text);
    }
}
