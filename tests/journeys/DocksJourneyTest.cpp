// The docks beside the canvas read whole at the first start's window size: the first look's
// labels and an import of the World Ocean Database's long names and addresses.

#include "JourneyFixture.h"

#include "collops/RCollection.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>

namespace {

// The cells of the table whose text is not drawn whole in its cell: on one line, or on the lines
// its words (and a word longer than a line, anywhere) take, each as "row, column: text".
QStringList cutTexts(RDockWidgetTable* table)
{
    QStringList cut;
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    const QFontMetrics metrics(table->font());
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* item = table->item(row, column);
            const QString text = item ? item->text() : QString();
            if (text.isEmpty() || table->isRowHidden(row))
                continue;
            const QRect cell = table->visualItemRect(item);
            const int room = cell.width() - 2 * margin;
            const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(room, 1), 100000),
                                                      Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
            if (needed.width() > room || needed.height() > cell.height())
                cut << QStringLiteral("%1, %2: %3").arg(row).arg(column).arg(text);
        }
    return cut;
}

} // namespace

class Docks : public Journey
{
protected:
    // Every label and value of the three docks, for the current station and sample.
    QStringList cutInDocks()
    {
        QStringList cut;
        for (int id : {int(RMainWindow::CurrStationDock), int(RMainWindow::CurrSampleDock), int(RMainWindow::IsoValuesDock)})
            if (RDockWidget* dock = w->dockWidget(id))
                if (dock->table() && dock->isVisible())
                    for (const QString& text : cutTexts(dock->table()))
                        cut << QStringLiteral("dock %1, row %2").arg(id).arg(text);
        return cut;
    }
};

TEST_F(Docks, TheFirstLooksLabelsAndValuesReadWholeAtTheFirstStartsSize)
{
    ASSERT_TRUE(openBuiltFirstLook()) << boxesText().toStdString();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(cutInDocks().join('\n').toStdString(), "");
        press(Qt::Key_Right);
        press(Qt::Key_Down);
    }
    saveShot(w->dockWidget(RMainWindow::CurrStationDock), "journey-docks-first-look-station.png");
    saveShot(w->dockWidget(RMainWindow::CurrSampleDock), "journey-docks-first-look-sample.png");
}

// The World Ocean Database's institutions, investigators and countries are long texts.
TEST_F(Docks, ImportedLongNamesReadWholeAtTheFirstStartsSize)
{
    ASSERT_TRUE(startProgram()) << boxesText().toStdString();
    QDir().mkpath(dir + "in");
    const QString path = dir + "in/classic.dat";
    ASSERT_TRUE(QFile::copy(sharedDataDir() + "samples/wod/classic.dat", path));
    answerFileDialog(path);
    w->dialogScripts["DlgMsgBoxWithDetails"] << [](QDialog& form) {
        journey::clickText(form, "OK");
        return false;
    };
    ASSERT_TRUE(choose({"Import", "NOAA NCEI Formats", "World Ocean Database"}));
    RCollection* collection = w->currentCollection();
    ASSERT_NE(collection, nullptr) << w->asked.join('\n').toStdString() << boxesText().toStdString();
    ASSERT_GT(collection->stationCount(), 1);
    view()->currentChanged(map()->validStations.stationId(0), 0, false);
    QApplication::processEvents();
    const QStringList values = dockColumn(RMainWindow::CurrStationDock, 1);
    ASSERT_TRUE(values.contains("SCRIPPS INSTITUTION OF OCEANOGRAPHY, LA JOLLA, CA")) << values.join(" | ").toStdString();
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(cutInDocks().join('\n').toStdString(), "");
        press(Qt::Key_Right);
    }
    saveShot(w->dockWidget(RMainWindow::CurrStationDock), "journey-docks-wod-station.png");
    saveShot(w->dockWidget(RMainWindow::CurrSampleDock), "journey-docks-wod-sample.png");
    saveShot(w, "journey-docks-wod-window.png");
}
