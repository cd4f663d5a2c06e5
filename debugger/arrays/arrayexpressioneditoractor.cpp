/*
 * Keeps the rows of the array expression editor in step with its text. Typing restarts a delay
 * timer whose end rebuilds the rows, while an opening bracket after a name asks the process for
 * the array's definition; the answer, or its timeout, goes to fillBounds(), which writes
 * subscripts and bounds. mKnownDimensions holds the dimension records and survives a rebuild, so a
 * variable that returns finds its range again. Bulk changes by the actor raise mUpdating, so that
 * they are not taken for typing. The editor is disabled while a lookup runs and has to be enabled
 * again however that ends.
 */
#include "debugger/arrays/arrayexpressioneditoractor.h"

#include "common/protocol/arraydefinitionresponse.h"
#include "debugger/arrays/arrayexpressioneditor.h"
#include "debugger/arrays/dimensionwidget.h"
#include "debugger/session/vprocess.h"

#include <QTimer>

#include <limits>

namespace {

constexpr int dimensionDelayMs = 500;
constexpr int definitionTimeoutMs = 5000;

// The types whose subscripts are written one per bracket pair, [$i][$j], instead of as one list in
// parentheses.
bool isCLike(ArrayDefinition::ArrayType type)
{
    return type == ArrayDefinition::C || type == ArrayDefinition::CPointer
        || type == ArrayDefinition::STLVector || type == ArrayDefinition::Python;
}

} // namespace

ArrayExpressionEditorActor::ArrayExpressionEditorActor(ArrayExpressionEditor *editor)
    : Actor(editor)
    , mEditor(editor)
    , mDimensionTimer(new QTimer(this))
{
    mEditor->showDimensionsDescription();
    mDimensionTimer->setSingleShot(true);
    mDimensionTimer->setInterval(dimensionDelayMs);
    connect(mDimensionTimer, &QTimer::timeout, this, &ArrayExpressionEditorActor::updateDimensions);
    connect(mEditor, &ArrayExpressionEditor::distributedDimensionCountChanged, this,
            &ArrayExpressionEditorActor::expressionChanged);
    connect(mEditor, &ArrayExpressionEditor::expressionChanged, this,
            &ArrayExpressionEditorActor::expressionChanged);
    checkOptions();
    setBusy(false);
}

ArrayExpressionEditorActor::~ArrayExpressionEditorActor()
{
    // The lookup goes with the actor's actions; nothing is to be told.
    mLookup = nullptr;
}

QChar ArrayExpressionEditorActor::subscriptCharacter()
{
    // Asked for until a non-null character comes back, then kept.
    if (mSubscriptCharacter.isNull())
        mSubscriptCharacter = VProcess::getArrayChar();
    return mSubscriptCharacter;
}

QStringList ArrayExpressionEditorActor::distributedDimensionNames() const
{
    QStringList names;
    const int count = mEditor->getDistributedDimensionCount();
    // fillBounds() names its distributed dimensions by the same index and function, which is how a
    // rebuild finds the records it made.
    for (int k = 0; k < count; ++k)
        names << Dimension::getDimensionName(k, true);
    return names;
}

bool ArrayExpressionEditorActor::isDimensionTimerActive() const
{
    return mDimensionTimer->isActive();
}

void ArrayExpressionEditorActor::setExpression(const QString &expression)
{
    // The new text may start the delay timer; updateDimensions() stops it and rebuilds the rows at
    // once.
    mEditor->setExpression(expression);
    updateDimensions();
}

void ArrayExpressionEditorActor::expressionChanged()
{
    // Serves text and count changes alike; a raised counter means that the actor caused the change
    // itself.
    if (mUpdating > 0)
        return;
    QString text = mEditor->getExpression();
    const QChar bracket = subscriptCharacter();
    // The text must have grown, and its first bracket must be its last character. Going from a to
    // a[ passes (2 > 1, bracket at 1) and looks up a. Deleting from a[0 back to a[ fails the
    // length test, and a[0][ fails the second, since its first bracket is at 1 and not at 4; both
    // just start the timer.
    if (text.length() > mLastLength && !text.isEmpty()
        && text.indexOf(bracket) == text.length() - 1) {
        // The user has just typed name[ or name( .
        text.chop(1);
        mBracketTyped = true;
        mLastLength = text.length();
        initDimensions(text);
        return;
    }
    startDimTimer();
    mLastLength = text.length();
}

void ArrayExpressionEditorActor::initDimensions(const QString &expression)
{
    if (expression.trimmed().isEmpty()) {
        setBusy(false);
        return;
    }
    VProcess *process = VProcess::getCurrent();
    if (!process) {
        // Nobody can tell the bounds: the text stays as given (as typed,
        // bracket and all, when the user typed it) and the window must not
        // wait for an answer that never comes.
        if (mBracketTyped)
            mBracketTyped = false;
        else if (mEditor->getExpression() != expression)
            setExpression(expression);
        setBusy(false);
        return;
    }
    // A text handed in (not typed) shows while its definition is asked for.
    if (!mBracketTyped && mEditor->getExpression() != expression) {
        // Without the raised counter the text would come back through expressionChanged() and be
        // handled as typing.
        ++mUpdating;
        mEditor->setExpression(expression);
        mLastLength = expression.length();
        --mUpdating;
    }
    auto *lookup = new FillMDABounds(this, expression);
    // Set before the request goes out, so that unregisterAction() recognises the lookup even if it
    // is dropped during the call.
    mLookup = lookup;
    setBusy(true);
    process->getArrayDefinition(expression, lookup);
}

void ArrayExpressionEditorActor::unregisterAction(ActorAction *action)
{
    Actor::unregisterAction(action);
    // A lookup that was answered, or replaced by a newer one, no longer matches, and its going
    // must not change the busy state.
    if (action != mLookup)
        return;
    // The lookup went without an answer (the process could not take it, or
    // the back end sent something else): the text stays as typed and the
    // editor must not stay disabled.
    mLookup = nullptr;
    mBracketTyped = false;
    setBusy(false);
}

void ArrayExpressionEditorActor::startDimTimer()
{
    // Starting a running timer restarts it, so the rows are rebuilt after half a second without a
    // change, not once per keystroke.
    mDimensionTimer->start();
}

void ArrayExpressionEditorActor::stopDimTimer()
{
    mDimensionTimer->stop();
}

// Replaces all rows by those of the definition. The records are made first with their bounds and
// the subscripts written into the text; updateDimensions() then finds the records by name and puts
// them into the list. An invalid or dimensionless definition just leaves the text.
void ArrayExpressionEditorActor::fillBounds(const QString &expression, const ArrayDefinition &array)
{
    // Marks the lookup as answered, so that its removal is not taken for a failure.
    mLookup = nullptr;
    ++mUpdating;
    clearDimensions();
    const QChar bracket = subscriptCharacter();
    if (!array.isValid() || array.dimensionCount() == 0) {
        QString text = expression;
        // Puts back the bracket that expressionChanged() cut off before the lookup.
        if (mBracketTyped)
            text += bracket;
        mEditor->setExpression(text);
    } else {
        QString text = expression;
        qint64 remaining = VProcess::getTotal();
        int distributedIndex = 0;
        const ArrayDefinition::ArrayType type = array.arrayType();
        const int count
            = int(qMin<unsigned>(array.dimensionCount(), ArrayDefinition::maxDimensions));
        if (isCLike(type) || type == ArrayDefinition::Fortran) {
            bool subscriptWritten = false;
            for (int position = 0; position < count; ++position) {
                const ArrayDefinition::Dimension &entry = array.dimension(position);
                const qint64 lower = entry.lowerBound;
                qint64 upper = entry.upperBound;
                // An open distributed dimension takes whatever the ones before it left over. With
                // a total of 12, a first one of 0 to 2 has extent 3 and leaves 4, so an open
                // second one from 0 ends at 0 + 4 - 1 = 3. An open plain dimension starts with one
                // element.
                if (upper == ArrayDefinition::unbounded) {
                    if (entry.distributed) {
                        upper = lower + remaining - 1;
                        remaining = 0;
                    } else {
                        upper = lower;
                    }
                } else if (entry.distributed) {
                    // An empty or reversed range leaves the count alone
                    // rather than dividing by nothing.
                    const qint64 extent = upper - lower + 1;
                    if (extent > 0)
                        remaining /= extent;
                }
                // The two kinds are numbered separately. For one distributed dimension followed by
                // two plain ones, the plain indexes are 1 - 1 = 0 and 2 - 1 = 1.
                const QString name = entry.distributed
                    ? Dimension::getDimensionName(distributedIndex, true)
                    : Dimension::getDimensionName(position - distributedIndex, false);
                DimensionWidget *dimension = makeDimension(name, entry.distributed, lower, upper);
                mKnownDimensions << dimension;
                // A distributed dimension writes no subscript; it comes back through the count set
                // below. For plain i and j, the name a becomes a($i, $j) in Fortran and a[$i][$j]
                // otherwise.
                if (entry.distributed) {
                    ++distributedIndex;
                } else if (type == ArrayDefinition::Fortran) {
                    text += subscriptWritten ? QStringLiteral(", ") : QStringLiteral("(");
                    text += QLatin1Char('$') + name;
                    subscriptWritten = true;
                } else {
                    text += QStringLiteral("[$") + name + QLatin1Char(']');
                }
            }
            if (type == ArrayDefinition::Fortran && subscriptWritten)
                text += QLatin1Char(')');
        } else {
            qWarning("MDArrayActor::fillBounds : unrecognised array type (%d)", int(type));
        }
        int distributedCount = distributedIndex;
        if (distributedCount == 0)
            distributedCount = mEditor->isDistributedDimensionsRequired() ? 1 : 0;
        // Has to be set before updateDimensions(), which takes the names of the distributed rows
        // from this count.
        mEditor->setDistributedDimensionCount(distributedCount);
        mEditor->setExpression(text);
    }
    mLastLength = mEditor->getExpression().length();
    updateDimensions();
    mBracketTyped = false;
    // Comes before the focus call, because a disabled widget does not take the focus.
    setBusy(false);
    mEditor->focusExpression();
    emit boundsChanged();
    // Lowered last, so a text change made by a slot of boundsChanged is not handled as typing
    // either.
    --mUpdating;
}

DimensionWidget *ArrayExpressionEditorActor::makeDimension(const QString &name, bool distributed,
                                                           qint64 minimum, qint64 maximum)
{
    auto *dimension = new DimensionWidget(this, name, distributed, minimum, maximum);
    // Connected before the editor adds its own connection to the same signal, so the working
    // expression is fresh when anythingChanged goes out.
    connect(dimension, &DimensionWidget::changed, this, &ArrayExpressionEditorActor::checkOptions);
    return dimension;
}

void ArrayExpressionEditorActor::updateDimensions()
{
    // Also keeps the refresh at the end from coming back here, since getUiArrayExpression() calls
    // this method while the timer is active.
    mDimensionTimer->stop();
    mWorkingExpression.setColumnMajor(subscriptCharacter() == QLatin1Char('('));
    const bool columnMajor = mWorkingExpression.isColumnMajor();
    // Hiding all records first turns visibility into a mark: addDimension() takes a visible one as
    // already placed in this pass.
    for (DimensionWidget *dimension : qAsConst(mKnownDimensions))
        dimension->hide();

    qint64 remaining = VProcess::getTotal();
    const QStringList distributedNames = distributedDimensionNames();
    QList<DimensionWidget *> distributed;
    QList<DimensionWidget *> subscripts;
    if (!columnMajor) {
        for (const QString &name : distributedNames)
            addDimension(name, true, distributed, &remaining);
    }
    for (const QString &name : ArrayExpression::parseReplacees(mEditor->getExpression())) {
        // A distributed name written in the text keeps its distributed row and gets no second one
        // as a subscript.
        if (!distributedNames.contains(name))
            addDimension(name, false, subscripts, nullptr);
    }
    if (columnMajor) {
        for (const QString &name : distributedNames)
            addDimension(name, true, distributed, &remaining);
    }

    const QList<DimensionWidget *> ordered
        = columnMajor ? subscripts + distributed : distributed + subscripts;
    for (DimensionWidget *dimension : ordered)
        dimension->setDisplayMode(Dimension::Rows);
    // A single row stays on Rows. With distributed x and subscripts i and j, j becomes the
    // columns; without subscripts, the last distributed one does.
    if (ordered.size() > 1) {
        DimensionWidget *columns = subscripts.isEmpty() ? distributed.last() : subscripts.last();
        columns->setDisplayMode(Dimension::Columns);
    }

    QStringList format;
    QStringList example;
    for (int k = 1; k <= ordered.size(); ++k) {
        const Dimension &dimension = ordered.at(k - 1)->dimension();
        format << QLatin1Char('$') + dimension.getName();
        // Position k gives the value k unless that exceeds the maximum, then the minimum. Ranges 0
        // to 9, 0 to 1 and 0 to 4 give 1, 0, 3, so the positions can be told apart where the
        // ranges allow.
        example << QString::number(k - 1 < dimension.getMaximum() ? qint64(k)
                                                                  : dimension.getMinimum());
    }
    emit dimensionExampleAvailable(format.join(QStringLiteral(", ")),
                                   example.join(QStringLiteral(", ")));

    if (ordered.isEmpty())
        mEditor->showDimensionsDescription();
    else
        mEditor->showDimensions();
    checkOptions();
}

void ArrayExpressionEditorActor::addDimension(const QString &name, bool distributed,
                                              QList<DimensionWidget *> &list, qint64 *remaining)
{
    DimensionWidget *dimension = nullptr;
    for (DimensionWidget *known : qAsConst(mKnownDimensions)) {
        if (known->dimension().getName() == name) {
            dimension = known;
            break;
        }
    }
    if (dimension && dimension->isVisible()) {
        // A variable that occurs twice has one row.
        if (!list.contains(dimension))
            list << dimension;
        return;
    }
    if (!dimension) {
        dimension = makeDimension(name, distributed, 0, 0);
        // Defaults to one element, at 1 in column-major order and at 0 otherwise. A new
        // distributed dimension takes the remaining share instead: 8 gives 0 to 7, the division
        // below leaves 1, and the next new one gets 0 to 0. A share of 0, left when a known range
        // exceeds it, keeps the default.
        if (mWorkingExpression.isColumnMajor())
            dimension->setBounds(1, 1);
        else
            dimension->setBounds(0, 0);
        if (remaining && *remaining != 0)
            dimension->setBounds(0, *remaining - 1);
        mKnownDimensions << dimension;
    }
    // A known record may have been a plain subscript until the count was raised to cover its name.
    dimension->setDistributed(distributed);
    dimension->setDisplayMode(Dimension::Rows);
    const Dimension &record = dimension->dimension();
    // The range test keeps the divisor at 1 or more.
    if (remaining && record.getMaximum() >= record.getMinimum())
        *remaining /= record.getMaximum() - record.getMinimum() + 1;
    // A row is inserted once and later just shown again, so it keeps its place in the list.
    if (!dimension->hasWidget())
        mEditor->addDimensionWidget(dimension, mWorkingExpression.isColumnMajor());
    else
        dimension->show();
    list << dimension;
}

void ArrayExpressionEditorActor::clearDimensions()
{
    // Resetting the count signals a change, which must not start the timer.
    ++mUpdating;
    mEditor->setDistributedDimensionCount(0);
    mEditor->clearDimensionWidgets();
    // The rows are gone with the list; their records are not used again.
    for (DimensionWidget *dimension : qAsConst(mKnownDimensions))
        dimension->deleteLater();
    mKnownDimensions.clear();
    --mUpdating;
}

void ArrayExpressionEditorActor::checkOptions()
{
    // Called for its side effect, storing the rows' present state in mWorkingExpression; the
    // result is dropped.
    getArrayExpression(true);
}

void ArrayExpressionEditorActor::setBusy(bool busy)
{
    // Nothing can be typed that the answer would overwrite. A busy state ends in fillBounds() or
    // unregisterAction().
    mEditor->setEnabled(!busy);
    emit busyChanged(busy);
}

void ArrayExpressionEditorActor::sessionTerminating()
{
    stopDimTimer();
}

ArrayExpression ArrayExpressionEditorActor::getArrayExpression(bool refresh)
{
    if (refresh)
        mWorkingExpression = getUiArrayExpression();
    return mWorkingExpression;
}

ArrayExpression ArrayExpressionEditorActor::getUiArrayExpression()
{
    // Brings the rows up to date with a text whose delay is still running.
    if (mDimensionTimer->isActive())
        updateDimensions();
    QStringList names;
    int distributedCount = 0;
    QVector<long long> lowers;
    QVector<long long> uppers;
    QStringList lowerExpressions;
    QStringList upperExpressions;
    QString lowerDependent;
    QString upperDependent;
    QVector<int> axes;
    for (DimensionWidget *row : mEditor->getDimensionWidgets()) {
        const int mode = row->getDisplayMode();
        // A row not shown adds to none of the lists, so names, axes, lowers and uppers keep one
        // entry per shown row, in list order.
        if (mode == Dimension::NotShown)
            continue;
        const Dimension &dimension = row->dimension();
        if (dimension.isMinimumFixed() && dimension.isMaximumFixed()) {
            lowers << dimension.getMinimum();
            uppers << dimension.getMaximum();
        } else {
            // Placeholders keep the numeric lists aligned while the real bounds travel as text. A
            // row from 0 to an expression n adds 0 and the largest qint64 here, and the strings 0
            // and n below, which have entries for such rows alone.
            lowers << 0;
            uppers << std::numeric_limits<qint64>::max();
            const QString lower = dimension.isMinimumFixed()
                ? QString::number(dimension.getMinimum())
                : dimension.getMinimumExpression();
            const QString upper = dimension.isMaximumFixed()
                ? QString::number(dimension.getMaximum())
                : dimension.getMaximumExpression();
            // One dependent bound is enough to send both into the separate pair.
            if (dimension.isMinimumDependent() || dimension.isMaximumDependent()) {
                lowerDependent = lower;
                upperDependent = upper;
            } else {
                lowerExpressions << lower;
                upperExpressions << upper;
            }
        }
        names << dimension.getName();
        axes << mode;
        if (dimension.isDistributed())
            ++distributedCount;
    }
    return ArrayExpression(mEditor->getExpression(), names, distributedCount, lowers, uppers,
                           lowerExpressions, upperExpressions, lowerDependent, upperDependent, axes,
                           mWorkingExpression.isColumnMajor());
}

void ArrayExpressionEditorActor::setArrayExpression(const ArrayExpression &expression)
{
    ++mUpdating;
    // A delayed update for the old text must not run over the new rows.
    stopDimTimer();
    clearDimensions();
    mEditor->setExpression(expression.getExpression());
    mEditor->setDistributedDimensionCount(expression.getDistributedDimensionCount());
    mLastLength = expression.getExpression().length();
    // Needed before any row is read back: the rebuild takes its column-major flag from here, not
    // from the rows.
    mWorkingExpression = expression;
    if (expression.isDefined()) {
        for (int i = 0; i < expression.getDimensionCount(); ++i) {
            DimensionWidget *dimension
                = makeDimension(expression.getReplacee(i), expression.isDistributedDim(i),
                                expression.getZmin(i), expression.getZmax(i));
            mKnownDimensions << dimension;
            // Any axis other than Columns becomes Rows.
            dimension->setDisplayMode(
                expression.getAxis(i) == Dimension::Columns ? Dimension::Columns : Dimension::Rows);
            mEditor->addDimensionWidget(dimension, expression.isColumnMajor());
        }
        mEditor->showDimensions();
    } else {
        // The answer comes later; until then the rows follow from the names in the text.
        initDimensions(expression.getExpression());
        updateDimensions();
    }
    checkOptions();
    --mUpdating;
}

FillMDABounds::FillMDABounds(ArrayExpressionEditorActor *actor, const QString &expression)
    : ActorAction(actor, false)
    , mExpression(expression)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    connect(mTimer, &QTimer::timeout, this, &FillMDABounds::timeout);
    mTimer->start(definitionTimeoutMs);
}

ArrayExpressionEditorActor *FillMDABounds::arrayActor() const
{
    // Null when there is no actor or it is of another type; both callers check for that.
    return dynamic_cast<ArrayExpressionEditorActor *>(actor());
}

void FillMDABounds::execute(Command *command, Response *response)
{
    Q_UNUSED(command);
    auto *definition = dynamic_cast<ArrayDefinitionResponse *>(response);
    // A stopped timer marks the lookup as finished, so a late or second answer is dropped and
    // fillBounds() runs once, from here or from timeout().
    if (!definition || !mTimer->isActive())
        return;
    mTimer->stop();
    if (ArrayExpressionEditorActor *editorActor = arrayActor())
        editorActor->fillBounds(mExpression, definition->getContent());
}

void FillMDABounds::timeout()
{
    ArrayExpressionEditorActor *editorActor = arrayActor();
    if (!editorActor)
        return;
    // An empty definition stands for the missing answer. It goes first, because it clears mLookup,
    // and an action removed by cancel() is then not taken for an unanswered lookup.
    editorActor->fillBounds(mExpression, ArrayDefinition());
    editorActor->cancel();
}
