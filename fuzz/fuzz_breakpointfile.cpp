// The breakpoints of a session file and of the breakpoint files (".kbf"),
// which users pass on to each other. Each input is loaded in every form:
// the session form and the file form of each kind. A document the model
// refuses leaves the breakpoints it held as they were. One it takes is
// saved; the saved text loads back to the same breakpoints and saves to
// the same text. Breakpoints that only what the text leaves out tells
// apart (a watchpoint's limits) come back as one, enabled, as two equal
// elements of a document do.
//
// Input: the document as UTF-8. The session has four ranks with the groups
// "All" (0-3) and "Workers" (1-3).

#include "fuzzsupport.h"

#include "debugger/breakpoints/breakpointmodel.h"
#include "testing/fakebreakpointsession.h"

#include <QVector>

#include <memory>

namespace {

struct Session
{
    Session()
    {
        CompactSet<int> all;
        all.parseRanges(QStringLiteral("0-3"));
        CompactSet<int> workers;
        workers.parseRanges(QStringLiteral("1-3"));
        VProcessGroup *group = session.addGroup(QStringLiteral("All"), all);
        session.addGroup(QStringLiteral("Workers"), workers);
        VProcess *first = session.addProcess(0, 1);
        for (int rank = 1; rank < 4; ++rank)
            session.addProcess(rank, 1);
        session.setFocus(group, first, FocusGroup);
    }
    FakeBreakpointSession session;
    BreakpointModel model;
};

Session &session()
{
    static Session *const instance = new Session;
    return *instance;
}

// Every field a breakpoint file holds but the enabled state: what makes
// two elements one when they are loaded.
QString describe(const Breakpoint *point)
{
    QString text = QStringLiteral("%1 %2 %3:%4 f=%5 c=%6 l=%7")
                       .arg(QString::number(point->getType()), point->getAppliesToText(false),
                            point->getFile(), QString::number(point->getLine()),
                            point->getFunction(), point->getCondition(),
                            QString::number(int(point->getLanguage())));
    if (point->getType() == SimpleBreakpoint::WATCHPOINT)
        text += QStringLiteral(" w=%1 s=%2").arg(point->getWatchpointType()).arg(point->getScope());
    // The file's list of variables is trimmed as a whole when read: blanks
    // that begin the first or end the last expression do not come back.
    if (point->getType() == SimpleBreakpoint::TRACEPOINT) {
        QStringList variables;
        for (const QString &variable : point->getVariables())
            variables << variable.trimmed();
        text += QStringLiteral(" v=%1 n=%2").arg(variables.join(QLatin1Char('|')),
                                                  point->getBreakpointName());
    }
    // A watchpoint takes the limits an element gives but is saved without.
    if (point->isHitCountLimited() && point->getType() != SimpleBreakpoint::WATCHPOINT)
        text += QStringLiteral(" h=%1:%2:%3")
                    .arg(point->startAfter())
                    .arg(point->triggerEvery())
                    .arg(point->stopAfter());
    return text;
}

QString stated(bool enabled, const QString &fields)
{
    return (enabled ? QStringLiteral("on ") : QStringLiteral("off ")) + fields;
}

bool ofKind(const Breakpoint *point, SimpleBreakpoint::Type kind)
{
    return kind == SimpleBreakpoint::ALL || point->getType() == kind;
}

// Of one kind, or of all (ALL), one line per breakpoint.
QStringList described(const BreakpointModel &model,
                      SimpleBreakpoint::Type kind = SimpleBreakpoint::ALL)
{
    QStringList lines;
    for (const Breakpoint *point : model.getBreakpoints()) {
        if (ofKind(point, kind))
            lines << stated(point->isEnabled(), describe(point));
    }
    return lines;
}

// What a load of their saved text makes of the breakpoints. Those that
// differ only in what the text leaves out (a watchpoint's limits, blanks
// around a tracepoint's variables) are elements a load makes one: the
// first stays where it is, enabled whatever either element said.
QStringList reloaded(const BreakpointModel &model, SimpleBreakpoint::Type kind)
{
    QStringList fields;
    QVector<bool> enabled;
    for (const Breakpoint *point : model.getBreakpoints()) {
        if (!ofKind(point, kind))
            continue;
        const QString text = describe(point);
        const int first = fields.indexOf(text);
        if (first >= 0) {
            enabled[first] = true;
        } else {
            fields << text;
            enabled << point->isEnabled();
        }
    }
    QStringList lines;
    for (int i = 0; i < fields.size(); ++i)
        lines << stated(enabled.at(i), fields.at(i));
    return lines;
}

// One of each kind for "All", which a refused document must leave alone.
void addExisting(BreakpointModel &model)
{
    model.addBreakpoint(Breakpoint::createBreakpoint(QStringLiteral("/src/old.c"), 1, QString(),
                                                     QString(), QStringLiteral("All"),
                                                     LanguageAuto, false, true),
                        false);
    model.addBreakpoint(Breakpoint::createWatchpoint(SimpleBreakpoint::READ_WRITE,
                                                     QStringLiteral("w"), QStringLiteral("All"),
                                                     QStringLiteral("main"), LanguageAuto, true),
                        false);
    model.addBreakpoint(Breakpoint::createTracepoint(QStringLiteral("/src/t.c"), 2, QString(),
                                                     {QStringLiteral("x")}, QStringLiteral("All"),
                                                     QString(), LanguageAuto, true),
                        false);
}

void loadAs(const QString &text, BreakpointModel::SaveMode mode, SimpleBreakpoint::Type kind)
{
    Session &s = session();
    BreakpointModel &model = s.model;

    model.clear(false, true, SimpleBreakpoint::ALL);
    addExisting(model);
    const QStringList before = described(model);
    if (!model.loadWithoutCheckingKey(text, mode, kind)) {
        fuzz::check(described(model) == before, "a refused document changes no breakpoint",
                    before.join(QLatin1Char('\n')), described(model).join(QLatin1Char('\n')));
        model.clear(false, true, SimpleBreakpoint::ALL);
        s.session.commands.clear();
        return;
    }

    model.clear(false, true, SimpleBreakpoint::ALL);
    model.loadWithoutCheckingKey(text, mode, kind);
    // A file keeps its own kind only (an element of it may name another).
    const SimpleBreakpoint::Type kept = mode == BreakpointModel::FILE ? kind : SimpleBreakpoint::ALL;
    const QStringList loaded = reloaded(model, kept);
    const QString saved = model.save(mode, kind);
    model.clear(false, true, SimpleBreakpoint::ALL);
    fuzz::check(model.loadWithoutCheckingKey(saved, mode, kind), "a saved document loads",
                saved);
    const QStringList again = described(model, kept);
    fuzz::check(again == loaded, "a saved document loads back to the same breakpoints",
                loaded.join(QLatin1Char('\n')) + QLatin1Char('\n') + saved,
                again.join(QLatin1Char('\n')));
    // The first save may still hold two that become one: from then on the
    // text stays.
    const QString resaved = model.save(mode, kind);
    model.clear(false, true, SimpleBreakpoint::ALL);
    model.loadWithoutCheckingKey(resaved, mode, kind);
    const QString third = model.save(mode, kind);
    fuzz::check(third == resaved, "a loaded document saves to the same text", resaved, third);
    model.clear(false, true, SimpleBreakpoint::ALL);
    s.session.commands.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    loadAs(text, BreakpointModel::SESSION, SimpleBreakpoint::BREAKPOINT);
    loadAs(text, BreakpointModel::FILE, SimpleBreakpoint::BREAKPOINT);
    loadAs(text, BreakpointModel::FILE, SimpleBreakpoint::WATCHPOINT);
    loadAs(text, BreakpointModel::FILE, SimpleBreakpoint::TRACEPOINT);
    return 0;
}
