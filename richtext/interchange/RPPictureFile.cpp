/*
 * Reads a whole picture file into memory and lets its contents, not its extension, choose the
 * graphic class that decodes it.
 */
#include "richtext/interchange/RPPictureFile.h"

#include "richtext/interchange/RPRTF.h"
#include "richtext/interchange/RPRTFPictureData.h"
#include "richtext/model/RPFuncs.h"

namespace richtext {

std::unique_ptr<gui::TGraphic> RPLoadPictureFile(const std::string& Path) {
    try {
        rtl::TFileStream file(Path, rtl::fmOpenRead | rtl::fmShareDenyNone);
        const int64_t size = file.GetSize();
        // Checked before the buffer is allocated, so an oversized file costs no memory; exactly
        // the limit still passes.
        if (size <= 0 || size > kMaxLinkedPictureBytes) return nullptr;
        std::string bytes(static_cast<size_t>(size), '\0');
        file.ReadBuffer(bytes.data(), size);
        const rtl::TPersistentClass graphicClass = RPRTFGraphicClassOf(bytes);
        std::unique_ptr<gui::TGraphic> graphic =
            graphicClass ? RPCreateGraphic(graphicClass) : nullptr;
        if (!graphic) return nullptr;
        // The bytes are given up here, so the class has to be chosen before.
        rtl::TMemoryStream stream(std::move(bytes));
        graphic->LoadFromStream(stream);
        return graphic;
    } catch (const std::exception&) {
        return nullptr; // a file that cannot be read gives no picture
    }
}

} // namespace richtext
