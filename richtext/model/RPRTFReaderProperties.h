// The RTF import options every view carries, and the entry points that
// read RTF into a document with them. The reading itself is the RTF
// document builder of interchange, reached through RPRTFImport; without it
// every read answers 6 (an input mode that does not exist).
#pragma once

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <functional>
#include <string>

namespace richtext {

class TCustomRPData;
class TRPRTFReaderProperties;

enum TRPRTFHighlight { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };

// Reads the RTF of a stream into Document at Index (the item count to
// append); Inserting marks an insertion into existing text; LinkedFiles
// allows INCLUDEPICTURE fields to read picture files under the base path.
// Answers the reader's result code and sets Index to the last inserted
// item (-1 when none).
using TRPRTFImport = std::function<int32_t(TRPRTFReaderProperties& Options, rtl::TStream& Stream,
                                           TCustomRPData& Document, int32_t& Index, bool Inserting,
                                           bool LinkedFiles)>;
extern TRPRTFImport RPRTFImport;

class TRPRTFReaderProperties : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;

    TRPReaderUnicode UnicodeMode = rpruNoUnicode;
    TRPReaderStyleMode TextStyleMode = rprsUseClosest;
    TRPReaderStyleMode ParaStyleMode = rprsUseClosest;
    bool IgnorePictures = false;
    bool IgnoreTables = false;
    bool IgnoreBookmarks = false;
    bool IgnoreNotes = false;
    bool IgnoreSequences = false;
    bool UseHypertextStyles = false;
    bool SkipHiddenText = true;
    bool AutoHideTableGridLines = false;
    bool LineBreaksAsParagraphs = false;
    bool UseSingleCellPadding = false;
    bool ExtractMetafileBitmaps = true;
    TRPRTFHighlight ConvertHighlight = rtfhlColorTable;
    bool ReadDocParameters = false;
    bool StoreImagesFileNames = false;
    bool BasePathLinks = true;

    // The folder of the file being read or the source address of pasted
    // data, set by the caller for one read.
    std::string BasePath;
    // Set with BasePath, for one insertion, by a caller that inserts a
    // file: its fields may then name pictures under BasePath. Pasted and
    // dropped RTF never reads a file.
    bool LinkedFiles = false;
    // Closest matching skips a style this forbids (TextStyle: a text style).
    std::function<bool(int32_t StyleNo, bool TextStyle)> OnAllowStyle;
    // Optional documents that receive the header and the footer; they are
    // cleared when the RTF has one. The distances are in millimetres.
    TCustomRPData* HeaderDocument = nullptr;
    TCustomRPData* FooterDocument = nullptr;
    int32_t HeaderY = 0;
    int32_t FooterY = 0;
    // After a read: the reader's result and whether the document refused
    // an item.
    int32_t ErrorCode = 0;
    bool Aborted = false;

    int32_t GetTextStyleNo() const { return textStyleNo_; }
    int32_t GetParaStyleNo() const { return paraStyleNo_; }
    // ERichPaneError "Value must not be negative" below 0.
    void SetTextStyleNo(int32_t Value);
    void SetParaStyleNo(int32_t Value);

    // Every option (the six a view's setter used to leave behind
    // included); another source goes to the inherited assignment.
    void Assign(const rtl::TPersistent& Source) override;

    // Appends the file to the document; 9 when an exception occurred.
    virtual int32_t ReadFromFile(const std::string& FileName, TCustomRPData& Document);
    // Inserts the RTF at item Index; Index becomes the last inserted item
    // (-1 when none). A read that fails inserts nothing: what it had
    // inserted is taken out again, and an exception answers 9.
    virtual int32_t InsertFromStream(rtl::TStream& Stream, TCustomRPData& Document, int32_t& Index);

private:
    int32_t textStyleNo_ = 0;
    int32_t paraStyleNo_ = 0;
};

} // namespace richtext
