#pragma once

#include <QPixmap>
#include <QString>

template<typename T>
class Singleton;

// The language of a source file, from its name and, where the name leaves it
// open, from its contents (read through the source-code portal, so that the
// file may lie on the job's host); and the icons of the file selector.
class FileTypes
{
public:
    // Stored in project files and compared by number: only grows at the end.
    enum FileType : int {
        FixedFormFortran = 0,
        FreeFormFortran = 1,
        CSource = 2,
        CppSource = 3, // also CUDA and OpenCL
        JavaLikeSource = 4,
        UpcSource = 5,
        FixedFormCoarrayFortran = 6,
        FreeFormCoarrayFortran = 7,
        AssemblerSource = 8,
        PlainText = 9,
        PythonSource = 10,
        OtherFile = 11
    };

    // With noRead the file is never opened: only its name and the suite
    // settings decide, which keeps long lists of files fast.
    static int checkFileType(const QString &path, bool noRead);
    // A header or an extension-less file.
    static int guessIncludeFileType(const QString &path, bool noRead);
    // One of the four Fortran kinds, or OtherFile when the file cannot be read.
    static int guessFortranFileType(const QString &path, bool noRead, bool coarray);
    // The line, without strings, comments and punctuation, holds a construct
    // only free-form source has.
    static bool isLineFortran90(const QString &line);
    static bool isHeader(const QString &path);
    QPixmap getIcon(const QString &path, bool noRead) const;

    QPixmap folderPixmap;
    QPixmap folderOpenPixmap;
    QPixmap headerPixmap;
    QPixmap fortranPixmap;
    QPixmap sourcePixmap;
    QPixmap cppPixmap;
    QPixmap cPixmap;
    QPixmap upcPixmap;
    QPixmap pythonPixmap;
    QPixmap projectPixmap;

private:
    friend class Singleton<FileTypes>;
    FileTypes();
};
