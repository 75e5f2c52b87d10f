#pragma once

#include "collection/QELCollectionInfo.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "import/RImporter.h"
#include "import/netcdf/RNcFileReader.h"
#include "util/Calendar.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

// One station as the Argo readers hand it over.
struct ArgoStation
{
    QString cruise;
    QString label;
    double longitude;
    double latitude;
    // ISO date-time; empty when the date is missing.
    QString date;
    int samples;
    std::vector<double> primary;
    // Every container as the station left the reader.
    std::vector<RVarDataContainer> containers;
};

// An import of one file for the action as the import run drives a reader: analysis, connection
// to a collection laid out as the action's template, preparation, then stations to the end.
struct ArgoReaderRun
{
    ArgoReaderRun(int action, const QString& path) : importer(nullptr, action, QString())
    {
        reader.reset(importer.createFileReader(path, QString()));
        bool confirmed = false;
        analyzed = reader && reader->analyzeImportFile(&messages, true, true, true, confirmed);
        if (!analyzed)
            return;
        target = std::make_unique<QELCollectionInfo>(*RNcFileReader::ociNc);
        reader->autoConnectTargetDataVars(target.get());
        reader->autoConnectTargetMetaVars(target.get());
        station = std::make_unique<RImportStation>(target.get());
        station->setActiveTargetVarIDs(reader->dataVarConnections().keys());
        prepared = reader->prepareReadyRead();
    }

    // Every station, and the result of every call (the call after the last station gives 0 and
    // ends the file); stops after limit calls.
    std::vector<ArgoStation> readAll(int limit = 1000000)
    {
        std::vector<ArgoStation> stations;
        if (!prepared)
            return stations;
        while (!reader->isAtEnd() && int(results.size()) < limit) {
            const int n = reader->readStation(station.get(), &messages);
            results.push_back(n);
            if (n <= 0)
                continue;
            const RCoreMetaData& core = station->coreMetaData();
            ArgoStation s{core.cruise, core.station, core.longitude, core.latitude, QString(), n, {}, {}};
            if (core.year != -1e10)
                s.date = dateTimeIsoString(core.year, core.month, core.day, core.hour, core.minute, core.second);
            s.primary = station->varDataContainerAt(0).values;
            s.containers = station->varDataContainers();
            stations.push_back(s);
            lastMeta.clear();
            for (int i = 0; i < target->metaVarCount(); ++i)
                lastMeta << station->metaValue(i);
            metaByStation.push_back(lastMeta);
        }
        reader->performPostReadActions(&messages);
        return stations;
    }

    int dataIndex(const QString& name) const
    {
        for (int i = 0; i < target->dataVarCount(); ++i)
            if (target->dataVar(i)->nameLabel() == name)
                return i;
        return -1;
    }

    int metaIndex(const QString& name) const
    {
        for (int i = 0; i < target->metaVarCount(); ++i)
            if (target->metaVar(i)->nameLabel() == name)
                return i;
        return -1;
    }

    RImporter importer;
    RMessageList messages;
    std::unique_ptr<RFileReader> reader;
    std::unique_ptr<QELCollectionInfo> target;
    std::unique_ptr<RImportStation> station;
    bool analyzed = false;
    bool prepared = false;
    std::vector<int> results;
    QStringList lastMeta;
    std::vector<QStringList> metaByStation;
};
