// The pieces every part of an RPF stream is written and read with: lines,
// hexadecimal encodings, UTF-16 units, pictures and embedded controls with
// their lengths, header field tokens, tags and style references. Readers
// refuse what they cannot use (bad digits, lengths beyond the data, numbers
// out of range, unclosed quotes, unregistered control classes) instead of
// passing on stale or partial data.
#pragma once

#include "platform/gui/Graphic.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "richtext/model/RPClasses.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace richtext {

class TRPStyle;

// ---- lines ----
void RPFWrite(rtl::TStream& Stream, std::string_view S);
void RPFWriteLine(rtl::TStream& Stream, std::string_view S); // S and CR LF
// An item text: Unicode (UTF-16 bytes) as hexadecimal digits and CR LF, or
// raw followed by U+2029; one-byte text followed by CR LF.
void RPFWriteText(rtl::TStream& Stream, std::string_view Text, bool Unicode, bool Hex);

// ---- hexadecimal (two upper-case digits per byte) ----
std::string RPFStreamToHex(const TRPMemoryStream& Stream);
std::string RPFStringToHex(std::string_view S);
// False for an odd length (stream untouched) or at the first character that
// is not a digit (the stream then holds only the bytes decoded before it);
// the stream's position is 0 afterwards.
bool RPFHexToStream(std::string_view S, TRPMemoryStream& Stream);
// Empty for an odd length; cut short at the first bad digit.
std::string RPFHexToString(std::string_view S);
// The bytes of a hexadecimal text; false for an odd length or a character
// that is not a digit.
bool RPFHexToBytes(std::string_view S, std::string& Bytes);
std::string RPFWideToHex(std::u16string_view S); // four digits per unit
// Empty unless the length is a multiple of 4; stops at the first bad digit.
std::u16string RPFHexToWide(std::string_view S);

// ---- pictures ----
std::string RPFGraphicToHex(const gui::TGraphic& Graphic);
std::string RPFGraphicToString(const gui::TGraphic& Graphic);
// Loads the graphic only when the text decoded completely; answers that.
bool RPFLoadGraphicFromHex(std::string_view S, gui::TGraphic& Graphic);
void RPFLoadGraphicFromString(std::string_view S, gui::TGraphic& Graphic);
// A 4-byte length, then the graphic's stream form.
void RPFWriteGraphicBytes(rtl::TStream& Stream, const gui::TGraphic& Graphic);
// Raises EReadError when the length is negative or beyond the stream.
void RPFReadGraphicBytes(rtl::TStream& Stream, gui::TGraphic& Graphic);
void RPFWriteStreamWithSize(const TRPMemoryStream& Source, rtl::TStream& Stream);

// ---- binary fields and lengths (32-bit little-endian) ----
void RPFWriteInt32(rtl::TStream& Stream, int32_t Value);
int32_t RPFReadInt32(rtl::TStream& Stream); // EReadError at the end of the stream
// A 4-byte placeholder, what Body writes, then the placeholder patched with
// the number of bytes Body wrote; the position ends after them.
void RPFWriteWithLength(rtl::TStream& Stream, const std::function<void()>& Body);

// ---- embedded controls ----
// Only classes registered here can be created from a document's data.
void RPRegisterDocumentControlClass(rtl::TPersistentClass ControlClass);
void RPUnregisterDocumentControlClass(rtl::TPersistentClass ControlClass);
rtl::TPersistentClass RPFindDocumentControlClass(std::string_view ClassName);

std::string RPFSaveControlToHex(const rtl::TComponent& Component);
void RPFWriteControlBytes(rtl::TStream& Stream, const rtl::TComponent& Component);
// Decodes the data and reads the component from it. With a class name, a
// new component of that document control class replaces Component; the
// parent is set before and after reading. A failure leaves Component empty
// and answers False.
bool RPFLoadControlFromHex(std::string_view S, std::unique_ptr<rtl::TComponent>& Component,
                           std::string_view ClassName, rtl::TComponent* Parent);
bool RPFReadControlBytes(std::string_view S, std::unique_ptr<rtl::TComponent>& Component,
                         std::string_view ClassName, rtl::TComponent* Parent);

// ---- header fields (the cursor moves past what was read) ----
bool RPFReadToken(std::string_view& P, std::string& Token);
// An optional "-" and decimal digits in the 32-bit range, ending at a blank
// (skipped) or at the end; on failure the cursor stays.
bool RPFReadInteger(std::string_view& P, int32_t& Value);
// A line that holds one integer and nothing else.
bool RPFReadIntegerLine(std::string_view Line, int32_t& Value);
// A text in double quotes with doubled inner quotes, then one blank; False
// (cursor unchanged) without an opening or a closing quote. Quoted texts
// are written with their line breaks encoded and read decoded.
bool RPFReadQuoted(std::string_view& P, std::string& Text);
// The quoted form RPFReadQuoted reads.
std::string RPFQuote(std::string_view S);
bool RPFReadTag(std::string_view& P, bool TagsAreTexts, bool QuotesAllowed, TRPTag& Tag);
// A style number, or a quoted StyleName (the first style of that name, 0
// when none has it) among the sheet's text or paragraph styles.
bool RPFReadTextStyle(const TRPStyle& Style, std::string_view& P, int32_t& StyleNo);
bool RPFReadParaStyle(const TRPStyle& Style, std::string_view& P, int32_t& ParaNo);
std::string RPFTagToText(bool TagsAreTexts, const TRPTag& Tag);
std::string RPFTextStyleToText(const TRPStyle& Style, bool UseStyleNames, int32_t StyleNo);
std::string RPFParaStyleToText(const TRPStyle& Style, bool UseStyleNames, int32_t ParaNo);
// CR -> 0x01, LF -> 0x02, and NUL (which would end an RPF line) -> "?".
std::string RPFEncodeLineBreaks(std::string_view S);
std::string RPFDecodeLineBreaks(std::string_view S);

} // namespace richtext
