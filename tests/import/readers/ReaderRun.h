#pragma once

#include "collection/QELCollectionInfo.h"
#include "import/RFileReader.h"
#include "import/RImportStation.h"
#include "util/RMessageList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One station as the reader delivered it: core values, meta texts by target index and the values
// of every data variable by target index.
struct ReadStation
{
    RCoreMetaData core;
    QStringList meta;
    std::vector<std::vector<double>> values;
    std::vector<QByteArray> flags;
    int returned = 0;
};

// Drives a reader through the importer's calls into its own description: analysis, automatic
// connection, preparation, then stations until the end. Stations that returned 0 are dropped.
struct ReaderRun
{
    bool analyzed = false;
    bool prepared = false;
    RMessageList messages;
    std::vector<ReadStation> stations;
    // The texts of every data variable by target index, per station.
    std::vector<std::vector<QStringList>> texts;
    std::unique_ptr<QELCollectionInfo> info;

    int dataIndex(const QString& fullLabel) const { return info->dataVarIndexOf(fullLabel); }
};

inline ReaderRun runReader(RFileReader& reader, const std::function<void(RFileReader&)>& adjust = {})
{
    ReaderRun run;
    bool confirmed = false;
    run.analyzed = reader.analyzeImportFile(&run.messages, true, true, true, confirmed);
    if (!run.analyzed)
        return run;
    run.info = std::make_unique<QELCollectionInfo>(*reader.collectionInfoFromImportFile());
    reader.autoConnectTargetDataVars(run.info.get());
    reader.autoConnectTargetMetaVars(run.info.get());
    if (adjust)
        adjust(reader);
    run.prepared = reader.prepareReadyRead();
    RImportStation station(run.info.get());
    QList<int> ids;
    for (int i = 0; i < run.info->dataVarCount(); ++i)
        ids.append(i);
    station.setActiveTargetVarIDs(ids);
    // A bound against readers that never report their end.
    for (int guard = 0; guard < 100000 && !reader.isAtEnd(); ++guard) {
        const int n = reader.readStation(&station, &run.messages);
        if (n <= 0)
            continue;
        ReadStation s;
        s.returned = n;
        s.core = station.coreMetaData();
        for (int i = 0; i < run.info->metaVarCount(); ++i)
            s.meta.append(station.metaValue(i));
        for (int i = 0; i < run.info->dataVarCount(); ++i) {
            s.values.push_back(station.varDataContainerAt(i).values);
            s.flags.push_back(station.varDataContainerAt(i).flags);
        }
        run.stations.push_back(s);
        run.texts.emplace_back();
        for (int i = 0; i < run.info->dataVarCount(); ++i)
            run.texts.back().push_back(station.varDataContainerAt(i).texts);
    }
    return run;
}
