/*
 * Compares the lists, counts, schemes, key variable associations and name lookups that
 * RCollectionTemplates delivers with a tab-separated expectation file. The file is parsed once, on
 * first use, into one Expected object shared by the tests. Parsing has two stages: lines are
 * collected first, then the list names used by the data and meta lines are resolved, so a list may
 * stand below the line that uses it. The tests that loop over the parsed rows first assert that
 * there are some, since an empty section would otherwise pass unnoticed. Untabled ids and
 * definitions read from a collection on disk are checked against values written in the tests.
 */
#include "collops/RCollectionTemplates.h"

#include "CollectionFixture.h"
#include "TestPaths.h"
#include "collops/RMetaVarInfoSet.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMetaEnum>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <vector>

namespace {
using V = QELVariable;
using Q = QELQualityFlagSet;
using C = QELCollection;
using T = RCollectionTemplates;

// The expected templates are kept in a data file written apart from the program's tables, so
// that a change to a table shows up here instead of being copied into the test.
struct VarRow
{
    QString label, units, comment;
    int decimals;
    V::ValueType valueType;
    int scheme; // -1: the template's
};

// A meta variable that a template adds after the standard ones.
struct MetaRow
{
    // When true, the row holds expectations for label and varType alone; the remaining fields are
    // filler and must not be compared.
    bool fromCatalogue;
    QString label, comment;
    V::VarType varType;
    V::ValueType valueType;
    int byteSize, decimals;
};

struct TemplateRow
{
    CollectionTemplate id;
    C::DataType dataType;
    Q::QFSetID sampleScheme, stationScheme;
    int metaScheme; // -1: no meta variables
    // Kept apart from the length of the variable list, so that Definitions can check the two
    // against each other.
    int dataVarCount;
    QMap<KeyVarID, int> keyVarAssocs;
};

// The scheme here applies to those variables whose own scheme is -1.
struct DataList
{
    Q::QFSetID scheme;
    std::vector<VarRow> vars;
};

struct MetaList
{
    // Number of standard variables ahead of the template's own. Own row k is expected at index
    // standardCount + k, so with 12 standard variables the first own one sits at index 12.
    int standardCount;
    std::vector<MetaRow> own;
};

// Data and meta are keyed by template id and may lack an id that has a template row, so
// Definitions looks them up with find() and skips what is absent.
struct Expected
{
    std::vector<TemplateRow> templates;
    std::vector<std::pair<QString, CollectionTemplate>> names;
    std::map<CollectionTemplate, DataList> data;
    std::map<CollectionTemplate, MetaList> meta;
};

// Looks the key up in Qt's meta-object, so E has to be registered there. The flag ok is lowered on
// failure and never raised again, which lets one flag gather the outcome of a whole line. For an
// unknown key the returned value is -1 cast to E and must not be used.
template<typename E> E enumValue(const QString& key, bool& ok)
{
    bool found = false;
    const int value = QMetaEnum::fromType<E>().keyToValue(key.toLatin1().constData(), &found);
    ok = ok && found;
    return static_cast<E>(value);
}

// Follows the same rule for ok as enumValue. Text that is no integer gives 0, so the flag, not the
// value, tells a failure from a real zero.
int number(const QString& text, bool& ok)
{
    bool valid = false;
    const int value = text.toInt(&valid);
    ok = ok && valid;
    return value;
}

// Reads the file; a malformed line fails the test with its number.
Expected readExpected()
{
    Expected e;
    QFile file(testDataDir() + QStringLiteral("collection-templates.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return e;
    }
    // Lists are stored by name because several templates may refer to the same one.
    std::map<QString, std::vector<VarRow>> lists;
    std::map<QString, std::vector<MetaRow>> metaLists;
    // The list that the following var or own lines go to. At most one of the two pointers is set,
    // so a var line below a metalist heading is rejected as malformed. The pointers stay valid
    // while further lists are added, as std::map does not move its elements.
    std::vector<VarRow>* list = nullptr;
    std::vector<MetaRow>* metaList = nullptr;
    // List names are noted here and looked up after the loop, in the order in which the lines
    // came.
    std::vector<std::pair<CollectionTemplate, QStringList>> dataRefs, metaRefs;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        const QString& kind = f[0];
        // Gives the space-separated names of field i. Both "-" and a missing field give an empty
        // list, because value() returns an empty string beyond the end; a data line of three
        // fields therefore has no lists.
        const auto names = [&](int i) {
            return f.value(i) == QLatin1String("-") ? QStringList() : f.value(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        };
        bool ok = true;
        // The number of fields is part of each condition, so a line of a known kind with too few
        // or too many fields ends in the last branch and is reported.
        if (kind == QLatin1String("template") && f.size() == 8) {
            TemplateRow t;
            t.id = number(f[1], ok);
            t.dataType = enumValue<C::DataType>(f[2], ok);
            t.sampleScheme = enumValue<Q::QFSetID>(f[3], ok);
            t.stationScheme = enumValue<Q::QFSetID>(f[4], ok);
            t.metaScheme = f[5] == QLatin1String("-") ? -1 : enumValue<Q::QFSetID>(f[5], ok);
            t.dataVarCount = number(f[6], ok);
            for (const QString& pair : names(7)) {
                const QStringList kv = pair.split(QLatin1Char(':'));
                ok = ok && kv.size() == 2;
                // A pair "3:0" associates key variable 3 with data variable 0. Using value()
                // instead of an index keeps a pair without a colon from reading past the end; it
                // is reported through ok.
                t.keyVarAssocs.insert(static_cast<KeyVarID>(number(kv.value(0), ok)), number(kv.value(1), ok));
            }
            e.templates.push_back(t);
        } else if (kind == QLatin1String("name") && f.size() == 3) {
            e.names.emplace_back(f[2], number(f[1], ok));
        } else if (kind == QLatin1String("data") && f.size() >= 3) {
            const CollectionTemplate id = number(f[1], ok);
            e.data[id].scheme = enumValue<Q::QFSetID>(f[2], ok);
            dataRefs.emplace_back(id, names(3));
        } else if (kind == QLatin1String("meta") && f.size() == 4) {
            const CollectionTemplate id = number(f[1], ok);
            e.meta[id].standardCount = number(f[2], ok);
            metaRefs.emplace_back(id, names(3));
        } else if (kind == QLatin1String("list") && f.size() == 2) {
            // The index operator creates the list at once, so a heading without any var lines
            // still counts as a known, empty list.
            list = &lists[f[1]];
            metaList = nullptr;
        } else if (kind == QLatin1String("metalist") && f.size() == 2) {
            metaList = &metaLists[f[1]];
            list = nullptr;
        } else if (kind == QLatin1String("var") && list && (f.size() == 6 || f.size() == 7)) {
            list->push_back({f[1], f[2], f[3], number(f[4], ok), enumValue<V::ValueType>(f[5], ok),
                             f.size() == 7 ? int(enumValue<Q::QFSetID>(f[6], ok)) : -1});
        } else if (kind == QLatin1String("own") && metaList && f.size() == 7) {
            metaList->push_back({false, f[1], f[2], enumValue<V::VarType>(f[3], ok), enumValue<V::ValueType>(f[4], ok),
                                 number(f[5], ok), number(f[6], ok)});
        } else if (kind == QLatin1String("catalogue") && metaList && f.size() == 3) {
            metaList->push_back({true, f[1], QString(), enumValue<V::VarType>(f[2], ok), V::UNKNOWN, 0, 0});
        } else {
            ok = false;
        }
        // Reading goes on after a bad line, so one run reports every bad line. Lines are counted
        // from 1 in the message.
        if (!ok)
            ADD_FAILURE() << "line " << n + 1 << ": " << line.toStdString();
    }
    // The named lists are joined in the order given: "a b" yields the variables of a followed by
    // those of b.
    for (const auto& [id, refs] : dataRefs)
        for (const QString& name : refs) {
            // ASSERT_TRUE cannot be used here, as it needs a function returning void. After a
            // failure the lookup below creates an empty list and the remaining names are still
            // resolved.
            EXPECT_TRUE(lists.count(name)) << "unknown list " << name.toStdString();
            const std::vector<VarRow>& vars = lists[name];
            e.data[id].vars.insert(e.data[id].vars.end(), vars.begin(), vars.end());
        }
    for (const auto& [id, refs] : metaRefs)
        for (const QString& name : refs) {
            EXPECT_TRUE(metaLists.count(name)) << "unknown meta list " << name.toStdString();
            const std::vector<MetaRow>& rows = metaLists[name];
            e.meta[id].own.insert(e.meta[id].own.end(), rows.begin(), rows.end());
        }
    return e;
}

// The static is initialised on the first call, so reading errors are reported just in the test
// that happens to run first. The others notice a missing file by their check for empty data.
const Expected& expected()
{
    static const Expected e = readExpected();
    return e;
}

// Expected storage size in bytes. Value types not named here count as four bytes, so a new type of
// another size needs its own case.
int byteSizeOf(V::ValueType t)
{
    switch (t) {
    case V::DOUBLE:
        return 8;
    case V::SHORT:
    case V::UNSIGNED_SHORT:
        return 2;
    case V::BYTE:
        return 1;
    default:
        return 4;
    }
}
} // namespace

TEST(RCollectionTemplates, DataVariableLists)
{
    ASSERT_FALSE(expected().data.empty());
    for (const auto& [id, e] : expected().data) {
        SCOPED_TRACE(id);
        QELVarPtrList list = T::dataVariablesFor(id);
        // Has to stop the test on a mismatch, since the loop below uses the index of one list for
        // the other.
        ASSERT_EQ(list.size(), static_cast<int>(e.vars.size()));
        for (int i = 0; i < list.size(); ++i) {
            const VarRow& r = e.vars[static_cast<size_t>(i)];
            const QELVariable* v = list.at(i);
            SCOPED_TRACE(r.label.toStdString());
            EXPECT_EQ(v->nameLabel(), r.label);
            EXPECT_EQ(v->unitLabel(), r.units);
            EXPECT_EQ(v->commentLabel(), r.comment);
            EXPECT_EQ(v->decimalCount(), r.decimals);
            EXPECT_EQ(v->valueType(), r.valueType);
            EXPECT_EQ(v->valueByteSize(), byteSizeOf(r.valueType));
            // A row scheme of -1 stands for the scheme of the whole list.
            EXPECT_EQ(v->qfSet().setID(), r.scheme < 0 ? e.scheme : static_cast<Q::QFSetID>(r.scheme));
            EXPECT_EQ(v->type(), V::BASIC);
            EXPECT_EQ(v->errorVarID(), -1);
        }
        list.clear();
    }
}

TEST(RCollectionTemplates, ListsAreIndependent)
{
    // Two calls for the same id must deliver separate variables. If they were shared, renaming the
    // first variable of a would show up in the labels of b, which were noted before the change.
    for (CollectionTemplate id : {2, 18}) {
        QELVarPtrList a = T::dataVariablesFor(id);
        QELVarPtrList b = T::dataVariablesFor(id);
        ASSERT_EQ(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i)
            EXPECT_NE(a.at(i), b.at(i));
        const QStringList labels = b.fullLabels();
        a.first()->setName(QStringLiteral("changed"));
        a.clear();
        EXPECT_EQ(b.fullLabels(), labels);
        b.clear();
    }
    QELVarPtrList a = T::metaVariablesFor(20, nullptr);
    QELVarPtrList b = T::metaVariablesFor(20, nullptr);
    a.clear();
    EXPECT_EQ(b.size(), 30);
    EXPECT_EQ(b.last()->nameLabel(), QStringLiteral("Depth Correction Info"));
    b.clear();
}

TEST(RCollectionTemplates, MetaVariableLists)
{
    ASSERT_FALSE(expected().meta.empty());
    for (const auto& [id, e] : expected().meta) {
        SCOPED_TRACE(id);
        // Starts at a value no template has, so that a count left unwritten is noticed.
        int count = -1;
        QELVarPtrList list = T::metaVariablesFor(id, &count);
        EXPECT_EQ(count, e.standardCount);
        ASSERT_EQ(list.size(), e.standardCount + static_cast<int>(e.own.size()));
        for (int i = 0; i < 11; ++i)
            EXPECT_TRUE(list.at(i)->isMandatoryMetaVar()) << i;
        // The 11 mandatory variables and the accession number make 12. The primary range adds two,
        // giving 14, and bottom depth one more, giving 15; the checks below derive from the count
        // which of these must be present.
        EXPECT_EQ(list.at(11)->type(), V::METAACCESSIONNUMBER);
        // Bottom depth goes for the Argo-like and GTSPP templates, the primary range also for GOSUD.
        EXPECT_EQ(list.indexOf(V::METABOTDEPTH) >= 0, e.standardCount == 15);
        EXPECT_EQ(list.indexOf(V::METAPRIMVARMIN) >= 0, e.standardCount != 12);
        EXPECT_EQ(list.indexOf(V::METAPRIMVARMAX) >= 0, e.standardCount != 12);
        for (size_t k = 0; k < e.own.size(); ++k) {
            const MetaRow& r = e.own[k];
            const QELVariable* v = list.at(e.standardCount + static_cast<int>(k));
            SCOPED_TRACE(r.label.toStdString());
            EXPECT_EQ(v->nameLabel(), r.label);
            EXPECT_EQ(v->type(), r.varType);
            if (r.fromCatalogue)
                continue;
            EXPECT_EQ(v->unitLabel(), QString());
            EXPECT_EQ(v->commentLabel(), r.comment);
            EXPECT_EQ(v->valueType(), r.valueType);
            EXPECT_EQ(v->valueByteSize(), r.byteSize);
            EXPECT_EQ(v->decimalCount(), r.decimals);
        }
        list.clear();
    }
    QELVarPtrList plain = T::metaVariablesFor(7, nullptr);
    EXPECT_EQ(plain.size(), 17);
    plain.clear();
}

TEST(RCollectionTemplates, Definitions)
{
    ASSERT_FALSE(expected().templates.empty());
    for (const TemplateRow& t : expected().templates) {
        SCOPED_TRACE(t.id);
        const QELCollectionInfo info = T::collectionInfoFor(t.id);
        EXPECT_EQ(info.dataType(), t.dataType);
        EXPECT_EQ(info.sampleQFSetID(), t.sampleScheme);
        EXPECT_EQ(info.stationQFSetID(), t.stationScheme);
        EXPECT_EQ(info.dataVarCount(), t.dataVarCount);
        EXPECT_EQ(info.primaryVarID(), 0);
        EXPECT_EQ(info.keyVarAssocs(), t.keyVarAssocs);
        EXPECT_EQ(T::keyVarAssociationsFor(t.id), t.keyVarAssocs);
        // The counts of the table and the lengths of the lists agree.
        const auto data = expected().data.find(t.id);
        // Not every template needs a data entry; for those that have one, the table's count, the
        // list's length and the labels in the definition must agree.
        if (data != expected().data.end()) {
            EXPECT_EQ(static_cast<int>(data->second.vars.size()), t.dataVarCount);
            QStringList labels;
            for (const VarRow& r : data->second.vars)
                labels << r.label;
            EXPECT_EQ(info.dataVars().nameLabels(), labels);
        }
        const auto meta = expected().meta.find(t.id);
        if (meta != expected().meta.end() && t.metaScheme >= 0) {
            EXPECT_EQ(info.metaVarCount(), meta->second.standardCount + static_cast<int>(meta->second.own.size()));
        }
        // A template without a meta scheme is expected to have the general field and no meta
        // variables. The remaining checks concern templates with meta variables and are skipped
        // for it.
        if (t.metaScheme < 0) {
            EXPECT_EQ(info.dataField(), C::GeneralField);
            EXPECT_EQ(info.metaVarCount(), 0);
            continue;
        }
        EXPECT_EQ(info.dataField(), C::Ocean);
        EXPECT_GT(info.metaVarCount(), 0);
        // The template's meta scheme has to reach every meta variable of the definition, standard
        // and own alike.
        for (const QELVariable* v : info.metaVars())
            EXPECT_EQ(v->qfSet().setID(), t.metaScheme) << v->nameLabel().toStdString();
        // Each association names a variable of the template's own list.
        for (int index : info.keyVarAssocs())
            EXPECT_LT(index, info.dataVarCount());
    }
}

TEST(RCollectionTemplates, UntabledIds)
{
    // The id -1 is also what templateIDFromName returns for an unknown name, so such a name leads
    // to the empty definition and not to the fallback below.
    const QELCollectionInfo none = T::collectionInfoFor(-1);
    EXPECT_EQ(none.metaVarCount(), 0);
    EXPECT_EQ(none.dataVarCount(), 0);
    EXPECT_EQ(none.keyVarAssocCount(), 0);
    EXPECT_EQ(none.dataField(), C::GeneralField);
    EXPECT_EQ(none.dataType(), C::GeneralType);

    // Other ids without a table row, negative ones included, fall back to ocean profiles with 15
    // meta variables and three data variables.
    for (CollectionTemplate id : {21, -2, 1000}) {
        SCOPED_TRACE(id);
        const QELCollectionInfo info = T::collectionInfoFor(id);
        EXPECT_EQ(info.dataField(), C::Ocean);
        EXPECT_EQ(info.dataType(), C::Profiles);
        EXPECT_EQ(info.sampleQFSetID(), Q::QEL);
        EXPECT_EQ(info.stationQFSetID(), Q::QEL);
        EXPECT_EQ(info.metaVarCount(), 15);
        EXPECT_EQ(info.dataVars().nameLabels(), QStringList({"DEPTH", "TEMPERATURE", "SALNTY"}));
        EXPECT_EQ(info.keyVarAssocCount(), 0);
    }
}

TEST(RCollectionTemplates, TemplateIDFromName)
{
    ASSERT_FALSE(expected().names.empty());
    for (const auto& [name, id] : expected().names)
        EXPECT_EQ(T::templateIDFromName(name), id) << name.toStdString();
    // Names compare whole and case-sensitively; titles are no names.
    for (const char* name : {"gtspp", "", "GTSPP ", "ARGO", "NODC SD2"})
        EXPECT_EQ(T::templateIDFromName(QString::fromUtf8(name)), -1) << name;
}

TEST(RCollectionTemplates, CollectionInfoFromACollectionFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Template.qel");
    ASSERT_EQ(
        fixture::createCf5(
            path,
            {{"Pressure", "dbar", V::FLOAT, 1}, {"Temperature", "degC", V::DOUBLE, 4}, {"Remark", "", V::TEXT, 0}},
            C::Atmosphere, C::TimeSeries, Q::WOCESAMPLE),
        QEL::NoErr);

    const QELCollectionInfo info = T::collectionInfoFrom(path);
    // The fixture writes a QELCF5 file, so the mandatory variables of that format are the ones to
    // expect.
    QELVarPtrList metas = RMetaVarInfoSet::mandatoryMetaVars(QELCF5);
    EXPECT_EQ(info.metaVars().nameLabels(), metas.nameLabels());
    metas.clear();
    ASSERT_EQ(info.dataVars().fullLabels(), QStringList({"Pressure [dbar]", "Temperature [degC]", "Remark"}));
    EXPECT_EQ(info.dataVar(1)->valueType(), V::DOUBLE);
    EXPECT_EQ(info.dataVar(1)->decimalCount(), 4);
    EXPECT_EQ(info.dataVar(2)->valueType(), V::TEXT);
    EXPECT_EQ(info.primaryVarID(), 0);
    EXPECT_EQ(info.keyVarAssocCount(), 0);
    EXPECT_EQ(info.dataField(), C::Atmosphere);
    EXPECT_EQ(info.dataType(), C::TimeSeries);
    EXPECT_EQ(info.sampleQFSetID(), Q::WOCESAMPLE);
    EXPECT_EQ(info.stationQFSetID(), Q::QEL);

    // The definition's variables outlive the collection read for them, and a copy is independent.
    QELCollectionInfo copy = info;
    // Renaming in the copy would change info as well if both held the same variable objects.
    copy.dataVar(0)->setName("Depth");
    EXPECT_EQ(info.dataVar(0)->nameLabel(), "Pressure");
    EXPECT_EQ(T::collectionInfoFrom(path).dataVarCount(), 3) << "the file is left usable";

    // Missing and unreadable files give the empty definition.
    QFile junk(dir.filePath("Junk.qel"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no collection\n");
    junk.close();
    // The empty QString stands for a path never given; it must behave like a file that does not
    // exist.
    for (const QString& other : {dir.filePath("Missing.qel"), junk.fileName(), QString()}) {
        SCOPED_TRACE(other.toStdString());
        const QELCollectionInfo none = T::collectionInfoFrom(other);
        EXPECT_EQ(none.metaVarCount(), 0);
        EXPECT_EQ(none.dataVarCount(), 0);
        EXPECT_EQ(none.dataField(), C::GeneralField);
        EXPECT_EQ(none.dataType(), C::GeneralType);
        EXPECT_EQ(none.sampleQFSetID(), Q::QEL);
    }
}
