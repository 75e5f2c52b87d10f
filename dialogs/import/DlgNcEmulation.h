#pragma once

#include "ui/DlgAbstractWizard.h"

class RCollection;
class RImporter;
class RNetCdfFileReader;

// The four-page set-up wizard that presents a netCDF file as stations and samples. Every page
// writes its choices at once into the importer's netCDF reader (and, for added meta variables,
// into the importer's source description); Finish only accepts. Without a netCDF reader the
// wizard shows no page and is rejected at once.
class DlgNcEmulation : public DlgAbstractWizard
{
    Q_OBJECT

public:
    DlgNcEmulation(RMainWindowServices* parent, RCollection* collection, RImporter* importer);
    QString dialogName() const override { return QStringLiteral("DlgNcEmulation"); }

    QWidget* createPage(int index) override;
    int exec() override;

    RCollection* collection;
    RImporter* importer;
    // Null when the importer's current reader is not a netCDF reader.
    RNetCdfFileReader* reader = nullptr;
};
