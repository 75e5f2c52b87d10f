#include "import/netcdf/RArgoProfFileReader.h"

#include "import/RImporter.h"

int RArgoProfFileReader::collTemplate = -1;
QHash<QString, QString>* RArgoProfFileReader::refTbl4 = nullptr;
QHash<QString, QString>* RArgoProfFileReader::refTbl8 = nullptr;

void RArgoProfFileReader::createArgoProfResources(int collectionTemplate)
{
    collTemplate = collectionTemplate;
    if (!refTbl4) {
        refTbl4 = RImporter::tbl_ArgoRefTbl4();
        delete refTbl8;
        refTbl8 = RImporter::tbl_WMO1770();
    }
}

void RArgoProfFileReader::deleteArgoProfResources()
{
    collTemplate = -1;
    delete refTbl4;
    refTbl4 = nullptr;
    delete refTbl8;
    refTbl8 = nullptr;
}
