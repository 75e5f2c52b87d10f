// A derived variable added through its manager and the filters of a view, as a user meets them in
// the docks, the axis choices and the map.

#include "JourneyFixture.h"

#include "collops/RCollection.h"
#include "collops/RStation.h"
#include "datawindows/RDataWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>

class Variables : public Journey
{
protected:
    // The first look, or another of the samples the first start copies.
    bool openFirstLook(const QString& sample = QStringLiteral("MapView"))
    {
        if (!startProgram())
            return false;
        answerFileDialog(sampleCollection(sample));
        return choose({"File", "Open"}) && w->currentCollection() && map();
    }
};

// Potential density of the Argo sample (the first look's ship profiles hold no salinity) added in
// the manager: an axis that the X-variable choice offers, and a row of the sample dock with values.
TEST_F(Variables, PotentialDensityInTheSampleDockAndAmongTheAxes)
{
    ASSERT_TRUE(openFirstLook("SAVE")) << boxesText().toStdString();
    const QStringList rowsBefore = dockColumn(RMainWindow::CurrSampleDock, 0);
    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        journey::addTeosVariables(form, {"Potential Density Anomaly"}, "journey-derived-manager.png");
        return false;
    };
    // The inputs are asked for by their role: the adjusted values.
    QStringList roles;
    for (int i = 0; i < 3; ++i)
        w->dialogScripts["DlgIdentifyVar"] << [&roles](QDialog& form) {
            roles << journey::identifyAdjustedInput(form);
            return false;
        };
    // The reference pressure typed into its box.
    w->dialogScripts["TextQuery"] << [](QDialog& form) {
        auto* edit = form.findChild<QLineEdit*>();
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText("0");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"View", "Derived Variables"}));
    // Asked for the depth (pressure), the temperature and the salinity, in that order.
    EXPECT_EQ(roles,
              (QStringList {"Identify: Depth in Water Column [m]", "Identify: Temperature [degC]",
                            "Identify: Practical Salinity [psu]"}));
    EXPECT_TRUE(boxesText().isEmpty()) << boxesText().toStdString();
    ASSERT_EQ(w->currentCollection()->derivedVarPtrList().size(), 1);

    // The X axis of a scatter window offers it.
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SCATTER Window"}));
    RDataWindow* scatter = view()->dataWins.value(0);
    ASSERT_NE(scatter, nullptr);
    const QRect r = scatter->plotRect;
    const QPoint centre(qRound(r.center().x() / ratio()), qRound(r.center().y() / ratio()));
    w->dialogScripts["DlgSelectAxisVar"] << [](QDialog& form) {
        auto* list = form.findChild<QListWidget*>("listWidget");
        int row = -1;
        for (int k = 0; list && k < list->count(); ++k)
            if (list->item(k)->text().startsWith("Potential Density Anomaly"))
                row = k;
        EXPECT_GE(row, 0) << "the axis choice does not offer the derived variable";
        if (row >= 0)
            list->setCurrentRow(row);
        journey::clickText(form, row >= 0 ? "OK" : "Cancel");
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(centre, {"X-Variable"}));
    EXPECT_TRUE(scatter->axisFullLabel(RProjector::X).startsWith("Potential Density Anomaly"))
        << scatter->axisFullLabel(RProjector::X).toStdString();
    saveShot(canvasPicture(), "journey-derived-scatter.png");

    // The sample dock: a row of the new variable.
    const QStringList rows = dockColumn(RMainWindow::CurrSampleDock, 0);
    ASSERT_EQ(rows.size(), rowsBefore.size() + 1) << rows.join('\n').toStdString();
    const int densityRow = rows.size() - 1;
    EXPECT_TRUE(rows.last().contains("Potential Density Anomaly")) << rows.last().toStdString();

    // Right steps to a station with salinity, where the dock shows the density of its first sample.
    QString value;
    for (int step = 0; step < 3 && value.isEmpty(); ++step) {
        press(Qt::Key_Right);
        value = dockColumn(RMainWindow::CurrSampleDock, 1).value(densityRow).trimmed();
    }
    ASSERT_FALSE(value.isEmpty()) << "no station shows a density";
    bool ok = false;
    const double sigma = value.toDouble(&ok);
    EXPECT_TRUE(ok) << value.toStdString();
    // Upper ocean water.
    EXPECT_GT(sigma, 20.0);
    EXPECT_LT(sigma, 30.0);
    saveShot(w, "journey-derived-dock.png");
}

namespace {

// Types the text into the field as a user does: its old text selected and replaced.
void typeInto(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    ASSERT_EQ(edit->text(), text);
}

void showPage(QDialog& form, const QString& text)
{
    auto* tabs = form.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i)
        if (journey::plain(tabs->tabText(i)) == text) {
            tabs->setCurrentIndex(i);
            return;
        }
    ADD_FAILURE() << "no page " << text.toStdString();
}

// In the sample filter: the original depth limited to 0 to 50 m, OK.
void limitDepth(QDialog& form)
{
    showPage(form, "Range");
    auto* variables = form.findChild<QComboBox*>("cbVariables1");
    EXPECT_NE(variables, nullptr);
    int row = -1;
    for (int k = 0; variables && k < variables->count() && row < 0; ++k)
        if (variables->itemText(k).contains("Depth (original)"))
            row = k;
    ASSERT_GE(row, 0);
    variables->setCurrentIndex(row);
    typeInto(form.findChild<QLineEdit*>("rangeLower"), "0");
    typeInto(form.findChild<QLineEdit*>("rangeUpper"), "50");
    saveShot(&form, "journey-sample-filter.png");
    journey::clickText(form, "OK");
}

} // namespace

// A station filter east of 18° E and a sample filter of the upper 50 m, each taken back with the
// view's Undo button: the status bar's count, the map's marks and the scatter plot's points.
TEST_F(Variables, StationAndSampleFiltersUndoneWithTheView)
{
    ASSERT_TRUE(openFirstLook()) << boxesText().toStdString();
    ASSERT_TRUE(choose({"View", "Layout Templates", "1 SCATTER Window"}));
    const QLabel* summary = w->statusLabels().at(RMainWindow::SBViewSummary);
    EXPECT_TRUE(summary->text().startsWith("85 / 85")) << summary->text().toStdString();
    RCollection* collection = w->currentCollection();
    int westOf18 = 0;
    QVector<QPoint> east;
    {
        RStation st(collection, 10);
        ASSERT_EQ(st.readMetaData(view()->currentStation), QEL::NoErr);
        // The current station's cross may move with the filter.
        const QPoint current = stationPoint(st.metaLongitude(), st.metaLatitude());
        for (int id = 0; id < collection->stationCount(); ++id) {
            ASSERT_EQ(st.readMetaData(id), QEL::NoErr);
            const QPoint p = stationPoint(st.metaLongitude(), st.metaLatitude());
            if (st.metaLongitude() <= 18)
                ++westOf18;
            else if ((p - current).manhattanLength() > 30)
                east << p;
        }
    }
    ASSERT_GT(westOf18, 0);
    ASSERT_FALSE(east.isEmpty());
    // How many of the stations east of 18° E look as they did at the start.
    const QImage start = canvasPicture();
    const auto marked = [&] {
        const QImage shown = canvasPicture();
        int n = 0;
        for (const QPoint& p : east) {
            const QRect around(p - QPoint(2, 2), QSize(5, 5));
            n += start.copy(around) == shown.copy(around) ? 1 : 0;
        }
        return n;
    };

    w->dialogScripts["DlgStationFilter"] << [](QDialog& form) {
        showPage(form, "Domain");
        typeInto(form.findChild<QLineEdit*>("eastLongitude"), "18");
        saveShot(&form, "journey-station-filter.png");
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"View", "Station Filter"}));
    QApplication::processEvents();
    EXPECT_EQ(map()->validStations.size(), westOf18);
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("%1 / 85").arg(westOf18))) << summary->text().toStdString();
    saveShot(canvasPicture(), "journey-station-filtered.png");
    EXPECT_EQ(marked(), 0) << "stations east of 18° E are still drawn";

    ASSERT_TRUE(w->undoButton()->isEnabled());
    w->undoButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(map()->validStations.size(), 85);
    EXPECT_TRUE(summary->text().startsWith("85 / 85")) << summary->text().toStdString();
    EXPECT_EQ(marked(), east.size());

    // The scatter window's samples limited to the upper 50 m, then all back.
    RDataWindow* scatter = view()->dataWins.value(0);
    ASSERT_NE(scatter, nullptr);
    const int allPoints = scatter->dataPointSet.sampleIndex.size();
    ASSERT_GT(allPoints, 0);
    const QRect r = scatter->plotRect;
    const QPoint centre(qRound(r.center().x() / ratio()), qRound(r.center().y() / ratio()));
    w->dialogScripts["DlgSampleFilter"] << [](QDialog& form) {
        limitDepth(form);
        return false;
    };
    ASSERT_TRUE(chooseInContextMenu(centre, {"Sample Filter", "Customize Settings"}));
    const int upperPoints = scatter->dataPointSet.sampleIndex.size();
    EXPECT_GT(upperPoints, 0);
    EXPECT_LT(upperPoints, allPoints);
    saveShot(canvasPicture(), "journey-sample-filtered.png");
    w->undoButton()->click();
    QApplication::processEvents();
    scatter = view()->dataWins.value(0);
    ASSERT_NE(scatter, nullptr);
    EXPECT_EQ(scatter->dataPointSet.sampleIndex.size(), allPoints);
}
