#include "ScriptedWindow.h"
#include "TestCollections.h"
#include "collops/RCollection.h"
#include "dialogs/selection/DlgSampleFilter.h"
#include "dialogs/settings/DlgExportFileProperties.h"

#include <QBitArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using V = QELVariable;
using Dlg = DlgExportFileProperties;

// Answers the options and the sample filter by a function over the least form.
class OptionsWindow : public ScriptedWindow
{
public:
    bool answerDialog(RScriptedDialog& dialog) override
    {
        asked << dialog.dialogName();
        if (auto* options = dynamic_cast<Dlg*>(&dialog))
            return answerOptions ? answerOptions(*options) : false;
        if (auto* filter = dynamic_cast<DlgSampleFilter*>(&dialog))
            return answerFilter ? answerFilter(*filter) : false;
        return false;
    }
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

    std::unique_ptr<Dlg> dialog(RMainWindowServices* w, Dlg::ExportType type, RCollection* c)
    {
        return std::make_unique<Dlg>(w, "Spreadsheet File Properties", type, c, &missing, &lon, &filter, &metaDate,
                                     &dataDate, &compact, &metaFlags, &dataFlags, &errors, &infos, &history);
    }
    QString text() const
    {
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
    PrimaryCollection depth("Depth", "m", QELCollection::Profiles);
    OptionsWindow window;
    Results r;
    auto dialog = r.dialog(&window, Dlg::DataSpreadsheet, &depth.collection);
    EXPECT_EQ(r.text(), "'' 0 0 0 -1 101111");
    EXPECT_FALSE(dialog->dataDateAvailable);
    EXPECT_EQ(dialog->missingValueText, QString("(empty field)"));
    // Cancel leaves the presets.
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_EQ(r.text(), "'' 0 0 0 -1 101111");
    EXPECT_EQ(window.asked, QStringList {"DlgExportFileProperties"});

    // The answer's choices come back on OK; the next run starts from the presets again.
    window.answerOptions = [](Dlg& d) {
        d.missingValueText = "-999";
        d.lonRangeIndex = 1;
        d.dataFilterIndex = 1;
        d.metaDateIndex = 1;
        d.dataDateIndex = 2;
        d.compactFormat = false;
        d.metaQualityFlags = true;
        d.dataQualityFlags = false;
        d.dataErrors = false;
        d.dataInfos = false;
        d.history = false;
        return true;
    };
    EXPECT_EQ(dialog->exec(), 1);
    EXPECT_EQ(r.text(), "'-999' 1 1 1 -1 010000") << "no data-date choice for a depth profile";
    auto again = r.dialog(&window, Dlg::DataSpreadsheet, &depth.collection);
    EXPECT_EQ(r.text(), "'' 0 0 0 -1 101111");
    EXPECT_EQ(again->lonRangeIndex, 0);

    // Batch runs and runs without a window ask nothing.
    window.batch = true;
    EXPECT_EQ(r.dialog(&window, Dlg::DataSpreadsheet, &depth.collection)->exec(), 0);
    EXPECT_EQ(r.dialog(nullptr, Dlg::DataSpreadsheet, &depth.collection)->exec(), 0);
}

TEST(ExportDialogs, PlaceholderOfTheMissingValueIsComparedExactly)
{
    PrimaryCollection depth("Depth", "m", QELCollection::Profiles);
    const struct
    {
        const char* typed;
        const char* result;
    } cases[] = {{"(empty field)", ""}, {"", ""}, {"(EMPTY FIELD)", "(EMPTY FIELD)"}, {"NaN", "NaN"}};
    for (const auto& c : cases) {
        OptionsWindow window;
        window.answerOptions = [&](Dlg& d) {
            d.missingValueText = c.typed;
            return true;
        };
        Results r;
        EXPECT_EQ(r.dialog(&window, Dlg::MetadataSpreadsheet, &depth.collection)->exec(), 1);
        EXPECT_EQ(r.missing, QString(c.result)) << c.typed;
    }
}

TEST(ExportDialogs, DataDateChoiceFollowsThePrimaryVariableAndTheDataType)
{
    const struct
    {
        const char* name;
        const char* units;
        QELCollection::DataType type;
        bool available;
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
        EXPECT_EQ(dialog->dataDateAvailable, c.available) << c.name;
        EXPECT_EQ(r.dataDate, c.preset) << c.name;
        if (c.available) {
            const QString own = coll.collection.primaryVar()->fullLabel(false, false);
            EXPECT_EQ(dialog->dataDateItems,
                      QStringList({"time_ISO8601", "Chronological Julian Date [days]", "Time [years]", own}));
        } else {
            EXPECT_TRUE(dialog->dataDateItems.isEmpty());
        }
        EXPECT_EQ(dialog->exec(), 1);
        EXPECT_EQ(r.dataDate, c.preset) << c.name;
    }
}

TEST(ExportDialogs, EachKindShowsItsOwnOptions)
{
    const int all = 0x7FF;
    const struct
    {
        Dlg::ExportType type;
        int shown;
    } cases[] = {
        {Dlg::MetadataSpreadsheet, Dlg::MissingValueText | Dlg::LonRangeChoice | Dlg::MetaDateFormatChoice
                                       | Dlg::MetaQualityFlagsBox},
        {Dlg::DataSpreadsheet, all},
        {Dlg::NetCdf, Dlg::LonRangeChoice | Dlg::DataFilterChoice | Dlg::MetaQualityFlagsBox | Dlg::DataQualityFlagsBox
                          | Dlg::DataErrorsBox | Dlg::DataInfosBox},
        {Dlg::WhpExchange, Dlg::DataFilterChoice | Dlg::DataQualityFlagsBox | Dlg::DataErrorsBox},
    };
    PrimaryCollection depth("Depth", "m", QELCollection::Profiles);
    for (const auto& c : cases) {
        EXPECT_EQ(Dlg::shownOptions(c.type), c.shown) << c.type;
        Results r;
        OptionsWindow window;
        window.answerOptions = [](Dlg&) { return true; };
        auto dialog = r.dialog(&window, c.type, &depth.collection);
        EXPECT_EQ(dialog->isShown(Dlg::HistoryBox), c.type == Dlg::DataSpreadsheet);
        // Hidden options come back with their presets.
        EXPECT_EQ(dialog->exec(), 1);
        EXPECT_EQ(r.text(), "'' 0 0 0 -1 101111") << c.type;
    }
}

TEST(ExportDialogs, SampleFilterIsAcceptedOnlyWhenChanged)
{
    QBitArray good(QELSampleFilter::flagBitCount, true);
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
