// The parts of paragraph styles: four-sided values, borders, backgrounds and
// tab stops.
#pragma once

#include "platform/gui/ImageList.h"
#include "richtext/model/RPStyleBase.h"

namespace richtext {

class TRPRect : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;

    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    void Assign(const rtl::TPersistent& Source) override;
    void AssignSelectedSides(const TRPRect& Source, bool ALeft, bool ATop, bool ARight,
                             bool ABottom);
    void SetAll(int32_t Value);
    gui::TRect AssignToRect() const { return {Left, Top, Right, Bottom}; }
    // Raises each side of Rect to at least this object's value.
    void ExtendRect(gui::TRect& Rect) const;
    // Moves the sides of Rect outwards by the four values (scaled from
    // screen to device pixels).
    void InflateRect(gui::TRect& Rect) const;
    void InflateRectScaled(gui::TRect& Rect, const TRPScreenDeviceInfo& ScreenDevice) const;
    bool IsEqual(const TRPRect& Value) const;
    bool IsEqualExcept(const TRPRect& Value, bool IgnoreLeft, bool IgnoreTop, bool IgnoreRight,
                       bool IgnoreBottom) const;
    int32_t GetSimilarity(const TRPRect& Value, int32_t Weight) const;
};

class TRPBooleanRect : public rtl::TPersistent {
public:
    explicit TRPBooleanRect(bool Value = true) { SetAll(Value); }
    RTL_DECLARE_CLASS;

    bool Top = true;
    bool Left = true;
    bool Right = true;
    bool Bottom = true;

    void Assign(const rtl::TPersistent& Source) override;
    void SetAll(bool Value) { Top = Left = Right = Bottom = Value; }
    void SetValues(bool ALeft, bool ATop, bool ARight, bool ABottom);
    void AssignSelectedSides(const TRPBooleanRect& Source, bool ALeft, bool ATop, bool ARight,
                             bool ABottom);
    bool IsEqual(const TRPBooleanRect& Value) const;
    bool IsEqualToValues(bool ALeft, bool ATop, bool ARight, bool ABottom) const;
    bool IsAllEqual(bool Value) const;
    bool IsEqualExcept(const TRPBooleanRect& Value, bool IgnoreLeft, bool IgnoreTop,
                       bool IgnoreRight, bool IgnoreBottom) const;
};

class TRPBorder : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;

    TColor Color = gui::clWindowText;
    TRPBorderStyle Style = rpbNone;
    int32_t Width = 1;
    int32_t InternalWidth = 1;
    TRPBooleanRect VisibleBorders{true};
    TRPRect BorderOffsets;

    void Assign(const rtl::TPersistent& Source) override;
    // The width of all lines with their gaps.
    int32_t GetTotalWidth() const;
    // A border is visible when it has lines and a colour.
    bool IsVisible() const { return Style != rpbNone && Color != gui::clNone; }
    // Draws the border around Rect (screen pixels), or around Rect in device
    // pixels with widths and offsets scaled to the device.
    void Draw(const gui::TRect& Rect, gui::TCanvas& Canvas) const;
    void DrawScaled(const gui::TRect& Rect, gui::TCanvas& Canvas, TRPColorMode ColorMode,
                    const TRPScreenDeviceInfo& ScreenDevice) const;
    bool IsEqual(const TRPBorder& Value) const;
    // The border flags of the paragraph properties select what is ignored
    // or copied.
    bool IsEqualExcept(const TRPBorder& Value, TRPParaInfoProperties Ignored) const;
    void AssignSelectedProperties(const TRPBorder& Source, TRPParaInfoProperties Properties);
    int32_t GetSimilarity(const TRPBorder& Value) const;

private:
    void DrawLines(gui::TRect rect, gui::TCanvas& canvas, TRPColorMode colorMode, int32_t unit,
                   int32_t gap, int32_t width) const;
};

class TRPBackgroundRect : public rtl::TPersistent {
public:
    RTL_DECLARE_CLASS;

    TRPRect BorderOffsets;
    TColor Color = gui::clNone;

    void Assign(const rtl::TPersistent& Source) override;
    void InflateRect(gui::TRect& Rect) const { BorderOffsets.InflateRect(Rect); }
    void InflateRectScaled(gui::TRect& Rect, const TRPScreenDeviceInfo& ScreenDevice) const {
        BorderOffsets.InflateRectScaled(Rect, ScreenDevice);
    }
    // Fills Rect including its right and bottom edges; nothing without a
    // colour or in the black-and-white modes.
    void Draw(const gui::TRect& Rect, gui::TCanvas& Canvas, TRPColorMode ColorMode) const;
    bool IsEqual(const TRPBackgroundRect& Value) const;
    bool IsEqualExcept(const TRPBackgroundRect& Value, TRPParaInfoProperties Ignored) const;
    void AssignSelectedProperties(const TRPBackgroundRect& Source,
                                  TRPParaInfoProperties Properties);
    int32_t GetSimilarity(const TRPBackgroundRect& Value) const;
};

class TRPTabInfos;

// A tab stop; changing its position keeps its collection sorted.
class TRPTabInfo : public rtl::TCollectionItem, public IRPStoredProperties {
public:
    RTL_DECLARE_CLASS;

    int32_t GetPosition() const { return position_; }
    void SetPosition(int32_t Value);
    std::string Leader;
    TRPTabAlign Align = rptaLeft;

    void Assign(const rtl::TPersistent& Source) override;
    std::string GetDisplayName() const override;
    bool IsEqual(const TRPTabInfo& Value) const;
    int32_t GetSimilarity(const TRPTabInfo& Value) const;
    const TRPPropertyTable& GetPropertyTable() const override;

private:
    int32_t position_ = 0;
};

// The tab stops of a paragraph style, sorted by position.
class TRPTabInfos : public rtl::TCollection {
public:
    explicit TRPTabInfos(rtl::TPersistent* Owner);
    RTL_DECLARE_CLASS;

    rtl::TPersistent* GetOwner() const override { return owner_; }
    TRPTabInfo* Add() { return static_cast<TRPTabInfo*>(TCollection::Add()); }
    TRPTabInfo* GetItem(int32_t Index) const {
        return static_cast<TRPTabInfo*>(TCollection::GetItem(Index));
    }
    void SortTabs();
    bool IsEqual(const TRPTabInfos& Value) const;
    int32_t Find(int32_t Position) const; // -1 when no stop is there
    // Keeps only the stops that Value has equally at the same position.
    void IntersectWith(const TRPTabInfos& Value);
    // Copies every stop of Value onto the own stop at its position, adding
    // one where there is none.
    void AddFrom(const TRPTabInfos& Value);
    void DeleteAtPositions(const TRPIntegerList& Positions);
    int32_t GetSimilarity(const TRPTabInfos& Value) const;

private:
    rtl::TPersistent* owner_;
};

} // namespace richtext
