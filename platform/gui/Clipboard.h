// The clipboard: one write puts several formats of the same data (MIME
// types, text, a picture) on it together, so a paste finds them all; the
// readers of data answer what is there now, its formats are read once per
// change of the clipboard.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class TGraphic;

class TClipboardWriter {
public:
    TClipboardWriter();
    ~TClipboardWriter();
    TClipboardWriter(const TClipboardWriter&) = delete;
    TClipboardWriter& operator=(const TClipboardWriter&) = delete;

    void AddBytes(std::string_view MimeType, std::string Bytes);
    // As text/plain (UTF-8), its lines ending as the desktop's do (LF).
    void AddText(const std::u16string& Text);
    // As a picture (image/png and the other image types of the platform).
    void AddImage(const TGraphic& Picture);
    bool Empty() const;
    // Puts what was added on the clipboard in one piece; answers False and
    // leaves the clipboard as it was when nothing was added.
    bool Commit();

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

// What the clipboard offers, read from it once per change of the clipboard
// (this program's writes and other programs' alike), since actions ask on
// every idle moment.
std::vector<std::string> ClipboardFormats();
bool ClipboardHasFormat(std::string_view MimeType);
// Text as the platform reads it: plain text or a URI list.
bool ClipboardHasText();
// A picture in any image format.
bool ClipboardHasImage();
// How many times this program asked the clipboard itself what it holds:
// for tests.
uint64_t ClipboardReads();

std::string ClipboardBytes(std::string_view MimeType);
std::u16string ClipboardText();

} // namespace gui
