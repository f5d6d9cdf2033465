/*
 * Small free helpers, almost all of them pure functions of their arguments, that the rest of the
 * engine calls for text, numbering, colour and resolution work. The exceptions are the engine-wide
 * hooks and switches defined first: they are plain globals that can be replaced at run time, and
 * RPCreateGraphic and RPGetScreenPixelsPerInch read them at each call. The colour functions build
 * on one another: system colours are first mapped to fixed printer colours, then reduced to grey
 * or to black and white. The scaling functions depend on a TRPScreenDeviceInfo whose resolutions
 * were filled beforehand, which RPInitResolution does from a canvas.
 */
#include "RPFuncs.h"

#include "platform/gui/Screen.h"
#include "platform/rtl/SysUtils.h"

namespace richtext {

int32_t RPScreenPPIOverride = 0;
std::function<bool(std::string_view)> RPCustomURLHook;
bool RPUseHalftoneDrawing = false;
std::function<std::unique_ptr<gui::TGraphic>(rtl::TPersistentClass)> RPGraphicFactory =
    [](rtl::TPersistentClass c) -> std::unique_ptr<gui::TGraphic> {
    // Any persistent class can be passed in. An object that is not a graphic is destroyed by its
    // unique_ptr on the early return, and the caller gets nullptr.
    std::unique_ptr<rtl::TPersistent> object = rtl::CreateObject(c);
    if (!dynamic_cast<gui::TGraphic*>(object.get())) return nullptr;
    // Ownership moves from the base pointer to the graphic pointer; the static_cast relies on the
    // dynamic_cast above having succeeded.
    return std::unique_ptr<gui::TGraphic>(static_cast<gui::TGraphic*>(object.release()));
};
std::function<void(gui::TGraphic&)> RPAfterGraphicLoaded = [](gui::TGraphic&) {};

// Goes through the hook, so a replacement factory takes effect here too. The hook must not be left
// empty, as calling an empty std::function throws.
std::unique_ptr<gui::TGraphic> RPCreateGraphic(rtl::TPersistentClass GraphicClass) {
    return RPGraphicFactory(GraphicClass);
}

// ---- tags and text ----

TRPTag RPCopyTag(const TRPTag& Tag, bool TagsAreText) {
    // Only the member in use is copied; the other keeps its default, so a copy never carries a
    // stale second value.
    TRPTag copy;
    if (TagsAreText)
        copy.Text = Tag.Text;
    else
        copy.Number = Tag.Number;
    return copy;
}

bool RPAreTagsEqual(const TRPTag& Tag1, const TRPTag& Tag2, bool TagsAreText) {
    return TagsAreText ? Tag1.Text == Tag2.Text : Tag1.Number == Tag2.Number;
}

std::string RPReplaceTabs(std::string_view S, int32_t Count) {
    // A negative Count is raised to 0 first, because converted to size_t it would ask for an
    // enormous string. With 0, tabs are simply removed.
    return RPReplaceOccurrences(S, "\t", std::string(static_cast<size_t>(std::max(Count, 0)), ' '));
}

std::string RPReplaceUnicodeTabs(std::string_view S, int32_t Count) {
    std::string result;
    // Walks whole two-byte units, low byte first, so a tab byte in the high half of another
    // character is not mistaken for a tab. An odd last byte is dropped.
    for (size_t i = 0; i + 1 < S.size(); i += 2) {
        if (S[i] == '\t' && S[i + 1] == 0) {
            for (int32_t k = 0; k < Count; ++k)
                result += std::string(" \0", 2);
        } else {
            result.append(S.substr(i, 2));
        }
    }
    return result;
}

// The result is 1-based, so 0 is free to mean "not found"; a null Buffer gives 0 as well.
int32_t RPPosInBuffer(const char* Buffer, char Ch, int32_t Length) {
    for (int32_t i = 0; Buffer && i < Length; ++i)
        if (Buffer[i] == Ch) return i + 1;
    return 0;
}

std::string RPReplaceOccurrences(std::string_view S, std::string_view Old, std::string_view New) {
    // An empty Old would match at every position without moving from, and the loop would never
    // end.
    if (Old.empty()) return std::string(S);
    std::string result;
    size_t from = 0;
    // The search goes on after the match in S, so inserted text is never searched: "aaa" with "aa"
    // -> "b" gives "ba".
    for (size_t at; (at = S.find(Old, from)) != std::string_view::npos; from = at + Old.size()) {
        result.append(S.substr(from, at - from));
        result.append(New);
    }
    result.append(S.substr(from));
    return result;
}

std::string RPReplaceRepeatedly(std::string_view S, std::string_view Old, std::string_view New) {
    // Repeating ends only while every replacement shortens the text; otherwise
    // a replacement can rebuild Old ("aab", "ab" -> "bbaa") and never stop, so
    // a single pass is all that is safe.
    if (Old.empty() || New.size() >= Old.size()) return RPReplaceOccurrences(S, Old, New);
    std::string result(S);
    // Searching from the start finds matches formed by the joined remains: "aabb" with "ab" -> ""
    // becomes "ab" and then "", where one pass would stop at "ab".
    for (size_t at; (at = result.find(Old)) != std::string::npos;)
        result.replace(at, Old.size(), New);
    return result;
}

std::string RPAppendWithSeparator(std::string_view S, std::string_view Add,
                                  std::string_view Separator) {
    // The separator appears only between two non-empty parts, so lists can be built up from an
    // empty string.
    if (S.empty()) return std::string(Add);
    if (Add.empty()) return std::string(S);
    return std::string(S) + std::string(Separator) + std::string(Add);
}

std::string RPAppendWithSpace(std::string_view S, std::string_view Add) {
    return RPAppendWithSeparator(S, Add, " ");
}

std::string RPReplaceCharsInSet(std::string_view S, char Ch, std::string_view Set) {
    std::string result(S);
    for (char& c : result)
        if (Set.find(c) != std::string_view::npos) c = Ch;
    return result;
}

std::string RPPrefixCharsInSet(std::string_view S, char Ch, std::string_view Set) {
    std::string result;
    for (char c : S) {
        if (Set.find(c) != std::string_view::npos) result.push_back(Ch);
        result.push_back(c);
    }
    return result;
}

int32_t RPSign(int32_t N) {
    return (N > 0) - (N < 0);
}

bool RPPointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height) {
    // Right and bottom edges are exclusive: Left 10 and Width 5 cover 10 to 14. The sums are made
    // in 64 bits because Left + Width can overflow int32_t.
    return X >= Left && static_cast<int64_t>(X) < static_cast<int64_t>(Left) + Width && Y >= Top &&
           static_cast<int64_t>(Y) < static_cast<int64_t>(Top) + Height;
}

// ---- numbering ----

std::string RPIntToRoman(int32_t N) {
    if (N <= 0) return "?";
    // The values must stay in descending order with the subtractive pairs included, as the loop
    // takes the largest that fits: 1994 gives M, CM, XC, IV.
    static const std::pair<int32_t, const char*> kNumerals[] = {
        {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
        {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    std::string result;
    for (const auto& [value, numeral] : kNumerals)
        for (; N >= value; N -= value)
            result += numeral;
    return result;
}

std::string RPIntToAlpha(int32_t N) {
    std::string result;
    while (N > 0) {
        // The N - 1 makes up for there being no zero digit. For 28, 27 % 26 = 1 gives "B", then N
        // = 27 / 26 = 1 gives "A", so "AB". Zero and negative numbers give an empty string.
        result.insert(result.begin(), static_cast<char>('A' + (N - 1) % 26));
        N = (N - 1) / 26;
    }
    return result;
}

// Two thirds of Size, rounded to the nearest whole number in integer arithmetic: 12 gives 8, 10
// gives 4 * 2 - 1 = 7, and 11 also gives 7.
int32_t RPSubSuperScriptSize(int32_t Size) {
    if (Size % 3 == 0) return Size / 3 * 2;
    int32_t third = (Size + 1) % 3 != 0 ? (Size + 2) / 3 : (Size + 1) / 3;
    return third * 2 - 1;
}

// ---- colours ----

std::string RPColorToHTML(gui::TColor Color, bool Quoted) {
    if (Color == gui::clNone) return {};
    // Window text is always written as black instead of the current system colour, so the output
    // does not depend on the desktop's settings.
    gui::TColor rgb = Color == gui::clWindowText ? gui::clBlack : gui::ColorToRGB(Color);
    std::string s = "#";
    for (uint8_t channel : {gui::GetRValue(rgb), gui::GetGValue(rgb), gui::GetBValue(rgb)})
        s += rtl::LowerCase(rtl::IntToHex(channel, 2));
    return Quoted ? "\"" + s + "\"" : s;
}

std::string RPColorToCSS(gui::TColor Color) {
    return Color == gui::clNone ? "transparent" : RPColorToHTML(Color, false);
}

int32_t RPColorBrightness(gui::TColor Color) {
    gui::TColor rgb = gui::ColorToRGB(Color);
    // The weights add up to 1, so the result stays within 0 to 255; pure green gives 0.59 * 255,
    // about 150.
    return static_cast<int32_t>(rtl::Round(0.3 * gui::GetRValue(rgb) + 0.59 * gui::GetGValue(rgb) +
                                           0.11 * gui::GetBValue(rgb)));
}

gui::TColor RPColorToGray(gui::TColor Color) {
    if (Color == gui::clNone) return Color;
    auto b = static_cast<uint8_t>(std::min(RPColorBrightness(Color), 255));
    return gui::RGB(b, b, b);
}

gui::TColor RPToPrinterColor(gui::TColor Color) {
    switch (Color) {
    case gui::clScrollBar:
    case gui::clBtnFace:
        return gui::clSilver;
    case gui::clWindow:
    case gui::clBtnHighlight:
        return gui::clWhite;
    case gui::clWindowText:
        return gui::clBlack;
    case gui::clBtnShadow:
        return gui::clGray;
    default:
        return Color;
    }
}

namespace {
gui::TColor ApplyColorMode(gui::TColor color, TRPColorMode mode) {
    switch (mode) {
    case rpcmPrinterColor:
        return RPToPrinterColor(color);
    case rpcmGrayScale:
        // The printer mapping comes first, so a button-face colour becomes the grey of silver, not
        // of whatever the screen uses.
        return RPColorToGray(RPToPrinterColor(color));
    default:
        return color;
    }
}
bool IsBlackAndWhite(TRPColorMode mode) {
    return mode == rpcmBlackAndWhite || mode == rpcmBlackOnWhite;
}
} // namespace

gui::TColor RPApplyColorModeText(gui::TColor Color, TRPColorMode ColorMode) {
    if (Color == gui::clNone) return Color;
    // Only text that resolves to white stays white; every other colour, however light, turns
    // black.
    if (IsBlackAndWhite(ColorMode))
        return gui::ColorToRGB(RPToPrinterColor(Color)) == gui::clWhite ? gui::clWhite
                                                                        : gui::clBlack;
    return ApplyColorMode(Color, ColorMode);
}

gui::TColor RPApplyColorModeBack(gui::TColor Color, TRPColorMode ColorMode) {
    // No background stays no background; otherwise the black-and-white modes would turn it into a
    // white fill.
    if (Color == gui::clNone) return Color;
    return IsBlackAndWhite(ColorMode) ? gui::clWhite : ApplyColorMode(Color, ColorMode);
}

// ---- resolution ----

namespace {

// Computes V * To / From: 48 from 96 to 600 pixels per inch gives 300. A default
// TRPScreenDeviceInfo holds zeros, so its resolutions must be set before scaling.
int32_t ScaleLength(int32_t V, int32_t To, int32_t From) {
    return gui::ClampExtent(rtl::MulDiv64(V, To, From));
}

} // namespace

int32_t RPScreenToDeviceX(int32_t V, const TRPScreenDeviceInfo& Info) {
    return ScaleLength(V, Info.ppixDevice, Info.ppixScreen);
}
int32_t RPScreenToDeviceY(int32_t V, const TRPScreenDeviceInfo& Info) {
    return ScaleLength(V, Info.ppiyDevice, Info.ppiyScreen);
}
int32_t RPDeviceToScreenX(int32_t V, const TRPScreenDeviceInfo& Info) {
    return ScaleLength(V, Info.ppixScreen, Info.ppixDevice);
}
int32_t RPDeviceToScreenY(int32_t V, const TRPScreenDeviceInfo& Info) {
    return ScaleLength(V, Info.ppiyScreen, Info.ppiyDevice);
}

// Edges are scaled one by one, not as origin plus size, so rectangles that share an edge on the
// device still share it on the screen.
gui::TRect RPDeviceToScreenRect(const gui::TRect& Rect, const TRPScreenDeviceInfo& Info) {
    return {RPDeviceToScreenX(Rect.Left, Info), RPDeviceToScreenY(Rect.Top, Info),
            RPDeviceToScreenX(Rect.Right, Info), RPDeviceToScreenY(Rect.Bottom, Info)};
}

// Sets only the four resolutions; the margins in Info keep their values.
void RPInitResolution(TRPScreenDeviceInfo& Info, const gui::TCanvas& Canvas) {
    Info.ppixDevice = Canvas.PixelsPerInchX();
    Info.ppiyDevice = Canvas.PixelsPerInchY();
    Info.ppixScreen = gui::ScreenPixelsPerInch();
    Info.ppiyScreen = gui::ScreenPixelsPerInch();
}

int32_t RPGetScreenPixelsPerInch() {
    return RPScreenPPIOverride > 0 ? RPScreenPPIOverride : gui::ScreenPixelsPerInch();
}

} // namespace richtext
