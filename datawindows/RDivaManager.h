#pragma once

#include "util/QEL.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <vector>

class RConfig;
class RDataWindow;
class RMainWindowServices;

// Runs the DIVA gridding of data windows through the two outside programs of the installation, a
// mesh generator and a solver: writes a window's points, grid and domain outline as their input files
// into a work directory, starts them and reads estimates and errors back into the window's field.
// One manager lives as long as the main window; it also holds the program-wide DIVA settings.
class RDivaManager
{
public:
    class RDivaRunThread;

    static constexpr double dfltDivaSNR = 50;
    static constexpr double dfltDivaPoormanErrFac = 12.5;
    static constexpr double dfltDivaScaleLenFac = 0.75;
    static constexpr int dfltDivaNonNegativity = 0;
    static constexpr int dfltDivaUseSecPoly = 1;
    static constexpr int dfltDivaMaxThreadCount = 1;
    static constexpr const char* dfltDivaBathyFn = "";
    // A window's bathymetry depth: automatic.
    static constexpr double dfltDivaBathyDepth = QEL::missDOUBLE;
    // The grid whose presence in the user "bathymetry/" folder makes DIVA available.
    static constexpr const char* defaultBathymetryFile = "GEBCO_2014_6x6min_Global.nc";

    // The program parts are relative to the main window's program directory ("diva/diva" and
    // "diva/generopt"). Reads the settings group "DIVA" and writes it when the file has none.
    RDivaManager(RMainWindowServices* mainWindow, const QString& divaProgramPart, const QString& meshProgramPart,
                 RConfig* settings);
    RDivaManager(const RDivaManager&) = delete;
    RDivaManager& operator=(const RDivaManager&) = delete;
    // Calls cleanup.
    ~RDivaManager();

    // Keeps the values and writes them into group "DIVA" of the settings file at once.
    void setDivaAppProperties(RConfig* settings, double snr, double poormanErrorFactor, double scaleLengthFactor,
                              int enforceNonnegativity, int maxThreadCount, int useSectionPolygon,
                              const QString& bathymetryFileName);
    void divaAppProperties(double& snr, double& poormanErrorFactor, double& scaleLengthFactor,
                           int& enforceNonnegativity, int& maxThreadCount, int& useSectionPolygon,
                           QString& bathymetryFileName) const;
    // The bathymetry grid of the program: the settings' "BathymetryFileName", else the default grid.
    QString programBathymetryFile() const;
    // The grid a window's bathymetry file name stands for: its own, the program's for the empty name.
    QString windowBathymetryFile(const QString& windowName) const;
    // Removes this run's work directory and the run directories of earlier runs older than 7 days.
    void cleanup();

    // Grids every window of the list: contiguous blocks on up to MaxDivaThreadCount - 1 workers, the
    // last block on the calling thread; returns when all are done. Failed mesh generations are shown
    // afterwards, on the calling thread.
    void runDiva(QList<RDataWindow*>* windows);
    // Windows first .. first + count - 1 in order on the calling thread, each tagged by its list index.
    void runDiva(QList<RDataWindow*>* windows, int first, int count);
    // One window in the work directory runWorkDir + tag + "/"; true when estimates were read back.
    bool runDiva(RDataWindow* window, const QString& tag);
    // Claims runWorkDir once, when DIVA is available (the runs call it first); whether there is one.
    bool ensureRunDirectory();

    // The blocks (first index, count) of n windows over the threads: the workers' blocks in start
    // order, the calling thread's block last (count 0 when the workers take every window).
    static QVector<QPair<int, int>> divaBlocks(int windowCount, int threadCount);

    RMainWindowServices* mainWindow = nullptr;
    QString includeDir;
    QString userDir;
    QString divaDir;
    QString workRootDir;
    // Claimed at the first run by an exclusive create; empty before and when that failed.
    QString runWorkDir;
    QString divaProgram;
    QString meshProgram;
    bool available = false;
    double snr = dfltDivaSNR;
    double poormanErrorFactor = dfltDivaPoormanErrFac;
    double scaleLengthFactor = dfltDivaScaleLenFac;
    int enforceNonnegativity = dfltDivaNonNegativity;
    int useSectionPolygon = dfltDivaUseSecPoly;
    int maxThreadCount = dfltDivaMaxThreadCount;
    QString bathymetryFileName;

private:
    friend class RDivaRunThread;

    // One window; kind receives the domain kind ("Map > File", "Section") when the mesh generation
    // failed after a domain mask was made, so that the GUI thread can tell the user.
    bool gridWindow(RDataWindow* window, const QString& tag, QString& failedDomainKind);
    void gridBlock(QList<RDataWindow*>* windows, int first, int count, std::vector<QString>& failedKinds);
    // The mesh-generation message once per distinct domain kind; only on the GUI thread.
    void showMeshFailures(const std::vector<QString>& failedKinds);
    // The first free run directory from this second on, created exclusively.
    QString claimRunDirectory() const;
    bool runClaimTried = false;
};
