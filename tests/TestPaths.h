#pragma once

#include <QString>

// Folders the tests read from: small fixtures of the repository, the published
// reference data, and the build tree's installation folder.
inline QString testDataDir() { return QStringLiteral(QUELARA_TEST_DATA_DIR "/"); }
inline QString sharedDataDir() { return QStringLiteral(QUELARA_SHARED_DATA_DIR "/"); }
inline QString installDir() { return QStringLiteral(QUELARA_INSTALL_DIR "/"); }
