/*
 * Holds what the readers of WHP exchange text files share: label tables for the whole process, the
 * turning of a label line into import variables, and the turning of a data row into sample values.
 * The tables come from an XML settings file and have to be loaded before createImportVars, which
 * renames columns and leaves out metadata and error columns by them. openAtKeyLine and
 * setLabelLines find the label, units and first data lines, on which createImportVars and
 * prepareReadyRead depend. prepareReadyRead leaves the first data row pending, and pendingField,
 * fileFlag and extractDataValues work on that one row. Tables and registered casts are static
 * state common to all readers.
 */
#include "import/readers/RWhpFileReader.h"

#include "util/QEL.h"
#include "collection/QELCollectionInfo.h"
#include "collection/QELCompositeLabel.h"
#include "collops/RCollection.h"
#include "import/RImportStation.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"
#include "import/ValueExtraction.h"
#include "import/netcdf/RNcFileReader.h"
#include "import/readers/ImportComments.h"
#include "util/Formatting.h"
#include "util/RMessageList.h"
#include "util/XmlHelpers.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTextCodec>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr double miss = QEL::missDOUBLE;

// Keys differ in case handling: substitutions are stored under the upper-cased alias, errorLabels
// under the base label exactly as the settings write it, so look-ups must fold the first and not
// the second.
struct WhpTables
{
    QString path;
    QHash<QString, QString> substitutions;
    QHash<QString, QString> errorLabels;
    QStringList metaLabels;
    QStringList descriptorLabels;
    // The casts of each station by user file, cruise and station number.
    QHash<QString, QSet<QString>> casts;
};

// The line feeds keep the parts apart: cruise "A1" with station "2" and cruise "A" with station
// "12" would otherwise give the same key.
QString castKey(const QString& userFile, const QString& cruise, const QString& station)
{
    return userFile + QLatin1Char('\n') + cruise + QLatin1Char('\n') + station;
}

// A function-local static is built at the first call, so the tables can be used whatever the order
// in which other static objects are initialized.
WhpTables& tables()
{
    static WhpTables t;
    return t;
}

// A name and units folded as the look-ups of variables by label compare them: labels that such a
// look-up finds equal have equal keys.
using LabelKey = QPair<QString, QString>;

LabelKey labelKey(const QString& name, const QString& units)
{
    return LabelKey(caseFoldedText(name), caseFoldedText(units));
}

// Splits a label such as "NAME [UNIT]" into its two parts first, so that its key can be compared
// with one made from a variable's separate name and units.
LabelKey compositeLabelKey(const QString& label)
{
    const QELCompositeLabel composite(label);
    return labelKey(composite.nameLabel(true), composite.unitLabel());
}

// A template's data variables, their labels and keys and its key-variable roles, made once for the
// process: every WHP file of every import orders its variables by the same.
struct TemplateTables
{
    QELVarPtrList metaVars;
    QELVarPtrList vars;
    QStringList labels;
    std::vector<LabelKey> keys;
    QELCollectionInfo::KeyVarMap keyVarAssocs;
    ~TemplateTables()
    {
        metaVars.clear();
        vars.clear();
    }
};

// The lock covers the look-up and the filling, so two threads cannot build the same entry. The
// reference stays usable after the lock is released because an entry is not changed once made and
// the map keeps it in place when others are added.
const TemplateTables& templateTables(CollectionTemplate id)
{
    static QMutex mutex;
    static std::map<CollectionTemplate, std::unique_ptr<TemplateTables>> made;
    const QMutexLocker lock(&mutex);
    std::unique_ptr<TemplateTables>& t = made[id];
    if (!t) {
        t = std::make_unique<TemplateTables>();
        t->metaVars = RCollectionTemplates::metaVariablesFor(id, nullptr);
        t->vars = RCollectionTemplates::dataVariablesFor(id);
        for (const QELVariable* v : qAsConst(t->vars)) {
            t->labels.append(v->fullLabel());
            // Keys, labels and vars are filled in step: index i means the same template variable
            // in each, which createImportVars relies on.
            t->keys.push_back(compositeLabelKey(t->labels.last()));
        }
        t->keyVarAssocs = RCollectionTemplates::keyVarAssociationsFor(id);
    }
    return *t;
}

// The "Entry" elements at any depth below the first child element of that name.
QDomNodeList entriesOf(const QDomElement& root, const QString& table)
{
    const QDomElement element = root.firstChildElement(table);
    return element.isNull() ? QDomNodeList() : element.elementsByTagName(QStringLiteral("Entry"));
}

} // namespace

RWhpFileReader::RWhpFileReader(RImporter* importer, const QString& userFilePath, const QString& importFilePath)
    : RFileReader(importer, userFilePath, importFilePath)
{
}

RWhpFileReader::~RWhpFileReader() = default;

// Replaces whatever was loaded before. A file that gives no root element leaves the label tables
// empty but the path set, and entries that lack one of their texts are skipped.
void RWhpFileReader::createWhpResources(const QString& settingsFilePath)
{
    deleteWhpResources();
    WhpTables& t = tables();
    t.path = settingsFilePath;
    const QDomElement root = domDocumentFromFile(settingsFilePath).documentElement();
    if (root.isNull())
        return;
    const auto attr = [](const QDomNode& node, const char* name) {
        return node.toElement().attribute(QString::fromLatin1(name)).trimmed();
    };
    QDomNodeList list = entriesOf(root, QStringLiteral("VarLabelSubstitutions"));
    for (int i = 0; i < list.size(); ++i) {
        // When an alias occurs twice, the later entry wins, since inserting into the hash replaces
        // the value.
        const QString alias = attr(list.at(i), "alias");
        const QString label = attr(list.at(i), "label");
        if (!alias.isEmpty() && !label.isEmpty())
            t.substitutions.insert(alias.toUpper(), label);
    }
    list = entriesOf(root, QStringLiteral("ErrorVarLabels"));
    for (int i = 0; i < list.size(); ++i) {
        const QString base = attr(list.at(i), "baseNameLabel");
        const QString error = attr(list.at(i), "errorNameLabel");
        if (!base.isEmpty() && !error.isEmpty())
            t.errorLabels.insert(base, error);
    }
    list = entriesOf(root, QStringLiteral("MetaVarLabels"));
    for (int i = 0; i < list.size(); ++i)
        if (const QString name = attr(list.at(i), "nameLabel"); !name.isEmpty())
            t.metaLabels.append(name);
    list = entriesOf(root, QStringLiteral("DescriptorVarLabels"));
    for (int i = 0; i < list.size(); ++i)
        if (const QString name = attr(list.at(i), "nameLabel"); !name.isEmpty())
            t.descriptorLabels.append(name);
}

void RWhpFileReader::deleteWhpResources()
{
    // Assigning a fresh object also drops the registered casts, so stationLabel gives plain
    // station numbers until casts are registered again.
    tables() = WhpTables();
}

QString RWhpFileReader::whpSettingsFilePath()
{
    return tables().path;
}

const QHash<QString, QString>& RWhpFileReader::varLabelSubstitutions()
{
    return tables().substitutions;
}

const QHash<QString, QString>& RWhpFileReader::errorVarLabels()
{
    return tables().errorLabels;
}

const QStringList& RWhpFileReader::metaVarLabels()
{
    return tables().metaLabels;
}

const QStringList& RWhpFileReader::descriptorVarLabels()
{
    return tables().descriptorLabels;
}

bool RWhpFileReader::isMetaVarLabel(const QString& label)
{
    // The label is upper-cased but the list is not, so an entry matches here only if the settings
    // write it in upper case.
    return tables().metaLabels.contains(label.toUpper());
}

// Recognizes a flag column by prefix or suffix in any case, for example "SALNTY_FLAG_W" or
// "qf_temp".
bool RWhpFileReader::isQfLabel(const QString& label)
{
    return label.startsWith(QLatin1String("qf"), Qt::CaseInsensitive)
        || label.startsWith(QLatin1String("qv"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_w"), Qt::CaseInsensitive)
        || label.endsWith(QLatin1String("_flag_i"), Qt::CaseInsensitive);
}

// The suffix of the flag column goes before the template: a "_flag_i" column is GTSPP even in a
// bottle file.
QELQualityFlagSet::QFSetID RWhpFileReader::whpQfSchemaID(const QString& flagColumnLabel, CollectionTemplate templateID)
{
    if (flagColumnLabel.endsWith(QLatin1String("_flag_i"), Qt::CaseInsensitive))
        return QELQualityFlagSet::GTSPP;
    return templateID == 18 ? QELQualityFlagSet::WOCEBOTTLE : QELQualityFlagSet::WOCECTD;
}

// Empty and non-numeric fields, infinities and NaN count as missing along with the listed
// indicators.
bool RWhpFileReader::isMissingValue(const QString& field)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return true;
    // Compared as numbers, so "-9", "-9.0" and "-9.000" are all missing while "-9.5" is a value.
    // The small tolerance absorbs rounding only.
    static const double indicators[] = {-999, -900, -9, -9.9999};
    for (double m : indicators)
        if (std::fabs(v - m) < 1e-9)
            return true;
    return false;
}

QString RWhpFileReader::cruiseLabel(const QString& section, const QString& expoCode)
{
    return section.isEmpty() ? expoCode : section + QLatin1Char('_') + expoCode;
}

// Casts are kept as a set, so registering the same cast for each of its rows counts it once.
void RWhpFileReader::registerCast(const QString& userFile, const QString& cruise, const QString& station,
                                  const QString& cast)
{
    tables().casts[castKey(userFile, cruise, station)].insert(cast);
}

// The cast is added only where the station number alone would be ambiguous: station "12" with
// casts "1" and "2" gives "12 cast=2", with one cast just "12". All casts must therefore be
// registered before the first label is made, or early stations would be labelled differently from
// later ones.
QString RWhpFileReader::stationLabel(const QString& userFile, const QString& cruise, const QString& station,
                                     const QString& cast)
{
    if (cast.isEmpty() || tables().casts.value(castKey(userFile, cruise, station)).size() < 2)
        return station;
    return QStringLiteral("%1 cast=%2").arg(station, cast);
}

// Needs the line numbers and labels of setLabelLines and returns false without them. It starts
// afresh on each call, then makes one import variable per data column and puts the variables into
// the template's order.
bool RWhpFileReader::createImportVars(CollectionTemplate templateID, QELQualityFlagSet::QFSetID qfSetID)
{
    if (headerLineNumber <= 0)
        return false;
    // The connectors refer to import variables, so they are detached before the list of these is
    // cleared.
    disconnectTargetVars(dataConnections);
    disconnectTargetVars(metaConnections);
    const QList<QString> errorLabelList = tables().errorLabels.values();
    const QSet<QString> errorColumns(errorLabelList.cbegin(), errorLabelList.cend());
    primaryImportVar = nullptr;
    sampleQFSetID = qfSetID;
    stationQFSetID = qfSetID;
    dataField = QELCollection::Ocean;
    dataType = QELCollection::Profiles;
    clearImportVarList();
    deleteCollectionInfo();

    const TemplateTables& t = templateTables(templateID);
    for (const QELVariable* v : qAsConst(t.metaVars))
        importVars.append(new RImportVariable(*v));

    for (int j = 0; j < labels.size(); ++j) {
        const QString& label = labels[j];
        // Flag and error columns get no variable of their own; they are attached below to the data
        // column they belong to.
        if (tables().metaLabels.contains(label) || isQfLabel(label) || errorColumns.contains(label))
            continue;
        const QString unit = units.value(j).trimmed();
        int flagColumn = -1;
        QELQualityFlagSet::QFSetID scheme = qfSetID;
        // A flag column counts only when it directly follows its data column: with SALNTY in
        // column 4 and SALNTY_FLAG_W in column 5, the variable gets flag column 5. The bound check
        // keeps the last column from looking past the list.
        if (j + 1 < labels.size() && isQfLabel(labels[j + 1])) {
            flagColumn = j + 1;
            scheme = whpQfSchemaID(labels[j + 1], templateID);
        }
        const auto error = tables().errorLabels.constFind(label);
        // Error columns, unlike flag columns, may stand anywhere; indexOf gives -1 when the file
        // has none of that name.
        const int errorColumn = error == tables().errorLabels.cend() ? -1 : labels.indexOf(error.value());
        const QString full = unit.isEmpty() ? label : QStringLiteral("%1 [%2]").arg(label, unit);
        // The alias has to include the units in brackets when the column has any: "ABC" with units
        // "X" is looked up as "ABC [X]". Without a match the file's own label is kept.
        const QString replaced = tables().substitutions.value(full.toUpper(), full);
        RImportVariable* v
            = createImportVar(j, replaced, 2, QELVariable::BASIC, QELVariable::FLOAT, 4, scheme, QString());
        v->setOrigin(j, flagColumn, errorColumn, -1);
        // The first data column, unless a pressure column named ctdprs comes later.
        if (!primaryImportVar || v->nameLabel().compare(QLatin1String("ctdprs"), Qt::CaseInsensitive) == 0)
            primaryImportVar = v;
    }

    QELCollectionInfo* info = collectionInfoFromImportFile();
    if (!info)
        return false;
    // Only the template's labels that can name one of the file's variables take part: the others
    // would have moved nothing, and a file holds a few of the template's hundred.
    QSet<LabelKey> present;
    for (int i = 0; i < info->dataVarCount(); ++i)
        if (const QELVariable* v = info->dataVar(i))
            present.insert(labelKey(v->nameLabel(), v->unitLabel()));
    QStringList front;
    // Maps a template index to the place in the shortened list, -1 for variables the file lacks.
    // If only template variables 0 and 3 of four are present, this becomes {0, -1, -1, 1}.
    std::vector<int> frontIndex(t.keys.size(), -1);
    for (size_t i = 0; i < t.keys.size(); ++i) {
        if (!present.contains(t.keys[i]))
            continue;
        frontIndex[i] = front.size();
        front.append(t.labels.at(int(i)));
    }
    QELCollectionInfo::KeyVarMap keyVarAssocs;
    // The key roles hold template indices and must be renumbered for the shortened list: a role on
    // variable 3 moves to 1 in the example above. Roles without a variable in the file are
    // dropped.
    for (auto it = t.keyVarAssocs.cbegin(); it != t.keyVarAssocs.cend(); ++it)
        if (it.value() >= 0 && size_t(it.value()) < frontIndex.size() && frontIndex[size_t(it.value())] >= 0)
            keyVarAssocs.insert(it.key(), frontIndex[size_t(it.value())]);
    QStringList back;
    for (const QString& label : tables().descriptorLabels)
        if (present.contains(compositeLabelKey(label)))
            back.append(label);
    info->reorderDataVariables(front, back, keyVarAssocs);
    info->applyDataVarProperties(t.vars, qfSetID);
    return true;
}

QString RWhpFileReader::commentsDirPath() const
{
    const RCollection* target = collection();
    return target ? target->commentsDir() : QString();
}

QString RWhpFileReader::cruiseReportDirPath() const
{
    const RCollection* target = collection();
    return target ? target->cruiseReportDir() : QString();
}

// Takes effect once until closeTextFile resets it. Only a text file that cannot be opened makes it
// fail; without a comments file the reading goes on.
bool RWhpFileReader::prepareReadyRead()
{
    if (readPrepared)
        return true;
    RMessageList* messages = importer ? importer->messageList() : nullptr;
    static const QStringList patterns = {QStringLiteral("*.pdf"), QStringLiteral("*.doc"), QStringLiteral("*do.txt")};
    cruiseReportFileNames
        = copyCruiseReports(QFileInfo(userPath).absolutePath(), patterns, cruiseReportDirPath(), messages)
              .join(QStringLiteral(" | "));

    const QString commentsPath = newCommentsFilePath(commentsDirPath(), importPath);
    QFile comments(commentsPath);
    // The name is cleared first and set only after a successful open, so the comments link cannot
    // name a file left from an earlier run.
    commentsFileName.clear();
    if (!commentsPath.isEmpty() && comments.open(QIODevice::WriteOnly | QIODevice::Text))
        commentsFileName = QFileInfo(commentsPath).fileName();

    textFile = std::make_unique<RTextFile>(importPath, QTextCodec::codecForName("UTF-8"));
    if (!textFile->open())
        return false;
    while (!textFile->atEnd() && textFile->currentLineNumber() < firstDataLineNumber) {
        const QString line = textFile->readLine();
        if (comments.isOpen() && textFile->currentLineNumber() < headerLineNumber)
            comments.write((line + QLatin1Char('\n')).toUtf8());
    }
    QString row = textFile->currentLine();
    pendingRow = textFile->currentLineNumber() >= firstDataLineNumber
        ? splitString(row, separator, QStringLiteral("\""))
        : QStringList();
    // A file that ends before its first data line leaves no row pending, so isAtEnd is true
    // straight away.
    rowPending = textFile->currentLineNumber() >= firstDataLineNumber;
    readPrepared = true;
    return true;
}

// The text file is one row ahead of the station reading. Its own end is therefore not enough: the
// last row may still be pending when the file has nothing more to give. An unprepared reader
// counts as at its end.
bool RWhpFileReader::isAtEnd() const
{
    return !readPrepared || (!rowPending && (!textFile || textFile->atEnd()));
}

int RWhpFileReader::permilleRead() const
{
    return textFile ? textFile->permilleRead() : 1000;
}

void RWhpFileReader::closeTextFile()
{
    if (textFile)
        textFile->close();
    rowPending = false;
    // Lets prepareReadyRead open the file again and start from the top.
    readPrepared = false;
}

// A column of -1 and a row too short for the column both give an empty text, which the callers
// treat as a missing value or an absent flag.
QString RWhpFileReader::pendingField(int column) const
{
    return column >= 0 && column < pendingRow.size() ? pendingRow[column].trimmed() : QString();
}

// Falls back to the target's missing flag or the connection's default when the file has no flag
// column or an empty field there. Otherwise the flag is translated from the column's scheme to the
// target's.
char RWhpFileReader::fileFlag(const RConnectionPrms& c, int flagColumn, bool missing) const
{
    const char own = missing ? c.targetVar->missQfVal() : c.defaultFlag;
    if (!c.importVar || flagColumn < 0)
        return own;
    const QString field = pendingField(flagColumn);
    if (field.isEmpty())
        return own;
    // The file's flag, for a missing value as for a present one; a character that is no flag of the
    // column's scheme says nothing.
    const QELQualityFlagSet fileScheme(c.importVar->qfSet().setID());
    // Only the first character counts, so a flag written as "2.0" is read as '2'.
    const char flag = field.at(0).toLatin1();
    if (missing && fileScheme.indexOf(flag) < 0)
        return own;
    return fileScheme.mapTo(flag, c.qfSet.setID());
}

// Appends one entry per usable connection for the pending row, missing or not, so that the
// containers stay in step and index i is the same sample in each. The result tells whether the row
// gave anything but missing values; a default value or default text counts too.
bool RWhpFileReader::extractDataValues(RImportStation* station)
{
    bool any = false;
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it) {
        RNcConnection c(*this, it, station);
        const int column = c.infileID;
        const int flagColumn = c.flagID;
        const int errorColumn = c.errorID;
        if (!c.container || !c.targetVar)
            continue;
        if (!c.isNumeric) {
            const QString text = c.importVar ? pendingField(column) : c.defaultText;
            // Text columns such as bottle numbers carry flags of their own.
            c.container->texts.append(text);
            c.container->appendQfValue(fileFlag(c, flagColumn, text.isEmpty()));
            any = any || !text.isEmpty();
            continue;
        }
        double value = c.defaultValue;
        if (c.importVar) {
            const QString field = pendingField(column);
            // The raw field is tested for missing before any conversion, because the indicators
            // are in the file's units and would no longer be recognized after scaling.
            value = extractDataValue(field, it.value(), isMissingValue(field), miss);
        }
        const char flag = fileFlag(c, flagColumn, value == miss);
        double error = miss;
        if (c.importVar && errorColumn >= 0) {
            const QString field = pendingField(errorColumn);
            // The error gets the factor of the connection like a scale: 0.002 with a factor of
            // 1000 becomes 2. The container is marked as having errors even when this row's error
            // is missing.
            error = isMissingValue(field) ? miss : field.toDouble() * c.factor;
            c.container->hasErrors = true;
        }
        c.container->appendSampleValues(value, flag, error, QString());
        any = any || value != miss;
    }
    const char sampleFlag = station->collectionInfo()
        ? QELQualityFlagSet(station->collectionInfo()->sampleQFSetID()).defaultQfVal(false)
        : '1';
    // Added once per row, after the variables, so that there are as many sample flags as samples.
    station->appendSampleQualityFlag(sampleFlag);
    return any;
}

// The opening quote is allowed for because some programs put a text line in quotes when they save
// it.
bool RWhpFileReader::startsWithKind(const QString& line, const QString& word)
{
    return !line.isEmpty()
        && (line.startsWith(word, Qt::CaseInsensitive)
            || line.startsWith(QLatin1Char('"') + word, Qt::CaseInsensitive));
}

// Checks the kind on the first line, then searches from the second for a line that starts with the
// key. On success the file stays open just behind that line, which is where setLabelLines expects
// it. A failure returns false, with its reason in messages unless that is null.
bool RWhpFileReader::openAtKeyLine(RTextFile& file, const QString& kind, const QString& notKindMessage,
                                   const QString& key, QString& line, RMessageList* messages) const
{
    const auto fail = [messages](const QString& text) {
        if (messages)
            messages->appendErrorMsg(text);
        return false;
    };
    if (!file.open())
        return fail(msgNOPEN);
    if (!startsWithKind(file.readLine(), kind))
        return fail(notKindMessage);
    for (;;) {
        // Tested before each read, so a file without the key ends in an error instead of an
        // endless loop.
        if (file.atEnd())
            return fail(msgUEOF);
        line = file.readLine();
        if (line.startsWith(key, Qt::CaseInsensitive))
            return true;
    }
}

void RWhpFileReader::setLabelLines(RTextFile& file, QString line)
{
    headerLineNumber = file.currentLineNumber();
    unitsLineNumber = headerLineNumber + 1;
    firstDataLineNumber = headerLineNumber + 2;
    // A trailing comma would otherwise give one more column with an empty label. The units need no
    // such care, as createImportVars looks them up by column and takes a missing one as empty.
    if (line.endsWith(QLatin1Char(',')))
        line.chop(1);
    labels = line.split(QLatin1Char(','));
    units = file.readLine().split(QLatin1Char(','));
    file.close();
    for (QString& label : labels)
        label = label.trimmed();
}

// Covers the meta variables from ACCESSIONNUMBERID on and leaves those before it alone. Types
// without a case below get an empty text.
void RWhpFileReader::setLinkMetaValues(RImportStation* station, const QString& depth, const QString& section,
                                       const QString& cast) const
{
    const QELCollectionInfo* info = station->collectionInfo();
    for (auto it = metaConnections.cbegin(); it != metaConnections.cend(); ++it) {
        const QELVariable* target = info ? info->metaVar(it.key()) : nullptr;
        if (it.key() < QELVariable::ACCESSIONNUMBERID || !target)
            continue;
        QString text;
        // The file's columns of the same names, whatever kind of meta variable takes them.
        const RImportVariable* source = it.value() ? it.value()->importVariable() : nullptr;
        const QString name = source ? source->nameLabel() : QString();
        // Decided by the name of the source column before the type is looked at, so a link or
        // depth variable connected to SECT_ID receives the section too.
        if (name == QLatin1String("SECT_ID") || name == QLatin1String("CASTNO")) {
            text = name == QLatin1String("SECT_ID") ? section : cast;
            station->setMetaValue(it.key(), text, target->defaultQfVal(), nullptr);
            continue;
        }
        switch (target->type()) {
        case QELVariable::METACRUISEREPORTLINK:
            text = cruiseReportFileNames;
            break;
        case QELVariable::METACOMMENTSLINK:
            text = commentsFileName;
            break;
        case QELVariable::METABOTDEPTH:
            // An indicator such as "-999" leaves the text empty, so it is not stored as a depth.
            if (!depth.isEmpty() && !isMissingValue(depth))
                text = depth;
            break;
        default:
            break;
        }
        station->setMetaValue(it.key(), text, target->defaultQfVal(), nullptr);
    }
}

// Belongs after the last row of the station, since the counts cover what the containers hold at
// that moment. Connections whose key is no container index are passed over.
void RWhpFileReader::updateNonMissDataCounts(RImportStation* station) const
{
    for (auto it = dataConnections.cbegin(); it != dataConnections.cend(); ++it)
        if (it.key() >= 0 && it.key() < int(station->varDataContainers().size()))
            station->varDataContainerAt(it.key()).updateNonMissDataCount();
}
