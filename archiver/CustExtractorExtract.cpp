// ExtractFiles, EnumerateFiles, ExtractFileAt and the per-file steps.
#include <cmath>
#include <cstring>

#include <algorithm>

#include "ArchiveFormat.h"
#include "BlockDecoder.h"
#include "BlockPipeline.h"
#include "BoundedStream.h"
#include "CustExtractor.h"
#include "Dialogs.h"
#include "Exception.h"

namespace kav {
namespace {

// Message for a stored name that is refused; the %s receives the name exactly as the record holds
// it.
constexpr const char* kUnsafeName = "Nombre de archivo no permitido en el archivo: \"%s\"";

// Sets a flag for a scope; cleared also when the scope fails.
class FlagScope {
public:
    // The setter gets true here and false in the destructor, so the flag is cleared on an early
    // return or when an exception leaves the scope.
    FlagScope(std::function<void(bool)> set) : set_(std::move(set)) { set_(true); }
    ~FlagScope() { set_(false); }

private:
    std::function<void(bool)> set_;
};

// Modification times compared at the file system's 2-second resolution.
int64_t TwoSecondSlot(double date) { return static_cast<int64_t>(std::floor(date * 43200.0 + 1e-7)); }

}  // namespace

// Remembers where the record starts so SkipFile can seek back and read it again; the bounded view
// stops the record from being read past SegmentEnd.
void TCustomExtractor::ReadEntryRecord() {
    entryPosition_ = stream_.Position();
    // The record and the packed data it announces lie inside the segment's data.
    BoundedStream data(stream_, SegmentEnd());
    ReadFileEntry(data, currentEntry_);
}

// The segment change comes first so the record is read from the segment that holds it, not from
// the used-up end of the previous one.
void TCustomExtractor::ReadEntry() {
    NextSegmentIfNeeded();
    ReadEntryRecord();
}

// The key is asked for only while CryptKey is empty. Transforms::DecryptBlock calls this, so the
// prompt comes with the first encrypted block, not when the entry is read.
void TCustomExtractor::EnsureKey() {
    if (CryptKey.empty()) RequestCryptKey();
}

// resultCode_ stays 0 if opening or the header check fails, is -1 while entries are handled, and
// becomes 1 only when the loop ends without an exception. A caller can therefore tell a failure
// before the entries from one during them. FinishOperation runs on both paths before the error is
// rethrown.
void TCustomExtractor::ForEachEntry(TOperation operation, const std::function<void()>& each) {
    resultCode_ = 0;
    operation_ = operation;
    StartOperation();
    try {
        EnsureOpen();
        total_ = archiveTotal_;
        // With oOpenSingleSegment the opened file is read as it is; otherwise reading restarts at
        // segment 1 whichever segment was opened.
        if (!Options.Has(oOpenSingleSegment)) ChangeToSegment(1);
        CheckHeader();
        resultCode_ = -1;
        while (ReadNextEntry()) each();
        resultCode_ = 1;
    } catch (...) {
        FinishOperation();
        throw;
    }
    FinishOperation();
}

void TCustomExtractor::ExtractFiles() {
    if (IsBusy()) return;
    // Checked before anything is opened, so a missing folder fails without touching the archive.
    if (ExtractPath.empty()) throw EArchiver(Messages().NeedExtractPath);
    int32_t index = 0;
    bool restore = false;  // as the options stand once the archive is open
    ForEachEntry(opExtract, [&] {
        // Read once, on the first entry, after ForEachEntry has opened the archive; later changes
        // to oRestorePath do not affect this run.
        if (index == 0) restore = Options.Has(oRestorePath);
        std::string destPath = EntryDestinationFolder(currentEntry_.Name, ExtractPath, restore);
        bool accept = true;
        // Both handlers may change destPath and accept, and the by-index one sees the first one's
        // result. index counts every entry read, including those that are skipped.
        if (auto handler = OnExtractFile) handler(*this, currentEntry_, destPath, accept);
        if (auto handler = OnExtractFileByIndex) handler(*this, index, destPath, accept);
        bool started = false;
        if (accept) {
            std::string destFile = IncludeTrailingBackslash(destPath) + ExtractFileName(currentEntry_.Name);
            std::string second;
            // An alternate name asks OnExtractFile again with a copy of the entry carrying that
            // name and type; a refusal there drops only the second copy.
            if (!currentEntry_.AltName.empty()) {
                TFileEntry alt = currentEntry_;
                alt.Name = alt.AltName;
                alt.FileType = alt.AltFileType;
                std::string destPath2 = EntryDestinationFolder(alt.Name, ExtractPath, restore);
                bool accept2 = true;
                if (auto handler = OnExtractFile) handler(*this, alt, destPath2, accept2);
                if (accept2) second = IncludeTrailingBackslash(destPath2) + ExtractFileName(alt.AltName);
            }
            // The alternate stored name is passed for checking only when its copy will be written.
            ExtractCurrent(destFile, second, true, second.empty() ? std::string() : currentEntry_.AltName);
            started = true;
        } else if (!currentEntry_.AltName.empty()) {
            currentEntry_.Name = currentEntry_.AltName;
            currentEntry_.FileType = currentEntry_.AltFileType;
            destPath = EntryDestinationFolder(currentEntry_.Name, ExtractPath, restore);
            accept = true;
            if (auto handler = OnExtractFile) handler(*this, currentEntry_, destPath, accept);
            if (accept) {
                ExtractCurrent(IncludeTrailingBackslash(destPath) + ExtractFileName(currentEntry_.Name), {},
                               true);
                started = true;
            }
        }
        // A refused entry's data is still in the stream; SkipFile steps over all its parts so the
        // next ReadNextEntry lands on the next record.
        if (!started) SkipFile();
        ++index;
    });
}

void TCustomExtractor::TestFiles() {
    if (IsBusy()) return;
    ForEachEntry(opTest, [this] { TestCurrent(); });
}

// A missing destination is skipped only by raExistingOnly and raUpdateExisting. An existing one is
// always skipped by raSkip; the update modes skip it unless the entry is newer by at least one
// slot; raAsk asks unless overwriteAll_ is set; the rest overwrite. For example, a file dated
// 0.50001 and an entry dated 0.50002 give 21600.43 and 21600.86, both floored to slot 21600, so
// the file is kept.
bool TCustomExtractor::ShouldSkipExisting(const std::string& destFile) {
    if (!os::FileExists(destFile))
        return RestoreAction == raExistingOnly || RestoreAction == raUpdateExisting;
    switch (RestoreAction) {
    case raSkip: return true;
    case raUpdate:
    case raUpdateExisting: return TwoSecondSlot(os::FileDate(destFile)) >= TwoSecondSlot(currentEntry_.Date);
    case raAsk: {
        if (overwriteAll_) return false;
        // Timing is paused so the wait for the answer is not counted in the operation's timing.
        PauseTiming();
        int32_t answer = dialogs::OverwriteDialog(ShortenPath(destFile, 50), os::FileSize(destFile),
                                                  os::FileDate(destFile), ShortenPath(currentEntry_.Name, 50),
                                                  currentEntry_.Size, currentEntry_.Date);
        ResumeTiming();
        // Yes-to-all holds for the rest of the operation, Cancel ends it, and any answer other
        // than Yes or Yes-to-all skips this file.
        if (answer == mrYesToAll) overwriteAll_ = true;
        if (answer == mrCancel) Abort();
        return answer != mrYes && answer != mrYesToAll;
    }
    default: return false;
    }
}

namespace {

// Returns true when an existing file is opened as it is so that a later part can be added to it;
// otherwise the file is created or truncated. Either failure raises an error that names the path.
bool OpenDestination(os::File& f, const std::string& path, bool keepExisting, const TExtrMessages& m) {
    if (keepExisting && os::FileExists(path)) {
        if (!f.Open(path, os::Access::ReadWrite, os::Share::DenyWrite, os::Disposition::OpenExisting))
            throw EArchiver(Format(m.CannotOpenFile, path.c_str()));
        return true;
    }
    if (!f.Open(path, os::Access::ReadWrite, os::Share::DenyWrite, os::Disposition::CreateAlways))
        throw EArchiver(Format(m.CannotCreateFile, path.c_str()));
    return false;
}

}  // namespace

bool TCustomExtractor::RefusesStoredName(const std::string& stored) {
    // Without oRestorePath only the file name is written, so only that part is checked. For
    // example, "..\a.txt" is then judged as "a.txt".
    return IsUnsafeStoredName(Options.Has(oRestorePath) ? stored : ExtractFileName(stored), RestoreDriveNames);
}

// Called inside a handler: skips the file, or ends the operation (silently
// when someone was told already).
void TCustomExtractor::FailCurrent(long double processedBefore) {
    // The bare throw rethrows the exception being handled, so this must run inside a catch block.
    // When HandleError says go on, processed_ is set back to its value before this file and the
    // file is skipped from its record. Otherwise Abort replaces the error when the user was asked
    // or OnError ran, and the original error goes on in every other case.
    try {
        throw;
    } catch (const std::exception& e) {
        if (HandleError(e)) {
            processed_ = processedBefore;
            SkipFile();
            return;
        }
        if (ErrorAction == eaAsk || OnError) Abort();
        throw;
    }
}

void TCustomExtractor::ExtractCurrent(const std::string& destFile, const std::string& second,
                                      bool consultRestoreAction, const std::string& secondStoredName) {
    TExtrMessages& m = Messages();
    // Kept so FailCurrent can take back the partial progress before SkipFile adds the file's whole
    // packed size.
    const long double processedBefore = processed_;
    try {
        // Refused before anything is asked or written.
        for (const std::string* stored : {static_cast<const std::string*>(&currentEntry_.Name), &secondStoredName}) {
            // Both the main stored name and the second copy's stored name are checked before the
            // destination is looked at.
            if (RefusesStoredName(*stored)) throw EArchiver(Format(kUnsafeName, stored->c_str()));
        }
    } catch (const std::exception&) {
        FailCurrent(processedBefore);
        return;
    }
    // ExtractFileAt and solid unpacking pass false, so their destination is written whatever
    // RestoreAction says.
    if (consultRestoreAction && ShouldSkipExisting(destFile)) {
        SkipFile();
        return;
    }
    if (Is(stUnpackingSolid)) {
        if (auto handler = OnDisplayMessage) handler(*this, m.UncompressingSolidArchive);
        if (auto handler = OnAddToLog) handler(*this, m.UncompressingSolidArchive);
    } else {
        if (auto handler = OnDisplayMessage)
            handler(*this, Format(m.ExtractingFile, ExtractFileName(destFile).c_str(), currentEntry_.Size));
        if (auto handler = OnAddToLog) handler(*this, Format(m.ExtractingFile, destFile.c_str(), currentEntry_.Size));
    }
    try {
        // A folder entry ends here, once its folder exists; no file is opened for it.
        ForceDirectories(ExtractFilePath(destFile), m.CannotCreateDir);
        if (currentEntry_.FileFlags & kFileFolder) return;
        // Attributes are set to normal first so that an existing read-only file can be opened for
        // writing.
        if (os::FileExists(destFile)) os::SetAttributes(destFile, os::kAttrNormal);
        // A part that starts after offset 0 continues a file begun in an earlier segment, and a
        // single opened segment may hold a later piece, so the existing file is opened instead of
        // truncated.
        const bool keep = currentEntry_.PartOffset != 0 || Options.Has(oOpenSingleSegment);
        os::File dest;
        OpenDestination(dest, destFile, keep, m);
        WriteData(&dest, destFile);
        ++filesDone_;
        // The second copy is read back from the finished first file, before that file's date and
        // attributes are set.
        if (!second.empty()) WriteSecondCopy(dest, second);
        if (currentEntry_.FileType == kFileTypeSerie)
            if (auto handler = OnFileSerie) handler(*this, currentEntry_, ExtractFilePath(destFile), dest);
        // The time is set last: a write after it would move it again.
        dest.SetDate(currentEntry_.Date);
        dest.Close();
        os::SetAttributes(destFile, currentEntry_.Attr);
        if (auto handler = OnFileExtracted)
            handler(*this, currentEntry_, IncludeTrailingBackslash(ExtractFilePath(destFile)));
        // Moves on when this file's last part ended the segment, so the next record is read from
        // the right place.
        NextSegmentIfNeeded();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        FailCurrent(processedBefore);
    }
}

void TCustomExtractor::TestCurrent() {
    TExtrMessages& m = Messages();
    const long double processedBefore = processed_;
    try {
        // Testing checks the alternate name as well, since nothing here decides which name would
        // be used.
        for (const std::string* stored : {&currentEntry_.Name, &currentEntry_.AltName}) {
            if (RefusesStoredName(*stored)) throw EArchiver(Format(kUnsafeName, stored->c_str()));
        }
        const std::string status = Format(m.CheckingFile, currentEntry_.Name.c_str(), currentEntry_.Size);
        if (auto handler = OnDisplayMessage) handler(*this, status);
        if (auto handler = OnAddToLog) handler(*this, status);
        if (!(currentEntry_.FileFlags & kFileFolder)) {
            // With a null destination WriteData reads, checks and decodes every block without
            // writing it; a folder has no data to read.
            WriteData(nullptr, currentEntry_.Name);
            ++filesDone_;
        }
        if (auto handler = OnFileTested) handler(*this, currentEntry_);
        NextSegmentIfNeeded();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        FailCurrent(processedBefore);
    }
}

// Copies in 64 KiB chunks from the start of dest, stopping early if a read returns nothing; a
// failed write raises the create-file error for the second path.
void TCustomExtractor::WriteSecondCopy(os::File& dest, const std::string& second) {
    TExtrMessages& m = Messages();
    ForceDirectories(ExtractFilePath(second), m.CannotCreateDir);
    os::File copy;
    OpenDestination(copy, second, currentEntry_.PartOffset != 0 || Options.Has(oOpenSingleSegment), m);
    const int64_t size = dest.Size();
    dest.Seek(0);
    std::vector<uint8_t> chunk(64 * 1024);
    for (int64_t done = 0; done < size;) {
        size_t n = dest.Read(chunk.data(), chunk.size());
        if (n == 0) break;
        if (!copy.Write(chunk.data(), n)) throw EArchiver(Format(m.CannotCreateFile, second.c_str()));
        done += static_cast<int64_t>(n);
    }
    copy.SetDate(currentEntry_.Date);
    copy.Close();
    os::SetAttributes(second, currentEntry_.Attr);
}

// The extractor's own transformations, offered to the block decoder.
class TCustomExtractor::Transforms : public BlockTransforms {
public:
    explicit Transforms(TCustomExtractor& e) : e_(e) {}
    // Deciphers in place. A size that the override reports as negative or larger than its input is
    // treated as damage instead of being used.
    size_t DecryptBlock(uint8_t* data, size_t n) override {
        e_.EnsureKey();
        int32_t size = static_cast<int32_t>(n);
        e_.DecryptBlock(data, data, size, static_cast<int32_t>(n));
        if (size < 0 || static_cast<size_t>(size) > n) RaiseDamaged();
        return static_cast<size_t>(size);
    }
    size_t UncompressBlock(uint8_t* dst, size_t dstSize, const uint8_t* src, size_t srcSize) override {
        // produced starts as the capacity and the override sets it to the bytes it wrote; a false
        // result, or a size that is negative or above the capacity, raises the uncompress error.
        int32_t produced = static_cast<int32_t>(dstSize);
        if (!e_.UncompressBlock(dst, produced, src, static_cast<int32_t>(srcSize)) || produced < 0 ||
            static_cast<size_t>(produced) > dstSize)
            throw EArchiverUncompress(e_.Messages().CouldNotUncompressBlock);
        return static_cast<size_t>(produced);
    }

private:
    TCustomExtractor& e_;
};

// Decodes the next blocks of the part, never past its packed data nor the
// segment's end, and hands each one to `deliver` in order. Returns the bytes
// consumed.
int64_t TCustomExtractor::ReadBlocks(int64_t partLeft, BlockSink deliver) {
    Transforms transforms(*this);
    const bool encrypted = currentEntry_.FileFlags & kFileEncrypted;
    // Capped by buffer2_ so that decoded blocks fit in the output buffer.
    const size_t blockSize = std::min<size_t>(static_cast<size_t>(header_.BlockSize), buffer2_.size());
    // The first input is buffer1_; input i (from 1) starts (i-1) × buffer1_.size() bytes into
    // batchInputs_.
    uint8_t* inputs[kMaxBatchBlocks] = {buffer1_.data()};
    for (size_t i = 1; i < kMaxBatchBlocks; ++i) inputs[i] = batchInputs_.data() + (i - 1) * buffer1_.size();
    // Batches, and the reading thread, read ahead: later blocks are
    // deciphered before the first one is written and reported. An encrypted entry therefore goes
    // one block at a time while that could be seen: while the key may still
    // be asked for, or a handler deciphers.
    const bool room = batchInputs_.size() >= (kMaxBatchBlocks - 1) * buffer1_.size();
    const bool decipherSeen = encrypted && (CryptKey.empty() || OnDecryptBlock);
    // Only one block at a time when batchInputs_ cannot hold the other inputs or when decipherment
    // could be seen.
    const size_t ways = decipherSeen || !room ? 1 : kMaxBatchBlocks;
    // A block that would cross the end of the part (or of the segment's data)
    // is damage, not a reason to read on.
    const int64_t left = std::min(partLeft, SegmentEnd() - stream_.Position());
    // For example, with partLeft 10000 and 6000 bytes left in the segment, only 6000 can be read
    // here, and the rest of the part comes after a segment change.
    BoundedStream part(stream_, stream_.Position() + left);
    const BatchBuffers buffers{inputs, ways, buffer1_.size(), buffer2_.data(), blockSize};
    try {
        // A part of one or two blocks costs more to hand over to the reading
        // thread than it overlaps.
        if (ways > 1 && !OnUncompressBlock && left > 2 * static_cast<int64_t>(buffer1_.size())) {
            // The pipeline is rebuilt only when the buffer sizes change; otherwise it is reused
            // from file to file.
            if (!pipeline_ || pipeline_->InputSize() != buffer1_.size() || pipeline_->BlockSize() != blockSize)
                pipeline_ = std::make_unique<BlockPipeline>(buffer1_.size(), blockSize);
            return pipeline_->DecodeBlocks(part, left, encrypted, transforms, deliver);
        }
        return DecodeBlocks(part, buffers, left, encrypted, transforms, deliver);
    } catch (const EArchiverBadKey&) {
        throw EArchiverBadKey(Messages().BadKey);
    } catch (const EArchiverBadCRC&) {
        throw EArchiverBadCRC(Messages().BadCRC);
    }
}

void TCustomExtractor::WriteData(os::File* dest, const std::string& destFile) {
    if (currentEntry_.Size == 0) {
        // Nothing to write; a damaged record's data is stepped over all the same.
        stream_.Skip(currentEntry_.PackedPartSize);
        return;
    }
    // stExtractingData holds for the whole read and is cleared even when it fails.
    FlagScope extracting([this](bool on) { Set(stExtractingData, on); });
    const bool single = Options.Has(oOpenSingleSegment);
    // For example, with Size 1000, a PartOffset of 1200 is damage; a destination that cannot seek
    // there is damage too.
    auto seekTo = [&](int64_t at) {
        // The parts of a file add up to its Size; anything beyond is damage.
        if (at < 0 || at > currentEntry_.Size || (dest && !dest->Seek(at))) RaiseDamaged();
        return at;
    };
    int64_t at = seekTo(currentEntry_.PartOffset);
    // OnTestedData is copied once and used only when testing, never during extraction.
    const auto tested = dest ? nullptr : OnTestedData;
    for (bool firstPart = true;; firstPart = false) {
        int64_t consumed = 0;
        do {
            // After a segment change the write position is taken again from
            // currentEntry_.PartOffset.
            bool changed = NextSegmentIfNeeded();
            if (changed) at = seekTo(currentEntry_.PartOffset);
            else if (!firstPart && consumed == 0 && !single) RaiseDamaged();  // a later part must start a segment
            // A single segment may end inside the file; its data ends there without the final size
            // check.
            if (single && DataExhausted()) return;
            // Asks for what is left of the part; the loop repeats, changing segment in between,
            // until all its packed bytes are consumed.
            ReadBlocks(currentEntry_.PackedPartSize - consumed, [&](const DecodedBlock& block) {
                consumed += block.consumed;
                processed_ += block.consumed;
                // Each block must end within Size: at 900 with a 200-byte block and Size 1000 is
                // damage.
                if (at + static_cast<int64_t>(block.size) > currentEntry_.Size) RaiseDamaged();
                if (dest && !dest->Write(block.data, block.size))
                    throw EArchiver(Format(Messages().CannotCreateFile, destFile.c_str()));
                if (tested) tested(*this, currentEntry_, at, block.data, block.size);
                at += static_cast<int64_t>(block.size);
                ReportProgress();
            });
        } while (consumed < currentEntry_.PackedPartSize);
        // Ends after the last part, or after the one part that a single segment holds.
        if ((currentEntry_.FileFlags & kFileLastPart) || single) break;
    }
    // Blocks that end before Size would leave a shorter file reported as
    // extracted. A single segment may hold only a piece of the file.
    if (!single && at != currentEntry_.Size) RaiseDamaged();
}

void TCustomExtractor::SkipFile() {
    {
        // Only this file's own parts: the segment after its last part starts
        // with the next file's record, not with a continuation of this one.
        FlagScope skipping([this](bool on) { Set(stSkippingFile, on); });
        // Seeks back to the record read last and reads it again, so the skip starts from a known
        // place however much of the data was already read.
        stream_.Seek(entryPosition_);
        ReadEntryRecord();
        for (;;) {
            stream_.Skip(currentEntry_.PackedPartSize);
            processed_ += currentEntry_.PackedPartSize;
            ReportProgress();
            if ((currentEntry_.FileFlags & kFileLastPart) || Options.Has(oOpenSingleSegment)) break;
            TFileEntry first = currentEntry_;
            // A part that is not the last must end its segment.
            if (!NextSegmentIfNeeded()) RaiseDamaged();
            // The entry keeps the Segment and Offset of where the file begins, not of the part
            // that is being skipped.
            currentEntry_.Segment = first.Segment;
            currentEntry_.Offset = first.Offset;
        }
    }
    // A skipped file counts as done as well, so filesDone_ counts every entry passed over.
    ++filesDone_;
    NextSegmentIfNeeded();
}

void TCustomExtractor::EnumerateFiles() {
    if (IsBusy()) return;
    Enumerate();
}

void TCustomExtractor::Enumerate() {
    // The outer operation is kept so that an enumeration nested in another operation (nesting_ >
    // 0) gives it back; otherwise opNone is restored.
    const TOperation outer = operation_;
    operation_ = opEnumerate;
    StartOperation();
    try {
        EnsureOpen();
        total_ = archiveTotal_;
        processed_ = 0;
        if (!Options.Has(oOpenSingleSegment)) ChangeToSegment(1);
        CheckHeader();
        ClearFileList();
        if (auto handler = OnDisplayMessage) handler(*this, Messages().LoadingArchiveContnent);
        if (auto handler = OnAddToLog) handler(*this, Messages().LoadingArchiveContnent);
        while (ReadNextEntry()) {
            // Stored before SkipFile, which reads the record again and may change segment.
            if (Options.Has(oMaintainFileDirectory)) fileList_.push_back(std::make_unique<TFileObject>(currentEntry_));
            SkipFile();
            // The event comes after the skip; folders are reported only with oShowEmptyFolders.
            if (!(currentEntry_.FileFlags & kFileFolder) || Options.Has(oShowEmptyFolders))
                if (auto handler = OnEnumeration) handler(*this, currentEntry_);
        }
    } catch (...) {
        FinishOperation();
        operation_ = nesting_ > 0 ? outer : opNone;
        throw;
    }
    FinishOperation();
    operation_ = nesting_ > 0 ? outer : opNone;
}

void TCustomExtractor::ExtractFileAt(int32_t segment, int32_t offset, const std::string& destFile,
                                     int64_t totalHint) {
    // Reads one record at StartOffset() plus offset in the given segment. total_ takes the hint
    // only when nothing set it before; operation_ and resultCode_ are left unchanged.
    StartOperation();
    try {
        EnsureOpen();
        if (total_ == 0) total_ = static_cast<long double>(totalHint);
        if (!Options.Has(oOpenSingleSegment)) ChangeToSegment(segment);
        stream_.Seek(static_cast<int64_t>(StartOffset()) + offset);
        ReadEntryRecord();
        ExtractCurrent(destFile, {}, false);
    } catch (...) {
        FinishOperation();
        throw;
    }
    FinishOperation();
}

}  // namespace kav
