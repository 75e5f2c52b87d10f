/*
 * Fills and frees a set of static pointers: name lookups read from tab-separated text files, two
 * work areas, a template description and a flag set. Creating starts with deleting, so a second
 * run replaces the objects of the first. Loading hands each two-part line to a callback that
 * inserts it, and codeName later looks names up, falling back to the code itself. Pointers taken
 * from here must not be used after deleteWodResources.
 */
#include "import/readers/RWodResources.h"

#include "collection/QELCollectionInfo.h"
#include "collection/QELQualityFlagSet.h"
#include "collops/RCollectionTemplates.h"
#include "import/readers/RWodNcFileReader.h"
#include "util/RMemArea.h"
#include "util/RTextFile.h"

#include <QStringList>

namespace {

constexpr int workBytes = 100000;
constexpr int workDirectSlots = 100;

// Calls take(key, name) for each line of exactly two tab-separated parts.
template <typename Take>
bool readCodeLines(const QString& path, Take take)
{
    RTextFile file(path);
    if (!file.open())
        return false;
    while (!file.atEnd()) {
        const QStringList parts = file.readLine().split(QLatin1Char('\t'));
        if (parts.size() == 2)
            take(parts[0], parts[1]);
    }
    file.close();
    return true;
}

} // namespace

void RWodResources::createWodResources(const QString& includeDir, bool shortLabels)
{
    // Must come before the assignments below, since it clears includeFolder and sets
    // shortCruiseLabels back to true.
    deleteWodResources();
    includeFolder = includeDir;
    shortCruiseLabels = shortLabels;
    dWork = new RMemArea(workBytes, workDirectSlots);
    iWork = new RMemArea(workBytes, workDirectSlots);

    const QString listDir = includeDir + QStringLiteral("import/");
    countryNames = new QHash<QString, QString>;
    loadWodStrCodeFile(QStringLiteral("%1WOD_country_list.txt").arg(listDir), countryNames);
    // Each entry holds the address of a static pointer, so the loop can store the new hash in the
    // member itself. A list added here must also go into the loop of deleteWodResources, or its
    // hash leaks on the next run.
    const struct
    {
        QHash<int, QString>** list;
        const char* file;
    } lists[] = {
        {&piNames, "WOD_primary_investigator_list.txt"}, {&instrumentNames, "WOD_v5_instrument_list.txt"},
        {&instituteNames, "WOD_v4_institute_list.txt"},  {&projectNames, "WOD_project_list.txt"},
        {&methodNames, "WOD_method_list.txt"},           {&platformNames, "WOD_platform_list.txt"},
        {&depthFixNames, "WOD_depth_fix_list.txt"},
    };
    for (const auto& l : lists) {
        *l.list = new QHash<int, QString>;
        loadWodCodeFile(listDir + QLatin1String(l.file), *l.list);
    }

    ociWod = new QELCollectionInfo(RCollectionTemplates::collectionInfoFor(wodTemplateID));
    wodQfSet = new QELQualityFlagSet(QELQualityFlagSet::WOD);
    RWodNcFileReader::createWodResources();
}

void RWodResources::deleteWodResources()
{
    // Deleting null does nothing, so this also works before the first create; resetting the
    // pointers below is what makes repeated calls possible.
    delete ociWod;
    delete wodQfSet;
    delete dWork;
    delete iWork;
    delete countryNames;
    ociWod = nullptr;
    wodQfSet = nullptr;
    dWork = iWork = nullptr;
    countryNames = nullptr;
    for (QHash<int, QString>** list : {&piNames, &instrumentNames, &instituteNames, &projectNames, &methodNames,
                                       &platformNames, &depthFixNames}) {
        delete *list;
        *list = nullptr;
    }
    includeFolder.clear();
    shortCruiseLabels = true;
    RWodNcFileReader::deleteWodResources();
}

int RWodResources::loadWodStrCodeFile(const QString& path, QHash<QString, QString>* list)
{
    if (!list)
        return 0;
    list->clear();
    // insert replaces an existing entry, so the last of several equal keys wins and the returned
    // size counts distinct keys, not lines.
    readCodeLines(path, [list](const QString& key, const QString& name) { list->insert(key, name); });
    return list->size();
}

int RWodResources::loadWodCodeFile(const QString& path, QHash<int, QString>* list)
{
    if (!list)
        return 0;
    list->clear();
    readCodeLines(path, [list](const QString& key, const QString& name) {
        bool ok = false;
        // Base 10 is fixed, so "012" and "12" both give key 12.
        const int code = key.toInt(&ok, 10);
        if (ok)
            list->insert(code, name);
    });
    return list->size();
}

QString RWodResources::codeName(const QHash<int, QString>* list, int code)
{
    if (list) {
        const auto it = list->constFind(code);
        if (it != list->cend())
            return *it;
    }
    return QString::number(code);
}

QString RWodResources::codeName(const QHash<QString, QString>* list, const QString& code)
{
    if (list) {
        const auto it = list->constFind(code);
        if (it != list->cend())
            return *it;
    }
    return code;
}
