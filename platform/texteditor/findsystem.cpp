/*
 * Moves one shared find bar between windows and runs its searches in the widget that has, or last
 * had, the keyboard focus. Focus changes record the find support reached from the focused widget,
 * so the bar still has a target after taking the focus itself. Opening places the bar in a
 * placeholder of the target's window and then focuses its field; closing hides it and hands the
 * focus back. Enter and the step buttons all end in find(), which colours the field by the result.
 */
#include "findsystem.h"

#include "aggregate.h"
#include "basetextfind.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QToolButton>

namespace TextEditor {

class FindToolBar : public QWidget
{
public:
    explicit FindToolBar(FindSystem *system)
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("findEdit"));
        layout->addWidget(m_edit);
        auto *previous = new QToolButton(this);
        previous->setText(QObject::tr("Previous"));
        auto *next = new QToolButton(this);
        next->setText(QObject::tr("Next"));
        auto *close = new QToolButton(this);
        close->setText(QObject::tr("Close"));
        layout->addWidget(previous);
        layout->addWidget(next);
        layout->addWidget(close);
        QObject::connect(m_edit, &QLineEdit::returnPressed, system, [system]() {
            system->find(false);
        });
        QObject::connect(previous, &QToolButton::clicked, system, &FindSystem::findPrevious);
        QObject::connect(next, &QToolButton::clicked, system, &FindSystem::findNext);
        QObject::connect(close, &QToolButton::clicked, system, &FindSystem::closeFindToolBar);
        // A changed text has not been looked for yet.
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this] { showFound(true); });
    }

    // A miss turns the field red, as bad input does elsewhere in the
    // program, until the text changes or is found.
    void showFound(bool found)
    {
        // A default palette sets no colours of its own, so applying it removes the red and the
        // field inherits its colours again.
        QPalette palette;
        if (!found) {
            palette.setColor(QPalette::Base, QColor(255, 192, 192));
            // Fixed along with the base, since the light text of a dark theme would be hard to
            // read on pale red.
            palette.setColor(QPalette::Text, Qt::black);
        }
        m_edit->setPalette(palette);
    }

    QLineEdit *m_edit;
};

FindToolBarPlaceHolder::FindToolBarPlaceHolder(QWidget *parent)
    : QWidget(parent)
{
    // placeToolBar() adds the bar through layout(), so the layout must exist before the
    // placeholder is registered.
    setLayout(new QVBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);
    FindSystem::instance()->registerPlaceHolder(this);
}

FindToolBarPlaceHolder::~FindToolBarPlaceHolder()
{
    FindSystem::instance()->unregisterPlaceHolder(this);
}

FindSystem *FindSystem::instance()
{
    // Held by pointer and not destroyed with the statics, so a placeholder that goes down late can
    // still unregister.
    static FindSystem *const system = new FindSystem;
    return system;
}

QWidget *FindSystem::findToolBarWidget() const
{
    return m_toolBar;
}

FindSystem::FindSystem()
    : m_toolBar(new FindToolBar(this))
{
    m_toolBar->hide();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, &FindSystem::focusChanged);
}

namespace {

// The find support joined to the widget or to one of its parents.
BaseTextFind *findSupportOf(QObject *object)
{
    for (; object; object = object->parent()) {
        if (Aggregate *aggregate = Aggregate::parentAggregate(object)) {
            // An aggregate without find support does not end the walk; one further up may have it.
            if (BaseTextFind *find = aggregate->component<BaseTextFind>())
                return find;
        }
    }
    return nullptr;
}

} // namespace

void FindSystem::focusChanged(QWidget *, QWidget *now)
{
    // Focus on a widget without find support, or on none, keeps the last target.
    if (BaseTextFind *find = findSupportOf(now))
        m_lastFind = find;
}

BaseTextFind *FindSystem::currentFind() const
{
    if (BaseTextFind *find = findSupportOf(QApplication::focusWidget()))
        return find;
    // A QPointer, so this is null once that find support has been deleted.
    return m_lastFind;
}

void FindSystem::registerPlaceHolder(FindToolBarPlaceHolder *holder)
{
    m_placeHolders.append(holder);
}

void FindSystem::unregisterPlaceHolder(FindToolBarPlaceHolder *holder)
{
    // The bar must not go down with the placeholder that shows it.
    if (m_toolBar->parentWidget() == holder) {
        m_toolBar->hide();
        m_toolBar->setParent(nullptr);
    }
    m_placeHolders.removeAll(holder);
    // Also drops entries whose placeholder is already gone.
    m_placeHolders.removeAll(nullptr);
}

void FindSystem::placeToolBar()
{
    // The placeholder in the window of the searched widget, if there is one.
    const BaseTextFind *find = currentFind();
    const QWidget *window = find && find->editor() ? find->editor()->window() : nullptr;
    // The first placeholder registered in the window wins; without a target the window is null and
    // matches none.
    for (const QPointer<FindToolBarPlaceHolder> &holder : qAsConst(m_placeHolders)) {
        if (holder && holder->window() == window) {
            if (m_toolBar->parentWidget() != holder) {
                m_toolBar->setParent(holder);
                holder->layout()->addWidget(m_toolBar);
            }
            // Needed after a move too, because setParent() hides the widget.
            m_toolBar->show();
            holder->show();
            return;
        }
    }
}

void FindSystem::openFindToolBar(Direction direction)
{
    m_direction = direction;
    m_open = true;
    // Comes before setFocus(), as a move hides the bar and its field would lose the focus.
    placeToolBar();
    m_toolBar->m_edit->selectAll();
    m_toolBar->m_edit->setFocus(Qt::ShortcutFocusReason);
}

void FindSystem::openFindToolBar(const QString &text)
{
    // Set before opening, so that selectAll() covers the new text.
    setFindText(text);
    openFindToolBar(Forward);
}

void FindSystem::closeFindToolBar()
{
    // A repeated close must not pull the focus back to the editor.
    if (!m_open)
        return;
    m_open = false;
    m_toolBar->hide();
    if (BaseTextFind *find = currentFind()) {
        if (find->editor())
            find->editor()->setFocus(Qt::ShortcutFocusReason);
    }
}

QString FindSystem::findText() const
{
    return m_toolBar->m_edit->text();
}

void FindSystem::setFindText(const QString &text)
{
    m_toolBar->m_edit->setText(text);
}

bool FindSystem::find(bool reverse)
{
    BaseTextFind *target = currentFind();
    if (!target)
        return false;
    QTextDocument::FindFlags flags;
    if (m_caseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    // Reverse is relative to the bar's direction: Backward with reverse false searches backward,
    // Backward with reverse true searches forward.
    if ((m_direction == Backward) != reverse)
        flags |= QTextDocument::FindBackward;
    const QString text = findText();
    const bool found = target->findStep(text, flags);
    // Nothing to look for is no miss.
    m_toolBar->showFound(found || text.isEmpty());
    return found;
}

} // namespace TextEditor
