// The engine's shared free functions and hooks: tags, tab expansion and text
// replacement, numbering texts, colours for HTML and for printing in colour
// modes, screen-to-device scaling, HTML and XHTML fragments (attribute
// values and URLs escaped), RTF escaping, URL and e-mail recognition, and
// drawing of pictures, underlines and dashed lines on a canvas.
#pragma once

#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Graphic.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPClasses.h"
#include "richtext/model/RPStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace richtext {

// Screen and device resolution of a formatting or printing pass.
struct TRPScreenDeviceInfo {
    int32_t ppixScreen = 0;
    int32_t ppiyScreen = 0;
    int32_t ppixDevice = 0;
    int32_t ppiyDevice = 0;
    int32_t LeftMargin = 0; // the device's horizontal origin
    int32_t RightMargin = 0;
};

// ---- engine-wide values ----
// When above 0, replaces the screen's vertical pixels per inch.
extern int32_t RPScreenPPIOverride;
// Says whether a text is a hyperlink before the built-in prefixes are tried;
// an application may set it (nothing in this system does).
extern std::function<bool(std::string_view)> RPCustomURLHook;
// Bitmaps are drawn through the halftone path.
extern bool RPUseHalftoneDrawing;
// Makes a new, empty graphic of a graphic class; by default its constructor
// (an application may replace it; nothing in this system does).
extern std::function<std::unique_ptr<gui::TGraphic>(rtl::TPersistentClass)> RPGraphicFactory;
// Called by the picture readers after loading a graphic; by default nothing
// (an application may set it; nothing in this system does).
extern std::function<void(gui::TGraphic&)> RPAfterGraphicLoaded;
// RPGraphicFactory for a class; nullptr for classes that are not graphics.
std::unique_ptr<gui::TGraphic> RPCreateGraphic(rtl::TPersistentClass GraphicClass);

// ---- tags and text ----
TRPTag RPCopyTag(const TRPTag& Tag, bool TagsAreText);
bool RPAreTagsEqual(const TRPTag& Tag1, const TRPTag& Tag2, bool TagsAreText);
std::string RPReplaceTabs(std::string_view S, int32_t Count);
std::string RPReplaceUnicodeTabs(std::string_view S, int32_t Count); // UTF-16 bytes
int32_t RPPosInBuffer(const char* Buffer, char Ch, int32_t Length);
// Replaces Old by New and searches again from the start, as long as New
// does not contain Old (then one pass, as RPReplaceOccurrences).
std::string RPReplaceRepeatedly(std::string_view S, std::string_view Old, std::string_view New);
std::string RPReplaceOccurrences(std::string_view S, std::string_view Old, std::string_view New);
std::string RPAppendWithSeparator(std::string_view S, std::string_view Add,
                                  std::string_view Separator);
std::string RPAppendWithSpace(std::string_view S, std::string_view Add);
std::string RPReplaceCharsInSet(std::string_view S, char Ch, std::string_view Set);
std::string RPPrefixCharsInSet(std::string_view S, char Ch, std::string_view Set);
int32_t RPSign(int32_t N);
bool RPPointInBounds(int32_t X, int32_t Y, int32_t Left, int32_t Top, int32_t Width,
                     int32_t Height);

// ---- numbering ----
std::string RPIntToRoman(int32_t N); // "?" for N <= 0
std::string RPIntToAlpha(int32_t N); // bijective base 26: A..Z, AA, ...
int32_t RPSubSuperScriptSize(int32_t Size);

// ---- colours ----
std::string RPColorToHTML(gui::TColor Color, bool Quoted);
std::string RPColorToCSS(gui::TColor Color);
int32_t RPColorBrightness(gui::TColor Color);
gui::TColor RPColorToGray(gui::TColor Color);
gui::TColor RPToPrinterColor(gui::TColor Color);
gui::TColor RPApplyColorModeText(gui::TColor Color, TRPColorMode ColorMode);
gui::TColor RPApplyColorModeBack(gui::TColor Color, TRPColorMode ColorMode);

// ---- resolution ----
// Scaling saturates at gui::kMaxExtent.
int32_t RPScreenToDeviceX(int32_t V, const TRPScreenDeviceInfo& Info);
int32_t RPScreenToDeviceY(int32_t V, const TRPScreenDeviceInfo& Info);
int32_t RPDeviceToScreenX(int32_t V, const TRPScreenDeviceInfo& Info);
int32_t RPDeviceToScreenY(int32_t V, const TRPScreenDeviceInfo& Info);
gui::TRect RPDeviceToScreenRect(const gui::TRect& Rect, const TRPScreenDeviceInfo& Info);
void RPInitResolution(TRPScreenDeviceInfo& Info, const gui::TCanvas& Canvas);
int32_t RPGetScreenPixelsPerInch();

// ---- HTML and XHTML ----
std::string RPHTMLTagEnd(TRPSaveOptions SaveOptions);
std::string RPHTMLFlagAttr(std::string_view Name, TRPSaveOptions SaveOptions);
std::string RPHTMLIntAttrValue(int32_t N, TRPSaveOptions SaveOptions);
std::string RPHTMLStrAttrValue(std::string_view S, TRPSaveOptions SaveOptions);
// "&", "<", ">" and the double quote as entities.
std::string RPEscapeHTMLAttr(std::string_view S);
// Kind 1: a title attribute; kind 2: an RTF field switch; others the hint.
std::string RPMakeHintAttr(int32_t Kind, std::string_view Hint);
// Slashes for backslashes, UTF-8 under rpsoUTF8, and every character that
// would end the attribute or change the URL's meaning percent-encoded.
std::string RPPathToHTML(std::string_view Path, TRPSaveOptions SaveOptions, int32_t CodePage);
// The file relative to the folder of an HTML output when it lies in it or
// below, else as it is.
std::string RPRelativeFileName(const std::string& FileName, const std::string& Folder);
int32_t RPHTMLFontSize(int32_t Size);
std::string RPEscapeHTML(std::string_view Text, bool IsHTMLCode);
std::string RPCharsetToHTMLName(gui::TFontCharset Charset);
std::string RPSymbolTextToHTML(std::string_view Text);
std::string RPSymbolUnicodeTextToHTML(std::string_view Text); // UTF-16 bytes
// "%hh" escapes decoded once, left to right; "%00" is never decoded, CR and
// LF only when asked.
std::string RPDecodeURLEscapes(std::string_view S, bool DecodeLineBreaks);
bool RPIsURL(std::string_view Text);
bool RPIsEmail(std::string_view Text);
std::string RPHTMLFontOpenTags(const TCustomRPFontInfo& Style, const TCustomRPFontInfo& Base,
                               bool Relative, TRPSaveOptions SaveOptions);
std::string RPHTMLFontCloseTags(const TCustomRPFontInfo& Style, const TCustomRPFontInfo& Base,
                                bool Relative);
std::string RPHTMLMarkerFontOpenTags(const gui::TFont& Font, const TCustomRPFontInfo& Base,
                                     bool WithFace, TRPSaveOptions SaveOptions);
std::string RPHTMLMarkerFontCloseTags(const gui::TFont& Font, const TCustomRPFontInfo& Base,
                                      bool WithFace);
std::string RPMarkerFontToCSS(const gui::TFont& Font, bool WithFamily);

// ---- RTF ----
std::string RPEscapeRTFBytes(std::string_view S, bool BulletAndNbsp);
std::string RPEscapeRTF(std::string_view Text, bool IsRTFCode, bool BulletAndNbsp);
std::string RPEscapeRTFFieldArg(std::string_view Text);
std::string RPEscapeRTFName(std::string_view Text);
std::string RPMakeRTFBookmarkName(std::string_view Text);
// UTF-16 text (bytes) as RTF: ASCII escaped, known characters as control
// words, others as \u. With WriteAnsiEquivalent (where \uc1 holds) each
// \u is followed by the code page's equivalent (or "?") as plain text,
// with \uc around a fallback of another length; without it (where \uc0
// holds) by nothing.
void RPWriteRTFUnicodeText(rtl::TStream& Stream, std::string_view Text, int32_t CodePage,
                           bool IsRTFCode, bool WriteAnsiEquivalent);

// ---- graphics ----
void RPDrawUnderline(gui::TCanvas& Canvas, TRPUnderlineType UnderlineType, gui::TColor Color,
                     int32_t Thickness, int32_t Y, int32_t Right, int32_t Left);
std::optional<gui::TOutlineTextMetric> RPGetOutlineTextMetrics(gui::TCanvas& Canvas);
bool RPIsGraphicTransparent(const gui::TGraphic& Graphic);
void RPSetGraphicPalette(gui::TGraphic& Graphic, const gui::TLogPalette* LogPalette);
// Width or Height below 0 means the graphic's own; with Info they are
// scaled from screen to device.
void RPDrawGraphic(gui::TCanvas& Canvas, int32_t X, int32_t Y, bool Stretch,
                   const gui::TGraphic& Graphic, const TRPScreenDeviceInfo* Info, int32_t Width,
                   int32_t Height);
// A one-pixel solid frame of Rect in Color; nothing for clNone.
void RPFrameRect(gui::TCanvas& Canvas, gui::TColor Color, const gui::TRect& Rect);
// Kinds: 0 solid, 1 round dots, 2 dots, 3 dashes, 4 dash-dot, 5 dash-dot-dot.
void RPDrawStyledLine(gui::TCanvas& Canvas, gui::TColor Color, int32_t Kind, int32_t Period,
                      int32_t Y, int32_t Right, int32_t Left, int32_t Width);

} // namespace richtext
