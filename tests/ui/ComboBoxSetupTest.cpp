#include "ui/ComboBoxSetup.h"

#include "drawing/RColorScale.h"
#include "util/XChoice.h"

#include <QComboBox>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace {

QStringList texts(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

// Filled from a box holding "old", which the clearing functions remove.
struct Filling
{
    const char* what;
    std::function<void(QComboBox*)> fill;
    QStringList items;
    QString current;
};

} // namespace

TEST(ComboBoxSetup, ListsAndTheirSelection)
{
    const QStringList months = {"January", "February", "March", "April", "May", "June", "July", "August",
                                "September", "October", "November", "December"};
    const QStringList lineStyles = {"solid", "dashed", "dotted", "dash-dot", "dash-dot-dot"};
    const QStringList symbols = {"dot", "square", "diamond", "triangle", "inverted triangle", "*", "X", "+"};
    const QStringList lineWidths = {"very thin", "thin",       "thin medium", "medium",
                                    "medium thick", "thick", "very thick", "extra thick"};
    const Filling cases[] = {
        {"day 0", [](QComboBox* b) { setupDayCB(b, 0); }, {}, "01"},
        {"day 40", [](QComboBox* b) { setupDayCB(b, 40); }, {}, "31"},
        {"day 17", [](QComboBox* b) { setupDayCB(b, 17); }, {}, "17"},
        {"hour -3", [](QComboBox* b) { setupHourCB(b, -3); }, {}, "00"},
        {"hour 30", [](QComboBox* b) { setupHourCB(b, 30); }, {}, "23"},
        {"minute 75", [](QComboBox* b) { setupMinuteCB(b, 75); }, {}, "59"},
        {"short months", [](QComboBox* b) { setupMonthCB(b, 0, true); },
         {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}, "Jan"},
        {"long months", [](QComboBox* b) { setupMonthCB(b, 13, false); }, months, "December"},
        {"coordinates without window", [](QComboBox* b) { setupGOCoordCB(b, -1, 0); }, {"Canvas"}, "Canvas"},
        {"map coordinates", [](QComboBox* b) { setupGOCoordCB(b, 0, 1); }, {"Canvas", "Map"}, "Map"},
        {"canvas coordinates", [](QComboBox* b) { setupGOCoordCB(b, 3, -1); }, {"Canvas", "Window 3"}, "Canvas"},
        {"owner window 2", [](QComboBox* b) { setupGOOwnerCB(b, 2, 3); },
         {"Canvas", "Map", "Window 1", "Window 2", "Window 3"}, "Window 2"},
        {"owner canvas", [](QComboBox* b) { setupGOOwnerCB(b, -1, 0); }, {"Canvas", "Map"}, "Canvas"},
        {"highlight", [](QComboBox* b) { setupHighlightCB(b, 2); },
         {"curve", "dots", "curve and dots", "(none)"}, "curve and dots"},
        {"line styles", [](QComboBox* b) { setupLineStyleCB(b, 0, 3); }, lineStyles, "dash-dot"},
        {"line styles with none", [](QComboBox* b) { setupLineStyleCB(b, 1, 3); },
         QStringList("(none)") + lineStyles, "dotted"},
        {"line widths", [](QComboBox* b) { setupLineWidthCB(b, 0, 7); }, lineWidths, "extra thick"},
        {"symbols with none", [](QComboBox* b) { setupSymbolCB(b, 1, 0); }, QStringList("(none)") + symbols,
         "(none)"},
        {"symbols beyond the list", [](QComboBox* b) { setupSymbolCB(b, 0, 12); }, symbols, "dot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        box.addItem("old");
        c.fill(&box);
        if (!c.items.isEmpty()) {
            EXPECT_EQ(texts(box), c.items);
        }
        EXPECT_FALSE(texts(box).contains("old"));
        EXPECT_EQ(box.currentText(), c.current);
    }
}

TEST(ComboBoxSetup, NumberTexts)
{
    QComboBox box;
    setupDayCB(&box, 1);
    EXPECT_EQ(box.count(), 31);
    EXPECT_EQ(box.itemText(8), "09");
    setupHourCB(&box, 0);
    EXPECT_EQ(box.count(), 24);
    setupMinuteCB(&box, 0);
    EXPECT_EQ(box.count(), 60);
    EXPECT_EQ(box.itemText(59), "59");
}

TEST(ComboBoxSetup, EnumeratorNamesAppendedInDeclarationOrder)
{
    QComboBox box;
    box.addItem("first");
    const QList<QELVariable::ValueType> types = setupValueTypeCB(&box, QELVariable::SHORT);
    EXPECT_EQ(texts(box), QStringList({"first", "FLOAT", "DOUBLE", "INTEGER", "SHORT", "SIGNED_BYTE",
                                       "UNSIGNED_INTEGER", "UNSIGNED_SHORT", "BYTE", "TEXT", "INDEXED_TEXT"}));
    EXPECT_EQ(types, QList<QELVariable::ValueType>({QELVariable::FLOAT, QELVariable::DOUBLE, QELVariable::INTEGER,
                                                    QELVariable::SHORT, QELVariable::SIGNED_BYTE,
                                                    QELVariable::UNSIGNED_INTEGER, QELVariable::UNSIGNED_SHORT,
                                                    QELVariable::BYTE, QELVariable::TEXT,
                                                    QELVariable::INDEXED_TEXT}));
    EXPECT_EQ(box.currentText(), "SHORT");
    // A type not offered selects item 0.
    QComboBox other;
    setupValueTypeCB(&other, QELVariable::NCSTRING);
    EXPECT_EQ(other.count(), 10);
    EXPECT_EQ(other.currentIndex(), 0);

    QComboBox fields;
    const auto fieldValues = setupDataFieldCB(&fields, QELCollection::SeaIce);
    EXPECT_EQ(texts(fields),
              QStringList({"GeneralField", "Ocean", "Atmosphere", "Land", "IceSheet", "SeaIce", "Sediment"}));
    EXPECT_EQ(fieldValues.value(5), QELCollection::SeaIce);
    EXPECT_EQ(fields.currentText(), "SeaIce");
    QComboBox dataTypes;
    const auto dataTypeValues = setupDataTypeCB(&dataTypes, QELCollection::TimeSeries);
    EXPECT_EQ(texts(dataTypes), QStringList({"GeneralType", "Profiles", "Trajectories", "TimeSeries"}));
    EXPECT_EQ(dataTypeValues.size(), 4);
    EXPECT_EQ(dataTypes.currentIndex(), 3);
    QComboBox schemes;
    const auto schemeValues = setupQFSchemaCB(&schemes, QELQualityFlagSet::WOCECTD);
    EXPECT_EQ(schemes.count(), 16);
    EXPECT_EQ(schemes.itemText(0), "QEL");
    EXPECT_EQ(schemes.itemText(15), "IODE");
    EXPECT_EQ(schemeValues.value(15), QELQualityFlagSet::IODE);
    EXPECT_EQ(schemes.currentText(), "WOCECTD");
}

TEST(ComboBoxSetup, ColorSwatchesInABlackFrame)
{
    RColorScale scale;
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, QColor(200, 150, 100)};
    for (int i = 0; i < colours.size(); ++i)
        scale.colors[i] = colours[i];
    QComboBox box;
    const QList<int> ids = setupColorCB(&box, &scale, 0, 3, 1, 1, 0, 2);
    EXPECT_EQ(ids, QList<int>({-2, -1, 0, 1, 2, 3}));
    EXPECT_EQ(texts(box), QStringList({"(automatic)", "(none)", "", "", "", ""}));
    EXPECT_EQ(box.currentIndex(), 4);
    EXPECT_TRUE(box.itemIcon(0).isNull());
    EXPECT_TRUE(box.itemIcon(1).isNull());
    const int width = box.iconSize().width();
    for (int i = 0; i < colours.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage swatch = box.itemIcon(i + 2).pixmap(width, width).toImage();
        ASSERT_EQ(swatch.width(), width);
        const int last = width - 1;
        for (const QPoint& frame : {QPoint(0, 0), QPoint(last, last), QPoint(0, last / 2), QPoint(last / 2, last)})
            EXPECT_EQ(QColor(swatch.pixel(frame)), QColor(Qt::black));
        for (const QPoint& inside : {QPoint(1, 1), QPoint(last - 1, last - 1), QPoint(last / 2, last / 2)})
            EXPECT_EQ(QColor(swatch.pixel(inside)), colours[i]);
    }

    setupColorCB(&box, &scale, 0, 3, 1, 1, 0, 7);
    EXPECT_EQ(box.currentText(), "(automatic)");
    const QList<int> numbered = setupColorCB(&box, &scale, 5, 7, 0, 0, 1, 6);
    EXPECT_EQ(numbered, QList<int>({5, 6, 7}));
    EXPECT_EQ(texts(box), QStringList({"5", "6", "7"}));
    EXPECT_EQ(box.currentText(), "6");
    setupColorCB(&box, &scale, 0, 1, 1, 0, 0, -1);
    EXPECT_EQ(texts(box), QStringList({"(none)", "", ""}));
    EXPECT_EQ(box.currentIndex(), 0);
}

TEST(ComboBoxSetup, ValuedChoices)
{
    QComboBox box;
    box.addItem("old");
    const auto terminals = setupTerminalTypeCB(&box, tmOpenDot);
    EXPECT_EQ(texts(box), QStringList({"old", "(none)", "arrow head", "filled dot", "open dot", "bar"}));
    EXPECT_EQ(terminals, QList<RPathTerminalType>({tmNone, tmArrowHead, tmFilledDot, tmOpenDot, tmBar}));
    EXPECT_EQ(box.currentText(), "open dot");

    const auto salinities = setupSalinityCB(&box, AbsoluteSalinity);
    EXPECT_EQ(texts(box), QStringList({"Practical Salinity [psu]", "Absolute Salinity [g/kg]"}));
    EXPECT_EQ(salinities, QList<SalinityType>({PracticalSalinity, AbsoluteSalinity}));
    EXPECT_EQ(box.currentIndex(), 1);

    const auto constants = setupOCSEquConstsCB(&box, QEL::co2DOE1994);
    EXPECT_EQ(texts(box), QStringList({"Best Practices Handbook 2007", "DOE Handbook 1994", "Millero / Mehrbach"}));
    EXPECT_EQ(constants, QList<QEL::CO2EquConstants>({QEL::co2BestPractices2007, QEL::co2DOE1994,
                                                      QEL::co2Mehrbach1973Refit1987}));
    EXPECT_EQ(box.currentIndex(), 1);
    setupOCSEquConstsCB(&box, QEL::co2Set2);
    EXPECT_EQ(box.currentIndex(), 0);

    const auto scales = setupOCSpHScaleCB(&box, QEL::pHFree);
    EXPECT_EQ(texts(box), QStringList({"Total", "SWS", "Free"}));
    EXPECT_EQ(scales, QList<QEL::pH_Scale>({QEL::pHTotal, QEL::pHSeawater, QEL::pHFree}));
    EXPECT_EQ(box.currentText(), "Free");
}

TEST(ComboBoxSetup, ProjectionsNameTheAxisEnds)
{
    const struct
    {
        RProjector::AxisID axis;
        const char* low;
        const char* high;
    } cases[] = {{RProjector::X, "left", "right"}, {RProjector::Y, "bottom", "top"}, {RProjector::Z, "bottom", "top"}};
    for (const auto& c : cases) {
        QComboBox box;
        const auto values = setupProjectionCB(&box, c.axis, RProjector::StretchedHighStrong);
        EXPECT_EQ(texts(box), QStringList({"Linear", "Logarithmic", QStringLiteral("Stretched %1 part").arg(c.low),
                                           QStringLiteral("Stretched %1 part (strong)").arg(c.low),
                                           "Stretched middle part", "Stretched middle part (strong)",
                                           QStringLiteral("Stretched %1 part").arg(c.high),
                                           QStringLiteral("Stretched %1 part (strong)").arg(c.high)}));
        EXPECT_EQ(values.value(2), RProjector::StretchedLow);
        EXPECT_EQ(values.value(7), RProjector::StretchedHighStrong);
        EXPECT_EQ(box.currentIndex(), 7);
    }
    QComboBox box;
    setupProjectionCB(&box, RProjector::Y, RProjector::GeographicMap);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.itemText(2), "Stretched bottom part");
    EXPECT_EQ(box.itemText(7), "Stretched top part (strong)");
}

TEST(ComboBoxSetup, CarbonInputsByDerivedKind)
{
    const struct
    {
        DRVDVART::VarType kind;
        OCSInputType current;
        QStringList items;
        int selected;
    } cases[] = {
        {DRVDVART::PH_TCO2TALK, OCSAlkPh, {"ALK,DIC"}, 0},
        {DRVDVART::OMEGAA_ANYP, OCSFco2Ph,
         {"ALK,DIC", "ALK,pH", "ALK,fCO2", "ALK,pCO2", "DIC,pH", "DIC,fCO2", "DIC,pCO2", "fCO2,pH", "pCO2,pH"}, 7},
        {DRVDVART::TCO2_ANYP, OCSAlkDic, {"ALK,pH", "ALK,fCO2", "ALK,pCO2", "fCO2,pH", "pCO2,pH"}, 0},
        {DRVDVART::TALK_ANYP, OCSPco2Ph, {"DIC,pH", "DIC,fCO2", "DIC,pCO2", "fCO2,pH", "pCO2,pH"}, 4},
        {DRVDVART::FCO2_PCO2, OCSPco2, {"pCO2"}, 0},
        {DRVDVART::PCO2_FCO2, OCSFco2, {"fCO2"}, 0},
        {DRVDVART::NONE, OCSAlkDic, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QComboBox box;
        box.addItem("old");
        const QList<OCSInputType> values = setupOCSInputCB(&box, c.kind, c.current);
        EXPECT_EQ(texts(box), c.items);
        EXPECT_EQ(box.currentIndex(), c.selected);
        ASSERT_EQ(values.size(), c.items.size());
        for (int i = 0; i < values.size(); ++i)
            EXPECT_EQ(QLatin1String(RDrvdVariable::ocsInputInfo[values[i]].label), c.items[i]);
    }
}

TEST(ComboBoxSetup, PressureAndTemperatureChoicesOrAValue)
{
    QComboBox box;
    const QList<double> pressures = setupOCSpressCB(&box, 250.5);
    EXPECT_EQ(pressures, QList<double>({XCHOICE0, XCHOICE1, XCHOICE2}));
    EXPECT_EQ(texts(box), QStringList({"In-situ pressure", "Select pressure variable", "250.5"}));
    EXPECT_EQ(box.currentIndex(), 2);
    setupOCSpressCB(&box, -1e10);
    EXPECT_EQ(texts(box), QStringList({"In-situ pressure", "Select pressure variable", "Enter your pressure value here"}));
    EXPECT_EQ(box.currentText(), "In-situ pressure");
    setupOCSpressCB(&box, XCHOICE1);
    EXPECT_EQ(box.currentIndex(), 1);

    const QList<double> temperatures = setupOCStempCB(&box, 3.14159265);
    EXPECT_EQ(temperatures, QList<double>({XCHOICE0, XCHOICE1, XCHOICE2, XCHOICE3}));
    EXPECT_EQ(texts(box), QStringList({"In-situ temperature", "Potential temperature", "Select temperature variable",
                                       "3.14159"}));
    EXPECT_EQ(box.currentIndex(), 3);
    setupOCStempCB(&box, XCHOICE3);
    EXPECT_EQ(box.currentText(), "Enter your temperature value here");
}

TEST(ComboBoxSetup, PalettesByBaseName)
{
    const QStringList files = {"/u/palettes/rainbow.pal", "/u/palettes/QEL.pal", "/u/palettes/mypal.pal",
                               "/u/palettes/grey.x.pal"};
    const struct
    {
        const char* what;
        QStringList files;
        const char* current;
        const char* selected;
        int defaultIndex;
    } cases[] = {
        {"file name of the current", files, "mypal.pal", "mypal", 1},
        {"base name of the current", files, "rainbow", "rainbow", 1},
        {"unknown current, default there", files, "none", "QEL", 1},
        {"several suffixes", files, "/else/grey.x.pal", "grey", 1},
        {"unknown current, no default", {"a.pal", "b.pal"}, "c", "a", 0},
        {"case matters for the current", {"a.pal", "Mypal.pal"}, "mypal", "a", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        box.addItem("old");
        int defaultIndex = -7;
        EXPECT_EQ(setupPaletteCB(&box, c.files, c.current, defaultIndex), c.files.size());
        EXPECT_EQ(box.currentText(), QLatin1String(c.selected));
        EXPECT_EQ(defaultIndex, c.defaultIndex);
    }
    QComboBox box;
    box.addItem("old");
    int defaultIndex = -7;
    EXPECT_EQ(setupPaletteCB(&box, {}, "qel", defaultIndex), 0);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(defaultIndex, 0);
}

TEST(ComboBoxSetup, PaletteChoicesOfferTheBuiltInPaletteOnce)
{
    const struct
    {
        const char* what;
        QStringList files;
        QStringList choices;
    } cases[] = {
        {"no files", {}, {"Qel"}},
        {"files without it",
         {"/u/palettes/b.pal", "/u/palettes/a.pal"},
         {"Qel", "/u/palettes/b.pal", "/u/palettes/a.pal"}},
        {"a file of its name",
         {"/u/palettes/a.pal", "/u/palettes/QEL.pal"},
         {"/u/palettes/a.pal", "/u/palettes/QEL.pal"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paletteChoices(c.files), c.choices);
        QComboBox box;
        int defaultIndex = -1;
        setupPaletteCB(&box, paletteChoices(c.files), "unknown", defaultIndex);
        EXPECT_EQ(box.currentText().toLower(), "qel");
    }
}
