/*
 * Chooses the words for a job's units by running the paradigm tests on each call and then taking
 * one of four translated forms from a table. The tests draw on two sources: the session registered
 * through setSession, if there is one, and the version information from getMPIVersionInfo, which
 * can fall back to the configuration. Both rank and process test MPI first, then UPC, then
 * Co-Array Fortran, and look at the fallback flag only when none holds. More than one test can
 * hold at once, so that order decides which word wins.
 */
#include "common/config/nomenclature.h"

#include "common/config/kivconfig.h"

namespace {

// Borrowed, never deleted here: the session has to stay alive until setSession replaces the
// pointer or sets it to null, because the tests below call through it after checking only for
// null.
const Nomenclature::Session *gSession = nullptr;

// The four forms in the order lower singular, lower plural, capitalised
// singular, capitalised plural.
struct Forms
{
    const char *lower;
    const char *lowerPlural;
    const char *upper;
    const char *upperPlural;
};

// QT_TR_NOOP only marks the table's texts for translation; the lookup happens here on each call,
// so the words follow the translators installed at that moment. For ProcessWords, both flags set
// give "Processes" and neither gives "process".
QString pick(const Forms &forms, bool capitalised, bool plural)
{
    const char *text = capitalised ? (plural ? forms.upperPlural : forms.upper)
                                   : (plural ? forms.lowerPlural : forms.lower);
    return Nomenclature::tr(text);
}

const Forms ProcessWords {QT_TR_NOOP("process"), QT_TR_NOOP("processes"), QT_TR_NOOP("Process"),
                          QT_TR_NOOP("Processes")};
const Forms ProcessGroupWords {QT_TR_NOOP("process group"), QT_TR_NOOP("process groups"),
                               QT_TR_NOOP("Process Group"), QT_TR_NOOP("Process Groups")};
const Forms ThreadWords {QT_TR_NOOP("thread"), QT_TR_NOOP("threads"), QT_TR_NOOP("Thread"),
                         QT_TR_NOOP("Threads")};
const Forms NativeThreadWords {QT_TR_NOOP("native thread"), QT_TR_NOOP("native threads"),
                               QT_TR_NOOP("Native Thread"), QT_TR_NOOP("Native Threads")};

} // namespace

Nomenclature::Nomenclature(QObject *parent) : QObject(parent)
{
    // The configuration's notice is wired straight to this object's own signal, with no slot in
    // between. If no configuration exists at this moment, nothing here makes the connection later.
    if (KIVConfig *config = KIVConfig::getInstance())
        config->addConfigListener(QStringLiteral("mpi"), this, SIGNAL(changed()));
}

Nomenclature::~Nomenclature() = default;

void Nomenclature::setSession(const Session *session)
{
    gSession = session;
}

const Nomenclature::Session *Nomenclature::session()
{
    return gSession;
}

MPIVersionInfo Nomenclature::getMPIVersionInfo()
{
    MPIVersionInfo info;
    if (gSession)
        info = gSession->getMPIVersionInfo();
    // An invalid answer from the session counts as none, and the configuration is asked instead.
    // With no configuration either, the invalid value itself is returned.
    if (!info.isValid()) {
        if (KIVConfig *config = KIVConfig::getInstance())
            info = config->getMPIVersionInfo();
    }
    return info;
}

bool Nomenclature::isMPI()
{
    // For a session, MPI is what remains once its no-MPI and UPC answers are both negative; the
    // version information is not consulted.
    if (gSession)
        return !gSession->isNoMPI() && !gSession->isUpc(false);
    return getMPIVersionInfo().isMPI();
}

bool Nomenclature::isUPC()
{
    if (gSession)
        return gSession->isUpc(false);
    return getMPIVersionInfo().isUPC();
}

bool Nomenclature::isCAF()
{
    // Unlike the other tests, this one puts no question of its own to the session: it relies on
    // the version information alone, so it can hold together with isMPI while a session runs.
    return getMPIVersionInfo().isCAF();
}

bool Nomenclature::isMPC()
{
    if (gSession)
        return gSession->isMpcApplication();
    return getMPIVersionInfo().usesNumMpcTasks();
}

QString Nomenclature::paradigm(bool combined, bool fallback)
{
    // The combined name looks for Co-Array Fortran and UPC before settling on MPI, and is never
    // empty whatever fallback says. The short name asks for MPI first: where both isMPI and isCAF
    // hold, combined gives "MPI/Co-Array Fortran" and the short name "MPI".
    if (combined) {
        if (isCAF())
            return tr("MPI/Co-Array Fortran");
        if (isUPC())
            return tr("MPI/UPC");
        return tr("MPI");
    }
    if (isMPI())
        return tr("MPI");
    if (isUPC())
        return tr("UPC");
    if (isCAF())
        return tr("Co-Array Fortran");
    if (fallback)
        return tr("MPI");
    return QString();
}

QString Nomenclature::rank(bool capitalised, bool plural, bool qualified, bool fallback)
{
    if (isMPI()) {
        static const Forms plain {QT_TR_NOOP("rank"), QT_TR_NOOP("ranks"), QT_TR_NOOP("Rank"),
                                  QT_TR_NOOP("Ranks")};
        static const Forms named {QT_TR_NOOP("MPI rank"), QT_TR_NOOP("MPI ranks"),
                                  QT_TR_NOOP("MPI Rank"), QT_TR_NOOP("MPI Ranks")};
        return pick(qualified ? named : plain, capitalised, plural);
    }
    if (isUPC()) {
        static const Forms plain {QT_TR_NOOP("thread index"), QT_TR_NOOP("thread indexes"),
                                  QT_TR_NOOP("Thread Index"), QT_TR_NOOP("Thread Indexes")};
        static const Forms named {QT_TR_NOOP("UPC thread index"),
                                  QT_TR_NOOP("UPC thread indexes"),
                                  QT_TR_NOOP("UPC Thread Index"),
                                  QT_TR_NOOP("UPC Thread Indexes")};
        return pick(qualified ? named : plain, capitalised, plural);
    }
    if (isCAF()) {
        static const Forms images {QT_TR_NOOP("image index"), QT_TR_NOOP("image indexes"),
                                   QT_TR_NOOP("Image Index"), QT_TR_NOOP("Image Indexes")};
        return pick(images, capitalised, plural);
    }
    // The qualified flag has no effect from here on: without a paradigm, rank(true, true, true,
    // true) gives "Processes".
    if (fallback)
        return pick(ProcessWords, capitalised, plural);
    return QString();
}

QString Nomenclature::processGroup(bool capitalised, bool plural, bool fallback)
{
    if (isMPI())
        return pick(ProcessGroupWords, capitalised, plural);
    if (isUPC()) {
        static const Forms upc {QT_TR_NOOP("UPC thread group"), QT_TR_NOOP("UPC thread groups"),
                                QT_TR_NOOP("UPC Thread Group"), QT_TR_NOOP("UPC Thread Groups")};
        return pick(upc, capitalised, plural);
    }
    // Co-Array Fortran has no group word of its own.
    if (fallback)
        return pick(ProcessGroupWords, capitalised, plural);
    return QString();
}

QString Nomenclature::process(bool capitalised, bool plural, bool qualified, bool fallback)
{
    if (isMPI()) {
        static const Forms named {QT_TR_NOOP("MPI process"), QT_TR_NOOP("MPI processes"),
                                  QT_TR_NOOP("MPI Process"), QT_TR_NOOP("MPI Processes")};
        return pick(qualified ? named : ProcessWords, capitalised, plural);
    }
    if (isUPC()) {
        // A UPC thread is what the job's processes are: always named so.
        static const Forms upc {QT_TR_NOOP("UPC thread"), QT_TR_NOOP("UPC threads"),
                                QT_TR_NOOP("UPC Thread"), QT_TR_NOOP("UPC Threads")};
        return pick(upc, capitalised, plural);
    }
    if (isCAF()) {
        static const Forms images {QT_TR_NOOP("image"), QT_TR_NOOP("images"), QT_TR_NOOP("Image"),
                                   QT_TR_NOOP("Images")};
        return pick(images, capitalised, plural);
    }
    if (fallback)
        return pick(ProcessWords, capitalised, plural);
    return QString();
}

QString Nomenclature::thread(bool capitalised, bool plural, bool qualified, bool fallback)
{
    // MPC is tested independently of the paradigm, so it has to come first: a job that also counts
    // as MPI would otherwise get "native thread".
    if (qualified && isMPC()) {
        static const Forms mpc {QT_TR_NOOP("MPC rank"), QT_TR_NOOP("MPC ranks"),
                                QT_TR_NOOP("MPC Rank"), QT_TR_NOOP("MPC Ranks")};
        return pick(mpc, capitalised, plural);
    }
    const bool upc = isUPC();
    // Fallback is held back under UPC, since it would return the plain word before the UPC branch
    // is reached. With no paradigm, thread(false, true, false, true) gives "threads"; under UPC
    // alone the same call gives "native threads".
    if (isMPI() || isCAF() || (fallback && !upc))
        return pick(qualified ? NativeThreadWords : ThreadWords, capitalised, plural);
    // Under UPC a thread is a process: the system's threads are native ones.
    if (upc)
        return pick(NativeThreadWords, capitalised, plural);
    return QString();
}
