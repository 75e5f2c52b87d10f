#pragma once

#include "import/RFileReader.h"

#include <QString>

// A reader that overrides nothing and lets the tests reach the state readers set.
class TestReader : public RFileReader
{
public:
    using RFileReader::dataField;
    using RFileReader::dataType;
    using RFileReader::hasSpecialConversions;
    using RFileReader::importFileIsTemporary;
    using RFileReader::memArea;
    using RFileReader::primaryImportVar;
    using RFileReader::RFileReader;
    using RFileReader::sampleQFSetID;
    using RFileReader::sharedCollectionInfo;
    using RFileReader::sourceCollectionInfo;
    using RFileReader::stationQFSetID;
};

// The number of connectors alive that hold probe as their default text: each shares its data.
inline int holders(QString& probe)
{
    return probe.data_ptr()->ref.atomic.loadRelaxed() - 1;
}
