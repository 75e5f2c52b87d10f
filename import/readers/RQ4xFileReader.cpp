/*
 * Reads older station listings in two passes over the same file. The analysis creates the import
 * variables and remembers the line number of the first station header, then closes the file.
 * prepareReadyRead reopens it and skips to that line, so it depends on a successful analysis. Each
 * readStation call then consumes one block, filling the core meta data from fixed columns and the
 * samples through the data connections. A station header met too early is held in pendingHeader,
 * with hasPendingHeader telling whether it is still to be used.
 */
#include "import/readers/RQ4xFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNcFileReader.h"
#include "util/RFileType.h"
#include "util/RMessageList.h"

#include <QTextCodec>

#include <cmath>
#include <vector>

namespace {

constexpr double miss = QEL::missDOUBLE;

// A finite number, else missing; blanks around it are allowed.
double numberIn(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : miss;
}

double numberIn(const QStringRef& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : miss;
}

bool isBlank(const QString& line)
{
    return line.trimmed().isEmpty();
}

} // namespace

const QString RQ4xFileReader::msgNQ4X = QStringLiteral("File is not of .o4x format");
const QString RQ4xFileReader::msgNVARSECT = QStringLiteral("Variables section not found.");
const QString RQ4xFileReader::msgNVARCOUNT = QStringLiteral("Variables count not found.");
const QString RQ4xFileReader::msgNFIRSTDL = QStringLiteral("First data line not found.");
const QString RQ4xFileReader::msgNSTATLON = QStringLiteral("Station longitude not found.");
const QString RQ4xFileReader::msgNSTATLAT = QStringLiteral("Station latitude not found.");

RQ4xFileReader::RQ4xFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath), textFile(importPath, QTextCodec::codecForLocale())
{
}

bool RQ4xFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    // Every failure goes through here, so the file is closed whichever step gave up. messages may
    // be null.
    auto fail = [this, messages](const QString& text) {
        if (messages)
            messages->appendErrorMsg(text);
        textFile.close();
        return false;
    };
    // Reset first and set again only at the very end, so a failed analysis leaves 0 and not the
    // line of an earlier run.
    firstDataLineNumber = 0;
    if (RFileType::typeOf(importPath) != RFileType::O4X)
        return fail(msgNQ4X);
    if (!textFile.open())
        return fail(msgNOPEN);

    bool found = false;
    while (!found && !textFile.atEnd())
        found = textFile.readLine().startsWith(QLatin1String("QEL4.0 Listing"), Qt::CaseInsensitive);
    if (!found)
        return fail(msgNVARSECT);

    for (int k = 0; k < 3; ++k)
        textFile.readLine();
    const QString countLine = textFile.readLine();
    const int colon = countLine.indexOf(QLatin1Char(':'));
    bool ok = false;
    // Without a colon ok stays false and the analysis fails. A readable count of 0 is accepted and
    // creates no variables.
    const int count = colon < 0 ? 0 : countLine.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || count < 0)
        return fail(msgNVARCOUNT);

    textFile.readLine();
    // Results of an earlier analysis go first. The connections are released before the import
    // variables they refer to are cleared, and the primary pointer is reset so that it cannot
    // point to a cleared one.
    disconnectTargetVars(dataConnections);
    clearImportVarList();
    primaryImportVar = nullptr;
    deleteCollectionInfo();
    for (int v = 0; v < count; ++v) {
        // A count beyond the lines there are ends here: the data line test below then fails.
        if (textFile.atEnd())
            return fail(msgNFIRSTDL);
        const QString line = textFile.readLine();
        const QChar last = line.isEmpty() ? QChar() : line.at(line.size() - 1);
        // The last character of a variable line is its number of decimals, a single digit from 0
        // to 9. A line that ends in anything else gets 0.
        const int decimals = last.isDigit() ? last.digitValue() : 0;
        RImportVariable* variable = createImportVar(2 * v, line.left(60).trimmed(), decimals, QELVariable::BASIC,
                                                    QELVariable::FLOAT, 4, QELQualityFlagSet::QEL, QString());
        // Value and flag alternate in the sample lines, so variable v has its value in field 2v
        // and its flag in field 2v + 1. The third variable (v = 2) uses fields 4 and 5.
        variable->setOrigin(2 * v, 2 * v + 1, -1, -1);
        if (v == 0)
            primaryImportVar = variable;
    }
    textFile.readLine();
    const QString first = textFile.readLine();
    // Taken while the file is still open and the first station header is the current line.
    const int number = textFile.currentLineNumber();
    textFile.close();
    if (!first.startsWith(QLatin1Char('#')))
        return fail(msgNFIRSTDL);
    firstDataLineNumber = number;
    return true;
}

bool RQ4xFileReader::autoConnectTargetMetaVars(const QELCollectionInfo*)
{
    return true;
}

QELCollectionInfo* RQ4xFileReader::collectionInfoFromImportFile()
{
    // Noted before the base call, so the bottom depth is added only when the description is first
    // built. A description that already existed is returned unchanged. readStation stores a depth
    // only if the station's collection has this variable.
    const bool built = sourceCollectionInfo != nullptr;
    QELCollectionInfo* info = RFileReader::collectionInfoFromImportFile();
    if (!built && info && info->metaVarIndexOf(QELVariable::METABOTDEPTH) < 0)
        info->appendMetaVar(RMetaVarInfoSet::bottomDepthVar());
    return info;
}

bool RQ4xFileReader::isAtEnd() const
{
    // A held header is a station still to be read, even when the file itself has no more lines.
    // Before prepareReadyRead there is nothing to read.
    return !readPrepared || (textFile.atEnd() && !hasPendingHeader);
}

void RQ4xFileReader::performPostReadActions(RMessageList*)
{
    textFile.close();
    hasPendingHeader = false;
}

int RQ4xFileReader::permilleRead() const
{
    return textFile.permilleRead();
}

bool RQ4xFileReader::prepareReadyRead()
{
    // A repeated call must not reopen the file, as that would lose the reading position.
    if (readPrepared)
        return true;
    if (!textFile.open())
        return false;
    for (int k = 1; k < firstDataLineNumber; ++k)
        textFile.readLine();
    hasPendingHeader = false;
    readPrepared = true;
    return true;
}

QString RQ4xFileReader::nextHeaderLine()
{
    // The held line is handed out once. It has already been read from the file and would be lost
    // if this did not come before further reading.
    if (hasPendingHeader) {
        hasPendingHeader = false;
        return pendingHeader;
    }
    // Blank lines between blocks or at the end of the file are no station.
    while (!textFile.atEnd()) {
        const QString line = textFile.readLine();
        if (!isBlank(line))
            return line;
    }
    return QString();
}

// When no further header exists nothing is held back, and isAtEnd then reports the end.
void RQ4xFileReader::skipToNextHeader()
{
    while (!textFile.atEnd()) {
        const QString line = textFile.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            pendingHeader = line;
            hasPendingHeader = true;
            return;
        }
    }
}

// A result of 0 does not mean the end of the file, since a station with a bad position or without
// samples gives it too. Callers have to ask isAtEnd to tell the difference.
int RQ4xFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (isAtEnd() || !station)
        return 0;
    const QString header = nextHeaderLine();
    if (header.isEmpty())
        return 0;
    // Everything of the station before, the bottom depth too, is cleared.
    station->clearData();
    RCoreMetaData& core = station->coreMetaData();
    core.cruise = header.mid(2, 20).trimmed();
    if (core.cruise.isEmpty())
        core.cruise = userFileNameNoExtension();
    core.station = header.mid(23, 20).trimmed();
    // A station without a label is numbered after those already written: with 7 written it becomes
    // "8". Without an importer it is "1".
    if (core.station.isEmpty())
        core.station = QString::number((importer ? importer->writtenStationCount() : 0) + 1);
    core.type = header.size() > 44 ? QString(header.at(44)) : QStringLiteral("*");
    const QStringList date = header.mid(46, 10).split(QLatin1Char('/'));
    if (date.size() == 3) {
        // The date is written month first, so "07/04/1993" gives month 7, day 4, year 1993. A part
        // that is no whole number leaves its field as clearData left it.
        double* parts[] = {&core.month, &core.day, &core.year};
        for (int k = 0; k < 3; ++k) {
            bool ok = false;
            const int v = date[k].trimmed().toInt(&ok);
            if (ok)
                *parts[k] = v;
        }
    }
    // A bad position gives no station; reading goes on at the next station header.
    core.longitude = numberIn(header.mid(57, 7));
    // The latitude is read only after a good longitude, so a header with both bad reports the
    // longitude alone.
    core.latitude = core.longitude == miss ? miss : numberIn(header.mid(65, 7));
    if (core.longitude == miss || core.latitude == miss) {
        if (messages)
            messages->appendErrorMsg(core.longitude == miss ? msgNSTATLON : msgNSTATLAT);
        // The samples of the rejected station are passed over here, otherwise the next call would
        // take the first of them for a station header.
        skipToNextHeader();
        return 0;
    }

    const QELCollectionInfo* info = station->collectionInfo();
    const QString depthText = header.mid(73, 5).trimmed();
    const int depthIndex = info ? info->metaVarIndexOf(QELVariable::METABOTDEPTH) : -1;
    if (depthIndex >= 0 && numberIn(depthText) != miss) {
        const QELVariable* depthVar = info->metaVar(depthIndex);
        const QELQualityFlagSet generic(QELQualityFlagSet::QEL);
        // The header has no flag for the depth, so the default flag of the program's own scheme is
        // translated into the scheme of the target variable.
        station->setMetaValue(depthIndex, depthText, generic.mapTo(generic.defaultQfVal(false), depthVar->qfSet()),
                              nullptr);
    }

    bool ok = false;
    const int count = header.mid(84, 5).trimmed().toInt(&ok);
    // The line between the station header and the samples is skipped before the count is checked,
    // so it is consumed for empty stations too.
    textFile.readLine();
    if (!ok || count < 1)
        return 0;

    // The block's lines first: a block cut short keeps what it has, and a station header met on
    // the way starts the next block.
    QStringList lines;
    while (lines.size() < count && !textFile.atEnd()) {
        const QString line = textFile.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            pendingHeader = line;
            hasPendingHeader = true;
            break;
        }
        lines.append(line);
    }
    const int n = lines.size();
    if (n < 1)
        return 0;
    // The containers must have their size before the connections are built, because the check
    // below compares it with n.
    station->setSampleCount(n);

    const QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    std::vector<RNcConnection> connections;
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station);
        // Connections without a container or with one of another size are dropped, which keeps the
        // index s within bounds in the loop below.
        if (c.container && int(c.container->values.size()) == n)
            connections.push_back(c);
    }
    QVector<QStringRef> fields;
    for (int s = 0; s < n; ++s) {
        // Fields are found by their order, not by columns, and runs of blanks count as one
        // separator. They are references into lines[s], so lines must outlive them.
        fields = lines[s].splitRef(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (RNcConnection& c : connections) {
            // A connection without an import variable gives its default value and flag to every
            // sample. With one, the default flag remains only where the line has no flag field.
            double value = c.defaultValue;
            char flag = c.defaultFlag;
            if (c.importVar) {
                // A sample line with too few fields gives missing values for the variables it does
                // not reach.
                value = c.infileID >= 0 && c.infileID < fields.size() ? numberIn(fields[c.infileID]) : miss;
                if (c.flagID >= 0 && c.flagID < fields.size() && !fields[c.flagID].isEmpty()) {
                    const ushort code = fields[c.flagID].at(0).unicode();
                    // A character above 255 does not fit into a char and would be cut to an
                    // unrelated flag, so '0' is used before the mapping to the target's scheme.
                    flag = generic.mapTo(code < 256 ? char(code) : '0', c.qfSet);
                }
            }
            // Tested before the conversion, because factor and offset would turn the missing
            // marker into an ordinary number: -1e10 with factor 10 would become -1e11. The sample
            // keeps what setSampleCount gave it and is not counted.
            if (value == miss)
                continue;
            ++c.container->nonMissDataCount;
            // Default values are converted as well: 5 with factor 0.1 and offset 2 is stored as
            // 2.5.
            c.container->values[size_t(s)] = value * c.factor + c.offset;
            c.container->flags[s] = flag;
        }
    }
    // The number of sample lines, even if no connection took a value from them.
    return n;
}
