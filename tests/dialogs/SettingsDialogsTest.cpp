#include "dialogs/settings/DlgCheckVersion.h"
#include "collops/CollectionFixture.h"
#include "collops/RCollection.h"
#include "dialogs/settings/DlgGeostrophyPrms.h"
#include "dialogs/settings/DlgHistoryExportProperties.h"
#include "dialogs/settings/DlgPSSettings.h"
#include "dialogs/settings/DlgResolution.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SettingsDialogs, ResolutionIsPresetAndReturnedWithinItsRange)
{
    const struct
    {
        int given;
        int shown;
    } cases[] = {{0, 300}, {-5, 300}, {1200, 499}, {7, 10}, {150, 150}};
    for (const auto& c : cases) {
        int resolution = c.given;
        bool transparent = true;
        DlgResolution dialog(nullptr, 72, &resolution, &transparent);
        auto* spin = dialog.findChild<QSpinBox*>("SpinBox1");
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->value(), c.shown) << c.given;
        EXPECT_EQ(resolution, c.given) << "nothing written before OK";
        dialog.accept();
        EXPECT_EQ(resolution, c.shown) << c.given;
        EXPECT_TRUE(transparent);
    }
}

TEST(SettingsDialogs, ScreenResolutionStepsAndTransparency)
{
    const struct
    {
        int screen;
        int set;
    } cases[] = {{72, 72}, {600, 499}, {3, 10}};
    for (const auto& c : cases) {
        int resolution = 300;
        DlgResolution dialog(nullptr, c.screen, &resolution, nullptr);
        dialog.useScreenRes();
        dialog.accept();
        EXPECT_EQ(resolution, c.set) << c.screen;
    }
    int resolution = 300;
    bool transparent = false;
    DlgResolution withFlag(nullptr, 72, &resolution, &transparent);
    auto* spin = withFlag.findChild<QSpinBox*>("SpinBox1");
    spin->stepUp();
    EXPECT_EQ(spin->value(), 305);
    auto* box = withFlag.findChild<QCheckBox*>("cbTransparency");
    ASSERT_TRUE(box->isEnabled());
    box->setChecked(true);
    withFlag.accept();
    EXPECT_TRUE(transparent);
    EXPECT_EQ(resolution, 305);

    DlgResolution withoutFlag(nullptr, 72, &resolution, nullptr);
    auto* disabled = withoutFlag.findChild<QCheckBox*>("cbTransparency");
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_FALSE(disabled->isChecked());
}

TEST(SettingsDialogs, PostScriptSettingsComeBackOnOkOnly)
{
    for (bool portrait : {false, true}) {
        bool p = portrait, fit = false, info = true;
        DlgPSSettings dialog(nullptr, &p, &fit, &info);
        auto* landscape = dialog.findChild<QRadioButton*>("RadioButton2");
        EXPECT_EQ(landscape->isChecked(), !portrait);
        EXPECT_FALSE(dialog.findChild<QCheckBox*>("CheckBox1")->isChecked());
        dialog.findChild<QRadioButton*>(portrait ? "RadioButton2" : "RadioButton1")->setChecked(true);
        dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
        dialog.findChild<QCheckBox*>("CheckBox3")->setChecked(false);
        dialog.reject();
        EXPECT_EQ(p, portrait) << "Cancel writes nothing";
        dialog.accept();
        EXPECT_EQ(p, !portrait);
        EXPECT_TRUE(fit);
        EXPECT_FALSE(info);
    }
}

// The history options start at the station set whatever the caller holds, with the caller's filter,
// and reach the caller only on OK.
TEST(SettingsDialogs, HistoryExportOptionsAreWrittenBackOnOk)
{
    int stationSet = 1;
    QString filter = "kept";
    {
        DlgHistoryExportProperties dialog(nullptr, "Export Station History", &stationSet, &filter);
        auto* set = dialog.findChild<QComboBox*>("cbStationSet");
        auto* text = dialog.findChild<QLineEdit*>("leFilter");
        ASSERT_TRUE(set && text);
        EXPECT_EQ(dialog.windowTitle(), "Export Station History");
        EXPECT_EQ(set->currentIndex(), 0);
        EXPECT_EQ(set->itemText(0), "Current station set");
        EXPECT_EQ(set->itemText(1), "Current station");
        EXPECT_EQ(text->text(), "kept");
        set->setCurrentIndex(1);
        text->setText("EDIT");
        dialog.reject();
        EXPECT_EQ(stationSet, 1);
        EXPECT_EQ(filter, "kept");
    }
    DlgHistoryExportProperties dialog(nullptr, "Export Station History", &stationSet, &filter);
    dialog.findChild<QLineEdit*>("leFilter")->setText("IMPORT");
    dialog.findChild<QPushButton*>("pbOK")->click();
    EXPECT_EQ(stationSet, 0);
    EXPECT_EQ(filter, "IMPORT");
    dialog.grab().save("/tmp/DlgHistoryExportProperties.png");
}

TEST(SettingsDialogs, UpdateCheckVerdictFollowsTheVersionDifference)
{
    const QString newer = "A newer QEL version is available for download.";
    const QString latest = "You already have the latest QEL version installed.";
    const struct
    {
        int diff;
        QString verdict;
    } cases[] = {{5, newer},
                 {1, newer},
                 {0, latest},
                 {-3, latest},
                 {-2147483647, latest},
                 {DlgCheckVersion::unknownVersionDiff, "The latest version could not be determined."}};
    for (const auto& c : cases) {
        DlgCheckVersion dialog(nullptr, "1.2.3", "<b>9.9.9</b>", c.diff);
        EXPECT_EQ(dialog.windowTitle(), "Check for Updates");
        EXPECT_EQ(dialog.findChild<QLabel*>("tlMsg")->text(), c.verdict) << c.diff;
    }
    const QString site = QCoreApplication::organizationDomain();
    QCoreApplication::setOrganizationDomain("https://quelara.invalid/");
    DlgCheckVersion dialog(nullptr, "1.2.3", "<b>9.9.9</b>", 1);
    QCoreApplication::setOrganizationDomain(site);
    // A downloaded version text is shown as it came, never as markup.
    for (const char* name : {"verThis", "verLatest"})
        EXPECT_EQ(dialog.findChild<QLabel*>(name)->textFormat(), Qt::PlainText) << name;
    EXPECT_EQ(dialog.findChild<QLabel*>("verLatest")->text(), "<b>9.9.9</b>");
    EXPECT_EQ(dialog.findChild<QLabel*>("verThis")->text(), "1.2.3");
    EXPECT_EQ(dialog.findChild<QLabel*>("tlThis")->text(), "Your version is:");
    EXPECT_EQ(dialog.findChild<QLabel*>("tlLatest")->text(), "Latest version is:");
    auto* web = dialog.findChild<QLabel*>("tlWeb");
    EXPECT_TRUE(web->text().contains("href=\"https://quelara.invalid/en/software/download/\""));
    EXPECT_TRUE(web->text().contains(">Click here to go to the QEL website<"));
    auto* close = dialog.findChild<QPushButton*>("pbClose");
    ASSERT_TRUE(close);
    EXPECT_TRUE(close->isDefault());
    dialog.show();
    dialog.grab().save("/tmp/DlgCheckVersion.png");
    close->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

namespace {

// A collection of depth, temperature and salinity, depth ranging to 5678.9.
struct GeostrophyCollection
{
    GeostrophyCollection()
    {
        EXPECT_EQ(fixture::createFromSpecs(path,
                                           {{"Depth", "m", QELVariable::FLOAT, 1},
                                            {"Temperature", "degC", QELVariable::FLOAT, 3},
                                            {"Salinity", "psu", QELVariable::FLOAT, 3}},
                                           QELCF6),
                  QEL::NoErr);
        const QEL::Status opened = collection.open(QEL::ReadOnly);
        EXPECT_TRUE(opened == QEL::NoErr || opened == QEL::CollReadOnly) << opened;
        collection.dataVar(0)->setRange(0, 5678.9);
    }
    QTemporaryDir dir;
    QString path = dir.filePath("g.qel");
    RCollection collection {path};
};

} // namespace

TEST(SettingsDialogs, GeostrophyParametersShowThePresetsAndAcceptOnlyANumericValue)
{
    GeostrophyCollection g;
    const struct
    {
        int refVar;
        int item;
    } presets[] = {{1, 1}, {0, 0}, {7, 0}, {-1, 0}};
    for (const auto& c : presets) {
        int refVar = c.refVar;
        double value = 3000, distance = 5, equator = 2.5;
        DlgGeostrophyPrms dialog(nullptr, &g.collection, &refVar, &value, &distance, &equator);
        EXPECT_EQ(dialog.currentItem, c.item) << c.refVar;
        EXPECT_EQ(dialog.varIds, g.collection.dataVarIdList(true, true));
        EXPECT_EQ(dialog.labels.size(), dialog.varIds.size());
        EXPECT_EQ(QStringList({dialog.valueText, dialog.distanceText, dialog.equatorText}),
                  QStringList({"3000", "5", "2.5"}));
    }
    EXPECT_EQ(DlgGeostrophyPrms::title(), "Geostrophy Parameters");
    EXPECT_EQ(DlgGeostrophyPrms::helpTopic(), "IDH_GEOSTRFLOWS");

    const struct
    {
        const char* value;
        const char* distance;
        const char* equator;
        bool accepted;
        double valueOut, distanceOut, equatorOut;
    } answers[] = {
        {"1500.5", "10", "1", true, 1500.5, 10, 1},
        // The limits are written even when the empty value cancels.
        {"", "7", "3", false, 3000, 7, 3},
        {"abc", "7", "3", false, 3000, 7, 3},
        // A limit that is no number is 0.
        {"2000", "abc", " 4 ", true, 2000, 0, 4},
    };
    for (const auto& a : answers) {
        int refVar = 0;
        double value = 3000, distance = 5, equator = 2.5;
        DlgGeostrophyPrms dialog(nullptr, &g.collection, &refVar, &value, &distance, &equator);
        dialog.currentItem = 2;
        dialog.valueText = a.value;
        dialog.distanceText = a.distance;
        dialog.equatorText = a.equator;
        EXPECT_EQ(dialog.accept(), a.accepted) << a.value;
        EXPECT_EQ(refVar, 2) << a.value;
        EXPECT_DOUBLE_EQ(value, a.valueOut) << a.value;
        EXPECT_DOUBLE_EQ(distance, a.distanceOut) << a.value;
        EXPECT_DOUBLE_EQ(equator, a.equatorOut) << a.value;
    }
}

TEST(SettingsDialogs, PickingAGeostrophyReferenceVariableShowsItsRangeMaximum)
{
    GeostrophyCollection g;
    int refVar = 1;
    double value = 3000, distance = 5, equator = 2.5;
    DlgGeostrophyPrms dialog(nullptr, &g.collection, &refVar, &value, &distance, &equator);
    dialog.valueText = "42";
    dialog.processCB(0);
    EXPECT_EQ(dialog.currentItem, 0);
    EXPECT_EQ(dialog.valueText, "5678.9");
    ASSERT_TRUE(dialog.accept());
    EXPECT_EQ(refVar, 0);
    EXPECT_DOUBLE_EQ(value, 5678.9);

    // Without a window nothing is accepted and nothing written.
    int untouched = 1;
    double v = 3000, d = 5, e = 2.5;
    DlgGeostrophyPrms headless(nullptr, &g.collection, &untouched, &v, &d, &e);
    EXPECT_FALSE(headless.run());
    EXPECT_EQ(untouched, 1);
    EXPECT_EQ(v, 3000);
}
