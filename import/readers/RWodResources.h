#pragma once

#include "collection/QELQualityFlagSet.h"

#include <QHash>
#include <QString>

class QELCollectionInfo;
class RMemArea;

// The static resources of one World Ocean Database import run, shared by the native and the
// netCDF reader: the code lists that turn the files' codes into names, the cruise-label option,
// two work areas of the native reader, the template description and the WOD flag scheme. The
// importer of the format creates them and frees them; nothing else writes them.
class RWodResources
{
public:
    // includeDir ends with "/"; the lists are read from its "import/" folder. A list whose file is
    // missing stays empty.
    static void createWodResources(const QString& includeDir, bool shortCruiseLabels);
    static void deleteWodResources();
    static bool hasWodResources() { return ociWod != nullptr; }
    static QString resourceIncludeDir() { return includeFolder; }

    // Both empty the list, read "key<TAB>name" lines and give the entries held afterwards; 0 when
    // the file cannot be opened. Other lines, and non-integer keys of the integer lists, are skipped.
    static int loadWodStrCodeFile(const QString& path, QHash<QString, QString>* list);
    static int loadWodCodeFile(const QString& path, QHash<int, QString>* list);
    // The name of code in list; its decimal text when the list (may be null) lacks it.
    static QString codeName(const QHash<int, QString>* list, int code);
    static QString codeName(const QHash<QString, QString>* list, const QString& code);

    // Cruise labels from the cast's country instead of its cruise.
    static inline bool shortCruiseLabels = true;
    static inline RMemArea* dWork = nullptr;
    static inline RMemArea* iWork = nullptr;
    static inline QELCollectionInfo* ociWod = nullptr;
    static inline QELQualityFlagSet* wodQfSet = nullptr;
    static inline QHash<QString, QString>* countryNames = nullptr;
    static inline QHash<int, QString>* piNames = nullptr;
    static inline QHash<int, QString>* instrumentNames = nullptr;
    static inline QHash<int, QString>* instituteNames = nullptr;
    static inline QHash<int, QString>* projectNames = nullptr;
    static inline QHash<int, QString>* methodNames = nullptr;
    static inline QHash<int, QString>* platformNames = nullptr;
    static inline QHash<int, QString>* depthFixNames = nullptr;

    static constexpr int wodTemplateID = 20;

private:
    static inline QString includeFolder;
};
