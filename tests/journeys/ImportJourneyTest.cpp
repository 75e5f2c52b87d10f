// Imports from the Import menu into a new collection, the association dialogs answered as a user
// does, the stations then on the map.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"

#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

namespace {

// The first row of the list whose label, after its marker and number, starts with the text.
int rowStartingWith(QListWidget* list, const QString& label)
{
    for (int i = 0; list && i < list->count(); ++i) {
        const QString text = list->item(i)->text();
        const int colon = text.indexOf(QLatin1String(": "));
        if ((colon >= 0 ? text.mid(colon + 2) : text.mid(2)).startsWith(label, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// The meta association: longitude and latitude associated where their targets show no marker, OK.
bool associatePosition(QDialog& form, QStringList* seen)
{
    auto* sources = form.findChild<QListWidget*>("sourceList");
    auto* targets = form.findChild<QListWidget*>("targetList");
    EXPECT_TRUE(sources && targets);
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
        journey::clickText(form, "Associate");
    }
    saveShot(&form, "journey-import-association.png");
    journey::clickText(form, "OK");
    return false;
}

} // namespace

class Import : public Journey
{
protected:
    // The summary at the end of an import, closed with OK (Undo would take the import back); its text.
    void acceptSummary(QString* text)
    {
        w->dialogScripts["DlgMsgBoxWithDetails"] << [text](QDialog& form) {
            for (QLabel* label : form.findChildren<QLabel*>())
                if (label->text().contains("imported"))
                    *text = label->text();
            journey::clickText(form, "OK");
            return false;
        };
    }
};

// A Sea-Bird file and an Argo profile each make a new collection from the Import menu; a second
// Argo profile goes into the Argo collection through both association dialogs. The map shows
// every station where it lies.
TEST_F(Import, SeaBirdAndArgoProfilesIntoNewCollectionsAppearOnTheMap)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    const QString cnv = copyOfSample("cnv/PIRA001.cnv");
    answerFileDialog(cnv);
    QString summary;
    acceptSummary(&summary);
    ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
    EXPECT_TRUE(summary.contains("2 stations imported from")) << summary.toStdString();
    RCollection* collection = w->currentCollection();
    ASSERT_NE(collection, nullptr) << "the new collection is open";
    ASSERT_NE(map(), nullptr);
    ASSERT_EQ(collection->stationCount(), 2);
    // Open and ready: the status says so and the commands of a collection are offered.
    EXPECT_EQ(w->statusLabels().at(RMainWindow::SBStatus)->text(), "Ready");
    QAction* exportEntry = menuEntry({"Export", "Station Data", "QEL Spreadsheet File"});
    ASSERT_NE(exportEntry, nullptr);
    EXPECT_TRUE(exportEntry->isEnabled());
    saveShot(canvasPicture(), "journey-import-cnv.png");
    EXPECT_EQ(stationsDrawn(), 2);

    ASSERT_TRUE(choose({"File", "Close"}));
    ASSERT_EQ(w->currentCollection(), nullptr);
    answerFileDialog(copyOfSample("argo/D4902337_219.nc"));
    acceptSummary(&summary);
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
    collection = w->currentCollection();
    ASSERT_NE(collection, nullptr);
    const int first = collection->stationCount();
    ASSERT_GT(first, 0) << summary.toStdString();
    EXPECT_EQ(stationsDrawn(), first);

    // Into the open collection: the position associated where it is missing, the variables as
    // proposed.
    QStringList seen;
    w->asked.clear();
    answerFileDialog(copyOfSample("argo/D2900313_001.nc"));
    w->dialogScripts["DlgAssociateMetaVars"] << [&seen](QDialog& form) { return associatePosition(form, &seen); };
    w->dialogScripts["DlgImportOptions"] << [](QDialog& form) {
        saveShot(&form, "journey-import-options.png");
        journey::clickText(form, "OK");
        return false;
    };
    acceptSummary(&summary);
    ASSERT_TRUE(choose({"Import", "Argo Formats", "Profiles"}));
    EXPECT_EQ(w->asked.count("DlgAssociateMetaVars"), 1) << w->asked.join('\n').toStdString();
    EXPECT_EQ(w->asked.count("DlgImportOptions"), 1);
    collection = w->currentCollection();
    ASSERT_NE(collection, nullptr);
    EXPECT_GT(collection->stationCount(), first) << summary.toStdString();
    saveShot(canvasPicture(), "journey-import-argo.png");
    EXPECT_EQ(stationsDrawn(), collection->stationCount());
}
