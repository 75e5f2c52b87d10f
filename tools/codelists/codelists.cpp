#include "CodeListConversion.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

// codelists <shared data folder> <import folder>: converts the published WOD, WHP and SeaDataNet
// tables into the files the import readers load.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: codelists <shared data folder> <import folder>\n");
        return 2;
    }
    QStringList report;
    const bool ok = CodeLists::convertAll(args[1], args[2], report);
    for (const QString& line : report)
        std::printf("%s\n", line.toUtf8().constData());
    if (!ok)
        std::fprintf(stderr, "codelists: a file in %s could not be written\n", args[2].toUtf8().constData());
    return ok ? 0 : 1;
}
