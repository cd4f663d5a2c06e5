// The code editor's banner stack, per-line warnings and the identifier
// under a position.

#include "common/editor/codeeditor.h"

#include "common/editor/breakpointtextmark.h"
#include "common/editor/codeeditorbasewidget.h"
#include "common/projectfiles/projectfilesindex.h"
#include "common/utils/position.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>

#include <algorithm>

namespace {

// Only the first mark on the line counts: the result is null when there are no marks, and also
// when a mark of another type comes first.
BreakpointTextMark *firstBreakpointMark(CodeEditorBaseWidget *editor, int line)
{
    const QList<TextEditor::ITextMark *> marks = editor->marksAt(line);
    if (marks.isEmpty())
        return nullptr;
    return dynamic_cast<BreakpointTextMark *>(marks.first());
}

bool isIdentifierChar(QChar c)
{
    // isLetterOrNumber would refuse "_", so ASCII is tested by hand; above 127 Unicode decides,
    // and "é" is part of a name.
    if (c.unicode() < 128)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_');
    return c.isLetterOrNumber();
}

} // namespace

// ---- Banners ----

void CodeEditor::pushBanner(const QString &identifier, const QString &text,
                            const QString &toolTip, const QString &helpPage, const QIcon &icon,
                            bool closable)
{
    // The front of the list is what refreshBanner shows. An identifier already present is not
    // replaced: pushing it twice stacks two banners, and removeBanner takes out both.
    m_banners.prepend(Banner {identifier, text, toolTip, helpPage, icon, closable});
    refreshBanner();
}

void CodeEditor::popBanner()
{
    if (m_banners.isEmpty())
        return;
    m_banners.removeFirst();
    refreshBanner();
}

void CodeEditor::removeBanner(const QString &identifier)
{
    const auto sameIdentifier = [&identifier](const Banner &banner) {
        return banner.identifier == identifier;
    };
    m_banners.erase(std::remove_if(m_banners.begin(), m_banners.end(), sameIdentifier),
                    m_banners.end());
    refreshBanner();
}

bool CodeEditor::hasBanner(const QString &identifier) const
{
    return std::any_of(m_banners.cbegin(), m_banners.cend(),
                       [&identifier](const Banner &banner) {
                           return banner.identifier == identifier;
                       });
}

// Must follow each change to m_banners: the bar's widgets hold copies of the front banner's data
// and do not follow the list.
void CodeEditor::refreshBanner()
{
    if (m_banners.isEmpty()) {
        m_bannerIcon->clear();
        m_bannerText->clear();
        m_bannerHelp->hide();
        m_bannerDismiss->hide();
        m_bannerBar->setToolTip(QString());
        m_bannerBar->hide();
        return;
    }
    const Banner &banner = m_banners.first();
    m_bannerIcon->setPixmap(banner.icon.pixmap(m_bannerIcon->size()));
    m_bannerText->setText(banner.text);
    m_bannerHelp->setVisible(!banner.helpPage.isEmpty());
    m_bannerDismiss->setVisible(banner.closable);
    m_bannerBar->setToolTip(banner.toolTip);
    m_bannerBar->show();
}

bool CodeEditor::isBannerVisible() const
{
    // isVisibleTo ignores whether the editor itself is on screen, so the answer also holds in a
    // background tab, where isVisible would be false.
    return m_bannerBar->isVisibleTo(this);
}

void CodeEditor::pushFileEditedBanner()
{
    pushBanner(FileEditedBannerKey, tr("This file has been edited."),
               tr("The source file will not match the current executable."), QString(),
               QIcon(m_warningIcon), false);
}

// ---- Warnings ----

void CodeEditor::addWarning(int line, const QString &text)
{
    if (!m_isSource)
        return;
    BreakpointTextMark *mark = firstBreakpointMark(m_baseEditor, line);
    // A new mark is made only on a line with no marks at all. Behind another type of mark the
    // warning gets no mark, but is still recorded below for refreshMarks to try again.
    if (!mark && m_baseEditor->marksAt(line).isEmpty()) {
        auto made = std::make_unique<BreakpointTextMark>(line);
        // The editor gets a bare pointer while m_warningMarks owns the mark. If addMark refuses,
        // the mark is freed at the end of this block.
        if (m_baseEditor->addMark(made.get())) {
            mark = made.get();
            m_warningMarks.push_back(std::move(made));
        }
    }
    if (mark)
        mark->addWarning(text);
    m_warnings.insert(line, text);
}

// Takes ownership even on failure: a refused mark is destroyed with the parameter, so callers may
// go on only with the returned pointer.
BreakpointTextMark *CodeEditor::adoptMark(std::unique_ptr<BreakpointTextMark> mark)
{
    if (!mark || !m_baseEditor->addMark(mark.get()))
        return nullptr;
    m_warningMarks.push_back(std::move(mark));
    return m_warningMarks.back().get();
}

void CodeEditor::deleteMark(BreakpointTextMark *mark)
{
    if (!mark)
        return;
    // Detached before the erase below frees it, or the editor would keep a dangling pointer. A
    // mark not held in m_warningMarks is detached but not deleted.
    m_baseEditor->removeMark(mark);
    const auto owned = std::find_if(m_warningMarks.begin(), m_warningMarks.end(),
                                    [mark](const auto &held) { return held.get() == mark; });
    if (owned != m_warningMarks.end())
        m_warningMarks.erase(owned);
}

void CodeEditor::clearWarnings()
{
    for (const int line : m_warnings.uniqueKeys()) {
        if (BreakpointTextMark *mark = firstBreakpointMark(m_baseEditor, line))
            mark->clearWarnings();
    }
    m_warnings.clear();
}

void CodeEditor::refreshMarks()
{
    // Copied out first, because clearWarnings empties m_warnings and addWarning fills it again
    // during the second loop.
    QList<QPair<int, QString>> pairs;
    pairs.reserve(m_warnings.size());
    for (auto it = m_warnings.cbegin(); it != m_warnings.cend(); ++it)
        pairs.append({it.key(), it.value()});
    clearWarnings();
    for (const auto &pair : qAsConst(pairs))
        addWarning(pair.first, pair.second);
}

void CodeEditor::updateNewerThanBinary()
{
}

// ---- Identifiers ----

QString CodeEditor::selectionOrIdentifierAt(int position) const
{
    if (!m_isSource)
        return QString();
    const QTextCursor cursor = m_baseEditor->textCursor();
    // Both ends are included: a selection from 10 to 14 answers for positions 10 through 14. Its
    // text is not checked to be an identifier.
    if (cursor.hasSelection() && cursor.selectionStart() <= position
        && position <= cursor.selectionEnd()) {
        QString text = cursor.selectedText().simplified();
        const int separator = text.indexOf(QChar::ParagraphSeparator);
        return separator < 0 ? text : text.left(separator);
    }

    const QTextBlock block = m_baseEditor->document()->findBlock(position);
    if (!block.isValid())
        return QString();
    const QString line = block.text();
    const int length = line.size();
    // An empty line has no character to start from.
    if (length == 0)
        return QString();
    // The end of the line is clamped to the last character: in "foo", column 3 gives i = 2.
    const int i = qBound(0, qMin(position - block.position(), length - 1), length - 1);
    const auto at = [&line, length](int k) { return k >= 0 && k < length ? line.at(k) : QChar(); };

    // Going forward only "::" joins names, while the backward scan also crosses "." and "->". In
    // "a->b" a position on a gives "a", but one on b gives "a->b".
    int end = i;
    while (end < length) {
        const QChar c = at(end);
        if (isIdentifierChar(c)) {
            ++end;
        } else if (c == QLatin1Char(':') && at(end + 1) == QLatin1Char(':')) {
            end += 2;
        } else if (c == QLatin1Char(':') && at(end - 1) == QLatin1Char(':')) {
            // Reached when the scan starts on the second colon. In "a::b" from index 2, end goes
            // to 3 and then 4, and the matching branch below takes start to 1 and then 0.
            ++end;
        } else {
            break;
        }
    }

    int start = i;
    while (start > 0) {
        const QChar c = at(start - 1);
        if (isIdentifierChar(c)) {
            --start;
        } else if (c == QLatin1Char(':') && at(start - 2) == QLatin1Char(':')) {
            start -= 2;
        } else if (c == QLatin1Char(':') && at(start) == QLatin1Char(':') && start < end) {
            --start;
        } else if (c == QLatin1Char('.') && start - 1 > 0) {
            --start;
        } else if (c == QLatin1Char('>') && start - 2 >= 0 && at(start - 2) == QLatin1Char('-')
                   && start - 2 > 0) {
            start -= 2;
        } else {
            break;
        }
    }

    if (start >= end)
        return QString();
    const QString result = line.mid(start, end - start);
    // Numbers are no identifiers: with the position on the 5 of "1.5", the backward scan crosses
    // the dot and the result is dropped here.
    if (result.isEmpty() || result.at(0).isDigit())
        return QString();
    return result;
}

QString CodeEditor::currentSelectionOrIdentifier() const
{
    return selectionOrIdentifierAt(m_baseEditor->textCursor().position());
}

void CodeEditor::clickRequestJumpToIdentifier(int, int position)
{
    if (!m_isSource)
        return;
    const QString identifier = selectionOrIdentifierAt(position);
    if (!identifier.isEmpty())
        jumpToIdentifier(identifier);
}

void CodeEditor::jumpToIdentifierUnderCursor()
{
    clickRequestJumpToIdentifier(getLine(), m_baseEditor->textCursor().position());
}

void CodeEditor::updateCursorOnIdentifier(int position)
{
    if (!m_isSource)
        return;
    const QString identifier = selectionOrIdentifierAt(position);
    // Mouse moves within one identifier stop here, which saves repeated index lookups. An empty
    // identifier does not stop, so leaving a name reaches the restore below.
    if (!m_cachedIdentifier.isEmpty() && m_cachedIdentifier == identifier)
        return;
    m_cachedIdentifier = identifier;
    ProjectFilesIndex *index = m_mainGUI ? m_mainGUI->getFileIndex() : nullptr;
    if (!identifier.isEmpty() && m_mainGUI) {
        const Position found = index ? index->findFirstExactFunction(identifier, Qt::CaseInsensitive)
                                     : Position();
        if (!found.function.isEmpty() || !found.file.isEmpty()) {
            // Override cursors form a stack. Changing the top one instead of pushing another lets
            // the single restore below undo it.
            if (QApplication::overrideCursor())
                QApplication::changeOverrideCursor(QCursor(Qt::PointingHandCursor));
            else
                QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
            return;
        }
    }
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void CodeEditor::restoreCachedIdentifier()
{
    // Makes the next updateCursorOnIdentifier look up even the same identifier again; the cursor
    // shape is left alone.
    m_cachedIdentifier.clear();
}
