// Data that moves between programs, by MIME type: TDataSource reads what the
// clipboard holds or a drag carries (bytes, text, a picture, the files and
// addresses of a URI list); TDragData is what a drag from this program
// offers, rendered only when a target asks for a format.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class TBitmap;

// The MIME types of the platform's own formats.
inline constexpr std::string_view MimePlainText = "text/plain";
inline constexpr std::string_view MimeUriList = "text/uri-list";
// A bitmap as a BMP file; the picture formats of other programs are read
// as Image.
inline constexpr std::string_view MimeBitmap = "image/bmp";
// Metafiles as their files hold them.
inline constexpr std::string_view MimeEnhMetafile = "image/x-emf";
inline constexpr std::string_view MimeMetafile = "image/x-wmf";

class TDataSource {
public:
    struct Impl;
    explicit TDataSource(std::unique_ptr<Impl> Data);
    TDataSource(TDataSource&&) noexcept;
    ~TDataSource();

    std::vector<std::string> Formats() const;
    bool HasFormat(std::string_view Mime) const;
    // Empty when the format is not there.
    std::string Bytes(std::string_view Mime) const;
    bool HasText() const;
    std::u16string Text() const;
    // A picture in any image format the platform reads.
    bool HasImage() const;
    // Null when there is none or it cannot be read.
    std::unique_ptr<TBitmap> Image() const;
    // The URI list split: local files as paths, and the other addresses.
    std::vector<std::string> FileNames() const;
    std::vector<std::string> Addresses() const;

private:
    std::unique_ptr<Impl> impl_;
};

// What the clipboard holds now; empty without a clipboard.
TDataSource ClipboardData();

// Plain text as this desktop passes it between programs: lines end in LF
// where the engines end them in CR LF (a lone CR ends a line too).
std::u16string DesktopPlainText(std::u16string_view Text);
std::string DesktopPlainText(std::string_view Utf8);

// Drop effects, with the numbers of the drag-and-drop protocol of the
// system the engines were written for; several make a mask of allowed ones.
enum TDropEffect : uint32_t { deNone = 0, deCopy = 1, deMove = 2, deLink = 4 };

class TDragData {
public:
    virtual ~TDragData() = default;
    // The MIME types offered, the preferred first.
    virtual std::vector<std::string> Formats() = 0;
    // The bytes of one of them (text/plain as UTF-8), made when asked.
    virtual std::string Render(std::string_view Mime) = 0;
};

} // namespace gui
