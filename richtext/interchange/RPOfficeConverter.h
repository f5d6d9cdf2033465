// Opening and saving documents in foreign formats through the text
// converters installed on the machine, with RTF as the common format: an
// import turns a foreign file into RTF in the component's Stream, which the
// caller then reads as RTF; an export hands the RTF in Stream (or a
// document written as RTF into it) to a converter. Which converters exist
// is the back-end's business (TRPOfficeConverterBackend): without one, or
// when it finds nothing installed, both lists are empty. One conversion
// runs at a time per component; nothing raises to the caller.
#pragma once

#include "platform/rtl/Classes.h"
#include "richtext/model/CRPData.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace richtext {

// One converter: its name, the program or library behind it, and the
// file-dialog mask of its extensions ("*.doc;*.dot").
class TRPOfficeConverterInfo {
public:
    std::string Name;
    std::string Path;
    std::string Filter;
    // What the back-end needs to run it (its own format name).
    std::string Format;
    // The converter of HTML files, which the HTML exclusions leave out.
    bool IsHTML = false;
};

// The converters of one direction, in the order the back-end lists them.
class TRPOfficeCnvList : public TRPList<TRPOfficeConverterInfo> {
public:
    // Name|Filter pairs joined by "|"; with ExtensionsInFilter each name is
    // followed by its masks in brackets.
    std::string GetFilter(bool ExtensionsInFilter) const;
};

// The results of a conversion (ErrorCode): 0 success, else the cause.
constexpr uint16_t rpcnvCannotStart = 1;     // the converter could not be run
constexpr uint16_t rpcnvNoSuchConverter = 2; // the index names no converter
constexpr uint16_t rpcnvFailed = 3;          // the converter made no file
constexpr uint16_t rpcnvFileError = 5;       // a file could not be read or written

enum TRPConverterDirection { rpcdImport, rpcdExport };

// Finds the installed converters and runs one: Convert turns Source into
// Target (RTF to the converter's format on export, the other way on
// import) and answers 0 or one of the results above.
class TRPOfficeConverterBackend {
public:
    virtual ~TRPOfficeConverterBackend() = default;
    virtual void ListConverters(TRPConverterDirection Direction, TRPOfficeCnvList& List) = 0;
    virtual uint16_t Convert(TRPConverterDirection Direction,
                             const TRPOfficeConverterInfo& Converter, const std::string& Source,
                             const std::string& Target) = 0;
};

class TRPOfficeConverter;
using TConvertingEvent = std::function<void(TRPOfficeConverter& Sender, int32_t Percent)>;

class TRPOfficeConverter : public rtl::TComponent {
public:
    // Converters of the default back-end (LibreOffice when installed).
    TRPOfficeConverter();
    explicit TRPOfficeConverter(std::unique_ptr<TRPOfficeConverterBackend> Backend);
    ~TRPOfficeConverter() override;
    RTL_DECLARE_CLASS;

    bool ExcludeHTMLImportConverter = false;
    bool ExcludeHTMLExportConverter = false;
    // Kept for the callers; converters here have no preview form.
    bool PreviewMode = false;
    bool ExtensionsInFilter = false;
    TConvertingEvent OnConverting;
    // The RTF of the last import, or the RTF to export.
    TRPMemoryStream Stream;
    uint16_t ErrorCode = 0;

    // Made on first use and kept: converters installed later are seen by a
    // new component only.
    TRPOfficeCnvList& GetImportConverters();
    TRPOfficeCnvList& GetExportConverters();
    std::string GetImportFilter();
    std::string GetExportFilter();

    // The file's contents as RTF in Stream.
    bool ImportFile(const std::string& FileName, int32_t Index);
    // The RTF in Stream from its position to its end, written to the file
    // in the converter's format; an empty rest succeeds and writes no file.
    bool ExportFile(const std::string& FileName, int32_t Index);
    // Empties Stream, writes the whole document as RTF into it (with the
    // view's colour and background) and exports that; Stream is emptied
    // again afterwards.
    bool ExportRichPane(const std::string& FileName, TCustomRPData& RPData, int32_t Index,
                        gui::TColor Color = gui::clNone, TRPBackground* Background = nullptr);

private:
    TRPOfficeCnvList& Converters(TRPConverterDirection Direction);
    const TRPOfficeConverterInfo* Converter(TRPConverterDirection Direction, int32_t Index);
    // Moves the file into Stream, reporting progress chunk by chunk.
    bool ReadResult(const std::string& FileName);
    // Writes the rest of Stream to the file, reporting progress.
    bool WriteSource(const std::string& FileName, int64_t Length);
    void Progress(int32_t Percent);

    std::unique_ptr<TRPOfficeConverterBackend> backend_;
    std::unique_ptr<TRPOfficeCnvList> importList_;
    std::unique_ptr<TRPOfficeCnvList> exportList_;
};

} // namespace richtext
