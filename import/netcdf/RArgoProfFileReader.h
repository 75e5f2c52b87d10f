#pragma once

#include <QHash>
#include <QString>

// The static resources of the Argo profile reader, which also reads CORA files: they live as
// long as an importer of either format. The reader itself is made by a later stage.
class RArgoProfFileReader
{
public:
    // collectionTemplate 3 Argo, 5 CORA. Builds the reference tables 4 and 8 when they are missing.
    static void createArgoProfResources(int collectionTemplate);
    static void deleteArgoProfResources();
    // The template of the resources; -1 while there are none.
    static int resourceTemplate() { return collTemplate; }
    // Data centres (4) and instrument types (8); null while there are none.
    static const QHash<QString, QString>* refTable4() { return refTbl4; }
    static const QHash<QString, QString>* refTable8() { return refTbl8; }

private:
    static int collTemplate;
    static QHash<QString, QString>* refTbl4;
    static QHash<QString, QString>* refTbl8;
};
