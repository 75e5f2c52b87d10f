/*
 * Pins the names and special numbers that the collection code exchanges as text or raw values:
 * field, type, status and format names, and missing values for each width. Unknown input must give
 * a neutral result, not an error.
 */
#include "collection/PCollection.h"
#include "util/QEL.h"
#include "collection/QELCollection.h"

#include <gtest/gtest.h>

TEST(QEL, DataFieldAndTypeNamesFollowTheEnumeratorRule)
{
    // Blanks around the name are ignored, but case and the full name count; anything else gives 0.
    struct {
        const char* text;
        int field;
    } fields[] = {{"Ocean", 1}, {"  Ocean \t", 1}, {"ocean", 0}, {"Oceans", 0}, {"Sediment", 6}, {"", 0}};
    for (const auto& c : fields)
        EXPECT_EQ(QELCollection::dataFieldID(QString::fromLatin1(c.text)), c.field) << c.text;

    struct {
        const char* text;
        int type;
    } types[] = {{"TimeSeries", 3}, {"Profiles", 1}, {"", 0}, {"timeseries", 0}};
    for (const auto& c : types)
        EXPECT_EQ(QELCollection::dataTypeID(QString::fromLatin1(c.text)), c.type) << c.text;

    EXPECT_EQ(QELCollection::dataFieldName(QELCollection::SeaIce), "SeaIce");
    EXPECT_EQ(QEL::enumName(QEL::CollNotSorted), "CollNotSorted");
    EXPECT_EQ(QEL::enumValue(QStringLiteral("NotImplemented"), QEL::NoErr), QEL::NotImplemented);
}

TEST(QEL, FormatTexts)
{
    EXPECT_EQ(PCollection::formatAsString(QELCF6), "QELCF6");
    EXPECT_EQ(PCollection::formatAsString(NETCDF), "NETCDF");
    for (int f : {0, 2, 103})
        EXPECT_EQ(PCollection::formatAsString(f), "UNKNOWNFMT") << f;
}

TEST(QEL, MissingValuesOfEveryWidth)
{
    EXPECT_NE(QEL::missINT32, INT32_MIN); // -2147483648 stays a valid 32-bit value
    // Two above INT32_MIN, whose bit pattern is 0x80000000.
    EXPECT_EQ(static_cast<uint32_t>(QEL::missINT32), 0x80000002u);
    EXPECT_EQ(QEL::missINT64, INT64_MIN);
    EXPECT_EQ(QEL::largeINT8, QEL::missINT8);
    EXPECT_EQ(QEL::largeUINT8, QEL::missUINT8);
    EXPECT_EQ(QEL::largeUINT16, QEL::missUINT16);
    // Holds just because the value has an exact float form; a rounded one would differ after
    // widening.
    EXPECT_EQ(static_cast<double>(QEL::missFLOAT), QEL::missDOUBLE);
    EXPECT_EQ(static_cast<double>(QEL::largeFLOAT), QEL::largeDOUBLE);
}
