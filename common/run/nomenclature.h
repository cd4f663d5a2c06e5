#pragma once

#include <QObject>
#include <QString>

// The words of the job's programming paradigm for its processes and ranks:
// MPI ranks, UPC thread indexes, Co-Array Fortran images. One process-wide
// object, created on first use, that tells views when the paradigm changes.
class Nomenclature : public QObject
{
    Q_OBJECT

public:
    enum Paradigm { Mpi, Upc, CoArrayFortran, Plain };

    static Nomenclature *instance();

    Paradigm currentParadigm() const { return m_paradigm; }
    // Emits changed() when the paradigm differs from the current one.
    void setParadigm(Paradigm paradigm);

    // "MPI", "UPC" or "Co-Array Fortran".
    static QString paradigm(bool capitalised = false, bool shortForm = true);
    // The word for one rank: "MPI rank", "UPC thread index", "image index",
    // "process"; capitalised and plural on request.
    static QString rank(bool capitalised = false, bool plural = false, bool withPrefix = true,
                        bool defaultWord = true);
    // The word for the job's processes: "Process(es)", "UPC Thread(s)",
    // "Image(s)"; "MPI " in front on request; empty outside a paradigm
    // unless the plain word is asked for.
    static QString process(bool capitalised, bool plural, bool mpiPrefix, bool defaultWord);

signals:
    void changed();

private:
    Nomenclature() = default;

    Paradigm m_paradigm = Mpi;
};
