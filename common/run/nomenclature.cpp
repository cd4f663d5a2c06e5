#include "common/run/nomenclature.h"

Nomenclature *Nomenclature::instance()
{
    // Lives until exit, like the views that listen to it.
    static Nomenclature *words = new Nomenclature;
    return words;
}

void Nomenclature::setParadigm(Paradigm paradigm)
{
    if (paradigm == m_paradigm)
        return;
    m_paradigm = paradigm;
    emit changed();
}

namespace {

QString capitaliseFirst(QString word, bool capitalised)
{
    if (capitalised && !word.isEmpty())
        word[0] = word.at(0).toUpper();
    return word;
}

} // namespace

QString Nomenclature::paradigm(bool, bool)
{
    switch (instance()->m_paradigm) {
    case Upc:
        return tr("UPC");
    case CoArrayFortran:
        return tr("Co-Array Fortran");
    default:
        return tr("MPI");
    }
}

QString Nomenclature::rank(bool capitalised, bool plural, bool withPrefix, bool defaultWord)
{
    QString word;
    switch (instance()->m_paradigm) {
    case Mpi:
        word = plural ? tr("ranks") : tr("rank");
        if (withPrefix)
            return tr("MPI %1").arg(word);
        break;
    case Upc:
        word = plural ? tr("thread indexes") : tr("thread index");
        if (withPrefix)
            return tr("UPC %1").arg(word);
        break;
    case CoArrayFortran:
        word = plural ? tr("image indexes") : tr("image index");
        break;
    case Plain:
        if (!defaultWord)
            return QString();
        word = plural ? tr("processes") : tr("process");
        break;
    }
    return capitaliseFirst(word, capitalised);
}

QString Nomenclature::process(bool capitalised, bool plural, bool mpiPrefix, bool defaultWord)
{
    QString word;
    switch (instance()->m_paradigm) {
    case Mpi:
        word = plural ? tr("processes") : tr("process");
        if (mpiPrefix)
            return capitalised ? tr("MPI %1").arg(capitaliseFirst(word, true))
                               : tr("MPI %1").arg(word);
        break;
    case Upc:
        word = plural ? tr("UPC threads") : tr("UPC thread");
        if (capitalised)
            return plural ? tr("UPC Threads") : tr("UPC Thread");
        return word;
    case CoArrayFortran:
        word = plural ? tr("images") : tr("image");
        break;
    case Plain:
        if (!defaultWord)
            return QString();
        word = plural ? tr("processes") : tr("process");
        break;
    }
    return capitaliseFirst(word, capitalised);
}
