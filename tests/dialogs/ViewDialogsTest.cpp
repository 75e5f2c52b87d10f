/*
 * Tests the axis variable list, the isopycnal form, the interrupted map options and the gazetteer
 * settings through scripted runs. A test prepares the caller's variables, a data window or a map
 * view, queues a script under the dialog's name, and calls exec(); the script checks the opening
 * state, edits widgets and clicks a button. Afterwards the test compares the result code with what
 * was written back, often flattened into one string. The gazetteer tests share a fixture that adds
 * database files and a settings group to a map view, so they can follow a choice from the form to
 * the view's gazetteer and the stored keys.
 */
#include "MapDialogFixture.h"
#include "ScriptedWindow.h"
#include "Shots.h"
#include "datawindows/RDataWindow.h"
#include "dialogs/views/DlgInterruptedMapProperties.h"
#include "dialogs/views/DlgSelectAxisVar.h"
#include "dialogs/views/DlgSetGazetteer.h"
#include "dialogs/views/DlgSetIsopycnals.h"
#include "gobjects/RGazetteer.h"
#include "ui/RSearchBox.h"
#include "util/RConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The widget type has to be given by the caller, as it cannot be deduced from the arguments. The
// result is null when no child has both this type and this name, and callers use it unchecked.
template<typename W> W* child(QDialog& form, const char* name)
{
    return form.findChild<W*>(QLatin1String(name));
}

// Chooses a row and the reverse box in the form of the axis-variable list and ends it by OK, or
// by Cancel when not accepting.
class SelectingWindow : public ScriptedWindow
{
public:
    // Replaces the inherited answer without calling it, so it has to enter the name in asked
    // itself. Returning false does not reject the dialog: after a click on OK with a current row
    // exec() still gives 1.
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        // The argument is not a QDialog by its type, so the cast goes through the concrete dialog
        // class. Another kind of dialog is only recorded and gets no clicks.
        if (QDialog* form = dynamic_cast<DlgSelectAxisVar*>(&dialog)) {
            // The row has to come before the box: a change of row sets the box anew and would undo
            // an earlier tick. A row outside the list, such as 3 of three items, leaves no current
            // row.
            child<QListWidget>(*form, "listWidget")->setCurrentRow(row);
            child<QCheckBox>(*form, "cbReverse_2")->setChecked(reversed);
            clickButton(*form, accept ? "okButton" : "cancelButton");
        }
        return false;
    }
    int row = 0;
    bool reversed = false;
    bool accept = true;
};

// The centre of the row in the list, shown.
QPoint rowCentre(QListWidget* list, int row)
{
    // The rectangle is in viewport coordinates, and an item that is not laid out or is scrolled
    // away has no useful position, so the form has to be shown first.
    return list->visualItemRect(list->item(row)).center();
}

void clickRow(QListWidget* list, int row)
{
    // Item views receive their mouse events on the viewport, and the point is in its coordinates,
    // so the click is sent there and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, row));
}

} // namespace

// OK on row 2 with the box ticked gives 1 and writes 2 and true; Cancel after the same input gives
// 0 and leaves row 1 and false.
TEST(ViewDialogs, AxisVariableChoiceComesBackOnlyWhenAccepted)
{
    const struct
    {
        const char* what;
        bool batch, accept;
        int answer;
        bool answerReversed;
        int accepted, row;
        bool reversed;
    } cases[] = {
        {"a row chosen and reversed", false, true, 2, true, 1, 2, true},
        {"the first row", false, true, 0, false, 1, 0, false},
        {"cancelled", false, false, 2, true, 0, 1, false},
        // OK without a current row ends rejected, the row and the box written.
        {"a row outside the list", false, true, 3, true, 0, -1, true},
        {"no row", false, true, -1, true, 0, -1, true},
        {"batch runs ask nothing", true, true, 2, true, 0, 1, false},
    };
    for (const auto& c : cases) {
        SelectingWindow window;
        // In a batch run exec() returns 0 without calling answerDialog(), which is why asked has
        // to stay empty.
        window.batch = c.batch;
        window.accept = c.accept;
        window.row = c.answer;
        window.reversed = c.answerReversed;
        // No case answers with row 1, so a row that was written can be told from one that was left
        // alone.
        int row = 1;
        bool reversed = false;
        DlgSelectAxisVar dialog(&window, "X-Axis Variable: Window 1", {"a", "b", "c"}, &row, &reversed);
        EXPECT_EQ(dialog.exec(), c.accepted) << c.what;
        EXPECT_EQ(row, c.row) << c.what;
        EXPECT_EQ(reversed, c.reversed) << c.what;
        EXPECT_EQ(window.asked, c.batch ? QStringList() : QStringList {"DlgSelectAxisVar"}) << c.what;
    }
    int row = 0;
    bool reversed = true;
    // Without a main window exec() returns 0 at once and leaves the caller's flag as it was.
    EXPECT_EQ(DlgSelectAxisVar(nullptr, "t", {"a"}, &row, &reversed).exec(), 0);
    EXPECT_TRUE(reversed);
}

// The reversed flag passed in belongs to the caller's row 0 alone. The script moves through the
// list by clicks and by search and checks that the box is ticked on that row and clear on the
// others, then ends the dialog by a double click on row 2.
TEST(ViewDialogs, AxisVariableListSearchesAndShowsTheReversedFlag)
{
    const QStringList labels {"Temperature", "Salinity", "Potential temperature", "Oxygen"};
    ScriptedWindow window;
    int row = 0;
    bool reversed = true;
    window.dialogScripts["DlgSelectAxisVar"] << [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Select Variable");
        // The title hint only: no help or close button in the title bar.
        EXPECT_TRUE(form.windowFlags() & Qt::WindowTitleHint);
        // Both hints have to be absent: the mask is nonzero as soon as one of them is set.
        EXPECT_FALSE(form.windowFlags() & (Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint));
        auto* label = child<QLabel>(form, "txtLabel");
        // The dialog puts the & before the text it was given, which makes Y the shortcut; through
        // the buddy below, it moves the focus to the list.
        EXPECT_EQ(label->text(), "&Y-Axis Variable: Window 2");
        auto* list = child<QListWidget>(form, "listWidget");
        EXPECT_EQ(label->buddy(), list);
        EXPECT_TRUE(list->alternatingRowColors());
        EXPECT_EQ(list->font().pointSize(), 8);
        auto* reverse = child<QCheckBox>(form, "cbReverse_2");
        EXPECT_EQ(reverse->text(), "Reverse range");
        // The clicks need a laid-out list, and isVisible() on the arrow buttons is true only once
        // the form itself is shown.
        form.show();
        EXPECT_TRUE(saveShot(form, "DlgSelectAxisVar.png"));
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(reverse->isChecked());
        clickRow(list, 1);
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_FALSE(reverse->isChecked());
        clickRow(list, 0);
        // Returning to the caller's row brings the tick back, so leaving it did not discard the
        // flag.
        EXPECT_TRUE(reverse->isChecked());

        // "TEMP" is in rows 0 and 2; the arrows step through them and wrap.
        auto* search = child<QLineEdit>(form, "lineEdit");
        // The search ignores case and matches inside a label, so it finds both "Temperature" and
        // "Potential temperature" and goes to the first.
        search->setText("TEMP");
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(reverse->isChecked());
        auto* next = child<QPushButton>(form, "pbNext");
        auto* previous = child<QPushButton>(form, "pbPrevious");
        EXPECT_TRUE(next->isVisible());
        next->click();
        EXPECT_EQ(list->currentRow(), 2);
        EXPECT_FALSE(reverse->isChecked());
        // Row 2 is the last match, so the next step wraps to row 0, and the step back from there
        // wraps to row 2.
        next->click();
        EXPECT_EQ(list->currentRow(), 0);
        previous->click();
        EXPECT_EQ(list->currentRow(), 2);
        // One match shows no arrows; clearing returns to the caller's row.
        search->setText("oxy");
        EXPECT_EQ(list->currentRow(), 3);
        EXPECT_FALSE(next->isVisible());
        search->clear();
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_TRUE(reverse->isChecked());
        // A click clears the search and keeps the clicked row.
        search->setText("sal");
        // The search had moved to row 1. The click empties the search field, and this time that
        // must not lead back to the caller's row 0 as clearing it by hand does.
        clickRow(list, 3);
        EXPECT_TRUE(search->text().isEmpty());
        EXPECT_EQ(list->currentRow(), 3);
        EXPECT_FALSE(reverse->isChecked());

        // A double click accepts that row: its first click makes it current.
        clickRow(list, 2);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, 2));
        return false;
    };
    EXPECT_EQ(DlgSelectAxisVar(&window, "Y-Axis Variable: Window 2", labels, &row, &reversed).exec(),
              QDialog::Accepted);
    EXPECT_EQ(row, 2);
    // The flag came in as true. Row 2 has its box clear, and accepting writes that state back.
    EXPECT_FALSE(reversed);

    // Without a current variable nothing is selected, the box is clear and OK rejects.
    row = -1;
    // Starts as true so that the result shows a write: OK without a current row is rejected, but
    // the clear box is still stored as false.
    reversed = true;
    window.dialogScripts["DlgSelectAxisVar"] << [](QDialog& form) {
        EXPECT_EQ(child<QListWidget>(form, "listWidget")->currentRow(), -1);
        EXPECT_TRUE(child<QListWidget>(form, "listWidget")->selectedItems().isEmpty());
        EXPECT_FALSE(child<QCheckBox>(form, "cbReverse_2")->isChecked());
        ScriptedWindow::clickButton(form, "okButton");
        return false;
    };
    EXPECT_EQ(DlgSelectAxisVar(&window, "Z", labels, &row, &reversed).exec(), QDialog::Rejected);
    EXPECT_EQ(row, -1);
    EXPECT_FALSE(reversed);
}

namespace {

// The five isopycnal properties as the window holds them.
QString isopycnals(const RDataWindow& w)
{
    // Placeholders for the output arguments. The enumerators appear as numbers in the string, so a
    // window set to colour 8, lwThinMedium and lsDashed with drawing off reads "0 0 8 2 1".
    bool draw = false;
    double pressure = 0;
    int color = 0;
    LineWidth width = lwThin;
    LineStyle style = lsSolid;
    w.isopycnalProperties(draw, pressure, color, width, style);
    return QStringLiteral("%1 %2 %3 %4 %5").arg(draw).arg(pressure).arg(color).arg(width).arg(style);
}

} // namespace

// OK is accepted only if a property differs from what the window holds; otherwise it ends as
// rejected, like Cancel. An empty pressure or "x" leaves the pressure of 0 and so is no change,
// while "1000" gives "0 1000 8 2 1".
TEST(ViewDialogs, IsopycnalsAreWrittenOnlyAfterAChange)
{
    const struct
    {
        const char* what;
        int color;
        std::function<void(QDialog&)> steps;
        const char* button;
        int result;
        const char* after;
    } cases[] = {
        {"OK without change", 8, [](QDialog&) {}, "PBOK", QDialog::Rejected, "0 0 8 2 1"},
        {"drawing only", 8, [](QDialog& f) { child<QCheckBox>(f, "cbDoDraw")->setChecked(true); }, "PBOK",
         QDialog::Accepted, "1 0 8 2 1"},
        {"1000 dbar", 8, [](QDialog& f) { child<QLineEdit>(f, "LineEdit1")->setText("1000"); }, "PBOK",
         QDialog::Accepted, "0 1000 8 2 1"},
        {"an empty pressure", 8, [](QDialog& f) { child<QLineEdit>(f, "LineEdit1")->clear(); }, "PBOK",
         QDialog::Rejected, "0 0 8 2 1"},
        {"no number", 8, [](QDialog& f) { child<QLineEdit>(f, "LineEdit1")->setText("x"); }, "PBOK", QDialog::Rejected,
         "0 0 8 2 1"},
        {"colour, width and style", 8,
         [](QDialog& f) {
             // Here the index is the colour number itself, as the list has no entry for "none";
             // index 3 is stored as colour 3.
             child<QComboBox>(f, "colorCB")->setCurrentIndex(3);
             child<QComboBox>(f, "widthCB")->setCurrentIndex(lwThick);
             child<QComboBox>(f, "styleCB")->setCurrentIndex(lsDotted);
         },
         "PBOK", QDialog::Accepted, "0 0 3 5 2"},
        {"colour 40 stays 40", 40, [](QDialog&) {}, "PBOK", QDialog::Rejected, "0 0 40 2 1"},
        {"colour 40 stays 40 when drawing", 40, [](QDialog& f) { child<QCheckBox>(f, "cbDoDraw")->setChecked(true); },
         "PBOK", QDialog::Accepted, "1 0 40 2 1"},
        {"cancel", 8, [](QDialog& f) { child<QCheckBox>(f, "cbDoDraw")->setChecked(true); }, "PBCancel",
         QDialog::Rejected, "0 0 8 2 1"},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        RDataWindow w(nullptr, nullptr, RDataWindow::SCATTER);
        // Gives the scale enough colours for number 40, which two of the cases start with.
        w.colorScale.colorCount = 64;
        // The start for each case. Opening the form and pressing OK must give back exactly these
        // values.
        w.setIsopycnalProperties(false, 0, c.color, lwThinMedium, lsDashed);
        // Set by hand, as nothing is painted here, so that the check at the end can see whether
        // accepting cleared it.
        w.drawn = true;
        window.dialogScripts["DlgSetIsopycnals"] << [&c](QDialog& form) {
            EXPECT_EQ(child<QLineEdit>(form, "LineEdit1")->text(), "0") << c.what;
            // Compares the text and not the index, because colour 40 lies beyond the regular
            // entries and must still be shown as "40".
            EXPECT_EQ(child<QComboBox>(form, "colorCB")->currentText(), QString::number(c.color)) << c.what;
            EXPECT_EQ(child<QComboBox>(form, "widthCB")->currentIndex(), lwThinMedium) << c.what;
            EXPECT_EQ(child<QComboBox>(form, "styleCB")->currentIndex(), lsDashed) << c.what;
            EXPECT_FALSE(child<QCheckBox>(form, "cbDoDraw")->isChecked()) << c.what;
            c.steps(form);
            ScriptedWindow::clickButton(form, c.button);
            return false;
        };
        EXPECT_EQ(DlgSetIsopycnals(&window, &w, window.include + "gamma_n/").exec(), c.result) << c.what;
        EXPECT_EQ(isopycnals(w), c.after) << c.what;
        // An accepted change drops the window's picture, so that it is drawn anew.
        EXPECT_EQ(w.drawn, c.result != QDialog::Accepted) << c.what;
    }
}

TEST(ViewDialogs, IsopycnalFormExplainsWhenTheyAreDrawn)
{
    ScriptedWindow window;
    RDataWindow w(nullptr, nullptr, RDataWindow::SCATTER);
    w.setIsopycnalProperties(true, 2000, 8, lwThin, lsSolid);
    window.dialogScripts["DlgSetIsopycnals"] << [](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Isopycnal Properties");
        auto* pressure = child<QLineEdit>(form, "LineEdit1");
        EXPECT_EQ(pressure->text(), "2000");
        // The pressure is selected on opening, so typing replaces it straight away.
        EXPECT_EQ(pressure->selectedText(), "2000");
        EXPECT_EQ(child<QComboBox>(form, "colorCB")->count(), 32);
        EXPECT_EQ(child<QComboBox>(form, "widthCB")->count(), 8);
        EXPECT_EQ(child<QComboBox>(form, "styleCB")->count(), 5);
        EXPECT_TRUE(child<QLabel>(form, "TextLabel3")->text().startsWith("Isopycnals can be drawn if Practical"));
        EXPECT_EQ(child<QLabel>(form, "TextLabel1")->buddy(), pressure);
        form.show();
        EXPECT_TRUE(saveShot(form, "DlgSetIsopycnals.png"));
        // No button is clicked, so exec() ends as rejected.
        return false;
    };
    EXPECT_EQ(DlgSetIsopycnals(&window, &w, QString()).exec(), QDialog::Rejected);
}

TEST(ViewDialogs, InterruptedMapOptionsAreWrittenBackOnOk)
{
    const struct
    {
        const char* what;
        double factor;
        bool withTransparency;
        std::function<void(QDialog&)> steps;
        const char* button;
        int result;
        const char* shown;
        const char* after;
    } cases[] = {
        {"0.057 shows 10 %", 0.057, true, [](QDialog&) {}, "pbOK", QDialog::Accepted, "10 %", "T L C 0.1 300 1 0 1"},
        {"58 % stays 58 %", 0.58, true, [](QDialog&) {}, "pbOK", QDialog::Accepted, "58 %", "T L C 0.58 300 1 0 1"},
        {"every field", 1, true,
         [](QDialog& f) {
             child<QLineEdit>(f, "leTitle")->setText("Stations");
             child<QLineEdit>(f, "leLabel")->setText("2026");
             child<QLineEdit>(f, "leCpyR")->setText("(c) Quelara");
             // The box holds percent, the caller a factor: 150 comes back as 1.5.
             child<QSpinBox>(f, "sbFontSize")->setValue(150);
             child<QSpinBox>(f, "sbDPI")->setValue(120);
             child<QCheckBox>(f, "cbSouthPolar")->setChecked(false);
             child<QCheckBox>(f, "cbNorthPolar")->setChecked(true);
             child<QCheckBox>(f, "cbTransparency")->setChecked(false);
         },
         "pbOK", QDialog::Accepted, "100 %", "Stations 2026 (c) Quelara 1.5 120 0 1 0"},
        {"no transparency offered", 1, false,
         [](QDialog& f) { child<QCheckBox>(f, "cbTransparency")->setChecked(false); }, "pbOK", QDialog::Accepted,
         "100 %", "T L C 1 300 1 0 1"},
        {"cancel", 1, true, [](QDialog& f) { child<QLineEdit>(f, "leTitle")->setText("Stations"); }, "pbCancel",
         QDialog::Rejected, "100 %", "T L C 1 300 1 0 1"},
    };
    for (const auto& c : cases) {
        ScriptedWindow window;
        QString title = "T", label = "L", copyright = "C";
        double factor = c.factor;
        int dpi = 300;
        bool south = true, north = false, transparent = true;
        window.dialogScripts["DlgInterruptedMapProperties"] << [&c](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Interrupted Map Properties");
            EXPECT_EQ(child<QLineEdit>(form, "leTitle")->text(), "T");
            EXPECT_EQ(child<QLineEdit>(form, "leCpyR")->text(), "C");
            EXPECT_EQ(child<QLabel>(form, "tlCpyR")->text(), "Copyright:");
            EXPECT_EQ(child<QSpinBox>(form, "sbFontSize")->text(), c.shown) << c.what;
            EXPECT_EQ(child<QSpinBox>(form, "sbDPI")->text(), "300 dpi");
            EXPECT_TRUE(child<QCheckBox>(form, "cbSouthPolar")->isChecked());
            EXPECT_FALSE(child<QCheckBox>(form, "cbNorthPolar")->isChecked());
            auto* transparency = child<QCheckBox>(form, "cbTransparency");
            // Without a variable to write to, the box is disabled and also shown clear, although
            // the test's own flag is true.
            EXPECT_EQ(transparency->isEnabled(), c.withTransparency) << c.what;
            EXPECT_EQ(transparency->isChecked(), c.withTransparency) << c.what;
            c.steps(form);
            // Wrapped in a QString to compare the text; two plain character pointers would be
            // compared by address. The picture is taken after the steps and so shows the edited
            // fields.
            if (QString(c.what) == "every field") {
                form.show();
                EXPECT_TRUE(saveShot(form, "DlgInterruptedMapProperties.png"));
            }
            ScriptedWindow::clickButton(form, c.button);
            return false;
        };
        // The dialog works on the caller's variables through these pointers. Passing null for the
        // last one means that transparency is not offered, and the local flag has to stay true
        // whatever the script does to the box.
        DlgInterruptedMapProperties dialog(&window, &title, &label, &copyright, &factor, &dpi, &south, &north,
                                           c.withTransparency ? &transparent : nullptr);
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
        // Joins the eight values in the order of the constructor's arguments, with flags as 0 or
        // 1: "T L C 0.1 300 1 0 1" is a factor of 0.1 at 300 dpi, with south on, north off and
        // transparency on.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                      .arg(title, label, copyright)
                      .arg(factor)
                      .arg(dpi)
                      .arg(south)
                      .arg(north)
                      .arg(transparent),
                  c.after)
            << c.what;
    }
}

namespace {

// A gazetteer file of the feature lines after the header.
void writeGazetteer(const QString& path, const QStringList& features)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three header lines come before the features. A feature such as "Iberia Basin;Basin;1;-14;41"
    // then has its name, type, count, longitude and latitude. Without features just an empty line
    // follows.
    file.write("Undersea feature names\nName;Type;Count;Lon;Lat;Feature;\n(degrees)\n");
    file.write(features.join('\n').toUtf8() + '\n');
}

// The map over -20..40 E, 10..50 N in a view whose main window has a "gazetteers/" folder with
// "North.gzt" (two basins and a ridge) and "South.gzt" (two plains and a seamount), unless empty.
struct GazetteerView
{
    // The folder is made in either case, so false gives a folder that exists but is empty, to
    // which a test can add its own files. The path keeps its trailing slash because file names are
    // appended directly.
    explicit GazetteerView(bool withDatabases = true) : v({})
    {
        folder = v.window.user + "gazetteers/";
        QDir().mkpath(folder);
        if (withDatabases) {
            writeGazetteer(folder + "North.gzt",
                           {"Iberia Basin;Basin;1;-14;41", "Tagus Abyssal Plain;Basin;1;-12;38",
                            "Reykjanes Ridge;Ridge;1;-18;48"});
            writeGazetteer(folder + "South.gzt",
                           {"Cape Verde Plain;Plain;1;-18;20", "Gambia Plain;Plain;1;-17;13",
                            "Great Meteor Seamount;Seamount;1;-15;30"});
        }
    }
    // Null when the view has no gazetteer, which is how the tests recognise that it is switched
    // off.
    RGazetteer* gazetteer() const { return dynamic_cast<RGazetteer*>(v.view.gazetteer); }
    // Switches the view's gazetteer on, as a view document does.
    RGazetteer* switchOn(const QString& file, const QString& names, const QString& type, int color, double size)
    {
        // The file has to be one the view can make a gazetteer from, since the next line uses it
        // unchecked. The stored settings are not touched, so a test can give them other values
        // than the view.
        v.view.setGazetteer(folder + file);
        gazetteer()->setAttributes(names, type, stSquare, color, size);
        return gazetteer();
    }
    RConfig& settings() const
    {
        // The current group is a state of the settings object shared with the dialog, so it is
        // selected again on each access.
        v.window.settings->setGroup("Gazetteer");
        return *v.window.settings;
    }
    // A key that was never written reads "-": "South.gzt 3 1.2" is a full set, "- - -" means
    // nothing was stored.
    QString storedKeys() const
    {
        const RConfig& s = settings();
        return QStringList {s.getEntry("GazetteerFile", "-"), s.getEntry("GazetteerMarkerColor", "-"),
                            s.getEntry("GazetteerMarkerSize", "-")}
            .join(' ');
    }
    // Runs the dialog with the script; the result.
    int run(const std::function<void(QDialog&)>& script)
    {
        // The script is copied into the queued function and does not depend on the caller's
        // object. The wrapper supplies the return value, so the scripts themselves need none.
        v.window.dialogScripts["DlgSetGazetteer"] << [script](QDialog& form) {
            script(form);
            return false;
        };
        // The dialog gets the window alone and has to reach the view and the settings through it.
        return DlgSetGazetteer(&v.window).exec();
    }

    // Declared before folder, so the view and its window are there when the constructor body
    // builds the path from them.
    mapdialogs::View v;
    QString folder;
};

// The text of the main button tells what a click will do: "Switch On", "Switch Off" or "Update".
QString caption(QDialog& form)
{
    return child<QPushButton>(form, "PushButton1")->text();
}

// Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the signal
// is sent by hand to have the dialog react as to a real choice.
void choose(QDialog& form, const char* box, int index)
{
    auto* combo = child<QComboBox>(form, box);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Keeps the order of the entries, so the comparisons check the sorting as well as the content.
QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

TEST(ViewDialogs, GazetteerSwitchesOnWithTheStoredSettings)
{
    GazetteerView g;
    const int result = g.run([](QDialog& form) {
        EXPECT_EQ(form.windowTitle(), "Gazetteer Settings");
        EXPECT_EQ(items(child<QComboBox>(form, "ComboBox1")), QStringList({"North", "South"}));
        // The stored "GazetteerGEBCO.gzt" is not there: the first database.
        EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), "North");
        // Types are listed once each after "(any)": the two basins of this database make one
        // entry.
        EXPECT_EQ(items(child<QComboBox>(form, "ComboBox2")), QStringList({"(any)", "Basin", "Ridge"}));
        EXPECT_EQ(child<QDoubleSpinBox>(form, "symbolSize")->text(), "0.8 [mm]");
        auto* colors = child<QComboBox>(form, "ComboBox3");
        // One entry for "(none)" and 32 colours, so a colour sits one place after its number:
        // index 4 is colour 3.
        EXPECT_EQ(colors->count(), 33);
        EXPECT_EQ(colors->itemText(0), "(none)");
        EXPECT_EQ(colors->currentText(), "6");
        EXPECT_EQ(caption(form), "Switch On");
        // Whatever is edited, OK switches on.
        child<QDoubleSpinBox>(form, "symbolSize")->setValue(1.2);
        choose(form, "ComboBox3", 4);
        // The database has to be chosen before the type and the name, because a new database
        // resets both. Index 1 of the type list below is then "Plain".
        choose(form, "ComboBox1", 1);
        choose(form, "ComboBox2", 1);
        child<QLineEdit>(form, "LineEdit1")->setText("Plain");
        EXPECT_EQ(caption(form), "Switch On");
        form.show();
        EXPECT_TRUE(saveShot(form, "DlgSetGazetteer.png"));
        ScriptedWindow::clickButton(form, "PushButton1");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    RGazetteer* made = g.gazetteer();
    ASSERT_NE(made, nullptr);
    QString path, names, type;
    // Starts as another symbol than the expected square, so that the check shows it was really
    // handed back.
    SymbolType symbol = stDot;
    int color = 0;
    double size = 0;
    made->attributes(path, names, type, symbol, color, size);
    EXPECT_EQ(path, g.folder + "South.gzt");
    EXPECT_EQ(names, "Plain");
    EXPECT_EQ(type, "Plain");
    EXPECT_EQ(symbol, stSquare);
    EXPECT_EQ(color, 3);
    EXPECT_DOUBLE_EQ(size, 1.2);
    // The file is stored by name only, without the folder that the gazetteer's own path includes.
    EXPECT_EQ(g.storedKeys(), "South.gzt 3 1.2");

    // Squares in colour 3 at the features that pass the filters.
    QImage image(g.v.map->effCanvasWidth, g.v.map->effCanvasHeight, QImage::Format_RGB32);
    // On a plain white ground, a pixel of another colour has to come from draw().
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels of the image are read.
        QPainter painter(&image);
        made->draw(&painter, nullptr, g.v.map);
    }
    // Longitude and latitude are passed by value because project() replaces them with map
    // coordinates, which pixelPoint() then turns into a pixel.
    const auto pixelOf = [&g](double lon, double lat) {
        g.v.view.geoMap->project(lon, lat);
        return g.v.map->pixelPoint(lon, lat);
    };
    const int half = made->markerSide() / 2;
    // With a smaller marker the four corners would be too close to its centre to say anything
    // about its shape.
    ASSERT_GT(half, 1);
    const QRgb ink = g.v.map->colorScale.colorf(3).rgb();
    // All four corners have to be inked, which a round marker of the same size would not do. The
    // position is that of the Cape Verde Plain, which passes both the name and the type filter.
    for (const QPoint& corner : {QPoint(-half, -half), QPoint(half, half), QPoint(-half, half), QPoint(half, -half)})
        EXPECT_EQ(image.pixel(pixelOf(-18, 20) + corner), ink) << corner.x() << "," << corner.y();
    // The seamount is in the same database but fails both filters, so its place stays white.
    EXPECT_EQ(image.pixel(pixelOf(-15, 30)), QColor(Qt::white).rgb());
}

TEST(ViewDialogs, GazetteerSwitchesOffWithoutAnEdit)
{
    GazetteerView g;
    // Differs from the database switched on in the view: the form has to show the view's gazetteer
    // and not the stored choice.
    g.settings().setEntry("GazetteerFile", "Other.gzt");
    g.switchOn("South.gzt", "Plain", "Plain", 40, 1.1);
    const int result = g.run([](QDialog& form) {
        EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), "South");
        EXPECT_EQ(child<QComboBox>(form, "ComboBox2")->currentText(), "Plain");
        EXPECT_EQ(child<QLineEdit>(form, "LineEdit1")->text(), "Plain");
        EXPECT_EQ(child<QDoubleSpinBox>(form, "symbolSize")->value(), 1.1);
        // A colour beyond the 32 offered is kept, and is no change.
        EXPECT_EQ(child<QComboBox>(form, "ComboBox3")->currentText(), "40");
        EXPECT_EQ(caption(form), "Switch Off");
        ScriptedWindow::clickButton(form, "PushButton1");
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(g.gazetteer(), nullptr);
    // Switching off writes no keys, so the old file name stays and colour and size remain unset.
    EXPECT_EQ(g.storedKeys(), "Other.gzt - -");
}

TEST(ViewDialogs, GazetteerEditsAskForAnUpdateUntilUndone)
{
    // Each pair starts from the first database, no filters, colour 6 and size 0.9, and undo has to
    // lead back there. For the colour that means index 7, as "(none)" takes index 0.
    const struct
    {
        const char* what;
        std::function<void(QDialog&)> edit;
        std::function<void(QDialog&)> undo;
    } cases[] = {
        {"a size step", [](QDialog& f) { child<QDoubleSpinBox>(f, "symbolSize")->stepUp(); },
         [](QDialog& f) { child<QDoubleSpinBox>(f, "symbolSize")->stepDown(); }},
        {"another database", [](QDialog& f) { choose(f, "ComboBox1", 1); },
         [](QDialog& f) { choose(f, "ComboBox1", 0); }},
        {"a type", [](QDialog& f) { choose(f, "ComboBox2", 2); }, [](QDialog& f) { choose(f, "ComboBox2", 0); }},
        {"a name text", [](QDialog& f) { child<QLineEdit>(f, "LineEdit1")->setText("Iberia"); },
         [](QDialog& f) { child<QLineEdit>(f, "LineEdit1")->clear(); }},
        {"a colour", [](QDialog& f) { choose(f, "ComboBox3", 0); }, [](QDialog& f) { choose(f, "ComboBox3", 7); }},
    };
    for (const auto& c : cases) {
        GazetteerView g;
        // Both filters are empty because changing the database clears them; with a filter set,
        // choosing the first database again would not restore the start.
        g.switchOn("North.gzt", QString(), QString(), 6, 0.9);
        g.run([&c](QDialog& form) {
            EXPECT_EQ(caption(form), "Switch Off") << c.what;
            c.edit(form);
            EXPECT_EQ(caption(form), "Update") << c.what;
            c.undo(form);
            // The caption follows from comparing the fields with the gazetteer: having been edited
            // is not enough to keep "Update".
            EXPECT_EQ(caption(form), "Switch Off") << c.what;
            ScriptedWindow::clickButton(form, "PushButton2");
        });
        // The second button closes the form without acting, so the gazetteer is still in the view.
        ASSERT_NE(g.gazetteer(), nullptr) << c.what;
    }
}

TEST(ViewDialogs, GazetteerUpdatesAndChangesItsDatabase)
{
    GazetteerView g;
    RGazetteer* before = g.switchOn("North.gzt", "Basin", "Basin", 6, 0.9);
    // The same database keeps the gazetteer and takes the new settings.
    g.run([](QDialog& form) {
        EXPECT_EQ(child<QComboBox>(form, "ComboBox2")->currentText(), "Basin");
        child<QLineEdit>(form, "LineEdit1")->setText("Iberia");
        choose(form, "ComboBox2", 0);
        EXPECT_EQ(caption(form), "Update");
        ScriptedWindow::clickButton(form, "PushButton1");
    });
    // Compares the pointers: an update within the same database must not make a new object. The
    // assertion is fatal because the lines below read through before.
    ASSERT_EQ(g.gazetteer(), before);
    EXPECT_EQ(before->nameFilter, "Iberia");
    // Choosing "(any)" is stored as an empty type filter.
    EXPECT_TRUE(before->typeFilter.isEmpty());
    EXPECT_EQ(g.storedKeys(), "North.gzt 6 0.9");

    // Another database empties the name text and resets the type; OK puts a new gazetteer in the
    // view, which the dialog then sets up.
    g.run([](QDialog& form) {
        choose(form, "ComboBox1", 1);
        EXPECT_TRUE(child<QLineEdit>(form, "LineEdit1")->text().isEmpty());
        EXPECT_EQ(child<QComboBox>(form, "ComboBox2")->currentText(), "(any)");
        EXPECT_EQ(items(child<QComboBox>(form, "ComboBox2")), QStringList({"(any)", "Plain", "Seamount"}));
        choose(form, "ComboBox2", 2);
        child<QDoubleSpinBox>(form, "symbolSize")->setValue(2);
        EXPECT_EQ(caption(form), "Update");
        ScriptedWindow::clickButton(form, "PushButton1");
    });
    // Fetched again, since the view now holds another object; before must not be used from here
    // on.
    RGazetteer* after = g.gazetteer();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->fileName, g.folder + "South.gzt");
    EXPECT_EQ(after->typeFilter, "Seamount");
    EXPECT_DOUBLE_EQ(after->symbolSize, 2);
    // The colour was not edited and is carried over from the old gazetteer to the new one.
    EXPECT_EQ(g.storedKeys(), "South.gzt 6 2");
}

TEST(ViewDialogs, GazetteerWithoutDatabasesOrFeatures)
{
    // An empty folder: nothing to choose, and "Switch On" makes nothing.
    {
        GazetteerView g(false);
        EXPECT_EQ(g.run([](QDialog& form) {
            EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->count(), 0);
            EXPECT_EQ(items(child<QComboBox>(form, "ComboBox2")), QStringList {"(any)"});
            EXPECT_EQ(caption(form), "Switch On");
            ScriptedWindow::clickButton(form, "PushButton1");
        }),
                  QDialog::Accepted);
        EXPECT_EQ(g.gazetteer(), nullptr);
        EXPECT_EQ(g.storedKeys(), "- - -");
    }
    // A database without features leaves the view without a gazetteer and writes no keys.
    {
        // Starts without the two usual databases, so the list can show only what is written here.
        GazetteerView g(false);
        writeGazetteer(g.folder + "Empty.gzt", {});
        // Only ".gzt" names a database.
        writeGazetteer(g.folder + "Upper.GZT", {"Iberia Basin;Basin;1;-14;41"});
        g.run([](QDialog& form) {
            EXPECT_EQ(items(child<QComboBox>(form, "ComboBox1")), QStringList {"Empty"});
            ScriptedWindow::clickButton(form, "PushButton1");
        });
        // Accepting the form is not enough: with no feature in the file, the view is left as it
        // was.
        EXPECT_EQ(g.gazetteer(), nullptr);
        EXPECT_EQ(g.storedKeys(), "- - -");
    }
    // Stored settings choose the database, colour and size; a size below 0.1 reads 0.8.
    {
        GazetteerView g;
        g.settings().setEntry("GazetteerFile", "South.gzt");
        g.settings().setEntry("GazetteerMarkerColor", 9);
        // Below the limit of 0.1, so the form has to fall back to 0.8 while the stored file and
        // colour are still used.
        g.settings().setEntry("GazetteerMarkerSize", 0.05);
        g.run([](QDialog& form) {
            EXPECT_EQ(child<QComboBox>(form, "ComboBox1")->currentText(), "South");
            EXPECT_EQ(child<QComboBox>(form, "ComboBox3")->currentText(), "9");
            EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>(form, "symbolSize")->value(), 0.8);
            ScriptedWindow::clickButton(form, "PushButton2");
        });
        // The form was closed by its second button, so stored settings alone do not switch a
        // gazetteer on.
        EXPECT_EQ(g.gazetteer(), nullptr);
    }
}
