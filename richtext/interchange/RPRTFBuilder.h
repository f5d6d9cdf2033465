// The RTF document builder: one import of RTF into a document. It runs the
// RTF reader and turns its events into items: text and tab items placed in
// paragraphs with matched styles, page breaks and page parameters, headers
// and footers, tables with merged cells, list markers with their list
// styles, notes, hyperlinks, pictures, numbered sequences and bookmarks.
// RPInstallRTFReader makes every document read RTF through it.
#pragma once

#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFBuilderTable.h"
#include "richtext/interchange/RPRTFStyleMatch.h"
#include "richtext/model/CRPData.h"
#include "richtext/model/RPRTFReaderProperties.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace richtext {

class TRPTableItemInfo;

void RPInstallRTFReader();
// A folder as relative names are put after it: ending in a separator.
std::string RPRTFFolderPath(const std::string& Folder);

class TRPRTFDocumentBuilder {
public:
    // Index: where the items go in Target (its item count to append).
    TRPRTFDocumentBuilder(TRPRTFReaderProperties& Options, TCustomRPData& Target, int32_t Index,
                          bool Inserting);
    ~TRPRTFDocumentBuilder();

    // The reader's result code.
    int32_t Read(rtl::TStream& Stream, bool LinkedFiles);
    // The index of the last item inserted into the target, -1 for none.
    int32_t GetLastInserted() const { return lastInserted_; }

    // Whether a field instruction is a hyperlink, with its target (anchor
    // appended, escapes decoded, relative targets after BasePath when
    // BaseLinks), its extras and its hint.
    static bool ParseHyperlink(std::string_view Instruction, const std::string& BasePath,
                               bool BaseLinks, std::string& Target, std::string& Extras,
                               std::string& Hint);

private:
    // A document that was current before a table, a note, a header or a
    // footer opened.
    struct TSubDocument {
        TCustomRPData* Saved = nullptr;
        std::unique_ptr<TRPRTFTableBuild> Table; // none for a note, header or footer
        bool HeaderFooter = false;
        bool IsNote() const { return !Table && !HeaderFooter; }
    };
    enum TMarkerKind { mkNone, mkOld, mk97 };

    // ---- text and paragraphs ----
    void Prepare(TRPRTFReader& Reader, bool LinkedFiles);
    void NewText(const std::string& Text, TRPRTFPosition Position);
    void NewUnicodeText(const std::u16string& Text, TRPRTFPosition Position);
    void AddTextItem(const std::string& Text, bool TextIsUnicode, TRPRTFPosition Position);
    TRPRTFPosition Effective(TRPRTFPosition Position) const;
    int32_t ParaStyleFor(TRPRTFPosition Position);
    int32_t CodePageOfFont() const;
    bool StyleIsUnicode(int32_t StyleNo) const;
    // Inserts into the current document; Markers: a new paragraph of a
    // list gets its marker first. Answers the item's index.
    int32_t InsertItem(std::string Text, std::unique_ptr<TCustomRPItemInfo> Item,
                       TRPRTFPosition Position, bool Markers = true);
    void AttachBookmark(TCustomRPData& Document, TCustomRPItemInfo& Item, int32_t ItemNo);
    void EndParsing();
    void HeaderFooter(TRPRTFHeaderFooterType Kind, bool Starting, bool& Supported);
    // Back to the document that was current before the header or footer.
    void EndHeaderFooter();
    // Drops the tables and notes still open, innermost first, and what
    // waited in them.
    void AbandonOpenDocuments();
    // Forgets a waiting marker, note reference or page break unless it is
    // in Kept: the documents it was in are gone.
    void ForgetPendingIn(const TCustomRPData* Kept);
    // A waiting marker, note reference or page break in From now lies at
    // the same place in To, which took From's items.
    void MovePendingTo(const TCustomRPData* From, TCustomRPData& To);

    // ---- tables (RPRTFBuilderTables.cpp) ----
    void Table(TRPRTFTableEventKind WhatHappens, bool& Processed);
    void StartTable();
    bool EndTable(bool Forced);
    void EndCell();
    void EndRow();
    TRPRTFTableBuild* CurrentTable() const;

    // ---- lists (RPRTFBuilderLists.cpp) ----
    bool InsertMarker(int32_t ParaStyle);
    void UpdateMarker();
    void BuildListStyles();
    int32_t OldListStyle(const TRPRTFMarkerProperties& Marker, const TRPRTFParaProperties& Para);
    void ApplyParaToLevel(int32_t ListIndex, int32_t Level, TRPRTFParaProperties& Para);

    // ---- notes, hyperlinks, pictures, sequences (RPRTFBuilderNotes.cpp) ----
    void Note(TRPRTFNoteEventType What, TRPRTFPosition Position);
    int32_t InsertNoteReference(TRPRTFPosition Position);
    bool ReadHyperlink(std::string& Target, std::string& Extras, std::string& Hint) const;
    void LinkItem(TCustomRPItemInfo& Item, std::string& Text);
    void NewPicture(TRPRTFPicture* RTFPicture, std::unique_ptr<gui::TGraphic>& Graphic,
                    TRPRTFPosition Position, const std::string& FileName, bool& Inserted);
    void NewSeq(TRPRTFPosition Position, const std::string& SeqName, TRPRTFSeqType Type, bool Reset,
                int32_t StartFrom);

    TRPRTFReaderProperties& options_;
    TCustomRPData& target_;
    TCustomRPData* current_;
    TRPStyle* sheet_ = nullptr;
    TRPRTFReader* reader_ = nullptr;
    std::unique_ptr<TRPRTFStyleMatcher> matcher_;
    int32_t index_;
    bool inserting_;
    int32_t lastInserted_ = -1;
    std::string pendingBookmark_;
    TCustomRPData* pendingBreak_ = nullptr;
    std::vector<TSubDocument> stack_;

    // notes: the reference just inserted (its document and index), and the
    // note whose text is being read
    TCustomRPData* noteRefDocument_ = nullptr;
    int32_t noteRefIndex_ = -1;

    // lists
    std::vector<int32_t> oldLevelStyles_; // levels 1-11; -1 none yet
    std::vector<int32_t> list97Styles_;   // by position in the list table
    bool list97Built_ = false;
    int32_t listStylesBefore_ = 0;
    std::vector<std::vector<bool>> levelUpdated_; // per list, per level
    TCustomRPData* markerDocument_ = nullptr;
    int32_t markerIndex_ = -1;
    TMarkerKind markerKind_ = mkNone;
};

} // namespace richtext
