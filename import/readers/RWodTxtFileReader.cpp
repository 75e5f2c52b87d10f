/*
 * Turns World Ocean Database native text files, whose casts are runs of packed digits without
 * separators, into stations. Analysis checks the first character and the file's date, then builds
 * the import variables from the shared template in RWodResources. After prepareReadyRead has
 * opened the file, readStation calls extractStation until a cast with levels turns up.
 * extractStation takes the fields in strict order through extractInt and extractChar, both fed by
 * nextChar, and collects the levels in the shared work areas before copying them to the connected
 * variables. The RWodResources must exist before analysis and reading, and since the work areas
 * are static, two readers must not decode at the same time.
 */
#include "import/readers/RWodTxtFileReader.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "import/RCoreMetaData.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RVarConnector.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/RWodResources.h"
#include "util/QEL.h"
#include "util/RMemArea.h"
#include "util/RMessageList.h"

#include <QFile>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

const QDateTime RWodTxtFileReader::WOD18RefDate(QDate(2018, 9, 18), QTime(0, 0));
// Indexed by a precision, which is a single digit, so the ten entries cover 0 to 9.
const double RWodTxtFileReader::tenp[10] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
// Depths by level number for casts that store none of their own: level 0 is 0, level 3 is 30,
// level 39 is 9000.
const double RWodTxtFileReader::sdepth[40]
    = {0,    10,   20,   30,   50,   75,   100,  125,  150,  200,  250,  300,  400,  500,
       600,  700,  800,  900,  1000, 1100, 1200, 1300, 1400, 1500, 1750, 2000, 2500, 3000,
       3500, 4000, 4500, 5000, 5500, 6000, 6500, 7000, 7500, 8000, 8500, 9000};
// Index is the variable code in the file, value is the position among the template's data
// variables, -1 for codes that are not imported. The order differs in places: code 7 goes to
// position 7 but code 8 to position 6. A position must not occur twice, because only the first
// code found for it is used. Position 10 has no code here.
const int RWodTxtFileReader::srcVarIDs[44] = {
    0,  1,  2,  3,  4,  -1, 5,  7,  6,  8,  -1, 9,  -1, -1, -1, -1, -1, 11, -1, -1, 13, 14,
    -1, 12, 26, -1, -1, -1, -1, -1, -1, -1, -1, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
};
const QString RWodTxtFileReader::msgWODNOPEN = QStringLiteral("Could not open file");
const QString RWodTxtFileReader::msgWODVERSION = QStringLiteral("Unsopported WOD version.");

namespace {


// Takes an int so that EOF can be tested directly; it is negative and so counts as no digit.
bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A code list key held as a scaled value.
int valueCode(double value) { return std::fabs(value) < 2e9 ? int(std::llround(value)) : 0; }

} // namespace

RWodTxtFileReader::RWodTxtFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath)
{
    // A cast has a two-digit variable count, so at most 99 codes, plus the entry for depth.
    codes.reserve(100);
}

RWodTxtFileReader::~RWodTxtFileReader() { closeFile(); }

// Resetting the pointer makes repeated calls harmless: readStation, performPostReadActions,
// prepareReadyRead and the destructor may each close.
void RWodTxtFileReader::closeFile()
{
    if (file)
        std::fclose(file);
    file = nullptr;
}

// Codes outside the table give -1 as well, so callers can pass whatever number the file holds,
// including the -9999 of a missing one.
int RWodTxtFileReader::templatePosition(int code)
{
    return code >= 0 && code < 44 ? srcVarIDs[code] : -1;
}

// Next character of the record, with a line break before it passed over. Records are wrapped at
// arbitrary places, even inside a number, so the field readers must take their characters from
// here.
int RWodTxtFileReader::nextChar(FILE* f)
{
    // The unlocked read takes no stream lock, so a FILE must not be used by two threads at once.
    int c = getc_unlocked(f);
    for (int k = 0; k < 2 && (c == '\r' || c == '\n'); ++k)
        c = getc_unlocked(f);
    // Line breaks are not counted, so consumed measures record characters only; the section skip
    // in extractStation depends on that.
    if (c != EOF)
        ++consumed;
    return c;
}

// Reads text of *length characters, or, with readLength set, of the length given by one leading
// digit. Returns 0 on success and 1 on failure. The text gets no closing NUL, so callers must use
// the length.
int RWodTxtFileReader::extractChar(FILE* f, int readLength, int* length, char* buffer)
{
    if (readLength) {
        const int c = nextChar(f);
        if (!isDigit(c))
            return 1;
        *length = c - '0';
    }
    // Callers' buffers hold 100 characters, and this limit keeps the loop inside them.
    if (*length < 0 || *length > 99)
        return 1;
    for (int k = 0; k < *length; ++k) {
        const int c = nextChar(f);
        if (c == EOF)
            return 1;
        buffer[k] = char(c);
    }
    return 0;
}

// Returns 0 on success, 1 on failure. Form 0 has one length digit before the number: "234" is 34.
// Form 1 has significant digits, total digits and precision first: "4421037" is 1037 with
// precision 2, meaning 10.37. Form 2 has no prefix and reads the *totalDigits characters the
// caller asks for.
int RWodTxtFileReader::extractInt(FILE* f, int form, int* totalDigits, int* significantDigits, int* precision,
                                  int* value, int missingValue)
{
    auto missing = [&]() {
        *value = missingValue;
        *totalDigits = *significantDigits = *precision = 0;
        return 0;
    };
    int n = 0;
    if (form == 0 || form == 1) {
        const int c = nextChar(f);
        // In forms 0 and 1 a "-" in place of the first prefix digit is the whole field. Nothing
        // more may be read for it, or the next field would lose its start.
        if (c == '-')
            return missing();
        if (!isDigit(c))
            return 1;
        n = c - '0';
        if (form == 1) {
            *significantDigits = n;
            const int t = nextChar(f);
            const int p = nextChar(f);
            if (!isDigit(t) || !isDigit(p))
                return 1;
            n = t - '0';
            *precision = p - '0';
        }
        *totalDigits = n;
    } else {
        // Fixed-width fields have no missing mark; a blank one comes out as 0.
        n = *totalDigits;
        if (n < 0 || n > 9)
            return 1;
    }
    // Leading blanks count as nothing and a leading "-" makes the number negative; nine digits
    // at most, so the value fits.
    int64_t v = 0;
    bool negative = false;
    bool started = false;
    for (int k = 0; k < n; ++k) {
        const int c = nextChar(f);
        // A minus counts only in the first place and blanks only before the first digit: "  7" is
        // 7, while "7 " fails.
        if (!started && (c == ' ' || (c == '-' && k == 0))) {
            negative = negative || c == '-';
            continue;
        }
        if (!isDigit(c))
            return 1;
        started = true;
        v = v * 10 + (c - '0');
    }
    *value = int(negative ? -v : v);
    return 0;
}

// Accepts a file that starts with "C" and was last modified on the reference date or later. The
// text stored here becomes the prefix of the cruise labels.
bool RWodTxtFileReader::retrieveWodVersion(FILE* f)
{
    if (nextChar(f) != 'C' || !importLastModified.isValid() || importLastModified < WOD18RefDate)
        return false;
    std::memcpy(versionText, "WOD", 4);
    return true;
}

bool RWodTxtFileReader::analyzeImportFile(RMessageList* messages, bool, bool, bool, bool&)
{
    // Uses a handle of its own, closed again after the first character, so the reading position in
    // the member file is not touched.
    FILE* f = std::fopen(QFile::encodeName(importPath).constData(), "rb");
    if (!f) {
        if (messages)
            messages->appendErrorMsg(msgWODNOPEN);
        return false;
    }
    const bool accepted = retrieveWodVersion(f);
    std::fclose(f);
    if (!accepted) {
        if (messages)
            messages->appendErrorMsg(msgWODVERSION);
        return false;
    }
    return createImportVarsFromImportFile(messages, nullptr);
}

bool RWodTxtFileReader::createImportVarsFromImportFile(RMessageList*, const QMap<QString, QString>*)
{
    // Connectors refer to import variables, so they are released before the list is cleared.
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    clearImportVarList();
    primaryImportVar = nullptr;
    const QELCollectionInfo* info = RWodResources::ociWod;
    if (!info)
        return false;
    // The previous description has to go before the pointer and the shared mark are changed. From
    // here on the description belongs to RWodResources and must outlive its use by this reader.
    deleteCollectionInfo();
    sourceCollectionInfo = RWodResources::ociWod;
    sharedCollectionInfo = true;
    dataField = info->dataField();
    dataType = info->dataType();
    sampleQFSetID = info->sampleQFSetID();
    stationQFSetID = info->stationQFSetID();
    for (int i = 0; i < info->metaVarCount(); ++i)
        importVars.append(new RImportVariable(*info->metaVar(i)));
    for (int k = 0; k < info->dataVarCount(); ++k)
        for (int code = 0; code < 44; ++code)
            if (srcVarIDs[code] == k) {
                auto* v = new RImportVariable(*info->dataVar(k));
                // The file's variable code is kept as the origin, since extractStation files the
                // level values under the same code in the work areas.
                v->setOrigin(code, -1, -1, -1);
                importVars.append(v);
                if (k == info->primaryVarID())
                    primaryImportVar = v;
                break;
            }
    // Without a primary variable the import cannot go on, so a template whose primary position has
    // no code in srcVarIDs is refused.
    return primaryImportVar != nullptr;
}

// The end-of-file mark is set only once a read has run into the end. After a last record closed by
// a line break this is still false, and the next extractStation finds the end.
bool RWodTxtFileReader::isAtEnd() const { return !readPrepared || !file || std::feof(file); }

int RWodTxtFileReader::permilleRead() const
{
    return importByteSize > 0 ? int(bytesRead * 1000 / importByteSize) : 0;
}

void RWodTxtFileReader::performPostReadActions(RMessageList*) { closeFile(); }

bool RWodTxtFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    closeFile();
    file = std::fopen(QFile::encodeName(importPath).constData(), "rb");
    bytesRead = 0;
    readPrepared = file != nullptr;
    return readPrepared;
}

// Gives the level count of the next cast that has levels; 0 means there is nothing more to read.
int RWodTxtFileReader::readStation(RImportStation* station, RMessageList* messages)
{
    if (isAtEnd())
        return 0;
    int levels = 0;
    int bytes = 0;
    // A cast without levels still returns its byte count, so the loop moves on to the next one; a
    // byte count below 1 stops it.
    do {
        bytes = extractStation(station, messages, levels);
        bytesRead += std::max(bytes, 0);
    } while (bytes >= 1 && levels <= 0);
    // End of file and an unreadable record are treated alike: with no separators there is no
    // telling where the next field starts. Clearing readPrepared lets prepareReadyRead start again
    // from the top.
    if (bytes < 1) {
        closeFile();
        readPrepared = false;
        return 0;
    }
    return levels;
}

// Decodes one record and returns its byte count, or 0 at the end of the file or on a field that
// cannot be read. The station may then be partly filled. levelCount is set only on success.
int RWodTxtFileReader::extractStation(RImportStation* station, RMessageList*, int& levelCount)
{
    levelCount = 0;
    FILE* f = file;
    RMemArea* values = RWodResources::dWork;
    RMemArea* flags = RWodResources::iWork;
    if (!f || !station || !values || !flags)
        return 0;
    station->clearData();
    values->clear();
    flags->clear();
    static const QELQualityFlagSet wodSet(QELQualityFlagSet::WOD);
    const char dfltFlag = wodSet.defaultQfVal(false);
    // The work area holds flags as digits 0 to 9, so the default character is turned into its
    // number.
    const int dfltDigit = isDigit(dfltFlag) ? dfltFlag - '0' : 0;

    // Analysis and earlier casts have counted through nextChar too, so the count starts anew. The
    // record's size is not known yet, hence no limit until its byte count is read.
    consumed = 0;
    recordBytes = INT64_MAX;
    const long start = std::ftell(f);

    int t = 0, s = 0, p = 0;
    bool lastMissing = false;
    auto readI = [&](int& out) {
        const bool ok = extractInt(f, 0, &t, &s, &p, &out, -9999) == 0;
        // The digit count tells a missing field from a stored -9999, which has five digits; a
        // missing one reports none.
        lastMissing = ok && t == 0 && out == -9999;
        return ok;
    };
    auto readD = [&](int n, int& out) {
        t = n;
        return extractInt(f, 2, &t, &s, &p, &out, -9999) == 0;
    };
    // The scaled value v / 10^p; missing sets lastMissing and gives -1e10. raw gets v.
    auto readF = [&](double& out, int missingValue, int* raw = nullptr) {
        int v = 0;
        if (extractInt(f, 1, &t, &s, &p, &v, missingValue) != 0)
            return false;
        lastMissing = t == 0 && s == 0 && v == missingValue;
        out = lastMissing ? QEL::missDOUBLE : v / tenp[p];
        if (raw)
            *raw = v;
        return true;
    };

    // A character below "A" is no version character but the start of the byte count.
    const int version = nextChar(f);
    // The usual end of reading: the previous cast was complete and nothing follows.
    if (version == EOF)
        return 0;
    // That character is the length digit of the byte count, so it is put back for readI and taken
    // off the count again.
    if (version < 'A') {
        std::ungetc(version, f);
        --consumed;
    }
    const bool letterVersion = version >= 'A';

    int bytes = 0;
    if (!readI(bytes) || lastMissing || bytes < 1)
        return 0;
    // The record cannot be longer than what is left of the file.
    if (start >= 0 && importByteSize > 0 && int64_t(bytes) > importByteSize - int64_t(start))
        return 0;
    recordBytes = bytes;

    RCoreMetaData& core = station->coreMetaData();
    int cast = 0;
    if (!readI(cast))
        return 0;
    core.station = QString::number(cast);
    char text[100];
    int length = 2;
    // The country is exactly two characters with no length digit in front.
    if (extractChar(f, 0, &length, text))
        return 0;
    const QString country = QString::fromLatin1(text, 2);
    int cruise = 0;
    if (!readI(cruise))
        return 0;
    const QString cruiseDigits = QStringLiteral("%1").arg(cruise, 6, 10, QLatin1Char('0'));
    const QString prefix = QString::fromLatin1(versionText);
    // Country US and cruise 123 give "WOD_US000123" in the long form. The short form has the
    // country's name after the underscore, or "US" itself if the list lacks it.
    core.cruise = RWodResources::shortCruiseLabels
        ? QStringLiteral("%1_%2").arg(prefix, RWodResources::codeName(RWodResources::countryNames, country))
        : QStringLiteral("%1_%2%3").arg(prefix, country, cruiseDigits);

    int year = 0, month = 0, day = 0;
    if (!readD(4, year) || !readD(2, month) || !readD(2, day))
        return 0;
    if (year != -9999)
        core.year = year;
    if (month != -9999)
        core.month = month;
    // A blank day reads as 0 and is left unset.
    if (day != -9999 && day != 0)
        core.day = day;

    double unused = 0;
    int timeDigits = 0;
    if (!readF(unused, 9999, &timeDigits))
        return 0;
    // Tests the raw digits, not the scaled time, so the precision plays no part in whether the
    // time counts as given.
    if (!lastMissing && timeDigits != 9999 && !(timeDigits >= 9900 && timeDigits <= 9999)) {
        // p is still the precision of the time field here; the next readF overwrites it.
        const double scale = tenp[p];
        const double v = std::fabs(double(timeDigits));
        const double h = std::trunc(v / scale);
        // The hour's fraction in whole seconds, from the digits: minutes are whole numbers, so the
        // minute's fraction goes into the seconds (10.37 h is 10:22:12).
        const double seconds = (v - scale * h) * 3600 / scale;
        const double minute = std::trunc(seconds / 60);
        if (h < 24) {
            core.hour = h;
            core.minute = minute;
            if (seconds > minute * 60)
                core.second = seconds - minute * 60;
        } else if (h == 24 && seconds == 0) {
            core.hour = 0;
            core.minute = 0;
        }
    }

    double latitude = 0, longitude = 0;
    if (!readF(latitude, -9999) || !readF(longitude, -99999))
        return 0;
    core.latitude = latitude;
    core.longitude = longitude;

    int levels = 0;
    if (!readI(levels))
        return 0;
    // A missing level count arrives as -9999 and becomes 0, a cast that readStation passes over.
    levels = std::max(levels, 0);
    // 250 levels still give "B", 251 give "C".
    core.type = levels <= 250 ? QStringLiteral("B") : QStringLiteral("C");

    int profileType = 0, variableCount = 0;
    if (!readD(1, profileType) || !readD(2, variableCount) || !countFits(variableCount))
        return 0;

    QStringList instituteList, instrumentList, methodList, investigatorList;
    auto entryText = [](int position, const QHash<int, QString>* list, double value) {
        // The number shown is the template position plus one, not the file's code: code 8 sits at
        // position 6 and reads "var7 = ...".
        return QStringLiteral("var%1 = %2").arg(position + 1).arg(RWodResources::codeName(list, valueCode(value)));
    };
    codes.clear();
    // Entry 0 stands for depth, so the variables of the cast start at index 1, in the order their
    // columns have at each level.
    codes.push_back(0);
    for (int j = 0; j < variableCount; ++j) {
        int code = 0, variableFlag = 0;
        if (!readI(code) || !readD(1, variableFlag))
            return 0;
        codes.push_back(code);
        // Records without a version letter have no metadata per variable; the next variable code
        // follows at once.
        if (!letterVersion)
            continue;
        int metaCount = 0;
        if (!readI(metaCount) || !countFits(std::max(metaCount, 0), 2))
            return 0;
        const int position = templatePosition(code);
        for (int m = 0; m < metaCount; ++m) {
            int metaCode = 0;
            double value = 0;
            if (!readI(metaCode) || !readF(value, -9999))
                return 0;
            // Skipped only after both fields have been read, since the position in the file has to
            // advance either way.
            if (position < 0 || value == QEL::missDOUBLE)
                continue;
            if (metaCode == 4)
                instituteList << entryText(position, RWodResources::instituteNames, value);
            else if (metaCode == 5)
                instrumentList << entryText(position, RWodResources::instrumentNames, value);
            else if (metaCode == 6)
                methodList << entryText(position, RWodResources::methodNames, value);
        }
    }

    // Character data.
    QString origCruise, origStation;
    int total = 0;
    if (!readI(total))
        return 0;
    if (total > 0) {
        if (!countFits(total))
            return 0;
        // Taken after the total itself has been read, so the total is measured against the
        // characters behind it.
        const int64_t sectionStart = consumed;
        int entries = 0;
        if (!readD(1, entries) || !countFits(std::max(entries, 0)))
            return 0;
        for (int e = 0; e < entries; ++e) {
            int type = 0;
            if (!readD(1, type))
                return 0;
            if (type == 1 || type == 2) {
                int n = 0;
                if (!readD(2, n) || !countFits(std::max(n, 0)) || extractChar(f, 0, &n, text))
                    return 0;
                const QString value = QString::fromLatin1(text, n);
                (type == 1 ? origCruise : origStation) = value;
            } else if (type == 3) {
                int n = 0;
                if (!readD(2, n) || !countFits(std::max(n, 0), 2))
                    return 0;
                for (int k = 0; k < n; ++k) {
                    int variable = 0, investigator = 0;
                    if (!readI(variable) || !readI(investigator))
                        return 0;
                    const int position = templatePosition(variable);
                    if (position >= 0)
                        investigatorList << entryText(position, RWodResources::piNames, investigator);
                }
            } else {
                // An entry of a kind we do not know: its layout is unknown, so the rest of the
                // section is passed over by its byte count.
                const int64_t rest = total - (consumed - sectionStart);
                // With a total of 40 and 12 characters read since the section start, 28 are
                // skipped. If the total is already used up, nothing is.
                if (!countFits(std::max<int64_t>(rest, 0)))
                    return 0;
                for (int64_t k = 0; k < rest; ++k)
                    if (nextChar(f) == EOF)
                        return 0;
                break;
            }
        }
    }

    // The secondary and the biological header share their start: byte total, entry count, then
    // code and value per entry. -1 when the header cannot be read, else whether it is there.
    auto headerEntries = [&](const std::function<void(int, double)>& take) {
        int total = 0, entries = 0;
        if (!readI(total))
            return -1;
        if (total <= 0)
            return 0;
        if (!countFits(total) || !readI(entries) || !countFits(std::max(entries, 0), 2))
            return -1;
        for (int e = 0; e < entries; ++e) {
            int code = 0;
            double value = 0;
            if (!readI(code) || !readF(value, -9999))
                return -1;
            // Missing values are not handed on, so the texts filled by the callback stay empty for
            // them.
            if (value != QEL::missDOUBLE)
                take(code, value);
        }
        return 1;
    };

    QString project, platform, institute, bottomDepth, depthFix;
    const int secondary = headerEntries([&](int code, double value) {
        switch (code) {
        case 2:
            project = RWodResources::codeName(RWodResources::projectNames, valueCode(value));
            break;
        case 3:
            platform = RWodResources::codeName(RWodResources::platformNames, valueCode(value));
            break;
        case 4:
            institute = RWodResources::codeName(RWodResources::instituteNames, valueCode(value));
            break;
        case 10:
            bottomDepth = QString::number(value, 'g', 6);
            break;
        case 54:
            depthFix = RWodResources::codeName(RWodResources::depthFixNames, valueCode(value));
            break;
        default:
            break;
        }
    });
    if (secondary < 0)
        return 0;

    // The biological header is read past.
    const int biology = headerEntries([](int, double) {});
    if (biology < 0)
        return 0;
    // Nothing here is kept, yet each field must be decoded to find where the profile begins. With
    // a version letter an entry has two flags instead of one.
    if (biology > 0) {
        int sets = 0;
        if (!readI(sets) || !countFits(std::max(sets, 0)))
            return 0;
        for (int k = 0; k < sets; ++k) {
            int n = 0;
            if (!readI(n) || !countFits(std::max(n, 0), 3))
                return 0;
            for (int e = 0; e < n; ++e) {
                int code = 0, flag = 0;
                double value = 0;
                if (!readI(code) || !readF(value, -9999) || !readD(1, flag))
                    return 0;
                if (letterVersion && !readD(1, flag))
                    return 0;
            }
        }
    }

    // Meta values beyond the core ones.
    const QELCollectionInfo* info = station->collectionInfo();
    const int metaCount = info ? info->metaVarCount() : 0;
    const QString joiner = QStringLiteral(" | ");
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        // Targets below 11 are the core values, already set through coreMetaData.
        if (it.key() < 11 || it.key() >= metaCount || !it.value())
            continue;
        const RImportVariable* v = it.value()->importVariable();
        QString value;
        if (!v) {
            value = it.value()->defaultText();
        } else {
            switch (v->type()) {
            case QELVariable::METABOTDEPTH:
                value = bottomDepth;
                break;
            case QELVariable::METAEXTRACRUISEINFO:
                value = country + cruiseDigits;
                break;
            case QELVariable::METAORIGCRUISE:
                value = origCruise;
                break;
            case QELVariable::METAORIGSTATION:
                value = origStation;
                break;
            case QELVariable::METAINVESTIGATOR:
                value = investigatorList.join(joiner);
                break;
            case QELVariable::METAPROJECT:
                value = project;
                break;
            case QELVariable::METAPLATFORM:
                value = platform;
                break;
            case QELVariable::METAINSTITUTION:
                // Institutes named for single variables take precedence over the one given for the
                // whole cast.
                value = instituteList.isEmpty() ? institute : instituteList.join(joiner);
                break;
            case QELVariable::METAINSTRUMENTS:
                value = instrumentList.join(joiner);
                break;
            case QELVariable::METAMETHODINFO:
                value = methodList.join(joiner);
                break;
            case QELVariable::METACASTINFO:
                value = core.station;
                break;
            case QELVariable::METADEPTHCORRECTIONINFO:
                value = depthFix;
                break;
            default:
                break;
            }
        }
        station->setMetaValue(it.key(), value, dfltFlag, nullptr);
    }

    // Profile data: every level costs at least one character per value read, so the level
    // count is bounded by the record's own bytes before anything is reserved for it.
    const bool depthRead = profileType == 0 || version == 'C';
    const int64_t perLevel = std::max<int64_t>(1, variableCount + (depthRead ? 1 : 0));
    // The second test keeps the byte size of a region, levels times 8, within an int.
    if (!countFits(levels, perLevel) || levels > INT_MAX / int(sizeof(double)))
        return 0;
    for (int code : codes)
        if (!values->request(code, levels * int(sizeof(double))) || !flags->request(code, levels * int(sizeof(int))))
            return 0;
    // Addresses are fetched after the last request, so a request that moves memory cannot leave a
    // stale pointer here.
    std::vector<double*> valueArrays(codes.size());
    std::vector<int*> flagArrays(codes.size());
    for (size_t j = 0; j < codes.size(); ++j) {
        valueArrays[j] = reinterpret_cast<double*>(values->regionAddress(codes[j]));
        flagArrays[j] = reinterpret_cast<int*>(flags->regionAddress(codes[j]));
        // The level loop writes only what the record holds, so missing values and their flags rely
        // on this filling.
        std::fill(valueArrays[j], valueArrays[j] + levels, QEL::missDOUBLE);
        std::fill(flagArrays[j], flagArrays[j] + levels, dfltDigit);
    }
    auto readFlag = [&](int* out) {
        int flag = 0;
        if (!readD(1, flag))
            return false;
        if (out)
            *out = flag >= 0 && flag <= 9 ? flag : dfltDigit;
        int originatorFlag = 0;
        // The originator's flag is read only to move past it.
        return !letterVersion || readD(1, originatorFlag);
    };
    for (int level = 0; level < levels; ++level) {
        if (depthRead) {
            double depth = 0;
            if (!readF(depth, -9999) || !readFlag(&flagArrays[0][level]))
                return 0;
            valueArrays[0][level] = depth;
        } else {
            // Levels beyond the 40 listed depths get a missing depth.
            valueArrays[0][level] = level < 40 ? sdepth[level] : QEL::missDOUBLE;
        }
        for (size_t j = 1; j < codes.size(); ++j) {
            double value = 0;
            if (!readF(value, -9999))
                return 0;
            // A missing value has no flags behind it; reading one would eat the start of the next
            // column.
            if (lastMissing)
                continue;
            valueArrays[j][level] = value;
            if (!readFlag(&flagArrays[j][level]))
                return 0;
        }
    }

    // The containers need room for the levels before the loop fills them; those that are too small
    // are passed over.
    station->setSampleCount(levels);
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        const RNcConnection c(*this, it, station, QELQualityFlagSet::WOD, false);
        RVarDataContainer* container = c.container;
        if (!container || int(container->values.size()) < levels || container->flags.size() < levels)
            continue;
        if (!c.importVar) {
            std::fill(container->values.begin(), container->values.begin() + levels, c.defaultValue);
            // A default is a value, not checked; without one the samples stay missing.
            if (c.defaultValue != QEL::missDOUBLE)
                std::fill(container->flags.begin(), container->flags.begin() + levels, c.defaultFlag);
        } else {
            const double* v = reinterpret_cast<const double*>(values->regionAddress(c.infileID));
            const int* q = reinterpret_cast<const int*>(flags->regionAddress(c.infileID));
            // A variable this cast does not have has no region of sufficient length, and its
            // samples stay as they are.
            if (!v || !q || values->regionLength(c.infileID) < levels * int(sizeof(double)))
                continue;
            char mapped[10];
            // The ten possible digits are translated once per variable, so the sample loop only
            // looks them up.
            for (int d = 0; d < 10; ++d)
                mapped[d] = wodSet.mapTo(char('0' + d), c.qfSet);
            for (int k = 0; k < levels; ++k) {
                // Scaling the missing mark would turn it into an ordinary number, so it is left
                // out.
                if (v[k] != QEL::missDOUBLE)
                    container->values[size_t(k)] = v[k] * c.factor + c.offset;
                // The index stays within 0 to 9 because readFlag and the default digit allow
                // nothing else.
                container->flags[k] = mapped[q[k]];
            }
        }
        container->updateNonMissDataCount();
    }

    int c;
    // Skips whatever is left of the last line, so the next call starts on the next record. Running
    // into the end here also makes isAtEnd true.
    while ((c = getc_unlocked(f)) != EOF && c != '\n') {
    }
    levelCount = levels;
    return bytes;
}
