/*
 * Builds a dialog with a list on the left and a stack of three read-only text pages on the right.
 * The constructor creates all widgets once; later calls refill the texts and hide the list items
 * whose text is empty. Choosing a page runs one way: a setPageTo method or a click changes the
 * list's current item, the list's signal reaches selectPage, and mPages gives the page that the
 * stack then shows. Going through the list keeps the highlighted item and the visible page in
 * step.
 */
#include "profiler/analysis/gui/programdetailsdialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Whether every character is as wide; some monospaced families do not say so,
// so their widths are measured too.
bool isFixedPitch(const QFont &font)
{
    // QFontInfo describes the font that was really matched, which can differ from the family the
    // QFont asks for.
    if (QFontInfo(font).fixedPitch())
        return true;
    const QFontMetrics metrics(font);
    // A wide letter, a narrow one and the blank are compared. The blank matters most here, since
    // the columns are padded with it.
    const int wide = metrics.horizontalAdvance(QLatin1Char('W'));
    return metrics.horizontalAdvance(QLatin1Char('i')) == wide
        && metrics.horizontalAdvance(QLatin1Char(' ')) == wide;
}

// The metadata and the report line their columns up with spaces, so they need
// a font whose characters are all as wide. A platform without a theme answers
// with its general, proportional font; then the font matcher is asked for a
// monospaced family instead.
QFont fixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (isFixedPitch(font))
        return font;
    // Only the family and the matching hints change, so the size of the system font is kept. The
    // hint and the fixed pitch steer the matcher where no family of this name is installed.
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

// A page: one read-only text filling it.
QTextEdit *addPage(QStackedWidget *stack, const char *textName)
{
    // The text sits in a plain widget whose layout has no margins, so it fills the page. Each call
    // appends to the stack, so the order of the calls fixes the page indexes that the constructor
    // uses for mPages.
    auto *page = new QWidget(stack);
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QTextEdit(page);
    text->setObjectName(QLatin1String(textName));
    text->setReadOnly(true);
    layout->addWidget(text);
    stack->addWidget(page);
    return text;
}

// Shows a text that may come preformatted: its lines keep their spaces but
// may break where the page ends.
void setWrappedText(QTextEdit *edit, const QString &text)
{
    // setText detects whether the text is rich or plain, and a preformatted block in rich text
    // comes with lines that may not break. The block format has to be changed afterwards, because
    // setText replaces the whole document.
    edit->setText(text);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat breakable;
    breakable.setNonBreakableLines(false);
    // Merging touches just the property set in breakable; margins, alignment and other block
    // properties stay as the text brought them.
    all.mergeBlockFormat(breakable);
}

} // namespace

ProgramDetailsDialog::ProgramDetailsDialog(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ProgramDetailsDialog"));
    resize(1052, 650);
    setWindowTitle(title);

    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("programDetailsDialogContent"));
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 5);
    auto *splitter = new QSplitter(Qt::Horizontal, content);
    // Neither the list nor the pages can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    contentLayout->addWidget(splitter);

    mPageList = new QListWidget(splitter);
    mPageList->setObjectName(QStringLiteral("programDetailsDialogPageList"));
    mPageList->setViewMode(QListView::ListMode);
    mPageList->setFlow(QListView::TopToBottom);
    mPageList->setMovement(QListView::Static);
    mPageList->setUniformItemSizes(true);
    mPageList->setSelectionRectVisible(true);
    mPageList->setIconSize(QSize(48, 48));
    mPageList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mPageList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    mStack = new QStackedWidget(splitter);
    mStack->setObjectName(QStringLiteral("programDetailsDialogStackedContent"));
    QSizePolicy stackPolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    stackPolicy.setHorizontalStretch(1);
    mStack->setSizePolicy(stackPolicy);
    mStack->setLineWidth(0);
    // Index 1 is the stack, the second child made in the splitter; it takes the extra width when
    // the dialog grows.
    splitter->setStretchFactor(1, 1);

    // The three addPage calls give index 0 to the metadata, 1 to the environment and 2 to the
    // report. A new page in between would shift the indexes used for mPages below.
    mMetadataText = addPage(mStack, "programDetailsDialogMetadataText");
    const QFont alignedFont = fixedPitchFont();
    mMetadataText->setFont(alignedFont);
    mEnvironmentText = addPage(mStack, "programDetailsDialogEnvText");
    mEnvironmentText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mReportText = addPage(mStack, "programDetailsDialogTxtReportText");
    QSizePolicy reportPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    reportPolicy.setHorizontalStretch(4);
    mReportText->setSizePolicy(reportPolicy);
    // The report's advice runs in long lines: they wrap at the page's width
    // rather than be scrolled to, and a path without a blank wraps anywhere.
    mReportText->setLineWrapMode(QTextEdit::WidgetWidth);
    mReportText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    mReportText->setFont(alignedFont);
    mReportText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mStack->setCurrentIndex(0);

    layout->addWidget(content);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("programDetailsDialogButtonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    const auto addItem = [this](const QString &icon, const QString &text, const QString &tip) {
        // Constructing the item with the list as parent appends it and hands it to the list. The
        // members and mPages keep plain pointers, so the list must not be cleared while they are
        // in use.
        auto *item = new QListWidgetItem(QIcon(icon), text, mPageList);
        item->setToolTip(tip);
        return item;
    };
    mMetadataItem = addItem(QStringLiteral(":/programdetails/identity.png"),
                            tr("Profile Metadata"),
                            tr("Miscellaneous information about the profiled program"));
    mEnvironmentItem
        = addItem(QStringLiteral(":/programdetails/terminal.png"), tr("Environment Variables"),
                  tr("The environment variables present when the profiled job was launched"));
    mReportItem
        = addItem(QStringLiteral(":/programdetails/document.png"), tr("Yardstick"),
                  tr("Plain text version of the Yardstick summarising this profile"));
    mPages.insert(mMetadataItem, mStack->widget(0));
    mPages.insert(mEnvironmentItem, mStack->widget(1));
    mPages.insert(mReportItem, mStack->widget(2));
    // Connected once mPages is filled, so that a change of the current item finds its page.
    connect(mPageList, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem *current) { selectPage(current); });
}

ProgramDetailsDialog::~ProgramDetailsDialog() = default;

void ProgramDetailsDialog::setContents(const QString &metadata, const QString &environment,
                                       const QString &report)
{
    mMetadataText->setText(metadata);
    mEnvironmentText->setText(environment);
    setWrappedText(mReportText, report);
    // Hiding an item does not change which page is shown. The metadata item, which is not hidden
    // here, is therefore made current last, in case the page shown before has just lost its item.
    mEnvironmentItem->setHidden(environment.isEmpty());
    mReportItem->setHidden(report.isEmpty());
    setPageToMetadataSummary();
}

void ProgramDetailsDialog::setReport(const QString &report)
{
    // Uses the same wrapping helper as setContents, since the new text brings its own block
    // formats. The current item is left alone, so a reader of another page is not moved.
    setWrappedText(mReportText, report);
    mReportItem->setHidden(report.isEmpty());
}

void ProgramDetailsDialog::setPageToMetadataSummary()
{
    // When this item is current already the list sends no signal, and the stack keeps the page it
    // shows.
    mPageList->setCurrentItem(mMetadataItem);
}

void ProgramDetailsDialog::setPageToEnvironment()
{
    mPageList->setCurrentItem(mEnvironmentItem);
}

void ProgramDetailsDialog::setPageToReport()
{
    mPageList->setCurrentItem(mReportItem);
}

void ProgramDetailsDialog::selectPage(QListWidgetItem *item)
{
    // For a null or unknown item value() gives a null page, and the stack is left as it is.
    if (QWidget *page = mPages.value(item))
        mStack->setCurrentWidget(page);
}
