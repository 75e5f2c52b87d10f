/*
 * Pins the conversion tables and the lookup of a table entry from a label. The lookup answers with
 * a position in the list passed to it, not with a code, so the order checked by the first test
 * gives the numbers in the second their meaning. The same label can therefore give different
 * numbers for different lists.
 */
#include "util/CNVINFO.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CNVINFO, ListsHoldTheirCodesInOrder)
{
    // Codes may repeat within a list, as 2 and 52 do in the time list, so a code alone does not
    // name one entry; size and position are compared too.
    struct
    {
        const QList<CNVINFO>* list;
        std::vector<int> codes;
    } cases[] = {
        {&linearConversionInfos, {0, 1, 75, 76}},
        {&metaVarConversionInfos, {0,  1,  52, 56, 2,  54, 50, -1, 51, 53, 3,  2,  4,  5,  6,  7,  8, 9,
                                   10, 11, 40, 12, 13, 14, 15, 16, 17, 30, 31, 32, 33, 34, 35, 75, 76}},
        {&dataVarConversionInfos, {0, 101, 102, 103, 104, 109, 105, 110, 106, 107, 55, 1}},
        {&timeVarConversionInfos,
         {52, 52, 2, 54, 50, -1, 51, 53, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 31, 32, 33, 34, 35, 55}},
        {&metaTimeConversionInfos, {52, 2, 54, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 30, 31, 32, 33, 34, 35, 55}},
        {&aggregatedVarConversionInfos, {0, 1, 101, 102, 104, 109, 105, 110, 106, 107}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(c.list->size(), static_cast<int>(c.codes.size()));
        for (int i = 0; i < c.list->size(); ++i) {
            EXPECT_EQ(c.list->at(i).code, c.codes[static_cast<size_t>(i)]) << c.list->at(i).name.toStdString();
            EXPECT_EQ(c.list->at(i).offset, 0.0);
        }
    }

    // Blanks inside the names are part of the texts users see and labels are matched against.
    EXPECT_EQ(metaVarConversionInfos[31].name, "Seconds since yyyy-mm-ddThh:mm:ss.sss  >>  Date & Daytime");
    EXPECT_EQ(timeVarConversionInfos[1].name, "time_ISO8601                 >>  Time [yr]");
    EXPECT_EQ(metaTimeConversionInfos[19].name, "Chronological Julian Date [days]   >>  Time [yr]");
    EXPECT_EQ(aggregatedVarConversionInfos[8].name, "Any [.../kg] >> Any [.../l]");

    // The indices are positions in the lists above: entry 4 of the data list has code 104 and
    // multiplies by 44.661 / 1.025, about 43.57, while entry 6, code 105, undoes this with the
    // inverse. The aggregated list repeats the factors of codes 104, 110 and 107 at other
    // positions.
    struct
    {
        const QList<CNVINFO>* list;
        int index;
        double factor;
    } factors[] = {
        {&dataVarConversionInfos, 4, 44.661 / 1.025},
        {&dataVarConversionInfos, 5, 44.661},
        {&dataVarConversionInfos, 6, 1.025 / 44.661},
        {&dataVarConversionInfos, 7, 1 / 44.661},
        {&dataVarConversionInfos, 8, 1.025},
        {&dataVarConversionInfos, 9, 1 / 1.025},
        {&dataVarConversionInfos, 3, 1},
        {&aggregatedVarConversionInfos, 4, 44.661 / 1.025},
        {&aggregatedVarConversionInfos, 7, 1 / 44.661},
        {&aggregatedVarConversionInfos, 9, 1 / 1.025},
        {&metaVarConversionInfos, 1, 1},
    };
    for (const auto& f : factors)
        EXPECT_DOUBLE_EQ(f.list->at(f.index).factor, f.factor) << f.list->at(f.index).name.toStdString();
}

TEST(CNVINFO, LabelsProposeEntries)
{
    const QList<CNVINFO> none;
    // -1 stands for no proposal. "milliseconds since 1970-01-01" gives 32, 22 and 18 for three
    // lists, each time the place of code 35. A label in years gives 27 in the meta list, the place
    // of code 30, but -1 in the time list, which lacks that code.
    struct
    {
        const char* label;
        const QList<CNVINFO>* list;
        // The two lookups differ: an empty label or "Date" is matched only by the general one, a
        // "since" label only by the one for times, and a [deg min] or ISO label by both.
        int conversion, timeConversion;
    } cases[] = {
        {"Latitude", &linearConversionInfos, -1, -1},
        {"Latitude [deg min]", &linearConversionInfos, 2, 2},
        {"latitude [DEG MIN]", &linearConversionInfos, 2, 2},
        {"Longitude [deg min]", &metaVarConversionInfos, 34, 34},
        {"", &linearConversionInfos, 0, -1},
        {"Depth [m]", &dataVarConversionInfos, 1, 1},
        {"oxygen [umol/kg]", &dataVarConversionInfos, 4, 4},
        {"Time [days since 1950-01-01]", &metaVarConversionInfos, -1, 28},
        {"hours since 1900-01-01 00:00:00", &metaVarConversionInfos, -1, 29},
        {"Years since 2000-01-01", &metaVarConversionInfos, -1, 27},
        {"Date", &metaVarConversionInfos, 2, -1},
        {"Time [days]", &metaVarConversionInfos, -1, -1},
        {"Temperature", &metaVarConversionInfos, -1, -1},
        {"seconds since 2000-01-01", &timeVarConversionInfos, -1, 21},
        {"seconds since 2000-01-01", &dataVarConversionInfos, -1, -1},
        {"Time [milliseconds since 1970-01-01]", &timeVarConversionInfos, -1, 22},
        {"milliseconds since 1970-01-01", &metaVarConversionInfos, -1, 32},
        {"milliseconds since 1970-01-01", &metaTimeConversionInfos, -1, 18},
        {"years since 1990-01-01", &timeVarConversionInfos, -1, -1},
        {"time_ISO8601", &timeVarConversionInfos, 1, 1},
        {"days since 1950-01-01", &none, -1, -1},
        {"days since 1950-01-01", nullptr, -1, -1},
    };
    for (const auto& c : cases) {
        const QString label = QString::fromLatin1(c.label);
        EXPECT_EQ(identifyConversion(label, c.list), c.conversion) << c.label;
        EXPECT_EQ(identifyTimeConversion(label, c.list), c.timeConversion) << c.label;
    }
}
