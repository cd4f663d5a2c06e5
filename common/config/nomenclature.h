#pragma once

#include "common/launch/mpiversioninfo.h"
#include "common/utils/singleton.h"

#include <QObject>
#include <QString>

// The words for the units of a parallel job in the terms of its paradigm:
// what a rank, a process, a process group and a thread are called under
// MPI, UPC, Co-Array Fortran and MPC. Nothing is cached: each word follows
// the running session, or without one the configured MPI implementation.
// The process-wide object, Singleton<Nomenclature>::instance(), emits
// changed() when the words may have changed.
class Nomenclature : public QObject
{
    Q_OBJECT

public:
    // What a running session says about its job. The session registers
    // itself with setSession() for its lifetime; the run dialog's settings
    // stand in for it when no session is registered.
    class Session
    {
    public:
        virtual ~Session() = default;
        virtual MPIVersionInfo getMPIVersionInfo() const = 0;
        virtual bool isNoMPI() const = 0;
        virtual bool isUpc(bool checkMpi) const = 0;
        // Whether the program was found to be an MPC program at the start.
        virtual bool isMpcApplication() const = 0;
    };

    // Listens to the configuration's "mpi" key when a configuration exists.
    explicit Nomenclature(QObject *parent = nullptr);
    ~Nomenclature() override;

    // Null ends the session's say.
    static void setSession(const Session *session);
    static const Session *session();

    static MPIVersionInfo getMPIVersionInfo();
    static bool isMPI();
    static bool isUPC();
    static bool isCAF();
    static bool isMPC();

    // The flags, in order: combined (the name of an MPI launch: "MPI/UPC"),
    // fallback ("MPI" when there is no paradigm).
    static QString paradigm(bool combined, bool fallback);
    // capitalised, plural, qualified (with the paradigm's name in front),
    // fallback (the plain process word when there is no paradigm). The
    // words are empty when there is none and no fallback is asked for.
    static QString rank(bool capitalised, bool plural, bool qualified, bool fallback);
    static QString processGroup(bool capitalised, bool plural, bool fallback);
    static QString process(bool capitalised, bool plural, bool qualified, bool fallback);
    // qualified asks for "native thread", or under MPC for "MPC rank".
    static QString thread(bool capitalised, bool plural, bool qualified, bool fallback);

signals:
    void changed();
};
