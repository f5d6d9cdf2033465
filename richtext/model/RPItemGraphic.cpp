// Picture items: their size, their answers to the view, painting on
// screen, printing (through a bitmap, or directly for metafiles, and split
// across pages), copying, animators, palette copies and extra properties.
#include "richtext/model/CRPData.h"
#include "richtext/model/RPItemPrint.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/Metafile.h"

#include <algorithm>

namespace richtext {

// Shows a picture the item owns and prepares it for paper. Up to two helpers stand beside the
// original: an animator and a copy adapted to the display's palette, both rebuilt on demand and
// dropped when the item leaves the document. Painting prefers the animator, then the copy, then
// the original, while printing starts from the original except in a preview. Explicit sizes
// override the picture's own and also decide whether it is stretched and may be split.
RTL_DEFINE_CLASS(TRPGraphicItemInfo, TRPRectItemInfo);

RTL_DEFINE_CLASS(TRPHotGraphicItemInfo, TRPGraphicItemInfo);

TRPGraphicItemInfo::~TRPGraphicItemInfo() = default;

// Shared by both picture classes, which differ only in the type created. Created runs first, so
// defaults set there cannot overwrite the picture and alignment given here. The item takes
// ownership of the picture.
template <class Item>
std::unique_ptr<Item> TRPGraphicItemInfo::MakeWith(TCustomRPData* RPData,
                                                   std::unique_ptr<gui::TGraphic> Graphic,
                                                   TRPVAlign AVAlign) {
    auto item = std::make_unique<Item>();
    item->Created(RPData);
    item->Image = std::move(Graphic);
    item->VAlign = AVAlign;
    return item;
}

std::unique_ptr<TRPGraphicItemInfo>
TRPGraphicItemInfo::CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic,
                               TRPVAlign AVAlign) {
    return MakeWith<TRPGraphicItemInfo>(RPData, std::move(Graphic), AVAlign);
}

std::unique_ptr<TRPHotGraphicItemInfo>
TRPHotGraphicItemInfo::CreateWith(TCustomRPData* RPData, std::unique_ptr<gui::TGraphic> Graphic,
                                  TRPVAlign AVAlign) {
    return MakeWith<TRPHotGraphicItemInfo>(RPData, std::move(Graphic), AVAlign);
}

namespace {
// Null gives null, so callers can test the class of a picture that may be missing.
template <class T> const T* As(const gui::TGraphic* graphic) {
    return dynamic_cast<const T*>(graphic);
}
} // namespace

// ---- size and answers ----

int32_t TRPGraphicItemInfo::PictureWidth() const {
    // Zero or less means the picture's own size. The sides are chosen separately: a 120 by 80
    // picture with ImageWidth 200 and no ImageHeight is shown at 200 by 80, without keeping its
    // proportions.
    if (ImageWidth > 0) return ImageWidth;
    return Image ? Image->GetWidth() : 0;
}

int32_t TRPGraphicItemInfo::PictureHeight() const {
    if (ImageHeight > 0) return ImageHeight;
    return Image ? Image->GetHeight() : 0;
}

int32_t TRPGraphicItemInfo::GetMinWidth(const TRPScreenDeviceInfo* Sad, gui::TCanvas*,
                                        TCustomRPData*) {
    const int32_t width = GetWidth();
    return Sad ? RPScreenToDeviceX(width, *Sad) : width;
}

bool TRPGraphicItemInfo::GetBoolProperty(TRPItemQuery Query) const {
    switch (Query) {
    case iqValid:
        return Image != nullptr;
    case iqMouseResizable:
        // Icons cannot be resized with the mouse, whatever the flag says.
        return Image && !As<gui::TIcon>(Image.get()) && Resizable;
    case iqChangesCanvasFont:
        return true;
    case iqLiveResize:
        // An animated picture counts as live; one at rest does not.
        return Animator != nullptr;
    default:
        return TRPRectItemInfo::GetBoolProperty(Query);
    }
}

bool TRPGraphicItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    switch (Query) {
    case isqCurrentHighlight:
        return true;
    case isqPrintAsBitmap:
        // Metafiles go directly to the printer through Print, so they scale without turning into
        // pixels first. An item without a picture also answers true, and PrintToBitmap then
        // reports that there is nothing to print.
        return !As<gui::TMetafile>(Image.get());
    default:
        return TRPRectItemInfo::GetStyleBoolProperty(Query, RPStyle);
    }
}

bool TRPHotGraphicItemInfo::GetStyleBoolProperty(TRPItemStyleQuery Query, TRPStyle& RPStyle) const {
    // These three answers, together with ActivateJump, are what makes the picture a link; painting
    // and size are inherited.
    if (Query == isqJump || Query == isqTabStop || Query == isqFocusRect) return true;
    return TRPGraphicItemInfo::GetStyleBoolProperty(Query, RPStyle);
}

void TRPHotGraphicItemInfo::ActivateJump(TCustomRPData& RPData) {
    JumpFrom(RPData);
}

// ---- painting ----

void TRPGraphicItemInfo::Paint(int32_t X, int32_t Y, gui::TCanvas& Canvas, TRPItemDrawStates State,
                               TRPStyle& RPStyle, TRPDrawLineInfo*) {
    const int32_t x = X + Spacing, y = Y + Spacing;
    const int32_t w = PictureWidth(), h = PictureHeight();
    const gui::TRect box = gui::Bounds(x, y, w, h);
    // The animator comes first because it knows which frame is due; the still picture would show
    // only one state.
    if (Animator) {
        Animator->Draw(x, y, Canvas, false);
    } else if (const gui::TGraphic* source = PaletteImage ? PaletteImage.get() : Image.get()) {
        // The cast looks at the copy alone, so an original bitmap takes the other branch and keeps
        // its transparency.
        if (const auto* copy = As<gui::TBitmap>(PaletteImage.get())) {
            // The display copy is copied as it is, without transparency.
            copy->DrawOpaque(Canvas, HasExplicitSize()
                                         ? box
                                         : gui::Bounds(x, y, copy->GetWidth(), copy->GetHeight()));
        } else {
            const bool metafile = As<gui::TMetafile>(source) != nullptr;
            // A metafile can draw outside its bounds and change the canvas's settings. It is
            // clipped to the box and the saved state is restored afterwards.
            const int level = metafile ? Canvas.SaveDC() : 0;
            if (metafile) Canvas.IntersectClipRect(box);
            try {
                if (HasExplicitSize())
                    Canvas.StretchDraw(box, *source);
                else
                    Canvas.Draw(x, y, *source);
            } catch (const std::exception&) {
                // A picture that cannot draw itself leaves its box empty.
            }
            // Reached after a failed drawing too, because the exception ends in the handler above.
            if (metafile) Canvas.RestoreDC(level);
        }
    }
    // The frames enclose the spacing on both sides: a picture 100 wide with Spacing 4 gets a frame
    // 108 wide.
    PaintStateFrames(Canvas, State, RPStyle, gui::Bounds(X, Y, w + 2 * Spacing, h + 2 * Spacing));
}

// ---- printing ----

bool TRPGraphicItemInfo::PrintToBitmap(gui::TBitmap& Bitmap, bool Preview, TCustomRPData*,
                                       TRPDrawLineInfo* DrawItem, int32_t Part, TRPColorMode) {
    if (!Image) return false;
    // A part needs both a part number and a draw item that holds several parts; otherwise the
    // whole picture is meant.
    const bool isPart = Part >= 0 && dynamic_cast<TRPMultiImagePrintInfo*>(DrawItem);
    const int32_t top = -RPPrintPartTop(DrawItem, Part);
    // A part shows its slice of the whole picture; the bitmap cuts it.
    auto whole = [&] {
        // For a part the target is as high as the whole picture and shifted up. A 1000 high
        // picture whose second part starts at 600 is drawn from -600 to 400, and the bitmap keeps
        // its lower rows.
        return gui::Bounds(0, top, Bitmap.GetWidth(),
                           isPart ? PictureHeight() : Bitmap.GetHeight());
    };
    // A preview is shown on the display and may use the adapted copy; paper gets the original
    // colours.
    const gui::TGraphic* source = Preview && PaletteImage ? PaletteImage.get() : Image.get();
    if (HasExplicitSize()) {
        const bool ownSize =
            PictureWidth() == Image->GetWidth() && PictureHeight() == Image->GetHeight();
        // Here the picture is fitted to the bitmap as it stands: for a preview copy, for a part,
        // or when the explicit size equals the picture's own.
        if ((Preview && PaletteImage) || isPart || ownSize) {
            Bitmap.Canvas().StretchDraw(whole(), *source);
            Bitmap.Canvas().ReleasePainter();
            return true;
        }
        // Drawn at its own size; the printer stretches the bitmap.
        const bool transparent = RPIsGraphicTransparent(*Image);
        // What lies behind a transparent picture must be saved before the bitmap changes size. It
        // is then scaled to the new size, so it still fits once the printer has stretched the
        // result. For a 50 by 50 picture shown at 200 by 200, both are drawn at 50 by 50.
        gui::TBitmap background;
        if (transparent) background.Assign(Bitmap);
        Bitmap.SetSize(Image->GetWidth(), Image->GetHeight());
        if (transparent)
            background.DrawOpaque(Bitmap.Canvas(),
                                  gui::Bounds(0, 0, Bitmap.GetWidth(), Bitmap.GetHeight()));
        source = Image.get();
    }
    Bitmap.Canvas().Draw(0, top, *source);
    Bitmap.Canvas().ReleasePainter();
    return true;
}

void TRPGraphicItemInfo::Print(gui::TCanvas& Canvas, int32_t X, int32_t Y, int32_t, bool,
                               const TRPScreenDeviceInfo& Sad, TCustomRPData*, TRPDrawLineInfo*,
                               int32_t, TRPColorMode) {
    if (!Image) return;
    // The spacing and the size are converted to device units on their own, and X and Y are taken
    // as device units already. At twice the screen's resolution, X = 100 and Spacing = 5 put the
    // picture at 110.
    const gui::TRect box = gui::Bounds(
        X + RPScreenToDeviceX(Spacing, Sad), Y + RPScreenToDeviceY(Spacing, Sad),
        RPScreenToDeviceX(PictureWidth(), Sad), RPScreenToDeviceY(PictureHeight(), Sad));
    // Saved for the same reason as in Paint: the clipping and whatever the picture changes must
    // not affect the rest of the page.
    const int level = Canvas.SaveDC();
    Canvas.IntersectClipRect(box);
    try {
        // A picture that fails to draw leaves a gap, and the page continues.
        Canvas.StretchDraw(box, *Image);
    } catch (const std::exception&) {
    }
    Canvas.RestoreDC(level);
}

std::unique_ptr<TRPDrawLineInfo>
TRPGraphicItemInfo::CreatePrintingDrawItem(TCustomRPData* RPData, const TRPScreenDeviceInfo& Sad) {
    // An explicitly stretched picture is never split.
    const bool stretched = Image && ImageHeight > 0 && ImageHeight != Image->GetHeight();
    return CreatePagedPrintingDrawItem(RPData, Sad, !stretched);
}

// ---- life in a document ----

namespace {
// A new picture of the source's class with the source's contents.
std::unique_ptr<gui::TGraphic> CopyGraphic(const gui::TGraphic* source) {
    if (!source) return nullptr;
    // The copy is created from the class found at run time, so a JPEG stays a JPEG. If no object
    // of that class can be made, the result is null.
    std::unique_ptr<gui::TGraphic> copy = RPCreateGraphic(source->ClassType());
    if (copy) copy->Assign(*source);
    return copy;
}
} // namespace

void TRPGraphicItemInfo::AssignProperties(const TCustomRPItemInfo& Source) {
    if (auto* s = dynamic_cast<const TRPGraphicItemInfo*>(&Source)) {
        Alt = s->Alt;
        Resizable = s->Resizable;
        ImageFileName = s->ImageFileName;
        ImageWidth = s->ImageWidth;
        ImageHeight = s->ImageHeight;
        NoHTMLImageSize = s->NoHTMLImageSize;
        // Both pictures are duplicated, so later changes to one item do not reach the other. The
        // animator is not copied; TransferAnimator moves it when wanted.
        Image = CopyGraphic(s->Image.get());
        PaletteImage = CopyGraphic(s->PaletteImage.get());
    }
    TRPRectItemInfo::AssignProperties(Source);
}

// Moves a running animation to this item, for example when it takes the place of the source, which
// is left without one. An animator already present here is kept and the source's stays where it
// is.
void TRPGraphicItemInfo::TransferAnimator(TCustomRPItemInfo& Source, TCustomRPData* RPData) {
    auto* source = dynamic_cast<TRPGraphicItemInfo*>(&Source);
    if (Animator || !source || !source->Animator) return;
    Animator = std::move(source->Animator);
    // The animator must learn of its new item before it is used again. The update that follows may
    // still discard it if the document does not allow animations.
    Animator->Update(nullptr, this);
    UpdateAnimator(RPData);
}

void TRPGraphicItemInfo::UpdateAnimator(TCustomRPData* RPData) {
    // Only a formatted document can animate. With another kind, or with null, the present animator
    // is left as it is.
    auto* formatted = dynamic_cast<IRPFormattedData*>(RPData);
    if (!formatted) return;
    if (!formatted->AllowAnimations())
        Animator.reset();
    else
        formatted->MakeAnimator(*this);
}

void TRPGraphicItemInfo::UpdatePaletteInfo(TRPPaletteAction Action, bool ForceRecreateCopy,
                                           intptr_t PaletteHandle,
                                           const gui::TLogPalette* LogPalette) {
    const bool copies = Action == rppaCreateCopies || Action == rppaCreateCopiesEx;
    // The old copy survives only if copies are wanted, no rebuild is forced and there is a
    // palette. Calling again with the same palette thus costs little.
    if (!copies || ForceRecreateCopy || PaletteHandle == 0) PaletteImage.reset();
    if (!Image || PaletteHandle == 0) return;
    if (Action == rppaAssignPalette) {
        // This changes the document's own picture, whereas the copies below leave it untouched.
        RPSetGraphicPalette(*Image, LogPalette);
    } else if (copies && !PaletteImage) {
        // In the extended mode a JPEG is converted to a bitmap, which Paint then draws opaquely;
        // other classes keep their type.
        if (Action == rppaCreateCopiesEx && As<gui::TJPEGImage>(Image.get()))
            PaletteImage = std::make_unique<gui::TBitmap>();
        else
            PaletteImage = RPCreateGraphic(Image->ClassType());
        if (!PaletteImage) return;
        PaletteImage->Assign(*Image);
        // The palette is applied after the contents are assigned, since assigning could replace
        // it.
        RPSetGraphicPalette(*PaletteImage, LogPalette);
    }
}

void TRPGraphicItemInfo::DetachFromDocument(int32_t ItemNo, TCustomRPData& RPData,
                                            TRPUndoInfo* UndoInfo) {
    // Both belong to the display and can be made again, so an item waiting in the undo list keeps
    // only its original picture.
    PaletteImage.reset();
    Animator.reset();
    TRPRectItemInfo::DetachFromDocument(ItemNo, RPData, UndoInfo);
}

// ---- extra properties ----

bool TRPGraphicItemInfo::SetExtraIntProperty(TRPExtraItemProperty Code, int32_t Value) {
    // Transparency is stored in the bitmap and not in the item. These codes therefore need the
    // picture to be present already, and return false for other picture classes.
    auto* bitmap = dynamic_cast<gui::TBitmap*>(Image.get());
    switch (Code) {
    case rpeipImageWidth:
        // Capped above only. Zero and negative values are kept and mean the picture's own size, as
        // PictureWidth reads them.
        ImageWidth = std::min(Value, gui::kMaxGraphicSide);
        return true;
    case rpeipImageHeight:
        ImageHeight = std::min(Value, gui::kMaxGraphicSide);
        return true;
    case rpeipMinHeightOnPage:
        MinHeightOnPage = Value;
        return true;
    case rpeipResizable:
        Resizable = Value != 0;
        return true;
    case rpeipNoHTMLImageSize:
        NoHTMLImageSize = Value != 0;
        return true;
    case rpeipAnimationInterval:
        Interval = Value;
        return true;
    case rpeipTransparent:
        if (!bitmap) return false;
        bitmap->SetTransparent(Value != 0);
        return true;
    case rpeipTransparentMode:
        if (!bitmap) return false;
        // A non-zero value selects the fixed transparent colour, zero the automatic one.
        bitmap->SetTransparentMode(Value != 0 ? gui::tmFixed : gui::tmAuto);
        return true;
    case rpeipTransparentColor:
        if (!bitmap) return false;
        bitmap->SetTransparentColor(Value);
        return true;
    default:
        return TRPRectItemInfo::SetExtraIntProperty(Code, Value);
    }
}

// Mirrors the setter. If a transparency code finds no bitmap, the result is false and Value is
// left unchanged, so callers must check the result first.
bool TRPGraphicItemInfo::GetExtraIntProperty(TRPExtraItemProperty Code, int32_t& Value) const {
    const auto* bitmap = As<gui::TBitmap>(Image.get());
    switch (Code) {
    case rpeipImageWidth:
        Value = ImageWidth;
        return true;
    case rpeipImageHeight:
        Value = ImageHeight;
        return true;
    case rpeipMinHeightOnPage:
        Value = MinHeightOnPage;
        return true;
    case rpeipResizable:
        Value = Resizable ? 1 : 0;
        return true;
    case rpeipNoHTMLImageSize:
        Value = NoHTMLImageSize ? 1 : 0;
        return true;
    case rpeipAnimationInterval:
        Value = Interval;
        return true;
    case rpeipTransparent:
        if (!bitmap) return false;
        Value = bitmap->GetTransparent() ? 1 : 0;
        return true;
    case rpeipTransparentMode:
        if (!bitmap) return false;
        Value = bitmap->GetTransparentMode();
        return true;
    case rpeipTransparentColor:
        if (!bitmap) return false;
        Value = bitmap->GetTransparentColor();
        return true;
    default:
        return TRPRectItemInfo::GetExtraIntProperty(Code, Value);
    }
}

bool TRPGraphicItemInfo::SetExtraStrProperty(TRPExtraItemStrProperty Code,
                                             const std::string& Value) {
    // Two texts belong to the picture itself; other codes go to the base class, whose answer is
    // returned.
    if (Code == rpespAlt)
        Alt = Value;
    else if (Code == rpespImageFileName)
        ImageFileName = Value;
    else
        return TRPRectItemInfo::SetExtraStrProperty(Code, Value);
    return true;
}

bool TRPGraphicItemInfo::GetExtraStrProperty(TRPExtraItemStrProperty Code,
                                             std::string& Value) const {
    // Value is overwritten even if the stored text is empty; true means the code is known, not
    // that a text was set.
    if (Code == rpespAlt)
        Value = Alt;
    else if (Code == rpespImageFileName)
        Value = ImageFileName;
    else
        return TRPRectItemInfo::GetExtraStrProperty(Code, Value);
    return true;
}

} // namespace richtext
