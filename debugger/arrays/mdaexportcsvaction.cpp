/*
 * Writes an array slice to a text file in one of two layouts as the debugger's responses come in.
 * The list export appends one line per value, with its indices in front, straight to the target
 * file. The table export cannot do so, since blocks next to each other share lines: it puts each
 * block in a temporary file and joins these line by line into the target once the action is
 * completed. In both, open() has to succeed before execute() writes anything, and after a failed
 * write the target file is removed and later responses are ignored.
 */
#include "debugger/arrays/mdaexportcsvaction.h"

#include "common/protocol/arrayresponse.h"
#include "common/streams/kivtimer.h"
#include "common/utils/filename.h"
#include "common/utils/mdautils.h"
#include "common/widgets/qqueuedmessagebox.h"
#include "debugger/arrays/mdarrayactor.h"
#include "debugger/arrays/mdarrayviewer.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

const char *const csvExportEvent = "mda-csv-export";

void showExportError(MDArrayActor *actor, const QString &text)
{
    QQueuedMessageBox::critical(actor->viewer(), MDAExportCSVAction::tr("Export Error"), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

// Moves the cursor to the next position of the box [from, to]: index 0
// fastest when columnMajor, else the last. False once every position was
// passed.
bool advance(QVector<unsigned long long> &cursor, const QVector<unsigned long long> &from,
             const QVector<unsigned long long> &to, bool columnMajor)
{
    // With a box from (0,0) to (1,2) in column-major order, (1,0) is followed by (0,1): index 0 is
    // at its end, goes back to its start and carries into index 1. After (1,2) both have wrapped,
    // and the result is false. Without dimensions it is false at once.
    const int count = cursor.size();
    for (int step = 0; step < count; ++step) {
        const int k = columnMajor ? step : count - 1 - step;
        if (cursor[k] < to[k]) {
            ++cursor[k];
            return true;
        }
        cursor[k] = from[k];
    }
    return false;
}

// A file of the spool, removed when it goes unless told otherwise.
std::unique_ptr<QTemporaryFile> spoolFile()
{
    return std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1Char('/')
                                            + QLatin1String(FileName::genericToolStub)
                                            + QLatin1String("XXXXXX.csv"));
}

void writeValue(QTextStream &out, const QString &value, bool escaped)
{
    if (escaped)
        out << QLatin1Char('"') << QStringOrQStringList::escape(value) << QLatin1Char('"');
    else
        out << value;
}

} // namespace

MDAExportListAction::MDAExportListAction(MDArrayActor *actor, const ArrayExpression &expression)
    : MDAExportFileAction(actor)
    , mActor(actor)
    , mExpression(expression)
{
}

MDAExportListAction::~MDAExportListAction()
{
    mFile.close();
    KIVTimer::masterTimer.eventEnd(csvExportEvent, true);
}

bool MDAExportListAction::open(const QString &fileName)
{
    mFile.setFileName(fileName);
    if (!mFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&mFile);
    for (const QString &name : mExpression.getReplacees())
        out << QLatin1Char('"') << name << QLatin1String("\",");
    out << QLatin1String("\"value\"\n");
    out.flush();
    if (out.status() != QTextStream::Ok) {
        // The user has already been told by fail() when this returns false; a file that could not
        // be opened gives false without a message.
        fail();
        return false;
    }
    return true;
}

void MDAExportListAction::execute(Command *, Response *response)
{
    const auto *array = dynamic_cast<const ArrayResponse *>(response);
    if (mFailed || !array || !mFile.isOpen())
        return;
    const int dimensions = mExpression.getDimensionCount();
    const QVector<long long> lowers = mExpression.getZMins();
    const bool columnMajor = array->isZColumnMajor();
    QTextStream out(&mFile);
    QVector<long long> indices(dimensions);
    for (const ArrayBlock &block : array->blocks()) {
        const QVector<unsigned long long> from = block.fromSubscript();
        const QVector<unsigned long long> to = block.toSubscript();
        // A block of another shape than the expression has no indices to
        // name its values by.
        if (from.size() != dimensions || to.size() != dimensions || lowers.size() != dimensions)
            continue;
        for (const ArrayElements &run : block.elements()) {
            QVector<unsigned long long> cursor = run.startSubscript();
            if (cursor.size() != dimensions)
                continue;
            const bool escaped = run.isEscaped();
            const QStringList values = run.toStringList();
            bool inside = true;
            for (const QString &value : values) {
                // Values beyond the block's box are dropped.
                if (!inside)
                    break;
                // Subscripts count from the lower bound of their dimension, and adding it gives
                // the index to print: subscript 2 with lower bound -1 is written as 1.
                for (int k = 0; k < dimensions; ++k)
                    indices[k] = (long long)cursor[k] + lowers[k];
                out << MDAUtils::indexVectorToString(indices) << QLatin1Char(',');
                writeValue(out, value, escaped);
                out << QLatin1Char('\n');
                inside = advance(cursor, from, to, columnMajor);
            }
        }
    }
    out.flush();
    if (out.status() != QTextStream::Ok || mFile.error() != QFileDevice::NoError)
        fail();
}

void MDAExportListAction::fail()
{
    mFailed = true;
    mFile.close();
    mFile.remove();
    showExportError(mActor, tr("The file could not be written; it has been removed."));
}

MDAExportCSVAction::MDAExportCSVAction(MDArrayActor *actor)
    : MDAExportFileAction(actor)
    , mActor(actor)
{
}

MDAExportCSVAction::~MDAExportCSVAction()
{
    // Cancelled or incomplete: the spooled blocks are of no more use.
    removeBlockFiles();
    mFile.close();
    if (!mFinished)
        KIVTimer::masterTimer.eventEnd(csvExportEvent, false);
}

bool MDAExportCSVAction::open(const QString &fileName)
{
    mFile.setFileName(fileName);
    return mFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

QStringList MDAExportCSVAction::blockFileNames() const
{
    QStringList names;
    for (const QMap<quint64, QString> &band : mBlockFiles)
        names << band.values();
    return names;
}

void MDAExportCSVAction::execute(Command *, Response *response)
{
    const auto *array = dynamic_cast<const ArrayResponse *>(response);
    if (mFailed || mFinished || !mFile.isOpen())
        return;
    if (array) {
        for (const ArrayBlock &block : array->blocks()) {
            if (!writeBlock(block)) {
                fail();
                return;
            }
        }
    }
    // Joining waits until the action is completed, since until then a block can still be added or
    // replaced.
    if (completed())
        finish();
}

bool MDAExportCSVAction::writeBlock(const ArrayBlock &block)
{
    const QVector<unsigned long long> from = block.fromSubscript();
    const QVector<unsigned long long> to = block.toSubscript();
    const int subscripts = from.size();
    if (to.size() != subscripts)
        return true;

    std::unique_ptr<QTemporaryFile> file = spoolFile();
    // The file has to outlive this object, as finish() reads it later; its name in mBlockFiles is
    // what gets it removed.
    file->setAutoRemove(false);
    if (!file->open())
        return false;
    // The first row picks the band and the first column the place in it. The inner map is sorted
    // by column, so a band's files come out left to right in whatever order they arrived.
    const quint64 rowKey = subscripts > 0 ? from[0] : 0;
    const quint64 columnKey = subscripts > 1 ? from[1] : 0;
    QString &slot = mBlockFiles[rowKey][columnKey];
    // A later block at the same place replaces the earlier one, whose file
    // goes at once.
    if (!slot.isEmpty())
        QFile::remove(slot);
    // Stored before anything is written, so that fail() also removes a file whose writing broke
    // off.
    slot = file->fileName();

    QTextStream out(file.get());
    // One past the block's last column. With a single subscript it is 1, so each value goes on a
    // line of its own.
    const quint64 endColumn = subscripts > 1 ? to[1] + 1 : 1;
    long long lastRow = -1;
    for (const ArrayElements &run : block.elements()) {
        QVector<unsigned long long> cursor = run.startSubscript();
        if (cursor.size() != subscripts)
            continue;
        const QStringList values = run.toStringList();
        const bool escaped = run.isEscaped();
        const QLatin1String separator(run.isSpaceAfterComma() ? ", " : ",");
        int remaining = values.size();
        int offset = 0;
        while (remaining > 0) {
            const quint64 column = subscripts > 1 ? cursor[1] : 0;
            // A run that starts beyond its block's end column is malformed.
            if (column >= endColumn)
                break;
            // A run may start in mid-row and go over several rows. In a block of columns 4 to 7,
            // ten values from column 6 on are cut into 2, 4 and 4: the end column is 8, and after
            // the first cut cursor[1] goes back to 4. The cast holds, as the result is at most
            // remaining.
            const int chunk = int(qMin<quint64>(endColumn - column, quint64(remaining)));
            const long long row = subscripts > 0 ? (long long)cursor[0] : 0;
            // A run that goes on in the row of the one before continues its line. Rows start at 0,
            // so -1 means that no line was begun.
            if (row == lastRow) {
                out << separator;
            } else {
                if (lastRow != -1)
                    out << QLatin1Char('\n');
                lastRow = row;
            }
            for (int i = 0; i < chunk; ++i) {
                if (i > 0)
                    out << separator;
                writeValue(out, values[offset + i], escaped);
            }
            if (chunk == remaining)
                break;
            if (subscripts > 1)
                cursor[1] = from[1];
            offset += chunk;
            remaining -= chunk;
            if (subscripts > 0)
                ++cursor[0];
        }
    }
    out << QLatin1Char('\n');
    out.flush();
    const bool written = out.status() == QTextStream::Ok;
    file->close();
    return written;
}

void MDAExportCSVAction::finish()
{
    if (mFinished)
        return;
    mFinished = true;
    QTextStream out(&mFile);
    bool read = true;
    for (auto band = mBlockFiles.cbegin(); read && band != mBlockFiles.cend(); ++band)
        read = joinBand(band.value().values(), out);
    removeBlockFiles();
    out.flush();
    const bool written = out.status() == QTextStream::Ok && mFile.error() == QFileDevice::NoError;
    KIVTimer::masterTimer.eventEnd(csvExportEvent, true);
    if (!read)
        fail(tr("A part of the table could not be read back; the table has been removed."));
    else if (!written)
        fail();
}

bool MDAExportCSVAction::joinBand(const QStringList &blockFiles, QTextStream &out)
{
    // The band has as many lines as its first block: -1 until it is known.
    int lines = -1;
    QStringList parts = blockFiles;
    // The parts of the round before, removed once joined again.
    std::vector<std::unique_ptr<QTemporaryFile>> joined;
    // joinLines() opens all its inputs at once, so a wide band is joined in rounds. With a limit
    // of 10, 25 files would become 3, which the last call joins into out. The limit has to be at
    // least 2, or a round would not shorten the list.
    while (parts.size() > filesAtOnce) {
        std::vector<std::unique_ptr<QTemporaryFile>> next;
        QStringList names;
        for (int first = 0; first < parts.size(); first += filesAtOnce) {
            next.push_back(spoolFile());
            QTemporaryFile &file = *next.back();
            if (!file.open())
                return false;
            names << file.fileName();
            QTextStream part(&file);
            if (!joinLines(parts.mid(first, filesAtOnce), part, lines))
                return false;
            part.flush();
            const bool written = part.status() == QTextStream::Ok;
            file.close();
            if (!written)
                return false;
        }
        // This removes the files of the round before, which have been read by now. The new ones
        // have to live until the next round or the last call has read them.
        joined = std::move(next);
        parts = names;
    }
    return joinLines(parts, out, lines);
}

bool MDAExportCSVAction::joinLines(const QStringList &names, QTextStream &out, int &lines)
{
    // Declared before the streams, so destroyed after them: each stream holds a plain pointer to
    // its file.
    std::vector<std::unique_ptr<QFile>> files;
    std::vector<std::unique_ptr<QTextStream>> streams;
    for (const QString &name : names) {
        auto file = std::make_unique<QFile>(name);
        if (!file->open(QIODevice::ReadOnly))
            return false;
        streams.push_back(std::make_unique<QTextStream>(file.get()));
        files.push_back(std::move(file));
    }
    if (streams.empty())
        return true;
    int written = 0;
    // The first call for a band counts the lines of its first file, and later ones write exactly
    // that many: a file that ends early adds empty text, and lines beyond the count are not
    // copied.
    while (lines < 0 ? !streams.front()->atEnd() : written < lines) {
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (i > 0)
                out << QLatin1String(", ");
            out << streams[i]->readLine();
        }
        out << QLatin1Char('\n');
        ++written;
    }
    if (lines < 0)
        lines = written;
    // readLine() does not report a failed read, so the devices are asked at the end.
    for (const auto &file : files) {
        if (file->error() != QFileDevice::NoError)
            return false;
    }
    return true;
}

void MDAExportCSVAction::removeBlockFiles()
{
    for (const QMap<quint64, QString> &band : mBlockFiles)
        for (const QString &name : band)
            QFile::remove(name);
    // The names are dropped with the files, so a second call, as from the destructor, does
    // nothing.
    mBlockFiles.clear();
}

void MDAExportCSVAction::fail(const QString &text)
{
    mFailed = true;
    removeBlockFiles();
    // An empty or partial table must not pass for the export.
    mFile.close();
    mFile.remove();
    showExportError(mActor, text.isEmpty()
                            ? tr("The table could not be written; it has been removed.")
                            : text);
}
