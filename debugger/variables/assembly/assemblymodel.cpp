/*
 * Fetches a disassembly listing and turns it into a numbered document. disassemble sends the
 * request, and disassemblyResponse later stores the source path and hands the instructions to the
 * viewer. parseInstructions works separately on listing text: it places each line through
 * getLocation, fills the two line tables and takes source text from getFileContent. That function
 * reads the static AssemblyViewer::sourcePath, which all viewers share, so the path must be set
 * before a listing is parsed.
 */
#include "debugger/variables/assembly/assemblymodel.h"

#include "common/portal/portal.h"
#include "debugger/responses/interleaveddisassemblyresponse.h"
#include "debugger/session/action.h"
#include "debugger/session/vprocess.h"
#include "debugger/session/vsystem2.h"
#include "debugger/variables/assembly/assemblyviewer.h"

AssemblyModel::AssemblyModel(AssemblyViewer *viewer)
    : mViewer(viewer)
{
}

AssemblyModel::~AssemblyModel() = default;

void AssemblyModel::disassemble()
{
    // Without a session nobody would answer, nor free the request.
    VProcess *process = VSystem2::getVSystem2() ? VProcess::getCurrentOrFirstReady() : nullptr;
    if (!process)
        return;
    // The session deletes the action once its answer is in.
    auto *action = new Action;
    // Connected before the request goes out, so the answer cannot be missed. Qt drops the
    // connection if the model is destroyed first.
    connect(action, &Action::newResponse, this, &AssemblyModel::disassemblyResponse);
    // No symbol: the back end lists the function the process stands in.
    process->disassemble(QString(), action, true);
}

void AssemblyModel::disassemblyResponse(Command *, Response *response)
{
    // Errors are the session's to report; only a listing replaces the page.
    const auto *answer = dynamic_cast<const InterleavedDisassemblyResponse *>(response);
    // The cast also gives null for a null response, so that case ends here too.
    if (!answer || !mViewer)
        return;
    AssemblyViewer::sourcePath = answer->getFilename();
    mViewer->openDisassembly(answer->instructions());
}

InterleavedDisassemblyLocation AssemblyModel::getLocation(const QString &token)
{
    InterleavedDisassemblyLocation location;
    if (token.isEmpty())
        return location;
    if (token.startsWith(QLatin1String("0x"))) {
        location.address = InterleavedDisassemblyResponse::parseAddress(token);
        return location;
    }
    bool ok = false;
    const int line = token.toInt(&ok);
    location.line = ok && line > 0 ? line : 0;
    return location;
}

QString AssemblyModel::parseInstructions(const QString &text, LocationToLine &locationToLine,
                                         LineToLocation &lineToLocation, int &firstSourceLine,
                                         int &lastSourceLine)
{
    firstSourceLine = 0;
    lastSourceLine = 0;
    locationToLine.clear();
    lineToLocation.clear();
    QString document;
    document.reserve(text.size() + text.size() / 4);
    int counter = 1;
    // The empty line is held back until another source line comes, so a listing that ends in
    // instructions has none at its end.
    bool blankPending = false;
    bool sourceAvailable = true;
    QStringList sourceLines;
    const QLatin1Char lineFeed('\n');
    for (const QStringRef &ref : text.splitRef(lineFeed)) {
        if (ref.isEmpty())
            continue;
        const QString line = ref.toString();
        const InterleavedDisassemblyLocation location =
                getLocation(InterleavedDisassemblyResponse::parseLineOrAddressString(line));
        // Headers, file names and the end line of the listing.
        if (location.isNull())
            continue;
        const bool source = !location.isInstruction();
        if (source) {
            if (firstSourceLine <= 0)
                firstSourceLine = location.line;
            lastSourceLine = location.line;
            if (blankPending) {
                document += lineFeed;
                ++counter;
                blankPending = false;
            }
        } else {
            blankPending = true;
        }
        // A source line can occur several times in a listing. This table then keeps its last
        // document line, while lineToLocation has an entry for each occurrence.
        locationToLine.insert(location, counter);
        lineToLocation.insert(counter, location);
        if (source && sourceAvailable) {
            document += getFileContent(line, location.line, sourceLines);
            // A file that could not be read is not tried again.
            sourceAvailable = !sourceLines.isEmpty();
        } else {
            document += line;
        }
        document += lineFeed;
        ++counter;
    }
    return document;
}

QString AssemblyModel::getFileContent(const QString &line, int number, QStringList &lines)
{
    const QString &path = AssemblyViewer::sourcePath;
    if (path.isEmpty())
        return line;
    // The list doubles as the cache and the sign of success. Even an empty file splits into one
    // empty string, so it counts as read.
    if (lines.isEmpty()) {
        Portal *portal = Portal::getSourceCodeReaderInstance();
        if (!portal || !portal->getFileInfo(path).isReadable)
            return line;
        QString text;
        if (portal->readTextFile(path, text) == 0)
            lines = text.split(QLatin1Char('\n'));
    }
    // A number past the end of the file falls back to the listing's line but leaves the list
    // filled, so later source lines still use the file.
    if (number < 1 || lines.size() < number)
        return line;
    return QString::number(number) + QLatin1Char('\t') + lines.at(number - 1);
}

QString AssemblyModel::convertToHexAddress(unsigned long long address)
{
    if (address == 0)
        return QString();
    // The arguments after the address are the width, the base and the fill: 0x401000 becomes
    // 0x0000000000401000.
    return tr("0x%1").arg(address, 16, 16, QLatin1Char('0'));
}

bool AssemblyModel::isValidAddress(unsigned long long address)
{
    return address != 0 && address != NoAddress;
}
