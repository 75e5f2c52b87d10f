// SeaDataNet P35 vocabularies ("P35_vocab.xml", SKOS in RDF/XML): the version asked for after a
// download, then the concepts loaded and aggregated over a collection whose variables carry the
// codes the file names.
#include "FuzzTarget.h"

#include "TestCollections.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "derived/RDrvdVarSet.h"
#include "manager/P06Converter.h"
#include "manager/P35Container.h"

#include <vector>

QUELARA_FUZZ_TARGET(p35_vocabulary)
{
    fuzz::Scratch scratch;
    const QString path = scratch.write(QStringLiteral("P35_vocab.xml"), input);
    P35Container::versionFromFile(path);
    P35Container vocabulary(path, nullptr);
    if (vocabulary.size() == 0)
        return;

    // One stored variable per contributor of the first concepts, in the concept's unit.
    using V = QELVariable;
    std::vector<testcoll::Var> specs = {{"Depth", "m", V::BASIC, 1, V::FLOAT}};
    QStringList comments = {QStringLiteral("SDN:P01::ADEPZZ01 SDN:P06::ULAA")};
    for (int key : vocabulary.keys()) {
        const P35Variable* p35 = vocabulary.variable(key);
        for (int c = 0; c < p35->size() && comments.size() < 20; ++c)
            comments << p35->contributorCodeAt(c) + QLatin1Char(' ') + p35->unitCode();
    }
    std::vector<QByteArray> names;
    for (int i = 1; i < comments.size(); ++i)
        names.push_back("V" + QByteArray::number(i));
    for (const QByteArray& name : names)
        specs.push_back({name.constData(), "", V::BASIC, 2, V::FLOAT});
    QList<V*> datas = testcoll::makeVars(specs);
    for (int i = 0; i < datas.size(); ++i)
        datas[i]->setCodesInCommentLabel(comments.at(i));
    const QString collPath = scratch.path(QStringLiteral("c.qel"));
    if (testcoll::createCollection(collPath, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6), datas,
                                   QELCollection::Ocean, QELCollection::Profiles, QELQualityFlagSet::SEADATANET)
        != QEL::NoErr)
        return;
    RCollection coll(collPath);
    if (coll.open(QEL::ReadWrite) != QEL::NoErr)
        return;
    RDrvdVarSet set;
    coll.setDerivedVarSet(&set);
    QELQualityFlagSet generic(QELQualityFlagSet::QEL);
    QList<int> ids;
    QString messages;
    QString description;
    vocabulary.appendAggregatedVars(&coll, P06Converter(), nullptr, &generic, BestOf, 1, ids, messages, description);
    coll.setDerivedVarSet(nullptr);
    set.clear(false);
}
