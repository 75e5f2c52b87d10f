// Every real sample a reader imports, once in batch mode into a new collection and once
// interactively, through both association dialogs, into an empty collection of the same
// description: the user sees the markers, associates the position where it shows none and says
// OK twice. Both runs must store the same stations.

#include "collection/QELCollectionInfo.h"
#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "manager/RCollectionManager.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ImportRunSupport.h"
#include "import/readers/WodTestSupport.h"
#include "TestPaths.h"

namespace {

using runtest::RunWindow;

// Meta values and every sample's value and flag, one line per station.
QStringList storedStations(RCollection* c)
{
    QStringList result;
    RStation st(c, 100);
    const QELVarPtrList metas = c->QELCollection::metaVarPtrList();
    const QELVarPtrList vars = c->QELCollection::dataVarPtrList();
    for (int id = 0; id < c->stationCount(); ++id) {
        if (st.readData(id) != QEL::NoErr)
            return result << QStringLiteral("unreadable %1").arg(id);
        QString text;
        for (QELVariable* v : metas) {
            char flag = 0;
            const QString value = st.metaStringValue(v, &flag);
            text += QStringLiteral("%1=%2/%3 ").arg(v->nameLabel(), value, QChar(flag));
        }
        text += QStringLiteral("n=%1:").arg(st.sampleCount());
        for (const QELVariable* v : vars)
            for (int k = 0; k < st.sampleCount(); ++k) {
                char flag = 0;
                text += QStringLiteral(" %1/%2").arg(st.stringValue(v, k, &flag, -2)).arg(QChar(flag));
            }
        result << text;
    }
    return result;
}

// Where two station lines part, for a readable failure.
std::string aroundDifference(const QString& text, const QString& other)
{
    int at = 0;
    while (at < text.size() && at < other.size() && text.at(at) == other.at(at))
        ++at;
    if (at == text.size() && at == other.size())
        return "equal";
    return QStringLiteral("@%1: ...%2").arg(at).arg(text.mid(std::max(0, at - 80), 160)).toStdString();
}

// The first row of the list whose label starts with the text, in any letter case.
int rowStartingWith(QListWidget* list, const QString& label)
{
    for (int i = 0; i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        const int colon = text.indexOf(QLatin1String(": "));
        if ((colon >= 0 ? text.mid(colon + 2) : text.mid(2)).startsWith(label, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// What the user does in the meta association: longitude and latitude associated by label where
// they show no marker, then OK (or Cancel).
bool answerMetaAssociation(QDialog& form, bool ok, QStringList* seen)
{
    auto* sources = form.findChild<QListWidget*>("sourceList");
    auto* targets = form.findChild<QListWidget*>("targetList");
    for (const QString& position : {QStringLiteral("Longitude"), QStringLiteral("Latitude")}) {
        const int target = rowStartingWith(targets, position);
        if (target < 0 || targets->item(target)->text().at(0) != ' ')
            continue;
        const int source = rowStartingWith(sources, position);
        *seen << position;
        if (source < 0)
            continue;
        sources->setCurrentRow(source);
        targets->setCurrentRow(target);
        form.findChild<QAbstractButton*>("associateButton")->click();
    }
    QAbstractButton* button = form.findChild<QAbstractButton*>(ok ? "okButton" : "cancelButton");
    if (!button->isEnabled())
        *seen << QStringLiteral("OK disabled");
    button->click();
    return false;
}

struct Sample
{
    const char* file;
    int action;
};

class InteractiveImportSamples : public ::testing::TestWithParam<Sample>
{
protected:
    QString copyOf(const QString& folder)
    {
        const QString name = QFileInfo(GetParam().file).fileName();
        QDir().mkpath(dir.filePath(folder));
        // The netCDF sample names another database in its source attribute; the reader wants its own.
        if (name.endsWith(QLatin1String("_OSD.nc")))
            return rewrittenSample(dir.filePath(folder));
        const QString path = dir.filePath(folder + "/" + name);
        EXPECT_TRUE(QFile::copy(sharedDataDir() + "samples/" + GetParam().file, path));
        return path;
    }
    // Into an empty collection of the description, opened in the window; 0: both dialogs accepted,
    // 1 or 2: the first or second cancelled.
    QStringList interactive(const QELCollectionInfo& description, int cancelled, QStringList* seen)
    {
        RunWindow win;
        win.batch = false;
        QString path = dir.filePath(QStringLiteral("open%1/Target.qel").arg(cancelled));
        QDir().mkpath(QFileInfo(path).path());
        QELCollectionInfo info(description);
        EXPECT_EQ(win.manager.createCollection(path, &info, false), QEL::NoErr);
        EXPECT_TRUE(win.manager.openCollection(path, QString(), QEL::ReadWrite));
        win.dialogScripts["DlgAssociateMetaVars"] << [=](QDialog& form) {
            return answerMetaAssociation(form, cancelled != 1, seen);
        };
        win.dialogScripts["DlgImportOptions"] << [=](QDialog& form) {
            if (!form.findChild<QAbstractButton*>("okButton")->isEnabled())
                *seen << QStringLiteral("options OK disabled");
            form.findChild<QAbstractButton*>(cancelled == 2 ? "cancelButton" : "okButton")->click();
            return false;
        };
        {
            RImporter importer(&win, GetParam().action);
            importer.importData(copyOf(QStringLiteral("in%1").arg(cancelled)));
        }
        EXPECT_EQ(win.asked.count("DlgAssociateMetaVars"), 1);
        EXPECT_EQ(win.asked.count("DlgImportOptions"), cancelled == 1 ? 0 : 1);
        EXPECT_TRUE(win.manager.isCollectionOpen());
        const QStringList stored = win.manager.isCollectionOpen() ? storedStations(win.manager.collection())
                                                                 : QStringList();
        win.manager.closeCollection(true, true);
        return stored;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_P(InteractiveImportSamples, InteractiveSetUpStoresWhatTheBatchRunStores)
{
    QStringList batchStations;
    std::unique_ptr<QELCollectionInfo> description;
    {
        RunWindow win;
        win.batch = true;
        {
            RImporter importer(&win, GetParam().action);
            importer.importData(copyOf(QStringLiteral("batch")));
        }
        ASSERT_TRUE(win.manager.isCollectionOpen());
        RCollection* made = win.manager.collection();
        batchStations = storedStations(made);
        description = std::make_unique<QELCollectionInfo>(made->collectionInfo());
        win.manager.closeCollection(true, true);
    }
    ASSERT_FALSE(batchStations.isEmpty());

    QStringList seen;
    const QStringList stations = interactive(*description, 0, &seen);
    EXPECT_FALSE(seen.contains("OK disabled")) << seen.join(", ").toStdString();
    EXPECT_FALSE(seen.contains("options OK disabled"));
    ASSERT_EQ(stations.size(), batchStations.size());
    for (int i = 0; i < stations.size(); ++i)
        EXPECT_EQ(aroundDifference(stations.at(i), batchStations.at(i)),
                  aroundDifference(batchStations.at(i), stations.at(i)))
            << "station " << i;

    for (int cancelled : {1, 2}) {
        SCOPED_TRACE(cancelled);
        QStringList ignored;
        EXPECT_TRUE(interactive(*description, cancelled, &ignored).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(RealFiles, InteractiveImportSamples,
                         ::testing::Values(Sample {"argo/D4902337_219.nc", RImporter::ArgoProfileAction},
                                           Sample {"argo/D2900313_001.nc", RImporter::ArgoProfileAction},
                                           Sample {"argo/BD5906206_016.nc", RImporter::ArgoProfileAction},
                                           Sample {"argo/BR2902746_001.nc", RImporter::ArgoProfileAction},
                                           Sample {"argo/2902746_BRtraj.nc", RImporter::ArgoTrajectoryAction},
                                           Sample {"cora/CO_DMQCGL01_19511210_PR_SH.nc", RImporter::CoraAction},
                                           Sample {"medatlas/coriolis_H10_CO_4900778_20101214_180437.txt",
                                                   RImporter::MedatlasAction},
                                           Sample {"medatlas/2010030170.ctd", RImporter::MedatlasAction},
                                           Sample {"medatlas/medatlasNonSdn.med", RImporter::MedatlasAction},
                                           Sample {"whp/btl_time_span.csv", RImporter::WhpBottleAction},
                                           Sample {"cnv/PIRA001.cnv", RImporter::SeabirdAction},
                                           Sample {"cnv/sta0860.cnv", RImporter::SeabirdAction},
                                           Sample {"cnv/g01mcan05c.cnv.gz", RImporter::SeabirdAction},
                                           Sample {"cnv/ctd.cnv.gz", RImporter::SeabirdAction},
                                           Sample {"cnv/d201211_0011.cnv.gz", RImporter::SeabirdAction},
                                           Sample {"wod/classic.dat", RImporter::WodAction},
                                           Sample {"wod/ocldb1570984477.6279_OSD.nc", RImporter::WodAction},
                                           Sample {"gosud/Coli1606.nc", RImporter::GosudAction}),
                         [](const ::testing::TestParamInfo<Sample>& info) {
                             QString name = QFileInfo(info.param.file).fileName();
                             for (QChar& c : name)
                                 if (!c.isLetterOrNumber())
                                     c = '_';
                             return name.toStdString();
                         });
