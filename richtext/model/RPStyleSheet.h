// The style sheet component TRPStyle: its style collections, colours,
// cursors and drawing hooks.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/ImageList.h"
#include "platform/rtl/BitSet.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/PropStreams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyleTemplates.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace richtext {

using TRPApplyStyleEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo, bool& DoDefault)>;
using TRPApplyStyleColorEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo,
                       TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPDrawStyleTextEvent =
    std::function<void(TRPStyle& Sender, std::string_view s, gui::TCanvas& Canvas, int32_t StyleNo,
                       int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width,
                       int32_t Height, TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPStyleHoverSensitiveEvent =
    std::function<void(TRPStyle& Sender, int32_t StyleNo, bool& Sensitive)>;
using TRPDrawTextBackEvent = std::function<void(
    TRPStyle& Sender, gui::TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top,
    int32_t Width, int32_t Height, TRPTextDrawStates DrawState, bool& DoDefault)>;
using TRPDrawCheckpointEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo,
                       int32_t XShift, bool RaiseEvent, rtl::TComponent* Control, bool& DoDefault)>;
using TRPDrawPageBreakEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t Y, int32_t XShift,
                       TRPPageBreakType PageBreakType, rtl::TComponent* Control, bool& DoDefault)>;
using TRPDrawParaRectEvent =
    std::function<void(TRPStyle& Sender, gui::TCanvas& Canvas, int32_t ParaNo,
                       const gui::TRect& ARect, bool& DoDefault)>;

// Holds the text, paragraph, list and template styles of a document together with the colours,
// cursors and events used to draw it. Documents refer to styles by their index in these
// collections, so the order of the items matters. The collections come into being at the first
// call of a getter, even on a const sheet, and the sheet owns them. Drawing code calls the hook
// methods, which consult the matching On... event and then fall back on the style. The stored
// state goes through GetPropertyTable, whose entries name the public fields and getters.
class TRPStyle : public rtl::TComponent, public IRPStoredProperties {
public:
    TRPStyle();
    ~TRPStyle() override;
    RTL_DECLARE_CLASS;

    // The style classes of the collections; a descendant sheet substitutes
    // its own (the collections are made on first use with these).
    virtual rtl::TPersistentClass GetTextStyleClass() const { return TFontInfo::StaticClass(); }
    // The class hooks are asked once per sheet, when the collections are made. A different answer
    // later has no effect.
    virtual rtl::TPersistentClass GetParaStyleClass() const { return TParaInfo::StaticClass(); }
    virtual rtl::TPersistentClass GetListStyleClass() const { return TRPListInfo::StaticClass(); }

    // The collections; each setter assigns.
    TFontInfos& GetTextStyles() const;
    // Assigns into the existing collection instead of replacing it, so a reference obtained from
    // the getter stays valid.
    void SetTextStyles(const TFontInfos& Value) { GetTextStyles().Assign(Value); }
    TParaInfos& GetParaStyles() const;
    void SetParaStyles(const TParaInfos& Value) { GetParaStyles().Assign(Value); }
    TRPListInfos& GetListStyles() const;
    void SetListStyles(const TRPListInfos& Value) { GetListStyles().Assign(Value); }
    TRPStyleTemplateCollection& GetStyleTemplates() const;
    void SetStyleTemplates(const TRPStyleTemplateCollection& Value) {
        GetStyleTemplates().Assign(Value);
    }

    int32_t SpacesInTab = 0;
    // The distance of the default tab stops in screen pixels, used after a paragraph's own stops.
    // GetNextTabStop scales it to the device and counts 0 or less as 1.
    int32_t DefTabWidth = 48;
    // Copied into the two jump styles when the default text styles are made. Set it before the
    // first use of a collection, or call ResetTextStyles afterwards, to have them pick it up.
    TCursor JumpCursor = crJump;
    TCursor LineSelectCursor = crRPFlipArrow;
    bool FullRedraw = false;
    bool UseSound = true;
    TColor Color = gui::clWindow;
    // Stands in for a style's HoverColor when that is clNone. If this is clNone too, the text
    // keeps its colour under the mouse as far as this setting goes.
    TColor HoverColor = gui::clNone;
    TColor CurrentItemColor = gui::clNone;
    TColor SelColor = gui::clHighlight;
    TColor SelTextColor = gui::clHighlightText;
    TColor InactiveSelColor = gui::clHighlight;
    TColor InactiveSelTextColor = gui::clHighlightText;
    // Used for checkpoints that do not raise an event; CheckpointEvColor is for those that do.
    TColor CheckpointColor = gui::clGreen;
    TColor CheckpointEvColor = gui::clLime;
    TColor PageBreakColor = gui::clBtnShadow;
    // Used for every page break type other than rppbPageBreak.
    TColor SoftPageBreakColor = gui::clBtnFace;
    TColor LiveSpellingColor = gui::clRed;
    TRPSelectionMode SelectionMode = rpsmWord;
    TRPSelectionStyle SelectionStyle = rpssItems;
    TColor FieldHighlightColor = gui::clBtnFace;
    TRPFieldHighlightType FieldHighlightType = rpfhCurrent;
    TRPSeqType FootnoteNumbering = rpseqDecimal;
    TRPSeqType EndnoteNumbering = rpseqLowerRoman;
    bool FootnotePageReset = true;
    int32_t DefUnicodeStyle = -1;
    // The code page in which SaveCSS takes style names to be written when it converts them to
    // UTF-8.
    TRPCodePage DefCodePage = 0;

    // The picture drawn in place of one that cannot be shown: the built-in
    // one until set; SetInvalidPicture(nullptr) goes back to it.
    const gui::TGraphic& GetInvalidPicture() const;
    // Stores a clone and leaves Value with the caller.
    void SetInvalidPicture(const gui::TGraphic* Value);
    // Tells a picture that was set from the built-in one, and so decides whether the picture is
    // stored.
    bool HasOwnInvalidPicture() const { return invalidPictureSet_; }

    // DoDefault is true when a handler is called. Setting it to false skips the sheet's own work
    // for that step.
    TRPApplyStyleEvent OnApplyStyle;
    TRPApplyStyleColorEvent OnApplyStyleColor;
    TRPDrawStyleTextEvent OnDrawStyleText;
    // Sensitive arrives with the answer worked out from the style, and what the handler leaves in
    // it is the result.
    TRPStyleHoverSensitiveEvent OnStyleHoverSensitive;
    // Has no default drawing behind it, so its DoDefault has no effect.
    TRPDrawTextBackEvent OnDrawTextBack;
    TRPDrawCheckpointEvent OnDrawCheckpoint;
    TRPDrawPageBreakEvent OnDrawPageBreak;
    TRPDrawParaRectEvent OnDrawParaBack;

    // What is being drawn while a drawing event runs.
    int32_t DrawingItemNo = -1;
    // Set for text drawing only; the text background, checkpoint and page break events get 0.
    int32_t DrawingOffset = 0;
    // Not owned. It is set before the events for text, text background, checkpoints and page
    // breaks, and may be null if the caller passed no data.
    IRPFormattedData* DrawingData = nullptr;

    // Discards the present styles, including any the user added, and fills in the defaults.
    // ResetParaStyles does the same for paragraphs.
    void ResetTextStyles();
    void ResetParaStyles();

    // ---- drawing hooks: each offers the work to its event first ----
    void ApplyTextStyle(gui::TCanvas& Canvas, int32_t StyleNo, bool IgnoreScript,
                        int32_t ScriptHeight, bool UsePPIOverride, TRPBiDiMode DefBiDiMode);
    void ApplyTextStyleColor(gui::TCanvas& Canvas, int32_t StyleNo, TRPTextDrawStates DrawState,
                             TRPColorMode ColorMode, bool Printing);
    void DrawTextStyleText(std::string_view s, gui::TCanvas& Canvas, int32_t StyleNo,
                           int32_t SpaceBefore, int32_t Left, int32_t Top, int32_t Width,
                           int32_t Height, TRPTextDrawStates DrawState, TRPBiDiMode DefBiDiMode,
                           TRPColorMode ColorMode, bool Justify, bool Printing,
                           IRPFormattedData* Data, int32_t ItemNo, int32_t Offset);
    void DrawTextBackground(gui::TCanvas& Canvas, int32_t StyleNo, int32_t Left, int32_t Top,
                            int32_t Width, int32_t Height, TRPTextDrawStates DrawState,
                            IRPFormattedData* Data, int32_t ItemNo);
    // Not const, because the event receives the sheet as a modifiable sender.
    bool IsHoverSensitive(int32_t StyleNo);
    TColor GetHoverColor(int32_t StyleNo) const;
    // Resolves a colour taken from a style. Use it instead of reading HoverColor directly, so that
    // the sheet's fallback applies everywhere.
    TColor GetHoverColorOf(TColor AColor) const {
        return AColor == gui::clNone ? HoverColor : AColor;
    }
    // Pass an ItemNo of -1 for a checkpoint without an item; it gets no circle.
    void DrawCheckpoint(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t ItemNo, int32_t XShift,
                        bool RaiseEvent, rtl::TComponent* Control, IRPFormattedData* Data,
                        int32_t Left, int32_t Width);
    // Data is a reference here because its width fixes the right end of the line.
    void DrawPageBreak(gui::TCanvas& Canvas, int32_t Y, int32_t XShift,
                       TRPPageBreakType PageBreakType, rtl::TComponent* Control,
                       IRPFormattedData& Data, int32_t ItemNo);
    void DrawParaBackground(gui::TCanvas& Canvas, int32_t ParaNo, const gui::TRect& Rect,
                            TRPColorMode ColorMode);

    // The next tab stop after X (device pixels) in a paragraph of style
    // ParaNo: its position, alignment and leader.
    int32_t GetNextTabStop(int32_t ParaNo, int32_t X, int32_t RightSideIndent,
                           int32_t LeftSideIndent, TRPBiDiMode BiDiMode,
                           const TRPScreenDeviceInfo& ScreenDevice, TRPTabAlign& Align,
                           std::string& Leader) const;

    // The whole style sheet as CSS.
    void SaveCSS(rtl::TStream& Stream, TRPSaveCSSOptions Options) const;

    // ---- component life ----
    // The stored properties; ReadState reads them as one loading pass and
    // then runs Loaded.
    void WriteState(rtl::TStream& Stream) const override;
    // Properties missing from the stream are not reset to their defaults first, so read into a new
    // sheet to get exactly the stored state.
    void ReadState(rtl::TStream& Stream) override;
    // True only while ReadState is reading the properties, and false again when Loaded runs.
    bool IsLoading() const { return loading_; }
    virtual void Loaded();
    // A removed image list is cleared from every list level that used it.
    void Notification(rtl::TComponent& AComponent, TOperation Operation) override;

    const TRPPropertyTable& GetPropertyTable() const override;

private:
    // Must run before any of the four collection pointers below is used; the getters see to that.
    void EnsureCollections() const;
    void SetDrawingContext(IRPFormattedData* data, int32_t itemNo, int32_t offset);

    // Mutable because the const getters create the collections. The first access therefore writes
    // to the sheet and must not run on two threads at once.
    mutable std::unique_ptr<TFontInfos> textStyles_;
    mutable std::unique_ptr<TParaInfos> paraStyles_;
    mutable std::unique_ptr<TRPListInfos> listStyles_;
    mutable std::unique_ptr<TRPStyleTemplateCollection> styleTemplates_;
    // Null until a picture is set or first asked for. It may hold the built-in picture, so test
    // invalidPictureSet_, not this pointer, to learn whether one was set.
    mutable std::unique_ptr<gui::TGraphic> invalidPicture_;
    bool invalidPictureSet_ = false;
    bool loading_ = false;
};

} // namespace richtext
