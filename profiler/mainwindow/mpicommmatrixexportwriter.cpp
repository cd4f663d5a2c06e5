/*
 * Flattens several sparse communication matrices into one table with a row per (source,
 * destination) pair, then prints it as aligned text or as CSV. Both writers first call
 * CommPairTable::build, which walks the matrices twice through forEachEntry: once to number the
 * pairs, once to fill three columns per matrix. They then walk the pair index, so rows come out
 * sorted whatever order the pairs were met in. A bucket number of 0 in the table marks a pair that
 * a matrix lacks, and is written as blanks or as an empty field.
 */
#include "profiler/mainwindow/mpicommmatrixexportwriter.h"

#include "common/utils/fileutil.h"

#include <QTextStream>

#include <algorithm>

namespace MpiCommMatrixDataExport {

namespace {

// A bucket index is 8 bits wide: a count above that has no further buckets.
constexpr int LargestBucketCount = 256;

// Counts decimal digits by repeated division; 0 counts as one digit, which matches what
// appendNumber writes for it.
int digits(unsigned long long value)
{
    int count = 1;
    while (value >= 10) {
        value /= 10;
        ++count;
    }
    return count;
}

// Ranks below 0 count by their magnitude and sign.
int rankDigits(int rank)
{
    // Widened before the negation, so that even the lowest int has a magnitude; -12 gives 2 digits
    // and 1 for the sign, 3 in all.
    return rank < 0 ? digits(0ull - static_cast<unsigned long long>(static_cast<long long>(rank)))
                    + 1
                    : digits(static_cast<unsigned long long>(rank));
}

void spaces(QString &line, int count)
{
    // A count of zero or below appends nothing, so callers may pass width minus length without
    // checking that the text fits.
    for (int i = 0; i < count; ++i)
        line += QLatin1Char(' ');
}

void pad(QString &line, const QString &text, int width)
{
    line += text;
    spaces(line, width - int(text.size()));
}

// Appends the decimal digits of a value, filled on the left with zeros to
// fill characters; returns the number of characters appended.
int appendNumber(QString &line, unsigned long long value, int fill = 0)
{
    // Enough for the 20 digits of the largest 64-bit value.
    char digits[24];
    int count = 0;
    // The test comes after the first digit, so 0 is written as "0". Digits arrive lowest first and
    // are appended in reverse below.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    const int zeros = std::max(0, fill - count);
    for (int i = 0; i < zeros; ++i)
        line += QLatin1Char('0');
    for (int i = count - 1; i >= 0; --i)
        line += QLatin1Char(digits[i]);
    return zeros + count;
}

// A rank filled on the left with zeros to the fill, then padded to the
// width; a negative rank is written as it is, since a fill would land
// inside its sign.
void padRank(QString &line, int rank, int fill, int width)
{
    if (rank < 0) {
        pad(line, QString::number(rank), width);
        return;
    }
    // The argument is evaluated before the call, so the number is already in the line when its
    // padding is added. The returned length includes the zeros: rank 7 with fill 3 writes "007"
    // and counts as 3.
    spaces(line, width - appendNumber(line, static_cast<unsigned long long>(rank), fill));
}

// Calls visit once per destination, unrolling the half-open ranges: 4 to 7 visits 4, 5 and 6. The
// order depends only on the matrices, so two walks over the same list agree entry by entry; build
// relies on that.
template<typename Visit>
void forEachEntry(const QList<MpiCommMatrixData> &matrices, Visit visit)
{
    for (int i = 0; i < matrices.size(); ++i) {
        const MpiCommMatrixData &matrix = matrices.at(i);
        for (auto line = matrix.lines().cbegin(); line != matrix.lines().cend(); ++line) {
            const int source = line.key();
            for (auto bucket = line.value().cbegin(); bucket != line.value().cend(); ++bucket) {
                for (const Range<int> range : bucket.value()) {
                    for (int destination = range.first; destination < range.end; ++destination)
                        visit(i, matrix, source, destination, bucket.key());
                }
            }
        }
    }
}

} // namespace

CommPairTable CommPairTable::build(const QList<MpiCommMatrixData> &matrices)
{
    CommPairTable table;
    // The row of every entry in visiting order, so that the second pass
    // needs no look-up.
    std::vector<int> rows;
    forEachEntry(matrices, [&table, &rows](int, const MpiCommMatrixData &, int source,
                                           int destination, unsigned char) {
        const QPair<int, int> pair(source, destination);
        // One search serves both purposes: it finds the pair, or else the position that hints the
        // insertion. A new pair takes the current map size as its row, so rows are numbered 0, 1,
        // 2 without gaps.
        auto at = table.pairIndex.lowerBound(pair);
        if (at == table.pairIndex.end() || at.key() != pair)
            at = table.pairIndex.insert(at, pair, table.pairIndex.size());
        rows.push_back(at.value());
    });
    const size_t count = size_t(table.pairIndex.size());
    // Zeros everywhere first: a cell that the second pass does not reach keeps bucket number 0,
    // the mark for a missing pair.
    table.columns.assign(size_t(matrices.size()) * 3, std::vector<unsigned long long>(count, 0));
    size_t entry = 0;
    // Steps through rows in the order the first pass filled it, so the walk must stay identical to
    // the one above.
    forEachEntry(matrices, [&table, &rows, &entry](int i, const MpiCommMatrixData &matrix, int,
                                                   int, unsigned char bucket) {
        const size_t row = size_t(rows[entry++]);
        // Adding 1ull widens the 8-bit index before the sum: index 255 becomes 256 and does not
        // wrap to 0. If a matrix lists a pair under two buckets, the one visited last stays.
        table.columns[size_t(3 * i)][row] = bucket + 1ull;
        table.columns[size_t(3 * i + 1)][row] = matrix.bucketLowerBound(bucket);
        table.columns[size_t(3 * i + 2)][row] = matrix.bucketUpperBound(bucket);
    });
    return table;
}

QString boundsFileName(const QString &pairFileName)
{
    // Drops the last four characters whatever they are, so the name is expected to end in a
    // three-letter extension with its dot. A shorter name leaves only the suffix.
    return pairFileName.left(qMax(0, int(pairFileName.size()) - 4))
            + QStringLiteral(".bounds.csv");
}

QString csvField(const QString &text)
{
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
            || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    return quote ? FileUtil::quoteCsv(text) : text;
}

void writeText(QTextStream &out, const QList<MpiCommMatrixData> &matrices)
{
    if (matrices.isEmpty()) {
        out << NoDataWarning;
        return;
    }
    const CommPairTable table = CommPairTable::build(matrices);
    const int n = matrices.size();

    // Starting at 0 keeps negative ranks out of the fill; they count only towards the column
    // widths, through rankDigits.
    int maxSource = 0;
    int maxDestination = 0;
    int sourceDigits = 1;
    int destinationDigits = 1;
    for (auto it = table.pairIndex.cbegin(); it != table.pairIndex.cend(); ++it) {
        maxSource = std::max(maxSource, it.key().first);
        maxDestination = std::max(maxDestination, it.key().second);
        sourceDigits = std::max(sourceDigits, rankDigits(it.key().first));
        destinationDigits = std::max(destinationDigits, rankDigits(it.key().second));
    }
    // One fill for sources and destinations alike: with 12 as the highest rank on either side,
    // rank 3 is written as 03 in both columns.
    const int fill = digits(unsigned(std::max(maxSource, maxDestination)));

    const int sourceWidth = std::max(int(SourceHeader.size()), sourceDigits) + 2;
    const int destinationWidth = std::max(int(DestHeader.size()), destinationDigits) + 2;
    std::vector<int> bucketWidths(static_cast<size_t>(n));
    std::vector<int> rangeWidths(static_cast<size_t>(n));
    int total = sourceWidth + destinationWidth;
    for (int i = 0; i < n; ++i) {
        const int nameLength = int(matrices.at(i).displayName().size());
        const std::vector<unsigned long long> &buckets = table.columns[size_t(3 * i)];
        const std::vector<unsigned long long> &lower = table.columns[size_t(3 * i + 1)];
        const std::vector<unsigned long long> &upper = table.columns[size_t(3 * i + 2)];
        int bucketDigits = 0;
        int rangeDigits = 0;
        for (size_t row = 0; row < buckets.size(); ++row) {
            bucketDigits = std::max(bucketDigits, digits(buckets[row]));
            // Bounds 64 and 127 need 2 + 3 = 5 characters here; the separator is added once, when
            // the column width is worked out. The sum is taken per row, as the widest lower and
            // upper bounds may sit in different rows.
            rangeDigits = std::max(rangeDigits, digits(lower[row]) + digits(upper[row]));
        }
        bucketWidths[size_t(i)]
                = std::max({int(BucketSuffix.size()), nameLength, bucketDigits}) + 2;
        rangeWidths[size_t(i)] = std::max({int(RangeSuffix.size()), nameLength,
                                           rangeDigits + int(BoundsSeparator.size())})
                + 2;
        // The border is as long as all columns together, including the gap of two after each.
        total += bucketWidths[size_t(i)] + rangeWidths[size_t(i)];
    }

    const QString border = HeaderBorder.repeated(total) + NewLine;
    QString line;
    out << border;
    pad(line, SourceHeader, sourceWidth);
    pad(line, DestHeader, destinationWidth);
    for (int i = 0; i < n; ++i) {
        pad(line, matrices.at(i).displayName(), bucketWidths[size_t(i)]);
        pad(line, matrices.at(i).displayName(), rangeWidths[size_t(i)]);
    }
    out << line << NewLine;
    line.clear();
    spaces(line, sourceWidth + destinationWidth);
    for (int i = 0; i < n; ++i) {
        pad(line, BucketSuffix, bucketWidths[size_t(i)]);
        pad(line, RangeSuffix, rangeWidths[size_t(i)]);
    }
    out << line << NewLine << border;

    for (auto it = table.pairIndex.cbegin(); it != table.pairIndex.cend(); ++it) {
        const size_t row = size_t(it.value());
        line.clear();
        padRank(line, it.key().first, fill, sourceWidth);
        padRank(line, it.key().second, fill, destinationWidth);
        for (int i = 0; i < n; ++i) {
            const unsigned long long bucket = table.columns[size_t(3 * i)][row];
            // Both columns of a missing pair are blanked at full width, so that the cells of the
            // matrices to the right stay aligned.
            if (bucket < 1) {
                spaces(line, bucketWidths[size_t(i)] + rangeWidths[size_t(i)]);
                continue;
            }
            spaces(line, bucketWidths[size_t(i)] - appendNumber(line, bucket));
            // Collects the length of lower bound, separator and upper bound, since the padding
            // must fill what these three leave of the column.
            int range = appendNumber(line, table.columns[size_t(3 * i + 1)][row]);
            line += BoundsSeparator;
            range += int(BoundsSeparator.size())
                    + appendNumber(line, table.columns[size_t(3 * i + 2)][row]);
            spaces(line, rangeWidths[size_t(i)] - range);
        }
        line += NewLine;
        out << line;
    }
}

void writeCsv(QTextStream &pairs, QTextStream &bounds, const QList<MpiCommMatrixData> &matrices)
{
    if (matrices.isEmpty()) {
        pairs << NoDataWarning;
        return;
    }
    const CommPairTable table = CommPairTable::build(matrices);
    const int n = matrices.size();

    QString line = SourceHeader + CommaSeparator + DestHeader;
    for (const MpiCommMatrixData &matrix : matrices)
        line += CommaSeparator + csvField(matrix.displayName());
    pairs << line << NewLine;
    for (auto it = table.pairIndex.cbegin(); it != table.pairIndex.cend(); ++it) {
        const size_t row = size_t(it.value());
        line.clear();
        line += QString::number(it.key().first);
        line += CommaSeparator;
        line += QString::number(it.key().second);
        for (int i = 0; i < n; ++i) {
            line += CommaSeparator;
            const unsigned long long bucket = table.columns[size_t(3 * i)][row];
            // Without a number the field stays empty between its commas, which tells a missing
            // pair from bucket 1.
            if (bucket >= 1)
                appendNumber(line, bucket);
        }
        line += NewLine;
        pairs << line;
    }

    line = BucketHeader;
    int buckets = 0;
    for (const MpiCommMatrixData &matrix : matrices) {
        line += CommaSeparator + csvField(matrix.displayName() + EmptySpace + LowerBoundSuffix)
                + CommaSeparator
                + csvField(matrix.displayName() + EmptySpace + UpperBoundSuffix);
        // The table is as long as the matrix with the most buckets needs. The cap keeps j at 255
        // or below, so the cast to unsigned char in the loop cannot wrap.
        buckets = std::max(buckets, std::min(matrix.numBuckets(), LargestBucketCount));
    }
    bounds << line << NewLine;
    for (int j = 0; j < buckets; ++j) {
        // Numbered from 1 like the buckets in the pair file, so a number there can be looked up
        // here.
        line = QString::number(j + 1);
        for (const MpiCommMatrixData &matrix : matrices) {
            if (j < matrix.numBuckets()) {
                const auto bucket = static_cast<unsigned char>(j);
                line += CommaSeparator + QString::number(matrix.bucketLowerBound(bucket))
                        + CommaSeparator + QString::number(matrix.bucketUpperBound(bucket));
            } else {
                // A matrix with fewer buckets still gets its two fields, empty, or later matrices
                // would slide under the wrong headings.
                line += CommaSeparator + CommaSeparator;
            }
        }
        line += NewLine;
        bounds << line;
    }
}

} // namespace MpiCommMatrixDataExport
