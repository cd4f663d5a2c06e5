#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class AssemblyViewer;
class Command;
class Response;

// A place in an interleaved listing: an instruction's address (line 0) or
// a source line's number (address 0). Keys order by the sum of the two, so
// instructions sort by address and source lines by number in one sequence;
// equal sums are the same key.
struct InterleavedDisassemblyLocation
{
    quint64 address = 0;
    int line = 0;

    quint64 key() const { return address + quint64(qint64(line)); }
    bool isNull() const { return address == 0 && line == 0; }
    bool isInstruction() const { return address != 0; }
    bool operator<(const InterleavedDisassemblyLocation &other) const
    {
        return key() < other.key();
    }
    bool operator==(const InterleavedDisassemblyLocation &other) const
    {
        return key() == other.key();
    }
};

// Asks the back-end debugger of the current (or first ready) process for
// the interleaved listing of the function it stands in, and turns listing
// text into the document the viewer shows with its two line tables. Owned
// by its viewer, which it serves.
class AssemblyModel : public QObject
{
    Q_OBJECT

public:
    using LocationToLine = QMap<InterleavedDisassemblyLocation, int>;
    using LineToLocation = QMap<int, InterleavedDisassemblyLocation>;

    static inline const quint64 NoAddress = ~quint64(0);

    explicit AssemblyModel(AssemblyViewer *viewer);
    ~AssemblyModel() override;

    // The document for a listing: one line per source line and instruction
    // (lines the parser cannot place are left out), an empty line before a
    // source line that follows instructions. Document lines count from 1.
    // The first and last source line numbers are 0 without source lines.
    static QString parseInstructions(const QString &text, LocationToLine &locationToLine,
                                     LineToLocation &lineToLocation, int &firstSourceLine,
                                     int &lastSourceLine);
    // The text of source line `number` (from 1): the number, a tab and the
    // line of the local copy of the viewers' source file, or the listing's
    // own line when that copy cannot be read or is too short. The copy is
    // read into `lines` once; an empty list after the call means unreadable.
    static QString getFileContent(const QString &line, int number, QStringList &lines);
    // "0x" and 16 lower-case hexadecimal digits; the null string for 0.
    static QString convertToHexAddress(unsigned long long address);
    // False for 0 and for the all-ones address.
    static bool isValidAddress(unsigned long long address);
    // The location a listing token names: "0x..." an instruction, a number
    // a source line, anything else (0, 0).
    static InterleavedDisassemblyLocation getLocation(const QString &token);

public slots:
    void disassemble();
    void disassemblyResponse(Command *command, Response *response);

private:
    AssemblyViewer *mViewer;
};
