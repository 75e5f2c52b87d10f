// Texts read whole where a user reads data: the docks beside the canvas at the first start's window
// size (the first look's labels, the World Ocean Database's long names and addresses), the titles of
// short boxes, and the title under which the inputs of a derived variable are asked for.

#include "JourneyFixture.h"

#include "collops/RCollection.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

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

class Texts : public Journey
{
protected:
    // The program started and a copy of the sample imported by the menu entry into a new collection,
    // the summary closed with OK.
    bool importIntoNewCollection(const QString& sample, const QStringList& entry)
    {
        if (!startProgram())
            return false;
        QDir().mkpath(dir + "in");
        const QString path = dir + "in/" + QFileInfo(sample).fileName();
        if (!QFile::copy(sharedDataDir() + "samples/" + sample, path))
            return false;
        answerFileDialog(path);
        w->dialogScripts["DlgMsgBoxWithDetails"] << [](QDialog& form) {
            journey::clickText(form, "OK");
            return false;
        };
        return choose(entry);
    }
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

TEST_F(Texts, TheFirstLooksLabelsAndValuesReadWholeAtTheFirstStartsSize)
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
TEST_F(Texts, ImportedLongNamesReadWholeAtTheFirstStartsSize)
{
    ASSERT_TRUE(importIntoNewCollection("wod/classic.dat", {"Import", "NOAA NCEI Formats", "World Ocean Database"}));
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

// A message box whose text is short is as wide as its title needs in the window's title bar: "Image
// written to file." under "Save Canvas as Image".
TEST_F(Texts, AShortMessageKeepsItsTitleWhole)
{
    ASSERT_TRUE(openBuiltFirstLook()) << boxesText().toStdString();
    w->realBoxes = true;
    answerFileDialog(dir + "canvas.png");
    w->dialogScripts["DlgResolution"] << [](QDialog& form) {
        journey::clickText(form, "OK");
        return false;
    };
    QString title;
    int width = 0;
    w->standardScripts << [&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(box, nullptr) << dialog.windowTitle().toStdString();
        // Shown, the box takes the size it gives itself.
        box->show();
        QApplication::processEvents();
        title = box->windowTitle();
        width = box->width();
        saveShot(box, "journey-save-canvas-box.png");
        box->button(QMessageBox::Ok)->click();
    };
    ASSERT_TRUE(choose({"File", "Save Canvas As"}));
    ASSERT_EQ(title, "Save Canvas as Image") << boxesText().toStdString() << w->asked.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo(dir + "canvas.png").isFile());
    // The title in a bold face, and the bar's icon and three buttons with their spacing.
    QFont bold = w->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    EXPECT_GE(width, metrics.horizontalAdvance(title) + 6 * metrics.height());
}

namespace {

// In the manager: the TEOS-10 absolute salinity added, OK.
void addAbsoluteSalinity(QDialog& form)
{
    auto* tree = form.findChild<QTreeWidget*>("choicesTree");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* chosen = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it && !chosen; ++it)
        if ((*it)->text(0).startsWith("Absolute Salinity") && (*it)->parent())
            chosen = *it;
    ASSERT_NE(chosen, nullptr);
    tree->setCurrentItem(chosen);
    journey::clickText(form, "Add");
    journey::clickText(form, "OK");
}

} // namespace

// After an import the inputs of a new derived variable are asked for under the variable's name, not
// under the import's title, and the role asked for reads whole.
TEST_F(Texts, TheInputsOfADerivedVariableAreAskedForUnderItsName)
{
    ASSERT_TRUE(importIntoNewCollection("argo/D4902337_219.nc", {"Import", "Argo Formats", "Profiles"}));
    ASSERT_NE(w->currentCollection(), nullptr) << boxesText().toStdString();

    w->dialogScripts["DlgDerivedVar"] << [](QDialog& form) {
        addAbsoluteSalinity(form);
        return false;
    };
    QStringList titles;
    for (int i = 0; i < 4; ++i)
        w->dialogScripts["DlgIdentifyVar"] << [&titles](QDialog& form) {
            titles << form.windowTitle();
            // The role beside the search field reads whole.
            form.show();
            QApplication::processEvents();
            auto* role = form.findChild<QLabel*>("txtLabel");
            EXPECT_NE(role, nullptr);
            if (role) {
                const QRect needed = role->fontMetrics().boundingRect(QRect(0, 0, role->width(), 10000),
                                                                      Qt::TextWordWrap, role->text());
                EXPECT_LE(needed.width(), role->width()) << role->text().toStdString();
                EXPECT_LE(needed.height(), role->height()) << role->text().toStdString();
            }
            saveShot(&form, "journey-identify-variable.png");
            journey::clickText(form, "Cancel");
            return false;
        };
    ASSERT_TRUE(choose({"View", "Derived Variables"}));
    ASSERT_FALSE(titles.isEmpty()) << "no input was asked for: " << w->asked.join('\n').toStdString();
    for (const QString& title : titles)
        EXPECT_TRUE(title.startsWith("Absolute Salinity")) << title.toStdString();
}
