/*
 * Checks how the settings dialogs take their presets through pointers and write the answers back
 * through them. A test puts presets into local variables, builds a dialog on their addresses,
 * works the widgets it finds by object name with child(), and compares the variables and the
 * dialog's result afterwards. The dialogs that offer variables get them from a
 * VariablesCollection, which has to outlive them. A HelpWindow has to exist before a dialog is
 * built for its help button to show. Several tests press OK on a dialog that was cancelled before:
 * the edits stay in the widgets, so the same object shows both that Cancel writes nothing and that
 * OK writes them.
 */
#include "dialogs/settings/DlgD3Params.h"
#include "dialogs/settings/DlgGeostrophyPrms.h"
#include "dialogs/settings/DlgPSSettings.h"
#include "dialogs/settings/DlgResolution.h"
#include "dialogs/settings/DlgWindowDataCopy.h"

#include "ScriptedWindow.h"
#include "Shots.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "derived/RDrvdVarSet.h"
#include "derived/RDrvdVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Finds a widget at any depth below the dialog by its object name and type. A wrong name or a
// wrong T gives null, and most callers use the result at once, so a renamed widget shows up as a
// failed expectation followed by a crash.
template<class T> T* child(QWidget& dialog, const char* name)
{
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and
    // cannot stand in a function that returns one.
    EXPECT_TRUE(widget) << name;
    return widget;
}

// show() returns at once and the dialog stays open after the picture, so the steps that follow in
// a test act on a visible dialog.
void grabTo(QDialog& dialog, const QString& name)
{
    dialog.show();
    saveShot(dialog, QStringLiteral("%1.png").arg(name));
}

// The widget that Tab moves to from w: inner parts of a compound widget and widgets that take no
// focus by Tab are passed over.
QWidget* nextTabStop(QWidget* w)
{
    // The focus chain is a ring, so the walk ends at w at the latest; getting w back means that no
    // other widget takes Tab. Hidden and disabled widgets are not passed over, so the order can be
    // checked on a dialog that was never shown.
    QWidget* next = w->nextInFocusChain();
    while (next != w && (!(next->focusPolicy() & Qt::TabFocus) || w->isAncestorOf(next) || next->focusProxy()))
        next = next->nextInFocusChain();
    return next;
}

// Compares neighbours only: four widgets give three checks, and the step from the last back to the
// first is not tested. Empty and single-entry lists pass. The entries must not be null.
void expectTabOrder(const QList<QWidget*>& order)
{
    for (int k = 0; k + 1 < order.size(); ++k)
        EXPECT_EQ(nextTabStop(order[k]), order[k + 1]) << order[k]->objectName().toStdString();
}

// Keeps the item order, so one comparison with an expected list checks the number, the texts and
// the order of the items.
QStringList itemTexts(const QComboBox* box)
{
    QStringList texts;
    for (int k = 0; k < box->count(); ++k)
        texts << box->itemText(k);
    return texts;
}

// A window that is installed for the dialogs to find; it only counts the help it is asked for.
struct HelpWindow : ScriptedWindow
{
    // The window is installed for exactly as long as this object lives. Declare it before the
    // dialog, so that it is there when the dialog decides about its help button and is still there
    // when the dialog is destroyed.
    HelpWindow() { RMainWindowServices::install(this); }
    // Installs null and not whatever was installed before, so two of these must not overlap in
    // time.
    ~HelpWindow() override { RMainWindowServices::install(nullptr); }
    void spawnHelp(const QString& topic) override { topics << topic; }
    QStringList topics;
};

// Makes a new ratio variable for a collection to take in. The unit "u" is the one the stored
// variables have, which is why the lists show it as "Ratio [u]".
RDrvdVariable* derivedVariable(const QString& name)
{
    QEL::Status status = QEL::NoErr;
    QString message;
    return new RDrvdVariable(status, message, nullptr, name, "u", DRVDVART::RATIO, 2, {1, 0}, {}, {}, {}, nullptr);
}

// Stored variables of the given names (ids 0..n-1) and one derived ratio (id 32000); the first
// ranges to 5678.9, the second to 31.5.
struct VariablesCollection
{
    // Needs at least two names, since ranges are set on variables 0 and 1. The collection object
    // is built on the path before the file exists; the body then creates the file, opens it, and
    // adds the derived variable last, once its set is attached.
    explicit VariablesCollection(const QList<const char*>& names)
    {
        QList<fixture::VarSpec> specs;
        for (const char* name : names)
            specs.append(fixture::VarSpec {name, "u", QELVariable::FLOAT, 3});
        EXPECT_EQ(fixture::createFromSpecs(path, specs, QELCF6), QEL::NoErr);
        // Opening for reading may report plain success or the read-only status, and both count as
        // opened.
        const QEL::Status opened = collection.open(QEL::ReadOnly);
        EXPECT_TRUE(opened == QEL::NoErr || opened == QEL::CollReadOnly) << opened;
        // The two maxima differ so that a test can tell from the number shown which variable was
        // picked.
        collection.dataVar(0)->setRange(0, 5678.9);
        collection.dataVar(1)->setRange(-2, 31.5);
        collection.setDerivedVarSet(&set);
        // Passes the missing value as the id and expects 32000 back. The tests count on this id
        // being far from the variable's row, so that mixing up row and id cannot go unnoticed.
        EXPECT_EQ(collection.appendDerivedVar(derivedVariable("Ratio"), QEL::missINT32), 32000);
    }
    // Detaches the set while both objects are still alive; after that the members go in reverse
    // order, the collection before the set.
    ~VariablesCollection() { collection.setDerivedVarSet(nullptr); }
    // The order of these members matters: the path is made from the directory and the collection
    // from the path. On destruction the collection goes first and the temporary directory with its
    // file last.
    QTemporaryDir dir;
    QString path = dir.filePath("v.qel");
    RDrvdVarSet set;
    RCollection collection {path};
};

} // namespace

TEST(ResolutionDialog, PresetIsBroughtIntoRangeAndReturnedAsShown)
{
    // Zero and negative presets fall back to 300, not to the lower limit. Positive ones are
    // clamped to 10..499, so 7 becomes 10 and 1200 becomes 499, while 150 passes unchanged.
    const struct
    {
        int given;
        int shown;
    } cases[] = {{0, 300}, {-5, 300}, {1200, 499}, {7, 10}, {150, 150}};
    for (const auto& c : cases) {
        int resolution = c.given;
        bool transparent = true;
        DlgResolution dialog(nullptr, 72, &resolution, &transparent);
        EXPECT_EQ(dialog.windowTitle(), "Image Properties");
        auto* spin = child<QSpinBox>(dialog, "SpinBox1");
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->value(), c.shown) << c.given;
        EXPECT_EQ(spin->suffix(), " dpi");
        EXPECT_EQ(resolution, c.given) << "nothing written before OK";
        child<QPushButton>(dialog, "PushButton1")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // OK writes the number in the spin box, so a preset out of range is replaced even when the
        // user changed nothing: 1200 comes back as 499.
        EXPECT_EQ(resolution, c.shown) << c.given;
        EXPECT_TRUE(transparent);
    }
}

TEST(ResolutionDialog, ScreenResolutionStepsTransparencyAndCancel)
{
    // The screen resolution goes through the same limits as a typed one: 600 is cut to 499 and 3
    // is raised to 10.
    const struct
    {
        int screen;
        int set;
    } cases[] = {{72, 72}, {600, 499}, {3, 10}};
    for (const auto& c : cases) {
        int resolution = 300;
        DlgResolution dialog(nullptr, c.screen, &resolution, nullptr);
        child<QPushButton>(dialog, "pbUseScreenRes")->click();
        // 0 is also the value of QDialog::Rejected, so this tells that the click did not accept
        // the dialog.
        EXPECT_EQ(dialog.result(), 0) << "the button does not close the dialog";
        dialog.accept();
        EXPECT_EQ(resolution, c.set) << c.screen;
    }

    int resolution = 300;
    bool transparent = false;
    DlgResolution withFlag(nullptr, 72, &resolution, &transparent);
    grabTo(withFlag, "DlgResolution");
    auto* spin = child<QSpinBox>(withFlag, "SpinBox1");
    // One key press moves the value by 5: 300 goes up to 305, and two presses down lead to 295.
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_EQ(spin->value(), 305);
    QTest::keyClick(spin, Qt::Key_Down);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(spin->value(), 295);
    // Enter has to confirm the dialog and not fetch the screen resolution, so OK must be the
    // default button.
    EXPECT_FALSE(child<QPushButton>(withFlag, "pbUseScreenRes")->isDefault());
    EXPECT_TRUE(child<QPushButton>(withFlag, "PushButton1")->isDefault());
    auto* box = child<QCheckBox>(withFlag, "cbTransparency");
    ASSERT_TRUE(box->isEnabled());
    box->setChecked(true);
    child<QPushButton>(withFlag, "PushButton2")->click();
    EXPECT_EQ(withFlag.result(), QDialog::Rejected);
    EXPECT_EQ(resolution, 300) << "Cancel leaves every variable";
    EXPECT_FALSE(transparent);
    // The cancelled dialog still holds 295 and the checked box, so accepting it now writes both.
    withFlag.accept();
    EXPECT_TRUE(transparent);
    EXPECT_EQ(resolution, 295);

    // Without a flag the box is disabled and unchecked, and OK writes only the resolution.
    DlgResolution withoutFlag(nullptr, 72, &resolution, nullptr);
    auto* disabled = child<QCheckBox>(withoutFlag, "cbTransparency");
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(disabled->isChecked());
    // The variable holds 295 from the step before, so the same number has to pass through as
    // preset and answer.
    withoutFlag.accept();
    EXPECT_EQ(withoutFlag.result(), QDialog::Accepted);
    EXPECT_EQ(resolution, 295);
}

// The selection covers the number alone, without the " dpi" suffix that the spin box shows behind
// it. It is read from the line edit inside the spin box, which the tab order passes over.
TEST(ResolutionDialog, TabOrderAndSelectedText)
{
    int resolution = 150;
    DlgResolution dialog(nullptr, 96, &resolution, nullptr);
    auto* spin = child<QSpinBox>(dialog, "SpinBox1");
    const QList<QWidget*> order
        = {spin, child<QPushButton>(dialog, "pbUseScreenRes"), child<QPushButton>(dialog, "PushButton1"),
           child<QPushButton>(dialog, "PushButton2")};
    expectTabOrder(order);
    // Typing replaces the preset.
    EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(), "150");
}

TEST(PostScriptDialog, PresetsComeBackOnOkOnly)
{
    // RadioButton1 stands for portrait and RadioButton2 for landscape. Both presets are run, so
    // each button is seen checked by its preset and also picked by hand.
    for (bool portrait : {false, true}) {
        bool p = portrait, fit = false, info = true;
        DlgPSSettings dialog(nullptr, &p, &fit, &info);
        EXPECT_EQ(dialog.windowTitle(), "PostScript Settings");
        EXPECT_EQ(child<QGroupBox>(dialog, "GroupBox1")->title(), "Orientation");
        EXPECT_EQ(child<QRadioButton>(dialog, "RadioButton2")->isChecked(), !portrait);
        EXPECT_EQ(child<QRadioButton>(dialog, "RadioButton1")->isChecked(), portrait);
        EXPECT_FALSE(child<QCheckBox>(dialog, "CheckBox1")->isChecked());
        EXPECT_TRUE(child<QCheckBox>(dialog, "CheckBox3")->isChecked());
        // Every control is turned to the opposite of its preset, so each variable must differ
        // after OK and a value that was not written back is noticed. Checking one radio button
        // unchecks the other.
        child<QRadioButton>(dialog, portrait ? "RadioButton2" : "RadioButton1")->setChecked(true);
        child<QCheckBox>(dialog, "CheckBox1")->setChecked(true);
        child<QCheckBox>(dialog, "CheckBox3")->setChecked(false);
        child<QPushButton>(dialog, "PushButton3")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(p, portrait) << "Cancel writes nothing";
        EXPECT_FALSE(fit);
        EXPECT_TRUE(info);
        // The same dialog is accepted after its Cancel; the changed controls are still in place
        // and are written now.
        child<QPushButton>(dialog, "PushButton2")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(p, !portrait);
        EXPECT_TRUE(fit);
        EXPECT_FALSE(info);
    }
    // Landscape kept on OK returns false.
    bool p = false, fit = true, info = true;
    DlgPSSettings dialog(nullptr, &p, &fit, &info);
    dialog.accept();
    EXPECT_FALSE(p);
    EXPECT_TRUE(fit);
}

TEST(PostScriptDialog, HelpOnlyWithAMainWindowAndTabOrder)
{
    bool p = true, fit = false, info = true;
    {
        DlgPSSettings headless(nullptr, &p, &fit, &info);
        // isHidden() is true only for a widget that was hidden itself. isVisible() would be false
        // for every widget here, because the dialog was never shown.
        EXPECT_TRUE(child<QPushButton>(headless, "PushButton1")->isHidden());
    }
    HelpWindow window;
    DlgPSSettings dialog(nullptr, &p, &fit, &info);
    auto* help = child<QPushButton>(dialog, "PushButton1");
    EXPECT_FALSE(help->isHidden());
    help->click();
    // Comparing the whole list also shows that one click asks for help exactly once.
    EXPECT_EQ(window.topics, QStringList {"IDH_PostscriptSettings"});
    EXPECT_EQ(dialog.result(), 0);
    const QList<QWidget*> order = {child<QRadioButton>(dialog, "RadioButton1"),
                                   child<QRadioButton>(dialog, "RadioButton2"),
                                   child<QCheckBox>(dialog, "CheckBox1"),
                                   child<QCheckBox>(dialog, "CheckBox3"),
                                   child<QPushButton>(dialog, "PushButton2"),
                                   child<QPushButton>(dialog, "PushButton3"),
                                   help};
    expectTabOrder(order);
    EXPECT_TRUE(child<QPushButton>(dialog, "PushButton2")->isDefault());
    grabTo(dialog, "DlgPSSettings");
}

// With false and true as the last two arguments, the constructor itself sets the copy mode and the
// X/Y mode to 0, although both come in as 1. The caller finds them changed even if the user
// cancels.
TEST(WindowDataCopyDialog, MapWindowCaseFixesModeAndCoordinatesAtOnce)
{
    int source = 1, coordinates = 1, separator = 2;
    bool labels = true, metadata = true, missingZ = false;
    DlgWindowDataCopy dialog(nullptr, &source, &coordinates, &separator, &labels, &metadata, &missingZ, false, true);
    EXPECT_EQ(dialog.windowTitle(), "Copying to Clipboard ...");
    // Forced before any answer.
    EXPECT_EQ(source, 0);
    EXPECT_EQ(coordinates, 0);
    auto* mode = child<QComboBox>(dialog, "cbMode");
    auto* xy = child<QComboBox>(dialog, "cbXY");
    EXPECT_EQ(itemTexts(mode), QStringList({"Export data values", "Export gridded field values"}));
    EXPECT_FALSE(mode->isEnabled());
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(itemTexts(xy), QStringList({"Original X/Y values", "Projected X/Y values"}));
    EXPECT_FALSE(xy->isEnabled());
    EXPECT_EQ(xy->currentIndex(), 0);
    auto* separators = child<QComboBox>(dialog, "ComboBox1");
    // The separator variable holds the index into this list and not the character: the preset 2 is
    // the comma, and the 4 chosen further down is the slash.
    EXPECT_EQ(itemTexts(separators), QStringList({"TAB", ";", ",", "SPACE", "/"}));
    EXPECT_EQ(separators->currentIndex(), 2);
    auto* label = child<QLabel>(dialog, "TextLabel3_2_3");
    EXPECT_EQ(label->text(), "&Column separation character");
    // The buddy makes the label's shortcut, Alt+C, move the focus to this box.
    EXPECT_EQ(label->buddy(), separators);
    EXPECT_TRUE(child<QCheckBox>(dialog, "CheckBox3")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "CheckBox2")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(dialog, "CheckBox2")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "cbInclMiss")->isChecked());
    grabTo(dialog, "DlgWindowDataCopy-map");

    // Cancel writes nothing beyond the forced presets.
    separators->setCurrentIndex(4);
    child<QCheckBox>(dialog, "CheckBox3")->setChecked(false);
    child<QPushButton>(dialog, "PushButton2")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(separator, 2);
    EXPECT_TRUE(labels);
    // OK after Cancel on the same dialog: the slash and the unchecked labels box are still set and
    // go out now, while the metadata and missing-value boxes return their presets.
    child<QPushButton>(dialog, "PushButton1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(separator, 4);
    EXPECT_FALSE(labels);
    EXPECT_TRUE(metadata);
    EXPECT_FALSE(missingZ);
}

// The switch works one way: going to the gridded field unchecks and disables the metadata box, and
// going back enables it but does not check it again.
TEST(WindowDataCopyDialog, GriddedFieldModeSwitchesTheMetadataOff)
{
    int source = 0, coordinates = 1, separator = 0;
    bool labels = true, metadata = true, missingZ = true;
    DlgWindowDataCopy dialog(nullptr, &source, &coordinates, &separator, &labels, &metadata, &missingZ, true, false);
    auto* mode = child<QComboBox>(dialog, "cbMode");
    auto* meta = child<QCheckBox>(dialog, "CheckBox2");
    EXPECT_EQ(mode->itemText(0), "Export data values and gridding misfits at data positions");
    EXPECT_TRUE(mode->isEnabled());
    auto* xy = child<QComboBox>(dialog, "cbXY");
    EXPECT_TRUE(xy->isEnabled());
    // The X/Y mode passed in is not shown.
    EXPECT_EQ(xy->currentIndex(), 0);
    // Only the box starts at item 0; the variable keeps its 1 here, unlike in the map window case,
    // where the constructor overwrites it.
    EXPECT_EQ(coordinates, 1);
    EXPECT_TRUE(meta->isEnabled());
    EXPECT_TRUE(meta->isChecked());
    grabTo(dialog, "DlgWindowDataCopy-gridded");

    // Setting the index from code is enough to run the switch, so the dialog reacts to every
    // change of the mode and not just to a pick by the user.
    mode->setCurrentIndex(1);
    EXPECT_FALSE(meta->isChecked());
    EXPECT_FALSE(meta->isEnabled());
    mode->setCurrentIndex(0);
    EXPECT_TRUE(meta->isEnabled());
    EXPECT_FALSE(meta->isChecked());

    // A copy mode of 1 passed in runs the switch at once.
    source = 1;
    metadata = true;
    DlgWindowDataCopy fieldFirst(nullptr, &source, &coordinates, &separator, &labels, &metadata, &missingZ, true,
                                 false);
    EXPECT_EQ(child<QComboBox>(fieldFirst, "cbMode")->currentIndex(), 1);
    EXPECT_FALSE(child<QCheckBox>(fieldFirst, "CheckBox2")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(fieldFirst, "CheckBox2")->isChecked());
    // Has to be set by hand, because the box opens at item 0 although the variable holds 1.
    child<QComboBox>(fieldFirst, "cbXY")->setCurrentIndex(1);
    fieldFirst.accept();
    EXPECT_EQ(source, 1);
    EXPECT_EQ(coordinates, 1);
    // The metadata flag came in as true, but OK returns the box as the switch left it, unchecked.
    EXPECT_FALSE(metadata);
}

TEST(D3ParamsDialog, PresetsAndTheVariableIdOfTheChosenRow)
{
    VariablesCollection v({"Depth", "Temperature"});
    const QList<QELVariable*> vars = v.collection.dataVarPtrList(true, true);
    // The dialog gets the variables in this order, so a row number is an index into these ids: row
    // 2 is the ratio with id 32000.
    ASSERT_EQ(v.collection.dataVarIdList(true, true), QList<int>({0, 1, 32000}));

    // The variable has two meanings: on the way in it is the row to select, on the way out it is
    // the id of the chosen variable. Here 2 goes in and 32000 comes out, so the result cannot be
    // passed in again as a preset.
    int var = 2;
    double lon = 50, lat = 50, depth = 50;
    DlgD3Params dialog(nullptr, vars, &var, &lon, &lat, &depth);
    EXPECT_EQ(dialog.windowTitle(), "3D Estimation Parameters");
    auto* list = child<QListWidget>(dialog, "listBox1");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "Depth [u]");
    EXPECT_EQ(list->item(2)->text(), "Ratio [u]");
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(child<QLabel>(dialog, "textLabel1_2")->buddy(), list);
    EXPECT_EQ(child<QGroupBox>(dialog, "groupBox1")->title(), "Averaging Length Scales");
    for (const char* name : {"lineEdit1", "lineEdit2", "lineEdit3"})
        EXPECT_EQ(child<QLineEdit>(dialog, name)->text(), "50") << name;
    EXPECT_EQ(child<QLabel>(dialog, "textLabel1")->text(), "L&ongitude [permille]");
    EXPECT_EQ(child<QLabel>(dialog, "textLabel2")->text(), "L&atitude [permille]");
    EXPECT_EQ(child<QLabel>(dialog, "textLabel3")->text(), "&Depth [m]");
    grabTo(dialog, "DlgD3Params");
    child<QLineEdit>(dialog, "lineEdit3")->setText("250.5");
    child<QPushButton>(dialog, "PushButton2")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(var, 32000) << "the id, not the row";
    EXPECT_DOUBLE_EQ(depth, 250.5);

    var = 1;
    lon = 1234567;
    DlgD3Params small(nullptr, vars, &var, &lon, &lat, &depth);
    // Presets are shown with six significant digits, so 1234567 appears rounded.
    EXPECT_EQ(child<QLineEdit>(small, "lineEdit1")->text(), "1.23457e+06");
    EXPECT_EQ(child<QLineEdit>(small, "lineEdit3")->text(), "250.5");
    small.accept();
    // For stored variables row and id are the same number, so this row alone would not tell which
    // of the two is returned.
    EXPECT_EQ(var, 1);
}

TEST(D3ParamsDialog, OkTurnsMissingVariableAndBadScalesIntoARejection)
{
    VariablesCollection v({"Depth", "Temperature"});
    const QList<QELVariable*> vars = v.collection.dataVarPtrList(true, true);
    {
        int var = -1;
        double lon = 50, lat = 50, depth = 50;
        DlgD3Params dialog(nullptr, vars, &var, &lon, &lat, &depth);
        auto* list = child<QListWidget>(dialog, "listBox1");
        // A preset of -1 selects no row. OK goes by the selected items, and without one it rejects
        // and leaves the variable at -1.
        EXPECT_TRUE(list->selectedItems().isEmpty());
        // Focus gives the list a current row that nothing marks as chosen.
        dialog.show();
        list->setFocus();
        child<QPushButton>(dialog, "PushButton2")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(var, -1);
    }
    // A finite number is written first and judged afterwards, so 0 and -5 reach the variable
    // although OK ends in a rejection. Text that gives no finite number, such as "abc", "nan",
    // "inf" or the overflowing 1e400, keeps the preset 50, and that is accepted.
    const struct
    {
        const char* lonText;
        bool accepted;
        double lonOut;
    } cases[] = {
        {"0", false, 0},   {"-5", false, -5},   {"abc", true, 50},    {"nan", true, 50},
        {"inf", true, 50}, {"1e400", true, 50}, {"12.5", true, 12.5}, {"", true, 50},
    };
    for (const auto& c : cases) {
        int var = 0;
        double lon = 50, lat = 50, depth = 50;
        DlgD3Params dialog(nullptr, vars, &var, &lon, &lat, &depth);
        child<QLineEdit>(dialog, "lineEdit1")->setText(c.lonText);
        child<QPushButton>(dialog, "PushButton2")->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.lonText;
        EXPECT_EQ(var, 0) << c.lonText;
        EXPECT_DOUBLE_EQ(lon, c.lonOut) << c.lonText;
    }
    // A bad scale passed in is not repaired by a text that is no number.
    int var = 0;
    // The check looks at the value left after reading: "x" keeps the -1, which is not above zero,
    // so OK rejects.
    double lon = 50, lat = -1, depth = 50;
    DlgD3Params dialog(nullptr, vars, &var, &lon, &lat, &depth);
    child<QLineEdit>(dialog, "lineEdit2")->setText("x");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(lat, -1);
}

TEST(D3ParamsDialog, HelpAndTabOrder)
{
    // The dialogs work on pointers to the variables of this collection, so it is declared first
    // and destroyed last.
    VariablesCollection v({"Depth", "Temperature"});
    int var = -1;
    double lon = 50, lat = 50, depth = 50;
    {
        DlgD3Params headless(nullptr, v.collection.dataVarPtrList(true, true), &var, &lon, &lat, &depth);
        EXPECT_TRUE(child<QPushButton>(headless, "PushButton1")->isHidden());
    }
    HelpWindow window;
    DlgD3Params dialog(nullptr, v.collection.dataVarPtrList(true, true), &var, &lon, &lat, &depth);
    auto* help = child<QPushButton>(dialog, "PushButton1");
    help->click();
    EXPECT_EQ(window.topics, QStringList {"IDH_3DPointEstimation"});
    const QList<QWidget*> order = {child<QListWidget>(dialog, "listBox1"),
                                   child<QLineEdit>(dialog, "lineEdit1"),
                                   child<QLineEdit>(dialog, "lineEdit2"),
                                   child<QLineEdit>(dialog, "lineEdit3"),
                                   child<QPushButton>(dialog, "PushButton2"),
                                   child<QPushButton>(dialog, "PushButton3"),
                                   help};
    expectTabOrder(order);
}

TEST(GeostrophyDialog, ItemsFollowTheCollectionAndThePresetIsCurrent)
{
    VariablesCollection v({"Depth", "Temperature", "Salinity"});
    const QList<int> ids = v.collection.dataVarIdList(true, true);
    ASSERT_EQ(ids, QList<int>({0, 1, 2, 32000}));
    // Here the preset is an id and not a row as in the 3D dialog: 32000 selects item 3. Ids the
    // collection does not have, 7 and -1, fall back to item 0.
    const struct
    {
        int refVar;
        int item;
    } presets[] = {{1, 1}, {0, 0}, {32000, 3}, {7, 0}, {-1, 0}};
    for (const auto& c : presets) {
        int refVar = c.refVar;
        double value = 3000, distance = 5, equator = 2.5;
        DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
        auto* box = child<QComboBox>(dialog, "cbVar");
        EXPECT_EQ(itemTexts(box), v.collection.dataVarLabels(true, true, true, false));
        // The ids must run parallel to the box items, since the chosen item is turned into an id
        // through this list.
        EXPECT_EQ(dialog.varIds, ids);
        EXPECT_EQ(box->currentIndex(), c.item) << c.refVar;
        // Had the preset item counted as a pick, the value would have been replaced by the maximum
        // of the variable, for example 5678.9 for item 0.
        EXPECT_EQ(QStringList({child<QLineEdit>(dialog, "leVal")->text(), child<QLineEdit>(dialog, "leDistTol")->text(),
                               child<QLineEdit>(dialog, "leEquTol")->text()}),
                  QStringList({"3000", "5", "2.5"}))
            << "setting the preset item does not replace the value";
    }
    int refVar = 0;
    double value = 3000, distance = 5, equator = 2.5;
    DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
    EXPECT_EQ(dialog.windowTitle(), "Geostrophy Parameters");
    EXPECT_EQ(child<QGroupBox>(dialog, "groupBox")->title(), "Reference Level");
    EXPECT_EQ(child<QGroupBox>(dialog, "groupBox_2")->title(), "Station pair exclusion...");
    EXPECT_EQ(child<QLabel>(dialog, "label")->text(), "if station distance is less than:");
    EXPECT_EQ(child<QLabel>(dialog, "label_4")->text(), "degrees");
    EXPECT_TRUE(child<QPushButton>(dialog, "pbHelp")->isHidden());
    grabTo(dialog, "DlgGeostrophyPrms");
    // OK without any edit has to return the four presets unchanged.
    child<QPushButton>(dialog, "pbOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(refVar, 0);
    EXPECT_DOUBLE_EQ(value, 3000);
    EXPECT_DOUBLE_EQ(distance, 5);
    EXPECT_DOUBLE_EQ(equator, 2.5);
}

TEST(GeostrophyDialog, PickingAVariableShowsItsRangeMaximum)
{
    VariablesCollection v({"Depth", "Temperature", "Salinity"});
    int refVar = 1;
    double value = 3000, distance = 5, equator = 2.5;
    DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
    auto* box = child<QComboBox>(dialog, "cbVar");
    auto* edit = child<QLineEdit>(dialog, "leVal");
    edit->setText("42");
    // A programmatic change is no pick.
    box->setCurrentIndex(0);
    EXPECT_EQ(edit->text(), "42");
    // Goes back to item 1 so that the Up key below has an item to move to; at item 0 it would
    // change nothing.
    box->setCurrentIndex(1);
    dialog.show();
    // A key press counts as a pick by the user: the box moves to item 0 and the edit takes 5678.9,
    // the upper end of that variable's range, in place of the 42.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(edit->text(), "5678.9");
    edit->setText("42");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "31.5");
    child<QPushButton>(dialog, "pbOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(refVar, 1);
    // OK reads the edit, so the maximum filled in by the last pick is the value returned.
    EXPECT_DOUBLE_EQ(value, 31.5);
}

TEST(GeostrophyDialog, OkWritesWhatIsANumberAndRejectsTheRest)
{
    VariablesCollection v({"Depth", "Temperature", "Salinity"});
    // Each field is read by itself and written if it holds a finite number, with blanks around it
    // ignored; one bad field turns OK into a rejection without holding back the others. A distance
    // of 0 is accepted, unlike a scale of 0 in the 3D dialog.
    const struct
    {
        const char* value;
        const char* distance;
        const char* equator;
        bool accepted;
        double valueOut, distanceOut, equatorOut;
    } answers[] = {
        {"1500.5", "10", "1", true, 1500.5, 10, 1},
        {" 2000 ", "0", " 4 ", true, 2000, 0, 4},
        // The limits are written even when the empty value cancels.
        {"", "7", "3", false, 3000, 7, 3},
        {"abc", "7", "3", false, 3000, 7, 3},
        {"nan", "7", "3", false, 3000, 7, 3},
        // A limit that is no number keeps its preset and cancels.
        {"2000", "abc", "4", false, 2000, 5, 4},
        {"2000", "7", "", false, 2000, 7, 2.5},
        {"2000", "inf", "1e400", false, 2000, 5, 2.5},
    };
    for (const auto& a : answers) {
        int refVar = 0;
        double value = 3000, distance = 5, equator = 2.5;
        DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
        child<QComboBox>(dialog, "cbVar")->setCurrentIndex(2);
        child<QLineEdit>(dialog, "leVal")->setText(a.value);
        child<QLineEdit>(dialog, "leDistTol")->setText(a.distance);
        child<QLineEdit>(dialog, "leEquTol")->setText(a.equator);
        child<QPushButton>(dialog, "pbOK")->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, a.accepted) << a.value << " " << a.distance;
        // The chosen variable is written in every row, also where OK rejects. A caller therefore
        // has to go by the dialog's result and cannot take its variables as untouched.
        EXPECT_EQ(refVar, 2) << a.value;
        EXPECT_DOUBLE_EQ(value, a.valueOut) << a.value;
        EXPECT_DOUBLE_EQ(distance, a.distanceOut) << a.distance;
        EXPECT_DOUBLE_EQ(equator, a.equatorOut) << a.equator;
    }

    // Cancel writes nothing.
    int refVar = 1;
    double value = 3000, distance = 5, equator = 2.5;
    DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
    // Both a changed item and a changed limit are pending when Cancel is clicked, and neither may
    // reach the variables.
    child<QComboBox>(dialog, "cbVar")->setCurrentIndex(0);
    child<QLineEdit>(dialog, "leDistTol")->setText("9");
    child<QPushButton>(dialog, "pbCancel")->click();
    EXPECT_EQ(refVar, 1);
    EXPECT_DOUBLE_EQ(distance, 5);
}

TEST(GeostrophyDialog, HelpWithAMainWindow)
{
    VariablesCollection v({"Depth", "Temperature", "Salinity"});
    HelpWindow window;
    int refVar = 0;
    double value = 3000, distance = 5, equator = 2.5;
    DlgGeostrophyPrms dialog(nullptr, &v.collection, &refVar, &value, &distance, &equator);
    auto* help = child<QPushButton>(dialog, "pbHelp");
    EXPECT_FALSE(help->isHidden());
    help->click();
    EXPECT_EQ(window.topics, QStringList {"IDH_GEOSTRFLOWS"});
    // Showing the help button must not take the default away from OK.
    EXPECT_TRUE(child<QPushButton>(dialog, "pbOK")->isDefault());
    grabTo(dialog, "DlgGeostrophyPrms-help");
}
