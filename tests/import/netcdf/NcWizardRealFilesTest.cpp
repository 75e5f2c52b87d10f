#include "collection/QELStation.h"
#include "collection/RNcHyperSlab.h"
#include "collops/RCollection.h"
#include "dialogs/import/DlgNcEmulation.h"
#include "dialogs/import/DlgNcePage1.h"
#include "dialogs/import/DlgNcePage3.h"
#include "dialogs/import/DlgNcePage4.h"
#include "dialogs/import/DlgSelectNcEmulation.h"
#include "import/RImporter.h"
#include "import/netcdf/RNetCdfFileReader.h"
#include "maps/RMapLayerSeriesFamily.h"
#include "views/RViewDoc.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestFiles.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr double miss = -1e10;

// A user at the wizard, with the installed coastlines for its map.
struct WizardWindow : ScriptedWindow
{
    RMapLayerSeriesFamily* mapLayerSeriesFamily() override { return &family; }
    RMapLayerSeriesFamily family {installDir() + "coast/", user};
};

// Opens the file through the importer as the netCDF action does; the script works the wizard or
// the view choice. Keeps what it opened.
struct Opening
{
    explicit Opening(WizardWindow& window) : window(window) { }
    ~Opening()
    {
        // An open collection's storage owns the reader: the importer goes first.
        if (result)
            importer.reset();
        collection.reset();
        importer.reset();
    }
    bool open(const QString& path)
    {
        importer = std::make_unique<RImporter>(&window, RImporter::NetCdfAction, QString());
        collection = std::make_unique<RCollection>(path);
        collection->open(QEL::ReadOnly);
        QString emulation;
        wizardUsed = false;
        result = importer->openNetCdfFile(path, collection.get(), emulation, false, wizardUsed);
        return result;
    }

    WizardWindow& window;
    std::unique_ptr<RImporter> importer;
    std::unique_ptr<RCollection> collection;
    bool result = false;
    bool wizardUsed = false;
};

void onWizard(WizardWindow& window, std::function<void(DlgNcEmulation&)> steps)
{
    window.dialogScripts["DlgNcEmulation"] << [steps](QDialog& form) {
        steps(static_cast<DlgNcEmulation&>(form));
        return false;
    };
}

void grab(QWidget& widget, const char* name)
{
    saveShot(widget, QStringLiteral("%1.png").arg(QLatin1String(name)));
}

QString infoText(int stations)
{
    return QStringLiteral("%1 stations. You can reduce the number of stations by subsetting one or more dimensions "
                          "or by zooming into the map.")
        .arg(stations);
}

QList<QStringList> peerStations(const QString& path, const QStringList& arguments)
{
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"),
               QStringList {QStringLiteral(QUELARA_TEST_DATA_DIR "/../import/netcdf/nc_stations.py"), path}
                   + arguments);
    QList<QStringList> stations;
    if (!peer.waitForFinished(120000) || peer.exitCode() != 0) {
        ADD_FAILURE() << "the python3-netcdf4 peer failed: " << peer.readAllStandardError().toStdString();
        return stations;
    }
    for (const QString& line : QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        stations.append(line.split('\t'));
    return stations;
}

void expectClose(double ours, const QString& field, double tolerance, const char* what, int station)
{
    const double theirs = field.isEmpty() ? miss : field.toDouble();
    if (theirs == miss || ours == miss)
        EXPECT_EQ(ours, theirs) << what << " of station " << station;
    else
        EXPECT_NEAR(ours, theirs, tolerance) << what << " of station " << station;
}

// Every station's position, time and values of the collection against python3-netcdf4's.
void expectPeerStations(RCollection& collection, const QString& path, const char* values, const QStringList& extra,
                        int samples = -1)
{
    auto* reader = dynamic_cast<RNetCdfFileReader*>(collection.ncFileReader());
    ASSERT_NE(reader, nullptr);
    ASSERT_GE(reader->timeVarID, 0);
    const auto nameOf = [reader](int var) { return QString::fromUtf8(reader->variables[size_t(var)]->name); };
    const QList<QStringList> expected
        = peerStations(path,
                       QStringList {nameOf(reader->lonVarID), nameOf(reader->latVarID), nameOf(reader->timeVarID),
                                    QString::fromLatin1(values)}
                           + extra);
    ASSERT_EQ(collection.stationCount(), expected.size());
    int valueVar = -1;
    for (int i = 0; i < collection.dataVarCount(); ++i)
        if (collection.dataVar(i)->nameLabel() == QLatin1String(values))
            valueVar = i;
    ASSERT_GE(valueVar, 0);
    for (int s = 0; s < collection.stationCount(); ++s) {
        const QStringList& peer = expected[s];
        QELStation station(&collection, 1000);
        ASSERT_EQ(station.readData(s), QEL::NoErr);
        if (samples >= 0) {
            EXPECT_EQ(station.sampleCount(), samples) << "station " << s;
        }
        reader->setStation(s);
        RNcHyperSlab slab;
        double lon = 0, lat = 0;
        reader->getCurrentPos(&lon, &lat, slab);
        expectClose(lon, peer.value(0), 1e-4, "longitude", s);
        expectClose(lat, peer.value(1), 1e-4, "latitude", s);
        expectClose(reader->getCurrentTime(slab), peer.value(2), 1e-5, "time", s);
        const int theirs = peer.size() - 3;
        if (theirs == 0)
            continue;
        const double* ours = station.data(collection.dataVar(valueVar), false);
        ASSERT_TRUE(ours) << "station " << s;
        ASSERT_GE(station.sampleCount(), theirs) << "station " << s;
        for (int i = 0; i < theirs; ++i)
            expectClose(ours[i], peer[3 + i], 1e-5, values, s);
    }
}

QString copySample(const ScriptedWindow& window, const char* file)
{
    const QString path = window.dir.filePath(QFileInfo(QLatin1String(file)).fileName());
    EXPECT_TRUE(QFile::copy(sharedDataDir() + "samples/" + file, path));
    return path;
}

// Through the pages with their defaults, clicking "z [m]" on the primary-variable page.
void wodSteps(DlgNcEmulation& wizard, bool& finished)
{
    ASSERT_TRUE(wizard.nextButton->isEnabled());
    grab(wizard, "nce_wod_page1");
    wizard.nextButton->click();
    ASSERT_TRUE(wizard.nextButton->isEnabled());
    grab(wizard, "nce_wod_page2");
    wizard.nextButton->click();
    auto* page3 = wizard.findChild<DlgNcePage3*>();
    ASSERT_TRUE(page3);
    QListWidget* list = page3->form.candidateList;
    const QList<QListWidgetItem*> z = list->findItems("z [m]", Qt::MatchExactly);
    ASSERT_EQ(z.size(), 1);
    wizard.show();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(z.first()).center());
    EXPECT_TRUE(page3->form.selectedButton->isChecked());
    EXPECT_EQ(list->currentItem(), z.first());
    grab(wizard, "nce_wod_page3");
    wizard.nextButton->click();
    auto* page4 = wizard.findChild<DlgNcePage4*>();
    ASSERT_TRUE(page4);
    EXPECT_EQ(page4->form.information->text(), infoText(105));
    grab(wizard, "nce_wod_page4");
    wizard.finishButton->click();
    finished = true;
}

const char* const wodFile = "wod/ocldb1570984477.6279_OSD.nc";

TEST(NcWizardRealFiles, RaggedWodFileThroughTheWizardAndASavedView)
{
    WizardWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QString path = copySample(window, wodFile);
    QString viewFile;
    {
        Opening o(window);
        bool finished = false;
        onWizard(window, [&](DlgNcEmulation& wizard) { wodSteps(wizard, finished); });
        ASSERT_TRUE(o.open(path));
        EXPECT_TRUE(finished);
        EXPECT_TRUE(o.wizardUsed);
        EXPECT_EQ(o.collection->stationCount(), 105);
        expectPeerStations(*o.collection, path, "Temperature", {"Temperature_row_size"});

        // The emulation goes into a view of the collection's views folder.
        QDomDocument document;
        QDomElement root = document.createElement("View");
        root.setAttribute("xview", RViewDoc::supportedVersionList.last());
        document.appendChild(root);
        RViewDoc::storeNCEmulation(o.collection.get(), document, root);
        ASSERT_FALSE(root.firstChildElement("NetcdfEmulation").isNull());
        viewFile = o.collection->viewsDir() + "wizard.xview";
        ASSERT_TRUE(writeFile(viewFile, document.toByteArray()));
    }

    window.asked.clear();
    window.dialogScripts["DlgSelectNcEmulation"] << [](QDialog& form) {
        auto& choice = static_cast<DlgSelectNcEmulation&>(form);
        QListWidget* list = choice.form.viewList;
        const QList<QListWidgetItem*> items = list->findItems("wizard.xview", Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (items.isEmpty())
            return false;
        choice.show();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        EXPECT_TRUE(choice.form.existingButton->isChecked());
        choice.form.okButton->click();
        return false;
    };
    Opening again(window);
    ASSERT_TRUE(again.open(path));
    EXPECT_FALSE(again.wizardUsed);
    EXPECT_EQ(window.asked, QStringList({"DlgSelectNcEmulation"}));
    expectPeerStations(*again.collection, path, "Temperature", {"Temperature_row_size"});
}

TEST(NcWizardRealFiles, ArgoProfilesWithEveryDefault)
{
    WizardWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QString path = copySample(window, "argo/D4902337_219.nc");
    Opening o(window);
    onWizard(window, [](DlgNcEmulation& wizard) {
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(wizard.nextButton->isEnabled()) << page;
            wizard.nextButton->click();
            if (page == 1) {
                auto* page3 = wizard.findChild<DlgNcePage3*>();
                ASSERT_TRUE(page3);
                ASSERT_TRUE(page3->form.candidateList->currentItem());
                EXPECT_EQ(page3->form.candidateList->currentItem()->text(), "N_LEVELS");
                EXPECT_TRUE(page3->form.selectedButton->isChecked());
            }
        }
        auto* page4 = wizard.findChild<DlgNcePage4*>();
        ASSERT_TRUE(page4);
        EXPECT_EQ(page4->form.information->text(), infoText(2));
        grab(wizard, "nce_argo_page4");
        wizard.finishButton->click();
    });
    ASSERT_TRUE(o.open(path));
    EXPECT_EQ(o.collection->stationCount(), 2);
    expectPeerStations(*o.collection, path, "TEMP", {}, 501);
}

TEST(NcWizardRealFiles, CancelOnAnyPageOpensNothing)
{
    WizardWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    const QString path = copySample(window, wodFile);
    QStringList firstSelection;
    for (int last = 0; last < 4; ++last) {
        SCOPED_TRACE(last);
        Opening o(window);
        bool cancelled = false;
        onWizard(window, [&](DlgNcEmulation& wizard) {
            auto* page1 = wizard.findChild<DlgNcePage1*>();
            ASSERT_TRUE(page1);
            QStringList selection;
            for (QListWidgetItem* item : page1->form.dimensionList->selectedItems())
                selection << item->text();
            if (firstSelection.isEmpty())
                firstSelection = selection;
            EXPECT_EQ(selection, firstSelection);
            for (int k = 0; k < last; ++k)
                wizard.nextButton->click();
            wizard.cancelButton->click();
            cancelled = true;
        });
        EXPECT_FALSE(o.open(path));
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(o.collection->isOpen());
    }
    EXPECT_FALSE(firstSelection.isEmpty());
}

} // namespace
