#include "import/RImportDrivers.h"
#include "import/RImporter.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ScriptedWindow.h"

namespace {

// The name patterns of each entry of a file-dialog filter, as the dialog matches them.
QList<QStringList> filterGroups(const QString& filter)
{
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)"));
    QList<QStringList> groups;
    for (const QString& entry : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch m = patterns.match(entry);
        groups << (m.hasMatch() ? m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts) : QStringList());
    }
    return groups;
}

} // namespace

// The importer unpacks gzip, zip and tar files of every format: its file dialog lists them beside
// the plain files, compressed single files in the entry shown first.
TEST(ImportFileFilters, CompressedFilesAreListedBesideThePlainOnes)
{
    const struct
    {
        int action;
        const char* plain;
        const char* compressed;
    } cases[] = {
        {RImporter::SeabirdAction, "ctd.cnv", "ctd.cnv.gz"},
        {RImporter::SeabirdAction, "CTD.CNV", "cruise.zip"},
        {RImporter::SpreadsheetAction, "stations.txt", "stations.txt.gz"},
        {RImporter::SpreadsheetAction, "stations.csv", "stations.csv.gz"},
        {RImporter::WhpBottleAction, "33RR_hy1.csv", "33RR_hy1.csv.gz"},
        {RImporter::WhpBottleAction, "33RR_hy1.csv", "33RR_hy1.zip"},
        {RImporter::WhpCtdAction, "33RR_ct1.csv", "33RR_ct1.csv.gz"},
        {RImporter::SeaDataNetAction, "delivery.txt", "delivery.txt.gz"},
        {RImporter::ListingAction, "old.o4x", "old.o4x.gz"},
        {RImporter::CoraAction, "CO_PR.nc", "CO_PR.nc.gz"},
        {RImporter::WodAction, "ocl.nc", "ocl.nc.gz"},
        {RImporter::GosudAction, "Coli1606.nc", "Coli1606.nc.gz"},
        {RImporter::MedatlasAction, "2010030170.ctd", "2010030170.ctd.gz"},
    };
    ScriptedWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compressed);
        RImporter importer(&window, c.action, QString());
        const QList<QStringList> groups = filterGroups(importer.fileFilter());
        ASSERT_GE(groups.size(), 3);
        EXPECT_TRUE(QDir::match(groups.first(), QString::fromLatin1(c.plain))) << groups.first().join(' ').toStdString();
        const QString packed = QString::fromLatin1(c.compressed);
        // Every entry but the file lists and "All Files".
        bool listed = false;
        for (int i = 0; i + 2 < groups.size(); ++i)
            listed = listed || QDir::match(groups[i], packed);
        EXPECT_TRUE(listed) << importer.fileFilter().toStdString();
        // A compressed single file beside its plain fellows.
        if (packed.count(QLatin1Char('.')) > 1)
            EXPECT_TRUE(QDir::match(groups.first(), packed)) << groups.first().join(' ').toStdString();
    }
}

// What a drop, File > Open or the command line imports with a format, the format's own file
// dialog lists.
TEST(ImportFileFilters, TheFileKindsAFormatTakesAreListed)
{
    const struct
    {
        RFileType::Type type;
        const char* name;
    } kinds[] = {{RFileType::CNV, "cast.cnv"},           {RFileType::TXT, "stations.txt"},
                 {RFileType::CSV, "stations.csv"},       {RFileType::WHP_BOTTLE, "33RR_hy1.csv"},
                 {RFileType::WHP_CTD, "33RR_ct1.csv"},   {RFileType::O4X, "old.o4x"}};
    int taken = 0;
    for (int row = 0; row < RImporter::ImportDriver::rowCount; ++row) {
        const RImporter::ImportDriver& driver = RImporter::ImportDriver::table[row];
        const QList<QStringList> groups = filterGroups(QString::fromLatin1(driver.filter));
        for (const auto& kind : kinds) {
            if (!driver.takesFileType(kind.type))
                continue;
            ++taken;
            const bool listed = std::any_of(groups.begin(), groups.end(), [&kind](const QStringList& patterns) {
                return QDir::match(patterns, QString::fromLatin1(kind.name));
            });
            EXPECT_TRUE(listed) << driver.formatName << " " << kind.name;
        }
    }
    EXPECT_EQ(taken, int(std::size(kinds))) << "every kind is taken by one format";
}
