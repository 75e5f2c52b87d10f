#pragma once

#include "util/QEL.h"
#include "collection/RNcHyperSlab.h"
#include "util/RDateTime.h"

#include <QString>
#include <QVector>

#include <cstdint>

// Texts of the records hold at most this many bytes; longer ones are cut.
constexpr int ncRecordTextLength = 255;

// Copies text into a record field of ncRecordTextLength + 1 bytes, cut to fit and terminated.
void ncCopyRecordText(char* field, const char* text);
void ncCopyRecordText(char* field, const QString& text);

// One dimension of a netCDF file. A plain record: its creator sets every member.
struct RNcDimension
{
    char name[ncRecordTextLength + 1];
    // Equals the position in a list built from a file; -1 in the export until defined.
    int id;
    // -1 no role, 0 string dimension, 1 time, 2 vertical, 3 latitude, 4 longitude.
    int type;
    // Sample dimension of a contiguous ragged array.
    int isRaggedDim;
    int coordVarId;
    int isNeeded;
    int isUsed;
    int isLeadDim;
    int varCount;
    uint64_t count;
    uint64_t length;
    // Used when the export defines variables on the dimension; 0 when reading.
    uint64_t chunkLength;
    int currentIndex;
    int subsetStart;
    int subsetStride;
    int subsetEnd;
    int rowSizeVarIndex;
};

// One variable of a netCDF file; owns its preloaded values and row offsets.
class RNcVariable
{
public:
    RNcVariable(const QString& name, const QVector<int>& dimIds);
    RNcVariable(const RNcVariable&) = delete;
    RNcVariable& operator=(const RNcVariable&) = delete;
    virtual ~RNcVariable();

    // Room for n preloaded values, uninitialised, in data (which must be empty): large arrays lie on
    // large pages and are kept for the next preloading after they are released. False without memory.
    bool allocateData(uint64_t n);
    // The preloaded values go; data is null after.
    void releaseData();

    // longName for names of the program's own export ("var...", "metavar..."), else name.
    QString nameLabel() const;
    // nameLabel() and " [units]" when there are units.
    QString fullLabel() const;
    // Up to three parts joined by " | ": the export name or the long name, comment, conventions.
    QString commentLabel() const;
    // True when the dimensions differ; a character variable is compared over this one's
    // dimensions only, so a text with its extra string dimension matches a number.
    bool compareDimensions(const RNcVariable& other) const;

    char name[ncRecordTextLength + 1];
    char longName[ncRecordTextLength + 1];
    char units[ncRecordTextLength + 1];
    char standardName[ncRecordTextLength + 1];
    char conventions[ncRecordTextLength + 1];
    char comment[ncRecordTextLength + 1];
    char ancillaryVariables[ncRecordTextLength + 1];
    char sampleDimension[ncRecordTextLength + 1];
    // First character, lower-cased, of "axis" and "positive".
    char axis[2];
    char positive[2];
    int ncType = 0;
    int varId = -1;
    int attCount = 0;
    int dimCount = 0;
    int dimIds[ncMaxDims];
    int stringLength = 0;
    int cFormatDecimals = -1;
    int fortranFormatDecimals = -1;
    int isIndexVariable = 0;
    double missingValue = QEL::missDOUBLE;
    double fillValue = QEL::missDOUBLE;
    double validMin = QEL::missDOUBLE;
    double validMax = QEL::missDOUBLE;
    double scaleFactor = 1.0;
    double addOffset = 0.0;
    double cnvFactor = 1.0;
    double cnvOffset = 0.0;
    double* data = nullptr;
    RDateTime refTime;
    int qcVarIndex = -1;
    int parentVarIndex = -1;
    int qfSetID = 0;
    // 48 when flags are small numbers that become digits, 0 when they are characters already.
    char qfOffset = 0;
    int errVarIndex = -1;
    int errParentIndex = -1;
    int registered = 0;
    int usable = 0;
    int sampleDimIndex = -1;
    uint64_t* rowOffsets = nullptr;
};
