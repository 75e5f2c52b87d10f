# What keeps a build from a cold start short: the compiler cache, a fast linker, precompiled
# outside headers and unity builds. docs/benchmarks.md ("Build and test time") has the figures.

# ccache caches units compiled with a precompiled header only when it may ignore what it cannot see
# through one (__DATE__ and __TIME__, #defines before it) and take a header made moments ago. Set
# here rather than in a machine's ccache configuration, so that a fresh machine hits as well.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(quelara_ccache_sloppiness "pch_defines,time_macros,include_file_mtime,include_file_ctime")
    if(DEFINED ENV{CCACHE_SLOPPINESS} AND NOT "$ENV{CCACHE_SLOPPINESS}" STREQUAL "")
        string(APPEND quelara_ccache_sloppiness ",$ENV{CCACHE_SLOPPINESS}")
    endif()
    set(CMAKE_CXX_COMPILER_LAUNCHER env "CCACHE_SLOPPINESS=${quelara_ccache_sloppiness}" "${CCACHE_PROGRAM}")
    # Clang writes the time into a precompiled header, which ccache then cannot cache (the fuzz preset).
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-Xclang -fno-pch-timestamp)
    endif()
endif()

# lld links the many test and benchmark programs in a fraction of the time of the default linker.
option(QUELARA_USE_LLD "Link with lld where the compiler can" ON)
if(QUELARA_USE_LLD AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" QUELARA_HAVE_LLD)
    if(QUELARA_HAVE_LLD)
        add_link_options("-fuse-ld=lld")
    endif()
endif()

# The outside headers that most units include, precompiled once per header set. Only headers found
# through the include path (no file of this tree), so that the precompiled header of a clone in
# another folder is the same and its units hit the same cache entries. GDAL's headers are left out:
# four units include them. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without.
set(QUELARA_PCH_HEADERS
    <algorithm> <array> <climits> <cmath> <cstdint> <cstdio> <cstring> <functional> <limits> <map>
    <memory> <string> <utility> <vector>
    <QBitArray> <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList>
    <QLocale> <QMap> <QObject> <QPair> <QPointer> <QRegularExpression> <QSaveFile> <QSet> <QString>
    <QStringList> <QTextStream> <QUrl> <QVariant> <QVector>
    <QColor> <QFont> <QImage> <QPainter> <QPen> <QPixmap> <QPolygonF>
    <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QDoubleSpinBox> <QFrame>
    <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QLabel> <QLineEdit> <QListWidget>
    <QPushButton> <QRadioButton> <QSpinBox> <QVBoxLayout> <QWidget>
    <netcdf.h>)
# The test programs' set: the library's and what most tests include besides.
set(QUELARA_TEST_PCH_HEADERS ${QUELARA_PCH_HEADERS}
    <gtest/gtest.h> <QTest> <QSignalSpy> <QTemporaryDir> <QProcess> <QDirIterator> <QElapsedTimer>
    <QTableWidget> <QTabWidget> <QInputDialog>)

# Unity builds: a target's units compiled in batches, each batch as one unit, so that the headers they
# share are read once per batch. Small batches keep a compiler error easy to place. A file that
# relies on file-scope names a neighbour also has (helpers in an anonymous namespace, static
# functions, macros) is left out with quelara_unity_exclude(); files with their own compile options
# or definitions are left out by CMake.
option(QUELARA_UNITY_BUILD "Compile the library and the tests in unity batches" OFF)
set(QUELARA_UNITY_BATCH_SIZE 8 CACHE STRING "Units per unity batch")

function(quelara_unity target)
    if(QUELARA_UNITY_BUILD)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUELARA_UNITY_BATCH_SIZE})
        # GCC takes a batch's files for headers, and a test class deriving from a fixture in an
        # anonymous namespace for a header's class that uses it: a warning that per-file builds
        # (the other presets) still give where it is true.
        target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    endif()
endfunction()

# Files (relative to the source tree) compiled alone in a unity build; called in the folder that
# makes their target.
function(quelara_unity_exclude)
    foreach(file IN LISTS ARGN)
        set_source_files_properties("${CMAKE_SOURCE_DIR}/${file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/UnityAlone.cmake")
