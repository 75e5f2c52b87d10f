/*
 * Runs the dialog that composes a set of map layers and checks which layers reach the caller, in
 * which order and with which settings. Series creates a temporary folder of layer files for the
 * dialog to list, and the helpers select rows, click the buttons and turn lists and sets into
 * texts that can be compared. The first test edits sets of several kinds and compares the caller's
 * set after exec(); the second follows how the setting boxes react to the selection. The caller's
 * set may change only when OK follows at least one change.
 */
#include "Shots.h"
#include "dialogs/views/DlgComposeMapLayers.h"
#include "ScriptedWindow.h"
#include "maps/RMapLayer.h"
#include "maps/RMapWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// Joins the rows on one line, so a failed comparison reads like [200m, 6500m].
inline void PrintTo(const QStringList& texts, std::ostream* os)
{
    *os << '[' << texts.join(", ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// A layer series folder: bathymetry and topography layers in their folders, coastlines beside them.
struct Series
{
    Series()
    {
        // The folder is created first because opening a QFile does not create missing directories.
        // The file stays empty and is closed when the lambda returns.
        const auto touch = [this](const QString& relative) {
            const QString path = dir.filePath(relative);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            return file.open(QIODevice::WriteOnly);
        };
        // The names mix numbers of different length with plain words, which tells numeric from
        // alphabetical order. The text file must not be offered as a layer.
        for (const char* name :
             {"bathymetry/Backgrd.cdt", "bathymetry/6500m.cdt", "bathymetry/200m.cdt", "bathymetry/notes.txt",
              "topography/100m.cdt", "topography/2000m.cdt", "topography/Peaks.cdt", "World.cdt", "lakes.cdt"})
            EXPECT_TRUE(touch(QLatin1String(name))) << name;
    }
    // QTemporaryDir gives its path without a trailing slash, and the dialog is handed the folder
    // with one.
    QString path() const { return dir.path() + '/'; }
    // Deletes the folder with its files on destruction, so a Series has to outlive the dialog that
    // reads it.
    QTemporaryDir dir;
};

QListWidget* list(QDialog& form, const char* name)
{
    return form.findChild<QListWidget*>(QLatin1String(name));
}

QComboBox* box(QDialog& form, const char* name)
{
    return form.findChild<QComboBox*>(QLatin1String(name));
}

QStringList rows(const QListWidget* l)
{
    QStringList texts;
    for (int i = 0; i < l->count(); ++i)
        texts << l->item(i)->text();
    return texts;
}

// Walks the rows from top to bottom, so the result follows the order shown and not the order in
// which rows were selected.
QStringList selectedRows(const QListWidget* l)
{
    QStringList texts;
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->isSelected())
            texts << l->item(i)->text();
    return texts;
}

// Selects exactly the rows of those texts.
void select(QListWidget* l, const QStringList& texts)
{
    // Rows selected earlier would otherwise stay selected. A text without a matching row is passed
    // over silently.
    l->clearSelection();
    for (int i = 0; i < l->count(); ++i)
        if (texts.contains(l->item(i)->text()))
            l->item(i)->setSelected(true);
}

// Selects the available layers and adds them with "<<".
void add(QDialog& form, const QStringList& names)
{
    // The new layers take whatever the colour, style and width boxes show at the click, so a
    // script that wants other settings has to set the boxes before calling this.
    select(list(form, "lbAvailable"), names);
    ScriptedWindow::clickButton(form, "pbAdd");
}

// name, line colour, fill colour, line style, line width of each layer in drawing order.
QStringList describe(const RMapLayerSet& set)
{
    // In these texts a colour of -1 is what the boxes show as "(none)" and -2 is "(automatic)". A
    // layer added with the initial settings therefore reads "200m -1 -2 0 0".
    QStringList texts;
    for (const RMapLayer& l : set.layers)
        texts << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.name)
                     .arg(l.lineColor)
                     .arg(l.fillColor)
                     .arg(l.lineStyle)
                     .arg(l.lineWidth);
    return texts;
}

RMapLayerSet layerSet(RMapLayerSet::ID id, const QList<RMapLayer>& layers)
{
    RMapLayerSet set(id);
    for (const RMapLayer& l : layers)
        set.addLayer(l);
    return set;
}

RMapLayer layer(const char* name, int lineColor, int fillColor, int lineStyle, int lineWidth)
{
    RMapLayer l {QLatin1String(name)};
    l.lineColor = lineColor;
    l.fillColor = fillColor;
    l.lineStyle = lineStyle;
    l.lineWidth = lineWidth;
    return l;
}

} // namespace

TEST(DlgComposeMapLayers, LayersAddedRemovedAndResetReachTheCallerOnlyAfterAChange)
{
    using Set = RMapLayerSet;
    // Where accepted is false, the expected texts describe the starting set, since the caller's
    // set must then be untouched.
    struct
    {
        const char* what;
        Set start;
        std::function<void(QDialog&)> steps;
        const char* button;
        bool accepted;
        QStringList expected;
    } cases[] = {
        {"bathymetry in drawing order whatever the order of adding",
         Set(Set::OceanBathymetry),
         [](QDialog& form) {
             // The available files are listed by name, so 200m comes before 6500m here, unlike in
             // the drawing order.
             EXPECT_EQ(rows(list(form, "lbAvailable")), QStringList({"200m", "6500m", "Backgrd"}));
             // The names are added out of order on purpose. For bathymetry the unnumbered layer
             // has to come first, followed by the depths from deep to shallow.
             add(form, {"200m"});
             add(form, {"Backgrd"});
             add(form, {"6500m"});
             EXPECT_EQ(rows(list(form, "lbSelected")), QStringList({"Backgrd", "6500m", "200m"}));
             // The available list keeps its selection.
             EXPECT_EQ(selectedRows(list(form, "lbAvailable")), QStringList({"6500m"}));
         },
         "okButton",
         true,
         {"Backgrd -1 -2 0 0", "6500m -1 -2 0 0", "200m -1 -2 0 0"}},
        {"topography by rising height, unnumbered last, added at once",
         Set(Set::LandTopography),
         [](QDialog& form) {
             // Topography runs the other way: 100m before 2000m, with the unnumbered Peaks at the
             // end.
             add(form, {"Peaks", "2000m", "100m"});
             EXPECT_EQ(rows(list(form, "lbSelected")), QStringList({"100m", "2000m", "Peaks"}));
         },
         "okButton",
         true,
         {"100m -1 -2 0 0", "2000m -1 -2 0 0", "Peaks -1 -2 0 0"}},
        {"a layer added again takes the new settings in its place",
         layerSet(Set::OceanBathymetry, {layer("6500m", 3, 4, 1, 2), layer("200m", 5, 6, 2, 1)}),
         [](QDialog& form) {
             // The boxes are set before the layer is added again. Its settings 3 4 1 2 then become
             // 7 -1 2 4, while 200m keeps 5 6 2 1 and both keep their places.
             box(form, "cbLineWidth")->setCurrentIndex(4);
             box(form, "cbLineStyle")->setCurrentIndex(2);
             box(form, "cbLineColor")->setCurrentText("7");
             box(form, "cbFillColor")->setCurrentText("(none)");
             add(form, {"6500m"});
             EXPECT_EQ(rows(list(form, "lbSelected")), QStringList({"6500m", "200m"}));
         },
         "okButton",
         true,
         {"6500m 7 -1 2 4", "200m 5 6 2 1"}},
        {"a shown colour outside the list goes to the next layer added",
         layerSet(Set::OceanBathymetry, {layer("200m", 200, 250, 1, 2)}),
         [](QDialog& form) {
             // The colours 200 and 250 have no entry in the boxes, which then show the index -1.
             // The dialog still has to remember the values, because 6500m is expected to get 200
             // and 250 and not "no colour".
             select(list(form, "lbSelected"), {"200m"});
             EXPECT_EQ(box(form, "cbLineColor")->currentIndex(), -1);
             EXPECT_EQ(box(form, "cbFillColor")->currentIndex(), -1);
             add(form, {"6500m"});
         },
         "okButton",
         true,
         {"6500m 200 250 1 2", "200m 200 250 1 2"}},
        {"defaults then OK write back",
         layerSet(Set::Coastlines, {layer("lakes", 4, 4, 0, 0)}),
         [](QDialog& form) {
             EXPECT_EQ(rows(list(form, "lbAvailable")), QStringList({"lakes", "World"}));
             // The defaults replace the whole set, so lakes disappears and World alone remains.
             ScriptedWindow::clickButton(form, "pbDefaults");
             EXPECT_EQ(rows(list(form, "lbSelected")), QStringList({"World"}));
         },
         "okButton",
         true,
         {"World 0 -2 0 0"}},
        {"defaults equal to the set still write back",
         layerSet(Set::Coastlines, {layer("World", 0, -2, 0, 0)}),
         [](QDialog& form) { ScriptedWindow::clickButton(form, "pbDefaults"); },
         "okButton",
         true,
         {"World 0 -2 0 0"}},
        {"added then removed counts two changes",
         layerSet(Set::OceanBathymetry, {layer("200m", 5, 6, 2, 1)}),
         [](QDialog& form) {
             // The set ends with the content it started with, yet OK is accepted: the changes are
             // counted, not found by comparing the sets.
             add(form, {"Backgrd"});
             select(list(form, "lbSelected"), {"Backgrd"});
             ScriptedWindow::clickButton(form, "pbRemove");
             EXPECT_EQ(rows(list(form, "lbSelected")), QStringList({"200m"}));
         },
         "okButton",
         true,
         {"200m 5 6 2 1"}},
        {"several removed from the end up",
         layerSet(Set::OceanBathymetry,
                  {layer("Backgrd", 1, 1, 0, 0), layer("6500m", 2, 2, 0, 0), layer("200m", 3, 3, 0, 0)}),
         [](QDialog& form) {
             // Rows 0 and 2 are selected. Removing row 0 first would move 200m to row 1, and
             // removing row 2 would then miss it; going from the end up keeps the lower row
             // numbers valid.
             select(list(form, "lbSelected"), {"Backgrd", "200m"});
             ScriptedWindow::clickButton(form, "pbRemove");
         },
         "okButton",
         true,
         {"6500m 2 2 0 0"}},
        {"OK without a change",
         layerSet(Set::OceanBathymetry, {layer("200m", 5, 6, 2, 1)}),
         [](QDialog& form) { select(list(form, "lbSelected"), {"200m"}); },
         "okButton",
         false,
         {"200m 5 6 2 1"}},
        {"cancel after changes",
         layerSet(Set::OceanBathymetry, {layer("200m", 5, 6, 2, 1)}),
         [](QDialog& form) {
             // The edits are visible in the dialog at once but must not touch the caller's set
             // before OK.
             add(form, {"Backgrd", "6500m"});
             ScriptedWindow::clickButton(form, "pbDefaults");
         },
         "cancelButton",
         false,
         {"200m 5 6 2 1"}},
    };
    for (const auto& c : cases) {
        Series series;
        ScriptedWindow window;
        ScriptedWindow::AsMainWindow installed(&window);
        RMapWindow mapWindow(nullptr);
        // The dialog edits a copy, so that c.start is still there for comparing the id afterwards.
        RMapLayerSet set = c.start;
        window.dialogScripts["DlgComposeMapLayers"] << [&](QDialog& form) {
            // Shown and given its pending events first, so that the size and the saved pictures
            // come from a form that has been laid out.
            form.show();
            QApplication::processEvents();
            EXPECT_EQ(form.windowTitle(), "Ocean bathymetry Layer Set") << c.what;
            EXPECT_EQ(form.size(), QSize(510, 370)) << c.what;
            // Whatever the set: no line colour, automatic fill.
            EXPECT_EQ(box(form, "cbLineColor")->currentText(), "(none)") << c.what;
            EXPECT_EQ(box(form, "cbFillColor")->currentText(), "(automatic)") << c.what;
            EXPECT_EQ(box(form, "cbLineColor")->count(), 179) << c.what;
            EXPECT_EQ(box(form, "cbLineWidth")->currentText(), "very thin") << c.what;
            EXPECT_EQ(box(form, "cbLineStyle")->currentText(), "solid") << c.what;
            c.steps(form);
            if (QString(c.what).startsWith("topography"))
                saveShot(form, "DlgComposeMapLayers.png");
            if (QString(c.what).startsWith("a layer added again"))
                saveShot(form, "DlgComposeMapLayers_colour.png");
            ScriptedWindow::clickButton(form, c.button);
            EXPECT_FALSE(form.isVisible()) << c.what;
            return false;
        };
        DlgComposeMapLayers dialog(nullptr, &mapWindow, &set, series.path(), "Ocean bathymetry Layer Set");
        EXPECT_EQ(dialog.exec() == QDialog::Accepted, c.accepted) << c.what;
        EXPECT_EQ(describe(set), c.expected) << c.what;
        // Writing the layers back must leave the kind of the set alone.
        EXPECT_EQ(set.id, c.start.id) << c.what;
    }
}

TEST(DlgComposeMapLayers, OneSelectedLayerShowsItsSettingsAndFile)
{
    Series series;
    ScriptedWindow window;
    ScriptedWindow::AsMainWindow installed(&window);
    RMapWindow mapWindow(nullptr);
    struct
    {
        RMapLayerSet::ID id;
        const char* resetLineColor;
    } cases[] = {{RMapLayerSet::OceanBathymetry, "(none)"}, {RMapLayerSet::PreBathymetry, "0"}};
    for (const auto& c : cases) {
        // The two layers differ in every setting, so a value shown in the wrong box or taken from
        // the wrong layer is noticed.
        RMapLayerSet set = layerSet(c.id, {layer("6500m", 12, 30, 3, 5), layer("200m", 40, -1, 1, 2)});
        window.dialogScripts["DlgComposeMapLayers"] << [&](QDialog& form) {
            QListWidget* selected = list(form, "lbSelected");
            QListWidget* available = list(form, "lbAvailable");
            if (c.id == RMapLayerSet::PreBathymetry) {
                // Its files lie in "overlays", which the fixture lacks.
                EXPECT_EQ(available->count(), 0);
                // Row 0 is 6500m, whose line colour is 12. Its settings have to appear although no
                // file is available to go with it.
                selected->item(0)->setSelected(true);
                EXPECT_EQ(box(form, "cbLineColor")->currentText(), "12");
                selected->clearSelection();
                // updateAvailable() is called directly after the selection has been cleared, and
                // the reset settings are checked once it has run. The reference cast throws if the
                // form is not this dialog.
                dynamic_cast<DlgComposeMapLayers&>(form).updateAvailable();
                EXPECT_EQ(box(form, "cbLineColor")->currentText(), c.resetLineColor);
                EXPECT_EQ(box(form, "cbFillColor")->currentText(), "(automatic)");
                // No button is clicked on this path, and the run still has to end as Rejected.
                return false;
            }
            select(selected, {"6500m"});
            // Width and style are stored as the index of their box entry, so the values 5 and 3 of
            // the layer appear as they are.
            EXPECT_EQ(box(form, "cbLineWidth")->currentIndex(), 5);
            EXPECT_EQ(box(form, "cbLineStyle")->currentIndex(), 3);
            EXPECT_EQ(box(form, "cbLineColor")->currentText(), "12");
            EXPECT_EQ(box(form, "cbFillColor")->currentText(), "30");
            EXPECT_EQ(selectedRows(available), QStringList({"6500m"}));
            // A second selected layer leaves the boxes and the files.
            selected->item(1)->setSelected(true);
            EXPECT_EQ(box(form, "cbLineColor")->currentText(), "12");
            EXPECT_EQ(selectedRows(available), QStringList({"6500m"}));
            // The other one alone.
            select(selected, {"200m"});
            EXPECT_EQ(box(form, "cbLineColor")->currentText(), "40");
            // The stored fill colour of 200m is -1, which the box shows as "(none)".
            EXPECT_EQ(box(form, "cbFillColor")->currentText(), "(none)");
            EXPECT_EQ(selectedRows(available), QStringList({"200m"}));
            // With none selected the set's reset settings.
            selected->clearSelection();
            dynamic_cast<DlgComposeMapLayers&>(form).updateAvailable();
            // The reset line colour depends on the kind of set: "(none)" for OceanBathymetry and
            // "0" for PreBathymetry.
            EXPECT_EQ(box(form, "cbLineColor")->currentText(), c.resetLineColor);
            EXPECT_EQ(box(form, "cbLineWidth")->currentIndex(), 0);
            ScriptedWindow::clickButton(form, "cancelButton");
            return false;
        };
        DlgComposeMapLayers dialog(nullptr, &mapWindow, &set, series.path(), "Layers");
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
}
