/*
 * Moves documents between foreign files and the RTF in Stream through a back-end that works on
 * files. An import has the back-end write RTF into a temporary folder and copies it into Stream;
 * an export writes the rest of Stream into such a folder and has the back-end make the target from
 * it. Both look their converter up by index in a list that is built on first request and then
 * kept, so the HTML exclusions have to be set before that. Failures of the conversion come back as
 * false with the cause in ErrorCode.
 */
#include "richtext/interchange/RPOfficeConverter.h"

#include "platform/rtl/ChildProcess.h"
#include "richtext/interchange/RPLibreOfficeBackend.h"

#include <algorithm>
#include <vector>

namespace richtext {

namespace {

// The piece of RTF moved between a converter and the stream at a time.
constexpr int32_t kBufferSize = 4096;

} // namespace

// A converter "Word" with the masks "*.doc;*.dot" gives "Word|*.doc;*.dot", or "Word
// (*.doc;*.dot)|*.doc;*.dot" with ExtensionsInFilter. An empty list gives an empty string.
std::string TRPOfficeCnvList::GetFilter(bool ExtensionsInFilter) const {
    std::string filter;
    for (int32_t i = 0; i < Count(); ++i) {
        const TRPOfficeConverterInfo& info = *GetItem(i);
        if (i > 0) filter += "|";
        filter += ExtensionsInFilter ? info.Name + " (" + info.Filter + ")|" + info.Filter
                                     : info.Name + "|" + info.Filter;
    }
    return filter;
}

RTL_DEFINE_CLASS(TRPOfficeConverter, rtl::TComponent);

TRPOfficeConverter::TRPOfficeConverter()
    : TRPOfficeConverter(std::make_unique<TRPLibreOfficeBackend>()) {}

TRPOfficeConverter::TRPOfficeConverter(std::unique_ptr<TRPOfficeConverterBackend> Backend)
    : backend_(std::move(Backend)) {}

TRPOfficeConverter::~TRPOfficeConverter() = default;

TRPOfficeCnvList& TRPOfficeConverter::Converters(TRPConverterDirection Direction) {
    std::unique_ptr<TRPOfficeCnvList>& list = Direction == rpcdImport ? importList_ : exportList_;
    if (list) return *list;
    // Stored before the back-end is asked: if listing throws, the list still exists and the
    // back-end is not asked again.
    list = std::make_unique<TRPOfficeCnvList>();
    TRPOfficeCnvList all;
    try {
        if (backend_) backend_->ListConverters(Direction, all);
    } catch (...) {
        // The list keeps what was found before the failure.
    }
    const bool excludeHTML =
        Direction == rpcdImport ? ExcludeHTMLImportConverter : ExcludeHTMLExportConverter;
    // Taking from the front keeps the back-end's order. An excluded converter is freed at the end
    // of its turn, and the indexes callers use count only those that stay.
    while (all.Count() > 0) {
        std::unique_ptr<TRPOfficeConverterInfo> info = all.DeleteWithoutFreeing(0);
        if (!(excludeHTML && info->IsHTML)) list->Add(std::move(info));
    }
    return *list;
}

TRPOfficeCnvList& TRPOfficeConverter::GetImportConverters() {
    return Converters(rpcdImport);
}

TRPOfficeCnvList& TRPOfficeConverter::GetExportConverters() {
    return Converters(rpcdExport);
}

std::string TRPOfficeConverter::GetImportFilter() {
    return GetImportConverters().GetFilter(ExtensionsInFilter);
}

std::string TRPOfficeConverter::GetExportFilter() {
    return GetExportConverters().GetFilter(ExtensionsInFilter);
}

// The result still belongs to the list; callers only borrow it.
const TRPOfficeConverterInfo* TRPOfficeConverter::Converter(TRPConverterDirection Direction,
                                                            int32_t Index) {
    TRPOfficeCnvList& list = Converters(Direction);
    if (Index < 0 || Index >= list.Count()) {
        ErrorCode = rpcnvNoSuchConverter;
        return nullptr;
    }
    return list.GetItem(Index);
}

void TRPOfficeConverter::Progress(int32_t Percent) {
    if (OnConverting) OnConverting(*this, Percent);
}

bool TRPOfficeConverter::ReadResult(const std::string& FileName) {
    rtl::TFileStream file(FileName, rtl::fmOpenRead | rtl::fmShareDenyWrite);
    const int64_t size = file.GetSize();
    std::vector<char> buffer(kBufferSize);
    int64_t done = 0;
    while (done < size) {
        const int32_t count = file.Read(buffer.data(), kBufferSize);
        if (count <= 0) break;
        done += count;
        // With 10000 bytes the first chunk reports 4096 * 100 / 10000 = 40. An empty file never
        // enters the loop, so size is not zero here.
        Progress(static_cast<int32_t>(done * 100 / size));
        Stream.WriteBuffer(buffer.data(), count);
    }
    return true;
}

bool TRPOfficeConverter::WriteSource(const std::string& FileName, int64_t Length) {
    rtl::TFileStream file(FileName, rtl::fmCreate);
    const int32_t bufferSize = static_cast<int32_t>(std::min<int64_t>(kBufferSize, Length));
    std::vector<char> buffer(static_cast<size_t>(bufferSize));
    int64_t done = 0;
    while (done < Length) {
        const int32_t count = Stream.Read(
            buffer.data(), static_cast<int32_t>(std::min<int64_t>(bufferSize, Length - done)));
        if (count <= 0) break;
        file.WriteBuffer(buffer.data(), count);
        done += count;
        Progress(static_cast<int32_t>(done * 100 / Length));
    }
    // False when Stream ran out early; ExportFile then reports rpcnvFileError instead of
    // converting half a document.
    return done == Length;
}

bool TRPOfficeConverter::ImportFile(const std::string& FileName, int32_t Index) {
    ErrorCode = 0;
    Stream.Clear();
    try {
        const TRPOfficeConverterInfo* converter = Converter(rpcdImport, Index);
        if (!converter) return false;
        const rtl::TTempFolder work("qvimport");
        const std::string rtf = work.Path() + "/document.rtf";
        // No null check is needed: Converters fills its lists through backend_ alone, so without
        // one the lookup above has already failed.
        ErrorCode = backend_->Convert(rpcdImport, *converter, FileName, rtf);
        if (ErrorCode != 0) return false;
        ReadResult(rtf);
        // Rewound so that the caller reads the RTF from its start.
        Stream.SetPosition(0);
        return true;
    } catch (...) {
        ErrorCode = rpcnvFileError;
        // Drops the part already copied. An exception from OnConverting ends here too and counts
        // as a file error.
        Stream.Clear();
        return false;
    }
}

bool TRPOfficeConverter::ExportFile(const std::string& FileName, int32_t Index) {
    ErrorCode = 0;
    try {
        const int64_t length = Stream.Size() - Stream.Position();
        // Nothing to convert: no converter runs and no file is made.
        if (length <= 0) return true;
        const TRPOfficeConverterInfo* converter = Converter(rpcdExport, Index);
        if (!converter) return false;
        Progress(0);
        const rtl::TTempFolder work("qvexport");
        const std::string rtf = work.Path() + "/document.rtf";
        if (!WriteSource(rtf, length)) {
            ErrorCode = rpcnvFileError;
            return false;
        }
        ErrorCode = backend_->Convert(rpcdExport, *converter, rtf, FileName);
        return ErrorCode == 0;
    } catch (...) {
        ErrorCode = rpcnvFileError;
        return false;
    }
}

bool TRPOfficeConverter::ExportRichPane(const std::string& FileName, TCustomRPData& RPData,
                                        int32_t Index, gui::TColor Color,
                                        TRPBackground* Background) {
    Stream.Clear();
    // Empties Stream on every way out, a failed save included.
    TRPFinally empty([this] { Stream.Clear(); });
    TRPRTFSaveArgs args;
    args.Color = Color;
    args.Background = Background;
    if (!RPData.SaveRTFToStream(Stream, args)) {
        ErrorCode = rpcnvFileError;
        return false;
    }
    // ExportFile takes what follows the position. Left at the end, it would find nothing to
    // convert and report success without making a file.
    Stream.SetPosition(0);
    return ExportFile(FileName, Index);
}

} // namespace richtext
