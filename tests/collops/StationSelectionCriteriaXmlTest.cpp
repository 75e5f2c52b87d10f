#include "collops/RStationFilter.h"

#include "FilterTestCollection.h"
#include "maps/RGeographicMap.h"
#include "maps/RMapWindow.h"
#include "util/Calendar.h"

#include <gtest/gtest.h>

#include <QDomNamedNodeMap>

#include <map>

namespace {

// The element as "Tag{name=value ...}" per child in document order, attributes sorted by name
// (their order is the DOM library's choice), text children as "Tag:text".
QStringList describe(const QDomElement& element)
{
    QStringList parts;
    const auto one = [](const QDomElement& e) {
        std::map<QString, QString> sorted;
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i)
            sorted[attributes.item(i).nodeName()] = attributes.item(i).nodeValue();
        QStringList pairs;
        for (const auto& pair : sorted)
            pairs.append(pair.first + "=" + pair.second);
        return e.tagName() + "{" + pairs.join(' ') + "}";
    };
    parts.append(one(element));
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        parts.append(one(child));
        for (QDomElement inner = child.firstChildElement(); !inner.isNull(); inner = inner.nextSiblingElement())
            parts.append(inner.tagName() + ":" + inner.text());
    }
    return parts;
}

// One line per element, for readable failures.
std::string written(const RStationFilter& filter)
{
    QDomDocument document;
    return describe(filter.toDomElement(document)).join('\n').toStdString();
}

std::string lines(const QStringList& list)
{
    return list.join('\n').toStdString();
}

QDomElement parsed(QDomDocument& document, const QString& xml)
{
    EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
    return document.documentElement();
}

// Criteria that a written element must carry over to a fresh filter.
void expectSameCriteria(const RStationFilter& a, const RStationFilter& b)
{
    EXPECT_EQ(a.cruises, b.cruises);
    EXPECT_EQ(a.stationType, b.stationType);
    EXPECT_EQ(a.firstStation, b.firstStation);
    EXPECT_EQ(a.lastStation, b.lastStation);
    EXPECT_EQ(a.firstStationId, b.firstStationId);
    EXPECT_EQ(a.lastStationId, b.lastStationId);
    EXPECT_EQ(a.periodStart, b.periodStart);
    EXPECT_EQ(a.periodEnd, b.periodEnd);
    EXPECT_EQ(a.seasonStart, b.seasonStart);
    EXPECT_EQ(a.seasonEnd, b.seasonEnd);
    EXPECT_EQ(a.seasonWrap, b.seasonWrap);
    EXPECT_EQ(a.dayTimeStart, b.dayTimeStart);
    EXPECT_EQ(a.dayTimeEnd, b.dayTimeEnd);
    EXPECT_EQ(a.dayTimeWrap, b.dayTimeWrap);
    EXPECT_EQ(a.lonMin, b.lonMin);
    EXPECT_EQ(a.lonMax, b.lonMax);
    EXPECT_EQ(a.latMin, b.latMin);
    EXPECT_EQ(a.latMax, b.latMax);
    EXPECT_EQ(a.polygon, b.polygon);
    EXPECT_EQ(a.metaVarRangeFilters, b.metaVarRangeFilters);
    EXPECT_EQ(a.metaVarStringFilters, b.metaVarStringFilters);
    EXPECT_EQ(a.requiredVarIds, b.requiredVarIds);
    EXPECT_EQ(a.useOrLogic, b.useOrLogic);
    EXPECT_EQ(a.requiredVarExpression, b.requiredVarExpression);
    EXPECT_EQ(a.requiredVarMacro != nullptr, b.requiredVarMacro != nullptr);
    EXPECT_EQ(a.isInverting, b.isInverting);
}

} // namespace

TEST(StationSelectionCriteriaXml, RelaxedAndInvertedFilters)
{
    RGeographicMap map;
    RStationFilter filter(nullptr, &map);
    EXPECT_EQ(written(filter), "StationSelectionCriteria{}");
    filter.isInverting = true;
    EXPECT_FALSE(filter.isRelaxed());
    EXPECT_EQ(written(filter), "StationSelectionCriteria{is_inverting=T}");
    EXPECT_EQ(filter.toXml(), "<StationSelectionCriteria is_inverting=\"T\"/> ");
    EXPECT_FALSE(filter.toXml().contains('\n'));
}

TEST(StationSelectionCriteriaXml, WritesNonDefaultCriteriaInChildOrder)
{
    RGeographicMap map;
    RStationFilter filter(nullptr, &map);
    filter.setNames({"M1*", "SO2?"}, "B", "A1", "Z99", 5, 99999999);
    filter.setPeriod(1990, 6, 15, 8, 30, 1995, 12, 31, 23, 59);
    filter.setSeason(11, 1, 2, 28);
    filter.setDayTime(22, 0, 2, 0);
    filter.setDomain(-123.456789, 10, -5.5, 60);
    filter.setRequiredVarIDs({4, 2}, true);
    filter.isInverting = true;
    EXPECT_EQ(written(filter),
              lines({
                  "StationSelectionCriteria{is_inverting=T}",
                  "Names{cruise=M1* || SO2? first_station=A1 last_station=Z99 station_type=B}",
                  "Range{first_station_id=5}",
                  "Period{first_day=15 first_hour=8 first_minute=30 first_month=6 first_year=1990 last_year=1995}",
                  "Season{first_month=11 last_day=28 last_month=2}",
                  "DayTime{first_hour=22 last_hour=2 last_minute=0}",
                  "Domain{lat_max=60 lat_min=-5.5 lon_max=10 lon_min=-123.457}",
                  "RequiredVars{use_or_logic=T var_ids=4,2}",
              }));

    // A period open at either end keeps only its other year.
    RStationFilter from(nullptr, &map);
    from.setPeriod(1990, 1, 1, 0, 0, 99999, 12, 31, 23, 59);
    EXPECT_EQ(written(from), lines({"StationSelectionCriteria{}", "Period{first_year=1990}"}));
    from.setPeriod(-99999, 1, 1, 0, 0, 1990, 12, 31, 23, 59);
    EXPECT_EQ(written(from), lines({"StationSelectionCriteria{}", "Period{last_year=1990}"}));

    // A period from the first to the last day of whole years keeps only the years.
    RStationFilter years(nullptr, &map);
    years.setPeriod(2000, 1, 1, 0, 0, 2005, 12, 31, 23, 59);
    years.setRequiredVarExpression("3 .and. 5 .or. 7");
    years.enableChecks();
    const double x[] = {0, 10, 5};
    const double y[] = {0, 0, 10.25};
    years.setPolygon(x, y, 3);
    years.enableChecks();
    EXPECT_EQ(written(years),
              lines({
                  "StationSelectionCriteria{}",
                  "Period{first_year=2000 last_year=2005}",
                  "Polygon{}",
                  "xValues:0,10,5,0",
                  "yValues:0,0,10.25,0",
                  "RequiredVarExpression{expr=3 .and. 5 .or. 7}",
              }));
}

TEST(StationSelectionCriteriaXml, ReadsBackToAnEqualFilter)
{
    RGeographicMap map;
    struct
    {
        const char* name;
        void (*setup)(RStationFilter&);
    } cases[] = {
        {"names and ids",
         [](RStationFilter& f) {
             f.setNames({"M1*", "SO2?"}, "B", "A1", "Z99", 5, 700);
         }},
        {"empty cruise list", [](RStationFilter& f) { f.setNames({}, "*", "0", "99999999", 0, 99999999); }},
        {"period", [](RStationFilter& f) { f.setPeriod(1990, 6, 15, 8, 30, 1995, 12, 31, 23, 59); }},
        {"period open at its end", [](RStationFilter& f) { f.setPeriod(1990, 1, 1, 0, 0, 99999, 12, 31, 23, 59); }},
        {"period open at its start", [](RStationFilter& f) { f.setPeriod(-99999, 1, 1, 0, 0, 1995, 3, 31, 23, 59); }},
        {"season and day time",
         [](RStationFilter& f) {
             f.setSeason(11, 1, 2, 28);
             f.setDayTime(22, 0, 2, 0);
         }},
        {"domain", [](RStationFilter& f) { f.setDomain(-120.5, 10, -5.5, 60); }},
        {"polygon",
         [](RStationFilter& f) {
             const double x[] = {0, 10.125, 5};
             const double y[] = {-3, 0, 10.25};
             f.setPolygon(x, y, 3);
         }},
        {"expression", [](RStationFilter& f) { f.setRequiredVarExpression("3 .and. 5 .or. 7"); }},
        {"inverted", [](RStationFilter& f) { f.isInverting = true; }},
    };
    for (const auto& c : cases) {
        RStationFilter filter(nullptr, &map);
        c.setup(filter);
        filter.enableChecks();
        QDomDocument document;
        const QDomElement element = filter.toDomElement(document);
        RStationFilter read(nullptr, &map);
        read.fromDomElement(element, nullptr, nullptr);
        SCOPED_TRACE(c.name);
        expectSameCriteria(filter, read);
    }
}

TEST(StationSelectionCriteriaXml, PolygonDrawnAfterADomainSurvivesARoundTrip)
{
    RGeographicMap map;
    RStationFilter filter(nullptr, &map);
    filter.setDomain(-20, 30, -10, 40);
    const double x[] = {0, 10, 5};
    const double y[] = {0, 0, 10};
    filter.setPolygon(x, y, 3);
    filter.enableChecks();
    ASSERT_TRUE(filter.checkPolygon);
    EXPECT_EQ(written(filter),
              lines({
                  "StationSelectionCriteria{}",
                  "Polygon{}",
                  "xValues:0,10,5,0",
                  "yValues:0,0,10,0",
              }));
    QDomDocument document;
    RStationFilter read(nullptr, &map);
    read.fromDomElement(filter.toDomElement(document), nullptr, nullptr);
    read.enableChecks();
    EXPECT_EQ(read.polygon, filter.polygon);
    EXPECT_TRUE(read.checkPolygon);
    EXPECT_FALSE(read.checkDomain);
    // Both select the same stations: inside the polygon, not merely inside the domain.
    for (const auto& point : {QPointF(5, 3), QPointF(-15, 30)})
        EXPECT_EQ(read.isValid(0, point.x(), point.y(), QEL::missINT32, QEL::missINT16, nullptr, nullptr),
                  filter.isValid(0, point.x(), point.y(), QEL::missINT32, QEL::missINT16, nullptr, nullptr));
    EXPECT_FALSE(read.isValid(0, -15, 30, QEL::missINT32, QEL::missINT16, nullptr, nullptr));

    // A domain set after the polygon replaces it and is kept even before the flags are renewed.
    filter.setDomain(-20, 30, -10, 40);
    RStationFilter domain(nullptr, &map);
    domain.fromDomElement(filter.toDomElement(document), nullptr, nullptr);
    domain.enableChecks();
    EXPECT_TRUE(domain.checkDomain);
    EXPECT_FALSE(domain.checkPolygon);
    EXPECT_EQ(domain.lonMin, -20);
    EXPECT_EQ(domain.latMax, 40);
}

TEST(StationSelectionCriteriaXml, EmptyRequiredVariableExpressionRequiresNothing)
{
    RGeographicMap map;
    RStationFilter filter(nullptr, &map);
    filter.setRequiredVarIDs({4}, false);
    QDomDocument document;
    filter.fromDomElement(
        parsed(document, "<StationSelectionCriteria><RequiredVarExpression/></StationSelectionCriteria>"), nullptr,
        nullptr);
    EXPECT_TRUE(filter.requiredVarIds.isEmpty());
    EXPECT_TRUE(filter.isRelaxed());
    EXPECT_EQ(written(filter), "StationSelectionCriteria{}");
}

TEST(StationSelectionCriteriaXml, ReaderDefaultsAndOlderForms)
{
    RGeographicMap map;
    RMapWindow window(nullptr);
    window.setGeographicMap(&map);
    window.left = 100;
    window.bottom = 500;
    window.xPixelsPerUnit = 2;
    window.yPixelsPerUnit = -2;
    window.xMin = -180;
    window.yMin = -90;
    window.setDone(RMapWindow::SelectStations);

    RStationFilter kept(nullptr, &map);
    kept.setNames({"A*", "B*"}, "C", "1", "9", 3, 30);
    kept.setRequiredVarIDs({1, 2}, true);
    kept.setDayTime(1, 0, 2, 0);
    QDomDocument document;
    // "Names" without cruise keeps only the first current pattern; absent children keep the rest.
    kept.fromDomElement(parsed(document,
                               "<StationSelectionCriteria><Names station_type=\"X\"/>"
                               "<Range last_station_id=\"12.7\"/></StationSelectionCriteria>"),
                        nullptr, &window);
    EXPECT_EQ(kept.cruises, QStringList({"A*"}));
    EXPECT_EQ(kept.stationType, "X");
    EXPECT_EQ(kept.firstStation, "1");
    EXPECT_EQ(kept.firstStationId, 3);
    EXPECT_EQ(kept.lastStationId, 12);
    EXPECT_EQ(kept.requiredVarIds, QList<int>({1, 2}));
    EXPECT_TRUE(kept.useOrLogic);
    EXPECT_NE(kept.dayTimeStart, -1e10);
    EXPECT_TRUE(window.isToDo(RMapWindow::SelectStations));

    // The reader's own defaults for absent attributes, and a domain replacing the polygon; the
    // default east of 360 comes into the map's convention as 0.
    RStationFilter f(nullptr, &map);
    f.fromDomElement(
        parsed(document,
               "<StationSelectionCriteria is_inverting=\"t\">"
               "<Period first_year=\"2001\" last_year=\"2010\" last_month=\"x\"/><Season last_month=\"3\"/>"
               "<Polygon><xValues>0,10,5</xValues><yValues>0,0,10</yValues></Polygon>"
               "<Domain lat_min=\"10\"/>"
               "<RequiredIDs>4,x,,9</RequiredIDs>"
               "<RequiredVarExpression expr=\"1 .and. 2\"/></StationSelectionCriteria>"),
        nullptr, nullptr);
    EXPECT_FALSE(f.isInverting);
    EXPECT_EQ(f.periodStart, gregorianDay(2001, 1, 1));
    double v[10];
    f.period(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_EQ(std::vector<double>(v + 5, v + 10), std::vector<double>({2010, 12, 31, 23, 59}));
    EXPECT_EQ(f.seasonStart, 1);
    EXPECT_EQ(f.seasonEnd, gregorianDayOfYear(2000, 3, 31));
    EXPECT_TRUE(f.polygon.isEmpty());
    double w, e, s, n;
    f.domain(w, e, s, n);
    EXPECT_EQ(std::vector<double>({w, e, s, n}), std::vector<double>({0, 0, 10, 90}));
    EXPECT_EQ(f.requiredVarIds, QList<int>({4, 9}));
    EXPECT_FALSE(f.useOrLogic);
    EXPECT_TRUE(f.requiredVarExpression.isEmpty());

    // A polygon in canvas pixels of the map window; unequal lists change nothing.
    RStationFilter pixels(nullptr, &map);
    pixels.fromDomElement(parsed(document,
                                 "<StationSelectionCriteria><PolygonPix>"
                                 "<xValues>460,480,470</xValues><yValues>320,320,300</yValues>"
                                 "</PolygonPix></StationSelectionCriteria>"),
                          nullptr, &window);
    EXPECT_EQ(pixels.polygon, QPolygonF({{0, 0}, {10, 0}, {5, 10}, {0, 0}}));
    pixels.fromDomElement(parsed(document,
                                 "<StationSelectionCriteria><Polygon>"
                                 "<xValues>0,10,5</xValues><yValues>0,0</yValues>"
                                 "</Polygon></StationSelectionCriteria>"),
                          nullptr, nullptr);
    EXPECT_EQ(pixels.polygon.size(), 4);

    // A null element changes nothing.
    RStationFilter untouched(nullptr, &map);
    untouched.fromDomElement(QDomElement(), nullptr, &window);
    EXPECT_TRUE(untouched.isRelaxed());
}

TEST(StationSelectionCriteriaXml, MetaVariableFiltersAndRequiredVariables)
{
    using filtertest::BotDepthId;
    using filtertest::PlatformId;
    using filtertest::PrimVarMaxId;
    using filtertest::ProjectId;
    filtertest::Collection data;
    RCollection* collection = &data.collection;
    RStationFilter filter(collection, nullptr);
    filter.appendMetaVarRangeFilter(BotDepthId, 10, 1e6);
    filter.appendMetaVarRangeFilter(PrimVarMaxId, -0.5, 12.3456789);
    filter.appendMetaVarStringFilter(PlatformId, {"A*", "GLIDER"}, Qt::CaseSensitive);
    filter.appendMetaVarStringFilter(ProjectId, {"x"}, Qt::CaseInsensitive);
    filter.setRequiredVarIDs({5, 2}, false);
    EXPECT_EQ(written(filter),
              lines({
                  "StationSelectionCriteria{}",
                  "MetaVarRange{max_value=1e+06 min_value=10 var_id=12}",
                  "MetaVarRange{max_value=12.3457 min_value=-0.5 var_id=11}",
                  "MetaVarWildCardExpression{case_sensitive=T var_id=14 wildcard_expression=A* || GLIDER}",
                  "MetaVarWildCardExpression{var_id=13 wildcard_expression=x}",
                  "RequiredVars{var_ids=5,2}",
              }));
    QDomDocument document;
    RStationFilter read(collection, nullptr);
    read.fromDomElement(filter.toDomElement(document), collection, nullptr);
    EXPECT_EQ(read.metaVarRangeFilters, QList<RRangeFilter>({{BotDepthId, 10, 1e6}, {PrimVarMaxId, -0.5, 12.3457}}));
    EXPECT_EQ(read.metaVarStringFilters, filter.metaVarStringFilters);
    EXPECT_TRUE(read.metaVarStringFilters.first().isIndexedText);
    EXPECT_EQ(read.requiredVarIds, QList<int>({5, 2}));
    EXPECT_FALSE(read.useOrLogic);

    // Older forms: bottom and deepest-sample ranges in "Range", one case sensitivity for all
    // wildcard elements, unknown or unreadable ids dropped.
    RStationFilter older(collection, nullptr);
    older.fromDomElement(parsed(document,
                                "<StationSelectionCriteria>"
                                "<Range first_bottom_var=\"200\" last_max_var=\"50\"/>"
                                "<MetaVarRange var_id=\"2\" min_value=\"1\"/>"
                                "<MetaVarRange var_id=\"13\"/>"
                                "<WildCardParameters case_sensitive=\"T\"/>"
                                "<MetaVarWildCardExpression var_id=\"13\" wildcard_expression=\"a || \"/>"
                                "<MetaVarWildCardExpression var_id=\"14\" wildcard_expression=\"b\" "
                                "case_sensitive=\"F\"/>"
                                "<RequiredVars var_ids=\"2,x,5,9\" use_or_logic=\"T\"/>"
                                "<RequiredIDs>1</RequiredIDs></StationSelectionCriteria>"),
                         collection, nullptr);
    EXPECT_EQ(older.metaVarRangeFilters, QList<RRangeFilter>({{BotDepthId, 200, 1e10}, {PrimVarMaxId, -1e10, 50}}));
    ASSERT_EQ(older.metaVarStringFilters.size(), 2);
    EXPECT_EQ(older.metaVarStringFilters.at(0).patterns, QStringList({"a", ""}));
    EXPECT_EQ(older.metaVarStringFilters.at(0).caseSensitivity, Qt::CaseSensitive);
    EXPECT_EQ(older.metaVarStringFilters.at(1).caseSensitivity, Qt::CaseInsensitive);
    EXPECT_EQ(older.requiredVarIds, QList<int>({2, 5}));
    EXPECT_TRUE(older.useOrLogic);
}
