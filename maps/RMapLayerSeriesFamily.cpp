#include "maps/RMapLayerSeriesFamily.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
const QString automatic = QStringLiteral("(automatic)");
const QString fallback = QStringLiteral("GlobHR");
// A named tiled series missing more tiles than this is not worth the wait.
constexpr int maxMissingTiles = 25;
// A tiled series serves a domain of at most this many tiles across in both directions.
constexpr double maxTileSpan = 1.95;

// Regional series the program ships, for installations whose ".settings" got lost.
const struct
{
    const char* name;
    double res;
    double west, east, south, north;
} templateTable[] = {
    {"Baltic", 0.015, 9, 35, 53, 67.5},
    {"BayOfBiscay", 0.035, 340, 360, 41, 54},
    {"East+JapanSeas", 0.035, 115, 145, 32, 55},
    {"ETOPO2_GreatBarrierReef", 0.035, 140, 160, -30, -10},
    {"ETOPO2_GulfOfMexico_Caribbean", 0.035, 261, 301.5, 7.5, 31.5},
    {"ETOPO2_NorthEastPacific", 0.035, 180, 250, 30, 65},
    {"GEBCO1_SouthernOcean-Atl", 0.015, -75, 30, -90, -50},
    {"GlobHR", 0.1, 0, 360, -90, 90},
    {"IBCAO_ArcticOcean", 0.025, 0, 360, 64, 90},
    {"Kerguelen", 0.035, 57.5, 82.5, -57.5, -37.5},
    {"MeditHR", 0.035, -13, 45, 26, 51},
    {"NorthSea", 0.015, -5, 12, 47.5, 63},
    {"OkhotskSea", 0.035, 130, 170, 42, 65},
    {"RedSea+PersianGulf", 0.035, 30, 63, 8, 32},
};
} // namespace

RMapLayerSeriesFamily::RMapLayerSeriesFamily(const QString& installCoastDir, const QString& userCoastDir)
    : installCoastDir(installCoastDir), userCoastDir(userCoastDir)
{
    setup();
}

int RMapLayerSeriesFamily::setup()
{
    seriesMap.clear();
    QMap<QString, RMapLayerSeries> templates;
    setLayerSeriesTemplates(templates, installCoastDir);
    for (const QString& name : seriesList(installCoastDir))
        append(installCoastDir, name, RMapLayerSeries::Installed, &templates);
    for (const QString& name : seriesList(userCoastDir))
        append(userCoastDir, name, RMapLayerSeries::UserInstalled, nullptr);
    return seriesMap.size();
}

int RMapLayerSeriesFamily::append(const QString& dir, const QString& name, RMapLayerSeries::InstType instType,
                                  const QMap<QString, RMapLayerSeries>* templates)
{
    RMapLayerSeries series(dir, name, installCoastDir, instType);
    if (templates && series.name.isEmpty()) {
        const auto it = templates->constFind(name);
        if (it != templates->cend())
            series = it.value();
    }
    if (!series.name.isEmpty())
        seriesMap.insert(series.name, series);
    return seriesMap.size();
}

void RMapLayerSeriesFamily::setLayerSeriesTemplates(QMap<QString, RMapLayerSeries>& templates, const QString& dir)
{
    templates.clear();
    for (const auto& t : templateTable)
        templates.insert(t.name, RMapLayerSeries(dir, t.name, t.res, t.res, t.west, t.east, t.south, t.north, dir,
                                                 RMapLayerSeries::SingleFile, RMapLayerSeries::Installed,
                                                 QEL::missDOUBLE, QEL::missDOUBLE));
}

QStringList RMapLayerSeriesFamily::seriesList(const QString& dir)
{
    if (dir.isEmpty())
        return {};
    QStringList names = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

bool RMapLayerSeriesFamily::contains(const QString& name) const
{
    return seriesMap.contains(name);
}

QStringList RMapLayerSeriesFamily::seriesNames() const
{
    return seriesMap.keys();
}

RMapLayerSeries RMapLayerSeriesFamily::series(const QString& name) const
{
    const auto it = seriesMap.constFind(name);
    if (it != seriesMap.cend())
        return it.value();
    return seriesMap.value(fallback);
}

bool RMapLayerSeriesFamily::setSeriesPriorityList(const QStringList& names)
{
    QStringList known;
    for (const QString& name : names)
        if (contains(name))
            known.append(name);
    if (known == priorities)
        return false;
    priorities = known;
    return true;
}

RMapLayerSeries RMapLayerSeriesFamily::bestSeries(const QString& name, QELMapDomain domain,
                                                  bool downloadsAllowed) const
{
    QString wanted = name;
    wanted.remove('\\').remove('/');
    if (!contains(wanted))
        wanted = automatic;
    const RMapLayerSeries chosen = series(wanted);
    if (chosen.type == RMapLayerSeries::Tiled &&
        chosen.getDownloadTileCount(chosen.tileList(&domain)) > maxMissingTiles)
        wanted = automatic;
    if (wanted == automatic)
        wanted = bestSeriesName(domain, downloadsAllowed);
    return series(wanted);
}

QString RMapLayerSeriesFamily::bestSeriesName(const QELMapDomain& domain, bool downloadsAllowed) const
{
    const double lonExtent = domain.longitudeRange() * std::cos(domain.centerLatitude() * M_PI / 180);
    const double latExtent = domain.latitudeRange();
    // In visiting order; reversed below so that among equal resolutions the later one comes first.
    std::vector<const RMapLayerSeries*> candidates;
    for (auto it = seriesMap.cbegin(); it != seriesMap.cend(); ++it) {
        const RMapLayerSeries& s = it.value();
        if (it.key() == fallback || !s.covers(domain))
            continue;
        if (s.type == RMapLayerSeries::Tiled) {
            if (!(lonExtent <= maxTileSpan * s.tileWidth && latExtent <= maxTileSpan * s.tileHeight))
                continue;
            if (!downloadsAllowed && s.getDownloadTileCount(s.tileList(&domain)) > 0)
                continue;
        } else if (s.type != RMapLayerSeries::SingleFile) {
            continue;
        }
        candidates.push_back(&s);
    }
    std::reverse(candidates.begin(), candidates.end());
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const RMapLayerSeries* a, const RMapLayerSeries* b) { return a->lonRes < b->lonRes; });
    for (const QString& priority : priorities)
        for (const RMapLayerSeries* s : candidates)
            if (s->name == priority)
                return priority;
    return candidates.empty() ? fallback : candidates.front()->name;
}
