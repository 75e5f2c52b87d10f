#pragma once

#include "collection/PCF5Collection.h"
#include "util/RHistoryPool.h"
#include "util/RStringPool.h"

#include <QBitArray>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

// Storage of a collection in the current binary format QELCF6: the QELCF5 files with a
// metadata header that also holds the next accession number and a password digest, records
// and blocks that carry error values and info-string references, and beside them the string
// pool ("stringpool") and the station history ("history" with its text pool "historypool").
class PCF6Collection : public PCF5Collection
{
public:
    static constexpr int cf6MetaHeaderSize = 34;
    static constexpr int cf6RecordHeaderSize = 28;
    static constexpr int accessionNumberOffset = 10;
    static constexpr int digestOffset = 14;
    static constexpr int digestSize = 20;

    explicit PCF6Collection(const QString& path);
    ~PCF6Collection() override;

    CollectionFormat collectionFormat() const override { return QELCF6; }
    bool keepsAccessionNumbers() const override { return true; }
    bool keepsErrorValues() const override { return true; }
    // Saves both pools, then closes the files.
    void close() override;
    // Opens again with the mode and the password digest of the last opening.
    QEL::AccessMode reopen() override;

    // Passwords. The old password matters only for a protected collection; an empty new one
    // removes the protection. False for a wrong old password or an unwritable header.
    bool changePassword(const QString& oldPassword, const QString& newPassword) override;
    bool isPasswordProtected() const override;
    // Puts the digest into the header of another metadata file; true when written.
    static bool writePasswordHash(const QString& metadataPath, const QByteArray& digest);
    // Station count, next accession number, stored digest and whether it is a password's.
    QEL::Status readMetaDataHeader(PositionedFile& file, int& stationCount, uint& nextNumber, QByteArray& digest,
                                   bool& isProtected);

    uint32_t nextAccessionNumber() override;
    // Stores count and counter, logs the files, flushes "data" and saves both pools.
    void finishImport(const QStringList& files, const QString& userName) override;
    QEL::Status cutBackAppended(int count, unsigned historyLength) override;
    unsigned historyLength() const override { return historyPool.pairCount(); }

    void setupStationMetaDataArea(RMemArea& values, RMemArea& flags, int& countsOffset, int& indicatorsOffset) override;
    // A station without accession number gets the next one; a stored number raises the counter.
    QEL::Status writeData(int& id, PStation* station, bool checkMeta) override;
    using PCF5Collection::writeMetaData;
    int setMetaRecordByteSize() override;

    QBitArray varsWithErrorValues(const int* stationIds, int n) const override;
    QBitArray varsWithInfoStrings(const int* stationIds, int n) const override;

    QString stringPoolString(uint32_t index) const override;
    uint32_t insertStringPoolString(const QString& text) override;
    void updateStringPoolString(uint32_t index, const QString& text) override;
    uint32_t stringPoolStringIndex(const QString& text) const override;
    bool setPoolLogging(bool on) override;
    bool hasUnsavedPools() const override;
    QStringList historyStrings(uint32_t accessionNumber) const override;
    uint32_t appendHistoryString(uint32_t accessionNumber, const QString& text) override;
    // The new texts go to the history's logs in one write, then the pairs in one.
    int appendHistoryStrings(uint32_t accessionNumber, const QStringList& texts) override;
    void appendHistoryStringIndex(uint32_t accessionNumber, uint32_t textIndex) override;
    // Writes the pools whose texts changed and drops their change logs.
    void savePools();
    QString stringPoolFilePath() const { return baseDirPath + "stringpool"; }
    QString historyFilePath() const { return baseDirPath + "history"; }

    // The QELCF5 files and beside them the string pool and the history, each with its change log
    // as one group. Both are copied; a take-over brings the string pool of the rewritten records
    // with them, while the history stays with the accession numbers.
    static PCollectionFileSet declaredFileSet(const QString& path);
    PCollectionFileSet fileSetAt(const QString& path) const override { return declaredFileSet(path); }
    // The pools reach their files first, so that copies, packages and take-overs hold every text.
    bool copy(const QString& targetPath, QStringList& viewFiles, RProgress* progress) override;
    QEL::Status package(const QString& zipPath, RProgress* progress) override;
    bool rename(const QString& newPath, QString& viewFile, QStringList& viewFiles) override;
    bool useFilesFromColl(const QString& sourcePathName, const CBFunctor1wRet<QString, bool>& retry,
                          bool withDescription = false) override;

protected:
    // A protected collection gives its digest to the converted files.
    bool prepareFilesFromColl(const QString& sourceBaseDir) override;

protected:
    QEL::Status createMetaDataFile(const QString& path) override;
    QEL::AccessMode openCol(QEL::AccessMode mode, const QByteArray& passwordDigest) override;
    QEL::Status blockPieces(PStation* station, std::vector<PositionedFile::Piece>& pieces) override;
    uint32_t storedBlockBytes(const PStation* station) const override;
    QEL::Status writeMetaData(int id, PStation* station, int64_t offset) override;
    bool acceptsPassword(const QByteArray& passwordDigest) const override;
    int indicatorsOffset() const override;
    bool readOpenedMetaHeader(const QByteArray& passwordDigest) override;
    // The accession counter (and for an unprotected collection its digest) goes with the count.
    QEL::Status writeCountHeader() override;
    bool defersStationCount() const override { return true; }
    // The counter at 10 and, unprotected, the matching no-password digest at 14.
    bool writeNextAccessionNumber();
    // Those fields' bytes into out (24 at most), digest the one they hold; their number.
    size_t accessionFields(char* out, QByteArray& digest) const;

private:
    QBitArray varsWith(bool errors, const int* stationIds, int n) const;
    // Numbers stored by a run that ended before it wrote the header are never given twice.
    void raiseCounterToStoredNumbers();
    void setPoolPaths();

    QByteArray passwordHash;
    QByteArray storedPasswordHash;
    bool passwordProtected = false;
    uint32_t accessionCounter = 1;
    bool storedNumbersSeen = false;
    QEL::AccessMode openedMode = QEL::NoAccess;
    RStringPool stringPool;
    RHistoryPool historyPool;
};
