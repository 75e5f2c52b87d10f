#pragma once

#include "maps/QELMapDomain.h"
#include "maps/RMapLayer.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The catalogue of the layer series found in the installed and the user's "coast/" folders, by
// name, with the choice of the best series for a map domain. Callers receive copies.
class RMapLayerSeriesFamily
{
public:
    // Scans both folders (each ending in "/").
    RMapLayerSeriesFamily(const QString& installCoastDir, const QString& userCoastDir);

    // Rebuilds the catalogue: installed series first, so that a user series replaces an installed
    // one of its name; returns the number of series.
    int setup();
    // Reads the series dir + name and adds it, replacing one of its name. With templates (may be
    // null) an installed series without a complete ".settings" becomes the template of its name;
    // an invalid series is dropped. Returns the number of series.
    int append(const QString& dir, const QString& name, RMapLayerSeries::InstType instType,
               const QMap<QString, RMapLayerSeries>* templates);
    // The known regional series, as installed in dir.
    static void setLayerSeriesTemplates(QMap<QString, RMapLayerSeries>& templates, const QString& dir);
    // Names of the folders in dir, sorted case-sensitively; hidden folders are not listed.
    static QStringList seriesList(const QString& dir);

    bool contains(const QString& name) const;
    // In ascending order.
    QStringList seriesNames() const;
    // Highest priority first.
    const QStringList& priorityList() const { return priorities; }
    // The series of the name, else "GlobHR", else an invalid series (empty name).
    RMapLayerSeries series(const QString& name) const;
    // Keeps the known names in their order; true (and stored) only when that differs from the list held.
    bool setSeriesPriorityList(const QStringList& names);

    // The series to draw for a requested name ("(automatic)" for the automatic choice): an unknown
    // name, or a tiled series missing more than 25 tiles of the domain, gives the automatic choice.
    RMapLayerSeries bestSeries(const QString& name, QELMapDomain domain, bool downloadsAllowed) const;
    // The finest series covering the domain, the priority list deciding among those; "GlobHR" when none.
    QString bestSeriesName(const QELMapDomain& domain, bool downloadsAllowed) const;

private:
    QString installCoastDir;
    QString userCoastDir;
    QMap<QString, RMapLayerSeries> seriesMap;
    QStringList priorities;
};
