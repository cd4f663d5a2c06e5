/*
 * Maps a symbol type to its picture; the pixmaps are loaded from the compiled-in resources at the
 * first request and handed out from that one set afterwards.
 */
#include "common/projectfiles/symbolicons.h"

#include <QDebug>

// The pictures live in the compiled-in resources of a static library.
static void initSymbolResources()
{
    // The macro cannot be used inside a namespace, which keeps this function out of the unnamed
    // one below.
    Q_INIT_RESOURCE(resources);
}

namespace {

enum Picture {
    Function,
    Class,
    Struct,
    Type,
    Enum,
    Typedef,
    Program,
    Label,
    Module,
    Namespace,
    Define,
    Other,
    PictureCount
};

struct Pictures
{
    Pictures()
    {
        initSymbolResources();
        // Must stay in the order of Picture, whose values index the loaded pixmaps.
        static const char *const paths[PictureCount]
            = {":/symbols/function.png", ":/symbols/class.png",   ":/symbols/struct.png",
               ":/symbols/type.png",     ":/symbols/enum.png",    ":/symbols/typedef.png",
               ":/symbols/program.png",  ":/symbols/label.png",   ":/symbols/module.png",
               ":/symbols/namespace.png", ":/symbols/define.png", ":/symbols/other.png"};
        for (int i = 0; i < PictureCount; ++i)
            pixmaps[i] = QPixmap(QLatin1String(paths[i]));
    }
    QPixmap pixmaps[PictureCount];
};

// By symbol type minus one.
constexpr Picture byType[18] = {Function, Function, Class, Struct, Type,  Enum,
                                Typedef,  Program,  Label, Module, Namespace, Define,
                                Other,    Other,    Other, Other,  Other, Other};

} // namespace

QPixmap SymbolIcons::getIcon(IndexEntry::Type type)
{
    static const Pictures pictures;
    // Type 3, for example, reads byType[2] and gives Class; a value outside 1 to 18 is logged and
    // gets the Other picture.
    const int value = static_cast<int>(type);
    if (value >= 1 && value <= 18)
        return pictures.pixmaps[byType[value - 1]];
    qDebug("SymbolIcons: symbol type without icon: %s",
           IndexEntry::typeToString(type).toLocal8Bit().constData());
    return pictures.pixmaps[Other];
}
