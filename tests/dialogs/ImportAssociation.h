#pragma once

// An open QELCF6 target with an importer holding it, import variables and the caller's lists and
// maps, for the two association dialogs of an interactive import.

#include "collection/QELCollectionInfo.h"
#include "collection/QELStation.h"
#include "collops/RCollection.h"
#include "collops/RMetaVarInfoSet.h"
#include "import/RFileReader.h"
#include "import/RImportVariable.h"
#include "import/RImporter.h"
#include "import/RVarConnector.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "ScriptedWindow.h"
#include "TestCollections.h"

// Failures show the texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace association {

using V = QELVariable;

inline RImportVariable* importVar(const QString& name, const QString& units, V::VarType type = V::BASIC,
                                  V::ValueType valueType = V::FLOAT)
{
    return new RImportVariable(name, units, 2, type, valueType, valueType == V::TEXT ? 40 : 4, QELQualityFlagSet::QEL,
                               QString());
}

// Records what the text viewer was asked to show.
struct AssociationWindow : ScriptedWindow
{
    bool spawnViewer(const QString& path, bool createIfMissing) override
    {
        viewed << path + (createIfMissing ? " (create)" : "");
        return true;
    }
    QStringList viewed;
};

struct Target
{
    // stations written into the target; data: its data variables, the first primary.
    explicit Target(int stations, int action = RImporter::SpreadsheetAction,
                    std::vector<testcoll::Var> data = {{"Depth", "m", V::BASIC, 1, V::FLOAT},
                                                       {"Temperature", "degC", V::BASIC, 3, V::FLOAT},
                                                       {"Salinity", "psu", V::BASIC, 3, V::FLOAT},
                                                       {"time_ISO8601", "", V::BASIC, 0, V::TEXT, 24}})
    {
        path = dir.filePath("Target.qel");
        EXPECT_EQ(testcoll::createCollection(path, QELCF6, RMetaVarInfoSet::mandatoryMetaVars(QELCF6),
                                             testcoll::makeVars(data)),
                  QEL::NoErr);
        collection = std::make_unique<RCollection>(path);
        EXPECT_EQ(collection->open(QEL::ReadWrite), QEL::NoErr);
        for (int i = 0; i < stations; ++i) {
            QELStation st(collection.get(), 4);
            st.initializeMetaVars();
            st.setMetaValue(V::METACRUISE, QStringLiteral("AR07"), '0');
            st.setMetaValue(V::METASTATION, QString::number(i + 1), '0');
            st.setMetaValue(V::METATYPE, QStringLiteral("C"), '0');
            testcoll::setPositionAndTime(st, 10.0 + i, 50.0, 2001, 5, 17, 12, 0, 0.0, 1000.0 + i);
            const double depth[] = {1.0, 2.0};
            st.setRawValues(collection->dataVar(0), 2, depth, nullptr);
            EXPECT_EQ(st.writeData(-1, false, false), QEL::NoErr);
        }
        importer = std::make_unique<RImporter>(&window, action);
        EXPECT_TRUE(importer->openImportEnvironment(collection.get()));
        info = std::make_unique<QELCollectionInfo>(collection->collectionInfo());
    }
    ~Target()
    {
        RImporter::deleteTemplateConnectors(&dataClones, &dataMap);
        RImporter::deleteTemplateConnectors(&metaClones, &metaMap);
        importer->closeImportEnvironment(true, true);
        importer.reset();
        qDeleteAll(sources);
        collection->close();
    }

    QTemporaryDir dir;
    QString path;
    AssociationWindow window;
    ScriptedWindow::AsMainWindow installed {&window};
    std::unique_ptr<RCollection> collection;
    std::unique_ptr<RImporter> importer;
    std::unique_ptr<QELCollectionInfo> info;
    QList<RImportVariable*> sources;
    QList<RImportVariable*> metaClones;
    RFileReader::ChosenConnections metaMap;
    QList<RImportVariable*> dataClones;
    RFileReader::ChosenConnections dataMap;
};

template <typename T> T* child(QDialog& form, const char* name)
{
    T* widget = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(widget) << name;
    return widget;
}

inline QStringList rows(QDialog& form, const char* list)
{
    QStringList texts;
    QListWidget* widget = child<QListWidget>(form, list);
    for (int i = 0; i < widget->count(); ++i)
        texts << widget->item(i)->text();
    return texts;
}

inline QString text(QDialog& form, const char* label)
{
    return child<QLabel>(form, label)->text();
}

inline bool enabled(QDialog& form, const char* button)
{
    return child<QWidget>(form, button)->isEnabled();
}

inline void click(QDialog& form, const char* button)
{
    QAbstractButton* b = child<QAbstractButton>(form, button);
    EXPECT_TRUE(b->isEnabled()) << button;
    b->click();
}

inline void select(QDialog& form, const char* list, int row)
{
    child<QListWidget>(form, list)->setCurrentRow(row);
}

inline int current(QDialog& form, const char* list)
{
    return child<QListWidget>(form, list)->currentRow();
}

// The associate, convert, set-default and undo buttons as "1" and "0".
inline QString buttonStates(QDialog& form)
{
    QString states;
    for (const char* name : {"associateButton", "convertButton", "setDefaultButton", "undoButton"})
        states += enabled(form, name) ? '1' : '0';
    return states;
}

} // namespace association
