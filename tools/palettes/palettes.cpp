// Builds the installed palette files from the published colour-map tables, and puts the tables'
// licences and a list of the palettes' sources into the documentation folder:
//     palettes <colour-map folder> <palettes folder> <documentation folder>
#include "PaletteConversion.h"

#include "util/RSaveFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

using namespace PaletteConversion;

namespace {

struct Licence
{
    const char* source; // below the colour-map folder
    const char* target; // in the documentation folder
    const char* terms;
};

const Licence licences[] = {
    {"cmocean/LICENSE.txt", "cmocean-LICENSE.txt", "MIT License, copyright (c) 2015 Kristen M. Thyng"},
    {"viridisLite/LICENSE", "viridisLite-LICENSE.txt",
     "MIT License (the package declares \"MIT + file LICENSE\"; the file names year and holder)"},
};

int fail(const QString& message)
{
    std::fprintf(stderr, "palettes: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return fail("usage: palettes <colour-map folder> <palettes folder> <documentation folder>");
    const QString source = QFile::decodeName(argv[1]) + '/';
    const QString target = QFile::decodeName(argv[2]) + '/';
    const QString doc = QFile::decodeName(argv[3]) + '/';
    if (!QDir().mkpath(target) || !QDir().mkpath(doc))
        return fail("cannot make " + target + " or " + doc);

    QByteArray list = "Palettes of this installation and the published colour maps they are made from\n\n"
                      "Positions 33 to 143 of each palette are the map resampled to 111 colours, positions 32 "
                      "and 144 its end colours darkened; all other positions are those of the built-in "
                      "palette.\n\n";
    for (const PaletteSource& p : paletteSources()) {
        QFile table(source + p.table);
        if (!table.open(QIODevice::ReadOnly))
            return fail("cannot read " + table.fileName());
        QString error;
        const std::vector<Rgb> rows = readTable(table.readAll(), error);
        if (rows.empty())
            return fail(table.fileName() + ": " + error);
        const QString name = QString::fromLatin1(p.name) + ".pal";
        if (!RSaveFile::writeFile(target + name, paletteFileText(paletteColours(rows)), &error))
            return fail("cannot write " + target + name + ": " + error);
        list += name.toUtf8() + "\t" + p.origin + ", " + p.table + " (" + QByteArray::number(int(rows.size()))
            + " colours)\n";
    }
    list += "\nLicences:\n";
    for (const Licence& l : licences) {
        QFile file(source + l.source);
        if (!file.open(QIODevice::ReadOnly))
            return fail("cannot read " + file.fileName());
        QString error;
        if (!RSaveFile::writeFile(doc + l.target, file.readAll(), &error))
            return fail("cannot write " + doc + l.target + ": " + error);
        list += QByteArray(l.target) + "\t" + l.terms + "\n";
    }
    QString error;
    if (!RSaveFile::writeFile(doc + "SOURCES.txt", list, &error))
        return fail("cannot write " + doc + "SOURCES.txt: " + error);
    return 0;
}
