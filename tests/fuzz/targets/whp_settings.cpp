// WHP import settings ("whp_import_settings.xml"), installed as the importer's tables and then
// used on a small bottle file, as a WHP import does.
#include "whp.h"

#include "import/readers/RWhpBottleFileReader.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

const char* const bottleFile = "BOTTLE,20120101ABC\n"
                               "EXPOCODE,SECT_ID,STNNBR,CASTNO,SAMPNO,BTLNBR,BTLNBR_FLAG_W,DATE,TIME,LATITUDE,"
                               "LONGITUDE,DEPTH,CTDPRS,CTDTMP,CTDSAL,CTDSAL_FLAG_W,OXYGEN,OXYGEN_FLAG_W\n"
                               ",,,,,,,,,,,METERS,DBAR,ITS-90,PSS-78,,UMOL/KG,\n"
                               "33RR2012,P06,12,1,1,1,2,20120115,0930,-32.5,300.0,4000,10.0,20.5,35.1,2,230.1,2\n"
                               "33RR2012,P06,13,1,1,1,2,20120116,1030,-33.5,301.0,4100,12.0,19.5,35.0,2,231.0,2\n"
                               "END_DATA\n";

// The bottle file, written once for the process into a folder of its own: the reader only reads it.
QString bottleFilePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString p = folder.filePath(QStringLiteral("in_hy1.csv"));
        QFile file(p);
        if (file.open(QIODevice::WriteOnly))
            file.write(bottleFile);
        return p;
    }();
    return path;
}

// The tables of the input for the length of one run.
struct InputWhpResources
{
    explicit InputWhpResources(const QString& path) { RWhpFileReader::createWhpResources(path); }
    ~InputWhpResources() { RWhpFileReader::deleteWhpResources(); }
};

} // namespace

QUELARA_FUZZ_TARGET(whp_settings)
{
    fuzz::Scratch scratch;
    InputWhpResources resources(scratch.write(QStringLiteral("whp_import_settings.xml"), input));
    FolderlessReader<RWhpBottleFileReader> reader(bottleFilePath());
    fuzz::note(runReader(reader));
}
