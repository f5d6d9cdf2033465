#include "richtext/xml/RPXMLPictures.h"

#include "richtext/model/RPFMisc.h"
#include "richtext/model/RPFuncs.h"
#include "richtext/xml/RPXMLValues.h"

#include "platform/rtl/SysUtils.h"

#include <filesystem>
#include <system_error>

namespace richtext {

namespace fs = std::filesystem;

namespace {

// The class of a picture file by its extension.
std::string_view ClassOfExtension(const fs::path& file) {
    const std::string ext = rtl::LowerCase(file.extension().string());
    if (ext == ".bmp") return "TBitmap";
    if (ext == ".jpg" || ext == ".jpeg") return "TJPEGImage";
    if (ext == ".png") return "TPngImage";
    if (ext == ".ico") return "TIcon";
    if (ext == ".emf" || ext == ".wmf") return "TMetafile";
    return {};
}

std::unique_ptr<gui::TGraphic> MakeGraphic(std::string_view className) {
    rtl::TPersistentClass cls = rtl::GetClass(className);
    return cls ? RPCreateGraphic(cls) : nullptr;
}

// The file a document names, when it is a regular file inside the base
// folder (after links are followed); empty otherwise.
fs::path CheckedFile(const TRPXMLFiles& files, std::string_view name) {
    if (files.Untrusted || name.empty()) return {};
    const fs::path relative(name);
    if (relative.is_absolute() || relative.has_root_name()) return {};
    for (const fs::path& part : relative)
        if (part == "..") return {};
    std::error_code ec;
    const fs::path joined(files.BasePath + std::string(name));
    fs::path folder = fs::path(files.BasePath + "x").parent_path();
    if (folder.empty()) folder = ".";
    const fs::path real = fs::canonical(joined, ec);
    if (ec) return {};
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec) return {};
    const auto [f, r] =
        std::mismatch(realFolder.begin(), realFolder.end(), real.begin(), real.end());
    if (f != realFolder.end()) return {};
    if (!fs::is_regular_file(real, ec) || ec) return {};
    if (fs::file_size(real, ec) > static_cast<uintmax_t>(gui::kMaxGraphicBytes) || ec) return {};
    return real;
}

// The bytes of pixels of a picture of this size.
int64_t PixelBytes(int32_t width, int32_t height) {
    return int64_t{std::max(width, 0)} * std::max(height, 0) * 4;
}

// Whether the load's allowance still holds that many bytes of pixels.
bool Holds(const TRPXMLFiles& files, int64_t bytes) {
    return !files.PixelBytesLeft || bytes <= *files.PixelBytesLeft;
}

// Takes the picture's pixels from the load's allowance; false when the
// allowance no longer holds them.
bool Claim(const TRPXMLFiles& files, const gui::TGraphic& graphic) {
    const int64_t bytes = PixelBytes(graphic.GetWidth(), graphic.GetHeight());
    if (!Holds(files, bytes)) return false;
    if (files.PixelBytesLeft) *files.PixelBytesLeft -= bytes;
    return true;
}

// The picture of the stream form in Hex, loaded into `graphic` and passed
// to `after`; nil when it cannot be read or the allowance does not hold it.
template <class TPicture, class TAfter>
std::unique_ptr<TPicture> Loaded(const TRPXMLFiles& files, std::unique_ptr<TPicture> graphic,
                                 std::string_view hex, TAfter after) {
    try {
        std::string bytes;
        if (!RPFHexToBytes(hex, bytes)) return nullptr;
        // A bitmap decodes its pixels as it loads: one its header already
        // claims too much for is not decoded at all.
        if (dynamic_cast<gui::TBitmap*>(graphic.get())) {
            const gui::TBitmap::TFileHeader header = gui::TBitmap::ReadFileHeader(bytes);
            if (!Holds(files, PixelBytes(header.Width, header.Height))) return nullptr;
        }
        RPFLoadGraphicFromString(bytes, *graphic);
        if (!Claim(files, *graphic)) return nullptr;
        after(*graphic);
    } catch (const std::exception&) {
        return nullptr;
    }
    return graphic;
}

} // namespace

std::unique_ptr<gui::TGraphic>
RPXMLGraphicFromHex(const TRPXMLFiles& Files, std::string_view ClassName, std::string_view Hex) {
    std::unique_ptr<gui::TGraphic> graphic = MakeGraphic(ClassName);
    if (!graphic || Hex.empty()) return graphic;
    return Loaded(Files, std::move(graphic), Hex, RPAfterGraphicLoaded);
}

std::unique_ptr<gui::TGraphic> RPXMLReadPictureFile(const TRPXMLFiles& Files,
                                                    std::string_view FileName,
                                                    std::string_view ClassName) {
    const fs::path file = CheckedFile(Files, FileName);
    if (file.empty()) return nullptr;
    std::unique_ptr<gui::TGraphic> graphic =
        MakeGraphic(ClassName.empty() ? ClassOfExtension(file) : ClassName);
    if (!graphic) return nullptr;
    try {
        graphic->LoadFromFile(file.string());
        if (!Claim(Files, *graphic)) return nullptr;
        RPAfterGraphicLoaded(*graphic);
    } catch (const std::exception&) {
        return nullptr;
    }
    return graphic;
}

std::unique_ptr<gui::TBitmap> RPXMLBitmapFromHex(const TRPXMLFiles& Files, std::string_view Hex) {
    return Loaded(Files, std::make_unique<gui::TBitmap>(), Hex, [](gui::TBitmap&) {});
}

std::unique_ptr<gui::TBitmap> RPXMLReadBitmapFile(const TRPXMLFiles& Files,
                                                  std::string_view FileName) {
    std::unique_ptr<gui::TGraphic> graphic = RPXMLReadPictureFile(Files, FileName, "TBitmap");
    return std::unique_ptr<gui::TBitmap>(static_cast<gui::TBitmap*>(graphic.release()));
}

std::string RPXMLGraphicExtension(const gui::TGraphic& Graphic) {
    const std::string name = Graphic.ClassName();
    if (name == "TJPEGImage") return "jpg";
    if (name == "TPngImage") return "png";
    if (name == "TIcon") return "ico";
    if (name == "TMetafile") return "emf";
    return "bmp";
}

std::string RPXMLSavePictureFile(const gui::TGraphic& Graphic, const std::string& BasePath,
                                 const std::string& Base, const std::string& Extension) {
    std::error_code ec;
    for (int32_t n = 1;; ++n) {
        const std::string name = Base + std::to_string(n) + "." + Extension;
        if (fs::exists(BasePath + name, ec)) continue;
        Graphic.SaveToFile(BasePath + name);
        return name;
    }
}

void RPXMLAddMasked(gui::TCustomImageList& List, gui::TBitmap& Bitmap) {
    if (Bitmap.Empty()) return;
    List.AddMasked(Bitmap, Bitmap.Canvas().GetPixel(0, 0));
}

std::unique_ptr<gui::TCustomImageList> RPXMLImageListOf(gui::TBitmap& Bitmap) {
    auto list = std::make_unique<gui::TImageList>();
    if (Bitmap.Empty()) return list;
    list->SetSize(Bitmap.GetWidth(), Bitmap.GetHeight());
    RPXMLAddMasked(*list, Bitmap);
    return list;
}

} // namespace richtext
