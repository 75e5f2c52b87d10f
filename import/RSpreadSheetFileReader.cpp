/*
 * Works out how a delimited text file is laid out before its data is read. analyzeImportFile
 * drives the work: it scans the leading "//" lines for declarations, takes the first other
 * non-blank line as the column labels, picks the separator and, for a single file whose labels do
 * not explain themselves, asks the user. The small parsers here feed that scan and leave their
 * results in the reader's fields, which the dialogs and the import variables then work from. The
 * name and unit lists are derived from the labels and have to be rebuilt whenever those change.
 */
#include "import/RSpreadSheetFileReader.h"

#include "collection/DataValues.h"
#include "collection/QELCollection.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "collops/RMetaVarInfoSet.h"
#include "dialogs/import/DlgImportVarEditor.h"
#include "dialogs/import/DlgSpreadSheetProperties.h"
#include "dialogs/variables/DlgCollProperties.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "util/CNVINFO.h"
#include "util/ColumnSeparators.h"
#include "util/Formatting.h"
#include "util/NumericRanges.h"
#include "util/RMessageList.h"
#include "util/TextRecords.h"
#include "util/Utf8OrLatin1Codec.h"
#include "util/host/RMainWindowServices.h"

#include <QFile>
#include <QMetaEnum>
#include <QTextCodec>

namespace {

const QString msgBinary = QStringLiteral("Binary content found (line=%1). File discarded.");
const QString msgEncoding = QStringLiteral("Unknown encoding '%1' (line=%2). The current encoding is kept.");
const QString msgOtherEncoding
    = QStringLiteral("Encoding '%1' (line=%2) differs from the one declared before. The first declaration is kept.");
const QString msgTextLength = QStringLiteral("Text length %1 outside 1 to 65535 (line=%2). Declaration ignored.");

// The value of key in a header line: up to the next "<" after the key, or the line's end.
bool headerValue(const QString& line, const QString& key, QString& value)
{
    const int at = line.indexOf(key);
    if (at < 0)
        return false;
    const int from = at + key.size();
    // The search starts one character after the key's own "<". For "//<Encoding>UTF-8</Encoding>"
    // the key is at 2, the value starts at 12 and the next "<" is at 17, which gives "UTF-8".
    const int end = line.indexOf(QLatin1Char('<'), at + 1);
    value = end < 0 ? line.mid(from) : line.mid(from, std::max(0, end - from));
    return true;
}

// E must be an enum registered with Qt's meta-object system. An empty or unknown name gives the
// fallback, so a misspelt attribute never stops the import.
template <typename E>
int enumValue(const QString& name, int fallback)
{
    bool ok = false;
    const int v = QMetaEnum::fromType<E>().keyToValue(name.toLatin1().constData(), &ok);
    return ok ? v : fallback;
}

// The file begins with a byte-order mark, which fixes its encoding.
bool hasByteOrderMark(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than three bytes just gives a shorter array, which startsWith handles.
    const QByteArray head = f.read(3);
    return head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

// The forms ask through the installed window; the importer's own stands in while they run, so
// that its answers hold as they do for the association forms.
class InstalledWindow
{
public:
    // The window installed so far is remembered before it is replaced, so the destructor can put
    // it back. A null window leaves the installed one in place.
    explicit InstalledWindow(RMainWindowServices* window) : previous(RMainWindowServices::installed())
    {
        if (window)
            RMainWindowServices::install(window);
    }
    ~InstalledWindow() { RMainWindowServices::install(previous); }
    // A copy would run the restoring destructor a second time, so copying is ruled out.
    InstalledWindow(const InstalledWindow&) = delete;
    InstalledWindow& operator=(const InstalledWindow&) = delete;

private:
    RMainWindowServices* previous;
};

} // namespace

RSpreadSheetFileReader::RSpreadSheetFileReader(RImporter* importer, const QString& userFilePath,
                                               const QString& importFilePath, double positionTolerance,
                                               double timeTolerance)
    : RFileReader(importer, userFilePath, importFilePath),
      textFile(std::make_unique<RTextFile>(importPath.isEmpty() ? userPath : importPath, utf8OrLatin1Codec())),
      positionTolerance(positionTolerance), timeTolerance(timeTolerance)
{
}

// Defined here, where RTextFile is a complete type, as the deleter of the owning unique_ptr needs.
RSpreadSheetFileReader::~RSpreadSheetFileReader() = default;

void RSpreadSheetFileReader::setStationBreakPrms(double position, double time)
{
    positionTolerance = position;
    timeTolerance = time;
}

// Keeps the values in the order they were first seen. A value that isDifferent cannot tell from a
// stored one is dropped, so the -999 that analyzeImportFile adds does not double one declared in
// the file.
void RSpreadSheetFileReader::appendMissingValueIndicator(double value)
{
    for (double v : missingValues)
        if (!isDifferent(v, value, 1e-9))
            return;
    missingValues.append(value);
}

// The name counts only at the start of the text or after white space. In sub_label="a" label="b",
// a search for label skips the hit at 4, which follows "_", and takes the one at 14, giving "b". A
// missing attribute or closing quote gives dflt, but an attribute that is present and empty gives
// an empty string.
QString RSpreadSheetFileReader::attrValue(const QString& text, const QString& name, const QString& dflt)
{
    const QString key = name + QStringLiteral("=\"");
    int at = text.indexOf(key);
    while (at > 0 && !text.at(at - 1).isSpace())
        at = text.indexOf(key, at + 1);
    if (at < 0)
        return dflt;
    const int from = at + key.size();
    const int end = text.indexOf(QLatin1Char('"'), from);
    if (end < 0)
        return dflt;
    return text.mid(from, end - from);
}

// Cuts at the last "/v" in either case, so "ABC/v1/V3" becomes "ABC/v1". Text without one comes
// back unchanged.
QString RSpreadSheetFileReader::chopVersionSuffix(const QString& text)
{
    const int at = text.lastIndexOf(QLatin1String("/v"), -1, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

void RSpreadSheetFileReader::appendVarPropertiesFromLine(const QString& line)
{
    // The attributes follow the declaration's tag.
    QString text = line.mid(2);
    // Cutting the tag off puts a first attribute written directly after ">" at position 0, where
    // attrValue accepts it. Left in place, the ">" before the name is no white space and the
    // attribute would be passed over.
    for (const QLatin1String tag : {QLatin1String("<MetaVariable>"), QLatin1String("<DataVariable>")}) {
        const int at = text.indexOf(tag);
        if (at >= 0) {
            text = text.mid(at + tag.size());
            break;
        }
    }
    const QString label = attrValue(text, QStringLiteral("label"), QString());
    // "TEXT:21" splits into the type "TEXT" and the length 21. Splitting an empty value still
    // gives one empty part, so at(0) is valid and the type falls back to FLOAT.
    const QStringList valueParts = attrValue(text, QStringLiteral("value_type"), QStringLiteral("FLOAT")).split(':');
    const auto valueType = QELVariable::ValueType(enumValue<QELVariable::ValueType>(valueParts.at(0), QELVariable::FLOAT));
    // Stays 4 only for a TEXT type that does not split into exactly two parts; the other types get
    // their size from DataValues.
    int byteSize = 4;
    if (valueType == QELVariable::TEXT) {
        if (valueParts.size() == 2) {
            bool ok = false;
            const int length = valueParts.at(1).trimmed().toInt(&ok);
            // The length is allocated for every sample.
            if (!ok || length < 1 || length > 65535) {
                if (RMessageList* m = importer ? importer->messageList() : nullptr)
                    m->appendWarningMsg(msgTextLength.arg(valueParts.at(1)).arg(textFile->currentLineNumber()));
                // Leaving before the inserts means the label has no declared properties at all,
                // rather than some with a wrong size.
                return;
            }
            byteSize = length;
        }
    } else {
        byteSize = DataValues::valueByteSize(valueType, 0);
    }
    // The default of 2 holds only when the attribute is missing; a value that is not a number
    // becomes 0.
    const int decimals = attrValue(text, QStringLiteral("significant_digits"), QStringLiteral("2")).toInt();
    const auto qfScheme = QELQualityFlagSet::QFSetID(
        enumValue<QELQualityFlagSet::QFSetID>(attrValue(text, QStringLiteral("qf_schema"), QStringLiteral("QEL")), 0));
    const QString comment = attrValue(text, QStringLiteral("comment"), QString());
    QELVariable::VarType varType = QELVariable::BASIC;
    if (line.contains(QLatin1String("<MetaVariable>"))) {
        const QString name = attrValue(text, QStringLiteral("var_type"), QStringLiteral("METABASIC"));
        // A missing, empty or unknown var_type ends up as METABASIC. The resulting type, not the
        // tag, then decides which of the two declaration tables gets the entry.
        varType = name.isEmpty() ? QELVariable::METABASIC
                                 : QELVariable::VarType(enumValue<QELVariable::VarType>(name, QELVariable::METABASIC));
    }
    const bool primary = line.contains(QLatin1String("is_primary_variable=\"T\""));
    const RVarProperties properties(varType, valueType, byteSize, qfScheme, decimals, comment, primary);
    (QELVariable::isMetaVar(varType) ? metaDeclarations : dataDeclarations).insert(label, properties);
    varProperties.insert(label, properties);
}

// Keeps both lists parallel to labels, index by index, so it has to run after every change to
// labels.
void RSpreadSheetFileReader::setColumnNameAndUnitLabels()
{
    nameLabels.clear();
    unitsLabels.clear();
    for (const QString& label : labels) {
        const QELCompositeLabel composite(label);
        nameLabels << composite.nameLabel();
        unitsLabels << composite.unitLabel();
    }
}

// One label may match several types and another none, so positions in the result do not correspond
// to columns.
QList<QELVariable::VarType> RSpreadSheetFileReader::metaVarTypesFrom(const QStringList& columnLabels, bool exact)
{
    static const RMetaVarInfoSet all(RMetaVarInfoSet::Mandatory | RMetaVarInfoSet::Optional | RMetaVarInfoSet::Aliases);
    QList<QELVariable::VarType> types;
    for (const QString& label : columnLabels)
        for (int index : all.matchingIndexList(label, exact))
            types << all.varTypeAt(index);
    return types;
}

// Order, duplicates and further types do not matter; a single required type that is absent makes
// the result false.
bool RSpreadSheetFileReader::containsRequiredMetaTypes(const QList<QELVariable::VarType>& types)
{
    for (QELVariable::VarType t : {QELVariable::METACRUISE, QELVariable::METASTATION, QELVariable::METALATITUDE,
                                   QELVariable::METALONGITUDE, QELVariable::METAYEAR, QELVariable::METAMONTH,
                                   QELVariable::METADAY})
        if (!types.contains(t))
            return false;
    return true;
}

void RSpreadSheetFileReader::checkForGenericSpreadSheet()
{
    if (labels.size() < 7)
        return;
    genericSpreadSheet = containsRequiredMetaTypes(metaVarTypesFrom(labels, true));
}

// Returns the number of labels, or 0 when the units line has too few columns. A negative
// unitsLineNumber means that the units are part of the header line. On 0 the labels and the lists
// derived from them keep their earlier contents, while headerLine and unitsLine already hold the
// new numbers.
int RSpreadSheetFileReader::setHeaderAndUnitsLines(RMessageList* messages, int headerLineNumber,
                                                   const QString& headerText, int unitsLineNumber,
                                                   const QString& unitsText)
{
    headerLine = headerLineNumber;
    unitsLine = unitsLineNumber < 0 ? headerLineNumber : unitsLineNumber;
    QString header = headerText;
    const QString quote = textFile->enclosingQuoteString();
    if (headerLine == unitsLine) {
        labels = splitString(header, columnSeparator, quote);
    } else {
        QString units = unitsText;
        const QStringList names = splitString(header, columnSeparator, quote);
        const QStringList unitParts = splitString(units, columnSeparator, quote);
        // The loop below reads one unit per name, so a shorter units line would be indexed past
        // its end. Surplus units are ignored.
        if (unitParts.size() < names.size()) {
            if (messages)
                messages->appendErrorMsg(msgTFUNITS.arg(unitsLine));
            return 0;
        }
        labels.clear();
        for (int i = 0; i < names.size(); ++i) {
            const QString u = unitParts.at(i).trimmed();
            // "Depth" with the unit "m" becomes "Depth [m]", and with a blank unit stays "Depth",
            // so both layouts leave labels in one form for setColumnNameAndUnitLabels.
            labels << (u.isEmpty() ? names.at(i).trimmed() : QStringLiteral("%1 [%2]").arg(names.at(i).trimmed(), u));
        }
    }
    setColumnNameAndUnitLabels();
    return labels.size();
}

// The caller must pass a message list, which is used without a null check, and must initialise
// confirmed, which is only ever set to true here. False means that the file was unsuitable or the
// user cancelled.
bool RSpreadSheetFileReader::analyzeImportFile(RMessageList* messages, bool singleFile, bool newCollection,
                                               bool batchMode, bool& confirmed)
{
    const bool fixedByMark = hasByteOrderMark(textFile->fullFilePath());
    QTextCodec* codec = utf8OrLatin1Codec();
    QString headerText;
    int headerNumber = -1;
    // The first declaration that names a known codec holds; switching at every later one could
    // reopen the file for ever.
    int declaredLine = -1;
    QTextCodec* declared = nullptr;
    bool restart = true;
    while (restart) {
        restart = false;
        textFile->setCodec(codec);
        if (!textFile->open()) {
            messages->appendErrorMsg(msgNOPEN);
            return false;
        }
        // Each pass starts from empty results, because the lines before the encoding declaration
        // are read again after a restart.
        encoding.clear();
        missingValues.clear();
        varProperties.clear();
        metaDeclarations.clear();
        dataDeclarations.clear();
        headerNumber = -1;
        while (!textFile->atEnd()) {
            const QString line = textFile->readLine();
            if (line.contains(QChar(0))) {
                messages->appendErrorMsg(msgBinary.arg(textFile->currentLineNumber()));
                textFile->close();
                return false;
            }
            if (line.trimmed().isEmpty())
                continue;
            // The first non-blank line without "//" ends the scan, so declarations count only
            // above the column labels.
            if (!line.startsWith(QLatin1String("//"))) {
                headerText = line;
                headerNumber = textFile->currentLineNumber();
                break;
            }
            QString value;
            if (headerValue(line, QStringLiteral("<Encoding>"), value)) {
                const QString name = value.trimmed();
                const int number = textFile->currentLineNumber();
                QTextCodec* named = QTextCodec::codecForName(name.toLatin1());
                if (!named) {
                    if (!declared)
                        encoding = name;
                    messages->appendWarningMsg(msgEncoding.arg(name).arg(number));
                } else if (!declared || number == declaredLine) {
                    // The line number lets the same declaration through again on the second pass,
                    // where encoding has been cleared and must be set anew. The codec then matches
                    // already, so no further restart follows.
                    encoding = name;
                    declared = named;
                    declaredLine = number;
                    // With a byte-order mark the declared name is still recorded, but the file is
                    // not read again with that codec.
                    if (named != codec && !fixedByMark) {
                        // The lines read so far are plain ASCII keys; read the file again with the codec.
                        codec = named;
                        restart = true;
                        break;
                    }
                } else if (named != declared) {
                    messages->appendWarningMsg(msgOtherEncoding.arg(name).arg(number));
                }
            }
            if (headerValue(line, QStringLiteral("<MetaVariable>"), value)
                || headerValue(line, QStringLiteral("<DataVariable>"), value)) {
                appendVarPropertiesFromLine(line);
            } else if (headerValue(line, QStringLiteral("<DataField>"), value)) {
                dataField = QELCollection::dataFieldID(value.trimmed());
            } else if (headerValue(line, QStringLiteral("<DataType>"), value)) {
                dataType = QELCollection::dataTypeID(value.trimmed());
            } else if (headerValue(line, QStringLiteral("<MissingValueIndicators>"), value)) {
                // "-999 n/a -1e10" adds two values; the part that is not a number is skipped.
                for (const QString& part : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const double v = part.toDouble(&ok);
                    if (ok)
                        appendMissingValueIndicator(v);
                }
            }
        }
    }
    // Has to be asked before close. A header that is also the last line has no data below it and
    // is rejected like a missing one.
    const bool lastLine = textFile->atEnd();
    textFile->close();
    if (headerNumber < 0 || lastLine) {
        messages->appendErrorMsg(msgOCMT);
        return false;
    }
    // Added after the loop, since each pass clears the list; declared values therefore come first.
    appendMissingValueIndicator(-999);
    headerLine = unitsLine = headerNumber;
    firstDataLine = headerNumber + 1;

    // The first candidate with more than 7 columns, or with more than every one before it.
    const int candidates = importFileName().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? 3 : 2;
    const QString quote = QStringLiteral("\"");
    columnSeparator = QLatin1Char('\t');
    int best = 0;
    for (int c = 0; c < candidates; ++c) {
        // splitString works on a copy, so headerText is intact for the next candidate and for the
        // final split.
        QString copy = headerText;
        const int n = splitString(copy, QChar(csciSS[c].separator), quote).size();
        // With 1 column for the first candidate and 5 for the second, the second is taken and the
        // search ends. With 5 and 5 the second is not better, and if no later one is, the tab set
        // above stays.
        if (n > 7 || (c > 0 && n > best)) {
            columnSeparator = QChar(csciSS[c].separator);
            break;
        }
        best = std::max(best, n);
    }
    labels = splitString(headerText, columnSeparator, quote);
    setColumnNameAndUnitLabels();
    checkForGenericSpreadSheet();

    bool dialogShown = false;
    RMainWindowServices* window = importer ? importer->window() : nullptr;
    // A named object, so the window stays installed for all the dialogs below and is put back on
    // each return path.
    const InstalledWindow asking(window);
    // A generic file needs no questions. A single file that is not generic goes on without a
    // dialog in batch mode, and one among several files is refused with a warning.
    if (singleFile && !batchMode && !genericSpreadSheet) {
        DlgSpreadSheetProperties properties(window, this, messages);
        if (properties.exec() == 0)
            return false;
        dialogShown = true;
    } else if (!singleFile && !genericSpreadSheet) {
        messages->appendWarningMsg(msgNGSPR);
        return false;
    }
    if (!createImportVarsFromImportFile(messages, nullptr))
        return false;
    QELCollectionInfo* info = collectionInfoFromImportFile();
    if (!info || !info->isValid())
        return false;
    bool result = true;
    if (dialogShown && newCollection) {
        // The variables the user shapes are the ones the new collection gets.
        int primary = info->primaryVarID();
        // The editor is given the info's own variable lists, but the primary variable only as a
        // local copy, which is written back once the user accepts.
        DlgImportVarEditor editor(window, this, info->metaVarsPtr(), info->dataVarsPtr(), &primary);
        result = editor.exec() != 0;
        if (result) {
            info->setPrimaryVarID(primary);
            DlgCollProperties collProperties(window ? window->mainWidget() : nullptr, *info, true);
            result = collProperties.exec() != 0;
        }
    }
    // Set only when the user saw the properties dialog and accepted every form that followed; an
    // import without dialogs can succeed and leave it untouched.
    if (dialogShown && result)
        confirmed = true;
    return result;
}
