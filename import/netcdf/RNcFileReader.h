#pragma once

#include "util/QEL.h"
#include "import/RFileReader.h"
#include "util/RDateTime.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <vector>

class QELCollectionInfo;
class QELVariable;
class RCoreMetaData;

// Start offset and length of one ragged row, both cut to the sample dimension.
struct RNcRow
{
    int64_t offset;
    int64_t size;
};

using RNcConnection = RConnectionPrms;

// Base of the import readers of netCDF formats with a fixed layout. It keeps an inventory of the
// file's dimensions and of the variables its format's name lists mention, with their flag, error
// and row-size companions; reads whole variables once into the importer's memory area (region
// index = variable id) and serves single values from there.
class RNcFileReader : public RFileReader
{
public:
    RNcFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath);
    ~RNcFileReader() override;

    // True at once when already open.
    bool open();
    void close();

    // Shared by every reader of one import run: created and freed by the importer's resources.
    static void createNcResources();
    // A copy of the template's description; the netCDF names of its non-mandatory meta
    // variables and of its data variables go to the two name lists.
    static void setCollectionInfoAndVarNameLists(int collectionTemplate);
    static void deleteNcResources();
    // The comment up to the first "|", simplified; empty when there is no comment.
    static QString ncVarName(const QELVariable* variable);

    // Forgets every loaded region, then lists the dimensions; gives their count.
    int inquireDimInfos(RMessageList* messages);
    // Forgets the variable tables, then records every listed name the file holds.
    int inquireVarInfos(RMessageList* messages);
    // The variable id, or -1 when the file has none of that name.
    int loadVarInfo(const QString& name);

    // The variable's values in the file's own layout; null for a failed read. Valid until the
    // next request of the memory area.
    char* loadVarData(int varId);
    bool loadMetaVarDataFromFile();
    bool loadDataVarDataFromFile();
    // Opens the file, empties the memory area, loads every listed variable with its companions
    // and closes the file again; false when it cannot be opened.
    bool loadAllVarData();
    // Number of elements of the variable's loaded region; 0 when it has none.
    int64_t loadedElementCount(int varId) const;
    // Start offsets of the rows sized by a loaded row-size variable.
    void setRowOffsets(int rowSizeVarId);
    // The row's offset and size; {0, 0} when the row or the offsets are missing.
    RNcRow row(int rowSizeVarId, int64_t rowIndex) const;
    int64_t rowCount(int rowSizeVarId) const;

    // Element index of the loaded variable; dflt when unknown, not loaded, outside the loaded
    // region or equal to the fill value (-99999 when the variable has none).
    float ncFloatValue(const QString& name, int64_t index, float dflt) const;
    int ncIntValue(const QString& name, int64_t index, int dflt) const;
    // Latin-1 text of a character variable; empty when not loaded or outside the region.
    QString ncStringValue(const QString& name, int64_t index, const QString& dflt) const;
    // "code (text)" when the table has a text for the code, else the code.
    static QString tableValue(const QString& code, const QHash<QString, QString>& table);

    bool createImportVarsFromImportFile(RMessageList* messages, const QMap<QString, QString>* settings) override;
    bool isAtEnd() const override;
    void performPostReadActions(RMessageList* messages) override;
    int permilleRead() const override;

    int ncId = -1;
    int stationCount = 0;
    int stationIndex = 0;
    QStringList dimNames;
    QVector<uint64_t> dimLengths;
    QHash<QString, uint64_t> dimLengthByName;
    QHash<QString, int> varIdByName;
    QHash<int, int> varTypes;
    QHash<int, int> varDimCounts;
    QHash<int, int> varStringLengths;
    QHash<int, double> fillValues;
    QHash<int, RDateTime> refTimes;
    QHash<int, int> qcVarIds;
    QHash<int, int> errVarIds;
    QHash<int, int> rowSizeVarIds;

    static QStringList* ncMetaVarNames;
    static QStringList* ncDataVarNames;
    static QStringList* ncTimeVarNames;
    static QELCollectionInfo* ociNc;

protected:
    // Values as 64 bits per element, so that the source type and any fill rule stay hidden.
    bool readRowSizes(int rowSizeVarId, QVector<int64_t>& sizes) const;
    // The number of values of the variable as a product of its dimension lengths; -1 when it
    // cannot be had or overflows.
    int64_t valueCount(int varId) const;
    // The netCDF type of a listed variable or a companion; 0 when unknown.
    int typeOf(int varId) const;
    // The region of a loaded variable with its element count; null when not loaded.
    const char* loadedData(int varId, int bytesPerValue, int64_t& count) const;
    // Element index of a loaded variable in its own type: a number, -1e10 when missing, equal to
    // its fill or to the library's default fill; a flag character, 0 when there is none.
    double loadedNumber(int varId, int64_t index) const;
    char loadedFlag(int varId, int64_t index) const;

private:
    // The id of the open file's variable named name + suffix; -1 when it has none.
    int varIdOf(const QString& name, const char* suffix = "");

    // Kept apart from the memory area so that a row-size variable with id 0 keeps its values.
    QHash<int, QVector<RNcRow>> rowTable;
    // The open file's variable names, sorted, with their ids. The library normalises every name
    // it is asked for, an allocation and a Unicode pass for each of the hundreds of names and
    // companions a file is asked for; an ASCII name is its own normal form.
    struct NamedId
    {
        uint32_t offset;
        uint32_t length;
        int id;
    };
    std::vector<char> varNameBytes;
    std::vector<NamedId> varNameIds;
    bool varNamesListed = false;
};
