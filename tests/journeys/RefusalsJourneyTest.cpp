// What the window says when it cannot do what was asked: a station that cannot be deleted while
// another run has the collection, a password that is wrong or not given, a view whose station
// filter belongs to another collection, files of which none can be imported.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "collops/RStationFilter.h"
#include "maps/RGeographicMap.h"
#include "util/RConfig.h"
#include "views/RViewDoc.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <algorithm>

class Refusals : public Journey
{
protected:
    // The entry of another run in the access file of the open collection, or its removal.
    void otherRun(const QString& mode)
    {
        RConfig access(w->currentCollection()->baseDir() + ".access", nullptr, "Current Access");
        if (mode.isEmpty())
            access.deleteEntry("424242");
        else
            access.setEntry("424242", QDateTime::currentDateTime().toString("yyyy-MM-dd'T'HH:mm:ss")
                                          + "\tcolleague@elsewhere\t" + mode);
        ASSERT_TRUE(access.write());
        // The collection looks at the access file at most ten times a second.
        QTest::qWait(150);
    }
    QString sessionLog() const { return QString::fromUtf8(journey::readAll(w->sessionLogPath())); }
};

// Another run opens the collection read-only: the current station cannot go, and the user hears
// why at once, without a question whose Yes would do nothing; alone again, it goes.
TEST_F(Refusals, DeleteCurrentStationWhileAnotherRunHasTheCollectionSaysWhy)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    RCollection* collection = w->currentCollection();
    const int before = collection->stationCount();
    view()->currentChanged(map()->validStations.stationId(0), 0, false);
    otherRun("R");
    w->boxes.clear();
    w->asked.clear();
    // As chosen before the menu could know: the action itself.
    w->action(27)->trigger();
    QApplication::processEvents();
    const QString why = "The station was not deleted.\n\nThe collection is also open in another run of the program; "
                        "its stations can be changed only while no other run has it open.";
    EXPECT_EQ(w->boxes, QStringList {"Delete Current Station: " + why + " (2)"});
    EXPECT_TRUE(w->asked.isEmpty()) << w->asked.join('\n').toStdString();
    EXPECT_EQ(collection->stationCount(), before);
    EXPECT_TRUE(sessionLog().contains("FAILURE\tDelete Current Station: " + why.simplified())) << sessionLog().toStdString();

    // Delete Station Subset says the same.
    w->boxes.clear();
    w->action(29)->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w->boxes.size(), 1);
    EXPECT_TRUE(w->boxes[0].startsWith(QStringLiteral("Delete Station Subset: The %1 stations were not deleted.").arg(before)))
        << w->boxes[0].toStdString();
    EXPECT_EQ(collection->stationCount(), before);

    otherRun(QString());
    w->boxes.clear();
    w->standardScripts << [](QDialog& box) { journey::clickText(box, "Yes"); };
    w->action(27)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(collection->stationCount(), before - 1) << boxesText().toStdString();
    EXPECT_TRUE(w->boxes.filter("Delete Current Station").isEmpty()) << boxesText().toStdString();
}

// File ▸ Open of a password-protected collection: a wrong password and none given are named as
// the reason; the right one opens it.
TEST_F(Refusals, APasswordThatIsWrongOrNotGivenIsTheReason)
{
    ASSERT_TRUE(startProgram());
    const QString path = sampleCollection(QStringLiteral("MapView"));
    {
        RCollection coll(path);
        ASSERT_EQ(coll.open(QEL::ReadWrite), QEL::NoErr);
        ASSERT_TRUE(coll.changePassword("", "right"));
    }
    const struct
    {
        QString answer;
        QString reason;
    } rows[] = {
        {"wrong", "Wrong password."},
        {QString(), "The collection is password protected, and no password was given."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason.toStdString());
        w->boxes.clear();
        w->textAnswers = QStringList {row.answer};
        answerFileDialog(path);
        ASSERT_TRUE(choose({"File", "Open"}));
        EXPECT_EQ(w->currentCollection(), nullptr);
        EXPECT_EQ(w->boxes, QStringList {"Opening collection: Collection  " + path + "\ncould not be opened!\n\nReason: "
                                         + row.reason + " (2)"});
    }
    w->boxes.clear();
    w->textAnswers = QStringList {"right"};
    answerFileDialog(path);
    ASSERT_TRUE(choose({"File", "Open"}));
    ASSERT_NE(w->currentCollection(), nullptr) << boxesText().toStdString();
    EXPECT_TRUE(w->boxes.isEmpty()) << boxesText().toStdString();
}

// View ▸ Load Views of a view saved with another collection: the layout comes, the station filter
// does not (it names that collection's stations), and the status bar and the session log say so.
TEST_F(Refusals, AStationFilterOfAnotherCollectionIsNotAppliedAndSaidSo)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    const int all = map()->validStations.size();
    // North of the middle station.
    QList<double> latitudes;
    RStation st(w->currentCollection(), 1);
    for (int id = 0; id < w->currentCollection()->stationCount(); ++id)
        if (st.readMetaData(id) == QEL::NoErr)
            latitudes << st.metaLatitude();
    std::sort(latitudes.begin(), latitudes.end());
    ASSERT_FALSE(latitudes.isEmpty());
    double west, east, south, north;
    view()->geoMap->domain(west, east, south, north);
    ASSERT_TRUE(view()->stationFilter->setDomain(west, east, latitudes.at(latitudes.size() / 2), north));
    map()->setToDo(RMapWindow::SelectStations);
    w->drawCanvas(true, 0);
    const int passing = map()->validStations.size();
    ASSERT_GT(passing, 0) << west << " " << east << " " << south << " " << north;
    ASSERT_LT(passing, all);
    // The same view as saved with a collection of another name.
    ASSERT_TRUE(RViewDoc::writeView(view(), dir + "north.xview"));
    QByteArray document = journey::readAll(dir + "north.xview");
    ASSERT_TRUE(document.contains("collection=\"MapView\""));
    document.replace("collection=\"MapView\"", "collection=\"Atlantic\"");
    ASSERT_TRUE(journey::writeAll(dir + "north.xview", document));

    answerFileDialog(dir + "north.xview");
    ASSERT_TRUE(choose({"View", "Load Views"}));
    ASSERT_NE(view(), nullptr);
    EXPECT_EQ(view()->fileName(), "north");
    map()->setToDo(RMapWindow::SelectStations);
    w->drawCanvas(true, 0);
    EXPECT_EQ(map()->validStations.size(), all);
    const QString notice
        = "Station filter not applied: the view was saved for collection \"Atlantic\", not for \"MapView\".";
    // The pane shows what fits of it, the tool tip all.
    QLabel* pane = w->statusLabels().value(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->toolTip(), notice);
    EXPECT_TRUE(pane->text().startsWith("Station filter not applied")) << pane->text().toStdString();
    EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()), pane->contentsRect().width());
    EXPECT_TRUE(sessionLog().contains("WARNING\t" + notice)) << sessionLog().toStdString();
    saveShot(w->grab().toImage(), "journey-foreign-station-filter.png");
}

// Files of which none can be imported, chosen together in the import's file dialog: the box
// names each with why, the first ten of a longer list.
TEST_F(Refusals, FilesOfWhichNoneCanBeImportedAreNamedWithTheirReasons)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    QDir().mkpath(dir + "in");
    // The header names two columns, the first scan holds three values.
    const QByteArray cut = "* Sea-Bird SBE 9 Data File:\n** Latitude: 44 30 N\n** Longitude: 63 30 W\n"
                           "# name 0 = prDM: Pressure, Digiquartz [db]\n# name 1 = t090C: Temperature [ITS-90, deg C]\n"
                           "*END*\n 1.0 10.0 7\n";
    // A real file that is no Sea-Bird file.
    const QString sample = copyOfSample("whp/btl_time_span.csv");
    const struct
    {
        const char* name;
        int made; // refused files made beside the sample
        QStringList named;
        const char* more;
    } cases[] = {
        {"a few", 1, {"btl_time_span.csv", "refused01.cnv"}, nullptr},
        {"many", 12, {"btl_time_span.csv", "refused01.cnv", "refused09.cnv"}, "and 3 more (see Details)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList chosen {QFileInfo(sample).fileName()};
        for (int i = 1; i <= c.made; ++i) {
            const QString name = QStringLiteral("refused%1.cnv").arg(i, 2, 10, QLatin1Char('0'));
            ASSERT_TRUE(journey::writeAll(dir + "in/" + name, cut));
            chosen << name;
        }
        // Chosen together, as the dialog's name field takes several.
        w->standardScripts << [this, chosen](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            ASSERT_NE(files, nullptr);
            files->setDirectory(dir + "in");
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText("\"" + chosen.join("\" \"") + "\"");
            journey::clickText(dialog, "Open");
        };
        QString box;
        w->dialogScripts["DlgMsgBoxWithDetails"] << [&box, &c](QDialog& form) {
            if (auto* label = form.findChild<QLabel*>("messageText"))
                box = label->text();
            saveShot(&form, QStringLiteral("journey-import-none-%1.png").arg(c.made));
            journey::clickText(form, "OK");
            return false;
        };
        ASSERT_TRUE(choose({"Import", "Sea-Bird CNV"}));
        EXPECT_EQ(w->currentCollection(), nullptr);
        // The box's own hint at the details follows.
        const QStringList lines = box.section(QStringLiteral("\n\nClick 'Details'"), 0, 0).split('\n');
        ASSERT_GT(lines.size(), 3) << box.toStdString();
        // The first line as it always was, then the files.
        EXPECT_EQ(lines.at(0), "None of the selected files can be imported.");
        EXPECT_EQ(lines.at(2), QStringLiteral("%1 file(s) refused:").arg(chosen.size()));
        for (const QString& named : c.named)
            EXPECT_EQ(lines.filter(QDir::toNativeSeparators(dir + "in/" + named) + ": ").size(), 1)
                << named.toStdString() << "\n" << box.toStdString();
        EXPECT_TRUE(box.contains(": The header names 2 columns, but the first scan (line=7) holds 3 values. "
                                 "File discarded."))
            << box.toStdString();
        EXPECT_EQ(lines.size(), 3 + std::min<int>(chosen.size(), 10) + (c.more ? 1 : 0)) << box.toStdString();
        if (c.more)
            EXPECT_EQ(lines.last(), QStringLiteral("\t") + c.more);
    }
}
