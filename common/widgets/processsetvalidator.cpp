#include "common/widgets/processsetvalidator.h"

namespace {
// Items are "n" or "a-b", separated by commas; the validator anchors it.
const QRegularExpression &rankListExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("(\\d+(-\\d+)?)+(,(\\d+(-\\d+)?))*"));
    return expression;
}
} // namespace

ProcessSetValidator::ProcessSetValidator(const CompactSet<int> &allowed, QObject *parent)
    : QRegularExpressionValidator(rankListExpression(), parent)
    , mAllowed(allowed)
{
}

QValidator::State ProcessSetValidator::validate(QString &text, int &pos) const
{
    const int cursor = pos;
    State state = QRegularExpressionValidator::validate(text, pos);
    if (state != Acceptable) {
        pos = cursor;
        QString before = text.left(qBound(0, cursor, text.size()));
        int beforePos = before.size();
        state = QRegularExpressionValidator::validate(before, beforePos);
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
