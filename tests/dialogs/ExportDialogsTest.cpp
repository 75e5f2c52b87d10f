/*
 * Checks the form that collects export options and the dialog that edits the export's sample
 * filter, both answered by functions set on a scripted window. The options form writes its presets
 * into the caller's eleven variables when it is constructed and writes the choices there on OK;
 * cancelling leaves the presets. Results holds these variables and prints them as one string, so
 * that a single comparison covers them all. PrimaryCollection supplies the primary variable and
 * data type on which the choice of data date formats depends.
 */
#include "ScriptedWindow.h"
#include "Shots.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/settings/DlgExportFileProperties.h"

#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;
using Dlg = DlgExportFileProperties;

// The names are the object names of the form's widgets. The search goes through all levels of
// children and gives null if the name or the widget type does not match.
QLineEdit* line(QDialog& d, const char* name)
{
    return d.findChild<QLineEdit*>(name);
}
QComboBox* choice(QDialog& d, const char* name)
{
    return d.findChild<QComboBox*>(name);
}
QCheckBox* check(QDialog& d, const char* name)
{
    return d.findChild<QCheckBox*>(name);
}
QStringList items(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}
// The form as shown, for a look at it.
void grabTo(QDialog& d, const QString& name)
{
    d.show();
    saveShot(d, name);
    // Hidden again so that a following exec() starts from a form that is not on screen.
    d.hide();
}

// Answers the options and the sample filter by a function over the form.
class OptionsWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        // Noted before the type is looked at, so the list also tells how often the window was
        // asked, whatever the answer.
        asked << dialog.dialogName();
        if (auto* options = dynamic_cast<Dlg*>(&dialog)) {
            // An accepted answer ends the form by its OK, which writes the results.
            const bool accepted = answerOptions ? answerOptions(*options) : false;
            if (accepted)
                ScriptedWindow::clickButton(*options, "buttonOk");
            return accepted;
        }
        // No button is pressed here: the returned value alone tells whether the filter was
        // accepted.
        if (auto* filter = dynamic_cast<DlgSampleFilter*>(&dialog))
            return answerFilter ? answerFilter(*filter) : false;
        return false;
    }
    // Either function may stay empty; the dialog it belongs to is then cancelled.
    std::function<bool(Dlg&)> answerOptions;
    std::function<bool(DlgSampleFilter&)> answerFilter;
};

// An application collection over a storage in memory with one primary variable.
struct PrimaryCollection
{
    PrimaryCollection(const char* name, const char* units, QELCollection::DataType type)
        : collection(dir.filePath("c.qel"))
    {
        auto* storage = new testcoll::FakeStorage(testcoll::stationMetaVars(),
                                                  {{name, units, V::BASIC, 2, V::DOUBLE}, {"Temperature", "degC", V::BASIC, 3, V::FLOAT}});
        storage->markOpen();
        collection.setCollection(storage);
        collection.setGeneralProperties(QELCollection::Ocean, type);
    }
    // Must stay ahead of the collection: the constructor takes the collection's path from it, and
    // members are initialized in the order of declaration. In the reverse order of destruction the
    // collection goes before its directory is removed.
    QTemporaryDir dir;
    RCollection collection;
};

// The eleven results, filled with values no preset has.
struct Results
{
    QString missing = "x";
    LongitudeRange lon = LonRangeMinus180To180;
    bool filter = true;
    int metaDate = 7;
    int dataDate = 7;
    bool compact = false, metaFlags = true, dataFlags = false, errors = false, infos = false, history = false;

    // The form keeps pointers to these members, so a Results object must outlive its dialogs.
    // Several dialogs made from one object write to the same variables.
    std::unique_ptr<Dlg> dialog(RMainWindowServices* w, Dlg::ExportType type, RCollection* c)
    {
        return std::make_unique<Dlg>(w, "Spreadsheet File Properties", type, c, &missing, &lon, &filter, &metaDate,
                                     &dataDate, &compact, &metaFlags, &dataFlags, &errors, &infos, &history);
    }
    QString text() const
    {
        // The six flags stand together as 1 or 0, in the order compact, metadata flags, data
        // flags, errors, infos, history. QString takes two digits of a place marker, so %10 and
        // %11 are not read as %1 with a digit after it.
        return QStringLiteral("'%1' %2 %3 %4 %5 %6%7%8%9%10%11")
            .arg(missing)
            .arg(int(lon))
            .arg(filter)
            .arg(metaDate)
            .arg(dataDate)
            .arg(compact)
            .arg(metaFlags)
            .arg(dataFlags)
            .arg(errors)
            .arg(infos)
            .arg(history);
    }
};

} // namespace

TEST(ExportDialogs, OptionsStartFromTheirPresetsWhateverTheCallerHeld)
{
    PrimaryCollection series("Pressure", "dbar", QELCollection::TimeSeries);
    OptionsWindow window;
    Results r;
    auto dialog = r.dialog(&window, Dlg::DataSpreadsheet, &series.collection);
    // An empty missing value, index 0 for the longitude range, the filter and both dates, then
    // every flag on except the metadata flags. Each differs from what Results starts with, so a
    // variable the form failed to set would show.
    const QString presets = "'' 0 0 0 0 101111";
    EXPECT_EQ(r.text(), presets);
    EXPECT_EQ(dialog->windowTitle(), "Spreadsheet File Properties");
    EXPECT_EQ(line(*dialog, "LineEdit1")->text(), "(empty field)");
    EXPECT_EQ(line(*dialog, "LineEdit1")->selectedText(), "(empty field)");
    // Cancel leaves the presets in all eleven.
    window.answerOptions = [](Dlg& d) {
        choice(d, "cbLonRange")->setCurrentIndex(1);
        check(d, "cbExportHistory")->setChecked(false);
        return false;
    };
    EXPECT_EQ(dialog->exec(), int(QDialog::Rejected));
    EXPECT_EQ(r.text(), presets);
    // Compared before the later runs, since the list grows with each dialog that reaches the
    // window.
    EXPECT_EQ(window.asked, QStringList {"DlgExportFileProperties"});

    // Every choice comes back on OK; the next opening shows the presets again.
    window.answerOptions = [](Dlg& d) {
        line(d, "LineEdit1")->setText("-999");
        choice(d, "cbLonRange")->setCurrentIndex(1);
        choice(d, "cbFilter")->setCurrentIndex(1);
        choice(d, "cbDateFormat")->setCurrentIndex(1);
        choice(d, "cbDataDateFormat")->setCurrentIndex(3);
        // Toggling needs no knowledge of the presets: it turns 101111 into 010000, which proves
        // that each box reaches its own variable.
        for (const char* name : {"checkBoxFormat", "checkBoxMVQF", "checkBoxQF", "cbErrors", "cbInfos", "cbExportHistory"})
            check(d, name)->toggle();
        return true;
    };
    auto first = r.dialog(&window, Dlg::DataSpreadsheet, &series.collection);
    EXPECT_EQ(first->exec(), int(QDialog::Accepted));
    EXPECT_EQ(r.text(), "'-999' 1 1 1 3 010000");
    // Constructing the form is enough to overwrite the -999 and the other choices of the run
    // before, as all these dialogs share one Results object.
    auto again = r.dialog(&window, Dlg::DataSpreadsheet, &series.collection);
    EXPECT_EQ(r.text(), presets);
    EXPECT_EQ(line(*again, "LineEdit1")->text(), "(empty field)");
    for (const char* name : {"cbLonRange", "cbFilter", "cbDateFormat", "cbDataDateFormat"})
        EXPECT_EQ(choice(*again, name)->currentIndex(), 0) << name;
    for (const char* name : {"checkBoxFormat", "checkBoxQF", "cbErrors", "cbInfos", "cbExportHistory"})
        EXPECT_TRUE(check(*again, name)->isChecked()) << name;
    EXPECT_FALSE(check(*again, "checkBoxMVQF")->isChecked());

    // Batch runs ask nothing.
    window.batch = true;
    EXPECT_EQ(r.dialog(&window, Dlg::DataSpreadsheet, &series.collection)->exec(), int(QDialog::Rejected));
}

// The text "(empty field)" stands for an empty missing value and comes back as "". Any other text
// is returned as typed: "(EMPTY FIELD)" differs in case and is kept, and two blanks are not
// trimmed.
TEST(ExportDialogs, PlaceholderOfTheMissingValueIsComparedExactly)
{
    PrimaryCollection depth("Depth", "m", QELCollection::Profiles);
    const struct
    {
        const char* typed; // null: the field untouched
        const char* result;
    } cases[] = {{nullptr, ""}, {"-999", "-999"}, {"", ""}, {"(EMPTY FIELD)", "(EMPTY FIELD)"}, {"  ", "  "}};
    for (const auto& c : cases) {
        OptionsWindow window;
        window.answerOptions = [&](Dlg& d) {
            // Null leaves the placeholder in place, while "" really empties the field; both end in
            // an empty result.
            if (c.typed)
                line(d, "LineEdit1")->setText(c.typed);
            return true;
        };
        Results r;
        EXPECT_EQ(r.dialog(&window, Dlg::MetadataSpreadsheet, &depth.collection)->exec(), int(QDialog::Accepted));
        EXPECT_EQ(r.missing, QString(c.result)) << (c.typed ? c.typed : "untouched");
    }
}

// The choice is offered for a time series whatever its primary variable, and for profiles if the
// primary variable is a time. Pressure therefore has it as a time series, whereas Depth in
// profiles has not.
TEST(ExportDialogs, DataDateChoiceFollowsThePrimaryVariableAndTheDataType)
{
    const struct
    {
        const char* name;
        const char* units;
        QELCollection::DataType type;
        bool available;
        // Index in the combo box, where -1 means that it has no entries. A Chronological Julian
        // Date starts at 1, the entry of that name, while the other time variable starts at 0.
        int preset;
    } cases[] = {
        {"Depth", "m", QELCollection::Profiles, false, -1},
        {"Pressure", "dbar", QELCollection::TimeSeries, true, 0},
        {"Chronological Julian Date", "days", QELCollection::TimeSeries, true, 1},
        {"Time", "days since 1950-01-01", QELCollection::Profiles, true, 0},
    };
    for (const auto& c : cases) {
        PrimaryCollection coll(c.name, c.units, c.type);
        OptionsWindow window;
        window.answerOptions = [](Dlg&) { return true; };
        Results r;
        auto dialog = r.dialog(&window, Dlg::DataSpreadsheet, &coll.collection);
        QComboBox* box = choice(*dialog, "cbDataDateFormat");
        EXPECT_EQ(box->isEnabled(), c.available) << c.name;
        // The preset is 0 also without the choice; only OK writes -1 for it.
        EXPECT_EQ(r.dataDate, qMax(c.preset, 0)) << c.name;
        EXPECT_EQ(box->currentIndex(), c.preset) << c.name;
        if (c.available) {
            // The last entry is the primary variable's own label, so the list differs from one
            // collection to the next.
            const QString own = coll.collection.primaryVar()->fullLabel(false, false);
            EXPECT_EQ(items(box), QStringList({"time_ISO8601", "Chronological Julian Date [days]", "Time [years]", own}));
        } else {
            EXPECT_EQ(box->count(), 0);
        }
        // The format of the metadata date does not depend on the primary variable, so this list is
        // the same in all four cases.
        EXPECT_EQ(items(choice(*dialog, "cbDateFormat")), QStringList({"yyyy-mm-ddThh:mm:ss.sss", "mon/day/yr"}));
        EXPECT_EQ(dialog->exec(), int(QDialog::Accepted));
        // For Depth the value goes from 0 before exec() to -1 after OK; for the Julian date it is
        // 1 both times.
        EXPECT_EQ(r.dataDate, c.preset) << c.name;
        if (c.preset == 1)
            grabTo(*dialog, "DlgExportFileProperties_julian.png");
    }
}

// Each kind of export shows a subset of the same eleven widgets. The hidden ones still exist and
// still deliver a value on OK.
TEST(ExportDialogs, EachKindShowsItsOwnOptions)
{
    const QStringList rows = {"LineEdit1", "cbLonRange", "cbDateFormat", "cbDataDateFormat", "cbFilter"};
    const QStringList boxes = {"checkBoxFormat", "checkBoxMVQF", "checkBoxQF", "cbErrors", "cbInfos", "cbExportHistory"};
    const struct
    {
        Dlg::ExportType type;
        const char* title;
        QStringList shown;
    } cases[] = {
        {Dlg::MetadataSpreadsheet, "Spreadsheet File Properties", {"LineEdit1", "cbLonRange", "cbDateFormat", "checkBoxMVQF"}},
        {Dlg::DataSpreadsheet, "Spreadsheet File Properties", rows + boxes},
        {Dlg::NetCdf, "NetCDF File Properties", {"cbLonRange", "cbFilter", "checkBoxMVQF", "checkBoxQF", "cbErrors", "cbInfos"}},
        {Dlg::WhpExchange, "WHPX File Properties", {"cbFilter", "checkBoxQF", "cbErrors"}},
    };
    // With a time series the data date has the preset 0, so one expected text serves all four
    // kinds.
    PrimaryCollection series("Pressure", "dbar", QELCollection::TimeSeries);
    for (const auto& c : cases) {
        Results r;
        OptionsWindow window;
        window.answerOptions = [](Dlg&) { return true; };
        auto dialog = std::make_unique<Dlg>(&window, c.title, c.type, &series.collection, &r.missing, &r.lon,
                                            &r.filter, &r.metaDate, &r.dataDate, &r.compact, &r.metaFlags,
                                            &r.dataFlags, &r.errors, &r.infos, &r.history);
        EXPECT_EQ(dialog->windowTitle(), c.title);
        // Goes through all eleven names and not just the expected ones, so an option shown by
        // mistake fails too.
        for (const QString& name : rows + boxes) {
            auto* widget = dialog->findChild<QWidget*>(name);
            ASSERT_TRUE(widget) << name.toStdString();
            // The form is not on screen yet, where isVisible() would be false for every child.
            // isHidden() tells whether the widget itself was hidden.
            EXPECT_EQ(!widget->isHidden(), c.shown.contains(name)) << c.type << " " << name.toStdString();
        }
        // A row's label goes with its field.
        for (auto* label : dialog->findChildren<QLabel*>())
            if (label->buddy())
                EXPECT_EQ(label->isHidden(), label->buddy()->isHidden()) << label->text().toStdString();
        EXPECT_TRUE(dialog->findChild<QPushButton*>("buttonOk")->isDefault());
        grabTo(*dialog, QStringLiteral("DlgExportFileProperties_%1.png").arg(int(c.type)));
        // Hidden options come back with their presets: netCDF gets compact format and history true.
        EXPECT_EQ(dialog->exec(), int(QDialog::Accepted));
        EXPECT_EQ(r.text(), "'' 0 0 0 0 101111") << c.type;
    }
}

// The result is 1 only if the filter was both changed and accepted, so a caller can take it as the
// sign of a new filter. OK without a change gives 0, just like a cancel.
TEST(ExportDialogs, SampleFilterIsAcceptedOnlyWhenChanged)
{
    QBitArray good(QELSampleFilter::flagBitCount, true);
    // The bits are indexed by character code, so this clears bit 52, and the mask differs from one
    // with all bits set.
    good.clearBit('4');
    const struct
    {
        const char* what;
        bool change;
        bool accept;
        int result;
        bool filtered;
    } cases[] = {
        {"changed and accepted", true, true, 1, true},
        {"accepted unchanged", false, true, 0, false},
        {"changed and cancelled", true, false, 0, false},
    };
    for (const auto& c : cases) {
        OptionsWindow window;
        window.answerFilter = [&](DlgSampleFilter& d) {
            EXPECT_EQ(d.title, QString("Export Sample Filter Settings"));
            EXPECT_TRUE(d.rangePage && d.qualityPage);
            // The change is made through the dialog's own pointer. The check after exec() looks at
            // the caller's filter, which must not show the change after a cancel.
            if (c.change)
                d.filter->setQualityFilter(1, good);
            return c.accept;
        };
        QELSampleFilter filter;
        DlgSampleFilter dialog(&window, &filter, nullptr, nullptr, "Export Sample Filter Settings", true, true);
        EXPECT_EQ(dialog.exec(), c.result) << c.what;
        EXPECT_EQ(filter.isQualityFiltering(1), c.filtered) << c.what;
    }
}
