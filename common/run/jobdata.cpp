/*
 * Picks processes out of a job by rank and shortens its host names for display. compressNodeNames
 * splits numbered names into prefix and number and has appendRuns write each prefix's numbers as
 * ranges. limit is a separate step that cuts a finished text, so it comes after compressNodeNames.
 */
#include "common/run/jobdata.h"

#include "common/utils/compactset.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace {

// The rank of an entry that has none.
constexpr int NoRank = -6;
constexpr int MaxNodeStringLength = 80;

// "a-b" for each run of consecutive numbers, "a" for a single one.
void appendRuns(QString &text, std::vector<int> &numbers)
{
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    // For 1, 2, 3, 5 the first pass ends at 3 and writes "1-3", the second writes ",5". Comparing
    // in 64 bits keeps the + 1 from overflowing at INT_MAX.
    for (size_t i = 0; i < numbers.size();) {
        size_t last = i;
        while (last + 1 < numbers.size() && qint64(numbers[last + 1]) == qint64(numbers[last]) + 1)
            ++last;
        if (i != 0)
            text += QLatin1Char(',');
        text += QString::number(numbers[i]);
        if (last != i) {
            text += QLatin1Char('-');
            text += QString::number(numbers[last]);
        }
        i = last + 1;
    }
}

} // namespace

AttachList JobData::subset(const CompactSet<int> &ranks) const
{
    if (ranks.totalSize() == processes.size())
        return processes;
    QHash<int, int> byKey; // key to position in the list
    byKey.reserve(processes.size());
    for (int i = 0; i < processes.size(); ++i) {
        const int rank = processes.at(i).getRank();
        // When two entries share a key, the later one replaces the earlier.
        byKey.insert(rank == NoRank ? i : rank, i);
    }
    AttachList picked;
    for (const Range<int> &range : ranks) {
        for (qint64 rank = range.first; rank < range.end; ++rank) {
            const auto found = byKey.constFind(int(rank));
            picked.append(found == byKey.constEnd() ? ProcessListItem()
                                                    : processes.at(found.value()));
        }
    }
    return picked;
}

QString compressNodeNames(const QSet<QString> &names)
{
    // A name is numbered when it ends in digits after at least one other
    // character: its prefix keeps that character.
    std::map<QString, std::vector<int>> numbered;
    QStringList plain;
    for (const QString &name : names) {
        int start = name.size();
        while (start > 0 && name.at(start - 1).isDigit())
            --start;
        if (start == 0 || start == name.size()) {
            plain.append(name);
            continue;
        }
        bool ok = false;
        const int number = name.midRef(start).toInt(&ok, 10);
        numbered[name.left(start)].push_back(ok ? number : 0);
    }
    // A prefix weighs 3 and a plain name 1. node1 and node2 weigh 3 against 2 names and are listed
    // in full; login, node1, node2, node3 and node5 weigh 4 against 5 and become ranges.
    if (3 * qint64(numbered.size()) + plain.size() > names.size()) {
        // A QSet has no defined order; sorting makes the same hosts give the same text.
        QStringList all = names.values();
        std::sort(all.begin(), all.end());
        return all.join(QLatin1String(", "));
    }
    std::sort(plain.begin(), plain.end());
    QString text = plain.join(QLatin1String(", "));
    for (auto &entry : numbered) {
        if (!text.isEmpty())
            text += QLatin1String(", ");
        text += entry.first;
        appendRuns(text, entry.second);
    }
    return text;
}

void limit(QString &text)
{
    if (text.size() <= MaxNodeStringLength)
        return;
    // A comma at index 77 at the latest leaves at most 77 characters, which with the three dots
    // makes 80.
    const int comma = text.lastIndexOf(QLatin1Char(','), MaxNodeStringLength - 3);
    text = comma < 0 ? QStringLiteral("...") : text.left(comma) + QLatin1String("...");
}
