/*
 * Holds the settings of an RTF import and runs the import through the RPRTFImport hook. Both entry
 * points go through RunImport, which turns an unset hook into a result code, and both turn an
 * exception into a code, so a caller compares a number with 0. ReadFromFile opens a file and
 * appends at the end of the document; InsertFromStream reads at a given index and takes the new
 * items out again when the read fails.
 */
#include "richtext/model/RPRTFReaderProperties.h"

#include "richtext/model/CRPData.h"
#include "richtext/model/RPClasses.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace richtext {

TRPRTFImport RPRTFImport;

namespace {
// A code of the reader's: 6 for an input mode that does not exist (no
// builder), 8 for a file that cannot be opened, 9 for an exception.
constexpr int32_t kNoBuilder = 6;
constexpr int32_t kFileOpenError = 8;
constexpr int32_t kException = 9;

int32_t RunImport(TRPRTFReaderProperties& Options, rtl::TStream& Stream, TCustomRPData& Document,
                  int32_t& Index, bool Inserting, bool LinkedFiles) {
    // Calling an empty std::function throws, which the callers would report as 9; testing first
    // lets them answer 6.
    if (!RPRTFImport) return kNoBuilder;
    return RPRTFImport(Options, Stream, Document, Index, Inserting, LinkedFiles);
}
} // namespace

RTL_DEFINE_CLASS(TRPRTFReaderProperties, rtl::TPersistent);

void TRPRTFReaderProperties::SetTextStyleNo(int32_t Value) {
    if (Value < 0) throw ERichPaneError("Value must not be negative");
    textStyleNo_ = Value;
}

void TRPRTFReaderProperties::SetParaStyleNo(int32_t Value) {
    if (Value < 0) throw ERichPaneError("Value must not be negative");
    paraStyleNo_ = Value;
}

void TRPRTFReaderProperties::Assign(const rtl::TPersistent& Source) {
    auto* other = dynamic_cast<const TRPRTFReaderProperties*>(&Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    UnicodeMode = other->UnicodeMode;
    TextStyleMode = other->TextStyleMode;
    ParaStyleMode = other->ParaStyleMode;
    IgnorePictures = other->IgnorePictures;
    IgnoreTables = other->IgnoreTables;
    IgnoreBookmarks = other->IgnoreBookmarks;
    IgnoreNotes = other->IgnoreNotes;
    IgnoreSequences = other->IgnoreSequences;
    UseHypertextStyles = other->UseHypertextStyles;
    SkipHiddenText = other->SkipHiddenText;
    AutoHideTableGridLines = other->AutoHideTableGridLines;
    LineBreaksAsParagraphs = other->LineBreaksAsParagraphs;
    UseSingleCellPadding = other->UseSingleCellPadding;
    ExtractMetafileBitmaps = other->ExtractMetafileBitmaps;
    ConvertHighlight = other->ConvertHighlight;
    ReadDocParameters = other->ReadDocParameters;
    StoreImagesFileNames = other->StoreImagesFileNames;
    BasePathLinks = other->BasePathLinks;
    // Copied past the setters, which already kept the source's numbers at 0 or above. BasePath,
    // LinkedFiles, OnAllowStyle, the header and footer fields and the last result are not copied:
    // the target keeps its own.
    textStyleNo_ = other->textStyleNo_;
    paraStyleNo_ = other->paraStyleNo_;
}

int32_t TRPRTFReaderProperties::ReadFromFile(const std::string& FileName, TCustomRPData& Document) {
    std::unique_ptr<rtl::TFileStream> file;
    try {
        file =
            std::make_unique<rtl::TFileStream>(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    } catch (const std::exception&) {
        // The reader has not run at this point, so its result field is filled here.
        ErrorCode = kFileOpenError;
        return kFileOpenError;
    }
    try {
        int32_t index = Document.GetItemCount();
        // Linked picture files are allowed here whatever the LinkedFiles member says; the index
        // the hook sets is dropped.
        return RunImport(*this, *file, Document, index, false, true);
    } catch (const std::exception&) {
        return kException;
    }
}

int32_t TRPRTFReaderProperties::InsertFromStream(rtl::TStream& Stream, TCustomRPData& Document,
                                                 int32_t& Index) {
    // In a document of 10 items, -1 becomes 0 and 12 becomes 10. The hook gets a separate copy, so
    // this value still marks where the rollback starts.
    const int32_t first = std::clamp(Index, 0, Document.GetItemCount());
    const int32_t countBefore = Document.GetItemCount();
    int32_t code;
    try {
        int32_t at = first;
        code = RunImport(*this, Stream, Document, at, true, LinkedFiles);
        Index = at;
    } catch (const std::exception&) {
        code = kException;
    }
    if (code != 0) {
        // A paste is all or nothing: the part read before the failure goes.
        const int32_t added = Document.GetItemCount() - countBefore;
        // Counts on the new items standing together from first on: 10 items before and 13 after
        // means 3 are deleted.
        if (added > 0) Document.DeleteItems(first, added);
        Index = -1;
    }
    return code;
}

} // namespace richtext
