// Footnotes, endnotes and note references. A note is a numbered-sequence
// item of the main text ("@footnote@" or "@endnote@", numbered in the
// style sheet's number style) that owns a sub-document, the note's text;
// a note reference inside that text shows the note's number. Registered
// as kinds -203, -204 and -205. A note writes its text to RTF as a
// \footnote group, to HTML as a link to its anchor, and to RPF as an
// embedded RPF document; reading nested notes stops at a fixed depth, and
// a copied note keeps the pictures of its text.
#pragma once

#include "richtext/model/RPSeqItem.h"
#include "richtext/model/RPSubData.h"

namespace richtext {

class TRPFootnoteItemInfo;

// The text of a note: note references in it show the note's number.
class TRPNoteData : public TRPSubData {
public:
    using TRPSubData::TRPSubData;
    RTL_DECLARE_CLASS;
    std::string GetNoteText() const override;
};

class TCustomRPNoteItemInfo : public TRPSeqItemInfo {
public:
    TCustomRPNoteItemInfo();
    ~TCustomRPNoteItemInfo() override;
    RTL_DECLARE_CLASS;

    std::unique_ptr<TRPNoteData> NoteData;

    // Written after the RTF footnote destination.
    virtual std::string GetRTFNoteTypeText() const { return " "; }
    // The name of the note's anchor in HTML.
    virtual std::string GetHTMLAnchorName() { return {}; }

    // The class fixes the number style: the style sheet's numbering.
    void SetNumberType(TRPSeqType) override {}
    void SetOwnerRPData(TCustomRPData* AData) override;
    void ReattachToDocument(int32_t ItemNo, TCustomRPData& AData) override;
    void DetachFromDocument(int32_t ItemNo, TCustomRPData& AData, TRPUndoInfo* UndoInfo) override;
    // Copies the whole note text, pictures and nested items included.
    void AssignProperties(const TCustomRPItemInfo& Source) override;
    void FlagUsedStyles(TRPDeleteUnusedStylesData& Data) override;
    void UpdateStyles(const TRPDeleteUnusedStylesData& Data) override;
    void FillRTFTables(TRPColorList& ColorList, TRPIntegerList& ListOverrideCount,
                       TCustomRPData& AData) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo, int32_t LineCount,
                     int32_t BodyMode, std::string& Name, bool& BinaryNext) override;

protected:
    // The number of the note in the root's sequence list; -1 outside one.
    int32_t GetPositionInSeqList();
    // What the note classes' CreateWith do alike: a new note of the class,
    // created in the document, with its text style and numbering start.
    template <class Note>
    static std::unique_ptr<Note> CreateNote(TCustomRPData* AData, int32_t ATextStyleNo,
                                            int32_t AStartFrom, bool AReset) {
        auto note = std::make_unique<Note>();
        note->Created(AData);
        note->TextStyleNo = ATextStyleNo;
        note->StartFrom = AStartFrom;
        note->Reset = AReset;
        return note;
    }
};

class TRPFootnoteItemInfo : public TCustomRPNoteItemInfo {
public:
    TRPFootnoteItemInfo();
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPFootnoteItemInfo>
    CreateWith(TCustomRPData* RPData, int32_t TextStyleNo, int32_t StartFrom, bool Reset);

    TRPSeqType GetNumberType() const override;
    std::string GetHTMLAnchorName() override;
    // With numbering per page: the text of the widest likely number, 4.
    std::string GetTextForDocument(TCustomRPData* AData) override;
    // On a printed page that numbers its footnotes itself: that number.
    std::string GetLabelText(TCustomRPData* AData, TRPDrawLineInfo* DrawItem) override;
    std::unique_ptr<TRPDrawLineInfo>
    CreatePrintingDrawItem(TCustomRPData* AData, const TRPScreenDeviceInfo& Sad) override;
};

class TRPEndnoteItemInfo : public TCustomRPNoteItemInfo {
public:
    TRPEndnoteItemInfo();
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPEndnoteItemInfo>
    CreateWith(TCustomRPData* RPData, int32_t TextStyleNo, int32_t StartFrom, bool Reset);

    TRPSeqType GetNumberType() const override;
    std::string GetRTFNoteTypeText() const override { return "\\ftnalt "; }
    std::string GetHTMLAnchorName() override;
};

// A label inside a note's text that shows the note's number.
class TRPNoteReferenceItemInfo : public TRPLabelItemInfo {
public:
    TRPNoteReferenceItemInfo() { StyleNo = rpsNoteReference; }
    RTL_DECLARE_CLASS;
    static std::unique_ptr<TRPNoteReferenceItemInfo> CreateWith(TCustomRPData* RPData,
                                                                int32_t TextStyleNo);

    void Created(TCustomRPData* AData) override;
    // Takes over a changed note number before it is measured.
    void AdjustToDocWidth(int32_t AWidth, TRPDrawLineInfo& DrawItem, int32_t& ADescent,
                          int32_t& HShift, const TRPScreenDeviceInfo* Sad, TCustomRPData* AData,
                          gui::TCanvas* Canvas, bool Printing, bool ForceItemLayout,
                          bool ItemLayoutFlag) override;
    std::string GetLabelText(TCustomRPData* AData, TRPDrawLineInfo* DrawItem) override;
    void SaveToHTML(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo,
                    const std::string& Path, const std::string& ImagesPrefix, int32_t& ImageCounter,
                    gui::TColor CurrentFileColor, TRPSaveOptions SaveOptions, bool UseCSS,
                    TRPHTMLBulletInfos& Bullets) override;
    void SaveRTF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t Level,
                 const TRPColorList& ColorList, TRPRTFFontTable& FontTable,
                 TRPIntegerList& ListOverrideOffsets1, TRPIntegerList& ListOverrideOffsets2,
                 double TwipsPerPixel) override;
    void SaveRPF(rtl::TStream& Stream, TCustomRPData& AData, int32_t ItemNo, int32_t ParaNo,
                 const std::string& Name, bool ForceSameAsPrev) override;
    bool ReadRPFLine(std::string_view Line, TCustomRPData* AData, int32_t LineNo, int32_t LineCount,
                     int32_t BodyMode, std::string& Name, bool& BinaryNext) override;

private:
    std::string OwnerNoteText() const;
};

// The first note of the class (or a class derived from it) after Note in
// the sequence list of the document's root (from the start without one);
// nil without a list or when none follows.
TCustomRPNoteItemInfo* RPGetNextNote(TCustomRPData& RPData, TCustomRPNoteItemInfo* Note,
                                     rtl::TPersistentClass NoteClass);
TRPFootnoteItemInfo* RPGetFirstFootnoteInData(TCustomRPData& RPData);
TRPFootnoteItemInfo* RPGetNextFootnote(TCustomRPData& RPData, TRPFootnoteItemInfo* Note);
TRPEndnoteItemInfo* RPGetFirstEndnoteInData(TCustomRPData& RPData);
TRPEndnoteItemInfo* RPGetNextEndnote(TCustomRPData& RPData, TRPEndnoteItemInfo* Note);

// How deep notes may nest in a document being read; a deeper note fails
// the read. Each level's text is stored inside its note's record, as
// hexadecimal in text form, so every level doubles what is inside it.
constexpr int32_t RPMaxNoteNesting = 8;

} // namespace richtext
