#include "common/widgets/processsetvalidator.h"

namespace {
// Items are "n" or "a-b", separated by commas; the validator anchors it. The
// expression stays the validator's documented grammar; judging goes through
// the scanner below, since the expression engine gives up on long texts.
const QRegularExpression &rankListExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("(\\d+(-\\d+)?)+(,(\\d+(-\\d+)?))*"));
    return expression;
}

// A deterministic automaton of that grammar, "(D(-D)?)+(,D(-D)?)*" with D one
// or more ASCII digits. The first part repeats items without a separator, so
// "1-23-4" reads as "1-2" then "3-4": a run of digits after a dash may also
// start the next item once it has a second digit.
enum class Scan {
    Start,          // nothing read
    FirstNumber,    // digits of an item of the first part
    FirstDash,      // "-" in the first part, a digit must follow
    FirstEnd,       // one digit after that dash: the item may only end here
    FirstEndOrNext, // more digits after it: a new item may have begun too
    Comma,          // "," read, an item must follow
    Number,         // digits of a comma item
    Dash,           // "-" in a comma item
    End,            // digits after that dash
    Dead            // no completion fits any more
};

Scan step(Scan state, QChar c)
{
    const ushort u = c.unicode();
    const bool digit = u >= '0' && u <= '9';
    switch (state) {
    case Scan::Start:
        return digit ? Scan::FirstNumber : Scan::Dead;
    case Scan::FirstNumber:
        if (digit)
            return Scan::FirstNumber;
        return u == '-' ? Scan::FirstDash : u == ',' ? Scan::Comma : Scan::Dead;
    case Scan::FirstDash:
        return digit ? Scan::FirstEnd : Scan::Dead;
    case Scan::FirstEnd:
        if (digit)
            return Scan::FirstEndOrNext;
        return u == ',' ? Scan::Comma : Scan::Dead;
    case Scan::FirstEndOrNext:
        if (digit)
            return Scan::FirstEndOrNext;
        return u == '-' ? Scan::FirstDash : u == ',' ? Scan::Comma : Scan::Dead;
    case Scan::Comma:
        return digit ? Scan::Number : Scan::Dead;
    case Scan::Number:
        if (digit)
            return Scan::Number;
        return u == '-' ? Scan::Dash : u == ',' ? Scan::Comma : Scan::Dead;
    case Scan::Dash:
        return digit ? Scan::End : Scan::Dead;
    case Scan::End:
        if (digit)
            return Scan::End;
        return u == ',' ? Scan::Comma : Scan::Dead;
    case Scan::Dead:
        break;
    }
    return Scan::Dead;
}

// The verdict of an anchored match of the grammar: the whole text matches
// (Acceptable), it is empty or could still be completed (Intermediate), or
// no completion fits (Invalid).
QValidator::State judge(const QChar *text, int size)
{
    Scan state = Scan::Start;
    for (int i = 0; i < size && state != Scan::Dead; ++i)
        state = step(state, text[i]);
    switch (state) {
    case Scan::FirstNumber:
    case Scan::FirstEnd:
    case Scan::FirstEndOrNext:
    case Scan::Number:
    case Scan::End:
        return QValidator::Acceptable;
    case Scan::Dead:
        return QValidator::Invalid;
    default:
        return QValidator::Intermediate;
    }
}
} // namespace

ProcessSetValidator::ProcessSetValidator(const CompactSet<int> &allowed, QObject *parent)
    : QRegularExpressionValidator(rankListExpression(), parent)
    , mAllowed(allowed)
{
}

QValidator::State ProcessSetValidator::validate(QString &text, int &pos) const
{
    State state = judge(text.constData(), text.size());
    if (state != Acceptable) {
        // Text after the cursor that does not fit yet leaves the verdict to
        // the part the user has typed so far.
        state = judge(text.constData(), qBound(0, pos, text.size()));
        if (state != Acceptable)
            return state;
    }
    CompactSet<int> parsed;
    if (!parsed.parseRanges(text))
        return Intermediate;
    return parsed.storedSize() == parsed.intersected(mAllowed).storedSize() ? Acceptable
                                                                            : Intermediate;
}

void ProcessSetValidator::fixUp(QString &text) const
{
    CompactSet<int> parsed;
    parsed.parseRanges(text);
    text = parsed.intersected(mAllowed).toPaddedString(0);
}

bool ProcessSetValidator::readRankList(const QString &text, const CompactSet<int> &allowed,
                                       QString *kept)
{
    const ProcessSetValidator validator(allowed);
    QString value = text;
    int position = value.size();
    if (validator.validate(value, position) == QValidator::Invalid)
        return false;
    validator.fixUp(value);
    *kept = value;
    return true;
}
