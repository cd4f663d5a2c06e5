#pragma once

#include "common/utils/compactset.h"

#include <QRegularExpressionValidator>

// Checks a typed rank list such as "0-3,5,7-9": its syntax, and whether every
// rank is allowed. Ranks outside the allowed set never make a text Invalid,
// only Intermediate, so the user can go on typing; text after the cursor that
// does not fit yet is Intermediate too.
class ProcessSetValidator : public QRegularExpressionValidator
{
public:
    explicit ProcessSetValidator(const CompactSet<int> &allowed, QObject *parent = nullptr);

    State validate(QString &text, int &pos) const override;
    // Keeps the allowed ranks of the text (those before a bad item), in the
    // parseable form. Never called by a line edit on its own.
    virtual void fixUp(QString &text) const;

    CompactSet<int> allowedRanks() const { return mAllowed; }

    // A rank list typed at once, as on a command line: false when the text
    // is no rank list; otherwise *kept is fixUp's result.
    static bool readRankList(const QString &text, const CompactSet<int> &allowed, QString *kept);

private:
    const CompactSet<int> mAllowed;
};
