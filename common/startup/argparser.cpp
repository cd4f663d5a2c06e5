#include "common/startup/argparser.h"

ArgParser *ArgParser::commandLine = nullptr;

const QString InteractiveToolArgParser::kConfig = QStringLiteral("config");

BaseArgParser::~BaseArgParser() = default;

QString BaseArgParser::hyphenate(const QString &option)
{
    return QLatin1String("--") + option;
}

void BaseArgParser::setOption(const QString &name, const QString &value)
{
    mOptions.insert(name, value);
}
