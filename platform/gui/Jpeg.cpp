/*
 * Turns JPEG bytes into a QImage and a QImage into JPEG bytes through libjpeg. ReadHeader and
 * Decode share RunDecompress, which stops after the header when it gets no image; Encode packs the
 * pixels and hands them to RunCompress. A failure inside libjpeg jumps back to the running helper,
 * which returns the text held in the caller's ErrorManager, and the class methods throw that text
 * as EInvalidGraphic.
 */
#include "Jpeg.h"

#include <QImage>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace gui {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// it jumps back to the routine that started the work.
struct ErrorManager {
    // Must stay the first member: libjpeg only knows a pointer to `pub`, and the handlers cast it
    // back to the whole ErrorManager.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped, so decoding goes on after a warning; only error_exit
// and the scan limit end it.
void SilentMessage(j_common_ptr, int) {}

// A progressive picture can repeat a scan without end, a few bytes each,
// and every scan is a pass over all the picture's blocks: a picture of
// 8192 x 8192 pixels in 11 KB took seven seconds. Encoders write at most a
// few dozen scans, so a picture of more is refused.
constexpr int kMaxScans = 100;

// Called by libjpeg as it works. The cast holds because only RunDecompress installs this monitor.
// Scan 100 still passes; scan 101 fills in the message and jumps out the way ErrorExit does.
void LimitScans(j_common_ptr info) {
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxScans) return;
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
    std::longjmp(err->jump, 1);
}

// Reads the header, and the pixels into the rows of `image` when it is
// given (made at the header's size), without C++ objects on the frames that
// longjmp may skip. Answers 0 or the error text.
const char* RunDecompress(const std::string& bytes, bool grayscale, int* width, int* height,
                          int* components, QImage* image, ErrorManager& err) {
    jpeg_decompress_struct info;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = SilentMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = LimitScans;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        // The text lives in the caller's ErrorManager, so it stays valid after this frame is gone.
        return err.message;
    }
    jpeg_create_decompress(&info);
    // Set after jpeg_create_decompress, which clears the struct except for its error manager and
    // client data.
    info.progress = &progress;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Chosen after jpeg_read_header, which sets its own default, and before jpeg_start_decompress,
    // which acts on it. A one-component file stays grey even when `grayscale` is false.
    info.out_color_space = grayscale || info.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    *width = static_cast<int>(info.image_width);
    *height = static_cast<int>(info.image_height);
    *components = info.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    if (image) {
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            unsigned char* row = image->scanLine(static_cast<int>(info.output_scanline));
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return nullptr;
}

// Expects rows without padding, `width * components` bytes each: 10 RGB pixels take 30 bytes. On
// success `*out` holds a malloc'ed buffer that the caller must free.
const char* RunCompress(const unsigned char* pixels, int width, int height, int components,
                        int quality, unsigned char** out, unsigned long* outSize,
                        ErrorManager& err) {
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = SilentMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return err.message;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set already, and must come before jpeg_set_quality because it resets
    // the quality tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    int stride = width * components;
    while (info.next_scanline < info.image_height) {
        auto* row =
            const_cast<unsigned char*>(pixels) + static_cast<size_t>(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return nullptr;
}

} // namespace

RTL_DEFINE_CLASS(TJPEGImage, TEncodedGraphic);

TEncodedGraphic::Header TJPEGImage::ReadHeader(const std::string& bytes) const {
    ErrorManager err;
    int width = 0, height = 0, components = 0;
    if (const char* error = RunDecompress(bytes, false, &width, &height, &components, nullptr, err))
        throw EInvalidGraphic(std::string("JPEG error: ") + error);
    return {width, height};
}

QImage TJPEGImage::Decode(const std::string& bytes) const {
    bool gray = Grayscale;
    ErrorManager err;
    int width = 0, height = 0, components = 0;
    // The first pass finds only the size and component count, since the QImage must exist before
    // rows can be written into it. Both passes get the same `gray`, so the row layout matches the
    // image format.
    if (const char* error = RunDecompress(bytes, gray, &width, &height, &components, nullptr, err))
        throw EInvalidGraphic(std::string("JPEG error: ") + error);
    CheckGraphicSize(width, height);
    QImage image(width, height,
                 components == 1 ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    // QImage is null when its memory could not be allocated.
    if (image.isNull()) throw EInvalidGraphic("JPEG picture too large");
    if (const char* error = RunDecompress(bytes, gray, &width, &height, &components, &image, err))
        throw EInvalidGraphic(std::string("JPEG error: ") + error);
    return image;
}

std::string TJPEGImage::Encode(const QImage& image) const {
    bool gray = Grayscale;
    QImage source = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    int components = gray ? 1 : 3;
    std::string packed;
    // QImage pads each row to a multiple of four bytes, so only the pixel bytes are copied: an RGB
    // row 5 pixels wide gives 15 of its 16 bytes.
    packed.reserve(static_cast<size_t>(source.width()) * source.height() * components);
    for (int y = 0; y < source.height(); ++y)
        packed.append(reinterpret_cast<const char*>(source.constScanLine(y)),
                      static_cast<size_t>(source.width()) * components);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    ErrorManager err;
    const char* error = RunCompress(reinterpret_cast<const unsigned char*>(packed.data()),
                                    source.width(), source.height(), components,
                                    std::clamp(CompressionQuality, 1, 100), &out, &outSize, err);
    std::string result;
    // The length is passed because JPEG data contains zero bytes.
    if (!error && out) result.assign(reinterpret_cast<const char*>(out), outSize);
    std::free(out);
    if (error) throw EInvalidGraphic(std::string("JPEG error: ") + error);
    return result;
}

} // namespace gui
